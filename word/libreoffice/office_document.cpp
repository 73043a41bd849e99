#include "word/libreoffice/office_document.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/DateTime.hpp>

#include <rtl/ustrbuf.hxx>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "word/libreoffice/office.h"
#include "word/libreoffice/office_process.h"
#include "word/libreoffice/package_mark.h"
#include "word/libreoffice/stored_file.h"

namespace prodex::office {

using namespace css::text;
using css::beans::XPropertySet;
using css::beans::XPropertyState;

// A call the office fails (a UNO exception: a document or an office gone, a
// property refused) leaves the engine with "" / 0 / false, never an
// exception, as Word's own failing calls do; the run goes on. Anything else
// is a fault of ours and goes up.
#define GUARD(fallback)           \
  catch (const uno::Exception&) { \
    return fallback;              \
  }

namespace {

constexpr long kMaxLines = 200000;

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

// The local time now, as the office dates a comment.
css::util::DateTime nowAsDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  css::util::DateTime d;
  d.Year = static_cast<sal_Int16>(local.tm_year + 1900);
  d.Month = static_cast<sal_uInt16>(local.tm_mon + 1);
  d.Day = static_cast<sal_uInt16>(local.tm_mday);
  d.Hours = static_cast<sal_uInt16>(local.tm_hour);
  d.Minutes = static_cast<sal_uInt16>(local.tm_min);
  d.Seconds = static_cast<sal_uInt16>(std::min(local.tm_sec, 59));
  return d;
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

OfficeDocument::OfficeDocument(const Reference<css::lang::XComponent>& component, CallCounter& calls, bool canStore)
    : calls_(calls), component_(component), canStore_(canStore) {
  try {
    model_.set(component, UNO_QUERY_THROW);
    Reference<XTextDocument> text(component, UNO_QUERY_THROW);
    body_ = text->getText();
    bodyCompare_.set(body_, UNO_QUERY_THROW);
    Reference<css::frame::XController> controller = model_->getCurrentController();
    controllerProps_.set(controller, UNO_QUERY_THROW);
    Reference<XTextViewCursorSupplier> supplier(controller, UNO_QUERY_THROW);
    cursor_ = supplier->getViewCursor();
    lineCursor_.set(cursor_, UNO_QUERY_THROW);
    viewCursor_.set(cursor_, UNO_QUERY_THROW);
    pageCursor_.set(cursor_, UNO_QUERY_THROW);
    cursorProps_.set(cursor_, UNO_QUERY_THROW);
    calls_.add(12);
    // No repainting while we walk and mark.
    model_->lockControllers();
    calls_.add();
    ready_ = true;
  } catch (const uno::Exception&) {
    ready_ = false;
  }
}

void OfficeDocument::enter(Mode mode) {
  if (mode != Mode::Caret) lineStartPending_ = false;
  selectionProps_.clear();
  selectionState_.clear();
  selectionPara_.clear();
  mode_ = mode;
  atLineStart_ = false;
  rangeFromLineStart_ = false;
  rangeToLineEnd_ = false;
  selection_.clear();
  selectionText_.reset();
}

void OfficeDocument::moved() {
  lineStartPending_ = false;
  atLineStart_ = false;
  page_.reset();
  inTable_.reset();
  cursorInCell_ = false;
}

void OfficeDocument::textChanged() {
  for (auto& t : tables_) {
    t.dataRead = false;
    t.texts.clear();
    t.fontRead = false;
    t.font.reset();
  }
  bodyEnd_.clear();
  bodyStart_.clear();
  pageCount_ = 0;
}

void OfficeDocument::placeCursorInCell() {
  if (mode_ != Mode::Cell || cursorInCell_) return;
  Reference<XText> text = selectedCellText();
  if (!text.is()) return;
  cursor_->gotoRange(text->getStart(), false);
  calls_.add(2);
  moved();
  cursorInCell_ = true;
}

bool OfficeDocument::moveLine(bool down) {
  try {
    if (mode_ == Mode::Cell) {
      placeCursorInCell();
      enter(Mode::Caret);
    } else if (mode_ == Mode::Range) {
      cursor_->collapseToStart();
      calls_.add();
      enter(Mode::Caret);
    }
    // goDown answers true even on the last line, and the view's position
    // is not kept up to date under locked controllers: at the end of the
    // body text the cursor has not moved.
    const bool went = down ? viewCursor_->goDown(1, false) : viewCursor_->goUp(1, false);
    calls_.add();
    moved();
    Reference<XTextTable> table;
    cursorProps_->getPropertyValue("TextTable") >>= table;
    calls_.add();
    inTable_ = table.is() ? 1 : 0;
    bool didMove = went;
    // The end can only be on the last page; the page is asked for next anyway.
    bool mayBeEnd = true;
    if (went && !table.is() && pageCount_ > 0) {
      page_ = pageCursor_->getPage();
      calls_.add();
      mayBeEnd = *page_ >= pageCount_;
    }
    if (went && !table.is() && !mayBeEnd) {
      atBodyEdge_ = 0;
    } else if (went && !table.is()) {
      if (!bodyEnd_.is() || !bodyStart_.is()) {
        bodyEnd_ = body_->getEnd();
        bodyStart_ = body_->getStart();
        calls_.add(2);
      }
      try {
        const sal_Int16 where = down ? bodyCompare_->compareRegionEnds(up<XTextRange>(cursor_), bodyEnd_)
                                     : bodyCompare_->compareRegionStarts(up<XTextRange>(cursor_), bodyStart_);
        calls_.add();
        // From the last line goDown goes to its end; onto an empty last
        // line it goes to that line's start, which is also the end.
        if (where == 0) {
          if (atBodyEdge_ == (down ? 1 : -1)) {
            didMove = false;
          } else if (down) {
            didMove = lineCursor_->isAtStartOfLine();
            calls_.add();
          }
        }
        atBodyEdge_ = where == 0 ? (down ? 1 : -1) : 0;
      } catch (const uno::Exception&) {
        calls_.add();
        atBodyEdge_ = 0;  // in a frame or another text: it moved
      }
    } else {
      atBodyEdge_ = 0;
    }
    // A cursor that never stops is held here rather than walking forever.
    if (didMove && down && ++movesDown_ > kMaxLines) didMove = false;
    if (didMove) lineNumber_ += down ? 1 : -1;
    if (lineNumber_ < 1) lineNumber_ = 1;
    return didMove;
  }
  GUARD(false)
}

bool OfficeDocument::moveUpLine() {
  return moveLine(false);
}
bool OfficeDocument::moveDownLine() {
  return moveLine(true);
}

void OfficeDocument::cursorToLineStart() {
  try {
    if (mode_ == Mode::Cell) {
      placeCursorInCell();
      enter(Mode::Caret);
      atLineStart_ = true;
      return;
    }
    // A line's end is also the next line's start: from a selected line go
    // back by its start, or the next line would be taken.
    if (mode_ == Mode::Range) {
      cursor_->collapseToStart();
      calls_.add();
      const bool known = rangeFromLineStart_;
      enter(Mode::Caret);
      atLineStart_ = known;
    }
    if (!atLineStart_) {
      // On a table line the walk only moves on: the start is taken when
      // something needs it.
      if (inTable_ && *inTable_ == 1) {
        lineStartPending_ = true;
        return;
      }
      lineCursor_->gotoStartOfLine(false);
      calls_.add();
    }
    enter(Mode::Caret);
    atLineStart_ = true;
  } catch (const uno::Exception&) {
  }
}

void OfficeDocument::takePendingLineStart() {
  if (!lineStartPending_) return;
  lineStartPending_ = false;
  if (mode_ != Mode::Caret) return;
  lineCursor_->gotoStartOfLine(false);
  calls_.add();
  atLineStart_ = true;
}

void OfficeDocument::cursorToDocumentStart() {
  try {
    enter(Mode::Caret);
    pageCursor_->jumpToFirstPage();
    pageCursor_->jumpToStartOfPage();
    calls_.add(2);
    moved();
    lineNumber_ = 1;
  } catch (const uno::Exception&) {
  }
}

void OfficeDocument::selectToLineEnd() {
  if (mode_ == Mode::Cell) return;
  try {
    takePendingLineStart();
    const bool fromStart = mode_ == Mode::Caret && atLineStart_;
    lineCursor_->gotoEndOfLine(true);
    calls_.add();
    enter(Mode::Range);
    rangeFromLineStart_ = fromStart;
    rangeToLineEnd_ = true;
  } catch (const uno::Exception&) {
  }
}

// A model cursor over the view cursor's selection: the view cursor's own
// text is empty inside cells and under locked controllers.
Reference<XTextCursor> OfficeDocument::selectionCursor() {
  if (selection_.is()) return selection_;
  selectionProps_.clear();
  selectionState_.clear();
  selectionPara_.clear();
  if (mode_ == Mode::Cell) {
    Reference<XText> text = selectedCellText();
    if (!text.is()) return {};
    selection_ = text->createTextCursorByRange(up<XTextRange>(text));
    calls_.add();
    return selection_;
  }
  // In the body one model cursor serves every line: no new remote object
  // and no new interface queries per line.
  if (inTable_ && *inTable_ == 0) {
    try {
      if (!bodyCursor_.is()) {
        bodyCursor_ = body_->createTextCursor();
        bodyProps_.set(bodyCursor_, UNO_QUERY_THROW);
        bodyState_.set(bodyCursor_, UNO_QUERY_THROW);
        bodyPara_.set(bodyCursor_, UNO_QUERY_THROW);
        calls_.add(4);
      }
      bodyCursor_->gotoRange(up<XTextRange>(cursor_), false);
      calls_.add();
      selection_ = bodyCursor_;
      selectionProps_ = bodyProps_;
      selectionState_ = bodyState_;
      selectionPara_ = bodyPara_;
      return selection_;
    } catch (const uno::Exception&) {
      calls_.add();
    }
  }
  Reference<XText> text = cursor_->getText();
  selection_ = text->createTextCursorByRange(up<XTextRange>(cursor_));
  calls_.add(2);
  return selection_;
}

Reference<XPropertySet> OfficeDocument::selectionProps() {
  if (!selectionCursor().is()) return {};
  if (!selectionProps_.is()) {
    selectionProps_.set(selection_, UNO_QUERY);
    calls_.add();
  }
  return selectionProps_;
}

Reference<XPropertyState> OfficeDocument::selectionState() {
  if (!selectionCursor().is()) return {};
  if (!selectionState_.is()) {
    selectionState_.set(selection_, UNO_QUERY);
    calls_.add();
  }
  return selectionState_;
}

std::string OfficeDocument::selectionText() {
  if (selectionText_) return *selectionText_;
  try {
    if (mode_ == Mode::Cell) {
      Table* t = tableAt(cellTable_);
      if (t && t->dataRead && cellRow_ <= static_cast<int>(t->texts.size()) &&
          cellColumn_ <= static_cast<int>(t->texts[cellRow_ - 1].size()) && t->texts[cellRow_ - 1][cellColumn_ - 1]) {
        selectionText_ = *t->texts[cellRow_ - 1][cellColumn_ - 1] + "\r\x07";
        return *selectionText_;
      }
      Reference<XText> text = selectedCellText();
      if (!text.is()) return {};
      selectionText_ = paragraphsText(text, cellHoldsMark(selectedCell())) + "\x07";
      return *selectionText_;
    }
    if (mode_ == Mode::Caret) return {};
    Reference<XTextCursor> c = selectionCursor();
    if (!c.is()) return {};
    if (!selectionPara_.is()) {
      selectionPara_.set(c, UNO_QUERY);
      calls_.add();
    }
    const bool paragraphEnd = selectionPara_.is() && selectionPara_->isEndOfParagraph();
    calls_.add();
    // Word's line ends with the manual line break that ends it, as a
    // paragraph's last line ends with the paragraph mark; the office's
    // line stops before it.
    bool breakMayFollow = false;
    if (rangeToLineEnd_ && !paragraphEnd) {
      breakMayFollow = c->goRight(1, true);
      calls_.add();
    }
    OUString s = lineString(c);
    if (breakMayFollow && !s.endsWith("\n")) {
      c->goLeft(1, true);
      calls_.add();
      s = s.copy(0, std::max<sal_Int32>(0, s.getLength() - 1));
    }
    std::string text = wordText(s);
    if (paragraphEnd) text += (text.empty() ? breakAfterEmptyParagraph(c) : std::string()) + '\r';
    selectionText_ = text;
    return text;
  }
  GUARD(std::string())
}

// Word's text holds a page or section break as a character where it
// stands; the office keeps neither but marks the next paragraph. A
// paragraph that holds nothing but the break comes back empty, followed by
// the marked one: only such a paragraph shows the break. A paragraph's own
// "page break before" is layout, and nothing is carried across a table.
std::string OfficeDocument::breakAfterEmptyParagraph(const Reference<XTextCursor>& line) {
  if (line.get() != bodyCursor_.get() || !selectionPara_->isStartOfParagraph()) return {};
  if (!probe_.is()) {
    probe_ = body_->createTextCursor();
    probeProps_.set(probe_, UNO_QUERY_THROW);
    calls_.add(2);
  }
  probe_->gotoRange(line->getEnd(), false);
  // From a paragraph's end one step right is the next paragraph's start,
  // or a cell of the table that follows.
  const bool next = probe_->goRight(1, false);
  calls_.add(3);
  if (!next) return {};
  static const OUString names[] = {"TextTable", "BreakType", "PageDescName"};
  const uno::Sequence<uno::Any> values = probeProps_->getPropertyValues(uno::Sequence<OUString>(names, 3));
  calls_.add();
  Reference<XTextTable> table;
  css::style::BreakType type = css::style::BreakType_NONE;
  OUString pageStyle;
  if (values.getLength() == 3) {
    values[0] >>= table;
    values[1] >>= type;
    values[2] >>= pageStyle;
  }
  if (table.is()) return {};
  if (type == css::style::BreakType_PAGE_BEFORE || type == css::style::BreakType_PAGE_BOTH || !pageStyle.isEmpty())
    return "\x0C";
  if (type == css::style::BreakType_COLUMN_BEFORE || type == css::style::BreakType_COLUMN_BOTH) return "\x0E";
  return {};
}

// The paragraphs of a cell as Word gives them, each ending in its mark; a
// table inside gives its cells, each ending in CR and chr(7), and each
// row's end the same.
std::string OfficeDocument::paragraphsText(const Reference<XText>& text, bool withMarks) {
  std::string out;
  Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY_THROW);
  Reference<css::container::XEnumeration> paragraphs = access->createEnumeration();
  calls_.add(2);
  while (paragraphs->hasMoreElements()) {
    const uno::Any element = paragraphs->nextElement();
    calls_.add(2);
    Reference<XTextRange> paragraph(element, UNO_QUERY);
    calls_.add();
    if (paragraph.is()) {
      out += wordText(paragraphString(paragraph, withMarks)) + '\r';
      continue;
    }
    Reference<css::sheet::XCellRangeData> nested(element, UNO_QUERY);
    calls_.add();
    if (!nested.is()) continue;
    for (const auto& row : nested->getDataArray()) {
      for (const auto& value : row) {
        OUString cell;
        value >>= cell;
        out += wordText(cell) + "\r\x07";
      }
      out += "\r\x07";
    }
    calls_.add();
  }
  return out;
}

// The office's text of a paragraph. Where it holds a note's reference or
// a comment, those take no part in the text the checks compare, measure or
// find empty: the office's note number is left out, as the comment is.
OUString OfficeDocument::paragraphString(const Reference<XTextRange>& paragraph, bool withMarks) {
  calls_.add();
  if (!withMarks) return paragraph->getString();
  rtl::OUStringBuffer out;
  Reference<css::container::XEnumeration> portions =
      Reference<css::container::XEnumerationAccess>(paragraph, UNO_QUERY_THROW)->createEnumeration();
  calls_.add();
  while (portions->hasMoreElements()) {
    Reference<XPropertySet> portion(portions->nextElement(), UNO_QUERY_THROW);
    OUString type;
    portion->getPropertyValue("TextPortionType") >>= type;
    calls_.add(4);
    if (type != "Footnote" && type != "AnnotationEnd" && type != "Annotation") {
      out.append(Reference<XTextRange>(portion, UNO_QUERY_THROW)->getString());
      calls_.add(2);
    }
  }
  return out.makeStringAndClear();
}

// The part of one paragraph a line cursor covers: its paragraph enumeration
// gives that part only.
OUString OfficeDocument::lineString(const Reference<XTextCursor>& line) {
  if (!lineHoldsMark(line)) {
    calls_.add();
    return line->getString();
  }
  rtl::OUStringBuffer out;
  Reference<css::container::XEnumeration> paragraphs =
      Reference<css::container::XEnumerationAccess>(line, UNO_QUERY_THROW)->createEnumeration();
  calls_.add(2);
  while (paragraphs->hasMoreElements()) {
    Reference<XTextRange> paragraph(paragraphs->nextElement(), UNO_QUERY);
    calls_.add(3);
    if (paragraph.is()) out.append(paragraphString(paragraph, true));
  }
  return out.makeStringAndClear();
}

// Footnotes, endnotes and comments, found once: most documents have none,
// and only text that holds one is read part by part.
void OfficeDocument::findMarks() {
  if (marksRead_) return;
  marksRead_ = true;
  std::vector<Reference<XTextRange>> anchors;
  auto addNotes = [&](const Reference<css::container::XIndexAccess>& notes) {
    const sal_Int32 n = notes.is() ? notes->getCount() : 0;
    calls_.add();
    for (sal_Int32 i = 0; i < n; ++i) {
      Reference<XTextContent> note(notes->getByIndex(i), UNO_QUERY);
      calls_.add(2);
      if (note.is()) {
        anchors.push_back(note->getAnchor());
        calls_.add();
      }
    }
  };
  Reference<XFootnotesSupplier> footnotes(model_, UNO_QUERY);
  Reference<XEndnotesSupplier> endnotes(model_, UNO_QUERY);
  calls_.add(2);
  if (footnotes.is()) addNotes(footnotes->getFootnotes());
  if (endnotes.is()) addNotes(endnotes->getEndnotes());
  calls_.add(2);
  Reference<XTextFieldsSupplier> fields(model_, UNO_QUERY);
  calls_.add();
  if (fields.is()) {
    Reference<css::container::XEnumeration> e = fields->getTextFields()->createEnumeration();
    calls_.add(2);
    while (e->hasMoreElements()) {
      Reference<css::lang::XServiceInfo> field(e->nextElement(), UNO_QUERY);
      calls_.add(3);
      if (!field.is() || !field->supportsService("com.sun.star.text.textfield.Annotation")) continue;
      calls_.add();
      Reference<XTextRange> anchor = Reference<XTextContent>(field, UNO_QUERY_THROW)->getAnchor();
      calls_.add(2);
      // The mark follows the commented text.
      anchors.push_back(anchor->getString().isEmpty() ? anchor : anchor->getEnd());
      calls_.add(2);
    }
  }
  for (const auto& anchor : anchors) {
    if (anchor->getText() == body_) {
      bodyMarks_.push_back(anchor);
      calls_.add(3);
      continue;
    }
    calls_.add(3);
    Reference<XPropertySet> props(anchor, UNO_QUERY);
    CellMark mark;
    if (props.is()) {
      props->getPropertyValue("Cell") >>= mark.cell;
      props->getPropertyValue("TextTable") >>= mark.table;
      calls_.add(3);
    }
    // Marks in headers, frames or notes: the walk never reads those.
    if (!mark.cell.is() || !mark.table.is()) continue;
    Reference<XPropertySet>(mark.cell, UNO_QUERY_THROW)->getPropertyValue("CellName") >>= mark.name;
    calls_.add(2);
    cellMarks_.push_back(std::move(mark));
  }
  std::stable_sort(bodyMarks_.begin(), bodyMarks_.end(), [this](const auto& a, const auto& b) {
    calls_.add();
    return bodyCompare_->compareRegionStarts(a, b) > 0;
  });
}

bool OfficeDocument::lineHoldsMark(const Reference<XTextCursor>& line) {
  findMarks();
  if (bodyMarks_.empty() || line.get() != bodyCursor_.get()) return false;
  const Reference<XTextRange> range = up<XTextRange>(line);
  // The first mark not before the line's start, then whether it is within.
  const auto first = std::partition_point(bodyMarks_.begin(), bodyMarks_.end(), [&](const auto& mark) {
    calls_.add();
    return bodyCompare_->compareRegionStarts(mark, range) > 0;
  });
  if (first == bodyMarks_.end()) return false;
  calls_.add();
  return bodyCompare_->compareRegionEnds(*first, range) >= 0;
}

bool OfficeDocument::cellHoldsMark(const Reference<css::table::XCell>& cell) {
  findMarks();
  for (const CellMark& mark : cellMarks_) {
    calls_.add();
    if (mark.cell == cell) return true;
  }
  return false;
}

int OfficeDocument::selectionInfo(SelectionInfo what) {
  try {
    switch (what) {
      case SelectionInfo::PageNumber:
        if (!page_) {
          placeCursorInCell();
          page_ = pageCursor_->getPage();
          calls_.add();
        }
        return *page_;
      case SelectionInfo::PageCount: {
        sal_Int32 n = 0;
        controllerProps_->getPropertyValue("PageCount") >>= n;
        calls_.add();
        pageCount_ = n;
        return n;
      }
      case SelectionInfo::LineNumber: return lineNumber_;
      case SelectionInfo::InTable:
        if (mode_ == Mode::Cell) return 1;
        if (!inTable_) {
          Reference<XTextTable> table;
          cursorProps_->getPropertyValue("TextTable") >>= table;
          calls_.add();
          inTable_ = table.is() ? 1 : 0;
        }
        return *inTable_;
    }
    return 0;
  }
  GUARD(0)
}

void OfficeDocument::splitTableAtCursor() {
  try {
    takePendingLineStart();
    placeCursorInCell();
    Reference<XTextTable> table;
    cursorProps_->getPropertyValue("TextTable") >>= table;
    Reference<XPropertySet> cell;
    cursorProps_->getPropertyValue("Cell") >>= cell;
    calls_.add(2);
    if (!table.is() || !cell.is()) return;
    OUString name;
    cell->getPropertyValue("CellName") >>= name;
    calls_.add();
    // Only a first row has room above it; the engine asks for nothing else.
    sal_Int32 i = 0;
    while (i < name.getLength() && ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'))) ++i;
    sal_Int32 j = i;
    while (j < name.getLength() && name[j] >= '0' && name[j] <= '9') ++j;
    if (name.copy(i, j - i) != "1") return;
    Reference<css::lang::XMultiServiceFactory> factory(model_, UNO_QUERY_THROW);
    Reference<XTextContent> para(factory->createInstance("com.sun.star.text.Paragraph"), UNO_QUERY_THROW);
    Reference<XRelativeTextContentInsert> insert(body_, UNO_QUERY_THROW);
    // Deprecated in the SDK but the only way in front of a table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    insert->insertTextContentBefore(para, Reference<XTextContent>(table.get()));
#pragma GCC diagnostic pop
    calls_.add(5);
    // The new paragraph is the line above the table's first row (the
    // paragraph object itself stays unattached).
    enter(Mode::Caret);
    viewCursor_->goUp(1, false);
    lineCursor_->gotoStartOfLine(false);
    calls_.add(2);
    moved();
    textChanged();
  } catch (const uno::Exception&) {
  }
}

void OfficeDocument::highlightSelection(int colourIndex) {
  if (mode_ == Mode::Caret) return;
  try {
    Reference<XPropertySet> props = selectionProps();
    if (!props.is()) return;
    props->setPropertyValue("CharHighlight", uno::Any(highlightColourOf(colourIndex)));
    calls_.add();
  } catch (const uno::Exception&) {
  }
}

// The font of a whole table in four calls. The office merges the fonts of
// every paragraph of the selected cells: a name other than the document's
// default comes only from a font every one of them has. Mixed fonts give
// "" or that default, and then each cell is asked.
std::optional<std::string> OfficeDocument::tableFont(Table& t) {
  if (t.fontRead) return t.font;
  t.fontRead = true;
  try {
    if (!defaultFont_) {
      if (!cursorState_.is()) {
        cursorState_.set(cursor_, UNO_QUERY_THROW);
        calls_.add();
      }
      OUString name;
      cursorState_->getPropertyDefault("CharFontName") >>= name;
      calls_.add();
      defaultFont_ = ouStringToCp1251(name);
    }
    const uno::Sequence<OUString> names = cellNames(t);
    if (names.getLength() == 0) return {};
    Reference<XTextTableCursor> all = t.table->createCursorByCellName(names[0]);
    all->gotoEnd(true);
    OUString name;
    Reference<XPropertySet>(all, UNO_QUERY_THROW)->getPropertyValue("CharFontName") >>= name;
    calls_.add(4);
    const std::string font = ouStringToCp1251(name);
    if (!font.empty() && font != *defaultFont_) t.font = font;
  } catch (const uno::Exception&) {
    t.font.reset();
  }
  return t.font;
}

std::string OfficeDocument::selectionFontName() {
  if (mode_ == Mode::Cell) {
    if (Table* t = tableAt(cellTable_)) {
      if (auto font = tableFont(*t)) return *font;
    }
  }
  try {
    Reference<XPropertySet> props;
    Reference<XPropertyState> state;
    if (mode_ == Mode::Cell) {
      // The view cursor takes the whole cell: no new object in the office.
      Reference<XText> text = selectedCellText();
      if (!text.is()) return {};
      cursor_->gotoRange(up<XTextRange>(text), false);
      calls_.add();
      moved();
      if (!cursorState_.is()) {
        cursorState_.set(cursor_, UNO_QUERY);
        calls_.add();
      }
      props = cursorProps_;
      state = cursorState_;
    } else if (mode_ == Mode::Caret) {
      takePendingLineStart();
      props = cursorProps_;
      if (!cursorState_.is()) {
        cursorState_.set(cursor_, UNO_QUERY);
        calls_.add();
      }
      state = cursorState_;
    } else {
      props = selectionProps();
      state = selectionState();
    }
    if (!props.is() || !state.is()) return {};
    // A name other than the default can only be the one font of the whole
    // selection (see tableFont); otherwise the state tells mixed from default.
    OUString name;
    props->getPropertyValue("CharFontName") >>= name;
    calls_.add();
    std::string font = ouStringToCp1251(name);
    if (!defaultFont_) {
      OUString fallback;
      state->getPropertyDefault("CharFontName") >>= fallback;
      calls_.add();
      defaultFont_ = ouStringToCp1251(fallback);
    }
    if (!font.empty() && font != *defaultFont_) return font;
    calls_.add();
    if (state->getPropertyState("CharFontName") == css::beans::PropertyState_AMBIGUOUS_VALUE) return {};
    if (font.empty()) {
      props->getPropertyValue("CharFontName") >>= name;
      calls_.add();
      font = ouStringToCp1251(name);
    }
    return font;
  }
  GUARD(std::string())
}

void OfficeDocument::setSelectionFontColour(int colour) {
  if (mode_ == Mode::Caret) return;
  try {
    Reference<XPropertySet> props = selectionProps();
    if (!props.is()) return;
    props->setPropertyValue("CharColor", uno::Any(officeColour(colour)));
    calls_.add();
  } catch (const uno::Exception&) {
  }
}

void OfficeDocument::setCellShading(int colour, bool /*resetTexture: the office has no texture under a colour*/) {
  try {
    Reference<XPropertySet> cell;
    if (mode_ == Mode::Cell) {
      cell.set(selectedCell(), UNO_QUERY);
    } else {
      cursorProps_->getPropertyValue("Cell") >>= cell;
    }
    calls_.add(2);
    if (!cell.is()) return;
    cell->setPropertyValue("BackColor", uno::Any(officeColour(colour)));
    cell->setPropertyValue("BackTransparent", uno::Any(false));
    calls_.add(2);
  } catch (const uno::Exception&) {
  }
}

bool OfficeDocument::ensureTables() {
  if (tablesRead_) return true;
  try {
    Reference<XTextTablesSupplier> supplier(model_, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> all(supplier->getTextTables(), UNO_QUERY_THROW);
    const sal_Int32 n = all->getCount();
    calls_.add(4);
    struct Found {
      Reference<XTextTable> table;
      Reference<XTextRange> anchor;
    };
    std::vector<Found> found;
    for (sal_Int32 i = 0; i < n; ++i) {
      Reference<XTextTable> table(all->getByIndex(i), UNO_QUERY);
      if (!table.is()) continue;
      Reference<XTextRange> anchor = table->getAnchor();
      calls_.add(3);
      // Word counts only the tables of the body, not those nested in cells
      // or standing in frames, headers and footers: only those compare with
      // the body text.
      try {
        bodyCompare_->compareRegionStarts(anchor, anchor);
        calls_.add();
      } catch (const uno::Exception&) {
        calls_.add();
        continue;
      }
      found.push_back({table, anchor});
    }
    // The office lists tables in the order they were made, Word in document order.
    std::stable_sort(found.begin(), found.end(), [this](const Found& a, const Found& b) {
      try {
        calls_.add();
        return bodyCompare_->compareRegionStarts(a.anchor, b.anchor) > 0;
      } catch (const uno::Exception&) {
        return false;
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
  }
  GUARD(false)
}

OfficeDocument::Table* OfficeDocument::tableAt(int number) {
  if (!ensureTables() || number < 1 || number > static_cast<int>(tables_.size())) return nullptr;
  return &tables_[number - 1];
}

// All cell texts of a table in one call. A table whose rows differ in
// their number of cells refuses that: it is read in blocks of rows that
// agree, and a table with split cells cell by cell.
void OfficeDocument::readTableData(Table& t) {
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
    findMarks();
    for (const CellMark& mark : cellMarks_) {
      calls_.add();
      if (mark.table != t.table || mark.name.indexOf('.') >= 0) continue;
      const int column = columnOfName(mark.name);
      const int row = rowOfName(mark.name);
      if (row >= 1 && row <= static_cast<int>(t.texts.size()) && column >= 1 &&
          column <= static_cast<int>(t.texts[row - 1].size()))
        t.texts[row - 1][column - 1].reset();
    }
  };
  try {
    Reference<css::sheet::XCellRangeData> data(t.table, UNO_QUERY);
    calls_.add();
    if (data.is()) {
      append(data->getDataArray());
      calls_.add();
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
    Reference<css::table::XCellRange> range(t.table, UNO_QUERY_THROW);
    calls_.add();
    for (size_t first = 0; first < perRow.size();) {
      size_t last = first;
      while (last + 1 < perRow.size() && perRow[last + 1] == perRow[first]) ++last;
      if (perRow[first] < 1) return;
      const OUString block = "A" + OUString::number(static_cast<sal_Int32>(first + 1)) + ":" +
                             columnName(perRow[first] - 1) + OUString::number(static_cast<sal_Int32>(last + 1));
      Reference<css::sheet::XCellRangeData> part(range->getCellRangeByName(block), UNO_QUERY_THROW);
      append(part->getDataArray());
      calls_.add(3);
      first = last + 1;
    }
    dropMarked();
  } catch (const uno::Exception&) {
    t.texts.clear();
  }
}

uno::Sequence<OUString> OfficeDocument::cellNames(Table& t) {
  if (!t.namesRead) {
    t.names = t.table->getCellNames();
    calls_.add();
    t.namesRead = true;
  }
  return t.names;
}

int OfficeDocument::tableCount() {
  if (!ensureTables()) return 0;
  return static_cast<int>(tables_.size());
}

int OfficeDocument::tableRowCount(int number) {
  Table* t = tableAt(number);
  if (!t) return 0;
  if (t->rows >= 0) return t->rows;
  try {
    t->rows = t->table->getRows()->getCount();
    calls_.add(2);
    return t->rows;
  }
  GUARD(0)
}

int OfficeDocument::tableColumnCount(int number) {
  Table* t = tableAt(number);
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
  }
  GUARD(0)
}

bool OfficeDocument::selectCell(int number, int row, int column) {
  Table* t = tableAt(number);
  if (!t || row < 1 || column < 1) return false;
  readTableData(*t);
  const bool known = !t->texts.empty();
  if (known && (row > static_cast<int>(t->texts.size()) || column > static_cast<int>(t->texts[row - 1].size())))
    return false;
  const bool same = mode_ == Mode::Cell && cellTable_ == number && cellRow_ == row && cellColumn_ == column;
  if (!same) {
    enter(Mode::Cell);
    moved();
    cellTable_ = number;
    cellRow_ = row;
    cellColumn_ = column;
    cell_.clear();
  } else {
    selectionText_.reset();
  }
  if (!known && !selectedCell().is()) {
    enter(Mode::Caret);
    return false;
  }
  return true;
}

Reference<css::table::XCell> OfficeDocument::selectedCell() {
  if (cell_.is() || mode_ != Mode::Cell) return cell_;
  Table* t = tableAt(cellTable_);
  if (!t) return {};
  try {
    cell_ =
        Reference<css::table::XCellRange>(t->table, UNO_QUERY_THROW)->getCellByPosition(cellColumn_ - 1, cellRow_ - 1);
    calls_.add();
  } catch (const uno::Exception&) {
    calls_.add();
    cell_.clear();
  }
  return cell_;
}

Reference<XText> OfficeDocument::selectedCellText() {
  Reference<XText> text(selectedCell(), UNO_QUERY);
  return text;
}

void OfficeDocument::setTableShading(int number, int colour) {
  Table* t = tableAt(number);
  if (!t) return;
  try {
    Reference<XPropertySet> props(t->table, UNO_QUERY_THROW);
    props->setPropertyValue("BackColor", uno::Any(officeColour(colour)));
    props->setPropertyValue("BackTransparent", uno::Any(false));
    calls_.add(3);
  } catch (const uno::Exception&) {
  }
}

int OfficeDocument::keepPlace() {
  try {
    Reference<XTextRange> start;
    if (mode_ == Mode::Cell) {
      Reference<XText> text = selectedCellText();
      if (text.is()) start = text->getStart();
    } else {
      start = cursor_->getStart();
    }
    calls_.add();
    if (!start.is()) return 0;
    kept_.push_back(start);
    return static_cast<int>(kept_.size());
  }
  GUARD(0)
}

Reference<XTextRange> OfficeDocument::commentPlace(const CommentAnchor& at) {
  if (at.table != 0) {
    Table* t = tableAt(at.table);
    if (!t || at.row < 1 || at.column < 1) return {};
    Reference<XText> cell(
        Reference<css::table::XCellRange>(t->table, UNO_QUERY_THROW)->getCellByPosition(at.column - 1, at.row - 1),
        UNO_QUERY_THROW);
    calls_.add(2);
    return cell->getStart();
  }
  if (at.place != 0) {
    if (at.place < 0 || at.place > static_cast<int>(kept_.size())) return {};
    return kept_[at.place - 1];
  }
  if (at.paragraph <= 0) return {};
  Reference<css::container::XEnumeration> e =
      Reference<css::container::XEnumerationAccess>(body_, UNO_QUERY_THROW)->createEnumeration();
  calls_.add(2);
  int n = 0;
  while (e->hasMoreElements()) {
    Reference<css::lang::XServiceInfo> element(e->nextElement(), UNO_QUERY);
    calls_.add(3);
    if (!element.is() || !element->supportsService("com.sun.star.text.Paragraph")) continue;
    if (++n == at.paragraph) return Reference<XTextRange>(element, UNO_QUERY_THROW)->getStart();
  }
  return {};
}

bool OfficeDocument::addComment(const CommentAnchor& at, const std::string& author, const std::string& text) {
  try {
    Reference<XTextRange> where = commentPlace(at);
    if (!where.is()) return false;
    Reference<css::lang::XMultiServiceFactory> factory(model_, UNO_QUERY_THROW);
    Reference<XTextContent> field(factory->createInstance("com.sun.star.text.textfield.Annotation"), UNO_QUERY_THROW);
    Reference<XPropertySet> props(field, UNO_QUERY_THROW);
    props->setPropertyValue("Author", uno::Any(cp1251ToOUString(author)));
    // Word wants a date on every comment.
    props->setPropertyValue("DateTimeValue", uno::Any(nowAsDateTime()));
    calls_.add(5);
    // Its lines as paragraphs of the comment's own text, filled before it is
    // inserted: a line break in the plain content is lost in .docx.
    Reference<XText> content(props->getPropertyValue("TextRange"), UNO_QUERY);
    calls_.add(2);
    if (content.is()) {
      size_t start = 0;
      while (true) {
        const size_t end = text.find('\n', start);
        content->insertString(content->getEnd(), cp1251ToOUString(text.substr(start, end - start)), false);
        calls_.add(2);
        if (end == std::string::npos) break;
        content->insertControlCharacter(content->getEnd(), ControlCharacter::PARAGRAPH_BREAK, false);
        calls_.add(2);
        start = end + 1;
      }
    } else {
      props->setPropertyValue("Content", uno::Any(cp1251ToOUString(text)));
      calls_.add();
    }
    where->getText()->insertTextContent(where, field, false);
    calls_.add(2);
    textChanged();
    return true;
  } catch (const uno::Exception&) {
    calls_.add();
    return false;
  }
}

bool OfficeDocument::atTextEdge(bool end) {
  Reference<XText> text = cursor_->getText();
  Reference<XTextRangeCompare> compare(text, UNO_QUERY_THROW);
  calls_.add(3);
  return end ? compare->compareRegionEnds(up<XTextRange>(cursor_), text->getEnd()) == 0
             : compare->compareRegionStarts(up<XTextRange>(cursor_), text->getStart()) == 0;
}

void OfficeDocument::moveRightCharacter() {
  try {
    takePendingLineStart();
    if (mode_ == Mode::Cell) {
      placeCursorInCell();
      enter(Mode::Caret);
      return;
    }
    if (mode_ == Mode::Range) {
      cursor_->collapseToEnd();
      calls_.add();
      enter(Mode::Caret);
      return;
    }
    // Never out of the cell or the text the caret stands in.
    if (atTextEdge(true)) return;
    cursor_->goRight(1, false);
    calls_.add();
    moved();
  } catch (const uno::Exception&) {
  }
}

void OfficeDocument::extendLeftCharacter() {
  try {
    takePendingLineStart();
    if (mode_ == Mode::Cell) return;
    if (atTextEdge(false)) return;
    cursor_->goLeft(1, true);
    calls_.add();
    enter(Mode::Range);
  } catch (const uno::Exception&) {
  }
}

void OfficeDocument::typeText(const std::string& typed) {
  try {
    takePendingLineStart();
    if (mode_ == Mode::Cell) placeCursorInCell();
    Reference<XText> text = cursor_->getText();
    Reference<XTextCursor> at = text->createTextCursorByRange(up<XTextRange>(cursor_));
    calls_.add(2);
    if (mode_ == Mode::Range) {
      at->setString(OUString());
      calls_.add();
    }
    at->collapseToEnd();
    calls_.add();
    // CR and LF start a new paragraph, as when typed in Word.
    size_t start = 0;
    while (start <= typed.size()) {
      const size_t end = typed.find_first_of("\r\n", start);
      const std::string piece = typed.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!piece.empty()) {
        text->insertString(up<XTextRange>(at), officeText(piece), false);
        calls_.add();
      }
      if (end == std::string::npos) break;
      text->insertControlCharacter(up<XTextRange>(at), ControlCharacter::PARAGRAPH_BREAK, false);
      calls_.add();
      start = end + 1;
    }
    enter(Mode::Caret);
    cursor_->gotoRange(at->getEnd(), false);
    calls_.add(2);
    moved();
    textChanged();
  } catch (const uno::Exception&) {
  }
}

// The office stores into a private folder of ours, never beside the user's
// file: its own save leaves lu*.tmp files there when it is killed, and on a
// full disk it has put a cut-off file in place. What it stored is checked
// and then written into place whole by us.
namespace {

// A private folder of ours for one save, marked as ours so that the next
// run removes it if we are killed, and removed after the save.
struct PrivateFolder {
  Result<std::string, PrivateFolderProblem> made = makePrivateFolder("save");
  ~PrivateFolder() {
    std::error_code ec;
    if (made) std::filesystem::remove_all(*made, ec);
  }
};

}  // namespace

WriteResult OfficeDocument::storeThroughPrivateFile(const std::string& target, const OUString& filter, FileId keep,
                                                    const FileState& expect) {
  using P = WriteResult::Problem;
  if (WriteResult r = checkWritable(target, Replace::RegularFile, keep); !r.ok()) return r;
  PrivateFolder folder;
  if (!folder.made) return WriteResult::failure(P::Other, folder.made.detail());
  const std::string stored = *folder.made + "/stored";
  WriteResult result;
  try {
    css::beans::PropertyValue args[] = {property("FilterName", uno::Any(filter)),
                                        property("Overwrite", uno::Any(true))};
    Reference<css::frame::XStorable> storable(model_, UNO_QUERY_THROW);
    // A copy: the document keeps its own location, so no lock or second
    // name is left with the office.
    storable->storeToURL(utf8ToOUString(fileUrlOf(stored)), uno::Sequence<css::beans::PropertyValue>(args, 2));
    calls_.add(2);
    if (const auto whole = storedFileIsWhole(stored); !whole)
      result = WriteResult::failure(
          P::Incomplete, "the office could not save it completely, perhaps the disk is full (" + whole.detail + ")");
    else
      result = copyFileWhole(stored, target, Replace::RegularFile, keep, expect);
  } catch (const css::lang::DisposedException&) {
    result = WriteResult::failure(P::Other, "the office ended while saving it");
  } catch (const uno::Exception& e) {
    calls_.add(2);
    const std::string detail = oneLine(e.Message);
    result = WriteResult::failure(P::Other,
                                  "the office could not save it" + (detail.empty() ? std::string() : ": " + detail));
  }
  return result;
}

void OfficeDocument::useWordDefaultFont() {
  Reference<XPropertySet> defaults(
      Reference<css::lang::XMultiServiceFactory>(model_, UNO_QUERY_THROW)->createInstance("com.sun.star.text.Defaults"),
      UNO_QUERY_THROW);
  defaults->setPropertyValue("CharFontName", uno::Any(OUString("Times New Roman")));
  defaults->setPropertyValue("CharHeight", uno::Any(10.0f));
  calls_.add(4);
  defaultFont_.reset();
}

void OfficeDocument::acceptTrackedChanges() {
  Reference<css::document::XRedlinesSupplier> supplier(model_, UNO_QUERY);
  calls_.add();
  if (!supplier.is()) return;
  Reference<css::container::XEnumerationAccess> redlines(supplier->getRedlines(), UNO_QUERY);
  calls_.add(2);
  if (!redlines.is() || !redlines->hasElements()) return;
  // Our own edits in the copy are no tracked changes.
  Reference<XPropertySet>(model_, UNO_QUERY_THROW)->setPropertyValue("RecordChanges", uno::Any(false));
  calls_.add(2);
  // The document is open read-only, where the office offers no command to
  // accept changes: deleted text is removed through the model, inserted
  // text is there already.
  std::vector<std::pair<Reference<XTextRange>, Reference<XTextRange>>> deletions;
  Reference<css::container::XEnumeration> all = redlines->createEnumeration();
  calls_.add();
  while (all->hasMoreElements()) {
    Reference<XPropertySet> redline(all->nextElement(), UNO_QUERY);
    calls_.add(2);
    if (!redline.is()) continue;
    OUString type;
    redline->getPropertyValue("RedlineType") >>= type;
    calls_.add();
    if (type != "Delete") continue;
    Reference<XTextRange> start, end;
    redline->getPropertyValue("RedlineStart") >>= start;
    redline->getPropertyValue("RedlineEnd") >>= end;
    calls_.add(2);
    if (start.is() && end.is()) deletions.emplace_back(start, end);
  }
  for (const auto& [start, end] : deletions) {
    try {
      Reference<XText> text = start->getText();
      Reference<XTextCursor> range = text->createTextCursorByRange(start);
      range->gotoRange(end, true);
      range->setString(OUString());
      calls_.add(4);
    } catch (const uno::Exception&) {
      // A deletion across stories or tables stays; the rest are accepted.
      calls_.add();
    }
  }
  trackedChangesAccepted_ = true;
  textChanged();
}

// The package itself gets the mark; the office's copy of it is not saved.
WriteResult OfficeDocument::savePackageMark() {
  using P = WriteResult::Problem;
  PrivateFolder folder;
  if (!folder.made) return WriteResult::failure(P::Other, folder.made.detail());
  if (WriteResult r = checkFolderOf(ownPath_); !r.ok()) return r;
  std::ifstream in(ownPath_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return WriteResult::failure(P::Other, "it cannot be read again");
  if (hashOfBytes(bytes) != loaded_.hash || static_cast<off_t>(bytes.size()) != loaded_.size)
    return WriteResult::failure(P::Changed, "it was changed while it was being checked; your newer file is kept");
  const std::string marked = *folder.made + "/marked";
  if (WriteResult r = writeMarkedPackage(bytes, marked); !r.ok()) return r;
  return copyFileWhole(marked, ownPath_, Replace::RegularFile, {}, loaded_);
}

// Why saving the document through the office would lose what the file
// holds; nullopt when it would keep it.
std::optional<std::string> OfficeDocument::whyNotResaved() {
  if (trackedChangesAccepted_) return "it holds tracked changes, which the office would accept in saving it";
  Reference<XTextEmbeddedObjectsSupplier> objects(model_, UNO_QUERY);
  calls_.add();
  if (objects.is()) {
    Reference<css::container::XNameAccess> all = objects->getEmbeddedObjects();
    calls_.add(2);
    if (all.is() && all->hasElements()) return "it holds embedded objects, which the office may not save as they were";
  }
  if (format_ == WordFormat::Rtf) {
    // An object the office could not read is gone from its copy.
    std::ifstream in(ownPath_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find("\\object") != std::string::npos || bytes.find("\\objdata") != std::string::npos)
      return "it holds embedded objects, which the office may not save as they were";
  }
  return std::nullopt;
}

bool OfficeDocument::fileHoldsMark() {
  return format_ == WordFormat::Package && !ownPath_.empty() && packageHoldsMark(ownPath_);
}

WriteResult OfficeDocument::saveDocument() {
  if (!canStore_ || ownPath_.empty())
    return WriteResult::failure(WriteResult::Problem::Other, "this document is not saved where it came from");
  if (WriteResult r = checkFolderOf(ownPath_); !r.ok()) return r;
  if (!loaded_.known)
    return WriteResult::failure(WriteResult::Problem::Changed, "it was being changed while it was being checked");
  if (format_ == WordFormat::Package) return savePackageMark();
  if (auto why = whyNotResaved()) return WriteResult::failure(WriteResult::Problem::Other, *why);
  OUString filter;
  try {
    for (const auto& p : model_->getArgs())
      if (p.Name == "FilterName") p.Value >>= filter;
    calls_.add();
  } catch (const uno::Exception& e) {
    return WriteResult::failure(WriteResult::Problem::Other,
                                "the office does not say the document's format: " + oneLine(e.Message));
  }
  if (filter.isEmpty())
    return WriteResult::failure(WriteResult::Problem::Other, "the office does not say the document's format");
  return storeThroughPrivateFile(ownPath_, filter, {}, loaded_);
}

WriteResult OfficeDocument::saveDocumentAs(const std::string& path) {
  std::string ext;
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char* filter = "MS Word 97";
  if (ext == ".docx" || ext == ".docm")
    filter = "MS Word 2007 XML";
  else if (ext == ".rtf")
    filter = "Rich Text Format";
  else if (ext == ".odt")
    filter = "writer8";
  return storeThroughPrivateFile(path, OUString::createFromAscii(filter),
                                 ownPath_.empty() ? FileId{} : fileIdOf(ownPath_));
}

}  // namespace prodex::office
