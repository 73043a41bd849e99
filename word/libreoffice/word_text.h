// The office's text as Word presents it: cp1251, a CR ending each
// paragraph, a cell ending in CR + chr(7), a page or column break as the
// character Word keeps where it stands, note references and comment anchors
// left out, tracked changes read as accepted.
#pragma once

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <string>
#include <vector>

#include "word/libreoffice/document_link.h"

namespace prodex::office {

class WordText {
 public:
  explicit WordText(DocumentLink& link) : link_(link) {}

  // Word reads a document under review as it will stand: every tracked
  // change is accepted in the loaded document (never in the file).
  void acceptTrackedChanges();
  bool trackedChangesAccepted() const { return trackedChangesAccepted_; }

  // What a line cursor covers, as Word's line: taken to the line's end
  // (toLineEnd), it ends with the manual line break that ends the line, and
  // a paragraph's last line with the paragraph mark. bodyLine: the cursor is
  // in the body's text; paragraph is the same cursor as a paragraph cursor.
  std::string lineText(const Counted<css::text::XTextCursor>& line,
                       const Counted<css::text::XParagraphCursor>& paragraph, bool bodyLine, bool toLineEnd);
  // A cell's text: its paragraphs, each ending in CR, then chr(7).
  std::string cellText(const Reference<css::text::XText>& text, const Reference<css::table::XCell>& cell);

  // Where a cell holds a note's number or a comment.
  struct CellMark {
    Reference<css::text::XTextTable> table;
    Reference<css::table::XCell> cell;
    OUString name;
  };
  const std::vector<CellMark>& cellMarks();

 private:
  std::string breakAfterEmptyParagraph(const Counted<css::text::XTextCursor>& line,
                                       const Counted<css::text::XParagraphCursor>& paragraph, bool bodyLine);
  std::string paragraphsText(const Reference<css::text::XText>& text, bool withMarks);
  OUString paragraphString(const Counted<css::text::XTextRange>& paragraph, bool withMarks);
  OUString lineString(const Counted<css::text::XTextCursor>& line, bool bodyLine);
  void findMarks();
  bool lineHoldsMark(const Counted<css::text::XTextCursor>& line, bool bodyLine);

  DocumentLink& link_;
  Counted<css::text::XTextCursor> probe_;  // looks at the paragraph after a line
  Counted<css::beans::XMultiPropertySet> probeProps_;
  bool trackedChangesAccepted_ = false;
  // Where the office's text holds a note's number or a comment.
  bool marksRead_ = false;
  std::vector<Reference<css::text::XTextRange>> bodyMarks_;  // in document order
  std::vector<CellMark> cellMarks_;
};

}  // namespace prodex::office
