// Section 2: the project manager. Leaves the manager's name key, by which
// later checks recognise the manager, relatives and signature authorities.
#include "checks/section_checks.h"
#include "checks/table_helpers.h"

namespace prodex {
namespace {

// Fixed labels keyed by (row, column): column 1 holds the left-hand fields and column 3 the
// right-hand ones. The list is built once, on the first call, with the Russian texts converted to
// cp1251.
const std::vector<LabelCell>& managerLabels() {
  static const std::vector<LabelCell> l = {
      {1, 1, labels("Name:", u8"Фамилия, Имя, Отчество:")},
      {2, 1, labels("Title:", u8"Звание:")},
      {3, 1, labels("Street address:", u8"Дом, Улица:")},
      {4, 1, labels("City:", u8"Город:")},
      {5, 1, labels("ZIP:", u8"Индекс:")},
      {6, 1, labels("Tel.:", u8"Телефон:")},
      {7, 1, labels("E-mail:", u8"Эл. почта:")},
      {2, 3, labels("Position:", u8"Должность:")},
      {4, 3, labels("Region:", u8"Область:")},
      {5, 3, labels("Country:", u8"Страна:")},
      {6, 3, labels("Fax:", u8"Факс:")},
  };
  return l;
}

}  // namespace

Reached checkProjectManager(CheckContext& run, const TableCall& call) {
  int actualRows = 0, actualColumns = 0;
  // When the shape is wrong, only fonts were checked: the name key is not set and the contact
  // check is skipped.
  if (!openTable(run, call.table, call.section, call.rows, call.columns, ShapeRule::RowsAndColumns, actualRows,
                 actualColumns))
    return Reached::Fonts;

  checkFieldLabels(run, call.table, call.section, managerLabels());
  // These are the value cells beside the Name, Position, City, ZIP and Country labels, one column
  // right of each label.
  requireFilledCells(run, call.table, call.section, {{1, 2}, {2, 4}, {4, 2}, {5, 2}, {5, 4}});

  RunState& st = run.state;
  // The key is the first word of the name, shortened by nameKey; checkPersonName matches personnel
  // names against it as a prefix. The hit count restarts here.
  st.manager.nameKey = nameKey(withoutLeadingBlanks(readCellText(run, call.table, 1, 2)));
  st.manager.nameHits = 0;

  const bool noFax = isEmptyCellText(readCellText(run, call.table, 6, 4));
  const bool noMail = isEmptyCellText(readCellText(run, call.table, 7, 2));
  const bool noPhone = isEmptyCellText(readCellText(run, call.table, 6, 2));
  // The contact finding is raised once, and only when fax, e-mail and phone are all empty; it
  // points at row 6 as a whole.
  if (noFax && noMail && noPhone) raise(run, {.entry = Entry::ContactMissing, .at = {call.section, call.table, 6}});
  return Reached::End;
}

}  // namespace prodex
