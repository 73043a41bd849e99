// The values one validation run shares between the engine and the section
// checks, and the findings it gathers. validateProposal resets it at the
// start of every run.
#pragma once

#include <array>
#include <optional>
#include <string>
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
enum CostField { kCostTotal = 1, kCostPayments, kCostEquipment, kCostMaterials, kCostOtherDirect, kCostTravel,
                 kCostOverhead };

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
};

struct RunState {
  int language = 0;      // user-interface language: 0 English, else Russian
  // The folder the report copy goes into (native path); "" beside the
  // chosen file. Like language, chosen by the caller and kept by the reset.
  std::string copyFolder;
  int formLanguage = 0;  // 0 English form, 1 Russian form

  std::string reportText;
  int errorCount = 0;
  int warningCount = 0;
  std::vector<Finding> findings;

  SectionId currentSection = SectionId::SummaryProjectInformation;
  PerSection<int> headerFound{};
  PerSection<int> sectionTableCount{};
  PerSection<std::string> sectionTables{};  // the section's table numbers, each after a blank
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

// The cell a check read last and its text.
struct CellRead {
  int table = 0;
  int row = 0;
  int column = 0;
  std::string text{};
};

// What a section check works on: the run's state and its document.
struct CheckContext {
  RunState& state;
  Document& doc;
  // Kept by the cell readers, so that a finding on the cell just read
  // carries its text without reading the document again.
  CellRead lastRead{};
};

}  // namespace prodex
