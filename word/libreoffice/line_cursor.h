// Word's line cursor on the office's view cursor: moving by lines, the
// line's start and end, a selection that is a caret, a range or a whole
// cell, and the marks made on what is selected. Lines are numbered through
// the whole document.
#pragma once

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/view/XLineCursor.hpp>
#include <com/sun/star/view/XViewCursor.hpp>

#include <optional>
#include <string>

#include "word/document.h"
#include "word/libreoffice/document_link.h"
#include "word/libreoffice/table_cache.h"
#include "word/libreoffice/word_text.h"

namespace prodex::office {

class LineCursor {
 public:
  LineCursor(DocumentLink& link, WordText& text, TableCache& tables) : link_(link), text_(text), tables_(tables) {}
  // Takes the controller's view cursor; a failed call when it has none.
  void attach(const Counted<css::frame::XController>& controller);

  bool moveLine(bool down);
  void cursorToLineStart();
  void cursorToDocumentStart();
  void selectToLineEnd();
  void moveRightCharacter();
  void extendLeftCharacter();
  void typeText(const std::string& text);
  std::string selectionText();
  int selectionInfo(SelectionInfo what);
  void splitTableAtCursor();
  bool selectCell(int table, int row, int column);

  void highlightSelection(int colourIndex);
  std::string selectionFontName();
  void setSelectionFontColour(int colour);
  void setCellShading(int colour);

  // The start of the current selection; empty when the office does not give it.
  Reference<css::text::XTextRange> selectionStart();
  // Text was added or removed elsewhere: what was read of it no longer holds.
  void textChanged();
  // The document's default font was set anew.
  void defaultFontChanged() { defaultFont_.reset(); }

 private:
  enum class Mode { Caret, Range, Cell };

  void enter(Mode mode);
  void moved();
  Reference<css::table::XCell> selectedCell();
  Counted<css::text::XText> selectedCellText();
  void placeCursorInCell();
  Counted<css::text::XTextCursor> selectionCursor();  // model cursor over what is selected
  Counted<css::beans::XPropertySet> selectionProps();
  Counted<css::beans::XPropertyState> selectionState();
  bool atTextEdge(bool end);
  void takePendingLineStart();
  std::string defaultFont();
  void noteMoveInCell(bool down);

  DocumentLink& link_;
  WordText& text_;
  TableCache& tables_;

  Counted<css::beans::XPropertySet> controllerProps_;
  Counted<css::text::XTextViewCursor> cursor_;
  Counted<css::view::XLineCursor> lineCursor_;
  Counted<css::view::XViewCursor> viewCursor_;
  Counted<css::text::XPageCursor> pageCursor_;
  Counted<css::beans::XPropertySet> cursorProps_;

  Mode mode_ = Mode::Caret;
  int cellTable_ = 0, cellRow_ = 0, cellColumn_ = 0;
  Reference<css::table::XCell> cell_;
  Counted<css::text::XText> cellText_;  // cell_'s text, once asked for
  bool cursorInCell_ = false;           // the view cursor stands at the selected cell's start
  bool atLineStart_ = false;            // the caret stands where gotoStartOfLine put it
  bool rangeFromLineStart_ = false;     // the selection began at a line start
  bool rangeToLineEnd_ = false;         // the selection was taken to the line's end
  bool lineStartPending_ = false;       // cursorToLineStart deferred on a table line
  Counted<css::text::XTextCursor> selection_;
  Counted<css::beans::XPropertySet> selectionProps_;
  Counted<css::beans::XPropertyState> selectionState_;
  Counted<css::text::XParagraphCursor> selectionPara_;
  Counted<css::text::XTextCursor> bodyCursor_;
  Counted<css::beans::XPropertySet> bodyProps_;
  Counted<css::beans::XPropertyState> bodyState_;
  Counted<css::text::XParagraphCursor> bodyPara_;
  Counted<css::beans::XPropertyState> cursorState_;
  std::optional<std::string> selectionText_;
  int lineNumber_ = 1;
  Reference<css::text::XTextRange> bodyEnd_, bodyStart_;
  long movesDown_ = 0;
  int pageCount_ = 0;                       // as last asked for, 0 when unknown
  std::optional<std::string> defaultFont_;  // the document's default font
  int atBodyEdge_ = 0;                      // 1 at the body's end, -1 at its start, as found by the last move
  std::optional<int> page_;
  std::optional<int> inTable_;
  // The cell the last moves stayed in, and where in it the cursor stood.
  Reference<css::beans::XPropertySet> stillCell_, stillCompareCell_;
  Counted<css::text::XTextRangeCompare> stillCompare_;
  Reference<css::text::XTextRange> stillAt_;
  int movesInCell_ = 0, stillMoves_ = 0;
};

}  // namespace prodex::office
