#include "checks/section_checks.h"

#include "checks/table_helpers.h"

namespace prodex {

PRODEX_SECTION_CHECK(checkProjectTitle) {
  (void)run, (void)table, (void)section, (void)rows, (void)columns, (void)occurrence;
}

}  // namespace prodex
