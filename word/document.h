// The word-processor operations the engine uses, on one open document.
// All text is cp1251. The selection model is the word processor's: every
// highlight, shading or font colour applies to what was selected last.
// An operation the document refuses yields "" or 0 (false) and the run goes
// on, as in Word. Only a document lost under a call throws: DocumentLost.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "word/safe_write.h"

namespace prodex {

enum class SelectionInfo {
  PageNumber = 3,   // page of the selection's start
  PageCount = 4,    // pages of the document
  LineNumber = 10,  // line of the selection's start, counted through the whole document
  InTable = 12,     // nonzero when the selection's start is inside a table
};

// Where a review comment is anchored; the first that is given counts.
struct CommentAnchor {
  int table = 0, row = 0, column = 0;  // a cell's text start, when table is nonzero
  int place = 0;                       // a kept place (Document::keepPlace), when nonzero
  int paragraph = 0;                   // the start of the body's n-th paragraph (from 1), tables not counted
};

// The office went away under a call on the document: it crashed, or it was
// stopped for keeping the document too long. The one exception that crosses
// this interface: nothing more can be read, so the run that made the call
// ends there and its result says why. what() is one line in plain words
// (UTF-8).
class DocumentLost : public std::runtime_error {
 public:
  enum class Why { Crashed, Stopped };
  DocumentLost(Why why, const std::string& detail) : std::runtime_error(detail), why_(why) {}
  Why why() const { return why_; }

 private:
  Why why_;
};

class Document {
 public:
  virtual ~Document() = default;

  // Line cursor. moveUpLine/moveDownLine collapse the selection and return
  // whether the cursor moved.
  virtual bool moveUpLine() = 0;
  virtual bool moveDownLine() = 0;
  virtual void cursorToLineStart() = 0;
  virtual void cursorToDocumentStart() = 0;
  virtual void selectToLineEnd() = 0;  // includes the paragraph mark (CR) of a paragraph's last line
  virtual void moveRightCharacter() = 0;
  virtual void extendLeftCharacter() = 0;
  virtual void typeText(const std::string& text) = 0;  // LF and CR start a new paragraph
  virtual std::string selectionText() = 0;             // a whole cell ends in CR + chr(7)
  virtual int selectionInfo(SelectionInfo what) = 0;
  virtual void splitTableAtCursor() = 0;  // in a table's first row: an empty paragraph above it

  // Marks on the current selection.
  virtual void highlightSelection(int colourIndex) = 0;
  virtual std::string selectionFontName() = 0;          // "" when the selection mixes fonts
  virtual void setSelectionFontColour(int colour) = 0;  // 0x00BBGGRR
  // Background pattern colour of the selected cells; resetTexture first sets
  // their shading texture to none.
  virtual void setCellShading(int colour, bool resetTexture) = 0;

  // Top-level tables, numbered from 1 in document order.
  virtual int tableCount() = 0;
  virtual bool selectCell(int table, int row, int column) = 0;  // false when no such cell
  virtual int tableRowCount(int table) = 0;
  virtual int tableColumnCount(int table) = 0;
  virtual void setTableShading(int table, int colour) = 0;

  // A place kept for later: the start of the current selection. It stays
  // with its text while text is typed or marked elsewhere. 0 when it cannot
  // be kept.
  virtual int keepPlace() = 0;
  // A review comment, as the word processor shows it in the margin, with
  // its author and text (cp1251; LF between its paragraphs). Added after
  // all reading: the commented text may read differently afterwards. false
  // when the anchor is not in the document and nothing was added.
  virtual bool addComment(const CommentAnchor& at, const std::string& author, const std::string& text) = 0;

  // saveDocument keeps the document's own path and format; saveDocumentAs
  // takes a native (UTF-8) path whose extension chooses the format, and
  // never replaces the document's own file. Both write whole or not at all.
  virtual WriteResult saveDocument() = 0;
  // The file already holds the validation mark where its text cannot show
  // it (an office that drops a blank ending a paragraph).
  virtual bool fileHoldsMark() { return false; }
  // The copy carries a mark of its making that a person does not see (a
  // document property naming the program and the document's own file). It
  // replaces only the file `replaces` describes, exactly as it was read;
  // with that unknown, the name must be free.
  virtual WriteResult saveDocumentAs(const std::string& path, const FileState& replaces = {}) = 0;
  // What a file's bytes tell of its making, read without opening it: whether
  // it carries that mark, and its text up to its first table (cp1251, a CR
  // between paragraphs) where its format lets it be told.
  struct FileLook {
    bool copyMark = false;
    std::string leadingText;
  };
  virtual FileLook lookAtFile(std::string_view bytes) const = 0;
};

// The name of the document property that marks a copy of ours.
inline constexpr const char* kCopyMarkProperty = "ProdexCopyOf";

}  // namespace prodex
