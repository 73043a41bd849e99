// The document operations on real documents, as the engine sees them.
#include <gtest/gtest.h>

#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>

#include "tests/office/office_fixture.h"
#include "text/cp1251.h"
#include "word/libreoffice/office_document.h"

namespace prodex::test {
namespace {

// Adds nothing to OfficeTest; each test still gets its own folder from OfficeTest::SetUp.
class OfficeDocumentTest : public OfficeTest {};

// Every top-level table reads back cell for cell as the in-memory document
// presents it: same shape, same text with Word's marks.
TEST_F(OfficeDocumentTest, TablesReadBackAsTheModelPresentsThem) {
  // Covers both form languages crossed with .doc and .docx; each model is written through the
  // office and then opened again from disk.
  for (Language lang : {kEnglishForm, kRussianForm}) {
    for (const char* name : {"tables.doc", "tables.docx"}) {
      SCOPED_TRACE(std::string(name) + (lang == Language::Russian ? " ru" : " en"));
      ModelDocument model = sampleProposal(lang, file(name));
      const std::string path = writeModel(model, name);
      auto docOpened = sharedOffice().openDocument(path);
      ASSERT_TRUE(docOpened) << docOpened.detail();
      auto doc = docOpened.take();
      // ASSERT here ends the test before the loops below index tables and cells that the office
      // might not have.
      ASSERT_EQ(doc->tableCount(), model.tableCount());
      for (int t = 1; t <= model.tableCount(); ++t) {
        ASSERT_EQ(doc->tableRowCount(t), model.tableRowCount(t)) << "table " << t;
        ASSERT_EQ(doc->tableColumnCount(t), model.tableColumnCount(t)) << "table " << t;
        for (int r = 1; r <= model.tableRowCount(t); ++r)
          for (int c = 1; c <= model.tableColumnCount(t); ++c) {
            // Positions that the model lacks must be refused by the office as well. Texts are
            // compared after conversion from CP1251 so that a mismatch prints readably.
            const bool exists = model.selectCell(t, r, c);
            ASSERT_EQ(doc->selectCell(t, r, c), exists) << "table " << t << " row " << r << " column " << c;
            if (exists) {
              EXPECT_EQ(cp1251ToUtf8(doc->selectionText()), cp1251ToUtf8(model.selectionText()))
                  << "table " << t << " row " << r << " column " << c;
            }
          }
      }
      // Out-of-range cells and tables are expected to come back as false rather than as an
      // exception.
      EXPECT_FALSE(doc->selectCell(1, 1, 99));
      EXPECT_FALSE(doc->selectCell(99, 1, 1));
      sharedOffice().closeDocument(std::move(doc));
    }
  }
}

// The document's window goes with it: a batch of many files leaves no frame
// behind in the office.
TEST_F(OfficeDocumentTest, ClosingTakesTheDocumentsFrameAlong) {
  for (const char* name : {"frame.doc", "frame.docx"}) {
    SCOPED_TRACE(name);
    const std::string path = writeSample(name);
    auto opened = sharedOffice().openDocument(path);
    ASSERT_TRUE(opened) << opened.detail();
    auto doc = opened.take();
    // component is reached through a dynamic_cast on a reference, which throws std::bad_cast if
    // the document is not an OfficeDocument.
    office::Reference<office::css::frame::XModel> model(dynamic_cast<office::OfficeDocument&>(*doc).component(),
                                                        office::UNO_QUERY_THROW);
    office::Reference<office::css::frame::XFrame> frame = model->getCurrentController()->getFrame();
    ASSERT_TRUE(frame.is());
    ASSERT_TRUE(frame->getContainerWindow().is());
    sharedOffice().closeDocument(std::move(doc));
    // After the close, the frame counts as gone whether its container window reference is empty or
    // touching it throws DisposedException.
    bool gone = false;
    try {
      gone = !frame->getContainerWindow().is();
    } catch (const office::css::lang::DisposedException&) {
      gone = true;
    }
    EXPECT_TRUE(gone);
  }
}

}  // namespace
}  // namespace prodex::test
