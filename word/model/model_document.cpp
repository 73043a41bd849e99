/*
 * Holds a word-processor document in memory as blocks, each a paragraph or a table whose cells
 * hold paragraphs. Every paragraph keeps per-character font index, highlight and colour arrays the
 * same length as its text. Edits change the blocks and call invalidate; ensureLayout rebuilds the
 * lines and pages only when needed, wrapping text at a fixed width and paging at a fixed line
 * count, and caret moves and selection queries read that layout. A selection is either an offset
 * range in one paragraph or a whole cell; formatting calls change it and append a ModelMark,
 * comments go to their own list, and kept places are offsets that edits shift so they stay with
 * their text. render turns all of it into a plain text form, which saveDocument and saveDocumentAs
 * write and lookAtFile reads back.
 */
#include "word/model/model_document.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace prodex {

ModelDocument::ModelDocument(std::string path, ModelLayout layout) : path_(std::move(path)), layout_(layout) {
  // The default font goes in first, so it always has index 0.
  fonts_.push_back(kDefaultFont);
}

// Linear search, so a font already present gets its old index back and no name is stored twice.
std::uint8_t ModelDocument::fontIndex(const std::string& font) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == font) return static_cast<std::uint8_t>(i);
  // Indices are stored as uint8; the throw comes once 255 fonts are held, so indices stay within
  // 0..254.
  if (fonts_.size() >= 255) throw std::length_error("too many fonts in a model document");
  fonts_.push_back(font);
  return static_cast<std::uint8_t>(fonts_.size() - 1);
}

// The three per-character arrays are sized to the text, so any offset into text is also valid in
// font, highlight and colour; highlight 0 means none and colour -1 means none. markFont is the
// font of the paragraph mark.
ModelParagraph ModelDocument::makeParagraph(const std::string& text, const std::string& font) {
  ModelParagraph p;
  const std::uint8_t f = fontIndex(font);
  p.text = text;
  p.font.assign(text.size(), f);
  p.highlight.assign(text.size(), 0);
  p.colour.assign(text.size(), -1);
  p.markFont = f;
  return p;
}

void ModelDocument::addParagraph(const std::string& text, const std::string& font) {
  ModelBlock b;
  b.paragraph = makeParagraph(text, font);
  blocks_.push_back(std::move(b));
  invalidate();
}

// Joins the runs into one paragraph, each character keeping its run's font, and the mark takes the
// last run's font. With no runs, the paragraph is empty and fontIndex is never called.
void ModelDocument::addRuns(const std::vector<std::pair<std::string, std::string>>& runs) {
  ModelParagraph p;
  for (const auto& [text, font] : runs) {
    const std::uint8_t f = fontIndex(font);
    p.text += text;
    p.font.insert(p.font.end(), text.size(), f);
    p.markFont = f;
  }
  p.highlight.assign(p.text.size(), 0);
  p.colour.assign(p.text.size(), -1);
  ModelBlock b;
  b.paragraph = std::move(p);
  blocks_.push_back(std::move(b));
  invalidate();
}

// An empty paragraph flagged pageBreakBefore; ensureLayout starts a new page there unless the
// current page is still empty.
void ModelDocument::addPageBreak() {
  ModelBlock b;
  b.paragraph = makeParagraph("", kDefaultFont);
  b.paragraph.pageBreakBefore = true;
  blocks_.push_back(std::move(b));
  invalidate();
}

void ModelDocument::addTable(const std::vector<std::vector<std::string>>& rows, const std::string& font) {
  ModelBlock b;
  b.isTable = true;
  for (const auto& row : rows) {
    std::vector<ModelCell> cells;
    for (const auto& text : row) {
      ModelCell cell;
      fillCell(cell, text, font);
      cells.push_back(std::move(cell));
    }
    // Rows may differ in length, and columns records the longest: rows of 2 and 3 cells give 3.
    b.table.columns = std::max(b.table.columns, static_cast<int>(cells.size()));
    b.table.rows.push_back(std::move(cells));
  }
  blocks_.push_back(std::move(b));
  invalidate();
}

// number counts tables only, from 1. With blocks paragraph, table, paragraph, table, number 2
// gives block 3. The result is -1 when there are fewer tables.
int ModelDocument::blockOfTable(int number) const {
  int n = 0;
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].isTable && ++n == number) return static_cast<int>(i);
  return -1;
}

// Counts the tables in blocks 0..block inclusive. For a table block, this is its own 1-based
// number, the inverse of blockOfTable; for a paragraph, it is the number of tables before it.
int ModelDocument::tableNumberOfBlock(int block) const {
  int n = 0;
  for (int i = 0; i <= block && i < static_cast<int>(blocks_.size()); ++i)
    if (blocks_[i].isTable) ++n;
  return n;
}

ModelTable& ModelDocument::table(int number) {
  const int b = blockOfTable(number);
  if (b < 0) throw std::out_of_range("no such table in the model document");
  return blocks_[b].table;
}

// row and column are 1-based, and at() throws for a cell outside the table.
void ModelDocument::setCellText(int t, int row, int column, const std::string& text, const std::string& font) {
  fillCell(table(t).rows.at(row - 1).at(column - 1), text, font);
  invalidate();
}

// Splits at each CR. "a\rb" gives paragraphs "a" and "b", a trailing CR gives an empty last
// paragraph, and empty text still gives one empty paragraph.
void ModelDocument::fillCell(ModelCell& cell, const std::string& text, const std::string& font) {
  cell.paragraphs.clear();
  size_t pos = 0;
  while (true) {
    const size_t cr = text.find('\r', pos);
    cell.paragraphs.push_back(
        makeParagraph(text.substr(pos, cr == std::string::npos ? std::string::npos : cr - pos), font));
    if (cr == std::string::npos) break;
    pos = cr + 1;
  }
}

// before is the 1-based row the new row goes in front of, and 0 or less appends. The new cells
// take the default font, and a longer row widens columns.
void ModelDocument::insertRow(int t, const std::vector<std::string>& cells, int before) {
  ModelTable& tb = table(t);
  const int at = before > 0 ? before - 1 : static_cast<int>(tb.rows.size());
  std::vector<ModelCell> row(cells.size());
  for (size_t c = 0; c < cells.size(); ++c) fillCell(row[c], cells[c], kDefaultFont);
  tb.rows.insert(tb.rows.begin() + at, std::move(row));
  tb.columns = std::max(tb.columns, static_cast<int>(cells.size()));
  invalidate();
}

// row is 1-based.
void ModelDocument::removeRow(int t, int row) {
  ModelTable& tb = table(t);
  tb.rows.erase(tb.rows.begin() + (row - 1));
  invalidate();
}

// The appended cells are default-constructed and so hold no paragraphs, unlike cells made by
// fillCell. ensureLayout still gives each row at least one line.
void ModelDocument::addColumn(int t) {
  ModelTable& tb = table(t);
  for (auto& row : tb.rows) row.emplace_back();
  tb.columns += 1;
  invalidate();
}

// Joins the cell's paragraphs with CR and adds no trailing CR. This is the form fillCell splits,
// so cellText after setCellText returns the same text.
std::string ModelDocument::cellText(int t, int row, int column) const {
  const int b = blockOfTable(t);
  if (b < 0) throw std::out_of_range("no such table in the model document");
  const ModelCell& cell = blocks_[b].table.rows.at(row - 1).at(column - 1);
  std::string out;
  for (size_t i = 0; i < cell.paragraphs.size(); ++i) {
    if (i) out += '\r';
    out += cell.paragraphs[i].text;
  }
  return out;
}

// Nothing is invalidated, because ensureLayout reads only text and breaks, never fonts.
void ModelDocument::setCellFont(int t, int row, int column, const std::string& font) {
  ModelCell& cell = table(t).rows.at(row - 1).at(column - 1);
  const std::uint8_t f = fontIndex(font);
  for (auto& p : cell.paragraphs) {
    std::fill(p.font.begin(), p.font.end(), f);
    p.markFont = f;
  }
}

// Returns the 0-based block of the first body paragraph containing part, or -1. An empty part
// matches the first body paragraph.
int ModelDocument::findParagraph(const std::string& part) const {
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (!blocks_[i].isTable && blocks_[i].paragraph.text.find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The page-break flag is carried over, so new text in a break paragraph keeps the break. A table
// block given here becomes a paragraph.
void ModelDocument::setParagraphText(int block, const std::string& text, const std::string& font) {
  ModelBlock& b = blocks_.at(block);
  const bool brk = b.paragraph.pageBreakBefore;
  b.isTable = false;
  b.paragraph = makeParagraph(text, font);
  b.paragraph.pageBreakBefore = brk;
  invalidate();
}

// beforeBlock is 0-based, and kept places in that block or later move down one.
void ModelDocument::insertParagraph(int beforeBlock, const std::string& text, const std::string& font) {
  ModelBlock b;
  b.paragraph = makeParagraph(text, font);
  blocks_.insert(blocks_.begin() + beforeBlock, std::move(b));
  keptAfterBlocksInserted(beforeBlock, 1);
  invalidate();
}

// Kept places in the removed block get block -1, which addComment refuses; places after it move up
// one.
void ModelDocument::removeBlock(int block) {
  blocks_.erase(blocks_.begin() + block);
  for (Kept& k : kept_) {
    if (k.para.block == block)
      k.para.block = -1;  // gone with its text
    else if (k.para.block > block)
      --k.para.block;
  }
  invalidate();
}

// Moves every kept place at block at or later by count, for blocks inserted in front of them.
void ModelDocument::keptAfterBlocksInserted(int at, int count) {
  for (Kept& k : kept_)
    if (k.para.block >= at) k.para.block += count;
}

// Updates kept places after typeText replaced [from, to) of paragraph at and split off added new
// paragraphs. caret is the offset where the typed text ends in the last paragraph.
void ModelDocument::keptAfterTyping(const ParaRef& at, int from, int to, int added, int caret) {
  for (Kept& k : kept_) {
    ParaRef& p = k.para;
    if (p.block != at.block || p.row != at.row || p.column != at.column) {
      // In body text the new paragraphs are new blocks, so any kept place in a later block moves
      // down by added.
      if (at.row < 0 && p.block > at.block) p.block += added;
      continue;
    }
    // Paragraph numbers differ within one block, row and column only inside a cell; later
    // paragraphs of the same cell move by added.
    if (p.paragraph > at.paragraph) {
      p.paragraph += added;
      continue;
    }
    if (p.paragraph < at.paragraph || k.offset < from) continue;
    // In or after what the typing replaced: it stays with the text after it.
    k.offset = caret + std::max(0, k.offset - to);
    // Example: in "hello world", a place at 8 with [6, 11) replaced by "there\nX" gets offset 1 +
    // max(0, 8 - 11) = 1 and moves on by one, so it sits just after X.
    if (at.row < 0)
      p.block += added;
    else
      p.paragraph += added;
  }
}

void ModelDocument::setLayout(ModelLayout layout) {
  layout_ = layout;
  invalidate();
}

// A row below 0 means a body paragraph. Otherwise row, column and paragraph are 0-based indexes
// into the cell, and at() throws when any of them is out of range.
ModelParagraph& ModelDocument::paragraph(const ParaRef& r) {
  ModelBlock& b = blocks_.at(r.block);
  if (r.row < 0) return b.paragraph;
  return b.table.rows.at(r.row).at(r.column).paragraphs.at(r.paragraph);
}

const ModelParagraph& ModelDocument::paragraph(const ParaRef& r) const {
  const ModelBlock& b = blocks_.at(r.block);
  if (r.row < 0) return b.paragraph;
  return b.table.rows.at(r.row).at(r.column).paragraphs.at(r.paragraph);
}

// Does nothing while layoutValid_ is set. Otherwise it rebuilds lines_, the first line of each
// block and table row, and pageCount_; line and page queries call it first.
void ModelDocument::ensureLayout() {
  if (layoutValid_) return;
  // Like the word processor, a document always ends in a paragraph.
  if (blocks_.empty() || blocks_.back().isTable) {
    ModelBlock b;
    b.paragraph = makeParagraph("", kDefaultFont);
    blocks_.push_back(std::move(b));
  }
  lines_.clear();
  // The closing paragraph is appended before these arrays are sized, so they cover it too.
  firstLineOfBlock_.assign(blocks_.size(), 0);
  firstLineOfRow_.assign(blocks_.size(), {});
  int page = 1, onPage = 0;
  // A new page starts for a break flag on a page that already has lines, or when the page already
  // holds linesPerPage lines. A break on an empty page adds no blank page.
  auto place = [&](Line line, bool breakBefore) {
    if ((breakBefore && onPage > 0) || onPage >= layout_.linesPerPage) {
      ++page;
      onPage = 0;
    }
    line.page = page;
    ++onPage;
    lines_.push_back(line);
  };
  // Clamped to 1: with a width of 0, the wrap loop below would never move start forward.
  const int width = std::max(1, layout_.width);
  for (size_t bi = 0; bi < blocks_.size(); ++bi) {
    const ModelBlock& b = blocks_[bi];
    firstLineOfBlock_[bi] = static_cast<int>(lines_.size());
    if (b.isTable) {
      // A row takes as many lines as its tallest cell has paragraphs, at least one. All of them
      // point at the row's first cell, and cell text is never wrapped.
      for (size_t r = 0; r < b.table.rows.size(); ++r) {
        firstLineOfRow_[bi].push_back(static_cast<int>(lines_.size()));
        size_t height = 1;
        for (const auto& cell : b.table.rows[r]) height = std::max(height, cell.paragraphs.size());
        for (size_t k = 0; k < height; ++k) {
          Line line;
          line.para = ParaRef{static_cast<int>(bi), static_cast<int>(r), 0, 0};
          line.inTable = true;
          place(line, false);
        }
      }
      continue;
    }
    const std::string& text = b.paragraph.text;
    const int size = static_cast<int>(text.size());
    int start = 0;
    bool first = true;
    // Breaks after the last space inside the width window, or cuts hard at width when there is
    // none. With width 10, "aaaa bbbbbbbb" gives [0, 5) from the space at 4, then [5, 13), which
    // ends the paragraph. An empty paragraph still gets one line with start and end both 0.
    do {
      int end = size;
      if (size - start > width) {
        end = start + width;
        // The scan stops above start, so a space at a line's first character is never the break
        // and cannot make an empty line.
        for (int k = start + width - 1; k > start; --k)
          if (text[k] == ' ') {
            end = k + 1;
            break;
          }
      }
      Line line;
      line.para = ParaRef{static_cast<int>(bi), -1, -1, 0};
      line.start = start;
      line.end = end;
      line.endsParagraph = end >= size;
      // Only the paragraph's first line carries its break.
      place(line, first && b.paragraph.pageBreakBefore);
      first = false;
      start = end;
    } while (start < size);
  }
  pageCount_ = page;
  layoutValid_ = true;
}

int ModelDocument::lineCount() {
  ensureLayout();
  return static_cast<int>(lines_.size());
}

int ModelDocument::pageCount() {
  ensureLayout();
  return pageCount_;
}

// For a caret in a cell, this is the first line of its row. In body text it walks from the block's
// first line while the next line of the same paragraph starts at or before the caret, so with
// lines starting at 0 and 5, a caret at 5 is on the second. An invalid block gives 0.
int ModelDocument::currentLine() {
  ensureLayout();
  const ParaRef& r = sel_.para;
  if (r.block < 0 || r.block >= static_cast<int>(blocks_.size())) return 0;
  if (r.row >= 0) {
    const auto& rows = firstLineOfRow_[r.block];
    return r.row < static_cast<int>(rows.size()) ? rows[r.row] : firstLineOfBlock_[r.block];
  }
  int line = firstLineOfBlock_[r.block];
  while (line + 1 < static_cast<int>(lines_.size()) && lines_[line + 1].para.block == r.block &&
         lines_[line + 1].para.row < 0 && lines_[line + 1].start <= sel_.start)
    ++line;
  return line;
}

// Collapses the selection to the start of line. It reads lines_ without ensureLayout, so the
// layout must already be current.
void ModelDocument::caretToLine(int line) {
  const Line& l = lines_[line];
  sel_ = Selection{};
  sel_.para = l.para;
  sel_.start = sel_.end = l.start;
}

// At the first line the caret still collapses to that line's start, but false is returned.
bool ModelDocument::moveUpLine() {
  const int line = currentLine();
  caretToLine(line > 0 ? line - 1 : line);
  return line > 0;
}

bool ModelDocument::moveDownLine() {
  const int line = currentLine();
  const bool moves = line + 1 < static_cast<int>(lines_.size());
  caretToLine(moves ? line + 1 : line);
  return moves;
}

// A whole cell becomes a caret in the cell's first paragraph. A cell paragraph is a single line,
// so its start is offset 0. Body text goes to the start of its wrapped line.
void ModelDocument::cursorToLineStart() {
  if (sel_.wholeCell) {
    const ParaRef cellStart = sel_.para;
    sel_ = Selection{};
    sel_.para = cellStart;
    sel_.para.paragraph = 0;
    return;
  }
  if (sel_.para.row >= 0) {
    sel_.end = sel_.start = 0;
    return;
  }
  caretToLine(currentLine());
}

void ModelDocument::cursorToDocumentStart() {
  ensureLayout();
  caretToLine(0);
}

// An end one past the text means the paragraph mark is selected, and selectionText turns it into a
// trailing CR. Cell paragraphs always reach their mark. A body line reaches it only when it is the
// paragraph's last line; otherwise it ends where the wrap did, after its space.
void ModelDocument::selectToLineEnd() {
  if (sel_.wholeCell) return;
  const ModelParagraph& p = paragraph(sel_.para);
  const int size = static_cast<int>(p.text.size());
  if (sel_.para.row >= 0) {
    sel_.end = size + 1;
    return;
  }
  const Line& l = lines_[currentLine()];
  sel_.end = l.endsParagraph ? size + 1 : l.end;
}

// A selection collapses to its end, clamped so that a selected mark gives size. A caret moves one
// character but never past the paragraph's end into the next paragraph.
void ModelDocument::moveRightCharacter() {
  if (sel_.wholeCell) {
    cursorToLineStart();
    return;
  }
  const int size = static_cast<int>(paragraph(sel_.para).text.size());
  if (sel_.start != sel_.end)
    sel_.start = sel_.end = std::min(sel_.end, size);
  else
    sel_.start = sel_.end = std::min(sel_.end + 1, size);
}

void ModelDocument::extendLeftCharacter() {
  if (sel_.wholeCell) return;
  if (sel_.start > 0) --sel_.start;
}

// Replaces the selection with typed, where CR or LF starts a new paragraph. The end is clamped to
// the text, so a selected mark is never deleted and paragraphs are never joined. Example: "ab|cd"
// with "X\nY" typed gives "abX" and "Ycd", with the caret at 1 in the second.
void ModelDocument::typeText(const std::string& typed) {
  if (sel_.wholeCell) cursorToLineStart();
  ModelParagraph& p = paragraph(sel_.para);
  const int size = static_cast<int>(p.text.size());
  const int at = std::min(sel_.start, size);
  const int to = std::min(sel_.end, size);
  // The typed text takes the font of the character before the caret.
  const std::uint8_t f = at > 0 ? p.font[at - 1] : (size > 0 ? p.font[0] : p.markFont);
  // Replace the selection by the typed text, splitting paragraphs at CR/LF.
  std::string tail = p.text.substr(to);
  std::vector<std::uint8_t> tailFont(p.font.begin() + to, p.font.end());
  std::vector<std::uint8_t> tailHl(p.highlight.begin() + to, p.highlight.end());
  std::vector<int> tailColour(p.colour.begin() + to, p.colour.end());
  // The original mark goes with the tail to the last paragraph, and each paragraph split off
  // before it gets f as its mark.
  const std::uint8_t tailMark = p.markFont;
  p.text.resize(at);
  p.font.resize(at);
  p.highlight.resize(at);
  p.colour.resize(at);

  std::vector<ModelParagraph> extra;
  ModelParagraph* cur = &p;
  // cur is pointed at extra.back() after each emplace_back, because growth of extra may move its
  // elements.
  for (char c : typed) {
    if (c == '\n' || c == '\r') {
      cur->markFont = f;
      extra.emplace_back();
      cur = &extra.back();
      continue;
    }
    cur->text += c;
    cur->font.push_back(f);
    cur->highlight.push_back(0);
    cur->colour.push_back(-1);
  }
  const int caret = static_cast<int>(cur->text.size());
  // Called before the tail is appended, so caret is the offset just after the typed text. It also
  // runs before blocks are inserted and shifts later kept places itself, so
  // keptAfterBlocksInserted is not called here.
  keptAfterTyping(sel_.para, at, to, static_cast<int>(extra.size()), caret);
  cur->text += tail;
  cur->font.insert(cur->font.end(), tailFont.begin(), tailFont.end());
  cur->highlight.insert(cur->highlight.end(), tailHl.begin(), tailHl.end());
  cur->colour.insert(cur->colour.end(), tailColour.begin(), tailColour.end());
  cur->markFont = tailMark;

  ParaRef where = sel_.para;
  // In body text each new paragraph becomes its own block right after the typed one; in a cell,
  // they go into the cell's paragraph list. Either way the caret lands in the last of them.
  if (!extra.empty()) {
    if (where.row < 0) {
      std::vector<ModelBlock> added;
      for (auto& para : extra) {
        ModelBlock b;
        b.paragraph = std::move(para);
        added.push_back(std::move(b));
      }
      blocks_.insert(blocks_.begin() + where.block + 1, std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
      where.block += static_cast<int>(extra.size());
    } else {
      auto& paras = blocks_[where.block].table.rows[where.row][where.column].paragraphs;
      paras.insert(paras.begin() + where.paragraph + 1, std::make_move_iterator(extra.begin()),
                   std::make_move_iterator(extra.end()));
      where.paragraph += static_cast<int>(extra.size());
    }
  }
  sel_ = Selection{};
  sel_.para = where;
  sel_.start = sel_.end = caret;
  invalidate();
}

// Word's cell form: every paragraph, the last included, ends in CR. The caller adds chr(7).
std::string ModelDocument::cellTextOf(const ModelCell& cell) const {
  std::string out;
  for (const auto& p : cell.paragraphs) {
    out += p.text;
    out += '\r';
  }
  return out;
}

// A whole cell gives its Word text ending in CR and chr(7). Otherwise it gives the clamped range,
// plus CR when the end passes the text: "abc" from 1 to 4 gives "bc\r".
std::string ModelDocument::selectionText() {
  if (sel_.wholeCell) {
    const int b = blockOfTable(sel_.table);
    return cellTextOf(blocks_[b].table.rows[sel_.row - 1][sel_.column - 1]) + '\x07';
  }
  const ModelParagraph& p = paragraph(sel_.para);
  const int size = static_cast<int>(p.text.size());
  std::string out = p.text.substr(std::min(sel_.start, size), std::max(0, std::min(sel_.end, size) - sel_.start));
  if (sel_.end > size) out += '\r';
  return out;
}

// PageNumber is the page of the caret's line, LineNumber is 1-based, and InTable is 1 or 0.
int ModelDocument::selectionInfo(SelectionInfo what) {
  ensureLayout();
  const int line = currentLine();
  switch (what) {
    case SelectionInfo::PageNumber: return lines_[line].page;
    case SelectionInfo::PageCount: return pageCount_;
    case SelectionInfo::LineNumber: return line + 1;
    case SelectionInfo::InTable: return sel_.wholeCell || lines_[line].inTable ? 1 : 0;
  }
  return 0;
}

// On a table's first row, an empty paragraph goes in front of the table. On a later row, that row
// and the rows below become a new table after a new empty paragraph. Either way the caret moves
// into the empty paragraph.
void ModelDocument::splitTableAtCursor() {
  ensureLayout();
  const int line = currentLine();
  if (!lines_[line].inTable) return;
  const int block = lines_[line].para.block;
  const int row = lines_[line].para.row;
  ModelBlock empty;
  empty.paragraph = makeParagraph("", kDefaultFont);
  if (row <= 0) {
    blocks_.insert(blocks_.begin() + block, std::move(empty));
    keptAfterBlocksInserted(block, 1);
    sel_ = Selection{};
    sel_.para = ParaRef{block, -1, -1, 0};
  } else {
    ModelBlock lower;
    lower.isTable = true;
    auto& rows = blocks_[block].table.rows;
    lower.table.columns = blocks_[block].table.columns;
    lower.table.rows.assign(std::make_move_iterator(rows.begin() + row), std::make_move_iterator(rows.end()));
    rows.resize(row);
    blocks_.insert(blocks_.begin() + block + 1, std::move(empty));
    blocks_.insert(blocks_.begin() + block + 2, std::move(lower));
    // Later blocks are shifted first, and only then are the kept places in the moved rows pointed
    // at block + 2, so they are not shifted twice. A place at 0-based row 4, split at row 2, ends
    // in row 2 of the new table.
    keptAfterBlocksInserted(block + 1, 2);
    for (Kept& k : kept_)
      if (k.para.block == block && k.para.row >= row) {
        k.para.block = block + 2;
        k.para.row -= row;
      }
    sel_ = Selection{};
    sel_.para = ParaRef{block + 1, -1, -1, 0};
  }
  invalidate();
}

// Appends what the selection holds to marks_. Table, row and column are 1-based and set only
// inside a table; a whole cell's text loses its trailing chr(7) and CRs.
void ModelDocument::record(ModelMark::Kind kind, int value, bool resetTexture) {
  ModelMark m;
  m.kind = kind;
  m.value = value;
  m.resetTexture = resetTexture;
  if (sel_.wholeCell) {
    m.table = sel_.table;
    m.row = sel_.row;
    m.column = sel_.column;
    std::string text = selectionText();
    while (!text.empty() && (text.back() == '\x07' || text.back() == '\r')) text.pop_back();
    m.text = text;
  } else {
    if (sel_.para.row >= 0) {
      m.table = tableNumberOfBlock(sel_.para.block);
      m.row = sel_.para.row + 1;
      m.column = sel_.para.column + 1;
    }
    m.text = selectionText();
  }
  marks_.push_back(std::move(m));
}

// With one paragraph, visits [start, end) clamped to the text. With several paragraphs, as in a
// whole cell, it visits every character of each; a cell without paragraphs is not visited.
template <typename F>
static void forEachSelected(std::vector<ModelParagraph*>& paras, int start, int end, F f) {
  for (ModelParagraph* p : paras) {
    const int size = static_cast<int>(p->text.size());
    const int from = paras.size() == 1 ? std::min(start, size) : 0;
    const int to = paras.size() == 1 ? std::min(end, size) : size;
    for (int i = from; i < to; ++i) f(*p, i);
  }
}

void ModelDocument::highlightSelection(int colourIndex) {
  std::vector<ModelParagraph*> paras;
  if (sel_.wholeCell) {
    for (auto& p : blocks_[blockOfTable(sel_.table)].table.rows[sel_.row - 1][sel_.column - 1].paragraphs)
      paras.push_back(&p);
  } else {
    paras.push_back(&paragraph(sel_.para));
  }
  forEachSelected(paras, sel_.start, sel_.end,
                  [colourIndex](ModelParagraph& p, int i) { p.highlight[i] = static_cast<std::uint8_t>(colourIndex); });
  record(ModelMark::Highlight, colourIndex);
}

// Returns the one font shared by every selected character, and by the mark when the selection
// reaches it or is a caret; otherwise an empty string. For a caret, the character after it counts,
// or the mark at the paragraph's end. A whole cell counts all its characters and marks.
std::string ModelDocument::selectionFontName() {
  int seen = -1;
  bool mixed = false;
  auto take = [&](int f) {
    if (seen < 0)
      seen = f;
    else if (seen != f)
      mixed = true;
  };
  if (sel_.wholeCell) {
    for (const auto& p : blocks_[blockOfTable(sel_.table)].table.rows[sel_.row - 1][sel_.column - 1].paragraphs) {
      for (auto f : p.font) take(f);
      take(p.markFont);
    }
  } else {
    const ModelParagraph& p = paragraph(sel_.para);
    const int size = static_cast<int>(p.text.size());
    const int from = std::min(sel_.start, size);
    const int to = std::min(sel_.end, size);
    for (int i = from; i < to; ++i) take(p.font[i]);
    if (sel_.end > size || from == to) take(from < size && from == to ? p.font[from] : p.markFont);
  }
  if (mixed || seen < 0) return "";
  return fonts_[seen];
}

void ModelDocument::setSelectionFontColour(int colour) {
  std::vector<ModelParagraph*> paras;
  if (sel_.wholeCell) {
    for (auto& p : blocks_[blockOfTable(sel_.table)].table.rows[sel_.row - 1][sel_.column - 1].paragraphs)
      paras.push_back(&p);
  } else {
    paras.push_back(&paragraph(sel_.para));
  }
  forEachSelected(paras, sel_.start, sel_.end, [colour](ModelParagraph& p, int i) { p.colour[i] = colour; });
  record(ModelMark::FontColour, colour);
}

void ModelDocument::setCellShading(int colour, bool resetTexture) {
  ModelCell* cell = nullptr;
  if (sel_.wholeCell)
    cell = &blocks_[blockOfTable(sel_.table)].table.rows[sel_.row - 1][sel_.column - 1];
  else if (sel_.para.row >= 0)
    cell = &blocks_[sel_.para.block].table.rows[sel_.para.row][sel_.para.column];
  if (!cell) return;  // shading outside a table does nothing, as in the word processor
  cell->shading = colour;
  record(ModelMark::CellShading, colour, resetTexture);
}

int ModelDocument::tableCount() {
  int n = 0;
  for (const auto& b : blocks_) n += b.isTable ? 1 : 0;
  return n;
}

// All 1-based. Returns false for a column past that row's own length, which may be shorter than
// columns, or for a cell listed in failingCells. On success the selection becomes the whole cell.
bool ModelDocument::selectCell(int t, int row, int column) {
  const int b = blockOfTable(t);
  if (b < 0) return false;
  const ModelTable& tb = blocks_[b].table;
  if (row < 1 || row > static_cast<int>(tb.rows.size())) return false;
  if (column < 1 || column > static_cast<int>(tb.rows[row - 1].size())) return false;
  if (tb.failingCells.count({row, column})) return false;
  sel_ = Selection{};
  sel_.wholeCell = true;
  sel_.para = ParaRef{b, row - 1, column - 1, 0};
  sel_.table = t;
  sel_.row = row;
  sel_.column = column;
  return true;
}

int ModelDocument::tableRowCount(int t) {
  const int b = blockOfTable(t);
  return b < 0 ? 0 : static_cast<int>(blocks_[b].table.rows.size());
}

int ModelDocument::tableColumnCount(int t) {
  const int b = blockOfTable(t);
  return b < 0 ? 0 : blocks_[b].table.columns;
}

// Records a mark and leaves the selection alone. Shading does not change layout, so nothing is
// invalidated.
void ModelDocument::setTableShading(int t, int colour) {
  const int b = blockOfTable(t);
  if (b < 0) return;
  blocks_[b].table.shading = colour;
  ModelMark m;
  m.kind = ModelMark::TableShading;
  m.table = t;
  m.value = colour;
  marks_.push_back(m);
}

// Returns a 1-based handle, the count of kept places so far, which addComment takes as a place. A
// whole cell is kept as offset 0 of its first paragraph.
int ModelDocument::keepPlace() {
  Kept k;
  k.para = sel_.para;
  k.offset = sel_.wholeCell ? 0 : sel_.start;
  if (sel_.wholeCell) k.para.paragraph = 0;
  kept_.push_back(k);
  return static_cast<int>(kept_.size());
}

// Anchors by the first given of a table cell, a kept place, or the nth body paragraph counted from
// 1. On a missing anchor it returns false and adds nothing. ensureLayout runs first so a closing
// paragraph it adds can be counted.
bool ModelDocument::addComment(const CommentAnchor& at, const std::string& author, const std::string& text) {
  ensureLayout();
  ModelComment c;
  c.author = author;
  c.text = text;
  if (at.table != 0) {
    const int b = blockOfTable(at.table);
    if (b < 0 || at.row < 1 || at.row > tableRowCount(at.table)) return false;
    const auto& row = blocks_[b].table.rows[at.row - 1];
    if (at.column < 1 || at.column > static_cast<int>(row.size())) return false;
    if (blocks_[b].table.failingCells.count({at.row, at.column})) return false;
    c.table = at.table;
    c.row = at.row;
    c.column = at.column;
    c.block = b;
    c.paragraphText = cellText(at.table, at.row, at.column);
  } else if (at.place != 0) {
    if (at.place < 0 || at.place > static_cast<int>(kept_.size())) return false;
    const Kept& k = kept_[at.place - 1];
    // A place removed with its block has block -1 and is refused here.
    if (k.para.block < 0 || k.para.block >= static_cast<int>(blocks_.size())) return false;
    c.block = k.para.block;
    c.offset = k.offset;
    c.paragraphText = paragraph(k.para).text;
    if (k.para.row >= 0) {
      c.table = tableNumberOfBlock(k.para.block);
      c.row = k.para.row + 1;
      c.column = k.para.column + 1;
    }
  } else if (at.paragraph > 0) {
    int n = 0;
    size_t b = 0;
    for (; b < blocks_.size(); ++b)
      if (!blocks_[b].isTable && ++n == at.paragraph) break;
    if (b == blocks_.size()) return false;
    c.block = static_cast<int>(b);
    c.paragraphText = blocks_[b].paragraph.text;
  } else {
    return false;
  }
  comments_.push_back(std::move(c));
  return true;
}

namespace {

// Writes the low byte first, as #%02X%02X%02X: 0x0000FF gives "#FF0000".
std::string colourText(int bgr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return buf;
}

// Highlighted runs are wrapped in [[ and ]], closed at the end if still open. Each character of
// colour 0xFFFFFF is wrapped on its own, so "ab" gives "{white:a}{white:b}".
std::string renderParagraph(const ModelParagraph& p) {
  std::string out;
  bool inHl = false;
  for (size_t i = 0; i < p.text.size(); ++i) {
    const bool hl = p.highlight[i] != 0;
    if (hl != inHl) out += hl ? "[[" : "]]";
    inHl = hl;
    if (p.colour[i] == 0xFFFFFF) out += "{white:";
    out += p.text[i];
    if (p.colour[i] == 0xFFFFFF) out += "}";
  }
  if (inHl) out += "]]";
  return out;
}

}  // namespace

// One line per paragraph with a marker line before break paragraphs, a header per table with rows
// as "| cell |" and cell paragraphs joined by " / ", then the comments. A comment outside a table
// names its 0-based block.
std::string ModelDocument::render() const {
  std::string out;
  int tableNo = 0;
  for (const auto& b : blocks_) {
    if (!b.isTable) {
      if (b.paragraph.pageBreakBefore) out += "---- page break ----\n";
      out += renderParagraph(b.paragraph) + "\n";
      continue;
    }
    ++tableNo;
    out += "[table " + std::to_string(tableNo);
    if (b.table.shading >= 0) out += " shaded " + colourText(b.table.shading);
    out += "]\n";
    for (const auto& row : b.table.rows) {
      out += "|";
      for (const auto& cell : row) {
        out += " ";
        if (cell.shading >= 0) out += "{" + colourText(cell.shading) + "} ";
        for (size_t i = 0; i < cell.paragraphs.size(); ++i) {
          if (i) out += " / ";
          out += renderParagraph(cell.paragraphs[i]);
        }
        out += " |";
      }
      out += "\n";
    }
  }
  for (const auto& c : comments_) {
    out += "[comment by " + c.author + " at ";
    out += c.table ? "table " + std::to_string(c.table) + " row " + std::to_string(c.row) + " column " +
                         std::to_string(c.column)
                   : "block " + std::to_string(c.block);
    out += ": " + c.text + "]\n";
  }
  return out;
}

WriteResult ModelDocument::saveDocument() {
  // Counts every call, whether or not the write works.
  ++saveCount_;
  return writeBytesWhole(path_, render(), Replace::RegularFile);
}

namespace {
// The line a model copy starts with: its mark of making.
std::string copyMarkLine() {
  return std::string("[property ") + kCopyMarkProperty + ": prodex-check]\n";
}
}  // namespace

// Every path asked for is recorded, even when failSaveAs_ makes the save fail before writing. An
// existing file is replaced only when replaces is known; otherwise the write uses Replace::Never.
// The copy starts with copyMarkLine, which lookAtFile checks for.
WriteResult ModelDocument::saveDocumentAs(const std::string& path, const FileState& replaces) {
  savedAs_.push_back(path);
  if (failSaveAs_) return WriteResult::failure(WriteResult::Problem::Other, "made to fail");
  return writeFileWhole(
      path, replaces.known ? Replace::RegularFile : Replace::Never,
      [&](int fd) { return writeAll(fd, copyMarkLine() + render()); }, fileIdOf(path_), replaces);
}

// copyMark holds when the bytes start with the copy mark line. leadingText takes the lines before
// the first table header, leaving out property lines and ending each in CR like a Word paragraph:
// "a\nb\n[table 1]" gives "a\rb\r".
Document::FileLook ModelDocument::lookAtFile(std::string_view bytes) const {
  FileLook look;
  look.copyMark = bytes.substr(0, copyMarkLine().size()) == copyMarkLine();
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    const std::string_view line = bytes.substr(at, end - at);
    if (line.substr(0, 6) == "[table") break;
    if (line.substr(0, 10) != "[property ") look.leadingText.append(line).append("\r");
    at = end + 1;
  }
  return look;
}

}  // namespace prodex
