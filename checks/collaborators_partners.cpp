// Section 4: foreign collaborators and partners, one table each. A table
// without institution, country and person is a leftover of the form.
#include "checks/section_checks.h"
#include "checks/table_helpers.h"

namespace prodex {
namespace {

// Column 1 of rows 1 to 8 (row 5 differs between the two tables).
std::vector<LabelCell> contactLabels(const LabelPair& person) {
  return {
      {1, 1, labels("Institution:", u8"Название организации:")},
      {2, 1, labels("Street address:", u8"Дом, улица:")},
      {3, 1, labels("City:", u8"Город:")},
      {4, 1, labels("ZIP:", u8"Индекс:")},
      {5, 1, person},
      {6, 1, labels("Title:", u8"Звание:")},
      {7, 1, labels("Tel.:", u8"Телефон:")},
      {8, 1, labels("E-mail:", u8"Эл. почта:")},
  };
}

// The labels of column 3 beside the contact rows.
void addContactColumnThree(std::vector<LabelCell>& v) {
  v.push_back({3, 3, labels("Region/State:", u8"Область/штат:")});
  v.push_back({4, 3, labels("Country:", u8"Страна:")});
  v.push_back({6, 3, labels("Position:", u8"Должность:")});
  v.push_back({7, 3, labels("Fax:", u8"Факс:")});
}

const std::vector<LabelCell>& collaboratorLabels() {
  static const std::vector<LabelCell> l = [] {
    auto v = contactLabels(labels("Person:", u8"Лицо, участвующее в проекте:"));
    addContactColumnThree(v);
    return v;
  }();
  return l;
}

const std::vector<LabelCell>& partnerLabels() {
  static const std::vector<LabelCell> l = [] {
    auto v = contactLabels(labels("Signature Authority:", u8"Полное имя лица, обладающего правом подписи:"));
    v.push_back({9, 1, labels("Project Coordinator:", u8"Лицо, ответственное за контакты по проекту:")});
    v.push_back({10, 1, labels("Title:", u8"Звание:")});
    v.push_back({11, 1, labels("Tel.:", u8"Телефон:")});
    v.push_back({12, 1, labels("E-mail:", u8"Эл. почта:")});
    addContactColumnThree(v);
    v.push_back({10, 3, labels("Position:", u8"Должность:")});
    v.push_back({11, 3, labels("Fax:", u8"Факс:")});
    return v;
  }();
  return l;
}

// Labels, then the three key values; true when the table is a leftover
// (the warning is raised and the check ends).
bool keyValuesMissing(CheckContext& run, int table, SectionId section, const std::vector<LabelCell>& labelCells) {
  checkFieldLabels(run, table, section, labelCells);
  if (requireFilledCells(run, table, section, {{1, 2}, {4, 4}, {5, 2}}) != 3) return false;
  raise(run, {.severity = Severity::Warning, .entry = Entry::LeftoverTable, .at = {section, table}});
  return true;
}

// Telephone (row, 2), fax (row, 4) and e-mail (row + 1, 2): one is needed.
void requireContact(CheckContext& run, int table, SectionId section, int row) {
  const bool noFax = isEmptyCellText(readCellText(run, table, row, 4));
  const bool noMail = isEmptyCellText(readCellText(run, table, row + 1, 2));
  const bool noPhone = isEmptyCellText(readCellText(run, table, row, 2));
  if (noFax && noMail && noPhone) raise(run, {.entry = Entry::ContactMissing, .at = {section, table, row}});
}

}  // namespace

Reached checkCollaborator(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, actualRows,
                 actualColumns))
    return Reached::Fonts;
  if (keyValuesMissing(run, call.table, call.section, collaboratorLabels())) return Reached::Labels;
  requireContact(run, call.table, call.section, 7);
  return Reached::End;
}

Reached checkPartner(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, actualRows,
                 actualColumns))
    return Reached::Fonts;
  if (keyValuesMissing(run, call.table, call.section, partnerLabels())) return Reached::Labels;
  requireContact(run, call.table, call.section, 7);   // the signature authority
  requireContact(run, call.table, call.section, 11);  // the project coordinator
  return Reached::End;
}

}  // namespace prodex
