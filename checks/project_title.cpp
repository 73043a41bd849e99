// Section 1: the project's titles, technology area codes, category and key
// words.
#include "catalogues/technology_areas.h"
#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "text/strings.h"

namespace prodex {
namespace {

// Codes and key words are split at the first of these that the text holds.
constexpr std::string_view kSeparators(",;\r\n ", 5);

const std::vector<LabelPair>& titleLabels() {
  static const std::vector<LabelPair> l = {
      labels("Full title:", u8"Полное название:"),
      labels("Short title:", u8"Краткое название:"),
      labels("Technology area:", u8"Область технологии:"),
      labels("Category of technology development:", u8"Категория разработки:"),
      labels("Key words:", u8"Ключевые слова:"),
  };
  return l;
}

bool holdsAreaCode(std::string_view field) {
  const auto& codes = technologyAreaCodes();
  for (int i = 1; i <= technologyAreaCount; ++i)
    if (contains(field, codes[i])) return true;
  return false;
}

bool allFieldsHoldAreaCodes(const std::string& cell) {
  // Word gives a non-breaking hyphen as chr(30); in a code it is the hyphen.
  const std::string s = replaceAll(cell, "\x1E", "-");
  char separator = 0;
  for (char c : kSeparators)
    if (s.find(c) != std::string::npos) {
      separator = c;
      break;
    }
  if (separator == 0) return holdsAreaCode(s);
  size_t start = 0;
  while (true) {
    const size_t end = s.find(separator, start);
    if (!holdsAreaCode(std::string_view(s).substr(start, end == std::string::npos ? std::string::npos : end - start)))
      return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// A space separates key words as a comma does; runs of up to four
// separators collapse into one.
int keyWordCount(const std::string& cell) {
  std::string s = trimChars(cell, ", ;");
  for (char& c : s)
    if (kSeparators.find(c) != std::string_view::npos) c = '|';
  s = replaceAll(s, "||||", "|");
  s = replaceAll(s, "|||", "|");
  s = replaceAll(s, "||", "|");
  int n = 1;
  for (char c : s) n += c == '|';
  return n;
}

}  // namespace

Reached checkProjectTitle(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, actualRows,
                 actualColumns))
    return Reached::Fonts;

  const auto& l = titleLabels();
  for (int r = 1; r <= 5; ++r) checkFieldLabel(run, call.table, call.section, r, 1, l[r - 1]);
  requireFilledCells(run, call.table, call.section, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}});

  if (!allFieldsHoldAreaCodes(readCellText(run, call.table, 3, 2)))
    raise(run,
          {.entry = Entry::InvalidTechnologyArea, .at = {call.section, call.table, 3, 2}, .mark = Mark::Highlight});

  constexpr int kMostKeyWords = 10;
  const int keyWords = keyWordCount(readCellText(run, call.table, 5, 2));
  if (keyWords > kMostKeyWords)
    raise(run, {.severity = Severity::Warning,
                .entry = Entry::TooManyKeywords,
                .at = {call.section, call.table, 5, 2},
                .mark = Mark::Highlight,
                .title = Title::None,
                .detail = " : " + sectionTitle(run.state.formLanguage, call.section),
                .expected = kMostKeyWords,
                .found = keyWords});
  return Reached::End;
}

}  // namespace prodex
