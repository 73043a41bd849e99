/*
 * Shared helpers with which the section checks read and judge the cells of a table. Each check
 * first calls openTable, which scans every cell's font and measures the table, then compares the
 * measured shape with the expected one. Every cell read goes through noteCellRead, so run.lastRead
 * and run.cellsRead follow the check under way. Amounts are turned from free typing into plain
 * number text by normaliseAmountLine and kept in single precision through toSingle. Name keys made
 * by nameKey are later matched as prefixes by checkPersonName.
 */
#include "checks/table_helpers.h"

#include <cfloat>
#include <cmath>

#include "catalogues/phrases.h"
#include "text/numbers.h"
#include "text/strings.h"
#include "text/cp1251.h"
#include "word/document.h"

namespace prodex {

// An exact, case-sensitive comparison with each name in kAllowedFonts.
bool isAllowedFont(const std::string& font) {
  for (const char* allowed : kAllowedFonts)
    if (font == allowed) return true;
  return false;
}

// lastRead is replaced while cellsRead only grows, so the font scan's reads are recorded too.
void noteCellRead(CheckContext& run, CellRead read) {
  run.lastRead = read;
  run.cellsRead.push_back(std::move(read));
}

std::string readCellText(CheckContext& run, int table, int row, int column) {
  std::string text;
  // When the cell cannot be selected, the text stays empty, and the read is still noted.
  if (run.doc.selectCell(table, row, column))
    text = trimChars(run.doc.selectionText(), std::string_view(" \r\n\x07", 4));
  noteCellRead(run, CellRead{table, row, column, text});
  return text;
}

// Empty text counts as empty. Tab and no-break space count as blanks here, although readCellText
// does not trim them, so a cell holding only "\xA0" reads as non-empty text yet counts as empty.
bool isEmptyCellText(std::string_view text) {
  return text.find_first_not_of(std::string_view(" \t\xA0\r\n\x07", 6)) == std::string_view::npos;
}

// The Russian label is converted to cp1251 so that it compares with cell text read from the
// document.
LabelPair labels(const char* english, const char8_t* russian) {
  return LabelPair{english, utf8ToCp1251(reinterpret_cast<const char*>(russian))};
}

// Chosen by the form's recognised language, not by options.language, which is the report's
// language.
const std::string& labelOf(const CheckContext& run, const LabelPair& pair) {
  return run.state.formLanguage == Language::Russian ? pair.russian : pair.english;
}

const LabelPair& leadingInstitutionLabel() {
  static const LabelPair l = labels("Leading Institution", u8"Головной Институт");
  return l;
}

const LabelPair& participantInstitutionLabel() {
  static const LabelPair l = labels("Participant Institution", u8"Институт-Участник");
  return l;
}

const LabelPair& estimatedTotalCostLabel() {
  static const LabelPair l =
      labels("Estimated total cost of the project (US $)", u8"Полная сметная стоимость проекта (долл. США)");
  return l;
}

void checkTableFonts(CheckContext& run, int table, SectionId section, int& rows, int& columns) {
  const RunState& st = run.state;
  rows = run.doc.tableRowCount(table);
  columns = run.doc.tableColumnCount(table);
  // For a table with a row per institution, the last institution row is fixed here: for example,
  // 12 rows with 2 closing rows give lastRow 10.
  if (InstitutionRows& r = run.institutionRows; r.table == table) r.lastRow = rows - r.closingRows;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (!run.doc.selectCell(table, r, c)) continue;
      const std::string text = removeChars(run.doc.selectionText(), std::string_view("\r\t\x07", 3));
      noteCellRead(run, CellRead{table, r, c, text});
      const std::string font = run.doc.selectionFontName();
      // A cell whose font name comes back empty passes; each other cell with an unlisted font
      // raises its own finding.
      if (font.empty() || isAllowedFont(font)) continue;
      const std::string& label = phrase(st.options.language, Phrase::FontLabel);
      raise(run, {.entry = Entry::InvalidTableFont,
                  .at = {section, table, r, c},
                  .mark = Mark::HighlightSelection,
                  .lead = label + font,
                  .detail = messageText(st.options.language, Entry::TableFontCellText) + text});
    }
  }
}

// Fonts are always scanned first, even when the shape then fails. A rule other than RowsAndColumns
// skips the row count, but the columns are always compared. The return is true when the shape is
// accepted.
bool openTable(CheckContext& run, int table, SectionId section, int rows, int columns, ShapeRule rule, int& actualRows,
               int& actualColumns) {
  checkTableFonts(run, table, section, actualRows, actualColumns);
  const bool rowsWrong = rule == ShapeRule::RowsAndColumns && actualRows != rows;
  return !wrongTableShape(run, table, section, rowsWrong || actualColumns != columns);
}

int checkFieldLabel(CheckContext& run, int table, SectionId section, int row, int column, const LabelPair& pair) {
  const std::string text = readCellText(run, table, row, column);
  // Blanks, tabs, no-break spaces, CR and chr(31) go from the cell, and only spaces from the
  // label; then the test is containment. "Tel.: (home)" still passes for "Tel.:".
  const std::string cleaned = removeChars(text, std::string_view("\x1F\r \t\xA0", 5));
  const std::string expected = removeChars(labelOf(run, pair), " ");
  if (contains(cleaned, expected)) return 0;
  raise(run, {.entry = Entry::FieldNameChanged,
              .at = {section, table, row, column},
              .mark = Mark::OrangeKeepTexture,
              .detail = " -->" + text});
  run.state.report.text += '\n';  // this finding is followed by an empty line
  return 1;
}

void checkFieldLabels(CheckContext& run, int table, SectionId section, const std::vector<LabelCell>& cells) {
  for (const LabelCell& c : cells) checkFieldLabel(run, table, section, c.row, c.column, c.label);
}

namespace {

// A required cell gives an error marked gold, a recommended one a warning marked lime. The count
// of empty cells is returned.
int emptyCells(CheckContext& run, int table, SectionId section, const CellList& cells, bool required) {
  int count = 0;
  for (const auto& [row, column] : cells) {
    if (!isEmptyCellText(readCellText(run, table, row, column))) continue;
    raise(run, {.severity = required ? Severity::Error : Severity::Warning,
                .entry = Entry::EmptyCell,
                .at = {section, table, row, column},
                .mark = required ? Mark::Gold : Mark::Lime});
    ++count;
  }
  return count;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Where the number reading starts: after what it skips.
size_t numberStart(std::string_view t) {
  const size_t b = t.find_first_not_of(" \t\n");
  // Yields t.size() when the text is all blanks, so callers test b < t.size().
  return b == std::string_view::npos ? t.size() : b;
}

// People type a minus as an en dash (a minus sign arrives as "-").
void dashAsMinus(std::string& t) {
  const size_t b = numberStart(t);
  // Only the first non-blank character is turned into a minus.
  if (b < t.size() && t[b] == '\x96') t[b] = '-';
}

// Marks people put between groups of three digits: a no-break space (a
// thin or narrow one arrives as one) and an apostrophe, straight or curly.
bool isGroupMark(char c) {
  return c == kNbsp || c == '\'' || c == '\x92';
}

// The number at the line's start; what follows it (a unit, a word) stays.
// No-break spaces before it are blanks. A group mark between digits joins
// them only before exactly three digits. Of the commas and points the last
// one followed by at most two digits is the decimal point, the others group
// thousands; after a lone leading 0 the separator is the decimal point, and
// a full stop that ends the line after the figure is punctuation.
std::string normaliseAmountLine(std::string_view line) {
  while (!line.empty() && line[0] == kNbsp) line.remove_prefix(1);
  std::string t;
  t.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    // A run of group marks after a digit is dropped only when exactly three digits follow: "1'234"
    // gives "1234", but "1'23" keeps the mark, and reading stops there.
    if (isGroupMark(line[i]) && !t.empty() && isDigit(t.back())) {
      size_t j = i;
      while (j < line.size() && isGroupMark(line[j])) ++j;
      size_t k = j;
      while (k < line.size() && isDigit(line[k])) ++k;
      if (k - j == 3) {
        i = j - 1;
        continue;
      }
    }
    t += line[i];
  }
  dashAsMinus(t);
  size_t b = numberStart(t);
  if (b < t.size() && (t[b] == '+' || t[b] == '-')) ++b;
  size_t e = b;
  while (e < t.size() && (isDigit(t[e]) || t[e] == ',' || t[e] == '.')) ++e;
  std::string n = t.substr(b, e - b);
  // "250." at the line's end gives "250"; a lone "." is kept.
  if (e == t.size() && n.size() > 1 && n.back() == '.') n.pop_back();
  if (n.size() > 2 && n[0] == '0' && (n[1] == ',' || n[1] == '.'))
    return t.substr(0, b) + "0." + removeChars(n.substr(2), ",.") + t.substr(e);
  // Counts the digits from pos to the end of n, not just up to the next separator.
  const auto digitsAfter = [&n](size_t pos) {
    int count = 0;
    for (size_t k = pos + 1; k < n.size(); ++k) count += isDigit(n[k]);
    return count;
  };
  const size_t comma = n.rfind(',');
  if (comma != std::string::npos && digitsAfter(comma) <= 2) n[comma] = '.';
  const size_t point = n.rfind('.');
  // Trace "1.234.567,5": the comma has one digit after it, so it becomes a point; that last point
  // becomes '|'; removing the rest gives "1234567.5". For "1,234" the comma has three digits after
  // it, so the result is "1234".
  if (point != std::string::npos && digitsAfter(point) <= 2) n[point] = '|';
  n = removeChars(n, ",.");
  for (char& c : n)
    if (c == '|') c = '.';
  // The blanks and sign before the figure, and any text after it, stay.
  return t.substr(0, b) + n + t.substr(e);
}

// A cell's amount from its text: blanks, "$" and manual line breaks go,
// each line is read, several lines add up in single precision.
float amountOfText(std::string s) {
  // Spaces go before parsing, so "- 500" is read as -500.
  s = removeChars(s, std::string_view("$ \x0B", 3));
  float sum = 0.0f;
  size_t start = 0;
  int lines = 0;
  float single = 0.0f;
  while (true) {
    const size_t end = s.find('\r', start);
    const std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const double v = readNumber(normaliseAmountLine(line));
    single = toSingle(v);
    sum = toSingle(static_cast<double>(sum) + v);
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Lines split at CR are summed through toSingle after each addition: "100\r250,5" gives 350.5.
  return lines == 1 ? single : sum;
}

}  // namespace

int requireFilledCells(CheckContext& run, int table, SectionId section, const CellList& cells) {
  return emptyCells(run, table, section, cells, true);
}

int recommendFilledCells(CheckContext& run, int table, SectionId section, const CellList& cells) {
  return emptyCells(run, table, section, cells, false);
}

int checkNumericCell(CheckContext& run, int table, SectionId section, int row, int column) {
  std::string s = trimChars(readCellText(run, table, row, column), std::string_view(" \xA0", 2));
  s = removeChars(s, std::string_view("$\x0B", 2));
  // Text shorter than two characters is never flagged.
  if (s.size() < 2) return 0;
  // The amount as readCellAmount reads it: "- 500" is a number here too.
  if (amountOfText(s) != 0 || s[0] == '0') return 0;
  raise(run, {.entry = Entry::NotANumber, .at = {section, table, row, column}, .mark = Mark::HighlightAndRose});
  return 1;
}

bool checkTotal(CheckContext& run, int table, SectionId section, int row, int column, float figure, float sum) {
  // This is exact float equality. The return is true when the mismatch was reported, with the sum
  // as the expected value and the cell's figure as the one found.
  if (figure == sum) return false;
  raise(run, {.entry = Entry::WrongTotal,
              .at = {section, table, row, column},
              .mark = Mark::Highlight,
              .detail = comparisonSuffix7(figure, sum),
              .expected = sum,
              .found = figure});
  return true;
}

float toSingle(double value) {
  // NaN gives 0, and anything beyond the float range, infinities included, is clamped to plus or
  // minus FLT_MAX.
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// The sum is taken in double, then brought back to single precision with the same clamping.
float addSingle(float sum, float value) {
  return toSingle(static_cast<double>(sum) + value);
}

float roundedTo2(float value) {
  return toSingle(roundTo2(value));
}

float readCellAmount(CheckContext& run, int table, int row, int column) {
  const std::string s = readCellText(run, table, row, column);
  // Empty text gives 0 without parsing.
  return s.empty() ? 0.0f : amountOfText(s);
}

std::string withoutLeadingBlanks(const std::string& text) {
  // Only plain spaces are stripped; an all-space text gives an empty string.
  const size_t b = text.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : text.substr(b);
}

bool beginsWithKey(const std::string& text, const std::string& key) {
  // A true prefix test: text shorter than the key never matches.
  return text.compare(0, key.size(), key) == 0;
}

std::string nameKey(const std::string& name) {
  // A non-breaking space separates the words as a blank does; one before the
  // name would otherwise leave an empty key, which every name begins with.
  static constexpr std::string_view blanks(" \xA0", 2);
  // A name of only blanks gives an empty key.
  const size_t b = name.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  const size_t end = name.find_first_of(blanks, b);
  std::string key = name.substr(b, end == std::string::npos ? std::string::npos : end - b);
  // A word of five or more characters loses up to two final characters while it still has at least
  // five: "Petrov" gives "Petr", "Ivanova" gives "Ivano", "Smith" gives "Smit", and "Lee" stays
  // whole.
  if (key.size() >= 5) key.pop_back();
  if (key.size() >= 5) key.pop_back();
  return key;
}

void checkPersonName(CheckContext& run, int table, SectionId section, int row, std::string& name, int& isManager) {
  RunState& st = run.state;
  // The caller's name is trimmed in place.
  name = withoutLeadingBlanks(name);
  isManager = 0;
  // The name's cell is still selected: the warnings highlight it as it is.
  const Place at{section, table, row, 1};
  if (beginsWithKey(name, st.manager.nameKey)) {
    // The first match counts as the manager; each later match is warned as a relative, and
    // isManager is still set to 1.
    if (++st.manager.nameHits > 1)
      raise(
          run,
          {.severity = Severity::Warning, .entry = Entry::ManagerRelative, .at = at, .mark = Mark::HighlightSelection});
    isManager = 1;
  }
  // Each matching signature authority raises its own warning; the loop stops at kListSize even
  // when more were counted.
  for (int i = 1; i <= st.signatureAuthorities.count && i <= kListSize; ++i) {
    if (!beginsWithKey(name, st.signatureAuthorities.keys[i])) continue;
    raise(run, {.severity = Severity::Warning,
                .entry = Entry::SignatureAuthorityInPersonnel,
                .at = at,
                .mark = Mark::HighlightSelection});
  }
}

bool wrongTableShape(CheckContext& run, int table, SectionId section, bool wrong) {
  // When the shape is wrong, the finding covers the whole table, with no row or column, and the
  // return is true.
  if (!wrong) return false;
  raise(run, {.entry = Entry::WrongTableStructure,
              .at = {section, table},
              .mark = Mark::RoseTable,
              .title = Title::Interface});
  return true;
}

}  // namespace prodex
