// Reading and marking the form's tables: what every section check uses.
// Each cell read moves the selection to that cell, so a highlight or shading
// that follows applies to the cell read last.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/run_state.h"

namespace prodex {

// Mark colours (0x00BBGGRR).
inline constexpr int kOrange = 26367;
inline constexpr int kGold = 52479;
inline constexpr int kLime = 52377;
inline constexpr int kRose = 13408767;

inline constexpr const char* kAllowedFonts[] = {"Times New Roman", "Arial", "Courier New", "Symbol"};
bool isAllowedFont(const std::string& font);

struct LabelPair {
  std::string english;  // cp1251 (ASCII)
  std::string russian;  // cp1251
};

using CellList = std::vector<std::pair<int, int>>;  // (row, column), 1-based

// The cell's text without leading and trailing blanks, CR, LF and chr(7);
// "" when the cell cannot be selected.
std::string readCellText(RunContext& run, int table, int row, int column);
// Whether a cell's text counts as empty: nothing but blanks, non-breaking
// spaces, TABs and paragraph marks.
bool isEmptyCellText(std::string_view text);
void checkTableFonts(RunContext& run, int table, int section, int& rows, int& columns);
int checkFieldLabel(RunContext& run, int table, int section, int row, int column, const LabelPair& labels);
int requireFilledCells(RunContext& run, int table, int section, const CellList& cells);
int recommendFilledCells(RunContext& run, int table, int section, const CellList& cells);
int checkNumericCell(RunContext& run, int table, int section, int row, int column);
// The cell's lines summed, each read from its start as people type amounts:
// blanks, "$" and non-breaking spaces between digits dropped, an en dash as
// "-", the decimal point told from thousands separators by the digits after
// it; a unit after the number is ignored.
float readCellAmount(RunContext& run, int table, int row, int column);
void checkPersonName(RunContext& run, int section, std::string& name, int& isManager);

// The shape check every section check makes after checkTableFonts: on a
// mismatch, entry 18 with the title in the user-interface language and the
// table shaded rose. Returns true when the shape is wrong (the check ends).
bool wrongTableShape(RunContext& run, int table, int section, bool wrong);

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

// Finding texts: catalogue entry k (user-interface language) followed by the
// section's title in the form's language.
std::string entryWithTitle(const RunContext& run, int entry, int section);
void errorWithTitle(RunContext& run, int entry, int section);
void warningWithTitle(RunContext& run, int entry, int section);

// Marks on one cell. The cell is selected again first, so the mark lands on
// it even after other cells were read; nothing happens when the cell cannot
// be selected (the mark would otherwise land on the previous selection).
void highlightCell(RunContext& run, int table, int row, int column);
void shadeCell(RunContext& run, int table, int row, int column, int colour, bool resetTexture);

// A label pair from UTF-8 literals (English, Russian) to cp1251.
LabelPair labels(const char* english, const char8_t* russian);
const std::string& labelOf(const RunContext& run, const LabelPair& pair);

}  // namespace prodex
