// Section 3: the leading and the other participating institutions. Each
// short reference must name the institution that II.8.1 lists in the same
// place; every signature authority's name key is collected for the
// personnel checks.
#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "text/strings.h"

namespace prodex {
namespace {

// Rows 1 to 10 of column 1 and the labels of column 3 that both tables share.
const std::vector<LabelCell>& institutionLabels() {
  static const std::vector<LabelCell> l = {
      {1, 1, labels("Short reference:", u8"Краткое название:")},
      {2, 1, labels("Full name:", u8"Полное название:")},
      {3, 1, labels("Street address:", u8"Дом, улица:")},
      {4, 1, labels("City:", u8"Город:")},
      {5, 1, labels("ZIP:", u8"Индекс:")},
      {6, 1, labels("Name of Signature Authority:", u8"Лицо, имеющее право подписи от имени института:")},
      {7, 1, labels("Title:", u8"Звание:")},
      {8, 1, labels("Tel.:", u8"Телефон:")},
      {9, 1, labels("E-mail:", u8"Эл. почта:")},
      {10, 1, labels("Governmental Agency:", u8"Министерство (ведомство):")},
  };
  return l;
}

const std::vector<LabelCell>& subManagerLabels() {
  static const std::vector<LabelCell> l = {
      {11, 1, labels("Sub-manager:", u8"Помощник Руководителя проекта в институте:")},
      {12, 1, labels("Title:", u8"Звание:")},
      {13, 1, labels("Tel.:", u8"Телефон:")},
      {14, 1, labels("E-mail:", u8"Эл. почта:")},
  };
  return l;
}

const std::vector<LabelCell>& columnThreeLabels() {
  static const std::vector<LabelCell> l = {
      {4, 3, labels("Region:", u8"Область:")},      {5, 3, labels("Country:", u8"Страна:")},
      {7, 3, labels("Position:", u8"Должность:")},  {8, 3, labels("Fax:", u8"Факс:")},
      {12, 3, labels("Position:", u8"Должность:")}, {13, 3, labels("Fax:", u8"Факс:")},
  };
  return l;
}

void checkLabels(CheckContext& run, int table, SectionId section, bool withSubManager) {
  checkFieldLabels(run, table, section, institutionLabels());
  if (withSubManager) checkFieldLabels(run, table, section, subManagerLabels());
  for (const auto& c : columnThreeLabels())
    if (withSubManager || c.row <= 10) checkFieldLabel(run, table, section, c.row, c.column, c.label);
}

// The short reference must contain the name II.8.1 gives; an empty name is
// in every non-empty text.
// The finding's text names no section: it says itself which two it compares.
void compareWithPartTwo(CheckContext& run, int table, SectionId section, const std::string& partTwoName) {
  const std::string reference = readCellText(run, table, 1, 2);
  if (!isEmptyCellText(reference) && contains(reference, partTwoName)) return;
  raise(run, {.entry = Entry::InstitutionNameMismatch,
              .at = {section, table, 1, 2},
              .mark = Mark::Highlight,
              .title = Title::None});
}

// The signature authority (6, 2) must not be the project manager.
void checkAuthorityIsNotManager(CheckContext& run, int table, SectionId section, const std::string& authority) {
  if (!beginsWithKey(authority, run.state.manager.nameKey)) return;
  raise(run, {.severity = Severity::Warning,
              .entry = Entry::ManagerIsSignatureAuthority,
              .at = {section, table, 6, 2},
              .mark = Mark::Highlight});
}

}  // namespace

Reached checkLeadingInstitution(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, actualRows,
                 actualColumns))
    return Reached::Fonts;

  checkLabels(run, call.table, call.section, false);
  requireFilledCells(run, call.table, call.section, {{1, 2}, {2, 2}, {4, 2}, {5, 2}, {5, 4}, {6, 2}, {8, 2}});

  RunState& st = run.state;
  compareWithPartTwo(run, call.table, call.section, st.institutions.leadingName);

  st.signatureAuthorities.count = 1;
  const std::string authority = withoutLeadingBlanks(readCellText(run, call.table, 6, 2));
  st.signatureAuthorities.keys[1] = nameKey(authority);
  checkAuthorityIsNotManager(run, call.table, call.section, authority);
  return Reached::End;
}

Reached checkOtherInstitution(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, actualRows,
                 actualColumns))
    return Reached::Fonts;

  checkLabels(run, call.table, call.section, true);
  const int empty = requireFilledCells(run, call.table, call.section,
                                       {{1, 2}, {2, 2}, {4, 2}, {5, 2}, {5, 4}, {6, 2}, {8, 2}, {11, 2}, {13, 2}});
  if (empty == 9) {
    raise(run, {.severity = Severity::Warning, .entry = Entry::LeftoverTable, .at = {call.section, call.table}});
    return Reached::Labels;
  }

  RunState& st = run.state;
  // Past the list's end there is no II.8.1 name to compare with, and no
  // room for another signature authority.
  static const std::string kNoName;
  const bool listed = call.occurrence >= 1 && call.occurrence <= kListSize;
  compareWithPartTwo(run, call.table, call.section, listed ? st.institutions.participants[call.occurrence] : kNoName);

  const std::string authority = withoutLeadingBlanks(readCellText(run, call.table, 6, 2));
  const std::string key = nameKey(authority);
  if (st.signatureAuthorities.count < kListSize) st.signatureAuthorities.keys[++st.signatureAuthorities.count] = key;
  checkAuthorityIsNotManager(run, call.table, call.section, authority);

  const std::string subManager = withoutLeadingBlanks(readCellText(run, call.table, 11, 2));
  if (beginsWithKey(subManager, key))
    raise(run, {.severity = Severity::Warning,
                .entry = Entry::SubManagerIsSignatureAuthority,
                .at = {call.section, call.table, 11, 2},
                .mark = Mark::Highlight});
  return Reached::End;
}

}  // namespace prodex
