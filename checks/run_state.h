// The values one validation run shares between the engine and the section
// checks, and the findings it gathers. validateProposal resets it at the
// start of every run.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/language.h"
#include "catalogues/messages.h"
#include "catalogues/sections.h"

namespace prodex {

class Document;

// Participants, signature authorities, sources and grants are lists of 50.
constexpr int kListSize = 50;

enum class Severity { Error, Warning, Bare };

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

// Parts of RunState, grouped by the check that fills them.

// A list the form numbers from 1 (participants, signature authorities,
// sources, grants): entries 1..kListSize.
template <typename T>
class NumberedList {
 public:
  T& operator[](int k) { return items_[slot(k)]; }
  const T& operator[](int k) const { return items_[slot(k)]; }
  auto begin() const { return items_.begin(); }
  bool operator==(const NumberedList&) const = default;

 private:
  static size_t slot(int k) {
    assert(k >= 1 && k <= kListSize);
    return static_cast<size_t>(k - 1);
  }
  std::array<T, kListSize> items_{};
};

// What the caller chooses for a run; resetForRun keeps it.
struct RunOptions {
  Language language = Language::English;  // of the report and the program's words
  // A review comment at each finding in the report copy.
  bool reviewComments = true;
  // The folder the report copy goes into (native path); "" beside the
  // chosen file.
  std::string copyFolder;
  // Whether a clean run writes the validation mark into the chosen file
  // itself: false leaves the file as it came, for whoever must not change
  // what they received.
  bool markFile = true;
  // The name the report gives the file (UTF-8); "" gives its path. A
  // service names the file as its client did, never by its own folder.
  std::string shownName;
  // Whether the report copy is saved at all: a service whose client wants
  // only the verdict spares the save.
  bool saveCopy = true;
  // The folders the run may write into, as the call found them when it
  // began (native path, device, inode; device and inode 0 when it could not
  // be looked at). Empty: as the run finds them when it starts.
  struct Folder {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };
  std::vector<Folder> folders;
  // Files given to validate in the same call, by device and inode: a copy
  // never replaces one of them.
  struct NamedFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };
  std::vector<NamedFile> namedFiles;
};

// The report as raise() writes it and the findings it is made of.
struct Report {
  std::string text;
  int errorCount = 0;
  int warningCount = 0;
  std::vector<Finding> findings;
  // Labels of the line font finding, chosen by the language at the start.
  std::string fontLabel;
  std::string sectionLabel;
};

// The sections, headers and tables as the line walk met them.
struct Outline {
  SectionId currentSection = SectionId::SummaryProjectInformation;
  PerSection<int> headerFound{};
  PerSection<LineAt> headerAt{};  // the first header line of each section found
  PerSection<int> tableCount{};
  PerSection<std::vector<int>> tables{};  // each section's tables by their number in the document
  std::vector<TablePlace> tablePlaces;    // table n of the document at n - 1
  int tablesSeen = 0;
  int partTwoSeen = 0;
};

// The project's figures: its duration (read by the walk in I.5), whether it
// is a partner project (table I.4.2) and its working days (the schedule).
struct Project {
  int durationMonths = 0;
  int partner = 0;
  int workingDays = 0;
};

// The institutions II.8.1 lists, as the walk read them.
struct Institutions {
  std::string leadingName;
  NumberedList<std::string> participants{};
  // Counts every participant line; names past entry 50 are not stored.
  int participantCount = 0;
};

// The project manager's name key (table I.2) and how often the personnel
// tables named someone it begins.
struct ProjectManager {
  std::string nameKey;
  int nameHits = 0;
};

// The name keys of the institutions' signature authorities (I.3.1, I.3.2).
struct SignatureAuthorities {
  NumberedList<std::string> keys{};
  int count = 0;
};

// The four figures of table I.7, in its rows' order.
struct Effort {
  int participants = 0;
  int weaponScientists = 0;
  int personDays = 0;
  int weaponScientistDays = 0;
  bool operator==(const Effort&) const = default;
};

// The rows of table I.7 in order, for the checks that go through them all.
inline constexpr int Effort::*kEffortRows[] = {&Effort::participants, &Effort::weaponScientists, &Effort::personDays,
                                               &Effort::weaponScientistDays};

// The effort table I.7 declares and the effort II.8.1 adds up to.
struct EffortTotals {
  Effort fromTableI7{};
  Effort summedOverII81{};
};

// The Total grants of each table of a personnel category in II.8.1, and the
// payments table's cursor over them: 0 while no table of the category was
// seen, then the place of the next Total its non-zero amounts meet.
struct GrantList {
  NumberedList<float> totals{};
  int cursor = 0;
};

// What II.8.1 leaves for the payments table and the closing cross-checks.
struct Personnel {
  int categoryINamed = 0;  // named Category I persons
  EffortTotals effort{};
  GrantList categoryIGrants{};
  GrantList categoryIIGrants{};
  GrantList supportingGrants{};
};

// The sources of table I.8.2 for the detail tables of II.9.2.
struct FundingSources {
  NumberedList<float> financial{};
  NumberedList<float> nonFinancial{};
  int financialCount = 0;
  int nonFinancialCount = 0;
  int requestedNotNumeric = 0;
};

// The figures of table I.8.1 (estimated costs).
struct CostSummary {
  float total = 0;
  float payments = 0;
  float equipment = 0;
  float materials = 0;
  float otherDirect = 0;
  float travel = 0;
  float overhead = 0;
  bool operator==(const CostSummary&) const = default;
};

// An institution's row of table 9.1: its figure there and the sum of its
// amounts in the detail tables 9.1.1 to 9.1.6.
struct InstitutionCost {
  float declared = 0;
  float detailed = 0;
};

// Table I.8.1, and table 9.1 with its detail tables.
struct Costs {
  CostSummary summary{};
  int notNumeric = 0;     // cells of I.8.1 that are not numbers
  int estimatedRows = 0;  // the rows of 9.1
  // Institution i (row i + 1 of 9.1) at i - 1. Cleared with the rest of the
  // state, so a run never sees an earlier document's table 9.1.
  std::vector<InstitutionCost> institutions;
};

struct RunState {
  RunOptions options;
  Language formLanguage = Language::English;  // recognised at the start
  Report report;
  Outline outline;
  Project project;
  Institutions institutions;
  ProjectManager manager;
  SignatureAuthorities signatureAuthorities;
  Personnel personnel;
  FundingSources funding;
  Costs costs;
};

// Clears what a run found for the next run, keeping what its caller chose.
inline void resetForRun(RunState& st) {
  RunState fresh;
  fresh.options = std::move(st.options);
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
  // Kept by the cell readers, so that a finding on a cell the check read
  // carries its text without reading the document again.
  CellRead lastRead{};
  std::vector<CellRead> cellsRead{};  // by the check under way, the latest last
  // Set by a check whose table has a row per institution, so that a finding
  // on one of its cells names the institution (and category).
  InstitutionRows institutionRows{};
};

}  // namespace prodex
