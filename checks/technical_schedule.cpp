// II.7 Technical Schedule: tasks and their person*days over the quarters,
// the totals, the quarters against the duration, the effort against I.7.
// It also derives the project's working days, the personnel checks' bound.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace prodex {
namespace {

struct ScheduleLabels {
  LabelPair task = labels("Task", u8"Задача");
  LabelPair subtask = labels("Subtask", u8"Подзадача");
  LabelPair effort = labels("Person*days", u8"Трудозатраты (чел.*дн.)");
  LabelPair total = labels("TOTAL", u8"ИТОГО");
  LabelPair quarter = labels("Quarter", u8"Квартал");
};

const ScheduleLabels& scheduleLabels() {
  static const ScheduleLabels l;
  return l;
}

// Whole numbers of the schedule are compared as 16-bit integers hold them:
// rounded, halves to even, and only the low 16 bits kept (above 32767 they
// wrap around).
std::int16_t whole16(double value) {
  const double r = roundHalfEven(value);
  if (!std::isfinite(r)) return 0;
  double low = std::fmod(r, 65536.0);
  if (low < 0) low += 65536.0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low));
}

// 220 working days a year; the quotient and product are held in single
// precision before the truncation, so 7 months give 128.
int workingDays(int months) {
  const float days = static_cast<float>(months / 12.0 * 220.0);
  if (!(std::fabs(days) < 2147483520.0f))
    return days < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(days));
}

// Column 1 of a row as the row tests see it: blanks stay, the rest goes.
std::string rowLabel(CheckContext& run, int table, int row) {
  return removeChars(readCellText(run, table, row, 1), std::string_view("\x1F\r\t\xA0", 4));
}

// The quarter's word and number in a column's header: one pass over it, so
// two blanks become one and three leave two.
std::pair<std::string, std::string> headerWords(const std::string& cell) {
  const std::string h = replaceAll(withoutLeadingBlanks(cell), "  ", " ");
  const size_t firstBlank = h.find(' ');
  std::string w2;
  if (firstBlank != std::string::npos) {
    const size_t secondBlank = h.find(' ', firstBlank + 1);
    w2 = h.substr(firstBlank + 1, secondBlank == std::string::npos ? std::string::npos : secondBlank - firstBlank - 1);
  }
  return {h.substr(0, firstBlank), w2};
}

// Rows 2 to R - 1 hold tasks, subtasks and Person*days rows; row R the TOTAL;
// column C the person*days, columns 2 to C - 1 the quarters.
struct ScheduleTable {
  CheckContext& run;
  int table;
  SectionId section;
  const ScheduleLabels& l = scheduleLabels();
  int R = 0, C = 0;

  float amount(int r, int c) { return readCellAmount(run, table, r, c); }
  Place cell(int r, int c) const { return {section, table, r, c}; }

  // Every task must be closed by its Person*days row before the next one.
  // Returns the sum of column C over these rows.
  float taskRows(std::vector<int>& effortRows) {
    const std::string& taskLabel = labelOf(run, l.task);
    const std::string& subtaskLabel = labelOf(run, l.subtask);
    const std::string& effortLabel = labelOf(run, l.effort);
    bool taskOpen = false;
    std::string lastTask;
    float columnSum = 0;
    for (int r = 2; r <= R - 1; ++r) {
      const std::string t = rowLabel(run, table, r);
      const bool isTask = contains(t, taskLabel);
      if (taskOpen && isTask)
        raise(run, {.entry = Entry::TaskEffortMissing, .at = cell(r, 1), .title = Title::None, .detail = lastTask});
      if (isTask) {
        taskOpen = true;
        lastTask = t;
      }
      const bool isEffort = contains(t, effortLabel);
      if (isEffort) {
        taskOpen = false;
        effortRows.push_back(r);
      }
      if (!isTask && !contains(t, subtaskLabel) && !isEffort)
        raise(run, {.entry = Entry::FieldNameChanged, .at = cell(r, 1), .mark = Mark::Highlight, .detail = " -->" + t});
      columnSum = addSingle(columnSum, amount(r, C));
    }
    return columnSum;
  }

  // Each Person*days row adds up across the quarters and is not zero.
  void effortRowTotals(const std::vector<int>& effortRows) {
    for (const int e : effortRows) {
      float rowSum = 0;
      for (int c = 1; c <= C - 1; ++c) rowSum = addSingle(rowSum, amount(e, c));
      const float rowTotal = amount(e, C);
      if (whole16(rowSum) != whole16(rowTotal))
        raise(run, {.entry = Entry::TaskEffortCalculation,
                    .at = cell(e, C),
                    .mark = Mark::Highlight,
                    .expected = whole16(rowSum),
                    .found = whole16(rowTotal)});
      if (whole16(rowSum) == 0 || whole16(rowTotal) == 0)
        raise(run, {.entry = Entry::TaskEffortZero, .at = cell(e, C), .mark = Mark::Lime, .found = whole16(rowTotal)});
    }
  }

  // The TOTAL counts tasks only, and equals the total effort of table I.7.
  void totalEffort(float columnSum) {
    const float total = amount(R, C);
    if (1.5f * total <= columnSum)
      raise(run, {.entry = Entry::SubtaskEffortCounted,
                  .at = cell(R, C),
                  .mark = Mark::Highlight,
                  .expected = total,
                  .found = columnSum});
    const int declared = run.state.personnel.effort.fromTableI7.personDays;
    if (static_cast<double>(total) != static_cast<double>(declared))
      raise(run, {.entry = Entry::ScheduleEffortMismatch,
                  .at = cell(R, C),
                  .mark = Mark::Highlight,
                  .expected = declared,
                  .found = total});
  }

  // Quarters 1, 2, ... in the headers, no more than the project may have;
  // their TOTALs add up to the last column's.
  void quarters() {
    const int largestQuarter = run.state.project.partner == 1 ? 20 : 12;
    const std::string& quarterLabel = labelOf(run, l.quarter);
    float quarterSum = 0;
    for (int i = 1; i <= C - 2; ++i) {
      const auto [word, numberText] = headerWords(readCellText(run, table, 1, i + 1));
      if (!contains(word, quarterLabel))
        raise(
            run,
            {.entry = Entry::FieldNameChanged, .at = cell(1, i + 1), .mark = Mark::Highlight, .detail = "--->" + word});
      const int q = roundToInt(readNumber(numberText));
      if (q != i || q > largestQuarter)
        raise(run, {.entry = Entry::WrongQuarterNumber,
                    .at = cell(1, i + 1),
                    .mark = Mark::Highlight,
                    .detail = " --->" + numberText15(q),
                    .expected = i,
                    .found = q});
      quarterSum = addSingle(quarterSum, amount(R, i + 1));
    }
    const float quarterTotal = amount(R, C);
    if (whole16(quarterSum) != whole16(quarterTotal))
      raise(run, {.entry = Entry::WrongLastRowTotal,
                  .at = cell(R, C),
                  .expected = whole16(quarterSum),
                  .found = whole16(quarterTotal)});
  }
};

}  // namespace

Reached checkTechnicalSchedule(CheckContext& run, const TableCall& call) {
  RunState& st = run.state;
  ScheduleTable t{run, call.table, call.section};
  checkTableFonts(run, call.table, call.section, t.R, t.C);

  std::vector<int> effortRows;
  const float columnSum = t.taskRows(effortRows);
  const float columnTotal = t.amount(t.R, t.C);
  if (whole16(columnSum) != whole16(columnTotal))
    raise(run, {.entry = Entry::WrongTotal,
                .at = t.cell(t.R, t.C),
                .mark = Mark::Highlight,
                .expected = whole16(columnSum),
                .found = whole16(columnTotal)});
  t.effortRowTotals(effortRows);
  checkFieldLabel(run, call.table, call.section, 1, t.C, t.l.effort);
  checkFieldLabel(run, call.table, call.section, t.R, 1, t.l.total);
  t.totalEffort(columnSum);

  t.quarters();
  if (t.C - 2 != st.project.durationMonths / 3)
    raise(run, {.entry = Entry::DurationQuartersMismatch,
                .at = {call.section, call.table},
                .expected = st.project.durationMonths / 3,
                .found = t.C - 2});

  st.project.workingDays = workingDays(st.project.durationMonths);
  return Reached::End;
}

}  // namespace prodex
