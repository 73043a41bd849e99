// One open document on the office, presented as Word presents it to the
// engine: cp1251 text, CR paragraph marks, cells ending in CR + chr(7), only
// top-level tables, lines numbered through the whole document.
#pragma once

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/view/XLineCursor.hpp>
#include <com/sun/star/view/XViewCursor.hpp>

#include <optional>
#include <vector>

#include "word/document.h"
#include "word/libreoffice/document_kind.h"
#include "word/safe_write.h"
#include "word/libreoffice/office_uno.h"

namespace prodex::office {

class OfficeDocument : public Document {
 public:
  // component must be a loaded text document.
  OfficeDocument(const Reference<css::lang::XComponent>& component, CallCounter& calls, bool canStore);
  const Reference<css::lang::XComponent>& component() const { return component_; }
  bool ready() const { return ready_; }

  bool moveUpLine() override;
  bool moveDownLine() override;
  void cursorToLineStart() override;
  void cursorToDocumentStart() override;
  void selectToLineEnd() override;
  void moveRightCharacter() override;
  void extendLeftCharacter() override;
  void typeText(const std::string& text) override;
  std::string selectionText() override;
  int selectionInfo(SelectionInfo what) override;
  void splitTableAtCursor() override;
  void highlightSelection(int colourIndex) override;
  std::string selectionFontName() override;
  void setSelectionFontColour(int colour) override;
  void setCellShading(int colour, bool resetTexture) override;
  int tableCount() override;
  bool selectCell(int table, int row, int column) override;
  int tableRowCount(int table) override;
  int tableColumnCount(int table) override;
  void setTableShading(int table, int colour) override;
  int keepPlace() override;
  bool addComment(const CommentAnchor& at, const std::string& author, const std::string& text) override;
  WriteResult saveDocument() override;
  bool fileHoldsMark() override;
  WriteResult saveDocumentAs(const std::string& path) override;
  // The native path the document was opened from, where the mark is saved,
  // its format and the file as it was before the office read it.
  void setOwnPath(const std::string& path, WordFormat format, const FileState& loaded) {
    ownPath_ = path;
    format_ = format;
    loaded_ = loaded;
  }
  // Word reads a document under review as it will stand: every tracked
  // change is accepted in the loaded document (never in the file).
  void acceptTrackedChanges();
  bool trackedChangesAccepted() const { return trackedChangesAccepted_; }
  // Text that names no font is in Word's own default font, for a package
  // whose styles name none (the office would take another).
  void useWordDefaultFont();

 private:
  enum class Mode { Caret, Range, Cell };
  struct Table {
    Reference<css::text::XTextTable> table;
    int rows = -1;
    int columns = -1;
    bool dataRead = false;
    bool namesRead = false;
    bool fontRead = false;
    std::optional<std::string> font;  // the one font of all cells, when known
    uno::Sequence<OUString> names;
    std::vector<std::vector<std::optional<std::string>>> texts;  // cp1251 cell texts, when read at once
  };

  void enter(Mode mode);
  void moved();
  bool ensureTables();
  Table* tableAt(int number);
  void readTableData(Table& t);
  uno::Sequence<OUString> cellNames(Table& t);
  std::optional<std::string> tableFont(Table& t);
  Reference<css::table::XCell> selectedCell();
  Reference<css::text::XText> selectedCellText();
  void placeCursorInCell();
  Reference<css::text::XTextCursor> selectionCursor();  // model cursor over what is selected
  Reference<css::beans::XPropertySet> selectionProps();
  Reference<css::beans::XPropertyState> selectionState();
  bool moveLine(bool down);
  bool atTextEdge(bool end);
  void textChanged();
  std::string breakAfterEmptyParagraph(const Reference<css::text::XTextCursor>& line);
  std::string paragraphsText(const Reference<css::text::XText>& text, bool withMarks);
  void findMarks();
  bool lineHoldsMark(const Reference<css::text::XTextCursor>& line);
  bool cellHoldsMark(const Reference<css::table::XCell>& cell);
  OUString paragraphString(const Reference<css::text::XTextRange>& paragraph, bool withMarks);
  OUString lineString(const Reference<css::text::XTextCursor>& line);
  void takePendingLineStart();
  Reference<css::text::XTextRange> commentPlace(const CommentAnchor& at);  // empty when not in the document

  CallCounter& calls_;
  Reference<css::lang::XComponent> component_;
  Reference<css::frame::XModel> model_;
  Reference<css::text::XText> body_;
  Reference<css::text::XTextRangeCompare> bodyCompare_;
  Reference<css::beans::XPropertySet> controllerProps_;
  Reference<css::text::XTextViewCursor> cursor_;
  Reference<css::view::XLineCursor> lineCursor_;
  Reference<css::view::XViewCursor> viewCursor_;
  Reference<css::text::XPageCursor> pageCursor_;
  Reference<css::beans::XPropertySet> cursorProps_;
  WriteResult storeThroughPrivateFile(const std::string& target, const OUString& filter, FileId keep,
                                      const FileState& expect = {});
  WriteResult savePackageMark();
  std::optional<std::string> whyNotResaved();

  bool ready_ = false;
  std::string ownPath_;
  WordFormat format_ = WordFormat::Binary;
  FileState loaded_;
  bool canStore_ = true;

  Mode mode_ = Mode::Caret;
  int cellTable_ = 0, cellRow_ = 0, cellColumn_ = 0;
  Reference<css::table::XCell> cell_;
  bool cursorInCell_ = false;
  bool atLineStart_ = false;         // the caret stands where gotoStartOfLine put it
  bool rangeFromLineStart_ = false;  // the selection began at a line start
  bool rangeToLineEnd_ = false;      // the selection was taken to the line's end
  bool lineStartPending_ =
      false;  // cursorToLineStart deferred on a table line  // the view cursor stands at the selected cell's start
  Reference<css::text::XTextCursor> selection_;
  Reference<css::beans::XPropertySet> selectionProps_;
  Reference<css::beans::XPropertyState> selectionState_;
  Reference<css::text::XParagraphCursor> selectionPara_;
  Reference<css::text::XTextCursor> bodyCursor_;
  Reference<css::beans::XPropertySet> bodyProps_;
  Reference<css::beans::XPropertyState> bodyState_;
  Reference<css::text::XParagraphCursor> bodyPara_;
  Reference<css::text::XTextCursor> probe_;  // looks at the paragraph after a line
  Reference<css::beans::XMultiPropertySet> probeProps_;
  Reference<css::beans::XPropertyState> cursorState_;
  std::optional<std::string> selectionText_;
  int lineNumber_ = 1;
  Reference<css::text::XTextRange> bodyEnd_, bodyStart_;
  long movesDown_ = 0;
  int pageCount_ = 0;
  std::optional<std::string> defaultFont_;  // the document's default font  // as last asked for, 0 when unknown
  int atBodyEdge_ = 0;                      // 1 at the body's end, -1 at its start, as found by the last move
  std::optional<int> page_;
  std::optional<int> inTable_;

  bool tablesRead_ = false;
  std::vector<Table> tables_;

  // Where the office's text holds a note's number or a comment.
  bool marksRead_ = false;
  std::vector<Reference<css::text::XTextRange>> bodyMarks_;  // in document order
  struct CellMark {
    Reference<css::text::XTextTable> table;
    Reference<css::table::XCell> cell;
    OUString name;
  };
  std::vector<CellMark> cellMarks_;

  // Tracked changes were accepted when the document was opened: the
  // office must not save it over the user's file.
  bool trackedChangesAccepted_ = false;

  // Places kept for comments: the office moves them with edits elsewhere.
  std::vector<Reference<css::text::XTextRange>> kept_;
};

}  // namespace prodex::office
