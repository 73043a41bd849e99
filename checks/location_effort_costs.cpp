// Sections 6, 7 and 8.1: where the work is done, the declared effort (table
// I.7) and the estimated costs (table I.8.1). The effort and cost figures are
// kept for the comparisons with the detailed part.
#include <cmath>

#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "text/numbers.h"

namespace prodex {
namespace {

// The limits are the single-precision values the form's rules were written
// with (0.0099999998 and 0.1000000015).
constexpr double kOtherDirectShare = static_cast<double>(0.01f);
constexpr double kOverheadShare = static_cast<double>(0.1f);

// Kept in the row order of table I.7, the same order as kEffortRows uses.
const std::vector<LabelPair>& effortLabels() {
  static const std::vector<LabelPair> l = {
      labels("Total number of participants", u8"Общее количество участников"),
      labels("Number of weapon scientists and engineers", u8"Количество «оружейных» специалистов"),
      labels("Total project effort (person*days)", u8"Общие трудозатраты (в человеко-днях)"),
      labels("Total project effort of weapon scientists and engineers (person*days)",
             u8"Общие трудозатраты «оружейных» специалистов (в человеко-днях)"),
  };
  return l;
}

// Rows 1 to 8 of table I.8.1 in order. Row 2, "Including:", is a heading with no amount.
const std::vector<LabelPair>& costLabels() {
  static const std::vector<LabelPair> l = {
      estimatedTotalCostLabel(),
      labels("Including:", u8"В том числе:"),
      labels("Payments to Individual Participants", u8"Выплаты индивидуальным участникам"),
      labels("Equipment", u8"Оборудование"),
      labels("Materials", u8"Материалы"),
      labels("Other Direct Costs", u8"Прочие прямые расходы"),
      labels("Travel", u8"Командировки"),
      labels("Overhead", u8"Накладные расходы"),
  };
  return l;
}

}  // namespace

Reached checkLocation(CheckContext& run, const TableCall& call) {
  // Recorded before the table is opened, so it is set even when this returns Reached::Fonts. Row 2
  // is the leading institution's row.
  run.institutionRows = {call.table, 2};
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::Columns, actualRows, actualColumns))
    return Reached::Fonts;

  checkFieldLabel(run, call.table, call.section, 1, 1, labels("Institution", u8"Организация"));
  checkFieldLabel(run, call.table, call.section, 1, 2,
                  labels("Location, Facilities and Equipment", u8"Местоположение, установки и оборудование"));
  checkFieldLabel(run, call.table, call.section, 2, 1, leadingInstitutionLabel());
  // Every row from 3 on is a participating institution.
  for (int r = 3; r <= actualRows; ++r)
    checkFieldLabel(run, call.table, call.section, r, 1, participantInstitutionLabel());
  for (int r = 2; r <= actualRows; ++r) requireFilledCells(run, call.table, call.section, {{r, 2}});
  return Reached::End;
}

Reached checkTotalEffort(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, actualRows,
                 actualColumns))
    return Reached::Fonts;

  const auto& l = effortLabels();
  // The vector is zero-based and the rows one-based.
  for (int r = 1; r <= 4; ++r) checkFieldLabel(run, call.table, call.section, r, 1, l[r - 1]);
  requireFilledCells(run, call.table, call.section, {{1, 2}, {2, 2}, {3, 2}, {4, 2}});
  for (int r = 1; r <= 4; ++r) checkNumericCell(run, call.table, call.section, r, 2);
  // Kept even when a cell is not a number: its leading number (often 0).
  Effort& declared = run.state.personnel.effort.fromTableI7;
  for (int r = 1; r <= 4; ++r) declared.*kEffortRows[r - 1] = roundToInt(readCellAmount(run, call.table, r, 2));
  return Reached::End;
}

Reached checkEstimatedCosts(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, actualRows,
                 actualColumns))
    return Reached::Fonts;

  const auto& l = costLabels();
  for (int r = 1; r <= 8; ++r) checkFieldLabel(run, call.table, call.section, r, 1, l[r - 1]);
  // Row 2 is left out because it only introduces the breakdown.
  requireFilledCells(run, call.table, call.section, {{1, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}});

  RunState& st = run.state;
  for (int r : {1, 3, 4, 5, 6, 7, 8}) {
    const int flagged = checkNumericCell(run, call.table, call.section, r, 2);
    const float v = readCellAmount(run, call.table, r, 2);
    // Any fraction is reported even if the cell was flagged as not numeric. For example, 1200.5
    // gives " -->" followed by its 7-digit text.
    if (v != std::trunc(v))
      raise(run, {.entry = Entry::NotWholeDollars,
                  .at = {call.section, call.table, r, 2},
                  .mark = Mark::Highlight,
                  .detail = " -->" + numberText7(v),
                  .found = v});
    // Only a return of 1 is counted as not numeric.
    if (flagged == 1) ++st.costs.notNumeric;
  }
  // Returns before storing any figure, so the cost summary is not updated from a table with
  // non-numeric amounts.
  if (st.costs.notNumeric > 0) return Reached::Rows;

  CostSummary& cost = st.costs.summary;
  cost.total = readCellAmount(run, call.table, 1, 2);
  cost.payments = readCellAmount(run, call.table, 3, 2);
  cost.otherDirect = readCellAmount(run, call.table, 6, 2);
  // Zero payments: only positive other direct costs count as enough.
  const double payments = cost.payments;
  // For example, payments of 10000 with other direct costs of 50 give 0.005 < 0.01, a warning
  // expecting 100. Payments of 0 with other direct costs of 0 also warn, expecting 0.
  const bool otherEnough = payments == 0 ? cost.otherDirect > 0 : cost.otherDirect / payments >= kOtherDirectShare;
  if (!otherEnough)
    raise(run, {.severity = Severity::Warning,
                .entry = Entry::OtherDirectCostsLow,
                .at = {call.section, call.table, 6, 2},
                .mark = Mark::Highlight,
                .expected = payments * kOtherDirectShare,
                .found = cost.otherDirect});

  cost.travel = readCellAmount(run, call.table, 7, 2);
  cost.materials = readCellAmount(run, call.table, 5, 2);
  cost.equipment = readCellAmount(run, call.table, 4, 2);
  cost.overhead = readCellAmount(run, call.table, 8, 2);
  // Positive overhead over a zero base is too high; 0/0 and negative shares
  // are not.
  const double base = static_cast<double>(cost.total) - cost.travel - cost.overhead - cost.equipment;
  // For example, a total of 1000 with travel 100, overhead 100 and equipment 200 gives a base of
  // 600. 100/600 ≈ 0.167 > 0.1, so the finding expects 60.
  const bool overheadTooHigh = base == 0 ? cost.overhead > 0 : cost.overhead / base > kOverheadShare;
  if (overheadTooHigh)
    raise(run, {.entry = Entry::OverheadTooHigh,
                .at = {call.section, call.table, 8, 2},
                .mark = Mark::Highlight,
                .expected = base * kOverheadShare,
                .found = cost.overhead});

  // Summed in double, then rounded once to single precision and compared exactly with the stated
  // total. For example, 800 + 100 + 50 + 10 + 20 + 20 must equal 1000.
  const float sum = toSingle(static_cast<double>(cost.otherDirect) + cost.payments + cost.travel + cost.materials +
                             cost.equipment + cost.overhead);
  if (cost.total != sum)
    raise(run, {.entry = Entry::TotalAmountCalculation,
                .at = {call.section, call.table, 1, 2},
                .expected = sum,
                .found = cost.total});
  return Reached::End;
}

}  // namespace prodex
