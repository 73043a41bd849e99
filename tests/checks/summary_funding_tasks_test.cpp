/*
 * Tests the funding sources table and the task tables through SummaryRun. Funding cases run on
 * both forms with the cost total preset to 99000. Each case then compares the report lines, the
 * cell marks, the financial and non-financial amounts the check keeps, and the count of requested
 * amounts that are not numbers. Task cases clear chosen cells of one numbered task table and
 * expect one empty-cell error with one gold mark for each required cell left empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/checks/summary_test_support.h"

namespace prodex::test {
namespace {

using Amounts = std::vector<float>;
constexpr SectionId kFunding = SectionId::SummaryFundingSources;
constexpr SectionId kTasks = SectionId::ScopeOfActivities;

// financial lists the requested amount followed by each other source, and nonFinancial lists the
// sources after the heading.
struct Case {
  const char* name;
  std::function<void(SummaryRun&)> change;
  std::function<Lines(const SummaryRun&)> lines;
  Lines marks;
  Amounts financial;
  Amounts nonFinancial;
  int requestedNotNumeric = 0;
};

// Copies only the first count amounts, so entries past the kept count are never compared.
Amounts listOf(const NumberedList<float>& list, int count) {
  return Amounts(list.begin(), list.begin() + count);
}

// Table I.8.2 checked after table I.8.1 gave its total.
void runFunding(const std::vector<Case>& cases) {
  for (Language lang : {kEnglishForm, kRussianForm}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (lang == Language::Russian ? " (Russian form)" : " (English form)"));
      SummaryRun r(lang);
      // 99000 equals the sample's own total, so the sample gives no difference error.
      r.st.costs.summary.total = 99000;
      r.st.funding.requestedNotNumeric = 5;  // reset by the check
      c.change(r);
      r.run("checkFundingSources", kFunding);
      EXPECT_EQ(r.lines(), c.lines(r));
      EXPECT_EQ(r.marks(kFunding), c.marks);
      EXPECT_EQ(listOf(r.st.funding.financial, r.st.funding.financialCount), c.financial);
      EXPECT_EQ(listOf(r.st.funding.nonFinancial, r.st.funding.nonFinancialCount), c.nonFinancial);
      EXPECT_EQ(r.st.funding.requestedNotNumeric, c.requestedNotNumeric);
    }
  }
}

// In the sample, row 3 holds the requested amount, rows 4 and 5 the other sources, row 6 the
// heading, and rows 7 and 8 the non-financial sources.
TEST(FundingSources, Cases) {
  const std::vector<Case> cases = {
      {"sample: two other financial sources, two non-financial",
       [](SummaryRun&) {},
       none,
       {},
       {90000, 5000, 4000},
       {3000, 1500}},
      {"one non-financial source (7 rows)",
       [](SummaryRun& r) { r.removeRow(kFunding, 8); },
       none,
       {},
       {90000, 5000, 4000},
       {3000}},
      {"heading at row 4 is not searched",
       [](SummaryRun& r) {
         // Removing both other sources moves the heading up to row 4, where it is not looked for.
         // The table then fails its shape check and no amount is kept.
         r.removeRow(kFunding, 5);
         r.removeRow(kFunding, 4);
       },
       [](const SummaryRun& r) { return Lines{r.shapeError(kFunding)}; },
       {"table rose"},
       {},
       {}},
      {"table ends with the heading",
       [](SummaryRun& r) {
         // With no rows after the heading, the check reports a changed field name but still keeps
         // the financial amounts.
         r.removeRow(kFunding, 8);
         r.removeRow(kFunding, 7);
       },
       [](const SummaryRun& r) { return Lines{r.error(Entry::FieldNameChanged, kFunding)}; },
       {},
       {90000, 5000, 4000},
       {}},
      {"requested amount to be agreed",
       [](SummaryRun& r) { r.set(kFunding, 3, 2, "to be agreed"); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::NotANumber, kFunding)}; },
       {"highlight 3,2", "rose 3,2"},
       {5000, 4000},
       {3000, 1500},
       1},
      {"total with decimals equals I.8.1",
       [](SummaryRun& r) { r.set(kFunding, 1, 2, "99000.00"); },
       none,
       {},
       {90000, 5000, 4000},
       {3000, 1500}},
      {"total differs from I.8.1",
       [](SummaryRun& r) { r.set(kFunding, 1, 2, "98999"); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::DiffersFromSummaryCosts, kFunding)}; },
       {"highlight 1,2"},
       {90000, 5000, 4000},
       {3000, 1500}},
      {"empty total and requested amount",
       [](SummaryRun& r) {
         // An empty total differs from 99000 and is also an empty cell, so cell 1,2 gets two
         // marks. An empty requested amount is kept as 0, whereas a requested amount that is not a
         // number is dropped from the list and counted.
         r.set(kFunding, 1, 2, "");
         r.set(kFunding, 3, 2, "");
       },
       [](const SummaryRun& r) {
         return Lines{r.error(Entry::DiffersFromSummaryCosts, kFunding), r.error(Entry::EmptyCell, kFunding),
                      r.error(Entry::EmptyCell, kFunding)};
       },
       {"highlight 1,2", "gold 1,2", "gold 3,2"},
       {0, 5000, 4000},
       {3000, 1500}},
      {"an other source without amount or label",
       [](SummaryRun& r) {
         // The changed label and the empty amount each give their own line, and the empty amount
         // is kept as 0 in its place.
         r.set(kFunding, 4, 1, "Regional fund");
         r.set(kFunding, 4, 2, "");
       },
       [](const SummaryRun& r) {
         return r.labelError(kFunding, "Regional fund") + Lines{r.error(Entry::EmptyCell, kFunding)};
       },
       {"orange keep 4,1", "gold 4,2"},
       {90000, 0, 4000},
       {3000, 1500}},
      {"a non-financial value that is not a number",
       [](SummaryRun& r) { r.set(kFunding, 8, 2, "office space"); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::NotANumber, kFunding)}; },
       {"highlight 8,2", "rose 8,2"},
       {90000, 5000, 4000},
       {3000, 0}},
      {"a further other source row",
       [](SummaryRun& r) {
         // Inserting a copy of row 4 before row 5 creates a third other source at row 5. Its
         // "1,250.50" is kept as 1250.5, between 5000 and 4000.
         ModelTable& t = r.doc.table(r.table(kFunding));
         t.rows.insert(t.rows.begin() + 4, t.rows[3]);
         r.set(kFunding, 5, 2, "1,250.50");
       },
       none,
       {},
       {90000, 5000, 1250.5f, 4000},
       {3000, 1500}},
      {"three columns",
       [](SummaryRun& r) { r.addColumn(kFunding); },
       [](const SummaryRun& r) { return Lines{r.shapeError(kFunding)}; },
       {"table rose"},
       {},
       {}},
  };
  runFunding(cases);
}

TEST(FundingSources, WithoutACostTotalNothingIsCompared) {
  for (Language lang : {kEnglishForm, kRussianForm}) {
    SummaryRun r(lang);  // costSummary stayed 0: I.8.1 had a value that is not a number
    r.set(kFunding, 1, 2, "");
    r.set(kFunding, 3, 2, "");
    r.run("checkFundingSources", kFunding);
    // Without a total, neither the difference nor the empty cells are reported and nothing is
    // marked, yet all five amounts are still counted.
    EXPECT_EQ(r.st.report.text, "");
    EXPECT_TRUE(r.doc.marks().empty());
    EXPECT_EQ(r.st.funding.financialCount, 3);
    EXPECT_EQ(r.st.funding.nonFinancialCount, 2);
  }
}

TEST(FundingSources, SourcesPastTheListAreCheckedButNotKept) {
  SummaryRun r(kEnglishForm);
  r.st.costs.summary.total = 99000;
  ModelTable& t = r.doc.table(r.table(kFunding));
  for (int k = 0; k < 60; ++k) t.rows.insert(t.rows.begin() + 4, t.rows[3]);  // 62 other sources
  r.set(kFunding, 60, 2, "lots");
  r.run("checkFundingSources", kFunding);
  // Row 60 still gets its not-a-number line. The kept financial amounts stop at kListSize, while
  // the non-financial sources after them are still read.
  EXPECT_EQ(r.lines(), Lines{r.error(Entry::NotANumber, kFunding)});
  EXPECT_EQ(r.st.funding.financialCount, kListSize);
  EXPECT_EQ(r.st.funding.nonFinancialCount, 2);
  EXPECT_EQ(r.st.funding.nonFinancial[1], 3000.0f);
}

TEST(TaskTable, Cases) {
  struct TaskCase {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> cleared;
    Lines marks;
  };
  // Task 2 gets a third deliverable: with 6 rows, (2,1), (4,2), (5,2) and
  // (6,2) are required.
  const TaskCase cases[] = {
      {"sample task 1", 1, {}, {}},
      {"sample task 2", 2, {}, {}},
      {"institutions and deliverable dates are optional", 2, {{2, 2}, {4, 1}, {6, 1}}, {}},
      {"description and a deliverable missing", 2, {{2, 1}, {5, 2}}, {"gold 2,1", "gold 5,2"}},
      {"the last deliverable missing", 2, {{6, 2}}, {"gold 6,2"}},
      {"every deliverable missing", 1, {{4, 2}, {5, 2}}, {"gold 4,2", "gold 5,2"}},
  };
  for (Language lang : {kEnglishForm, kRussianForm}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      SummaryRun r(lang);
      // Every case first gives task 2 a third deliverable row, and task 1 keeps its sample rows.
      r.addRow(kTasks, {"Month 24", "Final report"}, 2);
      for (auto [row, column] : c.cleared) r.set(kTasks, row, column, "", c.n);
      r.run("checkTaskTable", kTasks, c.n);
      // Each required cell left empty gives one empty-cell line, so the expected lines are that
      // error repeated once per mark.
      EXPECT_EQ(r.lines(), Lines(c.marks.size(), r.error(Entry::EmptyCell, kTasks)));
      EXPECT_EQ(r.marks(kTasks, c.n), c.marks);
    }
  }
}

TEST(TaskTable, LabelsAndShape) {
  SummaryRun r(kRussianForm);
  // Changing the row 3 label on the Russian form gives the label error and an orange mark that
  // keeps the texture.
  r.set(kTasks, 3, 1, cp(u8"Отчетные материалы"));
  r.run("checkTaskTable", kTasks);
  EXPECT_EQ(r.lines(), r.labelError(kTasks, cp(u8"Отчетные материалы")));
  EXPECT_EQ(r.marks(kTasks), Lines{"orange keep 3,1"});

  SummaryRun s(kEnglishForm);
  s.addRow(kTasks, {"Month 20", "Field report"});  // rows are not counted
  s.run("checkTaskTable", kTasks);
  EXPECT_EQ(s.st.report.text, "");
  // The same run is checked again: the extra row added earlier gave no line, but the extra column
  // gives the shape error.
  s.addColumn(kTasks);
  s.run("checkTaskTable", kTasks);
  EXPECT_EQ(s.lines(), Lines{s.shapeError(kTasks)});
}

}  // namespace
}  // namespace prodex::test
