// The document operations on real documents, as the engine sees them.
#include <gtest/gtest.h>


#include "tests/office/office_fixture.h"
#include "text/cp1251.h"

namespace prodex::test {
namespace {

class OfficeDocumentTest : public OfficeTest {};


// Every top-level table reads back cell for cell as the in-memory document
// presents it: same shape, same text with Word's marks.
TEST_F(OfficeDocumentTest, TablesReadBackAsTheModelPresentsThem) {
  for (int lang : {kEnglishForm, kRussianForm}) {
    for (const char* name : {"tables.doc", "tables.docx"}) {
      SCOPED_TRACE(std::string(name) + (lang ? " ru" : " en"));
      ModelDocument model = sampleProposal(lang, file(name));
      const std::string path = writeModel(model, name);
      auto docOpened = sharedOffice().openDocument(path);
      ASSERT_TRUE(docOpened) << docOpened.detail();
      auto doc = docOpened.take();
      ASSERT_EQ(doc->tableCount(), model.tableCount());
      for (int t = 1; t <= model.tableCount(); ++t) {
        ASSERT_EQ(doc->tableRowCount(t), model.tableRowCount(t)) << "table " << t;
        ASSERT_EQ(doc->tableColumnCount(t), model.tableColumnCount(t)) << "table " << t;
        for (int r = 1; r <= model.tableRowCount(t); ++r)
          for (int c = 1; c <= model.tableColumnCount(t); ++c) {
            const bool exists = model.selectCell(t, r, c);
            ASSERT_EQ(doc->selectCell(t, r, c), exists) << "table " << t << " row " << r << " column " << c;
            if (exists) {
              EXPECT_EQ(cp1251ToUtf8(doc->selectionText()), cp1251ToUtf8(model.selectionText()))
                  << "table " << t << " row " << r << " column " << c;
            }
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
