// Section 8.2 (table I.8.2: the funding sources, kept for the detailed
// funding tables) and the task tables of the scope of activities.
#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "text/strings.h"

namespace prodex {
namespace {

struct FundingLabels {
  LabelPair total = estimatedTotalCostLabel();
  LabelPair financial = labels("Financial Sources:", u8"Источники финансирования:");
  LabelPair requested = labels("Requested from the KELM", u8"Запрашивается от КЕЛМ");
  LabelPair otherFinancial = labels("Other financial source", u8"Иной источник финансирования");
  LabelPair nonFinancialHead = labels("Non-Financial Sources:", u8"Источники нефинансовой поддержки:");
  LabelPair nonFinancial = labels("Non-financial source", u8"Источник нефинансовой поддержки");
};

const FundingLabels& fundingLabels() {
  static const FundingLabels l;
  return l;
}

// One source row: label, filled, a number; its amount goes to the list.
// Rows past the list's 50 entries are checked but not kept.
void sourceRow(CheckContext& run, int table, SectionId section, int row, const LabelPair& label,
               NumberedList<float>& list, int& count) {
  checkFieldLabel(run, table, section, row, 1, label);
  requireFilledCells(run, table, section, {{row, 2}});
  checkNumericCell(run, table, section, row, 2);
  if (count < kListSize) list[++count] = readCellAmount(run, table, row, 2);
}

}  // namespace

Reached checkFundingSources(CheckContext& run, const TableCall& call) {
  RunState& st = run.state;
  st.funding.requestedNotNumeric = 0;
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::Columns, actualRows, actualColumns))
    return Reached::Fonts;

  const FundingLabels& l = fundingLabels();
  checkFieldLabel(run, call.table, call.section, 1, 1, l.total);
  checkFieldLabel(run, call.table, call.section, 2, 1, l.financial);
  checkFieldLabel(run, call.table, call.section, 3, 1, l.requested);

  if (checkNumericCell(run, call.table, call.section, 3, 2) == 0) {
    st.funding.financialCount = 1;
    st.funding.financial[1] = readCellAmount(run, call.table, 3, 2);
  } else {
    ++st.funding.requestedNotNumeric;
  }

  // The non-financial heading is searched from row 5: at least one other
  // financial source row must stand before it.
  int h = 0;
  for (int r = 5; r <= actualRows && h == 0; ++r)
    if (contains(readCellText(run, call.table, r, 1), labelOf(run, l.nonFinancialHead))) h = r;
  if (h == 0) {
    // A table whose layout is not understood gives no sources at all, not
    // just the requested amount.
    st.funding.financialCount = 0;
    st.funding.financial[1] = 0;
    wrongTableShape(run, call.table, call.section, true);
    return Reached::Labels;
  }

  checkNumericCell(run, call.table, call.section, 1, 2);
  for (int r = 4; r <= h - 1; ++r)
    sourceRow(run, call.table, call.section, r, l.otherFinancial, st.funding.financial, st.funding.financialCount);

  st.funding.nonFinancialCount = 0;
  // The heading stands in the last row: no non-financial source follows it.
  if (h == actualRows) raise(run, {.entry = Entry::FieldNameChanged, .at = {call.section, call.table, h}});
  for (int r = h + 1; r <= actualRows; ++r)
    sourceRow(run, call.table, call.section, r, l.nonFinancial, st.funding.nonFinancial, st.funding.nonFinancialCount);

  const float total = readCellAmount(run, call.table, 1, 2);
  const float summaryTotal = st.costs.summary.total;
  if (summaryTotal == 0) return Reached::Rows;  // I.8.1 gave no total to compare with
  if (summaryTotal != total)
    raise(run, {.entry = Entry::DiffersFromSummaryCosts,
                .at = {call.section, call.table, 1, 2},
                .mark = Mark::Highlight,
                .expected = summaryTotal,
                .found = total});
  requireFilledCells(run, call.table, call.section, {{1, 2}, {3, 2}});
  return Reached::End;
}

Reached checkTaskTable(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::Columns, actualRows, actualColumns))
    return Reached::Fonts;

  checkFieldLabel(run, call.table, call.section, 1, 1,
                  labels("Task description and main milestones", u8"Описание задачи и ее основных этапов"));
  checkFieldLabel(run, call.table, call.section, 1, 2, labels("Participating Institutions", u8"Институты-Участники"));
  checkFieldLabel(run, call.table, call.section, 3, 1,
                  labels("Description of deliverables", u8"Описание отчетных материалов"));
  requireFilledCells(run, call.table, call.section, {{2, 1}});
  for (int r = 4; r <= actualRows; ++r) requireFilledCells(run, call.table, call.section, {{r, 2}});
  return Reached::End;
}

}  // namespace prodex
