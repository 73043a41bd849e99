/*
 * Tests the summary checks for the project location, total effort and estimated costs tables
 * through SummaryRun. Each case edits a sample form, runs one named check on one section, and then
 * compares the report lines and the cell marks the check left. Most cases are CheckCase lists
 * handed to runCases. The remaining tests read the figures a check stores in the run's state, such
 * as the effort figures and the cost summary.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "tests/checks/summary_test_support.h"
#include "text/numbers.h"

namespace prodex::test {
namespace {

constexpr SectionId kLocation = SectionId::ProjectLocation;
constexpr SectionId kEffort = SectionId::TotalProjectEffort;
constexpr SectionId kCosts = SectionId::SummaryEstimatedCosts;

using Case = CheckCase;

// Returns the Russian text for a run on the Russian form and the English text otherwise, so a
// case's edit and its expected label error use the same string in either form.
std::string pick(const SummaryRun& r, const char* en, const char8_t* ru) {
  return r.lang == Language::Russian ? cp(ru) : en;
}

// The sample location table has three rows, so a row added by addRow becomes row 4 and its empty
// location is marked at 4,2. Empty cells get gold shading with the texture reset, a wrong label
// keeps its texture under orange, and a wrong shape shades the whole table rose.
TEST(Location, Cases) {
  const std::vector<Case> cases = {
      {"sample: leading institution and one participant", [](SummaryRun&) {}, none, {}},
      {"a second participant row",
       [](SummaryRun& r) {
         r.addRow(kLocation, {pick(r, "Participant Institution", u8"Институт-Участник"), "Site 3"});
       },
       none,
       {}},
      {"the header's second cell needs its label, not a value",
       [](SummaryRun& r) { r.set(kLocation, 3, 2, ""); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::EmptyCell, kLocation)}; },
       {"gold 3,2"}},
      {"empty locations",
       [](SummaryRun& r) {
         r.set(kLocation, 2, 2, "");
         r.addRow(kLocation, {pick(r, "Participant Institution", u8"Институт-Участник"), ""});
       },
       [](const SummaryRun& r) { return Lines(2, r.error(Entry::EmptyCell, kLocation)); },
       {"gold 2,2", "gold 4,2"}},
      {"participant row without its label",
       [](SummaryRun& r) { r.set(kLocation, 3, 1, "CRI"); },
       [](const SummaryRun& r) { return r.labelError(kLocation, "CRI"); },
       {"orange keep 3,1"}},
      {"three columns",
       [](SummaryRun& r) { r.addColumn(kLocation); },
       [](const SummaryRun& r) { return Lines{r.shapeError(kLocation)}; },
       {"table rose"}},
  };
  runCases("checkLocation", kLocation, cases);
}

// Each cell in rows 1 to 4 of column 2 is read into the Effort field that kEffortRows gives for
// that row. Halves go to the even neighbour, so 12.5 is stored as 12, 13.5 as 14 and 2.5 as 2.
// "1,200", "2 400" and "$1,500.00" are read as 1200, 2400 and 1500, and none of these cells
// produces a report line.
TEST(TotalEffort, StoresTheFiguresRoundedHalvesToEven) {
  struct EffortCase {
    std::array<const char*, 4> cells;
    std::array<int, 4> stored;
  };
  const EffortCase cases[] = {
      {{"10", "5", "2400", "1500"}, {10, 5, 2400, 1500}},
      {{"12.5", "13.5", "1,200", "2.5"}, {12, 14, 1200, 2}},
      {{"10\r2", "5", "2 400", "$1,500.00"}, {12, 5, 2400, 1500}},
  };
  for (Language lang : {kEnglishForm, kRussianForm}) {
    for (const auto& c : cases) {
      SummaryRun r(lang);
      for (int k = 1; k <= 4; ++k) r.set(kEffort, k, 2, c.cells[k - 1]);
      r.run("checkTotalEffort", kEffort);
      EXPECT_EQ(r.st.report.text, "");
      const Effort& read = r.st.personnel.effort.fromTableI7;
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(read.*kEffortRows[k - 1], c.stored[k - 1]) << c.cells[k - 1];
      // This check fills only the figures taken from the effort table, and the sum gathered over
      // II.8.1 stays all zero.
      EXPECT_EQ(r.st.personnel.effort.summedOverII81, Effort{});
    }
  }
}

// The effort table must have exactly four rows, and a fifth gives the shape error. A cell that is
// not a number is both highlighted and shaded rose, while an empty cell is only shaded gold.
TEST(TotalEffort, Cases) {
  const std::vector<Case> cases = {
      {"sample", [](SummaryRun&) {}, none, {}},
      {"not a number",
       [](SummaryRun& r) { r.set(kEffort, 2, 2, "n/a"); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::NotANumber, kEffort)}; },
       {"highlight 2,2", "rose 2,2"}},
      {"empty",
       [](SummaryRun& r) { r.set(kEffort, 4, 2, ""); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::EmptyCell, kEffort)}; },
       {"gold 4,2"}},
      {"changed label",
       [](SummaryRun& r) { r.set(kEffort, 3, 1, pick(r, "Total effort", u8"Трудозатраты")); },
       [](const SummaryRun& r) { return r.labelError(kEffort, pick(r, "Total effort", u8"Трудозатраты")); },
       {"orange keep 3,1"}},
      {"five rows",
       [](SummaryRun& r) {
         r.addRow(kEffort, {"x", "1"});
       },
       [](const SummaryRun& r) { return Lines{r.shapeError(kEffort)}; },
       {"table rose"}},
  };
  runCases("checkTotalEffort", kEffort, cases);

  // "about 5" in row 2 leaves weaponScientists at 0, while "2400 days" in row 3 still stores 2400.
  SummaryRun r(kEnglishForm);
  r.set(kEffort, 2, 2, "about 5");
  r.set(kEffort, 3, 2, "2400 days");
  r.run("checkTotalEffort", kEffort);
  EXPECT_EQ(r.st.personnel.effort.fromTableI7.weaponScientists, 0);  // kept although it is not a number
  EXPECT_EQ(r.st.personnel.effort.fromTableI7.personDays, 2400);

  // With row 4 removed, the participants figure is not read and stays 0.
  SummaryRun s(kEnglishForm);
  s.removeRow(kEffort, 4);
  s.run("checkTotalEffort", kEffort);
  EXPECT_EQ(s.st.personnel.effort.fromTableI7.participants, 0);
}

// Rows 1, 3 to 8 of table I.8.1: total, payments, equipment, materials,
// other direct costs, travel, overhead.
void setCosts(SummaryRun& r, const std::array<const char*, 7>& values) {
  // Row 2 is skipped because it is the "including" row, which needs no value, as a case below
  // shows.
  const int rows[] = {1, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 7; ++i) r.set(kCosts, rows[i], 2, values[i]);
}

// Other direct costs (row 6) are compared with payments (row 3): 100 of 10000 passes, 99 warns,
// and with zero payments only zero other direct costs warn. Overhead (row 8) is held to 10 % of
// its base, which is 700 in the next cases, so 70 passes and 80 gives the error.
TEST(EstimatedCosts, Cases) {
  const std::vector<Case> cases = {
      {"sample", [](SummaryRun&) {}, none, {}},
      {"other direct costs exactly 1 %",
       [](SummaryRun& r) {
         setCosts(r, {"10100", "10000", "0", "0", "100", "0", "0"});
       },
       none,
       {}},
      {"other direct costs below 1 %",
       [](SummaryRun& r) {
         setCosts(r, {"10099", "10000", "0", "0", "99", "0", "0"});
       },
       [](const SummaryRun& r) { return Lines{r.warning(Entry::OtherDirectCostsLow, kCosts)}; },
       {"highlight 6,2"}},
      {"no payments and no other direct costs",
       [](SummaryRun& r) {
         setCosts(r, {"100", "0", "100", "0", "0", "0", "0"});
       },
       [](const SummaryRun& r) { return Lines{r.warning(Entry::OtherDirectCostsLow, kCosts)}; },
       {"highlight 6,2"}},
      {"no payments, some other direct costs",
       [](SummaryRun& r) {
         setCosts(r, {"105", "0", "100", "0", "5", "0", "0"});
       },
       none,
       {}},
      {"overhead exactly 10 % of its base",
       [](SummaryRun& r) {
         // The six parts add up to the total of 1000, and 6 of 600 meets the 1 % rule, so only the
         // overhead rule is exercised here.
         setCosts(r, {"1000", "600", "100", "94", "6", "130", "70"});
       },
       none,
       {}},
      {"overhead above 10 % of its base",
       [](SummaryRun& r) {
         setCosts(r, {"1010", "600", "100", "94", "6", "130", "80"});
       },
       [](const SummaryRun& r) { return Lines{r.error(Entry::OverheadTooHigh, kCosts)}; },
       {"highlight 8,2"}},
      {"overhead over a zero base",
       [](SummaryRun& r) {
         // Payments, materials and other direct costs are all zero here, so both rules fire, with
         // the warning line first.
         setCosts(r, {"150", "0", "100", "0", "0", "0", "50"});
       },
       [](const SummaryRun& r) {
         return Lines{r.warning(Entry::OtherDirectCostsLow, kCosts), r.error(Entry::OverheadTooHigh, kCosts)};
       },
       {"highlight 6,2", "highlight 8,2"}},
      {"a cost with cents",
       [](SummaryRun& r) { r.set(kCosts, 4, 2, "1500.5"); },
       [](const SummaryRun& r) {
         // Replacing 12000 by 1500.5 also breaks the sum, but only the cell with cents is
         // highlighted, and the sum error marks nothing.
         return Lines{r.error(Entry::NotWholeDollars, kCosts) + " --> 1500.5",
                      r.error(Entry::TotalAmountCalculation, kCosts)};
       },
       {"highlight 4,2"}},
      {"a decimal comma with cents in total and materials",
       [](SummaryRun& r) {
         // A comma followed by two digits is read as a decimal point, giving 99000.5 and 6000.5.
         // The parts still add up to 99000.5, so no sum error follows.
         r.set(kCosts, 1, 2, "99000,50");
         r.set(kCosts, 5, 2, "6000,50");
       },
       [](const SummaryRun& r) {
         return Lines{r.error(Entry::NotWholeDollars, kCosts) + " --> 99000.5",
                      r.error(Entry::NotWholeDollars, kCosts) + " --> 6000.5"};
       },
       {"highlight 1,2", "highlight 5,2"}},
      {"a value that is not a number stops the rules",
       [](SummaryRun& r) {
         // Once a cost is not a number, neither the ratio rules nor the sum rule run.
         r.set(kCosts, 7, 2, "n/a");
         r.set(kCosts, 6, 2, "0");  // would give the other direct costs warning
       },
       [](const SummaryRun& r) { return Lines{r.error(Entry::NotANumber, kCosts)}; },
       {"highlight 7,2", "rose 7,2"}},
      {"total above the sum",
       [](SummaryRun& r) {
         // The parts add up to 999, one less than the total, and the sum error leaves no mark.
         setCosts(r, {"1000", "700", "100", "50", "7", "80", "62"});
       },
       [](const SummaryRun& r) { return Lines{r.error(Entry::TotalAmountCalculation, kCosts)}; },
       {}},
      {"total equal to the sum",
       [](SummaryRun& r) {
         setCosts(r, {"999", "700", "100", "50", "7", "80", "62"});
       },
       none,
       {}},
      {"an empty cost",
       [](SummaryRun& r) {
         // Without the overhead, the parts add up to 92000 instead of 99000, so the empty cell
         // also brings the sum error.
         setCosts(r, {"99000", "63000", "12000", "6000", "3000", "8000", ""});
       },
       [](const SummaryRun& r) {
         return Lines{r.error(Entry::EmptyCell, kCosts), r.error(Entry::TotalAmountCalculation, kCosts)};
       },
       {"gold 8,2"}},
      {"the including row needs no value", [](SummaryRun& r) { r.set(kCosts, 2, 2, "x"); }, none, {}},
      {"changed label",
       [](SummaryRun& r) { r.set(kCosts, 7, 1, pick(r, "Trips", u8"Поездки")); },
       [](const SummaryRun& r) { return r.labelError(kCosts, pick(r, "Trips", u8"Поездки")); },
       {"orange keep 7,1"}},
      {"seven rows",
       [](SummaryRun& r) { r.removeRow(kCosts, 2); },
       [](const SummaryRun& r) { return Lines{r.shapeError(kCosts)}; },
       {"table rose"}},
  };
  runCases("checkEstimatedCosts", kCosts, cases);
}

// In the sample, the parts 63000 + 12000 + 6000 + 3000 + 8000 + 7000 make the total of 99000.
TEST(EstimatedCosts, StoresTheSummaryOnlyWhenEveryValueIsANumber) {
  for (Language lang : {kEnglishForm, kRussianForm}) {
    SummaryRun r(lang);
    r.run("checkEstimatedCosts", kCosts);
    const CostSummary expected{99000, 63000, 12000, 6000, 3000, 8000, 7000};
    EXPECT_EQ(r.st.costs.summary, expected);
    EXPECT_EQ(r.st.costs.notNumeric, 0);
  }
  // With two cells that are not numbers, the check counts both cells and leaves the whole summary
  // zero, storing none of the values it could read.
  SummaryRun r(kEnglishForm);
  r.set(kCosts, 7, 2, "n/a");
  r.set(kCosts, 3, 2, "TBD");
  r.run("checkEstimatedCosts", kCosts);
  EXPECT_EQ(r.st.costs.notNumeric, 2);
  EXPECT_EQ(r.st.costs.summary, CostSummary{});

  // The sum is rounded to single precision before the exact comparison:
  // 99000000 + 1000001 is 100000001, which single precision holds as
  // 100000000, the total as read.
  SummaryRun s(kEnglishForm);
  setCosts(s, {"100000001", "99000000", "0", "0", "1000001", "0", "0"});
  s.run("checkEstimatedCosts", kCosts);
  // No line is expected here: the sum matches, and 1000001 of 99000000 is just over 1 %.
  EXPECT_EQ(s.st.report.text, "");
  EXPECT_EQ(s.st.costs.summary.total, 100000000.0f);
}

}  // namespace
}  // namespace prodex::test
