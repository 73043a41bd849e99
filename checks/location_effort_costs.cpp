#include "checks/section_checks.h"

#include "checks/table_helpers.h"

namespace prodex {

PRODEX_SECTION_CHECK(checkLocation) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

PRODEX_SECTION_CHECK(checkTotalEffort) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

PRODEX_SECTION_CHECK(checkEstimatedCosts) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

}  // namespace prodex
