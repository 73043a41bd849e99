#include "checks/section_checks.h"

#include "checks/table_helpers.h"

namespace prodex {

PRODEX_SECTION_CHECK(checkInstitutionCosts) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

PRODEX_SECTION_CHECK(checkPaymentsTable) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

PRODEX_SECTION_CHECK(checkItemisedCosts) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

PRODEX_SECTION_CHECK(checkTravelCosts) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

PRODEX_SECTION_CHECK(checkOverheadTable) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

}  // namespace prodex
