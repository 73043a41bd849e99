// The document operations on real documents, as the engine sees them.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/office/office_fixture.h"
#include "word/cp1251.h"

namespace prodex::test {
namespace {

class OfficeDocumentTest : public OfficeTest {};

TEST_F(OfficeDocumentTest, DebugWalk) {
  const std::string path = writeSample("walk.doc");
  std::string why;
  auto doc = sharedOffice().openDocument(path, &why);
  ASSERT_TRUE(doc) << why;
  std::cerr << "tables " << doc->tableCount() << " pages " << doc->selectionInfo(SelectionInfo::PageCount) << "\n";
  ASSERT_TRUE(doc->selectCell(1, 1, 2));
  std::cerr << "cell[" << cp1251ToUtf8(doc->selectionText()) << "]\n";
  std::cerr << "up " << doc->moveUpLine() << " intable " << doc->selectionInfo(SelectionInfo::InTable) << "\n";
  doc->cursorToDocumentStart();
  doc->cursorToLineStart();
  doc->splitTableAtCursor();
  std::cerr << "after split intable " << doc->selectionInfo(SelectionInfo::InTable) << " tables " << doc->tableCount() << "\n";
  doc->selectToLineEnd();
  std::cerr << "line at split [" << ::testing::PrintToString(cp1251ToUtf8(doc->selectionText())) << "]\n";
  auto t0 = std::chrono::steady_clock::now();
  long c0 = sharedOffice().remoteCalls();
  for (int i = 0; i < 400; ++i) {
    doc->cursorToLineStart();
    bool m = doc->moveDownLine();
    doc->cursorToLineStart();
    int t = doc->selectionInfo(SelectionInfo::InTable);
    std::string line;
    if (!t) {
      doc->selectToLineEnd();
      line = doc->selectionText();
    }
    if (getenv("PRODEX_DEBUG")) std::cerr << m << " t" << t << " p" << doc->selectionInfo(SelectionInfo::PageNumber) << " n"
              << doc->selectionInfo(SelectionInfo::LineNumber) << " [" << ::testing::PrintToString(cp1251ToUtf8(line)) << "] font "
              << doc->selectionFontName() << "\n";
  }
  std::cerr << "walk " << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << " s "
            << sharedOffice().remoteCalls() - c0 << " calls\n";
  t0 = std::chrono::steady_clock::now();
  c0 = sharedOffice().remoteCalls();
  for (int t = 1; t <= doc->tableCount(); ++t)
    for (int r = 1; r <= doc->tableRowCount(t); ++r)
      for (int c = 1; c <= doc->tableColumnCount(t); ++c)
        if (doc->selectCell(t, r, c)) {
          doc->selectionText();
          doc->selectionFontName();
        }
  std::cerr << "cells " << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << " s "
            << sharedOffice().remoteCalls() - c0 << " calls\n";
  t0 = std::chrono::steady_clock::now();
  doc->saveDocumentAs(file("copy.doc"));
  std::cerr << "save " << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << " s\n";
  sharedOffice().closeDocument(std::move(doc));
}

}  // namespace
}  // namespace prodex::test

namespace prodex::test {
namespace {

// Every top-level table reads back cell for cell as the in-memory document
// presents it: same shape, same text with Word's marks.
TEST_F(OfficeDocumentTest, TablesReadBackAsTheModelPresentsThem) {
  for (int lang : {kEnglishForm, kRussianForm}) {
    for (const char* name : {"tables.doc", "tables.docx"}) {
      SCOPED_TRACE(std::string(name) + (lang ? " ru" : " en"));
      ModelDocument model = sampleProposal(lang, file(name));
      const std::string path = writeModel(model, name);
      std::string why;
      auto doc = sharedOffice().openDocument(path, &why);
      ASSERT_TRUE(doc) << why;
      ASSERT_EQ(doc->tableCount(), model.tableCount());
      for (int t = 1; t <= model.tableCount(); ++t) {
        ASSERT_EQ(doc->tableRowCount(t), model.tableRowCount(t)) << "table " << t;
        ASSERT_EQ(doc->tableColumnCount(t), model.tableColumnCount(t)) << "table " << t;
        for (int r = 1; r <= model.tableRowCount(t); ++r)
          for (int c = 1; c <= model.tableColumnCount(t); ++c) {
            const bool exists = model.selectCell(t, r, c);
            ASSERT_EQ(doc->selectCell(t, r, c), exists) << "table " << t << " row " << r << " column " << c;
            if (exists)
              EXPECT_EQ(cp1251ToUtf8(doc->selectionText()), cp1251ToUtf8(model.selectionText()))
                << "table " << t << " row " << r << " column " << c;
          }
      }
      EXPECT_FALSE(doc->selectCell(1, 1, 99));
      EXPECT_FALSE(doc->selectCell(99, 1, 1));
      sharedOffice().closeDocument(std::move(doc));
    }
  }
}

}  // namespace
}  // namespace prodex::test
