// The funding source tables 9.2, 9.2.1 and 9.2.2 through whole runs of the
// sample changed in one place. 9.2 (50): the total 99000 in (1, 2).
// 9.2.1 (51): row 2 requested 90000 (confirmation empty), rows 3 and 4 other
// sources 5000 and 4000 confirmed. 9.2.2 (52): rows 2 and 3, 3000 and 1500,
// described and confirmed. Table I.8.2 states the same.
#include <gtest/gtest.h>

#include "checks/section_checks.h"
#include "tests/checks/detailed_test_support.h"
#include "tests/support/recording_ui.h"

namespace prodex::test {
namespace {

// Each case gives a name, an edit to the sample run, a function that builds the expected report
// lines from the edited run, and the expected marks. A mark is written as "table mark row,column",
// or "table table rose" for the whole table. An empty mark list means no cell is marked.
TEST(FundingTables, Cases) {
  // In the first case 98,000 reads as 98000. That differs from the 99000 in cell 1,2, so
  // DiffersFromSummaryCosts is raised and only that cell is highlighted.
  const std::vector<DetailedCase> cases = {
      {"9.2: a total that is not the one of I.8.1",
       [](DetailedRun& r) { r.set(kFundingTotal, 1, 2, "98,000"); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::DiffersFromSummaryCosts, kFundingTotal)}; },
       {"50 highlight 1,2"}},
      {"9.2: a second row",
       [](DetailedRun& r) {
         // One added empty row breaks the one-row shape of table 50. Only the shape error is
         // expected and the whole table is marked, so no total is compared once the shape fails.
         r.addRow(kFundingTotal, {"", ""});
       },
       [](const DetailedRun& r) { return Lines{r.shapeError(kFundingTotal)}; },
       {"50 table rose"}},
      {"9.2.1: a confirmation beside the requested amount",
       [](DetailedRun& r) { r.set(kFinancial, 2, 2, r.pick("Yes", u8"Да")); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::CellMustBeEmpty, kFinancial)}; },
       {"51 gold 2,2"}},
      {"9.2.1: an other source not confirmed",
       [](DetailedRun& r) { r.set(kFinancial, 3, 2, r.pick("No", u8"Нет")); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::WrittenConfirmationMissing, kFinancial)}; },
       {"51 gold 3,2"}},
      {"9.2.1: confirmations in either case and either language pass",
       [](DetailedRun& r) {
         // Lowercase English and Russian words, set the same way whatever the form's language,
         // give no lines. The confirmation test therefore ignores letter case and takes either
         // language.
         r.set(kFinancial, 3, 2, "yes");
         r.set(kFinancial, 4, 2, cp(u8"да"));
       },
       noLines,
       {}},
      {"9.2.1: a zero source's confirmation is not looked at, but its amount is compared",
       [](DetailedRun& r) {
         // With the amount 0, the No in row 4 raises no WrittenConfirmationMissing, yet the amount
         // is still compared with I.8.2's 4000. The suffix shows the table's 0 after ?= and the
         // I.8.2 figure after !=.
         r.set(kFinancial, 4, 2, "No");
         r.set(kFinancial, 4, 3, "0");
       },
       [](const DetailedRun& r) { return Lines{r.errorAlone(Entry::FinancialSourceMismatch, " ( ?= 0 - != 4000)")}; },
       {"51 highlight 4,3"}},
      {"9.2.1: a requested amount that is not the one of I.8.2",
       [](DetailedRun& r) { r.set(kFinancial, 2, 3, "90,500"); },
       [](const DetailedRun& r) {
         // The grouping comma drops out, so 90,500 is compared as 90500. The mismatch line carries
         // no section name.
         return Lines{r.errorAlone(Entry::FinancialSourceMismatch, " ( ?= 90500 - != 90000)")};
       },
       {"51 highlight 2,3"}},
      {"9.2.1: an empty requested amount",
       [](DetailedRun& r) { r.set(kFinancial, 2, 3, ""); },
       [](const DetailedRun& r) {
         // An empty amount fails the empty-cell test (gold mark) and also enters the comparison as
         // 0 against 90000, so cell 2,3 gets two marks.
         return Lines{r.error(Entry::EmptyCell, kFinancial),
                      r.errorAlone(Entry::FinancialSourceMismatch, " ( ?= 0 - != 90000)")};
       },
       {"51 gold 2,3", "51 highlight 2,3"}},
      {"9.2.1: one other source fewer than I.8.2 states: no amount compared",
       [](DetailedRun& r) {
         // Removing row 4 leaves one other source where I.8.2 states two. The count finding is the
         // only line even though row 2 now reads 1, so a count mismatch stops the amount
         // comparisons and marks no cell.
         r.removeRow(kFinancial, 4);
         r.set(kFinancial, 2, 3, "1");
       },
       [](const DetailedRun& r) { return Lines{r.errorAlone(Entry::FinancialSourceCount)}; },
       {}},
      {"9.2.1: only the requested row",
       [](DetailedRun& r) {
         // With both other-source rows gone, only the requested row remains, and that fails the
         // table's shape.
         r.removeRow(kFinancial, 4);
         r.removeRow(kFinancial, 3);
       },
       [](const DetailedRun& r) { return Lines{r.shapeError(kFinancial)}; },
       {"51 table rose"}},
      {"9.2.2: an amount that is not the one of I.8.2",
       [](DetailedRun& r) { r.set(kNonFinancial, 2, 4, "3,500"); },
       [](const DetailedRun& r) {
         return Lines{r.errorAlone(Entry::NonFinancialSourceMismatch, " ( ?= 3500 - != 3000)")};
       },
       {"52 highlight 2,4"}},
      {"9.2.2: a description of four characters",
       [](DetailedRun& r) { r.set(kNonFinancial, 2, 2, "lab "); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::NonFinancialDescriptionMissing, kNonFinancial)}; },
       {"52 gold 2,2"}},
      {"9.2.2: a description of four letters",
       [](DetailedRun& r) { r.set(kNonFinancial, 2, 2, "labs"); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::NonFinancialDescriptionMissing, kNonFinancial)}; },
       {"52 gold 2,2"}},
      {"9.2.2: a description of five letters",
       [](DetailedRun& r) { r.set(kNonFinancial, 2, 2, "tools"); },
       noLines,
       {}},
      {"9.2.2: a described source without confirmation",
       [](DetailedRun& r) { r.set(kNonFinancial, 3, 3, ""); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::ConfirmationYesNoMissing, kNonFinancial)}; },
       {"52 gold 3,3"}},
      {"9.2.2: No is a confirmation too",
       [](DetailedRun& r) { r.set(kNonFinancial, 3, 3, r.pick("No", u8"Нет")); },
       noLines,
       {}},
      {"9.2.2: an extra row without source or amount",
       [](DetailedRun& r) {
         // The appended row's three empty text cells give a single EmptyCell warning, marked at
         // 4,1 only. The row still counts as a third source against I.8.2's two.
         r.addRow(kNonFinancial, {"", "", "", "0"});
       },
       [](const DetailedRun& r) {
         return Lines{r.warning(Entry::EmptyCell, kNonFinancial), r.errorAlone(Entry::NonFinancialSourceCount)};
       },
       {"52 lime 4,1"}},
  };
  runDetailedCases(cases);
}

// More non-financial rows than the 50 sources I.8.2 keeps: nothing is read
// outside the list; the rows past it are only counted.
TEST(FundingTables, NonFinancialBeyondFiftySources) {
  DetailedRun r(kEnglishForm);
  // The two sample rows plus 51 appended ones make 53 rows in the table.
  for (int i = 0; i < 51; ++i) r.addRow(kNonFinancial, {"Partner", "Use of equipment", "Yes", "10"});
  RunState st;
  // Entries 1 and 2 match the sample's 3000 and 1500, and entries 3 to kListSize match the
  // appended amount 10, so every row inside the list compares equal. The report holds only the
  // count error, with no section title, so the rows past the list raise no mismatch.
  st.funding.nonFinancialCount = 50;
  st.funding.nonFinancial[1] = 3000;
  st.funding.nonFinancial[2] = 1500;
  for (int i = 3; i <= kListSize; ++i) st.funding.nonFinancial[i] = 10;
  RecordingUi ui;
  // The check is called directly with rows 2 and columns 4, so the only I.8.2 figures it meets are
  // the ones set above.
  RunContext run{st, r.doc, ui};
  checkNonFinancialSources(run, {.table = r.table(kNonFinancial), .section = kNonFinancial, .rows = 2, .columns = 4});
  EXPECT_EQ(st.report.text, "ERROR : " + messageText(Language::English, Entry::NonFinancialSourceCount) + "\n");
}

// requestedNotNumeric is set while the counts 3 and 7 and the amounts 1 all disagree with the
// tables. Both checks still write nothing, so the flag skips the count and amount comparisons of
// both.
TEST(FundingTables, NotNumericRequestedAmountSkipsTheComparisons) {
  DetailedRun r(kEnglishForm);
  r.set(kFinancial, 2, 3, "1");
  r.set(kNonFinancial, 2, 4, "1");
  RunState st;
  st.funding.requestedNotNumeric = 1;
  st.funding.financialCount = 3;
  st.funding.nonFinancialCount = 7;
  RecordingUi ui;
  RunContext run{st, r.doc, ui};
  checkFinancialSources(run, {.table = r.table(kFinancial), .section = kFinancial, .rows = 2, .columns = 3});
  checkNonFinancialSources(run, {.table = r.table(kNonFinancial), .section = kNonFinancial, .rows = 2, .columns = 4});
  EXPECT_EQ(st.report.text, "");
}

}  // namespace
}  // namespace prodex::test
