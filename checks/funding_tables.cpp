#include "checks/section_checks.h"

#include "checks/table_helpers.h"

namespace prodex {

PRODEX_SECTION_CHECK(checkFundingTotal) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

PRODEX_SECTION_CHECK(checkFinancialSources) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

PRODEX_SECTION_CHECK(checkNonFinancialSources) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

}  // namespace prodex
