/*
 * Turns an in-memory ModelDocument into a real file through the office's UNO API.
 * writeModelDocument gets the desktop, and buildDocument opens a hidden blank text document and
 * sets the Standard paragraph style to 12 pt Times New Roman. It then writes the blocks in order:
 * paragraphs through writeRuns and tables through writeTable. Finally it stores the document with
 * a filter chosen from the path's extension and closes it. A "plain" flag, shared by all body
 * paragraphs, lets font setting be skipped until a run in a non-default font has been written. On
 * a UNO or standard exception the half-built document is closed and the message comes back as a
 * Failed result.
 */
#include "tests/support/office_builder.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <algorithm>

#include "word/libreoffice/office_desktop.h"
#include "word/libreoffice/office_uno.h"

namespace prodex::test {

using namespace office;

using namespace css::text;
using css::beans::PropertyValue;
using css::beans::XPropertySet;

namespace {

// The suffix match is case-sensitive, so "a.DOCX" and any unknown extension fall back to the last
// filter.
const char* filterFor(const std::string& path) {
  // The size check comes before the compare so path.size() - e.size() cannot wrap around for a
  // path shorter than the extension.
  const auto ends = [&](const char* ext) {
    const std::string e(ext);
    return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
  };
  if (ends(".docx")) return "MS Word 2007 XML";
  if (ends(".odt")) return "writer8";
  return "MS Word 97";
}

// Writes a paragraph's text at the cursor, each run of one font with it.
// plain: no run of another font was written into this text yet; until then
// the style gives every run the default font.
void writeRuns(const Reference<XText>& text, const Reference<XTextCursor>& cursor, const ModelParagraph& p,
               const std::vector<std::string>& fonts, bool& plain) {
  // fonts.at throws std::out_of_range for a bad index; buildDocument catches it as a
  // std::exception and reports a failure.
  if (p.text.empty()) {
    // An empty paragraph shows the font of its mark.
    const std::string& font = fonts.at(p.markFont);
    // The default font is set explicitly once an earlier run used another font, because the cursor
    // would otherwise carry that font into this mark.
    if (font != ModelDocument::kDefaultFont || !plain) {
      Reference<XPropertySet>(cursor, UNO_QUERY_THROW)
          ->setPropertyValue("CharFontName", uno::Any(utf8ToOUString(font)));
      if (font != ModelDocument::kDefaultFont) plain = false;
    }
    return;
  }
  // The text is split into runs of equal font index: fonts {0,0,1} on "abc" give "ab" then "c".
  size_t i = 0;
  while (i < p.text.size()) {
    size_t j = i;
    while (j < p.text.size() && p.font[j] == p.font[i]) ++j;
    // With absorb false the cursor ends up after the inserted run, ready for the next one.
    text->insertString(up<XTextRange>(cursor), officeText(std::string_view(p.text).substr(i, j - i)), false);
    // Runs after a run of another font in the paragraph or the one before
    // get their font set: typed text takes the font before it.
    const std::string& font = fonts.at(p.font[i]);
    if (font != ModelDocument::kDefaultFont || !plain) {
      // The cursor is stretched back over the run just inserted so the font applies to it alone.
      // It is then collapsed to the end so the next insert follows the run.
      cursor->goLeft(static_cast<sal_Int16>(j - i), true);
      Reference<XPropertySet>(cursor, UNO_QUERY_THROW)
          ->setPropertyValue("CharFontName", uno::Any(utf8ToOUString(font)));
      cursor->collapseToEnd();
    }
    // Only a non-default font clears plain; once cleared, it stays cleared for the rest of this
    // text.
    if (font != ModelDocument::kDefaultFont) plain = false;
    i = j;
  }
}

// Appends paragraphs at the end of a text. Each call starts its own plain flag, so every table
// cell starts out assuming the style's font.
void writeParagraphs(const Reference<XText>& text, const std::vector<ModelParagraph>& paras,
                     const std::vector<std::string>& fonts) {
  Reference<XTextCursor> cursor = text->createTextCursor();
  cursor->gotoEnd(false);
  bool plain = true;
  for (size_t k = 0; k < paras.size(); ++k) {
    // No break goes before the first paragraph, so it fills the text's existing empty paragraph.
    if (k > 0) text->insertControlCharacter(up<XTextRange>(cursor), ControlCharacter::PARAGRAPH_BREAK, false);
    writeRuns(text, cursor, paras[k], fonts, plain);
  }
}

// Builds a cell name from zero-based indexes, with base-26 letters that have no zero digit. Column
// 26, row 2: c=27 gives 'A' and then c=1 gives another 'A', so the name is "AA3".
OUString cellName(sal_Int32 column, sal_Int32 row) {
  std::string name;
  for (sal_Int32 c = column + 1; c > 0; c = (c - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return OUString::createFromAscii((name + std::to_string(row + 1)).c_str());
}

// True when every cell is one paragraph whose characters all use font index 0, which lets
// writeTable fill the table in one call.
bool plainCells(const ModelTable& t) {
  for (const auto& row : t.rows)
    for (const auto& cell : row) {
      if (cell.paragraphs.size() != 1) return false;
      for (auto f : cell.paragraphs[0].font)
        if (f != 0) return false;
    }
  return true;
}

void writeTable(const Reference<css::lang::XMultiServiceFactory>& factory, const Reference<XText>& body,
                const Reference<XTextCursor>& cursor, const ModelTable& t, const std::vector<std::string>& fonts) {
  // The width is the larger of the declared column count and the longest row.
  sal_Int32 columns = t.columns;
  for (const auto& row : t.rows) columns = std::max<sal_Int32>(columns, static_cast<sal_Int32>(row.size()));
  const sal_Int32 rows = static_cast<sal_Int32>(t.rows.size());
  Reference<XTextTable> table(factory->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
  // At least one row and one column are asked for, so an empty model table still gives a one-cell
  // table.
  table->initialize(std::max<sal_Int32>(rows, 1), std::max<sal_Int32>(columns, 1));
  body->insertTextContent(up<XTextRange>(cursor), Reference<XTextContent>(table.get()), false);
  // A row with fewer cells has its last cell spanning the rest, as in Word.
  bool regular = true;
  for (sal_Int32 r = 0; r < rows; ++r) {
    const sal_Int32 cells = static_cast<sal_Int32>(t.rows[r].size());
    // Full rows and empty rows are left unmerged; an empty row stays a row of empty cells.
    if (cells >= columns || cells == 0) continue;
    regular = false;
    // Worked: a row with 2 cells in a 4-column table merges its cells B through D into one.
    Reference<XTextTableCursor> span = table->createCursorByCellName(cellName(cells - 1, r));
    span->gotoCellByName(cellName(columns - 1, r), true);
    span->mergeRange();
  }
  // The bulk path is taken only when no row was merged and the cells are plain. Cells missing from
  // a short or empty row are filled with empty strings.
  if (regular && plainCells(t)) {
    // One call for the whole table.
    uno::Sequence<uno::Sequence<uno::Any>> data(rows);
    auto* rowData = data.getArray();
    for (sal_Int32 r = 0; r < rows; ++r) {
      rowData[r].realloc(columns);
      auto* cells = rowData[r].getArray();
      for (sal_Int32 c = 0; c < columns; ++c) {
        const std::string text =
            c < static_cast<sal_Int32>(t.rows[r].size()) ? t.rows[r][c].paragraphs[0].text : std::string();
        cells[c] = uno::Any(officeText(text));
      }
    }
    Reference<css::sheet::XCellRangeData>(table, UNO_QUERY_THROW)->setDataArray(data);
    return;
  }
  // Only the cells present in the model are written, so a short row's merged tail gets no text of
  // its own.
  for (sal_Int32 r = 0; r < rows; ++r)
    for (sal_Int32 c = 0; c < static_cast<sal_Int32>(t.rows[r].size()); ++c) {
      Reference<XText> cellText(Reference<css::table::XCellRange>(table, UNO_QUERY_THROW)->getCellByPosition(c, r),
                                UNO_QUERY_THROW);
      writeParagraphs(cellText, t.rows[r][c].paragraphs, fonts);
    }
}

BuildResult buildDocument(const Reference<css::frame::XDesktop2>& desktop, const ModelDocument& model,
                          const std::string& path) {
  Reference<css::lang::XComponent> component;
  std::string why;
  try {
    // Hidden opens the document without showing a window.
    PropertyValue hidden[] = {property("Hidden", uno::Any(true))};
    Reference<css::frame::XComponentLoader> loader(desktop, UNO_QUERY_THROW);
    component =
        loader->loadComponentFromURL("private:factory/swriter", "_blank", 0, uno::Sequence<PropertyValue>(hidden, 1));
    Reference<XTextDocument> doc(component, UNO_QUERY_THROW);
    // The form's font everywhere unless a run says otherwise.
    Reference<css::style::XStyleFamiliesSupplier> styles(component, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> paraStyles(styles->getStyleFamilies()->getByName("ParagraphStyles"),
                                                      UNO_QUERY_THROW);
    Reference<XPropertySet> standard(paraStyles->getByName("Standard"), UNO_QUERY_THROW);
    standard->setPropertyValue("CharFontName", uno::Any(OUString("Times New Roman")));
    standard->setPropertyValue("CharHeight", uno::Any(12.0f));

    Reference<css::lang::XMultiServiceFactory> factory(component, UNO_QUERY_THROW);
    Reference<XText> body = doc->getText();
    Reference<XTextCursor> cursor = body->createTextCursor();
    const auto& fonts = model.fonts();
    // first: no block written yet. afterTable: the last block was a table, whose trailing empty
    // paragraph takes the next block. breakNext: the previous paragraph ended in a form feed.
    bool first = true, afterTable = false, plain = true;
    bool breakNext = false;
    for (const ModelBlock& b : model.blocks()) {
      if (b.isTable) {
        // A table goes in front of the paragraph it is inserted at: give it
        // an empty one after the last block. The office keeps an empty
        // paragraph behind every table, where the next block goes.
        cursor->gotoEnd(false);
        if (!first && !afterTable)
          body->insertControlCharacter(up<XTextRange>(cursor), ControlCharacter::PARAGRAPH_BREAK, false);
        // The table is inserted at the cursor, so it goes in front of the paragraph the cursor is
        // in.
        writeTable(factory, body, cursor, b.table, fonts);
        cursor->gotoEnd(false);
        afterTable = true;
      } else {
        cursor->gotoEnd(false);
        if (!first && !afterTable)
          body->insertControlCharacter(up<XTextRange>(cursor), ControlCharacter::PARAGRAPH_BREAK, false);
        // Word's page break before the paragraph mark is the office's break
        // before the next paragraph.
        ModelParagraph p = b.paragraph;
        // A trailing form feed is removed from text and font together, so the two stay the same
        // length. The page break moves to the next paragraph: "A\f" followed by "B" writes "A" and
        // gives "B" a break before it.
        const bool breakAfter = !p.text.empty() && p.text.back() == '\x0C';
        if (breakAfter) {
          p.text.pop_back();
          p.font.pop_back();
        }
        writeRuns(body, cursor, p, fonts, plain);
        // The cursor is still inside the paragraph just written, so BreakType sets that
        // paragraph's break.
        if (p.pageBreakBefore || breakNext)
          Reference<XPropertySet>(cursor, UNO_QUERY_THROW)
              ->setPropertyValue("BreakType", uno::Any(css::style::BreakType_PAGE_BEFORE));
        // The table branch never touches breakNext, so a form feed before a table puts the break
        // on the first paragraph after the table.
        breakNext = breakAfter;
        afterTable = false;
      }
      first = false;
    }
    // Overwrite replaces any file already at the path.
    PropertyValue args[] = {property("FilterName", uno::Any(OUString::createFromAscii(filterFor(path)))),
                            property("Overwrite", uno::Any(true))};
    Reference<css::frame::XStorable>(component, UNO_QUERY_THROW)
        ->storeToURL(utf8ToOUString(fileUrlOf(path)), uno::Sequence<PropertyValue>(args, 2));
    Reference<css::util::XCloseable>(component, UNO_QUERY_THROW)->close(true);
    return {};
  } catch (const uno::Exception& e) {
    why = "cannot build the document: " + oneLine(e.Message);
  } catch (const std::exception& e) {
    why = std::string("cannot build the document: ") + e.what();
  }
  // component may still be empty if loading failed; UNO_QUERY then gives an empty reference, which
  // is() rules out.
  try {
    Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
    if (closeable.is()) closeable->close(true);
  } catch (const uno::Exception&) {
    // The document is given up anyway; the failure told is the one above.
  }
  // Only the first failure's text is reported; a failure while closing is dropped.
  return BuildResult::failure(BuildFailure::Failed, why);
}

}  // namespace

BuildResult writeModelDocument(OfficeWordProcessor& office, const ModelDocument& model, const std::string& path) {
  const auto desktop = desktopOf(office);
  // When no desktop can be obtained, the result is NoOffice with the desktop's own detail, and no
  // document is attempted.
  if (!desktop) return BuildResult::failure(BuildFailure::NoOffice, desktop.detail());
  return buildDocument(*desktop, model, path);
}

}  // namespace prodex::test
