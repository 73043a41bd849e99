#include "word/libreoffice/word_text.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>

#include <rtl/ustrbuf.hxx>

#include <algorithm>
#include <utility>

namespace prodex::office {

using namespace css::text;
using css::beans::XPropertySet;

std::string WordText::lineText(const Counted<XTextCursor>& line, const Counted<XParagraphCursor>& paragraph,
                               bool bodyLine, bool toLineEnd) {
  const bool paragraphEnd = paragraph.is() && paragraph->isEndOfParagraph();
  // Word's line ends with the manual line break that ends it, as a
  // paragraph's last line ends with the paragraph mark; the office's
  // line stops before it.
  bool breakMayFollow = false;
  if (toLineEnd && !paragraphEnd) breakMayFollow = line->goRight(1, true);
  OUString s = lineString(line, bodyLine);
  if (breakMayFollow && !s.endsWith("\n")) {
    line->goLeft(1, true);
    s = s.copy(0, std::max<sal_Int32>(0, s.getLength() - 1));
  }
  std::string text = wordText(s);
  if (paragraphEnd) text += (text.empty() ? breakAfterEmptyParagraph(line, paragraph, bodyLine) : std::string()) + '\r';
  return text;
}

std::string WordText::cellText(const Reference<XText>& text, const Reference<css::table::XCell>& cell) {
  findMarks();
  bool marked = false;
  for (const CellMark& mark : cellMarks_) marked = marked || mark.cell == cell;
  return paragraphsText(text, marked) + "\x07";
}

// Word's text holds a page or section break as a character where it
// stands; the office keeps neither but marks the next paragraph. A
// paragraph that holds nothing but the break comes back empty, followed by
// the marked one: only such a paragraph shows the break. A paragraph's own
// "page break before" is layout, and nothing is carried across a table.
std::string WordText::breakAfterEmptyParagraph(const Counted<XTextCursor>& line,
                                               const Counted<XParagraphCursor>& paragraph, bool bodyLine) {
  if (!bodyLine || !paragraph->isStartOfParagraph()) return {};
  if (!probe_.is()) {
    probe_ = link_.counted(link_.body->createTextCursor());
    probeProps_ = link_.queryThrow<css::beans::XMultiPropertySet>(probe_);
  }
  probe_->gotoRange(line->getEnd(), false);
  // From a paragraph's end one step right is the next paragraph's start,
  // or a cell of the table that follows.
  if (!probe_->goRight(1, false)) return {};
  static const OUString names[] = {"TextTable", "BreakType", "PageDescName"};
  const uno::Sequence<uno::Any> values = probeProps_->getPropertyValues(uno::Sequence<OUString>(names, 3));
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
std::string WordText::paragraphsText(const Reference<XText>& text, bool withMarks) {
  std::string out;
  const auto paragraphs =
      link_.counted(link_.queryThrow<css::container::XEnumerationAccess>(text)->createEnumeration());
  while (paragraphs->hasMoreElements()) {
    const uno::Any element = paragraphs->nextElement();
    const auto paragraph = link_.query<XTextRange>(element);
    if (paragraph.is()) {
      out += wordText(paragraphString(paragraph, withMarks)) + '\r';
      continue;
    }
    const auto nested = link_.query<css::sheet::XCellRangeData>(element);
    if (!nested.is()) continue;
    for (const auto& row : nested->getDataArray()) {
      for (const auto& value : row) {
        OUString cell;
        value >>= cell;
        out += wordText(cell) + "\r\x07";
      }
      out += "\r\x07";
    }
  }
  return out;
}

// The office's text of a paragraph. Where it holds a note's reference or
// a comment, those take no part in the text the checks compare, measure or
// find empty: the office's note number is left out, as the comment is.
OUString WordText::paragraphString(const Counted<XTextRange>& paragraph, bool withMarks) {
  if (!withMarks) return paragraph->getString();
  rtl::OUStringBuffer out;
  const auto portions =
      link_.counted(link_.queryThrow<css::container::XEnumerationAccess>(paragraph)->createEnumeration());
  while (portions->hasMoreElements()) {
    const auto portion = link_.queryThrow<XPropertySet>(portions->nextElement());
    OUString type;
    portion->getPropertyValue("TextPortionType") >>= type;
    if (type != "Footnote" && type != "AnnotationEnd" && type != "Annotation")
      out.append(link_.queryThrow<XTextRange>(portion)->getString());
  }
  return out.makeStringAndClear();
}

// The part of one paragraph a line cursor covers: its paragraph enumeration
// gives that part only.
OUString WordText::lineString(const Counted<XTextCursor>& line, bool bodyLine) {
  if (!lineHoldsMark(line, bodyLine)) return line->getString();
  rtl::OUStringBuffer out;
  const auto paragraphs =
      link_.counted(link_.queryThrow<css::container::XEnumerationAccess>(line)->createEnumeration());
  while (paragraphs->hasMoreElements()) {
    const auto paragraph = link_.query<XTextRange>(paragraphs->nextElement());
    if (paragraph.is()) out.append(paragraphString(paragraph, true));
  }
  return out.makeStringAndClear();
}

const std::vector<WordText::CellMark>& WordText::cellMarks() {
  findMarks();
  return cellMarks_;
}

// Footnotes, endnotes and comments, found once: most documents have none,
// and only text that holds one is read part by part.
void WordText::findMarks() {
  if (marksRead_) return;
  marksRead_ = true;
  std::vector<Counted<XTextRange>> anchors;
  auto addNotes = [&](const Reference<css::container::XIndexAccess>& found) {
    const auto notes = link_.counted(found);
    const sal_Int32 n = notes.is() ? notes->getCount() : 0;
    for (sal_Int32 i = 0; i < n; ++i) {
      const auto note = link_.query<XTextContent>(notes->getByIndex(i));
      if (note.is()) anchors.push_back(link_.counted(note->getAnchor()));
    }
  };
  const auto footnotes = link_.query<XFootnotesSupplier>(link_.model);
  const auto endnotes = link_.query<XEndnotesSupplier>(link_.model);
  if (footnotes.is()) addNotes(footnotes->getFootnotes());
  if (endnotes.is()) addNotes(endnotes->getEndnotes());
  const auto fields = link_.query<XTextFieldsSupplier>(link_.model);
  if (fields.is()) {
    const auto e = link_.counted(link_.counted(fields->getTextFields())->createEnumeration());
    while (e->hasMoreElements()) {
      const auto field = link_.query<css::lang::XServiceInfo>(e->nextElement());
      if (!field.is() || !field->supportsService("com.sun.star.text.textfield.Annotation")) continue;
      const auto anchor = link_.counted(link_.queryThrow<XTextContent>(field)->getAnchor());
      // The mark follows the commented text.
      anchors.push_back(anchor->getString().isEmpty() ? anchor : link_.counted(anchor->getEnd()));
    }
  }
  for (const auto& anchor : anchors) {
    if (anchor->getText() == link_.body.ref()) {
      bodyMarks_.push_back(anchor.ref());
      continue;
    }
    const auto props = link_.query<XPropertySet>(anchor);
    CellMark mark;
    if (props.is()) {
      props->getPropertyValue("Cell") >>= mark.cell;
      props->getPropertyValue("TextTable") >>= mark.table;
    }
    // Marks in headers, frames or notes: the walk never reads those.
    if (!mark.cell.is() || !mark.table.is()) continue;
    link_.queryThrow<XPropertySet>(mark.cell)->getPropertyValue("CellName") >>= mark.name;
    cellMarks_.push_back(std::move(mark));
  }
  std::stable_sort(bodyMarks_.begin(), bodyMarks_.end(),
                   [this](const auto& a, const auto& b) { return link_.bodyCompare->compareRegionStarts(a, b) > 0; });
}

bool WordText::lineHoldsMark(const Counted<XTextCursor>& line, bool bodyLine) {
  findMarks();
  if (bodyMarks_.empty() || !bodyLine) return false;
  const Reference<XTextRange> range = up<XTextRange>(line.ref());
  // The first mark not before the line's start, then whether it is within.
  const auto first = std::partition_point(bodyMarks_.begin(), bodyMarks_.end(), [&](const auto& mark) {
    return link_.bodyCompare->compareRegionStarts(mark, range) > 0;
  });
  if (first == bodyMarks_.end()) return false;
  return link_.bodyCompare->compareRegionEnds(*first, range) >= 0;
}

void WordText::acceptTrackedChanges() {
  const auto supplier = link_.query<css::document::XRedlinesSupplier>(link_.model);
  if (!supplier.is()) return;
  const auto redlines = link_.query<css::container::XEnumerationAccess>(supplier->getRedlines());
  if (!redlines.is() || !redlines->hasElements()) return;
  // Our own edits in the copy are no tracked changes.
  link_.queryThrow<XPropertySet>(link_.model)->setPropertyValue("RecordChanges", uno::Any(false));
  // The document is open read-only, where the office offers no command to
  // accept changes: deleted text is removed through the model, inserted
  // text is there already.
  std::vector<std::pair<Reference<XTextRange>, Reference<XTextRange>>> deletions;
  const auto all = link_.counted(redlines->createEnumeration());
  while (all->hasMoreElements()) {
    const auto redline = link_.query<XPropertySet>(all->nextElement());
    if (!redline.is()) continue;
    OUString type;
    redline->getPropertyValue("RedlineType") >>= type;
    if (type != "Delete") continue;
    Reference<XTextRange> start, end;
    redline->getPropertyValue("RedlineStart") >>= start;
    redline->getPropertyValue("RedlineEnd") >>= end;
    if (start.is() && end.is()) deletions.emplace_back(start, end);
  }
  for (const auto& [start, end] : deletions) {
    try {
      const auto text = link_.counted(link_.counted(start)->getText());
      const auto range = link_.counted(text->createTextCursorByRange(start));
      range->gotoRange(end, true);
      range->setString(OUString());
    } catch (const uno::Exception&) {
      link_.throwIfLost();
      // A deletion across stories or tables stays; the rest are accepted.
    }
  }
  trackedChangesAccepted_ = true;
}

}  // namespace prodex::office
