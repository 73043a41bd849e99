// II.9.1 Estimated Project Costs and its detail tables 9.1.1 to 9.1.6.
// Table 9.1 sets up every institution's figure, each detail table adds its
// institution amounts, and the overhead table, called last, compares them.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "text/numbers.h"

namespace prodex {
namespace {

const LabelPair& institutionLabel() {
  static const LabelPair l = labels("Institution", u8"Организация");
  return l;
}
const LabelPair& costLabel() {
  static const LabelPair l = labels("Cost (US $)", u8"Стоимость (долл. США)");
  return l;
}
const LabelPair& totalLabel() {
  static const LabelPair l = labels("Total", u8"Итого");
  return l;
}

struct CostTable {
  CheckContext& run;
  int table;
  SectionId section;
  int R = 0;
  int C = 0;

  float amount(int r, int c) { return readCellAmount(run, table, r, c); }
  Place cell(int r, int c) const { return {section, table, r, c}; }

  // Fonts, the column count, the row-1 labels and the institution labels of
  // column 1 (every row from 2 on, but the Total row). False when the shape
  // is wrong. In 9.1.1 the categories' columns follow the institution's.
  bool open(int expectedColumns, const std::vector<std::pair<int, LabelPair>>& header, bool totalRow = true,
            int firstCategoryColumn = 0) {
    run.institutionRows = {table, 2, totalRow ? 1 : 0, firstCategoryColumn};
    if (!openTable(run, table, section, 0, expectedColumns, ShapeRule::Columns, R, C)) return false;
    const int lastInstitutionRow = totalRow ? R - 1 : R;
    for (const auto& [column, label] : header) checkFieldLabel(run, table, section, 1, column, label);
    checkFieldLabel(run, table, section, 2, 1, leadingInstitutionLabel());
    for (int r = 3; r <= lastInstitutionRow; ++r)
      checkFieldLabel(run, table, section, r, 1, participantInstitutionLabel());
    return true;
  }

  // A detail table must have one row per institution of table 9.1 plus its
  // label and Total rows.
  void institutionCount(char digit) {
    const RunState& st = run.state;
    if (st.costs.estimatedRows + 1 == R) return;
    raise(run, {.entry = Entry::InstitutionRowsMismatch,
                .at = {section, table},
                .title = Title::None,
                .detail = std::string(1, digit),
                .expected = st.costs.estimatedRows - 1,
                .found = R - 2});
  }

  // A row's or a column's Total cell against the sum of its amounts.
  void sumCheck(int r, int c, float doc, float sum) { checkTotal(run, table, section, r, c, doc, sum); }

  void addToInstitution(int r, float value) {
    RunState& st = run.state;
    if (r >= 2 && r <= st.costs.estimatedRows && r - 2 < static_cast<int>(st.costs.institutions.size())) {
      float& detailed = st.costs.institutions[static_cast<size_t>(r - 2)].detailed;
      detailed = addSingle(detailed, value);
    }
  }

  // The Total cell (R, 2) against the sum of the column, rounded to cents.
  float totalCheck(float sum) {
    const float rounded = roundedTo2(sum);
    const float doc = amount(R, 2);
    sumCheck(R, 2, doc, rounded);
    return doc;
  }

  // A figure against its field of table I.8.1; a field of 0 was not given.
  // False when the field is 0.
  bool summaryCheck(float CostSummary::*field, float doc, int r, int c, bool quoteValue = true) {
    const float expected = run.state.costs.summary.*field;
    if (expected == 0) return false;
    if (expected != doc)
      raise(run, {.entry = Entry::DiffersFromSummaryCosts,
                  .at = cell(r, c),
                  .mark = Mark::Highlight,
                  .detail = quoteValue ? " (" + numberText7(doc) + ")" : std::string(),
                  .expected = expected,
                  .found = doc});
    return true;
  }
};

}  // namespace

Reached checkInstitutionCosts(CheckContext& run, const TableCall& call) {
  RunState& st = run.state;
  CostTable t{run, call.table, call.section};
  static const LabelPair totalCost =
      labels("Estimated total cost of the project", u8"Полная сметная стоимость проекта");
  if (!t.open(call.columns, {{1, totalCost}}, false)) return Reached::Fonts;

  st.costs.institutions.assign(static_cast<size_t>(t.R > 1 ? t.R - 1 : 0), InstitutionCost{});
  st.costs.estimatedRows = t.R;

  for (int r = 1; r <= t.R; ++r) {
    requireFilledCells(run, call.table, call.section, {{r, 2}});
    checkNumericCell(run, call.table, call.section, r, 2);
    if (r >= 2) st.costs.institutions[static_cast<size_t>(r - 2)].declared = t.amount(r, 2);
  }
  // The institution amounts are not added up here: the overhead check
  // compares each with its detail tables instead.
  t.summaryCheck(&CostSummary::total, t.amount(1, 2), 1, 2, false);
  return Reached::End;
}

Reached checkPaymentsTable(CheckContext& run, const TableCall& call) {
  RunState& st = run.state;
  CostTable t{run, call.table, call.section};
  static const LabelPair first = labels("Category I", u8"Категория I");
  static const LabelPair second = labels("Category II", u8"Категория II");
  static const LabelPair supporting = labels("Supporting personnel", u8"Вспомогательный персонал");
  if (!t.open(call.columns, {{1, institutionLabel()}, {2, first}, {3, second}, {4, supporting}, {5, totalLabel()}},
              true, 2))
    return Reached::Fonts;
  t.institutionCount('1');

  for (int r = 2; r <= t.R - 1; ++r) {
    for (int c = 2; c <= 5; ++c) {
      recommendFilledCells(run, call.table, call.section, {{r, c}});
      checkNumericCell(run, call.table, call.section, r, c);
    }
    const float sum = addSingle(addSingle(t.amount(r, 2), t.amount(r, 3)), t.amount(r, 4));
    t.sumCheck(r, 5, t.amount(r, 5), sum);
  }
  checkNumericCell(run, call.table, call.section, t.R, 2);

  // The n-th non-zero amount of a category column belongs to the n-th table
  // of that category in II.8.1.
  GrantList* grantLists[] = {&st.personnel.categoryIGrants, &st.personnel.categoryIIGrants,
                             &st.personnel.supportingGrants};
  float grandSum = 0;
  for (int r = 2; r <= t.R - 1; ++r) {
    for (int c = 2; c <= 4; ++c) {
      auto& list = *grantLists[c - 2];
      const int k = list.cursor;
      const float v = t.amount(r, c);
      if (v == 0) continue;
      list.cursor = k + 1;
      // Past the list's end there is no stored Total to compare with.
      if (k > kListSize) continue;
      // With no table of the category in II.8.1 the amount is held against 1,
      // as the reports always have.
      const float expected = k == 0 ? 1.0f : list.totals[k];
      if (v != expected)
        raise(run, {.entry = Entry::PaymentDiffersFromPersonnel,
                    .at = t.cell(r, c),
                    .mark = Mark::Highlight,
                    .detail = " (" + numberText7(v) + ")",
                    .expected = expected,
                    .found = v});
    }
    grandSum = addSingle(grandSum, t.amount(r, 5));
    t.addToInstitution(r, t.amount(r, 5));
  }
  const float doc = t.totalCheck(grandSum);
  t.summaryCheck(&CostSummary::payments, doc, t.R, 2);
  return Reached::End;
}

Reached checkItemisedCosts(CheckContext& run, const TableCall& call) {
  struct Variant {
    SectionId section;
    LabelPair description;
    char digit;
    bool required;  // an empty description or cost is an error, not a warning
    float CostSummary::*field;
  };
  static const Variant variants[] = {
      {SectionId::Equipment, labels("Equipment description", u8"Описание оборудования"), '2', false,
       &CostSummary::equipment},
      {SectionId::Materials, labels("Materials description", u8"Описание материалов"), '3', false,
       &CostSummary::materials},
      {SectionId::OtherDirectCosts, labels("Direct costs description", u8"Прочие прямые расходы"), '4', true,
       &CostSummary::otherDirect},
  };
  const Variant* v = nullptr;
  for (const Variant& candidate : variants)
    if (candidate.section == call.section) v = &candidate;
  if (!v) return Reached::Nothing;

  CostTable t{run, call.table, call.section};
  if (!t.open(call.columns, {{1, institutionLabel()}, {2, v->description}, {3, costLabel()}})) return Reached::Fonts;
  t.institutionCount(v->digit);

  for (int r = 2; r <= t.R - 1; ++r)
    for (int c = 2; c <= 3; ++c) {
      if (v->required)
        requireFilledCells(run, call.table, call.section, {{r, c}});
      else
        recommendFilledCells(run, call.table, call.section, {{r, c}});
    }
  for (int r = 2; r <= t.R - 1; ++r) checkNumericCell(run, call.table, call.section, r, 3);
  checkNumericCell(run, call.table, call.section, t.R, 2);

  float sum = 0;
  for (int r = 2; r <= t.R - 1; ++r) {
    const float cost = t.amount(r, 3);
    t.addToInstitution(r, cost);
    // A cost needs its description in every variant.
    if (cost != 0) requireFilledCells(run, call.table, call.section, {{r, 2}});
    sum = addSingle(sum, cost);
  }
  const float doc = t.totalCheck(sum);
  t.summaryCheck(v->field, doc, t.R, 2);
  return Reached::End;
}

Reached checkTravelCosts(CheckContext& run, const TableCall& call) {
  CostTable t{run, call.table, call.section};
  static const LabelPair cis = labels("CIS travel", u8"Командировки в пределах СНГ");
  static const LabelPair abroad = labels("International travel", u8"Зарубежные командировки");
  if (!t.open(call.columns, {{1, institutionLabel()}, {2, cis}, {3, abroad}, {4, totalLabel()}})) return Reached::Fonts;
  t.institutionCount('5');

  // The Total row is added up across like every institution row.
  for (int r = 2; r <= t.R; ++r) {
    for (int c = 2; c <= 4; ++c) {
      recommendFilledCells(run, call.table, call.section, {{r, c}});
      checkNumericCell(run, call.table, call.section, r, c);
    }
    const float sum = roundedTo2(addSingle(t.amount(r, 2), t.amount(r, 3)));
    t.sumCheck(r, 4, t.amount(r, 4), sum);
    // Never the Total row's figure, even when the table is shorter than 9.1.
    if (r < t.R) t.addToInstitution(r, t.amount(r, 4));
  }
  for (int c = 2; c <= 4; ++c) {
    float sum = 0;
    for (int r = 2; r <= t.R - 1; ++r) sum = addSingle(sum, t.amount(r, c));
    t.sumCheck(t.R, c, t.amount(t.R, c), roundedTo2(sum));
  }
  t.summaryCheck(&CostSummary::travel, t.amount(t.R, 4), t.R, 4);
  return Reached::End;
}

Reached checkOverheadTable(CheckContext& run, const TableCall& call) {
  RunState& st = run.state;
  CostTable t{run, call.table, call.section};
  static const LabelPair amountLabel = labels("Amount", u8"Всего");
  if (!t.open(call.columns, {{1, institutionLabel()}, {3, amountLabel}})) return Reached::Fonts;
  t.institutionCount('6');

  for (int r = 2; r <= t.R - 1; ++r) requireFilledCells(run, call.table, call.section, {{r, 3}});
  for (int r = 2; r <= t.R - 1; ++r) checkNumericCell(run, call.table, call.section, r, 3);
  checkNumericCell(run, call.table, call.section, t.R, 2);
  float sum = 0;
  for (int r = 2; r <= t.R - 1; ++r) {
    const float v = t.amount(r, 3);
    t.addToInstitution(r, v);
    sum = addSingle(sum, v);
  }
  const float doc = t.totalCheck(sum);
  if (!t.summaryCheck(&CostSummary::overhead, doc, t.R, 2)) return Reached::Rows;

  // Every institution's 9.1 figure against its amounts in 9.1.1 to 9.1.6,
  // exactly: whole-dollar amounts add up without rounding.
  // The institutions are named in the user-interface language, whatever the
  // form's.
  const bool russian = st.options.language == Language::Russian;
  const auto named = [russian](const LabelPair& l) -> const std::string& { return russian ? l.russian : l.english; };
  for (int i = 1; i <= st.costs.estimatedRows - 1 && i <= static_cast<int>(st.costs.institutions.size()); ++i) {
    const InstitutionCost& figures = st.costs.institutions[static_cast<size_t>(i - 1)];
    if (figures.detailed == figures.declared) continue;
    const std::string name =
        i == 1 ? named(leadingInstitutionLabel()) : named(participantInstitutionLabel()) + numberText15(i - 1);
    raise(run, {.entry = Entry::InstitutionCostsMismatch,
                .at = {.section = call.section, .table = call.table, .institution = i},
                .title = Title::None,
                .detail = name + " : (" + numberText7(figures.declared) + "/" + numberText7(figures.detailed) + ")",
                .expected = figures.detailed,
                .found = figures.declared});
  }
  return Reached::End;
}

}  // namespace prodex
