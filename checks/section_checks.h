// The section checks of the form's tables, in the order the schedule calls
// them. Each takes the table's number in the document, the section id, the
// expected row and column counts and an occurrence number, and tells how far
// it got.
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

#define PRODEX_SECTION_CHECK(name) \
  Reached name(CheckContext& run, int table, SectionId section, int rows, int columns, int occurrence)

// Summary part
PRODEX_SECTION_CHECK(checkProjectTitle);        // project_title.cpp
PRODEX_SECTION_CHECK(checkProjectManager);      // project_manager.cpp
PRODEX_SECTION_CHECK(checkLeadingInstitution);  // institutions.cpp
PRODEX_SECTION_CHECK(checkOtherInstitution);    // institutions.cpp
PRODEX_SECTION_CHECK(checkCollaborator);        // collaborators_partners.cpp
PRODEX_SECTION_CHECK(checkPartner);             // collaborators_partners.cpp
PRODEX_SECTION_CHECK(checkLocation);            // location_effort_costs.cpp
PRODEX_SECTION_CHECK(checkTotalEffort);         // location_effort_costs.cpp
PRODEX_SECTION_CHECK(checkEstimatedCosts);      // location_effort_costs.cpp
PRODEX_SECTION_CHECK(checkFundingSources);      // funding_sources_tasks.cpp
PRODEX_SECTION_CHECK(checkTaskTable);           // funding_sources_tasks.cpp
// Detailed part
PRODEX_SECTION_CHECK(checkTechnicalSchedule);    // technical_schedule.cpp
PRODEX_SECTION_CHECK(checkCategoryIPersonnel);   // personnel.cpp
PRODEX_SECTION_CHECK(checkCategoryIIPersonnel);  // personnel.cpp
PRODEX_SECTION_CHECK(checkSupportingPersonnel);  // personnel.cpp
PRODEX_SECTION_CHECK(checkInstitutionCosts);     // cost_tables.cpp
PRODEX_SECTION_CHECK(checkPaymentsTable);        // cost_tables.cpp
PRODEX_SECTION_CHECK(checkItemisedCosts);        // cost_tables.cpp
PRODEX_SECTION_CHECK(checkTravelCosts);          // cost_tables.cpp
PRODEX_SECTION_CHECK(checkOverheadTable);        // cost_tables.cpp
PRODEX_SECTION_CHECK(checkFundingTotal);         // funding_tables.cpp
PRODEX_SECTION_CHECK(checkFinancialSources);     // funding_tables.cpp
PRODEX_SECTION_CHECK(checkNonFinancialSources);  // funding_tables.cpp
// Cross-checks of the summary against the detailed part, called with zeros
PRODEX_SECTION_CHECK(checkEffortTotals);       // cross_checks.cpp
PRODEX_SECTION_CHECK(checkCategoryIPresence);  // cross_checks.cpp

}  // namespace prodex
