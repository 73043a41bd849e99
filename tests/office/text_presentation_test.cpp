// Word's own characters through the office: written into real .doc and
// .docx files they are held in the office's own form, and the engine reads
// Word's bytes back from lines and cells alike.
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/PageNumberType.hpp>
#include <com/sun/star/text/XTextColumns.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <gtest/gtest.h>

#include "tests/office/office_fixture.h"
#include "word/cp1251.h"
#include "word/libreoffice/office_document.h"

namespace prodex::test {
namespace {

using namespace office;

struct Special {
  const char* name;
  std::string word;      // cp1251, as Word presents it inside a paragraph
  std::u16string office;  // the office's own text of that paragraph
};

const Special kSpecials[] = {
    {"optional hyphen", "Full ti\x1Ftle:", u"Full ti\u00ADtle:"},
    {"non-breaking hyphen", "ENV\x1EMRA", u"ENV\u2011MRA"},
    {"non-breaking space", "23\xA0" "900", u"23\u00A0" "900"},
    {"tab", "Name:\tIvanov", u"Name:\tIvanov"},
    {"manual line break", "1\x0B" "0", u"1\n0"},
    {"manual line break at the end", "last\x0B", u"last\n"},
    {"all of them", "a\x1F" "b\x1E" "c\xA0" "d\te\x0B" "f", u"a\u00ADb\u2011c\u00A0d\te\nf"},
};

// Readable bytes for a failure message.
std::string shown(const std::string& cp1251) {
  std::string out;
  for (unsigned char c : cp1251) {
    if (c < 0x20) {
      out += "<" + std::to_string(c) + ">";
    } else {
      out += cp1251ToUtf8(std::string(1, static_cast<char>(c)));
    }
  }
  return out;
}

std::u16string toU16(const OUString& s) { return std::u16string(toView(s)); }

// The office's own text of every body paragraph and of every cell of the
// first table.
void officeTexts(Document& doc, std::vector<std::u16string>* paragraphs, std::vector<std::u16string>* cells) {
  auto& od = dynamic_cast<OfficeDocument&>(doc);
  Reference<css::text::XTextDocument> text(od.component(), UNO_QUERY_THROW);
  Reference<css::container::XEnumerationAccess> access(text->getText(), UNO_QUERY_THROW);
  Reference<css::container::XEnumeration> e = access->createEnumeration();
  while (e->hasMoreElements()) {
    const uno::Any element = e->nextElement();
    Reference<css::text::XTextTable> table(element, UNO_QUERY);
    if (table.is()) {
      if (cells->empty())
        for (const OUString& name : table->getCellNames())
          cells->push_back(toU16(Reference<css::text::XText>(table->getCellByName(name), UNO_QUERY_THROW)->getString()));
      continue;
    }
    paragraphs->push_back(toU16(Reference<css::text::XTextRange>(element, UNO_QUERY_THROW)->getString()));
  }
}

// Every line outside tables, as the walk reads it.
std::vector<std::string> walkLines(Document& doc) {
  std::vector<std::string> lines;
  doc.cursorToDocumentStart();
  for (bool first = true;; first = false) {
    doc.cursorToLineStart();
    if (!first && !doc.moveDownLine()) break;
    if (lines.size() > 200) break;
    doc.cursorToLineStart();
    if (doc.selectionInfo(SelectionInfo::InTable)) continue;
    doc.selectToLineEnd();
    lines.push_back(shown(doc.selectionText()));
  }
  return lines;
}

class TextPresentationTest : public OfficeTest {};

// Each special character in a body paragraph and in a cell of its own; one
// cell also holds two paragraphs, the second with a manual line break.
TEST_F(TextPresentationTest, WordCharactersInLinesAndCells) {
  const std::string mixedCell = "x\x1Fy\rb\x0B" "c";
  for (const char* name : {"specials.doc", "specials.docx"}) {
    SCOPED_TRACE(name);
    ModelDocument model(file(name));
    Rows rows;
    std::vector<std::string> expectedLines;
    for (const Special& s : kSpecials) {
      model.addParagraph(s.word);
      rows.push_back({s.word});
      // A manual line break ends a line and is read with it.
      size_t start = 0;
      for (size_t at; (at = s.word.find('\x0B', start)) != std::string::npos; start = at + 1)
        expectedLines.push_back(shown(s.word.substr(start, at + 1 - start)));
      expectedLines.push_back(shown(s.word.substr(start) + "\r"));
    }
    rows.push_back({mixedCell});
    model.addTable(rows);
    model.addParagraph("end");
    expectedLines.push_back(shown("end\r"));
    const std::string path = writeModel(model, name);

    std::string why;
    auto doc = sharedOffice().openDocument(path, &why);
    ASSERT_TRUE(doc) << why;
    std::vector<std::u16string> paragraphs, cells;
    officeTexts(*doc, &paragraphs, &cells);
    ASSERT_GE(paragraphs.size(), std::size(kSpecials));
    ASSERT_EQ(cells.size(), std::size(kSpecials) + 1);
    for (size_t i = 0; i < std::size(kSpecials); ++i) {
      SCOPED_TRACE(kSpecials[i].name);
      EXPECT_TRUE(paragraphs[i] == kSpecials[i].office) << "the office holds its own characters";
      EXPECT_TRUE(cells[i] == kSpecials[i].office);
    }
    EXPECT_EQ(walkLines(*doc), expectedLines);
    // Cells in an order that reads the table at once first, then on their own.
    for (int row = static_cast<int>(rows.size()); row >= 1; --row) {
      SCOPED_TRACE("row " + std::to_string(row));
      ASSERT_TRUE(doc->selectCell(1, row, 1));
      EXPECT_EQ(shown(doc->selectionText()), shown(rows[row - 1][0] + "\r\x07"));
    }
    sharedOffice().closeDocument(std::move(doc));
  }
}

// A field gives its result; a page or column break stands before the
// paragraph mark of the paragraph it follows, as Word keeps it.
TEST_F(TextPresentationTest, FieldResultsAndBreaks) {
  ModelDocument model(file("breaks source.docx"));
  model.addParagraph("Page ");
  model.addParagraph("before the page break\x0C");
  model.addParagraph("on the next page");
  model.addParagraph("in the second column");
  const std::string source = writeModel(model, "breaks source.docx");
  saveChanged(
      source,
      [](const Reference<css::lang::XComponent>& component) {
        // The page number after "Page ", and a column break in two
        // columns: the formats drop one without columns.
        Reference<css::text::XTextDocument> text(component, UNO_QUERY_THROW);
        Reference<css::lang::XMultiServiceFactory> factory(component, UNO_QUERY_THROW);
        Reference<css::text::XTextContent> field(factory->createInstance("com.sun.star.text.textfield.PageNumber"),
                                                 UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet>(field, UNO_QUERY_THROW)
            ->setPropertyValue("SubType", uno::Any(css::text::PageNumberType_CURRENT));
        Reference<css::beans::XPropertySet>(field, UNO_QUERY_THROW)
            ->setPropertyValue("NumberingType", uno::Any(sal_Int16(4)));  // arabic
        Reference<css::text::XTextCursor> at = text->getText()->createTextCursor();
        at->gotoStart(false);
        at->goRight(5, false);
        text->getText()->insertTextContent(up<css::text::XTextRange>(at), field, false);
        Reference<css::style::XStyleFamiliesSupplier> styles(component, UNO_QUERY_THROW);
        Reference<css::container::XNameAccess> pages(styles->getStyleFamilies()->getByName("PageStyles"),
                                                     UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> page(pages->getByName("Standard"), UNO_QUERY_THROW);
        Reference<css::text::XTextColumns> columns(page->getPropertyValue("TextColumns"), UNO_QUERY_THROW);
        columns->setColumnCount(2);
        page->setPropertyValue("TextColumns", uno::Any(columns));
        at->gotoEnd(false);
        Reference<css::beans::XPropertySet>(at, UNO_QUERY_THROW)
            ->setPropertyValue("BreakType", uno::Any(css::style::BreakType_COLUMN_BEFORE));
      },
      {"breaks.doc", "breaks.docx"});
  const std::vector<std::string> expected = {shown("Page 1\r"), shown("before the page break\x0C\r"),
                                             shown("on the next page\x0E\r"), shown("in the second column\r")};
  for (const char* name : {"breaks.doc", "breaks.docx"}) {
    SCOPED_TRACE(name);
    std::string why;
    auto doc = sharedOffice().openDocument(file(name), &why);
    ASSERT_TRUE(doc) << why;
    EXPECT_EQ(walkLines(*doc), expected);
    EXPECT_EQ(doc->selectionInfo(SelectionInfo::PageCount), 2);
    sharedOffice().closeDocument(std::move(doc));
  }
}

}  // namespace
}  // namespace prodex::test
