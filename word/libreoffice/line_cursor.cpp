#include "word/libreoffice/line_cursor.h"

#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

namespace prodex::office {

using namespace css::text;
using css::beans::XPropertySet;
using css::beans::XPropertyState;

// Each operation that the office fails while it is there keeps what Word's
// refused call gives: "", 0, false, or the cursor and document as they
// were. Only an office gone ends the document (DocumentLink::throwIfLost).

namespace {

constexpr long kMaxLines = 200000;
// Moves in one cell after which the cursor's place is compared: a cell of a
// few lines is left well before, a stuck cursor is told a few lines later.
constexpr int kLinesBeforeCompare = 4;
constexpr int kStuckMoves = 3;

}  // namespace

void LineCursor::attach(const Counted<css::frame::XController>& controller) {
  controllerProps_ = link_.queryThrow<XPropertySet>(controller);
  cursor_ = link_.counted(link_.queryThrow<XTextViewCursorSupplier>(controller)->getViewCursor());
  lineCursor_ = link_.queryThrow<css::view::XLineCursor>(cursor_);
  viewCursor_ = link_.queryThrow<css::view::XViewCursor>(cursor_);
  pageCursor_ = link_.queryThrow<XPageCursor>(cursor_);
  cursorProps_ = link_.queryThrow<XPropertySet>(cursor_);
}

void LineCursor::enter(Mode mode) {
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

void LineCursor::moved() {
  lineStartPending_ = false;
  atLineStart_ = false;
  page_.reset();
  inTable_.reset();
  cursorInCell_ = false;
}

void LineCursor::textChanged() {
  tables_.textChanged();
  bodyEnd_.clear();
  bodyStart_.clear();
  pageCount_ = 0;
}

void LineCursor::placeCursorInCell() {
  if (mode_ != Mode::Cell || cursorInCell_) return;
  const auto text = selectedCellText();
  if (!text.is()) return;
  cursor_->gotoRange(text->getStart(), false);
  moved();
  cursorInCell_ = true;
}

bool LineCursor::moveLine(bool down) {
  try {
    if (mode_ == Mode::Cell) {
      placeCursorInCell();
      enter(Mode::Caret);
    } else if (mode_ == Mode::Range) {
      cursor_->collapseToStart();
      enter(Mode::Caret);
    }
    // goDown answers true even on the last line, and the view's position
    // is not kept up to date under locked controllers: at the end of the
    // body text the cursor has not moved.
    const bool went = down ? viewCursor_->goDown(1, false) : viewCursor_->goUp(1, false);
    moved();
    Reference<XTextTable> table;
    cursorProps_->getPropertyValue("TextTable") >>= table;
    inTable_ = table.is() ? 1 : 0;
    bool didMove = went;
    // The end can only be on the last page; the page is asked for next anyway.
    bool mayBeEnd = true;
    if (went && !table.is() && pageCount_ > 0) {
      page_ = pageCursor_->getPage();
      mayBeEnd = *page_ >= pageCount_;
    }
    if (went && !table.is() && !mayBeEnd) {
      atBodyEdge_ = 0;
    } else if (went && !table.is()) {
      if (!bodyEnd_.is() || !bodyStart_.is()) {
        bodyEnd_ = link_.body->getEnd();
        bodyStart_ = link_.body->getStart();
      }
      try {
        const Reference<XTextRange> at = up<XTextRange>(cursor_.ref());
        const sal_Int16 where = down ? link_.bodyCompare->compareRegionEnds(at, bodyEnd_)
                                     : link_.bodyCompare->compareRegionStarts(at, bodyStart_);
        // From the last line goDown goes to its end; onto an empty last
        // line it goes to that line's start, which is also the end.
        if (where == 0) {
          if (atBodyEdge_ == (down ? 1 : -1)) {
            didMove = false;
          } else if (down) {
            didMove = lineCursor_->isAtStartOfLine();
          }
        }
        atBodyEdge_ = where == 0 ? (down ? 1 : -1) : 0;
      } catch (const uno::Exception&) {
        link_.throwIfLost();
        atBodyEdge_ = 0;  // refused: in a frame or another text, it moved
      }
    } else {
      atBodyEdge_ = 0;
    }
    if (went && table.is()) noteMoveInCell(down);
    // A cursor that never stops is held here rather than walking forever.
    if (didMove && down && ++movesDown_ > kMaxLines) didMove = false;
    if (didMove) lineNumber_ += down ? 1 : -1;
    if (lineNumber_ < 1) lineNumber_ = 1;
    return didMove;
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    return false;  // refused: not moved
  }
}

// goDown and goUp answer true but the cursor stays where it was: seen in
// a table whose grid is wider than its rows. The walk cannot go on, and
// the run ends with the place it stood still at rather than after every
// line cap.
void LineCursor::noteMoveInCell(bool down) {
  Reference<XPropertySet> cell;
  cursorProps_->getPropertyValue("Cell") >>= cell;
  if (!cell.is() || cell.get() != stillCell_.get()) {
    stillCell_ = cell;
    movesInCell_ = 0;
    stillAt_.clear();
    stillMoves_ = 0;
    return;
  }
  if (++movesInCell_ < kLinesBeforeCompare) return;
  const Reference<XTextRange> at = cursor_->getStart();
  if (!stillCompare_.is() || stillCompareCell_.get() != cell.get()) {
    stillCompare_ = link_.query<XTextRangeCompare>(cell);
    stillCompareCell_ = cell;
  }
  const bool same = stillAt_.is() && stillCompare_.is() && stillCompare_->compareRegionStarts(at, stillAt_) == 0;
  stillAt_ = at;
  stillMoves_ = same ? stillMoves_ + 1 : 0;
  if (stillMoves_ < kStuckMoves) return;
  OUString name;
  link_.counted(cell)->getPropertyValue("CellName") >>= name;
  throw DocumentLost(DocumentLost::Why::Stopped,
                     "the office's cursor does not move " + std::string(down ? "down" : "up") + " from cell " +
                         ouStringToUtf8(name) + " of a table on page " + std::to_string(pageCursor_->getPage()) +
                         ", so the document cannot be read to its end");
}

void LineCursor::cursorToLineStart() {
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
    }
    enter(Mode::Caret);
    atLineStart_ = true;
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the cursor stays
  }
}

void LineCursor::takePendingLineStart() {
  if (!lineStartPending_) return;
  lineStartPending_ = false;
  if (mode_ != Mode::Caret) return;
  lineCursor_->gotoStartOfLine(false);
  atLineStart_ = true;
}

void LineCursor::cursorToDocumentStart() {
  try {
    enter(Mode::Caret);
    pageCursor_->jumpToFirstPage();
    pageCursor_->jumpToStartOfPage();
    moved();
    lineNumber_ = 1;
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the cursor stays
  }
}

void LineCursor::selectToLineEnd() {
  if (mode_ == Mode::Cell) return;
  try {
    takePendingLineStart();
    const bool fromStart = mode_ == Mode::Caret && atLineStart_;
    lineCursor_->gotoEndOfLine(true);
    enter(Mode::Range);
    rangeFromLineStart_ = fromStart;
    rangeToLineEnd_ = true;
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the selection stays
  }
}

// A model cursor over the view cursor's selection: the view cursor's own
// text is empty inside cells and under locked controllers.
Counted<XTextCursor> LineCursor::selectionCursor() {
  if (selection_.is()) return selection_;
  selectionProps_.clear();
  selectionState_.clear();
  selectionPara_.clear();
  if (mode_ == Mode::Cell) {
    const auto text = selectedCellText();
    if (!text.is()) return {};
    selection_ = link_.counted(text->createTextCursorByRange(up<XTextRange>(text.ref())));
    return selection_;
  }
  // In the body one model cursor serves every line: no new remote object
  // and no new interface queries per line.
  if (inTable_ && *inTable_ == 0) {
    try {
      if (!bodyCursor_.is()) {
        bodyCursor_ = link_.counted(link_.body->createTextCursor());
        bodyProps_ = link_.queryThrow<XPropertySet>(bodyCursor_);
        bodyState_ = link_.queryThrow<XPropertyState>(bodyCursor_);
        bodyPara_ = link_.queryThrow<XParagraphCursor>(bodyCursor_);
      }
      bodyCursor_->gotoRange(up<XTextRange>(cursor_.ref()), false);
      selection_ = bodyCursor_;
      selectionProps_ = bodyProps_;
      selectionState_ = bodyState_;
      selectionPara_ = bodyPara_;
      return selection_;
    } catch (const uno::Exception&) {
      link_.throwIfLost();  // refused: a cursor of the text the view cursor is in
    }
  }
  selection_ = link_.counted(link_.counted(cursor_->getText())->createTextCursorByRange(up<XTextRange>(cursor_.ref())));
  return selection_;
}

Counted<XPropertySet> LineCursor::selectionProps() {
  if (!selectionCursor().is()) return {};
  if (!selectionProps_.is()) selectionProps_ = link_.query<XPropertySet>(selection_);
  return selectionProps_;
}

Counted<XPropertyState> LineCursor::selectionState() {
  if (!selectionCursor().is()) return {};
  if (!selectionState_.is()) selectionState_ = link_.query<XPropertyState>(selection_);
  return selectionState_;
}

std::string LineCursor::selectionText() {
  if (selectionText_) return *selectionText_;
  try {
    if (mode_ == Mode::Cell) {
      TableCache::Table* t = tables_.at(cellTable_);
      if (t && t->dataRead && cellRow_ <= static_cast<int>(t->texts.size()) &&
          cellColumn_ <= static_cast<int>(t->texts[cellRow_ - 1].size()) && t->texts[cellRow_ - 1][cellColumn_ - 1]) {
        selectionText_ = *t->texts[cellRow_ - 1][cellColumn_ - 1] + "\r\x07";
        return *selectionText_;
      }
      const auto text = selectedCellText();
      if (!text.is()) return {};
      selectionText_ = text_.cellText(text.ref(), selectedCell());
      return *selectionText_;
    }
    if (mode_ == Mode::Caret) return {};
    const auto c = selectionCursor();
    if (!c.is()) return {};
    if (!selectionPara_.is()) selectionPara_ = link_.query<XParagraphCursor>(c);
    selectionText_ = text_.lineText(c, selectionPara_, c.get() == bodyCursor_.get(), rangeToLineEnd_);
    return *selectionText_;
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    return {};  // refused: Word's refused call reads empty
  }
}

int LineCursor::selectionInfo(SelectionInfo what) {
  try {
    switch (what) {
      case SelectionInfo::PageNumber:
        if (!page_) {
          placeCursorInCell();
          page_ = pageCursor_->getPage();
        }
        return *page_;
      case SelectionInfo::PageCount: {
        sal_Int32 n = 0;
        controllerProps_->getPropertyValue("PageCount") >>= n;
        pageCount_ = n;
        return n;
      }
      case SelectionInfo::LineNumber: return lineNumber_;
      case SelectionInfo::InTable:
        if (mode_ == Mode::Cell) return 1;
        if (!inTable_) {
          Reference<XTextTable> table;
          cursorProps_->getPropertyValue("TextTable") >>= table;
          inTable_ = table.is() ? 1 : 0;
        }
        return *inTable_;
    }
    return 0;
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    return 0;  // refused: Word's refused call gives 0
  }
}

void LineCursor::splitTableAtCursor() {
  try {
    takePendingLineStart();
    placeCursorInCell();
    Reference<XTextTable> table;
    cursorProps_->getPropertyValue("TextTable") >>= table;
    Reference<XPropertySet> cell;
    cursorProps_->getPropertyValue("Cell") >>= cell;
    if (!table.is() || !cell.is()) return;
    OUString name;
    link_.counted(cell)->getPropertyValue("CellName") >>= name;
    // Only a first row has room above it; the engine asks for nothing else.
    sal_Int32 i = 0;
    while (i < name.getLength() && ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'))) ++i;
    sal_Int32 j = i;
    while (j < name.getLength() && name[j] >= '0' && name[j] <= '9') ++j;
    if (name.copy(i, j - i) != "1") return;
    const auto factory = link_.queryThrow<css::lang::XMultiServiceFactory>(link_.model);
    const auto para = link_.queryThrow<XTextContent>(factory->createInstance("com.sun.star.text.Paragraph"));
    const auto insert = link_.queryThrow<XRelativeTextContentInsert>(link_.body);
    // Deprecated in the SDK but the only way in front of a table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    insert->insertTextContentBefore(para.ref(), Reference<XTextContent>(table.get()));
#pragma GCC diagnostic pop
    // The new paragraph is the line above the table's first row (the
    // paragraph object itself stays unattached).
    enter(Mode::Caret);
    viewCursor_->goUp(1, false);
    lineCursor_->gotoStartOfLine(false);
    moved();
    textChanged();
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: no paragraph above the table
  }
}

void LineCursor::highlightSelection(int colourIndex) {
  if (mode_ == Mode::Caret) return;
  try {
    const auto props = selectionProps();
    if (!props.is()) return;
    props->setPropertyValue("CharHighlight", uno::Any(highlightColourOf(colourIndex)));
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the text stays unmarked
  }
}

std::string LineCursor::defaultFont() {
  if (!defaultFont_) {
    if (!cursorState_.is()) cursorState_ = link_.queryThrow<XPropertyState>(cursor_);
    OUString name;
    cursorState_->getPropertyDefault("CharFontName") >>= name;
    defaultFont_ = ouStringToCp1251(name);
  }
  return *defaultFont_;
}

std::string LineCursor::selectionFontName() {
  if (mode_ == Mode::Cell) {
    if (TableCache::Table* t = tables_.at(cellTable_)) {
      if (auto font = tables_.font(*t, [this] { return defaultFont(); })) return *font;
    }
  }
  try {
    Counted<XPropertySet> props;
    Counted<XPropertyState> state;
    if (mode_ == Mode::Cell) {
      // The view cursor takes the whole cell: no new object in the office.
      const auto text = selectedCellText();
      if (!text.is()) return {};
      cursor_->gotoRange(up<XTextRange>(text.ref()), false);
      moved();
      if (!cursorState_.is()) cursorState_ = link_.query<XPropertyState>(cursor_);
      props = cursorProps_;
      state = cursorState_;
    } else if (mode_ == Mode::Caret) {
      takePendingLineStart();
      props = cursorProps_;
      if (!cursorState_.is()) cursorState_ = link_.query<XPropertyState>(cursor_);
      state = cursorState_;
    } else {
      props = selectionProps();
      state = selectionState();
    }
    if (!props.is() || !state.is()) return {};
    // A name other than the default can only be the one font of the whole
    // selection (see TableCache::font); otherwise the state tells mixed
    // from default.
    OUString name;
    props->getPropertyValue("CharFontName") >>= name;
    std::string font = ouStringToCp1251(name);
    if (!defaultFont_) {
      OUString fallback;
      state->getPropertyDefault("CharFontName") >>= fallback;
      defaultFont_ = ouStringToCp1251(fallback);
    }
    if (!font.empty() && font != *defaultFont_) return font;
    if (state->getPropertyState("CharFontName") == css::beans::PropertyState_AMBIGUOUS_VALUE) return {};
    if (font.empty()) {
      props->getPropertyValue("CharFontName") >>= name;
      font = ouStringToCp1251(name);
    }
    return font;
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    return {};  // refused: Word's refused call reads empty, as for mixed fonts
  }
}

void LineCursor::setSelectionFontColour(int colour) {
  if (mode_ == Mode::Caret) return;
  try {
    const auto props = selectionProps();
    if (!props.is()) return;
    props->setPropertyValue("CharColor", uno::Any(officeColour(colour)));
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the text keeps its colour
  }
}

void LineCursor::setCellShading(int colour) {
  try {
    Counted<XPropertySet> cell;
    if (mode_ == Mode::Cell) {
      cell = link_.query<XPropertySet>(selectedCell());
    } else {
      Reference<XPropertySet> at;
      cursorProps_->getPropertyValue("Cell") >>= at;
      cell = link_.counted(at);
    }
    if (!cell.is()) return;
    cell->setPropertyValue("BackColor", uno::Any(officeColour(colour)));
    cell->setPropertyValue("BackTransparent", uno::Any(false));
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the cell keeps its shading
  }
}

bool LineCursor::selectCell(int number, int row, int column) {
  TableCache::Table* t = tables_.at(number);
  if (!t || row < 1 || column < 1) return false;
  tables_.readData(*t);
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
    cellText_.clear();
  } else {
    selectionText_.reset();
  }
  if (!known && !selectedCell().is()) {
    enter(Mode::Caret);
    return false;
  }
  return true;
}

Reference<css::table::XCell> LineCursor::selectedCell() {
  if (cell_.is() || mode_ != Mode::Cell) return cell_;
  TableCache::Table* t = tables_.at(cellTable_);
  if (!t) return {};
  try {
    cell_ = tables_.cell(*t, cellRow_, cellColumn_);
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    cell_.clear();  // refused: no such cell
  }
  return cell_;
}

Counted<XText> LineCursor::selectedCellText() {
  if (!cellText_.is()) cellText_ = link_.query<XText>(selectedCell());
  return cellText_;
}

Reference<XTextRange> LineCursor::selectionStart() {
  try {
    if (mode_ == Mode::Cell) {
      const auto text = selectedCellText();
      return text.is() ? text->getStart() : Reference<XTextRange>();
    }
    return cursor_->getStart();
  } catch (const uno::Exception&) {
    link_.throwIfLost();
    return {};  // refused: no place kept
  }
}

bool LineCursor::atTextEdge(bool end) {
  const auto text = link_.counted(cursor_->getText());
  const auto compare = link_.queryThrow<XTextRangeCompare>(text);
  const Reference<XTextRange> at = up<XTextRange>(cursor_.ref());
  return end ? compare->compareRegionEnds(at, text->getEnd()) == 0
             : compare->compareRegionStarts(at, text->getStart()) == 0;
}

void LineCursor::moveRightCharacter() {
  try {
    takePendingLineStart();
    if (mode_ == Mode::Cell) {
      placeCursorInCell();
      enter(Mode::Caret);
      return;
    }
    if (mode_ == Mode::Range) {
      cursor_->collapseToEnd();
      enter(Mode::Caret);
      return;
    }
    // Never out of the cell or the text the caret stands in.
    if (atTextEdge(true)) return;
    cursor_->goRight(1, false);
    moved();
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the cursor stays
  }
}

void LineCursor::extendLeftCharacter() {
  try {
    takePendingLineStart();
    if (mode_ == Mode::Cell) return;
    if (atTextEdge(false)) return;
    cursor_->goLeft(1, true);
    enter(Mode::Range);
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: the selection stays
  }
}

void LineCursor::typeText(const std::string& typed) {
  try {
    takePendingLineStart();
    if (mode_ == Mode::Cell) placeCursorInCell();
    const auto text = link_.counted(cursor_->getText());
    const auto at = link_.counted(text->createTextCursorByRange(up<XTextRange>(cursor_.ref())));
    if (mode_ == Mode::Range) at->setString(OUString());
    at->collapseToEnd();
    const Reference<XTextRange> where = up<XTextRange>(at.ref());
    // CR and LF start a new paragraph, as when typed in Word.
    size_t start = 0;
    while (start <= typed.size()) {
      const size_t end = typed.find_first_of("\r\n", start);
      const std::string piece = typed.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!piece.empty()) text->insertString(where, officeText(piece), false);
      if (end == std::string::npos) break;
      text->insertControlCharacter(where, ControlCharacter::PARAGRAPH_BREAK, false);
      start = end + 1;
    }
    enter(Mode::Caret);
    cursor_->gotoRange(at->getEnd(), false);
    moved();
    textChanged();
  } catch (const uno::Exception&) {
    link_.throwIfLost();  // refused: nothing more is typed
  }
}

}  // namespace prodex::office
