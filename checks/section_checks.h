// The section checks of the form's tables, in the order the schedule calls
// them. Each takes the table's number in the document, the section id, the
// expected row and column counts and an occurrence number.
#pragma once

#include "engine/run_state.h"

namespace prodex {

#define PRODEX_SECTION_CHECK(name) \
  void name(RunContext& run, int table, int section, int rows, int columns, int occurrence)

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
PRODEX_SECTION_CHECK(checkTechnicalSchedule);     // technical_schedule.cpp
PRODEX_SECTION_CHECK(checkCategoryIPersonnel);    // personnel.cpp
PRODEX_SECTION_CHECK(checkCategoryIIPersonnel);   // personnel.cpp
PRODEX_SECTION_CHECK(checkSupportingPersonnel);   // personnel.cpp
PRODEX_SECTION_CHECK(checkInstitutionCosts);      // cost_tables.cpp
PRODEX_SECTION_CHECK(checkPaymentsTable);         // cost_tables.cpp
PRODEX_SECTION_CHECK(checkItemisedCosts);         // cost_tables.cpp
PRODEX_SECTION_CHECK(checkTravelCosts);           // cost_tables.cpp
PRODEX_SECTION_CHECK(checkOverheadTable);         // cost_tables.cpp
PRODEX_SECTION_CHECK(checkFundingTotal);          // funding_tables.cpp
PRODEX_SECTION_CHECK(checkFinancialSources);      // funding_tables.cpp
PRODEX_SECTION_CHECK(checkNonFinancialSources);   // funding_tables.cpp

}  // namespace prodex
