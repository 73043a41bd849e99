// Findings: one report line each, counted as the run's errors or warnings,
// structured in RunState::report.findings, and marked on the document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "checks/run_state.h"

namespace prodex {

const std::string& errorPrefix(Language language);    // "ERROR : "
const std::string& warningPrefix(Language language);  // "WARNING : "

// Mark colours (0x00BBGGRR) and the highlight's colour index.
inline constexpr int kHighlightColourIndex = 3;
inline constexpr int kOrange = 26367;
inline constexpr int kGold = 52479;
inline constexpr int kLime = 52377;
inline constexpr int kRose = 13408767;

// How a finding marks the document. A cell is selected again first, so the
// mark lands on it even after other cells were read; nothing is marked when
// it cannot be selected.
enum class Mark {
  None,
  Highlight,           // the cell highlighted
  HighlightSelection,  // what was selected last (the cell or line just read) highlighted
  Gold,                // the cell shaded gold, its texture reset
  Lime,                // the cell shaded lime, its texture reset
  OrangeKeepTexture,   // the cell shaded orange over its texture
  HighlightAndRose,    // the cell highlighted, then shaded rose
  RoseTable,           // the whole table shaded rose
};

// Where a finding points; zero where not known. The table's institution,
// category and occurrence come from where the walk met it (Outline::
// tablePlaces) and from the check's InstitutionRows; institution and
// category given here go before both.
struct Place {
  SectionId section = SectionId::None;
  int table = 0, row = 0, column = 0;  // a cell, a row (column 0), or a whole table (row and column 0)
  int page = 0, line = 0;              // a document line of the walk
  int institution = 0;                 // as Finding::institution
  PersonnelCategory category = PersonnelCategory::None;
};

// Which section title follows the entry's text in the report line.
enum class Title {
  Form,       // in the form's language
  Interface,  // in the user-interface language
  None,
};

// One finding as a check raises it. Its report line is lead, the entry's
// text (user-interface language), the title of at.section, then detail.
struct Raise {
  Severity severity = Severity::Error;
  Entry entry = Entry::None;
  Place at{};
  Mark mark = Mark::None;
  std::string lead{};
  Title title = Title::Form;
  std::string detail{};
  std::optional<double> expected{};
  std::optional<double> found{};
  std::string basis{};      // how expected was computed (see Finding)
  bool prefixed = true;     // false: written without "ERROR : " (a missing header), still counted
  std::string_view rule{};  // for a finding worded without the catalogue; else the entry's
};

// The rule name of the line walk's font finding, which has no entry.
inline constexpr std::string_view kLineFontRule = "line-font";

// A personnel category's name in a language (0 English, else Russian;
// cp1251): "Category I", "Category II", "Supporting personnel"; "" for None.
const std::string& categoryName(Language language, PersonnelCategory category);

// Findings on every line of a hostile document must not make the copy
// endless to write: past this many, findings get no review comment, and no
// place is kept for them (each kept place is work for every later edit).
inline constexpr size_t kMaxReviewComments = 1000;

// Records the finding, counts it and marks the document. A finding on a line
// of the walk (a line and no table) has its line kept by the document when
// the run adds review comments.
void raise(CheckContext& ctx, const Raise& finding);

// Appends a finding that marks nothing to the report and counts it. Its rule
// and section names are filled in from its entry and section.
void recordFinding(RunState& state, Finding finding, bool prefixed = true);

// After a stage that stops the run: an empty line and the closing entry,
// neither prefixed nor counted.
void appendClosingEntry(RunState& state, Entry entry);

}  // namespace prodex
