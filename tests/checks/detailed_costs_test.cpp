// The cost tables 9.1 to 9.1.6 through whole runs of the sample changed in
// one place. Table 9.1 (43): row 1 the total 99000, row 2 the leading
// institution 60300, row 3 the participant 38700. Each detail table has its
// label row, rows 2 (leading) and 3 (participant) and the Total row 4.
// 9.1.1 (44): IAP 27000 + 5000 + 4000 = 36000, CRI 18000 + 5000 + 4000 =
// 27000, Total 63000. 9.1.2 (45): 9000 and 3000, Total 12000. 9.1.5 (48):
// IAP 4000 + 2000 = 6000, CRI 1000 + 1000 = 2000, Total 5000 3000 8000.
// 9.1.6 (49): 4000 and 3000, Total 7000.
#include <gtest/gtest.h>

#include "checks/section_checks.h"
#include "tests/checks/detailed_test_support.h"
#include "tests/support/recording_ui.h"

namespace prodex::test {
namespace {

// r.ui chooses between the English and Russian spelling, and the expected messages name the
// institutions with it.
std::string leadingName(const DetailedRun& r) {
  return r.ui("Leading Institution", u8"Головной Институт");
}
std::string participantName(const DetailedRun& r) {
  return r.ui("Participant Institution", u8"Институт-Участник");
}

// Each case gives a description, a change to the sample, the expected report lines and the
// expected cell marks. Setting row 2 to 60,000 against details that make up 60300 gives the quote
// ( 60000/ 60300), the stated figure first.
TEST(CostTables, InstitutionCostsAndCrossCheck) {
  const std::vector<DetailedCase> cases = {
      {"a leading institution figure in 9.1 that its detail tables do not make up",
       [](DetailedRun& r) { r.set(kCosts, 2, 2, "60,000"); },
       [](const DetailedRun& r) {
         return Lines{r.errorAlone(Entry::InstitutionCostsMismatch, leadingName(r) + " : ( 60000/ 60300)")};
       },
       {}},
      {"the participant is named by its number",
       [](DetailedRun& r) { r.set(kCosts, 3, 2, "38,000"); },
       [](const DetailedRun& r) {
         // A participant is named with its number, here 1, after the label; the leading
         // institution has no number.
         return Lines{
             r.errorAlone(Entry::InstitutionCostsMismatch, participantName(r) + std::string(" 1 : ( 38000/ 38700)"))};
       },
       {}},
      {"the total of 9.1 against I.8.1: no value quoted",
       [](DetailedRun& r) { r.set(kCosts, 1, 2, "98,000"); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::DiffersFromSummaryCosts, kCosts)}; },
       {"43 highlight 1,2"}},
      {"an empty institution figure",
       [](DetailedRun& r) { r.set(kCosts, 3, 2, ""); },
       [](const DetailedRun& r) {
         // The empty cell counts as 0, so besides EmptyCell the participant's figure is quoted as
         // ( 0/ 38700).
         return Lines{
             r.error(Entry::EmptyCell, kCosts),
             r.errorAlone(Entry::InstitutionCostsMismatch, participantName(r) + std::string(" 1 : ( 0/ 38700)"))};
       },
       {"43 gold 3,2"}},
      {"an institution row without its label",
       [](DetailedRun& r) { r.set(kCosts, 3, 1, "CRI"); },
       [](const DetailedRun& r) { return r.labelError(kCosts, "CRI"); },
       {"43 orange keep 3,1"}},
  };
  // The second call repeats the first two cases on both forms with a Russian interface, so the
  // names must come out in Russian even on the English form.
  runDetailedCases(cases);
  // Institutions are named in the user-interface language, whatever the form.
  runDetailedCases({cases[0], cases[1]}, {kEnglishForm, kRussianForm}, Language::Russian);
}

TEST(CostTables, DetailTables) {
  const std::vector<DetailedCase> cases = {
      {"a payments row whose total is one short",
       [](DetailedRun& r) { r.set(kPayments, 2, 5, "35999"); },
       [](const DetailedRun& r) {
         // Row 2's total of 35999 is checked against 27000 + 5000 + 4000 = 36000. The column's
         // Total of 63000 is then checked against 35999 + 27000 = 62999, and the leading
         // institution's details drop to 60299 against 60300.
         return Lines{r.error(Entry::WrongTotal, kPayments, " ( ?= 35999 - != 36000 )"),
                      r.error(Entry::WrongTotal, kPayments, " ( ?= 63000 - != 62999 )"),
                      r.errorAlone(Entry::InstitutionCostsMismatch, leadingName(r) + " : ( 60300/ 60299)")};
       },
       {"44 highlight 2,5", "44 highlight 4,2"}},
      {"a Category I amount that is not the Total grants of II.8.1",
       [](DetailedRun& r) { r.set(kPayments, 2, 2, "26,000"); },
       [](const DetailedRun& r) {
         return Lines{r.error(Entry::WrongTotal, kPayments, " ( ?= 36000 - != 35000 )"),
                      r.error(Entry::PaymentDiffersFromPersonnel, kPayments, " ( 26000)")};
       },
       {"44 highlight 2,5", "44 highlight 2,2"}},
      {"the payments total against I.8.1",
       [](DetailedRun& r) { r.set(kPayments, 4, 2, "64,000"); },
       [](const DetailedRun& r) {
         // The Total row's 64000 fails twice: against the column's sum of 63000, and against
         // I.8.1.
         return Lines{r.error(Entry::WrongTotal, kPayments, " ( ?= 64000 - != 63000 )"),
                      r.error(Entry::DiffersFromSummaryCosts, kPayments, " ( 64000)")};
       },
       {"44 highlight 4,2", "44 highlight 4,2"}},
      {"a payments table with one institution row more than 9.1",
       [](DetailedRun& r) {
         // An extra institution row is inserted at position 4. The count message names the detail
         // table by its last number: 1 for 9.1.1 here, 5 for 9.1.5 below.
         r.addRow(kPayments, {r.pick("Participant Institution", u8"Институт-Участник"), "0", "0", "0", "0"}, 4);
       },
       [](const DetailedRun& r) { return Lines{r.errorAlone(Entry::InstitutionRowsMismatch, "1")}; },
       {}},
      {"equipment with a cost but no description",
       [](DetailedRun& r) { r.set(kEquipment, 2, 2, ""); },
       [](const DetailedRun& r) {
         // An empty description with a cost gives both a warning (lime) and an error (gold) on the
         // same cell.
         return Lines{r.warning(Entry::EmptyCell, kEquipment), r.error(Entry::EmptyCell, kEquipment)};
       },
       {"45 lime 2,2", "45 gold 2,2"}},
      {"an equipment row without description or cost gives only warnings, and the sums follow",
       [](DetailedRun& r) {
         // Clearing both cells of the 9000 row gives warnings only. The column then adds up to
         // 3000 against the Total of 12000, and the leading institution falls from 60300 to 51300.
         r.set(kEquipment, 2, 2, "");
         r.set(kEquipment, 2, 3, "");
       },
       [](const DetailedRun& r) {
         return Lines{r.warning(Entry::EmptyCell, kEquipment), r.warning(Entry::EmptyCell, kEquipment),
                      r.error(Entry::WrongTotal, kEquipment, " ( ?= 12000 - != 3000 )"),
                      r.errorAlone(Entry::InstitutionCostsMismatch, leadingName(r) + " : ( 60300/ 51300)")};
       },
       {"45 lime 2,2", "45 lime 2,3", "45 highlight 4,2"}},
      {"other direct costs: an empty description is an error",
       [](DetailedRun& r) { r.set(kOtherDirect, 3, 2, ""); },
       [](const DetailedRun& r) {
         // The same cell gets two EmptyCell errors, both marked gold at 3,2.
         return Lines{r.error(Entry::EmptyCell, kOtherDirect), r.error(Entry::EmptyCell, kOtherDirect)};
       },
       {"47 gold 3,2", "47 gold 3,2"}},
      {"a materials cost that is not a number",
       [](DetailedRun& r) { r.set(kMaterials, 3, 3, r.pick("about 2500", u8"около 2500")); },
       [](const DetailedRun& r) {
         // The text counts as 0 in the sums, which takes 2500 away. The column adds up to 3500
         // against 6000, and the participant falls from 38700 to 36200.
         return Lines{
             r.error(Entry::NotANumber, kMaterials), r.error(Entry::WrongTotal, kMaterials, " ( ?= 6000 - != 3500 )"),
             r.errorAlone(Entry::InstitutionCostsMismatch, participantName(r) + std::string(" 1 : ( 38700/ 36200)"))};
       },
       {"46 highlight 3,3", "46 rose 3,3", "46 highlight 4,2"}},
      {"the travel Total row is added up across too",
       [](DetailedRun& r) { r.set(kTravel, 4, 4, "8,500"); },
       [](const DetailedRun& r) {
         // The Total row's 8500 is checked down its column, across its own row and against I.8.1,
         // so the same cell 4,4 is marked three times.
         return Lines{r.error(Entry::WrongTotal, kTravel, " ( ?= 8500 - != 8000 )"),
                      r.error(Entry::WrongTotal, kTravel, " ( ?= 8500 - != 8000 )"),
                      r.error(Entry::DiffersFromSummaryCosts, kTravel, " ( 8500)")};
       },
       {"48 highlight 4,4", "48 highlight 4,4", "48 highlight 4,4"}},
      {"a travel row and its column",
       [](DetailedRun& r) { r.set(kTravel, 3, 2, "1,500"); },
       [](const DetailedRun& r) {
         // Changing 1000 to 1500 breaks both the row and the column: row 3 adds up to 1500 + 1000
         // = 2500 against 2000, and column 2 adds up to 4000 + 1500 = 5500 against 5000.
         return Lines{r.error(Entry::WrongTotal, kTravel, " ( ?= 2000 - != 2500 )"),
                      r.error(Entry::WrongTotal, kTravel, " ( ?= 5000 - != 5500 )")};
       },
       {"48 highlight 3,4", "48 highlight 4,2"}},
      {"a travel table shorter than 9.1: its Total row is no institution's figure",
       [](DetailedRun& r) { r.removeRow(kTravel, 3); },
       [](const DetailedRun& r) {
         // With the participant's row gone, the Total row moves up to row 3 and is compared with
         // the sums of row 2 alone: 4000, 2000 and 6000 against 5000, 3000 and 8000. The
         // participant loses its 2000 of travel and falls to 36700.
         return Lines{
             r.errorAlone(Entry::InstitutionRowsMismatch, "5"),
             r.error(Entry::WrongTotal, kTravel, " ( ?= 5000 - != 4000 )"),
             r.error(Entry::WrongTotal, kTravel, " ( ?= 3000 - != 2000 )"),
             r.error(Entry::WrongTotal, kTravel, " ( ?= 8000 - != 6000 )"),
             r.errorAlone(Entry::InstitutionCostsMismatch, participantName(r) + std::string(" 1 : ( 38700/ 36700)"))};
       },
       {"48 highlight 3,2", "48 highlight 3,3", "48 highlight 3,4"}},
      {"an overhead amount more than the total",
       [](DetailedRun& r) { r.set(kOverhead, 2, 3, "4,500"); },
       [](const DetailedRun& r) {
         // 4000 becomes 4500, so the Total of 7000 is off by 500 and the leading institution
         // reaches 60800.
         return Lines{r.error(Entry::WrongTotal, kOverhead, " ( ?= 7000 - != 7500 )"),
                      r.errorAlone(Entry::InstitutionCostsMismatch, leadingName(r) + " : ( 60300/ 60800)")};
       },
       {"49 highlight 4,2"}},
      {"without an overhead figure in I.8.1 the institutions are not compared",
       [](DetailedRun& r) {
         // A 0 in I.8.1 row 8 gives only TotalAmountCalculation. The 60,000 that would otherwise
         // be a mismatch is not reported, because the institutions are not compared.
         r.set(SectionId::SummaryEstimatedCosts, 8, 2, "0");
         r.set(kCosts, 2, 2, "60,000");
       },
       [](const DetailedRun& r) {
         return Lines{r.error(Entry::TotalAmountCalculation, SectionId::SummaryEstimatedCosts)};
       },
       {}},
  };
  runDetailedCases(cases);
}

// When table 9.1 fails its shape test, no institution is counted: every detail
// table gets the count line (counted as an error) and nothing is compared.
TEST(CostTables, WrongShapeOfTableNineOne) {
  // With an extra column, 9.1 fails its shape test, and each of the six detail tables reports its
  // count line: 1 shape error + 6 = 7 errors.
  const DetailedCase c{"a third column in 9.1",
                       [](DetailedRun& r) { r.addColumn(kCosts); },
                       [](const DetailedRun& r) {
                         Lines lines{r.shapeError(kCosts)};
                         for (const char* digit : {"1", "2", "3", "4", "5", "6"})
                           lines.push_back(r.errorAlone(Entry::InstitutionRowsMismatch, digit));
                         return lines;
                       },
                       {"43 table rose"}};
  runDetailedCases({c});
  DetailedRun r(kEnglishForm);
  c.change(r);
  r.validate();
  EXPECT_EQ(r.state().report.errorCount, 7);
}

// A run never sees an earlier document's table 9.1.
TEST(CostTables, RunsDoNotShareTableNineOne) {
  // Both documents run through one model processor and one RunState, so whatever the first run
  // leaves in st.costs must not reach the second.
  DetailedRun good(kEnglishForm);
  DetailedRun broken(kEnglishForm);
  broken.addColumn(kCosts);
  ModelWordProcessor wp;
  wp.add("/p/good.doc", good.doc);
  wp.add("/p/broken.doc", broken.doc);
  WordSession session;
  session.app = &wp;
  RecordingUi ui;
  RunState st;
  validateProposal(st, session, ui, "/p/good.doc");
  ASSERT_EQ(st.report.errorCount, 0) << cp1251ToUtf8(st.report.text);
  // 9.1's three rows, the total and two institutions, are recorded by the good run before the
  // broken run.
  ASSERT_EQ(st.costs.estimatedRows, 3);
  validateProposal(st, session, ui, "/p/broken.doc");
  EXPECT_EQ(st.costs.estimatedRows, 0);
  EXPECT_TRUE(st.costs.institutions.empty());
  EXPECT_EQ(st.report.errorCount, 7) << cp1251ToUtf8(st.report.text);
}

// The payments cursor past the 50 Total grants a category can keep: a
// Category I column with 53 non-zero amounts reads nothing outside the list.
TEST(CostTables, PaymentsBeyondFiftyInstitutions) {
  DetailedRun r(kEnglishForm);
  for (int i = 0; i < 51; ++i) r.addRow(kPayments, {"Participant Institution", "100", "0", "0", "100"}, 4);
  RunState st;
  st.costs.estimatedRows = 54;  // 53 institutions
  st.costs.institutions.assign(53, InstitutionCost{});
  st.personnel.categoryIGrants.cursor = 1;
  st.personnel.categoryIGrants.totals[1] = 27000;
  st.personnel.categoryIGrants.totals[2] = 18000;
  // Only totals up to kListSize exist; the amounts past it are the ones checked here for reads
  // outside the list.
  for (int i = 3; i <= kListSize; ++i) st.personnel.categoryIGrants.totals[i] = 100;
  for (GrantList* list : {&st.personnel.categoryIIGrants, &st.personnel.supportingGrants}) {
    list->cursor = 1;
    list->totals[1] = list->totals[2] = list == &st.personnel.categoryIIGrants ? 5000 : 4000;
  }
  RecordingUi ui;
  RunContext run{st, r.doc, ui};
  checkPaymentsTable(run, {.table = r.table(kPayments), .section = kPayments, .rows = 2, .columns = 5});
  // Amounts 51 to 53 have no stored Total to be compared with; the grand
  // total is still added up over every row.
  EXPECT_EQ(st.report.text, "ERROR : " + messageText(Language::English, Entry::WrongTotal) +
                                sectionTitle(Language::English, kPayments) + " ( ?= 63000 - != 68100 )\n");
  // The cursor starts at 1 and moves once for each of the 53 non-zero amounts, which gives 54.
  EXPECT_EQ(st.personnel.categoryIGrants.cursor, 54);
  // The last institution, index 52, still gets its detailed figure of 100.
  EXPECT_EQ(st.costs.institutions[52].detailed, 100);
}

// A category with no table in II.8.1 leaves its payments cursor at 0: the
// first non-zero amount of its column is held against 1, the next against
// the empty first Total.
TEST(CostTables, PaymentsOfACategoryWithoutTables) {
  struct Case {
    const char* leadingAmount;                    // the leading institution's Category II payment
    std::vector<std::pair<int, float>> expected;  // (row, expected) of each PaymentDiffersFromPersonnel
  };
  const Case cases[] = {
      {"5000", {{2, 1.0f}, {3, 0.0f}}},
      {"1", {{3, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leadingAmount);
    DetailedRun r(kEnglishForm);
    // Row 2, column 3 is the leading institution's Category II payment.
    r.set(kPayments, 2, 3, c.leadingAmount);
    RunState st;
    st.costs.estimatedRows = 3;
    st.costs.institutions.assign(2, InstitutionCost{});
    // Category II is the only list left with cursor 0, as after a II.8.1 with no Category II
    // table.
    for (GrantList* list : {&st.personnel.categoryIGrants, &st.personnel.supportingGrants}) list->cursor = 1;
    st.personnel.categoryIGrants.totals[1] = 27000;
    st.personnel.categoryIGrants.totals[2] = 18000;
    st.personnel.supportingGrants.totals[1] = st.personnel.supportingGrants.totals[2] = 4000;
    RecordingUi ui;
    RunContext run{st, r.doc, ui};
    checkPaymentsTable(run, {.table = r.table(kPayments), .section = kPayments, .rows = 2, .columns = 5});
    std::vector<std::pair<int, float>> got;
    for (const Finding& f : st.report.findings)
      if (f.entry == Entry::PaymentDiffersFromPersonnel) got.emplace_back(f.row, static_cast<float>(*f.expected));
    EXPECT_EQ(got, c.expected);
    // Both cases leave the cursor at 2: one step for each non-zero amount in the column.
    EXPECT_EQ(st.personnel.categoryIIGrants.cursor, 2);
  }
}

}  // namespace
}  // namespace prodex::test
