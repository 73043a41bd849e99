// II.9.2 Funding Sources: the total, the financial sources (9.2.1) and the
// non-financial sources (9.2.2), each against what table I.8.2 stated.
#include <string>

#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "text/numbers.h"
#include "text/cp1251.h"

namespace prodex {
namespace {

// Both source tables ask for the same written-confirmation heading: column 2 of the financial
// table and column 3 of the non-financial one. The pair is built once, on first use.
const LabelPair& confirmationLabel() {
  static const LabelPair l = labels("Written confirmation (Y/N)", u8"Письменное подтверждение (да/нет)");
  return l;
}

// Any of the letters anywhere in the text counts: no word is parsed.
bool hasAnyOf(const std::string& text, const std::string& letters) {
  // An empty cell never matches, so it counts as no confirmation.
  return text.find_first_of(letters) != std::string::npos;
}

// The closing bracket follows the second number directly.
std::string sourceComparison(float document, float summary) {
  return " ( ?=" + numberText7(document) + " - !=" + numberText7(summary) + ")";
}

// Each amount of rows 2..R against the source of table I.8.2 at the same
// place. I.8.2 keeps 50 sources; a row past them has nothing to compare with.
void compareWithSummary(CheckContext& run, int table, SectionId section, int R, int column,
                        const NumberedList<float>& summary, Entry entry) {
  // Row 1 is the heading, so row r holds source r-1. For example, R = 4 compares rows 2, 3 and 4
  // with summary[1], summary[2] and summary[3].
  for (int r = 2; r <= R; ++r) {
    // The numeric check runs for every row, including rows past the list's end that are then
    // skipped.
    checkNumericCell(run, table, section, r, column);
    const float v = readCellAmount(run, table, r, column);
    if (r - 1 > kListSize) continue;
    const float expected = summary[r - 1];
    // Equality is exact, with no tolerance. An amount of 1000.5 against a stated 1000 is reported.
    if (v == expected) continue;
    raise(run, {.entry = entry,
                .at = {section, table, r, column},
                .mark = Mark::Highlight,
                .title = Title::None,
                .detail = sourceComparison(v, expected),
                .expected = expected,
                .found = v});
  }
}

// A source per row below the heading, as many as table I.8.2 gave.
bool sourceCountDiffers(CheckContext& run, int table, SectionId section, int R, int summaryCount, Entry entry) {
  // Rows minus the heading give the number of sources. For example, R = 5 against a count of 4
  // raises nothing.
  if (R - 1 == summaryCount) return false;
  // The finding points at the whole table, not at a cell.
  raise(run, {.entry = entry, .at = {section, table}, .title = Title::None, .expected = summaryCount, .found = R - 1});
  return true;
}

}  // namespace

Reached checkFundingTotal(CheckContext& run, const TableCall& call) {
  int R = 0, C = 0;
  // R and C receive the actual size. Without a table of the expected shape, nothing else here is
  // checked.
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, R, C))
    return Reached::Fonts;
  checkFieldLabel(run, call.table, call.section, 1, 1, estimatedTotalCostLabel());
  requireFilledCells(run, call.table, call.section, {{1, 2}});
  checkNumericCell(run, call.table, call.section, 1, 2);
  const float v = readCellAmount(run, call.table, 1, 2);
  const float expected = run.state.costs.summary.total;
  // A zero summary total is taken as nothing to compare with. checkEstimatedCosts stores the total
  // only when every one of its cost cells was numeric.
  if (expected == 0 || expected == v) return Reached::End;
  raise(run, {.entry = Entry::DiffersFromSummaryCosts,
              .at = {call.section, call.table, 1, 2},
              .mark = Mark::Highlight,
              .expected = expected,
              .found = v});
  return Reached::End;
}

Reached checkFinancialSources(CheckContext& run, const TableCall& call) {
  RunState& st = run.state;
  int R = 0, C = 0;
  checkTableFonts(run, call.table, call.section, R, C);
  // Fonts are checked before the shape. The table needs exactly the expected columns and at least
  // 3 rows: the heading, the requested amount and one other source.
  if (wrongTableShape(run, call.table, call.section, C != call.columns || R < 3)) return Reached::Fonts;
  static const LabelPair source = labels("Financial Source", u8"Источник финансирования");
  static const LabelPair amountLabel = labels("Amount (US $)", u8"Сумма (долл. США)");
  static const LabelPair requested = labels("Requested from the KELM", u8"Запрашивается от КЕЛМ");
  static const LabelPair other = labels("Other financial source", u8"Иной источник");
  checkFieldLabel(run, call.table, call.section, 1, 1, source);
  checkFieldLabel(run, call.table, call.section, 1, 2, confirmationLabel());
  checkFieldLabel(run, call.table, call.section, 1, 3, amountLabel);
  checkFieldLabel(run, call.table, call.section, 2, 1, requested);
  checkFieldLabel(run, call.table, call.section, 3, 1, other);

  // Only the requested amount (2, 3) is required. The other sources' rows may be blank.
  requireFilledCells(run, call.table, call.section, {{2, 3}});
  // The amount requested from the organisation needs no confirmation.
  if (!isEmptyCellText(readCellText(run, call.table, 2, 2)))
    raise(run, {.entry = Entry::CellMustBeEmpty, .at = {call.section, call.table, 2, 2}, .mark = Mark::Gold});
  // hasAnyOf compares single bytes, so the letters are converted once to cp1251, the single-byte
  // encoding the cell text is compared in. A two-byte UTF-8 letter could match stray bytes.
  static const std::string yes = utf8ToCp1251("YyДд");
  // Each other source with a non-zero amount needs a Y or Д in its confirmation cell. A
  // zero-amount row needs none.
  for (int r = 3; r <= R; ++r) {
    if (readCellAmount(run, call.table, r, 3) == 0) continue;
    if (hasAnyOf(readCellText(run, call.table, r, 2), yes)) continue;
    raise(run,
          {.entry = Entry::WrittenConfirmationMissing, .at = {call.section, call.table, r, 2}, .mark = Mark::Gold});
  }

  // A differing source count stops here. Row-by-row comparison would pair sources wrongly.
  if (sourceCountDiffers(run, call.table, call.section, R, st.funding.financialCount, Entry::FinancialSourceCount))
    return Reached::Rows;
  // While requestedNotNumeric, counted in the I.8.2 checks, is non-zero, the stored sources are
  // not compared.
  if (st.funding.requestedNotNumeric != 0) return Reached::Rows;
  compareWithSummary(run, call.table, call.section, R, 3, st.funding.financial, Entry::FinancialSourceMismatch);
  return Reached::End;
}

Reached checkNonFinancialSources(CheckContext& run, const TableCall& call) {
  RunState& st = run.state;
  int R = 0, C = 0;
  // Only the column count is fixed; any number of source rows is accepted.
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::Columns, R, C))
    return Reached::Fonts;
  static const LabelPair source = labels("Source", u8"Источник");
  static const LabelPair description = labels("Short description of contribution", u8"Краткое описание вклада");
  static const LabelPair estimate = labels("Estimated amount (US $)", u8"Сумма оценки (долл. США)");
  checkFieldLabel(run, call.table, call.section, 1, 1, source);
  checkFieldLabel(run, call.table, call.section, 1, 2, description);
  checkFieldLabel(run, call.table, call.section, 1, 3, confirmationLabel());
  checkFieldLabel(run, call.table, call.section, 1, 4, estimate);

  static const std::string yesOrNo = utf8ToCp1251("YyNnДдНн");
  for (int r = 2; r <= R; ++r) {
    // The source name is recommended for every row, even rows with no estimate.
    recommendFilledCells(run, call.table, call.section, {{r, 1}});
    const float v = readCellAmount(run, call.table, r, 4);
    const std::string text = readCellText(run, call.table, r, 2);
    if (v <= 0) continue;
    // A description of up to 4 bytes counts as missing. For example, "n/a" gets
    // NonFinancialDescriptionMissing instead of a confirmation check, so each row raises at most
    // one of the two findings.
    if (text.size() > 4) {
      if (hasAnyOf(readCellText(run, call.table, r, 3), yesOrNo)) continue;
      raise(run,
            {.entry = Entry::ConfirmationYesNoMissing, .at = {call.section, call.table, r, 3}, .mark = Mark::Gold});
    } else {
      raise(
          run,
          {.entry = Entry::NonFinancialDescriptionMissing, .at = {call.section, call.table, r, 2}, .mark = Mark::Gold});
    }
  }

  // Unlike the financial table, amounts are compared before the count. A count mismatch still ends
  // with Reached::End.
  if (st.funding.requestedNotNumeric != 0) return Reached::Rows;
  compareWithSummary(run, call.table, call.section, R, 4, st.funding.nonFinancial, Entry::NonFinancialSourceMismatch);
  sourceCountDiffers(run, call.table, call.section, R, st.funding.nonFinancialCount, Entry::NonFinancialSourceCount);
  return Reached::End;
}

}  // namespace prodex
