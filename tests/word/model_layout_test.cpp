// The in-memory document's layout, which every page and line count of the
// engine tests rests on: where a paragraph wraps and when a page is full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/model/model_document.h"

namespace prodex {
namespace {

// Each line of the document as "page|text", walked as the engine walks it.
std::vector<std::string> linesOf(ModelDocument& d) {
  std::vector<std::string> out;
  d.cursorToDocumentStart();
  do {
    d.cursorToLineStart();
    d.selectToLineEnd();
    out.push_back(std::to_string(d.selectionInfo(SelectionInfo::PageNumber)) + "|" + d.selectionText());
    d.cursorToLineStart();
  } while (d.moveDownLine());
  return out;
}

TEST(ModelLayout, WrapsAtTheLastBlankWithinTheWidthAndFillsEachPage) {
  const struct {
    const char* name;
    std::vector<std::string> paragraphs;
    std::vector<std::string> lines;
  } cases[] = {
      {"a paragraph as wide as a line stays on one", {"abcdefghij"}, {"1|abcdefghij\r"}},
      {"even with a blank in it", {"abcd efghi"}, {"1|abcd efghi\r"}},
      {"one character more wraps it, cut where no blank is", {"abcdefghijk"}, {"1|abcdefghij", "1|k\r"}},
      {"a line ends after its last blank", {"aaaa bbbbbb"}, {"1|aaaa ", "1|bbbbbb\r"}},
      {"a blank in the last column still ends the line", {"aaaaaaaaa bb"}, {"1|aaaaaaaaa ", "1|bb\r"}},
      {"a blank just past the width does not", {"aaaaaaaaaa bb"}, {"1|aaaaaaaaaa", "1| bb\r"}},
      {"a blank in the first column does not end a line", {" aaaaaaaaaaaa"}, {"1| aaaaaaaaa", "1|aaa\r"}},
      {"three lines fill a page", {"one", "two", "three"}, {"1|one\r", "1|two\r", "1|three\r"}},
      {"the fourth line opens the next page",
       {"one", "two", "three", "four"},
       {"1|one\r", "1|two\r", "1|three\r", "2|four\r"}},
      {"wrapped lines count as lines",
       {"abcdefghijk", "aaaa bbbbbb"},
       {"1|abcdefghij", "1|k\r", "1|aaaa ", "2|bbbbbb\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelDocument d("layout.doc", ModelLayout{.width = 10, .linesPerPage = 3});
    for (const std::string& p : c.paragraphs) d.addParagraph(p);
    EXPECT_EQ(linesOf(d), c.lines);
  }
}

}  // namespace
}  // namespace prodex
