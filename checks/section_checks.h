// The section checks of the form's tables, in the order the schedule calls
// them. Each takes one TableCall and tells how far it got.
#pragma once

#include "checks/run_state.h"

namespace prodex {

// How far a section check got in its table, in order. The schedule moves the
// progress bar by it.
enum class Reached {
  Nothing,  // the table was not looked at
  Fonts,    // its fonts were checked, then its shape was wrong
  Shape,    // its shape was accepted, then a fixed label of its layout was wrong
  Labels,   // its labels were checked, then it was found to be a leftover or beyond comparing
  Rows,     // its rows were checked, then a later comparison could not be made
  End,      // the whole check ran
};

// Which table a section check looks at and what it expects of it. The
// cross-checks get one of zeros.
struct TableCall {
  int table = 0;  // the table's number in the document
  SectionId section = SectionId::None;
  int rows = 0;  // the expected shape; each check reads it by its own rule
  int columns = 0;
  int occurrence = 0;  // n for the n-th table of a repeated section, else 0
};

// Summary part
Reached checkProjectTitle(CheckContext& run, const TableCall& call);        // project_title.cpp
Reached checkProjectManager(CheckContext& run, const TableCall& call);      // project_manager.cpp
Reached checkLeadingInstitution(CheckContext& run, const TableCall& call);  // institutions.cpp
Reached checkOtherInstitution(CheckContext& run, const TableCall& call);    // institutions.cpp
Reached checkCollaborator(CheckContext& run, const TableCall& call);        // collaborators_partners.cpp
Reached checkPartner(CheckContext& run, const TableCall& call);             // collaborators_partners.cpp
Reached checkLocation(CheckContext& run, const TableCall& call);            // location_effort_costs.cpp
Reached checkTotalEffort(CheckContext& run, const TableCall& call);         // location_effort_costs.cpp
Reached checkEstimatedCosts(CheckContext& run, const TableCall& call);      // location_effort_costs.cpp
Reached checkFundingSources(CheckContext& run, const TableCall& call);      // funding_sources_tasks.cpp
Reached checkTaskTable(CheckContext& run, const TableCall& call);           // funding_sources_tasks.cpp
// Detailed part
Reached checkTechnicalSchedule(CheckContext& run, const TableCall& call);    // technical_schedule.cpp
Reached checkCategoryIPersonnel(CheckContext& run, const TableCall& call);   // personnel.cpp
Reached checkCategoryIIPersonnel(CheckContext& run, const TableCall& call);  // personnel.cpp
Reached checkSupportingPersonnel(CheckContext& run, const TableCall& call);  // personnel.cpp
Reached checkInstitutionCosts(CheckContext& run, const TableCall& call);     // cost_tables.cpp
Reached checkPaymentsTable(CheckContext& run, const TableCall& call);        // cost_tables.cpp
Reached checkItemisedCosts(CheckContext& run, const TableCall& call);        // cost_tables.cpp
Reached checkTravelCosts(CheckContext& run, const TableCall& call);          // cost_tables.cpp
Reached checkOverheadTable(CheckContext& run, const TableCall& call);        // cost_tables.cpp
Reached checkFundingTotal(CheckContext& run, const TableCall& call);         // funding_tables.cpp
Reached checkFinancialSources(CheckContext& run, const TableCall& call);     // funding_tables.cpp
Reached checkNonFinancialSources(CheckContext& run, const TableCall& call);  // funding_tables.cpp
// Cross-checks of the summary against the detailed part, called with zeros
Reached checkEffortTotals(CheckContext& run, const TableCall& call);       // cross_checks.cpp
Reached checkCategoryIPresence(CheckContext& run, const TableCall& call);  // cross_checks.cpp

}  // namespace prodex
