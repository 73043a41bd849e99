// An in-memory document with a deterministic layout: paragraphs wrap at a
// fixed width, pages hold a fixed number of lines, every table row takes as
// many lines as its tallest cell has paragraphs. It records every mark so
// that tests can assert what a run did to the document.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "word/document.h"

namespace prodex {

struct ModelParagraph {
  std::string text;                // cp1251, without the paragraph mark
  std::vector<std::uint8_t> font;  // per character, index into the document's fonts
  std::vector<std::uint8_t> highlight;
  std::vector<int> colour;    // per character, -1 automatic
  std::uint8_t markFont = 0;  // font of the paragraph mark
  bool pageBreakBefore = false;
};

struct ModelCell {
  std::vector<ModelParagraph> paragraphs{ModelParagraph{}};
  int shading = -1;
};

struct ModelTable {
  std::vector<std::vector<ModelCell>> rows;
  int columns = 0;
  int shading = -1;
  std::set<std::pair<int, int>> failingCells;  // 1-based addresses selectCell refuses
};

struct ModelBlock {
  bool isTable = false;
  ModelParagraph paragraph;
  ModelTable table;
};

struct ModelMark {
  enum Kind { Highlight, CellShading, TableShading, FontColour } kind = Highlight;
  int table = 0;  // 0 for a mark on body text
  int row = 0;
  int column = 0;
  std::string text;  // the marked text (a whole cell without its end marks)
  int value = 0;     // colour index or colour
  bool resetTexture = false;
};

// A review comment as the document holds it.
struct ModelComment {
  int table = 0, row = 0, column = 0;  // the cell it stands in, 0 in body text
  int block = 0;                       // the block of its paragraph (of its table for a cell)
  int offset = 0;                      // where in its paragraph
  std::string paragraphText;           // the paragraph it stands in
  std::string author;
  std::string text;
};

struct ModelLayout {
  int width = 80;  // characters per line
  int linesPerPage = 45;
};

class ModelDocument : public Document {
 public:
  explicit ModelDocument(std::string path = "model.doc", ModelLayout layout = {});

  // Building and changing the content (cp1251 text; "\r" in a cell's text
  // separates its paragraphs).
  static constexpr const char* kDefaultFont = "Times New Roman";
  void addParagraph(const std::string& text, const std::string& font = kDefaultFont);
  void addRuns(const std::vector<std::pair<std::string, std::string>>& runs);  // (text, font)
  void addPageBreak();
  void addTable(const std::vector<std::vector<std::string>>& rows, const std::string& font = kDefaultFont);
  std::vector<ModelBlock>& blocks() { return blocks_; }
  const std::vector<ModelBlock>& blocks() const { return blocks_; }
  // Font names by the index ModelParagraph::font holds.
  const std::vector<std::string>& fonts() const { return fonts_; }
  ModelTable& table(int number);  // 1-based, top-level tables
  void setCellText(int table, int row, int column, const std::string& text, const std::string& font = kDefaultFont);
  std::string cellText(int table, int row, int column) const;  // paragraphs joined by "\r"
  void setCellFont(int table, int row, int column, const std::string& font);
  void failCell(int table, int row, int column) { this->table(table).failingCells.insert({row, column}); }
  // Inserts a row of cells before row `before` (1-based; 0 appends).
  void insertRow(int table, const std::vector<std::string>& cells, int before = 0);
  void removeRow(int table, int row);
  void addColumn(int table);  // an empty cell at the end of every row
  // Block index of a top-level table, or -1.
  int blockOfTable(int number) const;
  // Index of the first body paragraph whose text contains part, or -1.
  int findParagraph(const std::string& part) const;
  void setParagraphText(int block, const std::string& text, const std::string& font = kDefaultFont);
  void insertParagraph(int beforeBlock, const std::string& text, const std::string& font = kDefaultFont);
  void removeBlock(int block);
  void setLayout(ModelLayout layout);
  void failSaveAs(bool fail) { failSaveAs_ = fail; }

  // What runs left behind.
  const std::vector<ModelMark>& marks() const { return marks_; }
  const std::vector<ModelComment>& comments() const { return comments_; }
  int saveCount() const { return saveCount_; }
  const std::vector<std::string>& savedAs() const { return savedAs_; }
  const std::string& path() const { return path_; }
  // The whole document as readable text: tables as rows of cells, marks in
  // brackets, then the comments. This is what saving writes.
  std::string render() const;
  int lineCount();
  int pageCount();

  // Document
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
  WriteResult saveDocumentAs(const std::string& path, const FileState& replaces) override;
  FileLook lookAtFile(std::string_view bytes) const override;

 private:
  struct ParaRef {
    int block = 0;
    int row = -1;  // -1 for a body paragraph
    int column = -1;
    int paragraph = 0;
  };
  struct Line {
    ParaRef para;
    int start = 0;
    int end = 0;
    bool endsParagraph = true;
    bool inTable = false;
    int page = 1;
  };
  struct Selection {
    bool wholeCell = false;
    ParaRef para;
    int start = 0;
    int end = 0;                         // text size + 1 includes the paragraph mark
    int table = 0, row = 0, column = 0;  // of a whole-cell selection, 1-based
  };

  std::uint8_t fontIndex(const std::string& font);
  ModelParagraph makeParagraph(const std::string& text, const std::string& font);
  ModelParagraph& paragraph(const ParaRef& ref);
  const ModelParagraph& paragraph(const ParaRef& ref) const;
  int tableNumberOfBlock(int block) const;
  void fillCell(ModelCell& cell, const std::string& text, const std::string& font);
  void ensureLayout();
  void invalidate() { layoutValid_ = false; }
  int currentLine();
  void caretToLine(int line);
  std::string cellTextOf(const ModelCell& cell) const;
  void record(ModelMark::Kind kind, int value, bool resetTexture = false);
  // Kept places follow the paragraphs that typing and splitting add.
  void keptAfterTyping(const ParaRef& at, int from, int to, int added, int caret);
  void keptAfterBlocksInserted(int at, int count);

  std::string path_;
  ModelLayout layout_;
  std::vector<std::string> fonts_;
  std::vector<ModelBlock> blocks_;
  std::vector<Line> lines_;
  std::vector<int> firstLineOfBlock_;
  std::vector<std::vector<int>> firstLineOfRow_;
  int pageCount_ = 1;
  bool layoutValid_ = false;
  Selection sel_;
  std::vector<ModelMark> marks_;
  struct Kept {
    ParaRef para;
    int offset = 0;
  };
  std::vector<Kept> kept_;
  std::vector<ModelComment> comments_;
  int saveCount_ = 0;
  std::vector<std::string> savedAs_;
  bool failSaveAs_ = false;
};

}  // namespace prodex
