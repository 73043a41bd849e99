// Review comments and kept places on the in-memory document: where each kind
// of anchor lands, and that a kept place follows its text through the
// typing and splitting a run does after the walk.
#include <gtest/gtest.h>

#include "word/model/model_document.h"

namespace prodex {
namespace {

// Two paragraphs, a 2x2 table, a paragraph.
ModelDocument small() {
  ModelDocument d;
  d.addParagraph("First line");
  d.addParagraph("Header two");
  d.addTable({{"a", "b"}, {"c", "d"}});
  d.addParagraph("After the table");
  return d;
}

// The caret on the line holding text (body lines only).
void caretOn(ModelDocument& d, const std::string& text) {
  d.cursorToDocumentStart();
  for (int i = 0; i < 50; ++i) {
    d.cursorToLineStart();
    d.selectToLineEnd();
    if (d.selectionText().find(text) != std::string::npos) {
      d.cursorToLineStart();
      return;
    }
    d.moveDownLine();
  }
  FAIL() << "no line holds " << text;
}

TEST(ModelComments, EachAnchorLandsWhereItSays) {
  struct Case {
    const char* name;
    CommentAnchor at;
    bool added;
    int table, row, column;
    const char* paragraph;
  };
  const Case cases[] = {
      {"a cell", {.table = 1, .row = 2, .column = 1}, true, 1, 2, 1, "c"},
      {"no such table", {.table = 2, .row = 1, .column = 1}, false, 0, 0, 0, ""},
      {"no such row", {.table = 1, .row = 3, .column = 1}, false, 0, 0, 0, ""},
      {"no such column", {.table = 1, .row = 1, .column = 3}, false, 0, 0, 0, ""},
      {"the first paragraph", {.paragraph = 1}, true, 0, 0, 0, "First line"},
      {"paragraphs after a table skip it", {.paragraph = 3}, true, 0, 0, 0, "After the table"},
      {"past the last paragraph", {.paragraph = 4}, false, 0, 0, 0, ""},
      {"a place never kept", {.place = 1}, false, 0, 0, 0, ""},
      {"no anchor at all", {}, false, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelDocument d = small();
    EXPECT_EQ(d.addComment(c.at, "Prodex", "text"), c.added);
    ASSERT_EQ(d.comments().size(), c.added ? 1u : 0u);
    if (!c.added) continue;
    const ModelComment& m = d.comments()[0];
    EXPECT_EQ(m.table, c.table);
    EXPECT_EQ(m.row, c.row);
    EXPECT_EQ(m.column, c.column);
    EXPECT_EQ(m.paragraphText, c.paragraph);
    EXPECT_EQ(m.author, "Prodex");
    EXPECT_EQ(m.text, "text");
  }
}

TEST(ModelComments, CellTheDocumentRefusesGetsNone) {
  ModelDocument d = small();
  d.failCell(1, 1, 2);
  EXPECT_FALSE(d.addComment({.table = 1, .row = 1, .column = 2}, "Prodex", "x"));
  EXPECT_TRUE(d.comments().empty());
}

// A place kept on a line before the report is typed above it and the title
// table split stays on that line's text.
TEST(ModelComments, KeptPlaceFollowsItsText) {
  struct Case {
    const char* name;
    void (*edit)(ModelDocument&);
    int offset;
  };
  const Case cases[] = {
      {"nothing changed", [](ModelDocument&) {}, 0},
      {"lines typed at the document start",
       [](ModelDocument& d) {
         d.cursorToDocumentStart();
         d.typeText("report\nline two\n");
       },
       0},
      {"text typed on the line before the place",
       [](ModelDocument& d) {
         caretOn(d, "Header two");
         d.typeText("New ");
       },
       4},
      {"a paragraph typed at the start of its line",
       [](ModelDocument& d) {
         caretOn(d, "Header two");
         d.typeText("above\n");
       },
       0},
      {"an empty paragraph split off above a first table",
       [](ModelDocument& d) {
         ASSERT_TRUE(d.selectCell(1, 1, 1));
         d.cursorToLineStart();
         d.splitTableAtCursor();
       },
       0},
      {"a paragraph inserted above it", [](ModelDocument& d) { d.insertParagraph(0, "inserted"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelDocument d = small();
    caretOn(d, "Header two");
    const int place = d.keepPlace();
    ASSERT_NE(place, 0);
    c.edit(d);
    ASSERT_TRUE(d.addComment({.place = place}, "Prodex", "x"));
    EXPECT_EQ(d.comments().back().paragraphText.substr(d.comments().back().offset), "Header two");
  }
}

TEST(ModelComments, PlaceInACellFollowsASplitTable) {
  ModelDocument d = small();
  ASSERT_TRUE(d.selectCell(1, 2, 2));
  const int place = d.keepPlace();
  // Splitting above the second row leaves it in a table of its own.
  d.cursorToDocumentStart();
  ASSERT_TRUE(d.selectCell(1, 2, 1));
  d.cursorToLineStart();
  d.splitTableAtCursor();
  ASSERT_TRUE(d.addComment({.place = place}, "Prodex", "x"));
  const ModelComment& m = d.comments().back();
  EXPECT_EQ(m.table, 2);
  EXPECT_EQ(m.row, 1);
  EXPECT_EQ(m.column, 2);
  EXPECT_EQ(m.paragraphText, "d");
}

TEST(ModelComments, PlaceWhoseParagraphWasRemovedIsGone) {
  ModelDocument d = small();
  caretOn(d, "Header two");
  const int place = d.keepPlace();
  d.removeBlock(1);
  EXPECT_FALSE(d.addComment({.place = place}, "Prodex", "x"));
}

// Saving writes the comments present at the time, after the body.
TEST(ModelComments, SavedWithTheDocument) {
  ModelDocument d = small();
  const std::string before = d.render();
  ASSERT_TRUE(d.addComment({.table = 1, .row = 1, .column = 2}, "Prodex", "found 9"));
  ASSERT_TRUE(d.addComment({.paragraph = 2}, "Prodex", "a header"));
  EXPECT_EQ(d.render(), before +
                            "[comment by Prodex at table 1 row 1 column 2: found 9]\n"
                            "[comment by Prodex at block 1: a header]\n");
}

}  // namespace
}  // namespace prodex
