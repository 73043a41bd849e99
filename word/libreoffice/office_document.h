// One open document on the office, presented as Word presents it to the
// engine: cp1251 text, CR paragraph marks, cells ending in CR + chr(7), only
// top-level tables, lines numbered through the whole document. Its parts:
// the line cursor (line_cursor.h), Word's text (word_text.h), the tables
// (table_cache.h), review comments (comment_writer.h) and saving
// (document_saving.h), sharing one DocumentLink.
#pragma once

#include <com/sun/star/lang/XComponent.hpp>

#include "word/document.h"
#include "word/libreoffice/comment_writer.h"
#include "word/libreoffice/document_kind.h"
#include "word/libreoffice/document_link.h"
#include "word/libreoffice/document_saving.h"
#include "word/libreoffice/import_repair.h"
#include "word/libreoffice/line_cursor.h"
#include "word/libreoffice/office_uno.h"
#include "word/libreoffice/table_cache.h"
#include "word/libreoffice/word_text.h"
#include "word/safe_write.h"

namespace prodex::office {

class OfficeDocument : public Document {
 public:
  // component must be a loaded text document.
  OfficeDocument(const Reference<css::lang::XComponent>& component, CallCounter& calls, bool canStore);
  const Reference<css::lang::XComponent>& component() const { return component_; }
  bool ready() const { return ready_; }
  // How a failed call tells an office gone (DocumentLost) from a refusal;
  // without it every failed call is a refusal.
  void setLossCheck(LossCheck check) { link_.setLossCheck(std::move(check)); }

  bool moveUpLine() override { return cursor_.moveLine(false); }
  bool moveDownLine() override { return cursor_.moveLine(true); }
  void cursorToLineStart() override { cursor_.cursorToLineStart(); }
  void cursorToDocumentStart() override { cursor_.cursorToDocumentStart(); }
  void selectToLineEnd() override { cursor_.selectToLineEnd(); }
  void moveRightCharacter() override { cursor_.moveRightCharacter(); }
  void extendLeftCharacter() override { cursor_.extendLeftCharacter(); }
  void typeText(const std::string& text) override { cursor_.typeText(text); }
  std::string selectionText() override { return cursor_.selectionText(); }
  int selectionInfo(SelectionInfo what) override { return cursor_.selectionInfo(what); }
  void splitTableAtCursor() override { cursor_.splitTableAtCursor(); }
  void highlightSelection(int colourIndex) override { cursor_.highlightSelection(colourIndex); }
  std::string selectionFontName() override { return cursor_.selectionFontName(); }
  void setSelectionFontColour(int colour) override { cursor_.setSelectionFontColour(colour); }
  // resetTexture: the office has no texture under a colour.
  void setCellShading(int colour, bool /*resetTexture*/) override { cursor_.setCellShading(colour); }
  int tableCount() override { return tables_.count(); }
  bool selectCell(int table, int row, int column) override { return cursor_.selectCell(table, row, column); }
  int tableRowCount(int table) override { return tables_.rowCount(table); }
  int tableColumnCount(int table) override { return tables_.columnCount(table); }
  void setTableShading(int table, int colour) override { tables_.setShading(table, colour); }
  int keepPlace() override { return comments_.keep(cursor_.selectionStart()); }
  bool addComment(const CommentAnchor& at, const std::string& author, const std::string& text) override;
  WriteResult saveDocument() override { return saving_.save(); }
  bool fileHoldsMark() override { return saving_.fileHoldsMark(); }
  WriteResult saveDocumentAs(const std::string& path, const FileState& replaces) override {
    return saving_.saveAs(path, replaces);
  }
  FileLook lookAtFile(std::string_view bytes) const override;

  // The native path the document was opened from, where the mark is saved,
  // its format and the file as it was before the office read it.
  void setOwnPath(const std::string& path, WordFormat format, const FileState& loaded) {
    saving_.setOwnPath(path, format, loaded);
  }
  // Word reads a document under review as it will stand: every tracked
  // change is accepted in the loaded document (never in the file).
  void acceptTrackedChanges();
  bool trackedChangesAccepted() const { return text_.trackedChangesAccepted(); }
  // Text that names no font is in Word's own default font, for a package
  // whose styles name none (the office would take another).
  void useWordDefaultFont();
  // The private copy the office loaded instead of the file: kept while the
  // office may still read from it.
  void keepImportCopy(ImportCopy copy) { importCopy_ = std::move(copy); }

 private:
  Reference<css::lang::XComponent> component_;
  bool ready_ = false;
  DocumentLink link_;
  WordText text_{link_};
  TableCache tables_{link_, text_};
  LineCursor cursor_{link_, text_, tables_};
  CommentWriter comments_{link_, tables_};
  DocumentSaving saving_;
  ImportCopy importCopy_;
};

}  // namespace prodex::office
