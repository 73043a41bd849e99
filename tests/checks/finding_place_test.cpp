// Where each finding points, as later outputs read it from RunState::findings:
// its rule, the section by number and title, the table in the document and in
// the form's terms (institution, category, occurrence, caption), row and
// column with the text read there, the page and line of the walk, and the
// numbers a comparison expected and found.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/finding_place.h"
#include "tests/checks/detailed_test_support.h"

namespace prodex::test {
namespace {

// Everything a finding must carry for one case. The defaults (None, 0, empty text, unset) are what
// a finding without that part must hold, so each case sets only the fields its finding fills.
struct Expected {
  std::string rule;
  SectionId section = SectionId::None;
  std::string sectionNumber{}, sectionTitle{};  // English form: its title is the English one
  SectionId tableOf = SectionId::None;          // the sample's table of this section, or none
  // Which of the section's tables, counted in document order; the cases for institution 2 use 2.
  int tableN = 1;
  // The institution's place in the list, 1 for the first, and 0 for findings tied to no
  // institution.
  int institution = 0;
  std::string institutionName{};
  PersonnelCategory category = PersonnelCategory::None;
  // The occurrence of the section's table that the finding counts; 0 where it names none, as for
  // the cross-check and the stage findings.
  int occurrence = 0;
  std::string caption{};
  int row = 0, column = 0;
  std::optional<std::string> cellText{};  // unset: the model's cell text
  std::optional<double> expected{}, found{};
  bool onLine = false;  // page and line of the walk are known
};

// One change of the English sample, and the entry of the finding whose place is checked.
struct PlaceCase {
  const char* name;
  std::function<void(DetailedRun&)> change;
  Entry entry;
  Expected want;
};

// Returns the first finding of that entry in report order, or nullptr. The pointer points into the
// run's state, so it is used only while its DetailedRun lives.
const Finding* firstOf(const RunState& st, Entry entry) {
  for (const Finding& f : st.report.findings)
    if (f.entry == entry) return &f;
  return nullptr;
}

// Gives the model's cell text as the finding should quote it: trailing blanks and carriage returns
// are dropped, so a text ending in " \r" loses both.
std::string cellAsRead(const DetailedRun& r, SectionId section, int n, int row, int column) {
  std::string text = r.doc.cellText(r.table(section, n), row, column);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

// A change that empties cells of the section's first table.
std::function<void(DetailedRun&)> emptying(SectionId section, const CellList& cells) {
  // Captures the section and the cell list by value, because the returned change runs after the
  // caller's list is gone.
  return [section, cells](DetailedRun& r) {
    for (const auto& [row, column] : cells) r.set(section, row, column, "");
  };
}

// Short names for the personnel categories the cases expect.
constexpr auto kCatI = PersonnelCategory::CategoryI;
constexpr auto kCatII = PersonnelCategory::CategoryII;
const char* const kCategoryITitle = "Category I (weapon scientific and technical personnel)";

// One finding of each file that raises them, on the English sample with one
// change: where it points, in the document and in the form's terms.
TEST(FindingPlace, FindingsCarryTheirPlaceInTheDocumentAndTheForm) {
  // Most cases point at one cell. Some leave row and column at 0 and point at a whole table or at
  // no table. The institution-cost case changes II.9.1, yet its finding is placed on institution
  // 2's overhead table with no cell. Expected values are compared exactly, so the
  // other-direct-costs case writes its expected value as 63000 times the float 0.01f widened to
  // double, which is not exactly 630.
  const PlaceCase cases[] = {
      // checks/table_helpers.cpp (from the personnel check)
      {"an empty cell of the participant's Category II table",
       [](DetailedRun& r) { r.set(kCategoryII, 2, 4, "", 2); },
       Entry::EmptyCell,
       {.rule = "empty-cell",
        .section = kCategoryII,
        .sectionNumber = "II.8.1",
        .sectionTitle = "Category II (other scientific and technical personnel)",
        .tableOf = kCategoryII,
        .tableN = 2,
        .institution = 2,
        .institutionName = "CRI",
        .category = kCatII,
        .occurrence = 2,
        .caption = "Table II.8.1, institution 2 (CRI), Category II",
        .row = 2,
        .column = 4,
        .cellText = ""}},
      {"a foreign font in a cost table's institution row, found before its shape",
       [](DetailedRun& r) { r.doc.setCellFont(r.table(kPayments), 3, 2, "Calibri"); },
       Entry::InvalidTableFont,
       {.rule = "table-font",
        .section = kPayments,
        .sectionNumber = "II.9.1.1",
        .sectionTitle = "Payments to Individual Participants (US $)",
        .tableOf = kPayments,
        .institution = 2,
        .institutionName = "CRI",
        .category = kCatI,
        .occurrence = 1,
        .caption = "Table II.9.1.1, institution 2 (CRI), Category I",
        .row = 3,
        .column = 2}},
      {"a wrong shape points at the whole table",
       [](DetailedRun& r) { r.addColumn(kOverhead); },
       Entry::WrongTableStructure,
       {.rule = "table-structure",
        .section = kOverhead,
        .sectionNumber = "II.9.1.6",
        .sectionTitle = "Overhead (US $)",
        .tableOf = kOverhead,
        .occurrence = 1,
        .caption = "Table II.9.1.6",
        .cellText = ""}},
      // checks/project_title.cpp
      {"too many key words: the limit and the count",
       [](DetailedRun& r) { r.set(SectionId::ProjectTitle, 5, 2, "a, b, c, d, e, f, g, h, i, j, k"); },
       Entry::TooManyKeywords,
       {.rule = "keyword-count",
        .section = SectionId::ProjectTitle,
        .sectionNumber = "I.1",
        .sectionTitle = "Project Title and Taxonomy",
        .tableOf = SectionId::ProjectTitle,
        .occurrence = 1,
        .caption = "Table I.1",
        .row = 5,
        .column = 2,
        .expected = 10,
        .found = 11}},
      // checks/project_manager.cpp
      {"the manager without any contact: the contact row",
       emptying(SectionId::ProjectManager, {{6, 2}, {6, 4}, {7, 2}}),
       Entry::ContactMissing,
       {.rule = "contact-required",
        .section = SectionId::ProjectManager,
        .sectionNumber = "I.2",
        .sectionTitle = "Project Manager",
        .tableOf = SectionId::ProjectManager,
        .occurrence = 1,
        .caption = "Table I.2",
        .row = 6,
        .cellText = ""}},
      // checks/institutions.cpp
      {"a participant's short reference differs from II.8.1",
       [](DetailedRun& r) { r.set(SectionId::OtherInstitutions, 1, 2, "XYZ"); },
       Entry::InstitutionNameMismatch,
       {.rule = "institution-name-matches",
        .section = SectionId::OtherInstitutions,
        .sectionNumber = "I.3.2",
        .sectionTitle = "Other Participating Institutions",
        .tableOf = SectionId::OtherInstitutions,
        .institution = 2,
        .institutionName = "CRI",
        .occurrence = 1,
        .caption = "Table I.3.2, institution 2 (CRI)",
        .row = 1,
        .column = 2,
        .cellText = "XYZ"}},
      // checks/collaborators_partners.cpp
      {"a collaborator without any contact: the contact row",
       emptying(SectionId::Collaborators, {{7, 2}, {7, 4}, {8, 2}}),
       Entry::ContactMissing,
       {.rule = "contact-required",
        .section = SectionId::Collaborators,
        .sectionNumber = "I.4.1",
        .sectionTitle = "Collaborators",
        .tableOf = SectionId::Collaborators,
        .occurrence = 1,
        .caption = "Table I.4.1",
        .row = 7,
        .cellText = ""}},
      // checks/location_effort_costs.cpp
      {"the participant's location row of I.6",
       [](DetailedRun& r) { r.set(SectionId::ProjectLocation, 3, 2, ""); },
       Entry::EmptyCell,
       {.rule = "empty-cell",
        .section = SectionId::ProjectLocation,
        .sectionNumber = "I.6",
        .sectionTitle = "Project Location and Equipment",
        .tableOf = SectionId::ProjectLocation,
        .institution = 2,
        .institutionName = "CRI",
        .occurrence = 1,
        .caption = "Table I.6, institution 2 (CRI)",
        .row = 3,
        .column = 2,
        .cellText = ""}},
      {"other direct costs below their share of the payments",
       [](DetailedRun& r) { r.set(SectionId::SummaryEstimatedCosts, 6, 2, "500"); },
       Entry::OtherDirectCostsLow,
       {.rule = "other-direct-costs-low",
        .section = SectionId::SummaryEstimatedCosts,
        .sectionNumber = "I.8.1",
        .sectionTitle = "Estimated Project Costs",
        .tableOf = SectionId::SummaryEstimatedCosts,
        .occurrence = 1,
        .caption = "Table I.8.1",
        .row = 6,
        .column = 2,
        .cellText = "500",
        .expected = 63000 * static_cast<double>(0.01f),
        .found = 500}},
      // checks/funding_sources_tasks.cpp
      {"an empty task description in the second task table",
       [](DetailedRun& r) { r.set(SectionId::ScopeOfActivities, 2, 1, "", 2); },
       Entry::EmptyCell,
       {.rule = "empty-cell",
        .section = SectionId::ScopeOfActivities,
        .sectionNumber = "II.4",
        .sectionTitle = "Scope of Activities",
        .tableOf = SectionId::ScopeOfActivities,
        .tableN = 2,
        .occurrence = 2,
        .caption = "Table II.4 no. 2",
        .row = 2,
        .column = 1,
        .cellText = ""}},
      {"I.8.2's total against I.8.1's",
       [](DetailedRun& r) { r.set(SectionId::SummaryFundingSources, 1, 2, "98,000"); },
       Entry::DiffersFromSummaryCosts,
       {.rule = "matches-summary-costs",
        .section = SectionId::SummaryFundingSources,
        .sectionNumber = "I.8.2",
        .sectionTitle = "Funding Sources",
        .tableOf = SectionId::SummaryFundingSources,
        .occurrence = 1,
        .caption = "Table I.8.2",
        .row = 1,
        .column = 2,
        .expected = 99000,
        .found = 98000}},
      // checks/technical_schedule.cpp
      {"a quarter numbered wrongly",
       [](DetailedRun& r) { r.set(kSchedule, 1, 3, "Quarter 5"); },
       Entry::WrongQuarterNumber,
       {.rule = "quarter-number",
        .section = kSchedule,
        .sectionNumber = "II.7",
        .sectionTitle = "Technical Schedule",
        .tableOf = kSchedule,
        .occurrence = 1,
        .caption = "Table II.7",
        .row = 1,
        .column = 3,
        .cellText = "Quarter 5",
        .expected = 2,
        .found = 5}},
      // checks/personnel.cpp
      {"a daily rate out of range quotes the rate it read",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "71"); },
       Entry::DailyRateOutOfRange,
       {.rule = "daily-rate-range",
        .section = kCategoryI,
        .sectionNumber = "II.8.1",
        .sectionTitle = kCategoryITitle,
        .tableOf = kCategoryI,
        .institution = 1,
        .institutionName = "IAP",
        .category = kCatI,
        .occurrence = 1,
        .caption = "Table II.8.1, institution 1 (IAP), Category I",
        .row = 3,
        .column = 6,
        .cellText = "71",
        .found = 71}},
      {"the participant's grants against rate times days",
       [](DetailedRun& r) { r.set(kCategoryI, 2, 6, "31", 2); },
       Entry::GrantsCalculation,
       {.rule = "grants-product",
        .section = kCategoryI,
        .sectionNumber = "II.8.1",
        .sectionTitle = kCategoryITitle,
        .tableOf = kCategoryI,
        .tableN = 2,
        .institution = 2,
        .institutionName = "CRI",
        .category = kCatI,
        .occurrence = 2,
        .caption = "Table II.8.1, institution 2 (CRI), Category I",
        .row = 2,
        .column = 8,
        .expected = 10850,
        .found = 10500}},
      // checks/cost_tables.cpp
      {"a payment against its Category II table: institution by row, category by column",
       [](DetailedRun& r) { r.set(kPayments, 3, 3, "6,000"); },
       Entry::PaymentDiffersFromPersonnel,
       {.rule = "payments-match-personnel",
        .section = kPayments,
        .sectionNumber = "II.9.1.1",
        .sectionTitle = "Payments to Individual Participants (US $)",
        .tableOf = kPayments,
        .institution = 2,
        .institutionName = "CRI",
        .category = kCatII,
        .occurrence = 1,
        .caption = "Table II.9.1.1, institution 2 (CRI), Category II",
        .row = 3,
        .column = 3,
        .cellText = "6,000",
        .expected = 5000,
        .found = 6000}},
      {"an institution's 9.1 figure against its detail tables names the institution",
       [](DetailedRun& r) { r.set(kCosts, 3, 2, "38,800"); },
       Entry::InstitutionCostsMismatch,
       {.rule = "institution-cost-details",
        .section = kOverhead,
        .sectionNumber = "II.9.1.6",
        .sectionTitle = "Overhead (US $)",
        .tableOf = kOverhead,
        .institution = 2,
        .institutionName = "CRI",
        .occurrence = 1,
        .caption = "Table II.9.1.6, institution 2 (CRI)",
        .cellText = "",
        .expected = 38700,
        .found = 38800}},
      // checks/funding_tables.cpp
      {"a financial source against I.8.2",
       [](DetailedRun& r) { r.set(kFinancial, 3, 3, "6,000"); },
       Entry::FinancialSourceMismatch,
       {.rule = "financial-source-amount",
        .section = kFinancial,
        .sectionNumber = "II.9.2.1",
        .sectionTitle = "Financial Sources",
        .tableOf = kFinancial,
        .occurrence = 1,
        .caption = "Table II.9.2.1",
        .row = 3,
        .column = 3,
        .cellText = "6,000",
        .expected = 5000,
        .found = 6000}},
      // checks/cross_checks.cpp
      {"a cross-check of the effort names II.8.1 but no table",
       [](DetailedRun& r) {
         // Row 3's figures and row 5's are changed together. The effort summed over II.8.1 becomes
         // 2600 while I.7 keeps 2400. The finding compares across tables, so it carries no table,
         // institution, row or caption.
         r.set(kCategoryI, 3, 7, "500");
         r.set(kCategoryI, 3, 8, "15,000");
         r.set(kCategoryI, 5, 2, "1050");
         r.set(kCategoryI, 5, 3, "33,000");
       },
       Entry::TotalEffortMismatch,
       {.rule = "effort-total-days",
        .section = SectionId::IndividualParticipants,
        .sectionNumber = "II.8.1",
        .sectionTitle = "Individual participants",
        .cellText = "",
        .expected = 2400,
        .found = 2600}},
      // engine/stages.cpp
      {"a stage finding has its section and the number it read",
       [](DetailedRun& r) { r.setParagraph("24 months", "37 months"); },
       Entry::DurationOutOfRange,
       {.rule = "duration-range",
        .section = SectionId::ProjectDuration,
        .sectionNumber = "I.5",
        .sectionTitle = "Project Duration",
        .cellText = "",
        .found = 37}},
      {"a participant without a short name in II.8.1 names its place in the list",
       [](DetailedRun& r) { r.setParagraph("Participant Institution: CRI", "Participant Institution: C"); },
       Entry::InstitutionShortNameMissing,
       {.rule = "institution-short-name",
        .section = SectionId::IndividualParticipants,
        .sectionNumber = "II.8.1",
        .sectionTitle = "Individual participants",
        .institution = 2,
        .institutionName = "C",
        .caption = "II.8.1, institution 2 (C)",
        .cellText = ""}},
      // engine/line_walk.cpp
      {"a misprinted header is found on its line",
       [](DetailedRun& r) { r.setParagraph("1. Introduction and Overview", "Introduction and Overview"); },
       Entry::HeaderMisprint,
       {.rule = "header-misprint",
        .section = SectionId::Introduction,
        .sectionNumber = "II.1",
        .sectionTitle = "Introduction and Overview",
        .cellText = "",
        .onLine = true}},
  };
  // Each case runs on a fresh English sample with the English user interface, and checks only the
  // first finding of its entry.
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    DetailedRun r(kEnglishForm);
    c.change(r);
    r.validate();
    const Finding* f = firstOf(r.state(), c.entry);
    // Without that finding the case stops here and prints the whole report text.
    ASSERT_NE(f, nullptr) << r.state().report.text;
    const Expected& w = c.want;
    EXPECT_EQ(f->rule, w.rule);
    EXPECT_EQ(f->section, w.section);
    // The finding stores only a SectionId; placeOf turns it into the section's number and its
    // title in the language asked for.
    const FindingPlace place = placeOf(Language::English, *f);
    EXPECT_EQ(place.section, w.sectionNumber);
    EXPECT_EQ(place.sectionTitle, w.sectionTitle);
    // Table numbers are the document's, looked up through the sample's map; a finding with no
    // table must carry 0.
    const int table = w.tableOf == SectionId::None ? 0 : r.table(w.tableOf, w.tableN);
    EXPECT_EQ(f->table, table);
    EXPECT_EQ(f->institution, w.institution);
    EXPECT_EQ(f->institutionName, w.institutionName);
    EXPECT_EQ(f->category, w.category);
    EXPECT_EQ(f->occurrence, w.occurrence);
    EXPECT_EQ(f->caption, w.caption);
    EXPECT_EQ(f->row, w.row);
    EXPECT_EQ(f->column, w.column);
    // Every case with no table sets cellText itself, so the model is read only for a real table.
    // There the finding must hold its cell's trimmed text, as in the font case at row 3, column 2.
    EXPECT_EQ(f->cellText, w.cellText ? *w.cellText : cellAsRead(r, w.tableOf, w.tableN, w.row, w.column));
    // Expected and found are compared as optionals, so an unset value in the case must be matched
    // by an unset value in the finding.
    EXPECT_EQ(f->expected, w.expected);
    EXPECT_EQ(f->found, w.found);
    // Page and line are positive only when the walk placed the finding; every other finding must
    // leave both at 0 or below.
    EXPECT_EQ(f->page > 0, w.onLine);
    EXPECT_EQ(f->line > 0, w.onLine);
  }
}

// In the Russian form with the Russian user interface: the section's title in
// either language, the caption and the institution's name
// in Russian (cp1251).
TEST(FindingPlace, RussianFormNamesThePlaceInRussian) {
  // The Russian form with the Russian user interface, and the same emptied cell of the
  // participant's Category II table as in the English case.
  DetailedRun r(kRussianForm, Language::Russian);
  r.set(kCategoryII, 2, 4, "", 2);
  r.validate();
  const Finding* f = firstOf(r.state(), Entry::EmptyCell);
  ASSERT_NE(f, nullptr) << r.state().report.text;
  // The section number is the same in both languages. The title follows the language passed to
  // placeOf, not the form's, as the English call below shows.
  EXPECT_EQ(placeOf(Language::Russian, *f).section, "II.8.1");
  EXPECT_EQ(placeOf(Language::Russian, *f).sectionTitle, cp(u8"Категория II (другие ученые и специалисты)"));
  EXPECT_EQ(placeOf(Language::English, *f).sectionTitle, "Category II (other scientific and technical personnel)");
  // The institution's name and the caption are stored in cp1251, so the expected texts pass
  // through cp.
  EXPECT_EQ(f->institutionName, cp(u8"ЦНИ"));
  EXPECT_EQ(f->caption, cp(u8"Таблица II.8.1, институт 2 (ЦНИ), Категория II"));
}

// The same finding in two institutions' tables reads the same in the report;
// only its place tells them apart.
TEST(FindingPlace, SameLineInTwoInstitutionsDiffersOnlyInItsPlace) {
  // Empties the same cell in both institutions' Category II tables.
  DetailedRun r(kEnglishForm);
  r.set(kCategoryII, 2, 4, "", 1);
  r.set(kCategoryII, 2, 4, "", 2);
  r.validate();
  std::vector<const Finding*> empty;
  for (const Finding& f : r.state().report.findings)
    if (f.entry == Entry::EmptyCell) empty.push_back(&f);
  // Exactly two EmptyCell findings are required before they are indexed; report order puts
  // institution 1 first.
  ASSERT_EQ(empty.size(), 2u) << r.state().report.text;
  // The report text names no institution, so the two lines match; only institution and caption
  // tell them apart.
  EXPECT_EQ(empty[0]->text, empty[1]->text);
  EXPECT_EQ(empty[0]->institution, 1);
  EXPECT_EQ(empty[1]->institution, 2);
  EXPECT_EQ(empty[0]->caption, "Table II.8.1, institution 1 (IAP), Category II");
  EXPECT_EQ(empty[1]->caption, "Table II.8.1, institution 2 (CRI), Category II");
}

// A font finding of the walk carries its line's page and number: a page break
// put before the line moves both on by one.
TEST(FindingPlace, WalkFindingsCarryThePageAndLine) {
  // Makes one paragraph's font foreign, optionally puts a page break before it, and runs the whole
  // validation. The finding is returned by value because the run and its state end with the
  // lambda.
  const auto fontFinding = [](bool breakBefore) {
    DetailedRun r(kEnglishForm);
    const int block = r.doc.findParagraph("The project manager leads the work");
    // The finding is expected in II.8.2, the section that holds this paragraph.
    r.doc.setParagraphText(block, "Managed by the project manager.", "Calibri");
    if (breakBefore) {
      // insertParagraph puts an empty paragraph at the changed paragraph's index and pushes that
      // paragraph on by one, so blocks()[block] is the new empty paragraph that receives the page
      // break.
      r.doc.insertParagraph(block, "");
      r.doc.blocks()[block].paragraph.pageBreakBefore = true;
    }
    r.validate();
    // The walk's font finding has no entry of its own, so it is taken as the first finding with
    // Entry::None.
    const Finding* f = firstOf(r.state(), Entry::None);
    EXPECT_NE(f, nullptr);
    // A default Finding lets the comparisons below run when none was found; the check above has
    // already failed.
    return f ? *f : Finding{};
  };
  const Finding plain = fontFinding(false);
  const Finding moved = fontFinding(true);
  // The finding has a section and a rule but no table and no caption, because it comes from a line
  // of text.
  EXPECT_EQ(plain.section, SectionId::ManagerialResponsibilities);
  EXPECT_EQ(plain.rule, "line-font");
  EXPECT_EQ(placeOf(Language::English, plain).section, "II.8.2");
  EXPECT_EQ(plain.table, 0);
  EXPECT_EQ(plain.caption, "");
  EXPECT_GT(plain.page, 0);
  EXPECT_GT(plain.line, 0);
  // The break changes only the place: the text stays the same, while page and line each move one
  // further.
  EXPECT_EQ(moved.text, plain.text);
  EXPECT_EQ(moved.page, plain.page + 1);
  EXPECT_EQ(moved.line, plain.line + 1);
}

}  // namespace
}  // namespace prodex::test
