// Reading and marking the form's tables: what every section check uses.
// Each cell read moves the selection to that cell, so a highlight or shading
// that follows applies to the cell read last.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checks/findings.h"
#include "checks/run_state.h"

namespace prodex {

inline constexpr const char* kAllowedFonts[] = {"Times New Roman", "Arial", "Courier New", "Symbol"};
bool isAllowedFont(const std::string& font);

struct LabelPair {
  std::string english;  // cp1251 (ASCII)
  std::string russian;  // cp1251
};

// A fixed label and the cell it stands in.
struct LabelCell {
  int row, column;
  LabelPair label;
};

using CellList = std::vector<std::pair<int, int>>;  // (row, column), 1-based

// The cell's text without leading and trailing blanks, CR, LF and chr(7);
// "" when the cell cannot be selected.
std::string readCellText(CheckContext& run, int table, int row, int column);
// A cell's text as a check read it, for the findings on that cell.
void noteCellRead(CheckContext& run, CellRead read);
// Whether a cell's text counts as empty: nothing but blanks, non-breaking
// spaces, TABs and paragraph marks.
bool isEmptyCellText(std::string_view text);
void checkTableFonts(CheckContext& run, int table, SectionId section, int& rows, int& columns);

// How a check compares a table's shape with the form's.
enum class ShapeRule {
  RowsAndColumns,  // both counts as expected
  Columns,         // the column count as expected; rows vary
};
// The fonts of every cell, then the shape. False when the shape is wrong: the
// finding is raised and the table shaded, and the check ends.
bool openTable(CheckContext& run, int table, SectionId section, int rows, int columns, ShapeRule rule, int& actualRows,
               int& actualColumns);

int checkFieldLabel(CheckContext& run, int table, SectionId section, int row, int column, const LabelPair& labels);
void checkFieldLabels(CheckContext& run, int table, SectionId section, const std::vector<LabelCell>& cells);
int requireFilledCells(CheckContext& run, int table, SectionId section, const CellList& cells);
int recommendFilledCells(CheckContext& run, int table, SectionId section, const CellList& cells);
int checkNumericCell(CheckContext& run, int table, SectionId section, int row, int column);
// The cell's lines summed, each read from its start as people type amounts:
// blanks, "$" and non-breaking spaces between digits dropped, an en dash as
// "-", the decimal point told from thousands separators by the digits after
// it; a unit after the number is ignored.
float readCellAmount(CheckContext& run, int table, int row, int column);
// A Total cell's figure against the sum it should be: on a difference,
// Entry::WrongTotal with both numbers and the cell highlighted. True when they differ.
bool checkTotal(CheckContext& run, int table, SectionId section, int row, int column, float figure, float sum);
// The name in (row, 1), as read, against the manager's and the signature
// authorities' name keys.
void checkPersonName(CheckContext& run, int table, SectionId section, int row, std::string& name, int& isManager);

// The shape check every section check makes after checkTableFonts: on a
// mismatch, Entry::WrongTableStructure with the title in the user-interface language and the
// table shaded rose. Returns true when the shape is wrong (the check ends).
bool wrongTableShape(CheckContext& run, int table, SectionId section, bool wrong);

// A person's name key: the first word (surname first; a blank or a
// non-breaking space ends it), cut by two characters when it has 6 or more,
// by one when it has 5, so feminine and other endings of the same surname
// still match.
std::string nameKey(const std::string& name);
// Whether text begins with key; an empty key begins every text.
bool beginsWithKey(const std::string& text, const std::string& key);
// The text without its leading blanks.
std::string withoutLeadingBlanks(const std::string& text);

// A double as single precision, held to the single range: amounts written
// as 1e39 or sums past the range saturate instead of becoming infinite.
float toSingle(double value);
// Sums and roundings of amounts as the form's rules make them: in single
// precision.
float addSingle(float sum, float value);
float roundedTo2(float value);

// A label pair from UTF-8 literals (English, Russian) to cp1251.
LabelPair labels(const char* english, const char8_t* russian);
const std::string& labelOf(const CheckContext& run, const LabelPair& pair);

// Labels more than one table carries.
const LabelPair& leadingInstitutionLabel();      // "Leading Institution"
const LabelPair& participantInstitutionLabel();  // "Participant Institution"
const LabelPair& estimatedTotalCostLabel();      // "Estimated total cost of the project (US $)"

}  // namespace prodex
