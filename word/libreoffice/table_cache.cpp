#include "word/libreoffice/table_cache.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

#include <algorithm>

namespace prodex::office {

using namespace css::text;
using css::beans::XPropertySet;

namespace {

// Column index of a cell name like "C12" or "C12.1.1" (A = 1), 0 when none.
int columnOfName(const OUString& name) {
  int col = 0;
  for (sal_Int32 i = 0; i < name.getLength(); ++i) {
    const sal_Unicode c = name[i];
    if (c >= 'A' && c <= 'Z')
      col = col * 52 + (c - 'A' + 1);
    else if (c >= 'a' && c <= 'z')
      col = col * 52 + (c - 'a' + 27);
    else
      break;
  }
  return col;
}

// Row of a cell name like "C12" (from 1), 0 when none.
int rowOfName(const OUString& name) {
  sal_Int32 i = 0;
  while (i < name.getLength() && !(name[i] >= '0' && name[i] <= '9')) ++i;
  return name.copy(i).toInt32();
}

// Letters of a column, 0 = "A" (as the office names cells).
OUString columnName(int column) {
  std::string name;
  while (true) {
    const int digit = column % 52;
    name.insert(name.begin(), static_cast<char>(digit >= 26 ? 'a' + digit - 26 : 'A' + digit));
    column -= digit;
    if (column == 0) break;
    column = column / 52 - 1;
  }
  return OUString::createFromAscii(name.c_str());
}

}  // namespace

bool TableCache::ensureTables() {
  if (tablesRead_) return true;
  try {
    const auto supplier = link_.queryThrow<XTextTablesSupplier>(link_.model);
    const auto all = link_.queryThrow<css::container::XIndexAccess>(supplier->getTextTables());
    const sal_Int32 n = all->getCount();
    struct Found {
      Counted<XTextTable> table;
      Reference<XTextRange> anchor;
    };
    std::vector<Found> found;
    for (sal_Int32 i = 0; i < n; ++i) {
      const auto table = link_.query<XTextTable>(all->getByIndex(i));
      if (!table.is()) continue;
      const Reference<XTextRange> anchor = table->getAnchor();
      // Word counts only the tables of the body, not those nested in cells
      // or standing in frames, headers and footers: only those compare with
      // the body text.
      try {
        link_.bodyCompare->compareRegionStarts(anchor, anchor);
      } catch (const uno::Exception&) {
        link_.throwIfLost();
        continue;  // refused: not in the body
      }
      found.push_back({table, anchor});
    }
    // The office lists tables in the order they were made, Word in document order.
    std::stable_sort(found.begin(), found.end(), [this](const Found& a, const Found& b) {
      try {
        return link_.bodyCompare->compareRegionStarts(a.anchor, b.anchor) > 0;
      } catch (const uno::Exception&) {
        link_.throwIfLost();
        return false;  // refused: the order the office gave stands
      }
    });
    tables_.clear();
    for (auto& f : found) {
      Table t;
      t.table = f.table;
      tables_.push_back(std::move(t));
    }
    tablesRead_ = true;
    return true;
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    return false;  // refused: no tables, as Word's refused call counts none
  }
}

int TableCache::count() {
  if (!ensureTables()) return 0;
  return static_cast<int>(tables_.size());
}

TableCache::Table* TableCache::at(int number) {
  if (!ensureTables() || number < 1 || number > static_cast<int>(tables_.size())) return nullptr;
  return &tables_[number - 1];
}

int TableCache::rowCount(int number) {
  Table* t = at(number);
  if (!t) return 0;
  if (t->rows >= 0) return t->rows;
  try {
    t->rows = link_.counted(t->table->getRows())->getCount();
    return t->rows;
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    return 0;  // refused: Word's refused call gives 0 too
  }
}

int TableCache::columnCount(int number) {
  Table* t = at(number);
  if (!t) return 0;
  if (t->columns >= 0) return t->columns;
  try {
    // Word counts the columns of the widest row; the office's own count is
    // that of the first row and fails on merged cells.
    int columns = 0;
    const uno::Sequence<OUString> names = cellNames(*t);
    for (const OUString& name : names) columns = std::max(columns, columnOfName(name));
    t->columns = columns;
    return columns;
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    return 0;  // refused: Word's refused call gives 0 too
  }
}

// All cell texts of a table in one call. A table whose rows differ in
// their number of cells refuses that: it is read in blocks of rows that
// agree, and a table with split cells cell by cell.
void TableCache::readData(Table& t) {
  if (t.dataRead) return;
  t.dataRead = true;
  t.texts.clear();
  auto append = [&](const uno::Sequence<uno::Sequence<uno::Any>>& rows) {
    for (const auto& row : rows) {
      std::vector<std::optional<std::string>> texts;
      for (const auto& value : row) {
        // A LF is a paragraph end or a manual line break: such a cell, a
        // number or no cell is read from the cell itself.
        OUString s;
        if ((value >>= s) && s.indexOf('\n') < 0)
          texts.push_back(wordText(s));
        else
          texts.emplace_back();
      }
      t.texts.push_back(std::move(texts));
    }
  };
  // A cell that holds a note's or comment's mark is read on its own.
  auto dropMarked = [&] {
    for (const WordText::CellMark& mark : text_.cellMarks()) {
      if (mark.table != t.table.ref() || mark.name.indexOf('.') >= 0) continue;
      const int column = columnOfName(mark.name);
      const int row = rowOfName(mark.name);
      if (row >= 1 && row <= static_cast<int>(t.texts.size()) && column >= 1 &&
          column <= static_cast<int>(t.texts[row - 1].size()))
        t.texts[row - 1][column - 1].reset();
    }
  };
  try {
    const auto data = link_.query<css::sheet::XCellRangeData>(t.table);
    if (data.is()) {
      append(data->getDataArray());
      dropMarked();
      return;
    }
    // Cells per row from the cell names ("C12"); split cells ("C12.1.1") give up.
    const uno::Sequence<OUString> names = cellNames(t);
    std::vector<int> perRow;
    for (const OUString& name : names) {
      if (name.indexOf('.') >= 0) return;
      const int column = columnOfName(name);
      const int row = rowOfName(name);
      if (row < 1 || column < 1) return;
      if (static_cast<int>(perRow.size()) < row) perRow.resize(row, 0);
      perRow[row - 1] = std::max(perRow[row - 1], column);
    }
    const auto range = link_.queryThrow<css::table::XCellRange>(t.table);
    for (size_t first = 0; first < perRow.size();) {
      size_t last = first;
      while (last + 1 < perRow.size() && perRow[last + 1] == perRow[first]) ++last;
      if (perRow[first] < 1) return;
      const OUString block = "A" + OUString::number(static_cast<sal_Int32>(first + 1)) + ":" +
                             columnName(perRow[first] - 1) + OUString::number(static_cast<sal_Int32>(last + 1));
      append(link_.queryThrow<css::sheet::XCellRangeData>(range->getCellRangeByName(block))->getDataArray());
      first = last + 1;
    }
    dropMarked();
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    t.texts.clear();  // refused: every cell is read on its own
  }
}

uno::Sequence<OUString> TableCache::cellNames(Table& t) {
  if (!t.namesRead) {
    t.names = t.table->getCellNames();
    t.namesRead = true;
  }
  return t.names;
}

// The font of a whole table in four calls. The office merges the fonts of
// every paragraph of the selected cells: a name other than the document's
// default comes only from a font every one of them has. Mixed fonts give
// "" or that default, and then each cell is asked.
std::optional<std::string> TableCache::font(Table& t, const std::function<std::string()>& defaultFont) {
  if (t.fontRead) return t.font;
  t.fontRead = true;
  try {
    const std::string fallback = defaultFont();
    const uno::Sequence<OUString> names = cellNames(t);
    if (names.getLength() == 0) return {};
    const auto all = link_.counted(t.table->createCursorByCellName(names[0]));
    all->gotoEnd(true);
    OUString name;
    link_.queryThrow<XPropertySet>(all)->getPropertyValue("CharFontName") >>= name;
    const std::string font = ouStringToCp1251(name);
    if (!font.empty() && font != fallback) t.font = font;
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    t.font.reset();  // refused: each cell is asked
  }
  return t.font;
}

Reference<css::table::XCell> TableCache::cell(Table& t, int row, int column) {
  if (!t.range.is()) t.range = link_.queryThrow<css::table::XCellRange>(t.table);
  return t.range->getCellByPosition(column - 1, row - 1);
}

void TableCache::setShading(int number, int colour) {
  Table* t = at(number);
  if (!t) return;
  try {
    const auto props = link_.queryThrow<XPropertySet>(t->table);
    props->setPropertyValue("BackColor", uno::Any(officeColour(colour)));
    props->setPropertyValue("BackTransparent", uno::Any(false));
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the table stays as it was, as in Word
  }
}

void TableCache::textChanged() {
  for (auto& t : tables_) {
    t.dataRead = false;
    t.texts.clear();
    t.fontRead = false;
    t.font.reset();
  }
}

}  // namespace prodex::office
