// The technical schedule (II.7) through whole runs of the sample, changed in
// one place. The sample's schedule: row 1 headers (Quarter 1 .. Quarter 8 in
// columns 2 to 9, Person*days in 10); rows 2 to 5 Task 1, two subtasks and
// its Person*days row (1300); rows 6 to 9 Task 2 likewise (1100); row 10
// TOTAL (2400, as table I.7 states).
#include <gtest/gtest.h>

#include "tests/checks/detailed_test_support.h"
#include "text/numbers.h"

namespace prodex::test {
namespace {

// Each case changes the sample once and is run in both forms with the English user interface. The
// case lists the report lines in the order the report gives them, then the marks as short texts.
// The 34 before each mark is the number the marks give the schedule's section, and a cell listed
// twice was marked twice.
TEST(TechnicalSchedule, Cases) {
  // Several cases rest on the TOTAL column's arithmetic. The effort rows give 1300 + 1100 = 2400,
  // so any effort written into a subtask row raises the column's sum above the TOTAL. The subtask
  // finding appears once that sum reaches 1.5 × 2400 = 3600.
  const std::vector<DetailedCase> cases = {
      {"quarter cells of an effort row that do not add up to its total",
       [](DetailedRun& r) { r.set(kSchedule, 5, 2, "300"); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::TaskEffortCalculation, kSchedule)}; },
       {"34 highlight 5,10"}},
      {"an effort row left empty: zero person*days, and the column no longer adds up",
       [](DetailedRun& r) {
         // Row 9 is Task 2's Person*days row. Once it is blank, that task counts zero days and
         // column 10 sums to 1300 against a TOTAL of 2400. Hence two findings: a highlight on the
         // TOTAL and a lime mark on the emptied row's total cell.
         for (int c = 2; c <= 10; ++c) r.set(kSchedule, 9, c, "");
       },
       [](const DetailedRun& r) {
         // The column's WrongTotal line comes before the emptied row's TaskEffortZero line in the
         // report.
         return Lines{r.error(Entry::WrongTotal, kSchedule), r.error(Entry::TaskEffortZero, kSchedule)};
       },
       {"34 highlight 10,10", "34 lime 9,10"}},
      {"a task whose Person*days row is missing when the next task begins",
       [](DetailedRun& r) { r.set(kSchedule, 5, 1, r.pick("Subtask 1.3", u8"Подзадача 1.3")); },
       [](const DetailedRun& r) {
         // Renaming row 5 turns Task 1's Person*days row into a third subtask, so Task 2's header
         // in row 6 arrives while Task 1 still has no effort row. The line names the task by its
         // text, not by a section title, and no mark is expected.
         return Lines{r.errorAlone(Entry::TaskEffortMissing,
                                   r.utf8("Task 1. Field sampling", u8"Задача 1. Полевой отбор проб"))};
       },
       {}},
      {"the last task without a Person*days row is not reported",
       [](DetailedRun& r) { r.set(kSchedule, 9, 1, r.pick("Subtask 2.3", u8"Подзадача 2.3")); },
       noLines,
       {}},
      {"a row that is neither task, subtask nor effort",
       [](DetailedRun& r) { r.set(kSchedule, 3, 1, r.pick("Milestone 1", u8"Этап 1")); },
       [](const DetailedRun& r) {
         // The unknown label is quoted after " -->" and its cell, row 3 column 1, is highlighted.
         return Lines{r.error(Entry::FieldNameChanged, kSchedule, " -->" + r.utf8("Milestone 1", u8"Этап 1"))};
       },
       {"34 highlight 3,1"}},
      {"a quarter headed Q1: not the quarter label, and no number",
       [](DetailedRun& r) { r.set(kSchedule, 1, 2, "Q1"); },
       [](const DetailedRun& r) {
         // Q1 gives two findings on one cell. The label differs from the quarter label, and since
         // no number can be read, the quarter number is reported as 0. So the same cell is
         // highlighted twice.
         return Lines{r.error(Entry::FieldNameChanged, kSchedule, "--->Q1"),
                      r.error(Entry::WrongQuarterNumber, kSchedule, " ---> 0")};
       },
       {"34 highlight 1,2", "34 highlight 1,2"}},
      {"two blanks before the quarter number are read as one",
       [](DetailedRun& r) { r.set(kSchedule, 1, 4, r.pick("  Quarter  3", u8"  Квартал  3")); },
       noLines,
       {}},
      {"three blanks leave two after the single pass: no number",
       [](DetailedRun& r) { r.set(kSchedule, 1, 4, r.pick("Quarter   3", u8"Квартал   3")); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::WrongQuarterNumber, kSchedule, " ---> 0")}; },
       {"34 highlight 1,4"}},
      {"quarters numbered out of column order",
       [](DetailedRun& r) { r.set(kSchedule, 1, 3, r.pick("Quarter 13", u8"Квартал 13")); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::WrongQuarterNumber, kSchedule, " ---> 13")}; },
       {"34 highlight 1,3"}},
      {"a TOTAL that matches neither the rows, the quarters nor table I.7",
       [](DetailedRun& r) { r.set(kSchedule, 10, 10, "2500"); },
       [](const DetailedRun& r) {
         // 2500 in the TOTAL cell departs at once from the rows' sum, from I.7's 2400 and from the
         // last-row check. Three lines are expected but only two marks, both on that cell.
         return Lines{r.error(Entry::WrongTotal, kSchedule), r.error(Entry::ScheduleEffortMismatch, kSchedule),
                      r.error(Entry::WrongLastRowTotal, kSchedule)};
       },
       {"34 highlight 10,10", "34 highlight 10,10"}},
      {"effort written for a subtask as well as for its task",
       [](DetailedRun& r) { r.set(kSchedule, 3, 10, "1300"); },
       [](const DetailedRun& r) {
         // 1300 in subtask row 3 takes column 10 to 2400 + 1300 = 3700, past the 3600 threshold,
         // so the subtask finding joins the wrong total.
         return Lines{r.error(Entry::WrongTotal, kSchedule), r.error(Entry::SubtaskEffortCounted, kSchedule)};
       },
       {"34 highlight 10,10", "34 highlight 10,10"}},
      {"subtask effort bringing the column to 1.5 times the TOTAL",
       [](DetailedRun& r) { r.set(kSchedule, 3, 10, "1200"); },
       [](const DetailedRun& r) {
         // With 1200 the column is exactly 3600, or 1.5 × 2400, and the subtask finding still
         // appears, so the threshold includes equality; with 1199 the sum is 3599 and only the
         // wrong total stays. In the wrap case, 65536 makes a difference that is 0 in 16 bits, so
         // the wrong total disappears while the subtask finding remains.
         return Lines{r.error(Entry::WrongTotal, kSchedule), r.error(Entry::SubtaskEffortCounted, kSchedule)};
       },
       {"34 highlight 10,10", "34 highlight 10,10"}},
      {"subtask effort keeping the column just under 1.5 times the TOTAL",
       [](DetailedRun& r) { r.set(kSchedule, 3, 10, "1199"); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::WrongTotal, kSchedule)}; },
       {"34 highlight 10,10"}},
      {"whole numbers compared in 16 bits: a difference of 65536 wraps away",
       [](DetailedRun& r) { r.set(kSchedule, 3, 10, "65536"); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::SubtaskEffortCounted, kSchedule)}; },
       {"34 highlight 10,10"}},
      {"fractions below one half are ignored by the whole-number comparisons",
       [](DetailedRun& r) { r.set(kSchedule, 5, 2, "200.4"); },
       noLines,
       {}},
      {"a half rounds to the even neighbour: 1300.5 is read as 1300",
       [](DetailedRun& r) { r.set(kSchedule, 5, 2, "200.5"); },
       noLines,
       {}},
      {"a half rounds to the even neighbour: 1299.5 is read as 1300",
       [](DetailedRun& r) { r.set(kSchedule, 5, 2, "199.5"); },
       noLines,
       {}},
      {"the labels of the last column and the last row",
       [](DetailedRun& r) {
         r.set(kSchedule, 1, 10, r.pick("Days", u8"Дни"));
         r.set(kSchedule, 10, 1, r.pick("Total", u8"Итого"));
       },
       [](const DetailedRun& r) {
         return concat(
             {r.labelError(kSchedule, r.utf8("Days", u8"Дни")), r.labelError(kSchedule, r.utf8("Total", u8"Итого"))});
       },
       {"34 orange keep 1,10", "34 orange keep 10,1"}},
      {"table I.7 states a different total effort: the schedule and the personnel disagree with it",
       [](DetailedRun& r) { r.set(SectionId::TotalProjectEffort, 3, 2, "2500"); },
       [](const DetailedRun& r) {
         return Lines{r.error(Entry::ScheduleEffortMismatch, kSchedule),
                      r.errorAlone(Entry::TotalEffortMismatch, " ( ?= 2500 - != 2400 )")};
       },
       {"34 highlight 10,10"}},
  };
  // Runs every case in the English and then the Russian form; pick and utf8 choose the cell text
  // and the expected line for the form in use.
  runDetailedCases(cases);
}

// The number of quarter columns against the duration, and the working days
// the personnel tables are bounded by.
TEST(TechnicalSchedule, DurationAndWorkingDays) {
  // One duration written into the duration paragraph, and what it must give: whether the
  // schedule's eight quarter columns match it, and the working days.
  struct DurationCase {
    const char* duration;
    // A match needs the months divided by 3, remainder dropped, to be 8: 24 and 26 give 8, 20
    // gives 6 and 27 gives 9.
    bool quartersMatch;
    // Each figure equals the months times 55 / 3 with the fraction dropped: 24 gives 440, 26 gives
    // 476.67 and so 476, 20 gives 366.67 and so 366, 27 gives 495.
    int workingDays;
  };
  const DurationCase cases[] = {
      {"24 months", true, 440},
      {"26 months", true, 476},   // 26 / 3 is 8 quarters, remainder dropped
      {"20 months", false, 366},  // 366.67 truncated
      {"27 months", false, 495},
  };
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(c.duration);
    DetailedRun r(kEnglishForm);
    // The whole paragraph that contains the sample's "24 months" is replaced. The first case
    // therefore writes the same duration back and serves as the baseline with no finding.
    r.setParagraph("24 months", c.duration);
    r.validate();
    // The working days are checked even for durations whose quarters do not match.
    EXPECT_EQ(r.state().project.workingDays, c.workingDays);
    // A mismatch must be the run's only line; a match must leave no line at all.
    EXPECT_EQ(r.lines(), c.quartersMatch ? Lines{} : Lines{r.error(Entry::DurationQuartersMismatch, kSchedule)});
  }
}

}  // namespace
}  // namespace prodex::test
