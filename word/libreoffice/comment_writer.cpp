/*
 * Places review comments in the office's copy of the document through the UNO text API. keep
 * stores text ranges in order and hands back their numbers, which CommentAnchor::place later
 * names. place resolves an anchor to a range, trying a table cell first, then a kept range, then
 * the n-th body paragraph. add builds an annotation field, fills it, and inserts it at that range.
 * Tables come from the shared TableCache, and UNO objects are reached through the DocumentLink.
 */
#include "word/libreoffice/comment_writer.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/util/DateTime.hpp>

#include <algorithm>
#include <ctime>

namespace prodex::office {

using namespace css::text;
using css::beans::XPropertySet;

namespace {

// The local time now, as the office dates a comment.
css::util::DateTime nowAsDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // struct tm counts years from 1900 and months from 0; the fields below undo both offsets.
  localtime_r(&now, &local);
  css::util::DateTime d;
  d.Year = static_cast<sal_Int16>(local.tm_year + 1900);
  d.Month = static_cast<sal_uInt16>(local.tm_mon + 1);
  d.Day = static_cast<sal_uInt16>(local.tm_mday);
  d.Hours = static_cast<sal_uInt16>(local.tm_hour);
  d.Minutes = static_cast<sal_uInt16>(local.tm_min);
  // tm_sec may be 60 at a leap second; the cap keeps seconds within 0..59.
  d.Seconds = static_cast<sal_uInt16>(std::min(local.tm_sec, 59));
  return d;
}

}  // namespace

int CommentWriter::keep(const Reference<XTextRange>& start) {
  // An empty range is not kept and yields 0, which an anchor reads as no kept place.
  if (!start.is()) return 0;
  kept_.push_back(start);
  // The number is the vector's new size, so the first kept range is 1. Ranges are only appended,
  // so a number keeps naming the same range.
  return static_cast<int>(kept_.size());
}

Reference<XTextRange> CommentWriter::place(const CommentAnchor& at) {
  // A nonzero table takes precedence over place and paragraph, even when its cell cannot be found.
  // In that case the anchor resolves to empty rather than to the next field.
  if (at.table != 0) {
    TableCache::Table* t = tables_.at(at.table);
    // Row and column count from 1. A table number the cache has no entry for gives null here, so
    // nothing is anchored.
    if (!t || at.row < 1 || at.column < 1) return {};
    return link_.queryThrow<XText>(tables_.cell(*t, at.row, at.column))->getStart();
  }
  if (at.place != 0) {
    // Place 3 reads kept_[2]. A number below 1 or past the kept ranges gives empty.
    if (at.place < 0 || at.place > static_cast<int>(kept_.size())) return {};
    return kept_[at.place - 1];
  }
  if (at.paragraph <= 0) return {};
  // Walks the body's top-level elements in order. The service check skips tables, so paragraph 2
  // is the second paragraph even when a table lies between the two.
  const auto e = link_.counted(link_.queryThrow<css::container::XEnumerationAccess>(link_.body)->createEnumeration());
  int n = 0;
  while (e->hasMoreElements()) {
    const auto element = link_.query<css::lang::XServiceInfo>(e->nextElement());
    if (!element.is() || !element->supportsService("com.sun.star.text.Paragraph")) continue;
    if (++n == at.paragraph) return link_.queryThrow<XTextRange>(element)->getStart();
  }
  // When the body has fewer paragraphs than asked for, the result is empty and add returns false.
  return {};
}

bool CommentWriter::add(const CommentAnchor& at, const std::string& author, const std::string& text) {
  try {
    const auto where = link_.counted(place(at));
    if (!where.is()) return false;
    const auto factory = link_.queryThrow<css::lang::XMultiServiceFactory>(link_.model);
    const auto field =
        link_.queryThrow<XTextContent>(factory->createInstance("com.sun.star.text.textfield.Annotation"));
    const auto props = link_.queryThrow<XPropertySet>(field);
    props->setPropertyValue("Author", uno::Any(cp1251ToOUString(author)));
    // Word wants a date on every comment.
    props->setPropertyValue("DateTimeValue", uno::Any(nowAsDateTime()));
    // Its lines as paragraphs of the comment's own text, filled before it is
    // inserted: a line break in the plain content is lost in .docx.
    const auto content = link_.query<XText>(props->getPropertyValue("TextRange"));
    if (content.is()) {
      // Splits the text on LF. For example, a, LF, b inserts a, then a paragraph break, then b. A
      // text with no LF is a single insert, and a trailing LF leaves an empty last paragraph.
      size_t start = 0;
      while (true) {
        const size_t end = text.find('\n', start);
        content->insertString(content->getEnd(), cp1251ToOUString(text.substr(start, end - start)), false);
        if (end == std::string::npos) break;
        content->insertControlCharacter(content->getEnd(), ControlCharacter::PARAGRAPH_BREAK, false);
        start = end + 1;
      }
    } else {
      // Without a TextRange to fill, the whole text goes into Content in one piece.
      props->setPropertyValue("Content", uno::Any(cp1251ToOUString(text)));
    }
    // The field is inserted last, once it is filled, at the resolved range without replacing any
    // text. It goes into whichever text holds that range, a cell's or the body's.
    link_.counted(where->getText())->insertTextContent(where.ref(), field.ref(), false);
    return true;
  } catch (const uno::Exception&) {
    // throwIfLost gets the first chance to throw. When it returns, the failure counts as a
    // refusal.
    link_.throwIfLost();
    return false;  // refused: nothing was added, as a comment Word refuses
  }
}

}  // namespace prodex::office
