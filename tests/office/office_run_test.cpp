// Whole validation runs on real documents through the office, compared with
// the same runs on the in-memory sample, and the marks read back from the
// saved copies.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "checks/table_helpers.h"
#include "catalogues/sections.h"
#include "engine/validate.h"
#include "tests/support/recording_ui.h"
#include "tests/office/office_fixture.h"
#include "text/cp1251.h"
#include "word/libreoffice/office_document.h"
#include "word/model/model_word_processor.h"

namespace prodex::test {
namespace {

namespace css = com::sun::star;
using com::sun::star::uno::Reference;
using com::sun::star::uno::UNO_QUERY;
using com::sun::star::uno::UNO_QUERY_THROW;
using office::OfficeDocument;
using office::ouStringToUtf8;
using ::rtl::OUString;

// The same run on the in-memory document: what the engine expects.
RunOutput modelRun(const ModelDocument& model, const std::string& path, Language language = Language::English) {
  // The office's copy is not one the model could tell as ours: it goes, so
  // that the model's run writes its own.
  for (const std::string& copy : copyPathsFor(path)) std::filesystem::remove(copy);
  ModelWordProcessor wp;
  wp.add(path, model);
  return runOn(wp, path, language);
}

// Body paragraphs (UTF-8, tables as "<table>") of a document the office opens.
std::vector<std::string> bodyParagraphs(Document& doc) {
  std::vector<std::string> out;
  auto& od = dynamic_cast<OfficeDocument&>(doc);
  Reference<css::text::XTextDocument> text(od.component(), UNO_QUERY_THROW);
  Reference<css::container::XEnumerationAccess> access(text->getText(), UNO_QUERY_THROW);
  Reference<css::container::XEnumeration> e = access->createEnumeration();
  while (e->hasMoreElements()) {
    Reference<css::text::XTextTable> table(e->nextElement(), UNO_QUERY);
    if (table.is()) {
      out.push_back("<table>");
      continue;
    }
    out.push_back("");
  }
  // Texts of the paragraphs, in a second pass by range (tables have none).
  Reference<css::container::XEnumeration> e2 = access->createEnumeration();
  size_t i = 0;
  while (e2->hasMoreElements()) {
    Reference<css::text::XTextRange> range(e2->nextElement(), UNO_QUERY);
    if (out[i] != "<table>" && range.is()) out[i] = ouStringToUtf8(range->getString());
    ++i;
  }
  return out;
}

Reference<css::beans::XPropertySet> cellProps(Document& doc, int table, int row, int column) {
  auto& od = dynamic_cast<OfficeDocument&>(doc);
  Reference<css::text::XTextTablesSupplier> supplier(od.component(), UNO_QUERY_THROW);
  Reference<css::container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY_THROW);
  // Top-level tables in document order are the office's order in these generated documents.
  Reference<css::table::XCellRange> range(tables->getByIndex(table - 1), UNO_QUERY_THROW);
  return Reference<css::beans::XPropertySet>(range->getCellByPosition(column - 1, row - 1), UNO_QUERY_THROW);
}

Reference<css::beans::XPropertySet> cellTextProps(Document& doc, int table, int row, int column) {
  Reference<css::text::XText> text(cellProps(doc, table, row, column), UNO_QUERY_THROW);
  Reference<css::text::XTextCursor> c = text->createTextCursor();
  c->gotoEnd(true);
  return Reference<css::beans::XPropertySet>(c, UNO_QUERY_THROW);
}

template <typename T>
T prop(const Reference<css::beans::XPropertySet>& p, const char* name) {
  T v{};
  p->getPropertyValue(OUString::createFromAscii(name)) >>= v;
  return v;
}

class OfficeRunTest : public OfficeTest {};

// The valid sample, as .doc and .docx, English and Russian form, English and
// Russian messages: the report is the in-memory run's report, the copy holds
// it above the title table, and the original got the white validation mark.
TEST_F(OfficeRunTest, ValidSampleGivesTheExpectedReportAndCopy) {
  struct Case {
    Language form;
    Language language;
    const char* name;
    const char* copy;
  } cases[] = {
      {kEnglishForm, Language::English, "sample.doc", "sample_ready.doc"},
      {kRussianForm, Language::Russian, "sample ru.docx", "sample ru_ready.docx"},
  };
  for (const Route route : kRoutes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + routeName(route));
      const std::string path = writeSample(c.name, c.form);
      // The model's copy of the route before is not one the office could
      // tell as ours.
      for (const std::string& copy : copyPathsFor(path)) std::filesystem::remove(copy);
      const RunOutput got = runBy(route, path, c.language);
      ASSERT_EQ(got.result.outcome, RunOutcome::Checked) << got.failure;
      EXPECT_EQ(got.result.copyPath, file(c.copy));
      EXPECT_TRUE(got.result.copySaved);
      EXPECT_TRUE(got.result.markSaved);

      auto copyOpened = sharedOffice().openDocument(file(c.copy));
      ASSERT_TRUE(copyOpened) << copyOpened.detail();
      auto copy = copyOpened.take();
      const auto paras = bodyParagraphs(*copy);
      ASSERT_GT(paras.size(), 10u);
      EXPECT_EQ(paras[0], path);  // the report's first line, above everything
      const size_t table = std::find(paras.begin(), paras.end(), "<table>") - paras.begin();
      EXPECT_GT(table, 5u) << "the report stands above the title table";
      sharedOffice().closeDocument(std::move(copy));

      auto originalOpened = sharedOffice().openDocument(path);
      ASSERT_TRUE(originalOpened) << originalOpened.detail();
      auto original = originalOpened.take();
      const auto mark = cellTextProps(*original, 1, 1, 3);
      // A package gets its mark in its main part alone: a no-break blank,
      // which the office keeps when it reads the file again, and nothing
      // else. The office's own save of a .doc also keeps the empty
      // paragraph made above the title table; the report is never saved.
      const bool package = std::string(c.name).ends_with(".docx");
      EXPECT_EQ(ouStringToUtf8(Reference<css::text::XTextRange>(mark, UNO_QUERY_THROW)->getString()),
                package ? "\u00A0" : " ");
      EXPECT_EQ(prop<sal_Int32>(mark, "CharColor"), 0xFFFFFF);
      const auto originalParas = bodyParagraphs(*original);
      ASSERT_GE(originalParas.size(), 2u);
      if (package) {
        EXPECT_EQ(originalParas[0], "<table>");
      } else {
        EXPECT_EQ(originalParas[0], "");
        EXPECT_EQ(originalParas[1], "<table>");
      }
      sharedOffice().closeDocument(std::move(original));

      // The in-memory run writes its own files: it comes last.
      const RunOutput expected = modelRun(sampleProposal(c.form, path), path, c.language);
      EXPECT_EQ(cp1251ToUtf8(got.result.reportText), cp1251ToUtf8(expected.result.reportText));
    }
  }
}

// Changed samples: the report agrees with the in-memory run line for line.
TEST_F(OfficeRunTest, ChangesAreReportedAsOnTheInMemoryDocument) {
  struct Case {
    const char* name;
    void (*change)(ModelDocument&);
  } cases[] = {
      {"text above title.doc", [](ModelDocument& m) { m.insertParagraph(0, "Draft of 12 May"); }},
      {"duration 30.docx",
       [](ModelDocument& m) {
         m.setParagraphText(m.findParagraph(sectionTitle(Language::English, SectionId::ProjectDuration)) + 1,
                            "30 months");
       }},
      {"missing header.doc",
       [](ModelDocument& m) {
         m.removeBlock(m.findParagraph(sectionTitle(Language::English, SectionId::Introduction)));
       }},
      {"wrong font.doc",
       [](ModelDocument& m) {
         m.setParagraphText(m.findParagraph(sectionTitle(Language::English, SectionId::ExpectedResults)) + 1,
                            "A short line.", "Verdana");
       }},
      {"empty cell.docx", [](ModelDocument& m) { m.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, ""); }},
      {"table fonts.doc",
       [](ModelDocument& m) {
         for (int t : {sampleTableNumber(kEnglishForm, 3), sampleTableNumber(kEnglishForm, 5)})
           for (int r = 1; r <= m.tableRowCount(t); ++r)
             for (int c = 1; c <= m.tableColumnCount(t); ++c)
               if (m.selectCell(t, r, c))
                 m.setCellFont(t, r, c, t == sampleTableNumber(kEnglishForm, 3) ? "Arial" : "Verdana");
       }},
      {"mixed line.docx",
       [](ModelDocument& m) {
         // One line of two fonts: no finding, and the lines after it keep theirs.
         const int at = m.findParagraph(sectionTitle(Language::English, SectionId::ResultsToBePromoted)) + 1;
         m.setParagraphText(at, "Part in Verdana, part in Times.", "Verdana");
         auto& p = m.blocks()[at].paragraph;
         for (size_t i = 17; i < p.font.size(); ++i) p.font[i] = 0;  // Times New Roman
       }},
      {"cell font.doc", [](ModelDocument& m) { m.setCellFont(sampleTableNumber(kEnglishForm, 2), 2, 2, "Verdana"); }},
      {"mixed cell.doc",
       [](ModelDocument& m) {
         m.setCellFont(sampleTableNumber(kEnglishForm, 3), 1, 2, "Verdana");
         auto& cell = m.table(sampleTableNumber(kEnglishForm, 3)).rows[0][1].paragraphs[0];
         for (size_t i = 0; i < cell.font.size() / 2; ++i) cell.font[i] = 0;  // Times New Roman
         m.setCellFont(sampleTableNumber(kEnglishForm, 5), 1, 1, "Verdana");
       }},
  };
  // Steps shown after the run are the steps shown as it happens.
  for (const Route route : {Route::Calls, Route::InOffice, Route::InOfficeAfterRun}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + routeName(route));
      ModelDocument model = sampleProposal(kEnglishForm, file(c.name));
      c.change(model);
      const std::string path = writeModel(model, c.name);
      // The model's copy of the route before is not one the office could
      // tell as ours.
      for (const std::string& copy : copyPathsFor(path)) std::filesystem::remove(copy);
      const RunOutput got = runBy(route, path);
      const RunOutput expected = modelRun(model, path);
      ASSERT_EQ(got.result.outcome, RunOutcome::Checked) << got.failure;
      EXPECT_EQ(cp1251ToUtf8(got.result.reportText), cp1251ToUtf8(expected.result.reportText));
      // What the user was shown, in the same order.
      EXPECT_EQ(got.ui.events, expected.ui.events);
      EXPECT_EQ(got.ui.statuses, expected.ui.statuses);
      EXPECT_EQ(got.ui.messages, expected.ui.messages);
      EXPECT_EQ(got.ui.progressSteps, expected.ui.progressSteps);
      EXPECT_EQ(got.result.errorCount, expected.result.errorCount);
      EXPECT_EQ(got.result.warningCount, expected.result.warningCount);
      EXPECT_EQ(got.result.findings.size(), expected.result.findings.size());
      EXPECT_EQ(got.result.markSaved, expected.result.markSaved);
      EXPECT_EQ(got.result.copyPath, expected.result.copyPath);
    }
  }
}

// Highlight, cell and table shading, the typed text and the white mark are
// still there when the saved .doc and .docx copies are opened again.
TEST_F(OfficeRunTest, MarksSurviveSavingAsDocAndDocx) {
  const std::string path = writeSample("marks.doc");
  for (const char* copyName : {"marks copy.doc", "marks copy.docx"}) {
    SCOPED_TRACE(copyName);
    auto docOpened = sharedOffice().openDocument(path);
    ASSERT_TRUE(docOpened) << docOpened.detail();
    auto doc = docOpened.take();
    ASSERT_TRUE(doc->selectCell(2, 1, 2));
    doc->highlightSelection(3);
    ASSERT_TRUE(doc->selectCell(2, 2, 2));
    doc->setCellShading(kGold, true);
    doc->setTableShading(3, kRose);
    ASSERT_TRUE(doc->selectCell(1, 1, 3));
    doc->cursorToLineStart();
    doc->moveRightCharacter();
    doc->typeText(" ");
    doc->extendLeftCharacter();
    doc->setSelectionFontColour(0xFFFFFF);
    doc->cursorToDocumentStart();
    doc->cursorToLineStart();
    doc->splitTableAtCursor();
    doc->typeText("Report line one\nline two\n");
    ASSERT_TRUE(doc->saveDocumentAs(file(copyName)).ok());
    sharedOffice().closeDocument(std::move(doc));

    auto copyOpened = sharedOffice().openDocument(file(copyName));
    ASSERT_TRUE(copyOpened) << copyOpened.detail();
    auto copy = copyOpened.take();
    const auto paras = bodyParagraphs(*copy);
    ASSERT_GE(paras.size(), 4u);
    EXPECT_EQ(paras[0], "Report line one");
    EXPECT_EQ(paras[1], "line two");
    EXPECT_EQ(paras[2], "");
    EXPECT_EQ(paras[3], "<table>");
    EXPECT_EQ(prop<sal_Int32>(cellTextProps(*copy, 2, 1, 2), "CharHighlight"), 0x00FFFF);
    // Word colours are 0x00BBGGRR, the office's 0x00RRGGBB.
    EXPECT_EQ(prop<sal_Int32>(cellProps(*copy, 2, 2, 2), "BackColor"), 0xFFCC00);
    EXPECT_EQ(prop<sal_Int32>(cellProps(*copy, 3, 1, 1), "BackColor"), 0xFF99CC);
    const auto mark = cellTextProps(*copy, 1, 1, 3);
    EXPECT_EQ(ouStringToUtf8(Reference<css::text::XTextRange>(mark, UNO_QUERY_THROW)->getString()), " ");
    EXPECT_EQ(prop<sal_Int32>(mark, "CharColor"), 0xFFFFFF);
    sharedOffice().closeDocument(std::move(copy));
  }
}

// Lines as the walk reads them: joined, they give the body paragraphs
// with CR marks; the walk stops at the end, on the last page, with lines
// numbered through the whole document.
TEST_F(OfficeRunTest, LineWalkReadsEveryLineOnce) {
  ModelDocument model = sampleProposal(kEnglishForm, file("walk.docx"));
  const std::string path = writeModel(model, "walk.docx");
  // A paragraph's page break before it is layout: no line shows it.
  std::string expected;
  for (const auto& block : model.blocks())
    if (!block.isTable) expected += block.paragraph.text + "\r";
  auto docOpened = sharedOffice().openDocument(path);
  ASSERT_TRUE(docOpened) << docOpened.detail();
  auto doc = docOpened.take();
  const int pages = doc->selectionInfo(SelectionInfo::PageCount);
  EXPECT_GT(pages, 1);
  doc->cursorToDocumentStart();
  std::string joined;
  int previousLine = 0, previousPage = 1, passes = 0;
  bool first = true;
  while (true) {
    doc->cursorToLineStart();
    if (!first && !doc->moveDownLine()) break;
    ASSERT_LT(++passes, 2000) << "the walk does not end";
    doc->cursorToLineStart();
    const int line = doc->selectionInfo(SelectionInfo::LineNumber);
    const int page = doc->selectionInfo(SelectionInfo::PageNumber);
    EXPECT_EQ(line, first ? 1 : previousLine + 1);
    EXPECT_GE(page, previousPage);
    previousLine = line;
    previousPage = page;
    first = false;
    if (doc->selectionInfo(SelectionInfo::InTable)) continue;
    doc->selectToLineEnd();
    joined += doc->selectionText();
    EXPECT_EQ(doc->selectionFontName(), "Times New Roman");
  }
  EXPECT_EQ(previousPage, pages);
  // Blank paragraphs the office keeps behind tables are read as empty lines.
  std::string compact;
  for (size_t i = 0; i < joined.size(); ++i)
    if (!(joined[i] == '\r' && (i == 0 || joined[i - 1] == '\r'))) compact += joined[i];
  std::string expectedCompact;
  for (size_t i = 0; i < expected.size(); ++i)
    if (!(expected[i] == '\r' && (i == 0 || expected[i - 1] == '\r'))) expectedCompact += expected[i];
  EXPECT_EQ(cp1251ToUtf8(compact), cp1251ToUtf8(expectedCompact));
  sharedOffice().closeDocument(std::move(doc));
}

// A lock file left beside the document by a crashed office does not stop
// the run; the office writes none of its own there.
TEST_F(OfficeRunTest, StaleLockFileDoesNotStopTheRun) {
  const std::string path = writeSample("locked.doc");
  const std::string lock = file(".~lock.locked.doc#");
  std::ofstream(lock) << ",someone,otherhost,01.01.2020 10:00,file:///home/someone/.config/libreoffice/4;";
  const RunOutput run = runOn(sharedOffice(), path);
  EXPECT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
  EXPECT_TRUE(run.result.markSaved);
  EXPECT_TRUE(std::filesystem::exists(lock));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_)) {
    ++files;
    EXPECT_TRUE(e.path().filename() == "locked.doc" || e.path().filename() == "locked_ready.doc" ||
                e.path().string() == lock)
        << e.path();
  }
  EXPECT_EQ(files, 3);
}

// An office that dies between documents, or that hangs on one, is replaced
// for the next document; the hung one gets a clear reason.
TEST_F(OfficeRunTest, CrashAndHangAreRecovered) {
  const std::string path = writeSample("recover.doc");
  auto wp = makeOfficeProcessor();
  ASSERT_TRUE(wp->attachOrStart());
  const int first = wp->officePid();
  ASSERT_GT(first, 0);
  ::kill(first, SIGKILL);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  RunOutput run = runOn(*wp, path);
  EXPECT_EQ(run.result.outcome, RunOutcome::Checked);
  EXPECT_NE(wp->officePid(), first);

  // A crash in the middle of a document is told as such: by the first call
  // that finds the office gone, and by the processor once it is closed.
  auto opened = wp->openDocument(path);
  ASSERT_TRUE(opened) << opened.detail();
  auto doc = opened.take();
  ::kill(wp->officePid(), SIGKILL);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  try {
    doc->tableCount();
    ADD_FAILURE() << "a call on a document of a dead office went on";
  } catch (const DocumentLost& lost) {
    EXPECT_EQ(lost.why(), DocumentLost::Why::Crashed);
    EXPECT_STRNE(lost.what(), "");
    // Its close finds the office gone as well, and says so the same way.
    try {
      wp->closeDocument(std::move(doc));
      ADD_FAILURE() << "the close did not tell the crash";
    } catch (const DocumentLost& closed) {
      EXPECT_EQ(closed.why(), DocumentLost::Why::Crashed);
      EXPECT_STREQ(closed.what(), lost.what());
    }
  }
  // And the next document gets a fresh office.
  EXPECT_EQ(runOn(*wp, path).result.outcome, RunOutcome::Checked);

  OfficeOptions hasty;
  hasty.documentTimeout = std::chrono::milliseconds(1);
  auto impatient = makeOfficeProcessor(hasty);
  const OpenResult hung = impatient->openDocument(path);
  EXPECT_FALSE(hung);
  EXPECT_EQ(hung.problem(), OpenFailure::CannotOpen);
  EXPECT_NE(hung.detail().find("did not finish"), std::string::npos) << hung.detail();
}

// The office's own socket goes with it, though we end it by killing it.
TEST_F(OfficeRunTest, EndedOfficeLeavesNoSocket) {
  auto records = [] {
    std::set<std::filesystem::path> found;
    const std::string prefix = "prodex-office-" + std::to_string(::getpid()) + "-";
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
      if (e.path().filename().string().rfind(prefix, 0) == 0 && std::filesystem::exists(e.path() / "ipc-socket"))
        found.insert(e.path() / "ipc-socket");
    return found;
  };
  const auto before = records();
  auto wp = makeOfficeProcessor();
  ASSERT_TRUE(wp->attachOrStart());
  std::vector<std::filesystem::path> added;
  for (const auto& r : records())
    if (!before.count(r)) added.push_back(r);
  ASSERT_EQ(added.size(), 1u);
  std::string socket;
  std::getline(std::ifstream(added[0]), socket);
  EXPECT_EQ(std::filesystem::symlink_status(socket).type(), std::filesystem::file_type::socket) << socket;
  wp.reset();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket))) << socket;
}

// The office opens the document, then something befalls it before the run
// reads a line.
class AfterOpening : public WordProcessor {
 public:
  AfterOpening(OfficeWordProcessor& office, std::function<void()> then) : office_(office), then_(std::move(then)) {}
  StartResult attachOrStart() override { return office_.attachOrStart(); }
  std::optional<std::uintmax_t> fileSize(const std::string& path) override { return office_.fileSize(path); }
  OpenResult openDocument(const std::string& path) override {
    OpenResult opened = office_.openDocument(path);
    if (opened) then_();
    return opened;
  }
  void closeDocument(std::unique_ptr<Document> doc) override { office_.closeDocument(std::move(doc)); }

 private:
  OfficeWordProcessor& office_;
  std::function<void()> then_;
};

// A run that makes a call into the office for each operation ends at the
// first call that finds the office gone, killed or stopped for taking too
// long: the document is closed and the run is told as one the office could
// not handle, with the reason the processor gives.
TEST_F(OfficeRunTest, OfficeLostUnderCallByCallRun) {
  const std::string path = writeSample("lost.doc");
  const struct {
    const char* name;
    std::chrono::milliseconds timeout;
    DocumentLost::Why why;
    const char* reason;
  } cases[] = {
      {"killed", std::chrono::milliseconds(60000), DocumentLost::Why::Crashed, "ended unexpectedly"},
      {"hung", std::chrono::milliseconds(5000), DocumentLost::Why::Stopped, "did not finish"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OfficeOptions options;
    options.inOffice = false;
    options.documentTimeout = c.timeout;
    auto office = makeOfficeProcessor(options);
    ASSERT_TRUE(office->attachOrStart());
    AfterOpening wp(*office, [&] {
      const int pid = office->officePid();
      if (c.why == DocumentLost::Why::Crashed) ::kill(pid, SIGKILL);
      // Killed by us or by the watchdog: gone before the run goes on.
      const auto deadline = std::chrono::steady_clock::now() + c.timeout + std::chrono::seconds(30);
      while (office->officePid() == pid && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    const RunOutput run = runOn(wp, path);
    EXPECT_EQ(run.result.outcome, RunOutcome::NotOpened);
    EXPECT_EQ(run.ui.errorBoxes, std::vector<std::string>{cannotOpenText(Language::English)});
    EXPECT_TRUE(run.ui.messages.empty());
    EXPECT_NE(run.result.troubleDetail.find(c.reason), std::string::npos) << run.failure;
    EXPECT_EQ(run.result.openFailure, OpenFailure::CannotOpen);
    EXPECT_EQ(run.result.openDetail, run.result.troubleDetail);
    EXPECT_EQ(run.result.trouble, c.why == DocumentLost::Why::Crashed ? RunTrouble::Crashed : RunTrouble::Stopped);
    EXPECT_TRUE(run.result.findings.empty());
    for (const char* copy : {"lost_error.doc", "lost_warns.doc", "lost_ready.doc"})
      EXPECT_FALSE(std::filesystem::exists(file(copy))) << copy;
    // The next document gets a new office.
    EXPECT_EQ(runOn(*office, path).result.outcome, RunOutcome::Checked);
    for (const char* copy : {"lost_error.doc", "lost_warns.doc", "lost_ready.doc"}) std::filesystem::remove(file(copy));
  }
}

// A run inside the office is given up on a hang like any other; an office
// without our component (library missing or broken) leaves the run to us.
TEST_F(OfficeRunTest, InOfficeRunHangAndMissingComponent) {
  const std::string path = writeSample("in office.doc");
  OfficeOptions hasty;
  hasty.documentTimeout = std::chrono::milliseconds(1);
  auto impatient = makeOfficeProcessor(hasty);
  const RunOutput hung = runOn(*impatient, path);
  EXPECT_EQ(hung.result.outcome, RunOutcome::NotOpened);
  EXPECT_EQ(hung.result.trouble, RunTrouble::Stopped) << hung.failure;
  EXPECT_NE(hung.result.troubleDetail.find("did not finish"), std::string::npos) << hung.failure;
  EXPECT_EQ(impatient->officePid(), 0);
  // The user is told that the word processor could not handle the document.
  EXPECT_EQ(hung.ui.errorBoxes, std::vector<std::string>{cannotOpenText(Language::English)});

  const std::string broken = file("libbroken.so");
  std::ofstream(broken) << "not a library";
  for (const std::string& library : {file("missing/libprodex_inoffice.so"), broken}) {
    SCOPED_TRACE(library);
    OfficeOptions options;
    options.componentLibrary = library;
    auto wp = makeOfficeProcessor(options);
    int events = 0;
    InOfficeJob job;
    job.onEvent = [&events](int, const std::string&) { ++events; };
    EXPECT_EQ(wp->runInOffice(path, job).problem(), InOfficeFailure::Missing);
    EXPECT_EQ(events, 0);
    const RunOutput run = runOn(*wp, path);
    EXPECT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
    EXPECT_EQ(wp->inOfficeCalls(), 0);
  }
}

}  // namespace
}  // namespace prodex::test
