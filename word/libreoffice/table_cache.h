// The document's top-level tables as Word numbers them, and what has been
// read of each: its size, its cells' names, its cell texts read at once,
// the one font of all its cells.
#pragma once

#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "word/libreoffice/document_link.h"
#include "word/libreoffice/word_text.h"

namespace prodex::office {

class TableCache {
 public:
  struct Table {
    Counted<css::text::XTextTable> table;
    Counted<css::table::XCellRange> range;  // the same table, once asked for
    int rows = -1;
    int columns = -1;
    bool dataRead = false;
    bool namesRead = false;
    bool fontRead = false;
    std::optional<std::string> font;  // the one font of all cells, when known
    uno::Sequence<OUString> names;
    std::vector<std::vector<std::optional<std::string>>> texts;  // cp1251 cell texts, when read at once
  };

  TableCache(DocumentLink& link, WordText& text) : link_(link), text_(text) {}

  // 0 when the office does not tell its tables.
  int count();
  // Numbered from 1; nullptr when there is no such table.
  Table* at(int number);
  // 0 when the office does not tell.
  int rowCount(int number);
  int columnCount(int number);
  // Reads all cell texts of the table at once where the office allows; a
  // cell left unknown (or all, when texts stays empty) is read on its own.
  void readData(Table& t);
  // The one font of all the table's cells; nullopt when they mix fonts or
  // the office does not tell. defaultFont gives the document's default font.
  std::optional<std::string> font(Table& t, const std::function<std::string()>& defaultFont);
  // The cell of a table (from 1); a failed call when there is none.
  Reference<css::table::XCell> cell(Table& t, int row, int column);
  void setShading(int number, int colour);
  // What was read of the cells' text and fonts no longer holds.
  void textChanged();

 private:
  bool ensureTables();
  uno::Sequence<OUString> cellNames(Table& t);

  DocumentLink& link_;
  WordText& text_;
  bool tablesRead_ = false;
  std::vector<Table> tables_;
};

}  // namespace prodex::office
