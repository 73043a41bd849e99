#include "checks/table_helpers.h"

#include "engine/text.h"
#include "word/document.h"

namespace prodex {

bool isAllowedFont(const std::string& font) {
  for (const char* allowed : kAllowedFonts)
    if (font == allowed) return true;
  return false;
}

std::string readCellText(RunContext& run, int table, int row, int column) {
  if (!run.doc.selectCell(table, row, column)) return {};
  return trimChars(run.doc.selectionText(), std::string_view(" \r\n\x07", 4));
}

}  // namespace prodex
