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
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <gtest/gtest.h>

#include <functional>

#include "tests/office/office_fixture.h"
#include "text/cp1251.h"
#include "word/libreoffice/office_document.h"
#include "word/libreoffice/word_text.h"

namespace prodex::test {
namespace {

using namespace office;

struct Special {
  const char* name;
  std::string word;       // cp1251, as Word presents it inside a paragraph
  std::u16string office;  // the office's own text of that paragraph
};

const Special kSpecials[] = {
    {"optional hyphen", "Full ti\x1Ftle:", u"Full ti\u00ADtle:"},
    {"non-breaking hyphen", "ENV\x1EMRA", u"ENV\u2011MRA"},
    {"non-breaking space",
     "23\xA0"
     "900",
     u"23\u00A0"
     "900"},
    {"tab", "Name:\tIvanov", u"Name:\tIvanov"},
    {"manual line break",
     "1\x0B"
     "0",
     u"1\n0"},
    {"manual line break at the end", "last\x0B", u"last\n"},
    {"all of them",
     "a\x1F"
     "b\x1E"
     "c\xA0"
     "d\te\x0B"
     "f",
     u"a\u00ADb\u2011c\u00A0d\te\nf"},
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

std::u16string toU16(const OUString& s) {
  return std::u16string(toView(s));
}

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
          cells->push_back(
              toU16(Reference<css::text::XText>(table->getCellByName(name), UNO_QUERY_THROW)->getString()));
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

// Makes a case's text at the end of a loaded document's body, through UNO.
class CaseMaker {
 public:
  explicit CaseMaker(const Reference<css::lang::XComponent>& component)
      : component_(component),
        factory_(component, UNO_QUERY_THROW),
        body_(Reference<css::text::XTextDocument>(component, UNO_QUERY_THROW)->getText()) {}

  // A new last paragraph; returns where it starts, which text made later
  // at the end does not move.
  Reference<css::text::XTextRange> paragraph(const std::u16string& text) {
    body_->insertControlCharacter(body_->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    body_->insertString(body_->getEnd(), toOUString(text), false);
    Reference<css::text::XParagraphCursor> start(body_->createTextCursorByRange(body_->getEnd()), UNO_QUERY_THROW);
    start->gotoStartOfParagraph(false);
    return start->getStart();
  }
  // The start of the paragraph before the one at start (an empty one's start
  // moves with text made after it).
  Reference<css::text::XTextRange> before(const Reference<css::text::XTextRange>& start) {
    Reference<css::text::XParagraphCursor> at(body_->createTextCursorByRange(start), UNO_QUERY_THROW);
    at->gotoPreviousParagraph(false);
    return at->getStart();
  }
  // The paragraph's properties, to set a break before it.
  Reference<css::beans::XPropertySet> props(const Reference<css::text::XTextRange>& start) {
    return Reference<css::beans::XPropertySet>(body_->createTextCursorByRange(start), UNO_QUERY_THROW);
  }
  // Inserts a content (a note or a comment) at a paragraph's character,
  // over length characters.
  void insert(const char* service, const Reference<css::text::XTextRange>& start, int from, int length = 0) {
    Reference<css::text::XTextCursor> at = body_->createTextCursorByRange(start);
    at->goRight(static_cast<sal_Int16>(from), false);
    at->goRight(static_cast<sal_Int16>(length), true);
    Reference<css::text::XTextContent> content(factory_->createInstance(OUString::createFromAscii(service)),
                                               UNO_QUERY_THROW);
    body_->insertTextContent(up<css::text::XTextRange>(at), content, length > 0);
  }
  // A new last table of one row.
  Reference<css::text::XTextTable> table(int columns) {
    Reference<css::text::XTextTable> table(factory_->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
    table->initialize(1, columns);
    body_->insertTextContent(body_->getEnd(), Reference<css::text::XTextContent>(table.get()), false);
    return table;
  }
  // Records the changes made in edit while it runs, as a reviewer's.
  void underReview(const std::function<void()>& edit) {
    Reference<css::beans::XPropertySet> document(component_, UNO_QUERY_THROW);
    document->setPropertyValue("RecordChanges", uno::Any(true));
    edit();
    document->setPropertyValue("RecordChanges", uno::Any(false));
  }
  const Reference<css::text::XText>& body() const { return body_; }
  const Reference<css::lang::XMultiServiceFactory>& factory() const { return factory_; }

 private:
  Reference<css::lang::XComponent> component_;
  Reference<css::lang::XMultiServiceFactory> factory_;
  Reference<css::text::XText> body_;
};

// One rule of Word's text: what the office holds, made by make (it returns
// the start of the line to read), and Word's text of that line.
struct LineCase {
  const char* name;
  std::function<Reference<css::text::XTextRange>(CaseMaker&)> make;
  int length;  // the line's characters; -1: to the paragraph's end
  std::string word;
};

// An empty paragraph followed by one that starts as set.
std::function<Reference<css::text::XTextRange>(CaseMaker&)> emptyBefore(const char* property, const uno::Any& value) {
  return [=](CaseMaker& m) {
    m.paragraph(u"");
    const auto next = m.paragraph(u"next");
    m.props(next)->setPropertyValue(OUString::createFromAscii(property), value);
    return m.before(next);
  };
}

const LineCase kLineCases[] = {
    {"a line ending its paragraph ends with the mark", [](CaseMaker& m) { return m.paragraph(u"plain"); }, -1,
     "plain\r"},
    {"a line before a manual line break ends with it", [](CaseMaker& m) { return m.paragraph(u"1\n0"); }, 1, "1\x0B"},
    {"the line after a manual line break", [](CaseMaker& m) { return m.paragraph(u"1\n0"); }, -1,
     "1\x0B"
     "0\r"},
    {"a line the paragraph goes on after", [](CaseMaker& m) { return m.paragraph(u"abcd"); }, 2, "ab"},
    {"Word's characters", [](CaseMaker& m) { return m.paragraph(u"a\u00ADb\u2011c\u00A0d\te"); }, -1,
     "a\x1F"
     "b\x1E"
     "c\xA0"
     "d\te\r"},
    {"an empty paragraph before a page break is the break",
     emptyBefore("BreakType", uno::Any(css::style::BreakType_PAGE_BEFORE)), -1, "\x0C\r"},
    {"an empty paragraph before a column break is the break",
     emptyBefore("BreakType", uno::Any(css::style::BreakType_COLUMN_BEFORE)), -1, "\x0E\r"},
    {"an empty paragraph before a new page style is a page break",
     emptyBefore("PageDescName", uno::Any(OUString("Standard"))), -1, "\x0C\r"},
    {"an empty paragraph before an ordinary one", emptyBefore("BreakType", uno::Any(css::style::BreakType_NONE)), -1,
     "\r"},
    {"a paragraph with text before a page break keeps no break",
     [](CaseMaker& m) {
       const auto text = m.paragraph(u"text");
       m.props(m.paragraph(u"next"))->setPropertyValue("BreakType", uno::Any(css::style::BreakType_PAGE_BEFORE));
       return text;
     },
     -1, "text\r"},
    {"the last paragraph, empty", [](CaseMaker& m) { return m.paragraph(u""); }, -1, "\r"},
    {"a footnote's number is left out",
     [](CaseMaker& m) {
       const auto p = m.paragraph(u"A footnote here.");
       m.insert("com.sun.star.text.Footnote", p, 15);
       return p;
     },
     -1, "A footnote here.\r"},
    {"an endnote's number is left out",
     [](CaseMaker& m) {
       const auto p = m.paragraph(u"An endnote.");
       m.insert("com.sun.star.text.Endnote", p, 10);
       return p;
     },
     -1, "An endnote.\r"},
    {"a comment is left out",
     [](CaseMaker& m) {
       const auto p = m.paragraph(u"A comment here.");
       m.insert("com.sun.star.text.textfield.Annotation", p, 9);
       return p;
     },
     -1, "A comment here.\r"},
    {"a comment on words is left out, the words stay",
     [](CaseMaker& m) {
       const auto p = m.paragraph(u"A comment on these words.");
       m.insert("com.sun.star.text.textfield.Annotation", p, 13, 11);
       return p;
     },
     -1, "A comment on these words.\r"},
    {"a line before a manual line break, with a note",
     [](CaseMaker& m) {
       const auto p = m.paragraph(u"1\n0");
       m.insert("com.sun.star.text.Footnote", p, 1);
       return p;
     },
     2, "1\x0B"},
    {"a deletion under review is accepted",
     [](CaseMaker& m) {
       const auto p = m.paragraph(u"kept gone");
       m.underReview([&] {
         Reference<css::text::XTextCursor> gone = m.body()->createTextCursorByRange(p);
         gone->goRight(4, false);
         gone->goRight(5, true);
         gone->setString(OUString());
       });
       return p;
     },
     -1, "kept\r"},
    {"an insertion under review is accepted",
     [](CaseMaker& m) {
       const auto p = m.paragraph(u"kept");
       m.underReview([&] { m.body()->insertString(m.body()->getEnd(), " added", false); });
       return p;
     },
     -1, "kept added\r"},
};

// A cell's rule: the cell as made, and Word's text of it.
struct CellCase {
  const char* name;
  std::function<void(CaseMaker&, const Reference<css::text::XText>& cell)> make;
  std::string word;
};

const CellCase kCellCases[] = {
    {"an empty cell", [](CaseMaker&, const Reference<css::text::XText>&) {}, "\r\x07"},
    {"paragraphs and a manual line break",
     [](CaseMaker&, const Reference<css::text::XText>& cell) {
       cell->setString(toOUString(u"x\u00ADy"));
       cell->insertControlCharacter(cell->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
       cell->insertString(cell->getEnd(), toOUString(u"b\nc"), false);
     },
     "x\x1Fy\rb\x0B"
     "c\r\x07"},
    {"a footnote's number is left out",
     [](CaseMaker& m, const Reference<css::text::XText>& cell) {
       cell->setString("5,000");
       Reference<css::text::XTextContent> note(m.factory()->createInstance("com.sun.star.text.Footnote"),
                                               UNO_QUERY_THROW);
       cell->insertTextContent(cell->getEnd(), note, false);
     },
     "5,000\r\x07"},
    {"a comment is left out",
     [](CaseMaker& m, const Reference<css::text::XText>& cell) {
       cell->setString("Label:");
       Reference<css::text::XTextContent> comment(m.factory()->createInstance("com.sun.star.text.textfield.Annotation"),
                                                  UNO_QUERY_THROW);
       cell->insertTextContent(cell->getEnd(), comment, false);
     },
     "Label:\r\x07"},
};

// Each rule of Word's text on its own: WordText alone reads what the case
// made in the office, a new one for each case (the marks are found once).
TEST_F(TextPresentationTest, WordTextRules) {
  ModelDocument model(file("rules.docx"));
  model.addParagraph("start");
  auto docOpened = sharedOffice().openDocument(writeModel(model, "rules.docx"));
  ASSERT_TRUE(docOpened) << docOpened.detail();
  auto doc = docOpened.take();
  const auto component = dynamic_cast<OfficeDocument&>(*doc).component();
  CaseMaker maker(component);
  CallCounter calls;
  auto reader = [&](DocumentLink& link) {
    link.model = link.queryThrow<css::frame::XModel>(component);
    link.body = link.counted(maker.body());
    link.bodyCompare = link.queryThrow<css::text::XTextRangeCompare>(maker.body());
  };
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    try {
      const Reference<css::text::XTextRange> start = c.make(maker);
      DocumentLink link(calls);
      reader(link);
      WordText text(link);
      text.acceptTrackedChanges();
      const auto line = link.counted(maker.body()->createTextCursorByRange(start));
      const auto paragraph = link.queryThrow<css::text::XParagraphCursor>(line);
      if (c.length < 0)
        paragraph->gotoEndOfParagraph(true);
      else
        line->goRight(static_cast<sal_Int16>(c.length), true);
      EXPECT_EQ(shown(text.lineText(line, paragraph, true, true)), shown(c.word));
    } catch (const uno::Exception& e) {
      ADD_FAILURE() << oneLine(e.Message);
    }
  }
  for (const CellCase& c : kCellCases) {
    SCOPED_TRACE(c.name);
    try {
      const Reference<css::text::XTextTable> table = maker.table(1);
      const Reference<css::table::XCell> cell = table->getCellByName("A1");
      const Reference<css::text::XText> cellText(cell, UNO_QUERY_THROW);
      c.make(maker, cellText);
      DocumentLink link(calls);
      reader(link);
      WordText text(link);
      EXPECT_EQ(shown(text.cellText(cellText, cell)), shown(c.word));
    } catch (const uno::Exception& e) {
      ADD_FAILURE() << oneLine(e.Message);
    }
  }
  sharedOffice().closeDocument(std::move(doc));
}

// Each special character in a body paragraph and in a cell of its own; one
// cell also holds two paragraphs, the second with a manual line break.
TEST_F(TextPresentationTest, WordCharactersInLinesAndCells) {
  const std::string mixedCell =
      "x\x1Fy\rb\x0B"
      "c";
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

    auto docOpened = sharedOffice().openDocument(path);
    ASSERT_TRUE(docOpened) << docOpened.detail();
    auto doc = docOpened.take();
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

// Text the engine types with Word's characters is stored as the office's
// own and reads back as typed.
TEST_F(TextPresentationTest, TypedWordCharactersReadBack) {
  ModelDocument model(file("typed.docx"));
  model.addParagraph("end");
  const std::string path = writeModel(model, "typed.docx");
  auto docOpened = sharedOffice().openDocument(path);
  ASSERT_TRUE(docOpened) << docOpened.detail();
  auto doc = docOpened.take();
  doc->cursorToDocumentStart();
  doc->typeText(
      "Full ti\x1Ftle\x0B"
      "ENV\x1EMRA\n");
  std::vector<std::u16string> paragraphs, cells;
  officeTexts(*doc, &paragraphs, &cells);
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_TRUE(paragraphs[0] == u"Full ti\u00ADtle\nENV\u2011MRA");
  EXPECT_EQ(walkLines(*doc),
            (std::vector<std::string>{shown("Full ti\x1Ftle\x0B"), shown("ENV\x1EMRA\r"), shown("end\r")}));
  sharedOffice().closeDocument(std::move(doc));
}

// A field gives its result; a page or column break stands before the
// paragraph mark of the paragraph it follows, as Word keeps it.
TEST_F(TextPresentationTest, FieldResultsAndBreaks) {
  ModelDocument model(file("breaks source.docx"));
  model.addParagraph("Page ");
  model.addParagraph("before the page break");
  // A paragraph that holds only a page break: the office keeps an empty
  // paragraph and marks the next one.
  model.addParagraph("\x0C");
  model.addParagraph("on the next page");
  // An empty paragraph, a table, then a page break before a paragraph:
  // nothing is carried across the table.
  model.addParagraph("");
  model.addTable({{"cell"}});
  model.addPageBreak();
  model.addParagraph("after the table");
  const std::string source = writeModel(model, "breaks source.docx");
  saveChanged(source,
              [](const Reference<css::lang::XComponent>& component) {
                // The page number after "Page ".
                Reference<css::text::XTextDocument> text(component, UNO_QUERY_THROW);
                Reference<css::lang::XMultiServiceFactory> factory(component, UNO_QUERY_THROW);
                Reference<css::text::XTextContent> field(
                    factory->createInstance("com.sun.star.text.textfield.PageNumber"), UNO_QUERY_THROW);
                Reference<css::beans::XPropertySet>(field, UNO_QUERY_THROW)
                    ->setPropertyValue("SubType", uno::Any(css::text::PageNumberType_CURRENT));
                Reference<css::beans::XPropertySet>(field, UNO_QUERY_THROW)
                    ->setPropertyValue("NumberingType", uno::Any(sal_Int16(4)));  // arabic
                Reference<css::text::XTextCursor> at = text->getText()->createTextCursor();
                at->gotoStart(false);
                at->goRight(5, false);
                text->getText()->insertTextContent(up<css::text::XTextRange>(at), field, false);
              },
              {"breaks.doc", "breaks.docx"});
  // Word's text shows a break only where a break character stands; a
  // paragraph's break before it is layout. A text line never gets one. The
  // office writes a break before an empty paragraph as a break character
  // in the saved file, so Word shows that one too.
  const std::vector<std::string> expected = {
      shown("Page 1\r"), shown("before the page break\r"), shown("\x0C\r"), shown("on the next page\r"), shown("\r"),
      shown("\x0C\r"),   shown("after the table\r")};
  for (const char* name : {"breaks.doc", "breaks.docx"}) {
    SCOPED_TRACE(name);
    auto docOpened = sharedOffice().openDocument(file(name));
    ASSERT_TRUE(docOpened) << docOpened.detail();
    auto doc = docOpened.take();
    EXPECT_EQ(walkLines(*doc), expected);
    EXPECT_EQ(doc->selectionInfo(SelectionInfo::PageCount), 3);
    sharedOffice().closeDocument(std::move(doc));
  }
}

// A footnote's, endnote's or comment's mark takes no part in the text the
// checks compare, measure or find empty: lines and cells read as if the
// marks were not there, read at once and one by one alike.
TEST_F(TextPresentationTest, NoteAndCommentMarks) {
  ModelDocument model(file("marks source.docx"));
  model.addParagraph("A footnote here.");
  model.addParagraph("A comment here.");
  model.addParagraph("A comment on these words.");
  model.addTable({{"5,000", "Label:", "plain"}});
  model.addParagraph("An endnote.");
  const std::string source = writeModel(model, "marks source.docx");
  saveChanged(
      source,
      [](const Reference<css::lang::XComponent>& component) {
        Reference<css::text::XText> body = Reference<css::text::XTextDocument>(component, UNO_QUERY_THROW)->getText();
        Reference<css::lang::XMultiServiceFactory> factory(component, UNO_QUERY_THROW);
        auto add = [&](const Reference<css::text::XText>& text, const Reference<css::text::XTextRange>& at,
                       const char* service, bool absorb) {
          Reference<css::text::XTextContent> content(factory->createInstance(OUString::createFromAscii(service)),
                                                     UNO_QUERY_THROW);
          text->insertTextContent(at, content, absorb);
        };
        // Paragraph p (0-based), characters [from, from + length).
        auto range = [&](int p, int from, int length) {
          Reference<css::text::XTextCursor> c = body->createTextCursor();
          c->gotoStart(false);
          for (int i = 0; i < p; ++i)
            Reference<css::text::XParagraphCursor>(c, UNO_QUERY_THROW)->gotoNextParagraph(false);
          c->goRight(static_cast<sal_Int16>(from), false);
          c->goRight(static_cast<sal_Int16>(length), true);
          return up<css::text::XTextRange>(c);
        };
        add(body, range(0, 15, 0), "com.sun.star.text.Footnote", false);
        add(body, range(1, 9, 0), "com.sun.star.text.textfield.Annotation", false);
        add(body, range(2, 13, 11), "com.sun.star.text.textfield.Annotation", true);
        add(body, range(4, 10, 0), "com.sun.star.text.Endnote", false);
        Reference<css::text::XTextTablesSupplier> tables(component, UNO_QUERY_THROW);
        Reference<css::text::XTextTable> table(
            Reference<css::container::XIndexAccess>(tables->getTextTables(), UNO_QUERY_THROW)->getByIndex(0),
            UNO_QUERY_THROW);
        for (const char* name : {"A1", "B1"}) {
          Reference<css::text::XText> cell(table->getCellByName(OUString::createFromAscii(name)), UNO_QUERY_THROW);
          Reference<css::text::XTextCursor> end = cell->createTextCursor();
          end->gotoEnd(false);
          add(cell, up<css::text::XTextRange>(end),
              name[0] == 'A' ? "com.sun.star.text.Footnote" : "com.sun.star.text.textfield.Annotation", false);
        }
      },
      {"marks.doc", "marks.docx"});
  const std::vector<std::string> lines = {shown("A footnote here.\r"), shown("A comment here.\r"),
                                          shown("A comment on these words.\r"), shown("An endnote.\r")};
  const std::string cells[] = {"5,000\r\x07", "Label:\r\x07", "plain\r\x07"};
  for (const char* name : {"marks.doc", "marks.docx"}) {
    SCOPED_TRACE(name);
    auto docOpened = sharedOffice().openDocument(file(name));
    ASSERT_TRUE(docOpened) << docOpened.detail();
    auto doc = docOpened.take();
    std::vector<std::string> walked = walkLines(*doc);
    // The blank paragraph the office keeps behind a table.
    walked.erase(std::remove(walked.begin(), walked.end(), shown("\r")), walked.end());
    EXPECT_EQ(walked, lines);
    for (int column = 1; column <= 3; ++column) {
      ASSERT_TRUE(doc->selectCell(1, 1, column));
      EXPECT_EQ(shown(doc->selectionText()), shown(cells[column - 1])) << "column " << column;
    }
    sharedOffice().closeDocument(std::move(doc));
  }
}

}  // namespace
}  // namespace prodex::test
