// The values one validation run shares between the engine and the section
// checks, and the findings it gathers. validateProposal resets it at the
// start of every run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/messages.h"
#include "catalogues/sections.h"

namespace prodex {

class Document;

// Participants, signature authorities, sources and grants are lists of 50:
// entries 1..50 are used, entry 0 stays empty.
constexpr int kListSize = 50;

enum class Severity { Error, Warning, Bare };

// The figures of table I.8.1 (estimated costs) as RunState::costSummary holds
// them.
enum CostField {
  kCostTotal = 1,
  kCostPayments,
  kCostEquipment,
  kCostMaterials,
  kCostOtherDirect,
  kCostTravel,
  kCostOverhead
};

// The personnel categories II.8.1 repeats for every institution (and 9.1.1
// has a column of each).
enum class PersonnelCategory { None, CategoryI, CategoryII, Supporting };

// One line of the report, kept structured for other output formats, with
// where it points. Numbers are 0 and texts empty where not known.
struct Finding {
  Severity severity = Severity::Error;
  Entry entry = Entry::None;
  SectionId section = SectionId::None;
  std::string text{};  // the line as written after the prefix, without LF (cp1251)

  // A cell: the table's number in the document, row and column (1-based);
  // the table alone when the finding is on the whole table.
  int table = 0;
  int row = 0;
  int column = 0;
  std::string cellText{};  // the cell's text as the check read it (cp1251)
  // A line of the walk: its page and its line number in the document.
  int page = 0;
  int line = 0;
  // What a comparison expected and what the document gave; a value the
  // finding quotes alone is in found.
  std::optional<double> expected{};
  std::optional<double> found{};

  // The rule's stable name ("daily-rate-range", as ruleName gives it).
  std::string rule{};
  // The section as the form numbers it ("II.8.1") and its title without the
  // number, in the form's language and in English (cp1251).
  std::string sectionNumber{};
  std::string sectionTitle{};
  std::string sectionTitleEnglish{};
  // The table in the form's terms. institution: its place in the proposal's
  // list of institutions (II.8.1), 1 the leading institution, k + 1
  // participant k; for a table with a row per institution, the row's.
  int institution = 0;
  std::string institutionName{};  // as II.8.1 names it (cp1251)
  PersonnelCategory category = PersonnelCategory::None;
  int occurrence = 0;  // the table's place among its section's tables, 1-based
  // "Table II.8.1, institution 2 (CRI), Category I": the above in the
  // user-interface language (cp1251).
  std::string caption{};
  // How expected was computed, where the check had its factors at hand:
  // "= 30 days x 300" (cp1251, user-interface language).
  std::string basis{};
  // The document's kept place of its line (Document::keepPlace), 0 when none.
  int place = 0;
};

// Where a table stands in the form, as the line walk met it.
struct TablePlace {
  SectionId section = SectionId::None;
  int occurrence = 0;   // its place among its section's tables, 1-based
  int institution = 0;  // as Finding::institution; 0 for a table of no institution
};

// Where a line of the walk stood: its page and line, and the place the
// document keeps for it (0 when none was kept).
struct LineAt {
  int page = 0;
  int line = 0;
  int place = 0;
};

struct RunState {
  int language = 0;  // user-interface language: 0 English, else Russian
  // A review comment at each finding in the report copy. An option of the
  // run: the reset keeps it, as it keeps language.
  bool reviewComments = true;
  // The folder the report copy goes into (native path); "" beside the
  // chosen file. Like language, chosen by the caller and kept by the reset.
  std::string copyFolder;
  // Whether a clean run writes the validation mark into the chosen file
  // itself. An option of the run, kept by the reset: false leaves the file
  // as it came, for whoever must not change what they received.
  bool markFile = true;
  int formLanguage = 0;  // 0 English form, 1 Russian form

  std::string reportText;
  int errorCount = 0;
  int warningCount = 0;
  std::vector<Finding> findings;

  SectionId currentSection = SectionId::SummaryProjectInformation;
  PerSection<int> headerFound{};
  PerSection<LineAt> headerAt{};  // the first header line of each section found
  PerSection<int> sectionTableCount{};
  PerSection<std::string> sectionTables{};  // the section's table numbers, each after a blank
  std::vector<TablePlace> tablePlaces;      // by the table's number in the document; element 0 unused
  int tablesSeen = 0;
  int projectDurationMonths = 0;
  int partnerProject = 0;
  std::string leadingInstitutionName;
  std::array<std::string, kListSize + 1> participantInstitutions{};
  // Counts every participant line; names past entry 50 are not stored.
  int participantCount = 0;
  int partTwoSeen = 0;

  int categoryINamedCount = 0;
  int effortTotals[2][5] = {};  // [0] from table I.7, [1] summed over II.8.1; rows 1..4
  std::array<float, kListSize + 1> categoryIGrants{};
  std::array<float, kListSize + 1> categoryIIGrants{};
  std::array<float, kListSize + 1> supportingGrants{};
  std::array<float, kListSize + 1> financialSources{};
  std::array<float, kListSize + 1> nonFinancialSources{};
  std::array<std::string, kListSize + 1> signatureAuthorities{};
  int signatureAuthorityCount = 0;
  std::string managerNameKey;
  int managerNameHits = 0;
  std::array<float, 8> costSummary{};  // table I.8.1 by CostField; entry 0 unused
  int projectWorkingDays = 0;
  int financialSourceCount = 0;
  int nonFinancialSourceCount = 0;
  int requestedNotNumeric = 0;
  int costsNotNumeric = 0;

  // Table 9.1 and its detail tables 9.1.1 to 9.1.6. institutionCosts[i] for
  // institution i (row i + 1 of 9.1): [0] its figure in 9.1, [1] the sum of
  // its amounts in the detail tables. Cleared with the rest of the state, so a
  // run never sees an earlier document's table 9.1.
  int estimatedCostRows = 0;
  std::vector<std::array<float, 2>> institutionCosts;
  std::array<std::array<std::string, 2>, 2> institutionLabels{};  // [leading|participant][language]

  // Labels of the line font finding, chosen by the language at the start.
  std::string fontLabel;
  std::string sectionLabel;
};

// Clears what a run found for the next run, keeping what its caller chose:
// the language, the review comments and the copies' folder.
inline void resetForRun(RunState& st) {
  RunState fresh;
  fresh.language = st.language;
  fresh.reviewComments = st.reviewComments;
  fresh.copyFolder = std::move(st.copyFolder);
  fresh.markFile = st.markFile;
  st = std::move(fresh);
}

// The cell a check read last and its text.
struct CellRead {
  int table = 0;
  int row = 0;
  int column = 0;
  std::string text{};
};

// A table with a row per institution, firstRow the leading institution's,
// up to the rows that close it (a Total row), and in 9.1.1 a column per
// personnel category from firstCategoryColumn on. Set before the table is
// opened, so that its font findings name their institution too.
struct InstitutionRows {
  int table = 0;
  int firstRow = 0;
  int closingRows = 0;
  int firstCategoryColumn = 0;  // 0: no category columns
  int lastRow = 0;              // when the table is measured: its last institution row
};

// What a section check works on: the run's state and its document.
struct CheckContext {
  RunState& state;
  Document& doc;
  // Kept by the cell readers, so that a finding on the cell just read
  // carries its text without reading the document again.
  CellRead lastRead{};
  // Set by a check whose table has a row per institution, so that a finding
  // on one of its cells names the institution (and category).
  InstitutionRows institutionRows{};
};

}  // namespace prodex
