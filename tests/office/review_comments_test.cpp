// Review comments in the report copy, read back from the saved .doc and
// .docx through the office: each stands where its finding points and holds
// its report line and values; the proposal itself never gets one, and
// --no-comments leaves them out.
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogues/sections.h"
#include "tests/office/check_process.h"
#include "text/cp1251.h"
#include "word/libreoffice/office_document.h"

namespace prodex::test {
namespace {

using namespace office;
using css::beans::XPropertySet;
using css::text::XTextRange;

// A comment as the office reads it from a saved file (UTF-8).
struct ReadComment {
  std::string author;
  std::string text;
  int table = 0, row = 0, column = 0;  // the cell holding its anchor
  std::string paragraph;               // else its paragraph from the anchor on
};

std::vector<ReadComment> commentsIn(const std::string& path) {
  std::vector<ReadComment> out;
  auto opened = sharedOffice().openDocument(path);
  EXPECT_TRUE(opened) << opened.detail();
  if (!opened) return out;
  auto doc = opened.take();
  const auto component = dynamic_cast<OfficeDocument&>(*doc).component();
  try {
    Reference<css::container::XIndexAccess> tables(
        Reference<css::text::XTextTablesSupplier>(component, UNO_QUERY_THROW)->getTextTables(), UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> fields =
        Reference<css::text::XTextFieldsSupplier>(component, UNO_QUERY_THROW)->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
      Reference<css::lang::XServiceInfo> field(fields->nextElement(), UNO_QUERY_THROW);
      if (!field->supportsService("com.sun.star.text.textfield.Annotation")) continue;
      Reference<XPropertySet> props(field, UNO_QUERY_THROW);
      ReadComment c;
      OUString s;
      props->getPropertyValue("Author") >>= s;
      c.author = ouStringToUtf8(s);
      props->getPropertyValue("Content") >>= s;
      c.text = ouStringToUtf8(s.replaceAll("\r\n", "\n").replace('\r', '\n'));
      const Reference<XTextRange> anchor = Reference<css::text::XTextContent>(field, UNO_QUERY_THROW)->getAnchor();
      Reference<XPropertySet> where(anchor, UNO_QUERY_THROW);
      Reference<css::text::XTextTable> table;
      Reference<XPropertySet> cell;
      where->getPropertyValue("TextTable") >>= table;
      where->getPropertyValue("Cell") >>= cell;
      if (table.is() && cell.is()) {
        // Tables of these generated documents are in document order.
        const OUString name = Reference<css::container::XNamed>(table, UNO_QUERY_THROW)->getName();
        for (sal_Int32 i = 0; i < tables->getCount(); ++i)
          if (Reference<css::container::XNamed>(tables->getByIndex(i), UNO_QUERY_THROW)->getName() == name)
            c.table = i + 1;
        OUString cellName;
        cell->getPropertyValue("CellName") >>= cellName;
        const std::string n = ouStringToUtf8(cellName);
        size_t i = 0;
        for (; i < n.size() && n[i] >= 'A' && n[i] <= 'Z'; ++i) c.column = c.column * 26 + (n[i] - 'A' + 1);
        c.row = std::stoi(n.substr(i));
      } else {
        Reference<css::text::XTextCursor> rest = anchor->getText()->createTextCursorByRange(anchor->getStart());
        Reference<css::text::XParagraphCursor>(rest, UNO_QUERY_THROW)->gotoEndOfParagraph(true);
        c.paragraph = ouStringToUtf8(rest->getString());
      }
      out.push_back(std::move(c));
    }
  } catch (const uno::Exception& e) {
    ADD_FAILURE() << "reading the comments of " << path << ": " << oneLine(e.Message);
  }
  sharedOffice().closeDocument(std::move(doc));
  return out;
}

const ReadComment* commentStarting(const std::vector<ReadComment>& comments, const std::string& text) {
  const auto it =
      std::find_if(comments.begin(), comments.end(), [&](const ReadComment& c) { return c.text.rfind(text, 0) == 0; });
  return it == comments.end() ? nullptr : &*it;
}

size_t findingsOf(const RunState& st) {
  return static_cast<size_t>(std::count_if(st.report.findings.begin(), st.report.findings.end(),
                                           [](const Finding& f) { return f.severity != Severity::Bare; }));
}

std::string utf8(Entry entry) {
  return cp1251ToUtf8(messageText(Language::English, entry));
}
std::string title(SectionId s) {
  return cp1251ToUtf8(sectionTitle(Language::English, s));
}

// Part II made longer than 20 pages: a warning on the section, at its header.
// The breaks go after the introduction's text: Word keeps a break at the end
// of the paragraph before it, where it would change the header.
void lengthenPartTwo(ModelDocument& m) {
  const int at = m.findParagraph(sectionTitle(Language::English, SectionId::Introduction)) + 2;
  for (int i = 0; i < 21; ++i) {
    m.insertParagraph(at, "");
    m.blocks()[at].paragraph.pageBreakBefore = true;
  }
}

class ReviewCommentsTest : public CheckProcessTest {};

// The table checks' findings and a warning on a section: a comparison at its
// cell with the values, a whole table at its first cell, the section at its
// header line; one comment per finding.
TEST_F(ReviewCommentsTest, EachStandsAtItsFindingInDocAndDocx) {
  const int categoryI = sampleTableNumber(kEnglishForm, SectionId::CategoryIPersonnel);
  const int fundingTotal = sampleTableNumber(kEnglishForm, SectionId::FundingSources);
  for (const Route route : kRoutes) {
    for (const char* name : {"tables.doc", "tables.docx"}) {
      SCOPED_TRACE(std::string(name) + ", " + routeName(route));
      ModelDocument model = sampleProposal(kEnglishForm, file(name));
      model.setCellText(categoryI, 3, 6, "10");
      model.insertRow(fundingTotal, {"", ""});
      lengthenPartTwo(model);
      const std::string path = writeModel(model, name);
      const RunOutput got = runBy(route, path);
      ASSERT_EQ(got.result.outcome, RunOutcome::Checked) << got.failure;
      ASSERT_TRUE(got.result.copySaved) << got.result.copyWrite.detail;

      const auto comments = commentsIn(got.result.copyPath);
      EXPECT_EQ(comments.size(), findingsOf(got.state));
      for (const ReadComment& c : comments) EXPECT_EQ(c.author, "Prodex");

      const ReadComment* grants = commentStarting(comments, "ERROR : " + utf8(Entry::GrantsCalculation));
      ASSERT_TRUE(grants) << cp1251ToUtf8(got.state.report.text);
      EXPECT_EQ(grants->text, "ERROR : " + utf8(Entry::GrantsCalculation) + title(SectionId::CategoryIPersonnel) +
                                  " ( ?= 9000 - != 3000 )\nfound 9,000; expected 3,000 = 300 days x 10");
      EXPECT_EQ(grants->table, categoryI);
      EXPECT_EQ(grants->row, 3);
      EXPECT_EQ(grants->column, 8);

      const ReadComment* shape = commentStarting(comments, "ERROR : " + utf8(Entry::WrongTableStructure));
      ASSERT_TRUE(shape);
      EXPECT_EQ(shape->table, fundingTotal);
      EXPECT_EQ(shape->row, 1);
      EXPECT_EQ(shape->column, 1);

      const ReadComment* length = commentStarting(comments, "WARNING : " + utf8(Entry::PartTwoTooLong));
      ASSERT_TRUE(length);
      EXPECT_NE(length->text.find("\nfound "), std::string::npos) << length->text;
      EXPECT_NE(length->text.find("; expected 20"), std::string::npos) << length->text;
      EXPECT_EQ(length->table, 0);
      EXPECT_EQ(length->paragraph, title(SectionId::DetailedProjectInformation));
    }
  }
}

// Findings of the walk: a line in a font not allowed at that line; a missing
// header, which has no line, at its line of the typed report, whose text
// the comment leaves as it was.
TEST_F(ReviewCommentsTest, LinesAndTheReportInDocAndDocx) {
  for (const char* name : {"lines.doc", "lines.docx"}) {
    SCOPED_TRACE(name);
    ModelDocument model = sampleProposal(kEnglishForm, file(name));
    model.setParagraphText(model.findParagraph(sectionTitle(Language::English, SectionId::ExpectedResults)) + 1,
                           "A short line.", "Verdana");
    model.removeBlock(model.findParagraph(sectionTitle(Language::English, SectionId::Introduction)));
    const std::string path = writeModel(model, name);
    const RunOutput got = runBy(Route::InOffice, path);
    ASSERT_EQ(got.result.outcome, RunOutcome::Checked) << got.failure;
    const auto comments = commentsIn(got.result.copyPath);
    EXPECT_EQ(comments.size(), findingsOf(got.state));

    const ReadComment* font = commentStarting(comments, "ERROR : Not valid font: <Verdana>");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->paragraph, "A short line.");
    EXPECT_EQ(font->table, 0);

    const std::string missing = utf8(Entry::MissingSectionHeader) + title(SectionId::Introduction);
    const ReadComment* header = commentStarting(comments, missing);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text, missing);
    EXPECT_EQ(header->paragraph, missing);
  }
}

// A run with warnings only marks the proposal itself: that file has no
// comment, the copy has one; --no-comments gives a copy without any.
TEST_F(ReviewCommentsTest, NeverInTheProposalAndLeftOutOnRequest) {
  for (const bool comments : {true, false}) {
    SCOPED_TRACE(comments ? "with comments" : "--no-comments");
    const std::string name = comments ? "warns.doc" : "warns quiet.doc";
    ModelDocument model = sampleProposal(kEnglishForm, file(name));
    lengthenPartTwo(model);
    const std::string path = writeModel(model, name);
    std::vector<std::string> args = {path};
    if (!comments) args.insert(args.begin(), "--no-comments");
    const CheckRun run = check(args);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    const std::string copy = file(comments ? "warns_warns.doc" : "warns quiet_warns.doc");
    ASSERT_TRUE(std::filesystem::exists(copy)) << run.err;
    EXPECT_EQ(commentsIn(copy).size(), comments ? 1u : 0u);
    // The proposal got its validation mark, and nothing else.
    EXPECT_TRUE(commentsIn(path).empty());
  }
}

}  // namespace
}  // namespace prodex::test
