// II.7 Technical Schedule: tasks and their person*days over the quarters,
// the totals, the quarters against the duration, the effort against I.7.
// It also derives the project's working days, the personnel checks' bound.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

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
  if (!(std::fabs(days) < 2147483520.0f)) return days < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(days));
}

// Column 1 of a row as the row tests see it: blanks stay, the rest goes.
std::string rowLabel(CheckContext& run, int table, int row) {
  return removeChars(readCellText(run, table, row, 1), std::string_view("\x1F\r\t\xA0", 4));
}

}  // namespace

PRODEX_SECTION_CHECK(checkTechnicalSchedule) {
  (void)rows, (void)columns, (void)occurrence;  // no shape test of its own
  RunState& st = run.state;
  const ScheduleLabels& l = scheduleLabels();
  const std::string& taskLabel = labelOf(run, l.task);
  const std::string& subtaskLabel = labelOf(run, l.subtask);
  const std::string& effortLabel = labelOf(run, l.effort);
  auto amount = [&](int r, int c) { return readCellAmount(run, table, r, c); };

  int R = 0, C = 0;
  checkTableFonts(run, table, section, R, C);

  // Every task must be closed by its Person*days row before the next one.
  bool taskOpen = false;
  std::string lastTask;
  std::vector<int> effortRows;
  float columnSum = 0;
  for (int r = 2; r <= R - 1; ++r) {
    const std::string t = rowLabel(run, table, r);
    const bool isTask = contains(t, taskLabel);
    if (taskOpen && isTask)
      raise(run, {.entry = Entry::TaskEffortMissing, .at = {section, table, r, 1}, .title = Title::None,
                  .detail = lastTask});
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
      raise(run, {.entry = Entry::FieldNameChanged,
                  .at = {section, table, r, 1},
                  .mark = Mark::Highlight,
                  .detail = " -->" + t});
    columnSum = addSingle(columnSum, amount(r, C));
  }

  const float columnTotal = amount(R, C);
  if (whole16(columnSum) != whole16(columnTotal))
    raise(run, {.entry = Entry::WrongTotal,
                .at = {section, table, R, C},
                .mark = Mark::Highlight,
                .expected = whole16(columnSum),
                .found = whole16(columnTotal)});

  for (const int e : effortRows) {
    float rowSum = 0;
    for (int c = 1; c <= C - 1; ++c) rowSum = addSingle(rowSum, amount(e, c));
    const float rowTotal = amount(e, C);
    if (whole16(rowSum) != whole16(rowTotal))
      raise(run, {.entry = Entry::TaskEffortCalculation,
                  .at = {section, table, e, C},
                  .mark = Mark::Highlight,
                  .expected = whole16(rowSum),
                  .found = whole16(rowTotal)});
    if (whole16(rowSum) == 0 || whole16(rowTotal) == 0)
      raise(run, {.entry = Entry::TaskEffortZero, .at = {section, table, e, C}, .mark = Mark::Lime,
                  .found = whole16(rowTotal)});
  }

  checkFieldLabel(run, table, section, 1, C, l.effort);
  checkFieldLabel(run, table, section, R, 1, l.total);

  const float total = amount(R, C);
  if (1.5f * total <= columnSum)
    raise(run, {.entry = Entry::SubtaskEffortCounted,
                .at = {section, table, R, C},
                .mark = Mark::Highlight,
                .expected = total,
                .found = columnSum});
  if (static_cast<double>(total) != static_cast<double>(st.effortTotals[0][3]))
    raise(run, {.entry = Entry::ScheduleEffortMismatch,
                .at = {section, table, R, C},
                .mark = Mark::Highlight,
                .expected = st.effortTotals[0][3],
                .found = total});

  const int largestQuarter = st.partnerProject == 1 ? 20 : 12;
  const std::string& quarterLabel = labelOf(run, l.quarter);
  float quarterSum = 0;
  for (int i = 1; i <= C - 2; ++i) {
    // One pass over the header: two blanks become one, three leave two.
    const std::string h = replaceAll(withoutLeadingBlanks(readCellText(run, table, 1, i + 1)), "  ", " ");
    const size_t firstBlank = h.find(' ');
    const std::string w1 = h.substr(0, firstBlank);
    std::string w2;
    if (firstBlank != std::string::npos) {
      const size_t secondBlank = h.find(' ', firstBlank + 1);
      w2 = h.substr(firstBlank + 1, secondBlank == std::string::npos ? std::string::npos : secondBlank - firstBlank - 1);
    }
    if (!contains(w1, quarterLabel))
      raise(run, {.entry = Entry::FieldNameChanged,
                  .at = {section, table, 1, i + 1},
                  .mark = Mark::Highlight,
                  .detail = "--->" + w1});
    const int q = roundToInt(readNumber(w2));
    if (q != i || q > largestQuarter)
      raise(run, {.entry = Entry::WrongQuarterNumber,
                  .at = {section, table, 1, i + 1},
                  .mark = Mark::Highlight,
                  .detail = " --->" + numberText15(q),
                  .expected = i,
                  .found = q});
    quarterSum = addSingle(quarterSum, amount(R, i + 1));
  }
  const float quarterTotal = amount(R, C);
  if (whole16(quarterSum) != whole16(quarterTotal))
    raise(run, {.entry = Entry::WrongLastRowTotal, .at = {section, table, R, C}, .expected = whole16(quarterSum),
                .found = whole16(quarterTotal)});
  if (C - 2 != st.projectDurationMonths / 3)
    raise(run, {.entry = Entry::DurationQuartersMismatch, .at = {section, table}, .expected = st.projectDurationMonths / 3,
                .found = C - 2});

  st.projectWorkingDays = workingDays(st.projectDurationMonths);
  return Reached::End;
}

}  // namespace prodex
