// Whole runs of the driver over the sample proposal with one change each.
// The section checks are quiet here; their own tests live under tests/checks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "catalogues/messages.h"
#include "catalogues/sections.h"
#include "tests/engine/engine_test_support.h"

namespace prodex::test {
namespace {

namespace fs = std::filesystem;

// The whole file as raw bytes, with nothing translated.
std::string slurpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder unique to each instance, made on construction and removed with its contents on
// destruction.
class TempDir {
 public:
  TempDir() {
    // The process id and the shared counter keep two folders apart, both across processes and
    // within one.
    path_ =
        fs::temp_directory_path() / ("prodex-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  // Shared by all instances, so each new TempDir gets the next number.
  static inline int counter_ = 0;
  fs::path path_;
};

// The summary a clean run ends with: both counts zero and the ready verdict; reports are compared
// as the path line followed by this text.
const std::string kReadyEn =
    "\r\n-----------\nERROR :  0\nWARNING :  0\n-----------\n\t\t\t--- Document is READY to be sent to KELM. Pay "
    "attention to accompany it with letters from all collaborators mentioned in the item I.4. ---\n";

// Titles in UTF-8, for building expected report text.
std::string title(SectionId id, Language form = Language::English) {
  return cp1251ToUtf8(sectionTitle(form, id));
}
// Catalogue messages in UTF-8, for building expected report text.
std::string entry(Entry k, Language language = Language::English) {
  return cp1251ToUtf8(messageText(language, k));
}

// Index of the paragraph with this text; a negative index also fails the calling test.
int paragraph(const ModelDocument& doc, const std::string& utf8) {
  const int b = doc.findParagraph(cp(utf8.c_str()));
  EXPECT_GE(b, 0) << utf8;
  return b;
}

}  // namespace

TEST(ValidationRun, CleanSampleInBothFormsGivesTheReadyReport) {
  for (Language form : {kEnglishForm, kRussianForm}) {
    TempDir dir;
    // Both forms are validated with the default English interface.
    const auto v = validate(sampleProposal(form, dir.file("Sample.doc")));
    EXPECT_EQ(v->result.outcome, RunOutcome::Checked);
    EXPECT_EQ(v->state.formLanguage, form);
    // A clean report has only the path line and the summary, with no finding lines between them.
    EXPECT_EQ(v->report(), dir.file("Sample.doc") + "\n" + kReadyEn) << "form " << form;
    // The copy name is the lower-cased stem plus "_ready" plus ".doc": "Sample.doc" gives
    // "sample_ready.doc".
    EXPECT_EQ(v->result.copyPath, dir.file("sample_ready.doc"));
    EXPECT_TRUE(v->result.copySaved);
    EXPECT_TRUE(fs::exists(v->result.copyPath));
    EXPECT_EQ(v->result.message, messageText(Language::English, Entry::ResultReady));
    // The interface language, not the form, decides the message language, so both forms get the
    // English message.
    EXPECT_EQ(v->ui.messages, std::vector<std::string>{messageText(Language::English, Entry::ResultReady)});
    EXPECT_EQ(v->ui.instructions, 1);
    EXPECT_EQ(v->ui.resets, 1);
    EXPECT_FALSE(v->ui.busy);
    // The status shows the path once, in the code page.
    EXPECT_EQ(v->ui.statuses, std::vector<std::string>{cp(dir.file("Sample.doc").c_str())});
    // Every table met and attributed to its section.
    EXPECT_EQ(v->state.outline.tablesSeen, v->doc->tableCount());
    EXPECT_EQ(v->state.outline.tableCount[SectionId::SummaryProjectInformation], 1);
    EXPECT_EQ(v->state.outline.tableCount[SectionId::ScopeOfActivities], 2);
    EXPECT_EQ(v->state.outline.tableCount[SectionId::CategoryIPersonnel], 2);
    EXPECT_EQ(v->state.outline.tables[SectionId::CategoryIPersonnel],
              (std::vector<int>{sampleTableNumber(form, SectionId::CategoryIPersonnel, 1),
                                sampleTableNumber(form, SectionId::CategoryIPersonnel, 2)}));
    // Values the run reads from the sample while it checks.
    EXPECT_EQ(v->state.project.durationMonths, 24);
    EXPECT_EQ(v->state.institutions.participantCount, 1);
    EXPECT_EQ(cp1251ToUtf8(v->state.institutions.leadingName), form == Language::Russian ? "ИПФ" : "IAP");
    EXPECT_EQ(v->state.project.partner, 0);
  }
}

TEST(ValidationRun, ReportIsTypedAboveTheTitleTableAndTheOriginalGetsTheMark) {
  TempDir dir;
  const auto v = validate(sampleProposal(kEnglishForm, dir.file("p.doc")));
  const std::string copy = v->doc->render();
  // The run split an empty paragraph off above the title table and typed there.
  EXPECT_EQ(copy.rfind(cp1251ToUtf8(v->state.report.text).substr(0, 10), 0), 0u) << copy.substr(0, 200);
  // An empty paragraph separates the report from the first table.
  EXPECT_NE(copy.find("\n\n[table 1]\n"), std::string::npos);
  // The validation mark: one white blank after the first character of cell (1, 3).
  EXPECT_TRUE(v->result.markSaved);
  // The mark is saved exactly once, as a single white blank in cell (1,3) of the first table.
  EXPECT_EQ(v->doc->saveCount(), 1);
  EXPECT_EQ(v->doc->cellText(1, 1, 3), " ");
  ASSERT_FALSE(v->doc->marks().empty());
  EXPECT_EQ(v->doc->marks().back().kind, ModelMark::FontColour);
  EXPECT_EQ(v->doc->marks().back().value, 0xFFFFFF);

  // Four characters there already: nothing typed, the original not saved.
  ModelDocument marked = sampleProposal(kEnglishForm, dir.file("q.doc"));
  // Four characters are already in the mark's cell, so nothing is typed, the original is not saved
  // and the report is unchanged.
  marked.setCellText(1, 1, 3, "2026");
  const auto w = validate(marked);
  EXPECT_FALSE(w->result.markSaved);
  EXPECT_EQ(w->doc->saveCount(), 0);
  EXPECT_EQ(w->report(), dir.file("q.doc") + "\n" + kReadyEn);
}

TEST(ValidationRun, CopyNameResultMessageAndVerdictFollowTheCounts) {
  TempDir dir;
  // Warnings only: a Part II longer than 20 pages.
  ModelDocument warns = sampleProposal(kEnglishForm, dir.file("Prop.DOC"));
  warns.setLayout({80, 100000});  // only explicit breaks make pages
  const int afterPartTwo = paragraph(warns, title(SectionId::Introduction)) + 1;
  for (int i = 0; i < 21; ++i) {
    warns.insertParagraph(afterPartTwo, "");
    warns.blocks()[afterPartTwo].paragraph.pageBreakBefore = true;
  }
  const auto w = validate(warns);
  // The Part II warning is the only finding line.
  EXPECT_EQ(findingLines(w->state), std::vector<std::string>{"WARNING : " + entry(Entry::PartTwoTooLong) + " 21"});
  EXPECT_EQ(w->result.copyPath, dir.file("prop_warns.doc"));
  // The warnings message is followed by the copy's name and then the letters reminder.
  EXPECT_EQ(w->result.message, messageText(Language::English, Entry::ResultWarnings) + "prop_warns.doc" +
                                   messageText(Language::English, Entry::LettersReminder));
  // With warnings only, the verdict is still ready.
  EXPECT_NE(w->report().find("--- Document is READY"), std::string::npos);
  // With warnings only, the mark is still saved.
  EXPECT_TRUE(w->result.markSaved);

  // Errors: a section without its text.
  ModelDocument errors = sampleProposal(kEnglishForm, dir.file("prop.docx"));
  // Removing the paragraph after the header leaves the section with no text.
  errors.removeBlock(paragraph(errors, title(SectionId::TechnicalApproach)) + 1);
  const auto e = validate(errors);
  // An error line is followed by a blank line and then the closing entry on critical errors in the
  // contents.
  EXPECT_EQ(findingLines(e->state), (std::vector<std::string>{"ERROR : " + entry(Entry::SectionWithoutText) +
                                                                  title(SectionId::TechnicalApproach),
                                                              "", entry(Entry::CriticalErrorsInContents)}));
  // The ".docx" extension is kept, giving "prop_error.docx".
  EXPECT_EQ(e->result.copyPath, dir.file("prop_error.docx"));
  EXPECT_EQ(e->result.message, messageText(Language::English, Entry::ResultErrors) + "prop_error.docx");
  EXPECT_NE(e->report().find(
                "ERROR :  1\nWARNING :  0\n-----------\n\t\t\t--- Document is NOT READY to be sent to KELM! ---\n"),
            std::string::npos);
  // With errors the original receives no mark and is never saved.
  EXPECT_FALSE(e->result.markSaved);
  EXPECT_EQ(e->doc->saveCount(), 0);
}

TEST(ValidationRun, FolderNamesAreNeverChangedAndAFailedSaveIsReported) {
  TempDir dir;
  fs::create_directories(dir.file("Files.doc"));
  // The folder name is kept untouched even though it contains ".doc".
  const auto v = validate(sampleProposal(kEnglishForm, dir.file("Files.doc/My.Doc.DOC")));
  EXPECT_EQ(v->result.copyPath, dir.file("Files.doc/my_ready.doc_ready.doc"));
  EXPECT_TRUE(fs::exists(v->result.copyPath));

  ModelDocument failing = sampleProposal(kEnglishForm, dir.file("f.doc"));
  // The model's save-as fails, so the copy is reported as not saved.
  failing.failSaveAs(true);
  const auto f = validate(failing);
  EXPECT_FALSE(f->result.copySaved);
  // The failure message starts with its text and the copy path the run tried.
  EXPECT_EQ(cp1251ToUtf8(f->result.message)
                .rfind("The copy with the report could not be saved:\r\n" + dir.file("f_ready.doc"), 0),
            0u);
}

// What stands at the copy's name decides whether the copy is written: only
// a copy of ours is replaced (one with the mark of its making, or one of an
// earlier version, known by the report at its top); a person's file and a
// file given to validate in the same call are kept, with the reason.
TEST(ValidationRun, TheCopyReplacesOnlyACopyOfOurs) {
  // Each case sets the bytes placed at the copy's name, whether that file is listed as a file
  // given to validate, and the write problem expected.
  const struct {
    const char* name;
    std::function<std::string(const std::string& copy)> plant;  // the bytes at the copy's name, "" none
    bool named;
    WriteProblem problem;
  } cases[] = {
      {"nothing", [](const std::string&) { return std::string(); }, false, WriteProblem::None},
      {"our copy", [](const std::string& copy) { return copy; }, false, WriteProblem::None},
      {"an earlier version's copy", [](const std::string& copy) { return copy.substr(copy.find('\n') + 1); }, false,
       WriteProblem::None},
      {"a person's proposal", [](const std::string& copy) { return copy.substr(copy.find("[table")); }, false,
       WriteProblem::NotOurCopy},
      {"the summary alone, not at the top",
       [](const std::string& copy) {
         // The path line is dropped and the report is moved after the tables, so the summary is
         // present but not at the top.
         const std::string body = copy.substr(copy.find('\n') + 1);
         return body.substr(body.find("[table")) + body.substr(0, body.find("[table"));
       },
       false, WriteProblem::NotOurCopy},
      {"our copy, given to validate", [](const std::string& copy) { return copy; }, true, WriteProblem::NamedFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string copy = dir.file("p_ready.doc");
    // A first run writes a genuine copy, used as the bytes to place.
    validate(sampleProposal(kEnglishForm, dir.file("p.doc")));
    const std::string ours = slurpFile(copy);
    // The copy is removed so that each case alone decides what stands at its name.
    fs::remove(copy);
    const std::string planted = c.plant(ours);
    // An empty result places no file at all.
    if (!planted.empty()) std::ofstream(copy, std::ios::binary) << planted;
    auto v = std::make_unique<Validation>();
    const ModelDocument doc = sampleProposal(kEnglishForm, dir.file("p.doc"));
    v->wp.add(doc.path(), doc, 1000);
    WordSession session;
    session.app = &v->wp;
    // The placed file's device and inode are listed as a named file, marking it as given to
    // validate in the same call.
    struct stat st {};
    if (c.named && ::stat(copy.c_str(), &st) == 0)
      v->state.options.namedFiles.push_back(
          {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    v->result = validateProposal(v->state, session, v->ui, doc.path(), quietSchedule());
    // The copy is saved only when no problem is expected.
    EXPECT_EQ(v->result.copySaved, c.problem == WriteProblem::None);
    EXPECT_EQ(v->result.copyWrite.problem, c.problem);
    if (c.problem == WriteProblem::None) {
      // A replaced copy must equal the freshly made one byte for byte.
      EXPECT_EQ(slurpFile(copy), ours);
    } else {
      // A kept file must hold exactly the bytes that were placed there.
      EXPECT_EQ(slurpFile(copy), planted) << "the file at the copy's name was replaced";
      const std::string message = cp1251ToUtf8(v->result.message);
      EXPECT_TRUE(message.find(copy) != std::string::npos) << message;
      EXPECT_TRUE(message.find("is kept as it is") != std::string::npos) << message;
    }
  }
}

// The copy never takes the proposal's own name: without ".doc" the
// verdict's word goes before the extension.
TEST(ValidationRun, CopyNamesKeepTheirOwnExtension) {
  const struct {
    const char* path;
    const char* copy;
  } cases[] = {
      {"/d/Proposal.DOC", "/d/proposal_error.doc"},
      {"/d/p.docx", "/d/p_error.docx"},
      {"/d/proposal", "/d/proposal_error"},
      {"/d/proposal.rtf", "/d/proposal_error.rtf"},
      {"/d/v1.2.Final.ODT", "/d/v1.2.final_error.odt"},
      {"/d/.proposal", "/d/.proposal_error"},
      {"/d.doc/proposal", "/d.doc/proposal_error"},
      {"proposal", "proposal_error"},
  };
  // Only the last dot splits off the extension, which is lower-cased and kept: "v1.2.Final.ODT"
  // gives "v1.2.final_error.odt". A leading dot, or a dot only in the folder, means there is no
  // extension.
  for (const auto& c : cases) EXPECT_EQ(copyPathFor(c.path, "_error.doc"), c.copy) << c.path;
}

// A folder for the copies takes them under the same names, whatever the
// file's own folder.
TEST(ValidationRun, CopiesIntoAFolderOfTheirOwn) {
  const struct {
    const char* path;
    const char* folder;
    const char* copy;
  } cases[] = {
      {"/d.doc/Proposal.DOC", "/out", "/out/proposal_error.doc"},
      {"proposal.rtf", "/out/", "/out/proposal_error.rtf"},
      {"/d/p.docx", "out", "out/p_error.docx"},
      {"/d/p.docx", "", "/d/p_error.docx"},
  };
  // The folder replaces the file's own folder and a trailing slash is not doubled; an empty folder
  // leaves the copy beside the file.
  for (const auto& c : cases) EXPECT_EQ(copyPathFor(c.path, "_error.doc", c.folder), c.copy) << c.path;
  // And a run writes it there, the folder kept through the run's reset.
  TempDir dir;
  fs::create_directories(dir.file("out"));
  const ModelDocument doc = sampleProposal(kEnglishForm, dir.file("p.doc"));
  Validation v;
  v.wp.add(doc.path(), doc, 1000);
  WordSession session;
  session.app = &v.wp;
  v.state.options.copyFolder = dir.file("out");
  v.result = validateProposal(v.state, session, v.ui, doc.path(), quietSchedule());
  EXPECT_EQ(v.result.copyPath, dir.file("out/p_ready.doc"));
  EXPECT_TRUE(fs::exists(dir.file("out/p_ready.doc")));
  // Nothing is written beside the original.
  EXPECT_FALSE(fs::exists(dir.file("p_ready.doc")));
}

// A mark that cannot be saved leaves the file as it was and says so in the
// result message, in the user's language.
TEST(ValidationRun, MarkNotSavedIsToldAndTheFileKept) {
  TempDir dir;
  for (Language language : {Language::English, Language::Russian}) {
    const std::string path = dir.file("locked" + std::to_string(languageIndex(language)) + ".doc");
    // A real file with the author's bytes, made read-only on the next line, so saving the mark
    // fails.
    std::ofstream(path) << "the author's own bytes";
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    ModelDocument doc = sampleProposal(kEnglishForm, path);
    const auto v = validate(doc, language);
    // The mark is due but not saved, the problem is write protection, and the copy is still saved.
    EXPECT_TRUE(v->result.markDue);
    EXPECT_FALSE(v->result.markSaved);
    EXPECT_EQ(v->result.markWrite.problem, WriteResult::Problem::WriteProtected);
    EXPECT_TRUE(v->result.copySaved);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the author's own bytes");
    const std::string message = cp1251ToUtf8(v->result.message);
    // The message starts with the ready text, and the note about the mark follows in the same
    // language.
    EXPECT_EQ(message.rfind(cp1251ToUtf8(messageText(language, Entry::ResultReady)), 0), 0u) << message;
    EXPECT_NE(message.find(
                  language == Language::Russian
                      ? "Не удалось сохранить отметку о проверке: файл защищен от записи; ваш файл не изменен."
                      : "The validation mark could not be saved: the file is write-protected; your file is unchanged."),
              std::string::npos)
        << message;
  }
}

TEST(ValidationRun, NotAProposalGetsEntry21AndNoCopy) {
  ModelDocument letter("/tmp/letter.doc");
  letter.addParagraph("Dear colleagues,");
  // A table containing "Project proposal" is not enough to count as the form.
  letter.addTable({{"a", "Project proposal", "c"}});
  const auto v = validate(letter);
  EXPECT_EQ(v->result.outcome, RunOutcome::NotProposal);
  // The report is the path, a blank line and the entry, with no summary block.
  EXPECT_EQ(v->state.report.text, "/tmp/letter.doc\n\n" + messageText(Language::English, Entry::NotBasedOnForm));
  EXPECT_EQ(v->ui.messages, std::vector<std::string>{messageText(Language::English, Entry::NotBasedOnForm)});
  EXPECT_EQ(v->ui.instructions, 1);
  // No copy is made and the original is never saved.
  EXPECT_TRUE(v->doc->savedAs().empty());
  EXPECT_EQ(v->doc->saveCount(), 0);
  EXPECT_EQ(v->state.report.errorCount, 0);

  // An empty document is also not a proposal; its message follows the Russian interface.
  ModelDocument empty("/tmp/empty.doc");
  const auto e = validate(empty, Language::Russian);
  EXPECT_EQ(e->result.outcome, RunOutcome::NotProposal);
  EXPECT_EQ(e->ui.messages, std::vector<std::string>{messageText(Language::Russian, Entry::NotBasedOnForm)});
}

TEST(ValidationRun, OpeningFailuresShowTheirBoxAndWriteNothing) {
  ModelWordProcessor wp;
  WordSession session;
  session.app = &wp;
  RecordingUi ui;
  RunState st;
  // A missing file shows only the error box, with no status line and no messages.
  const RunResult missing = validateProposal(st, session, ui, "/nowhere/x.doc");
  EXPECT_EQ(missing.outcome, RunOutcome::NotOpened);
  EXPECT_EQ(missing.openFailure, OpenFailure::CannotOpen);
  EXPECT_EQ(missing.openDetail, "no such document: /nowhere/x.doc");
  EXPECT_EQ(ui.errorBoxes, std::vector<std::string>{cannotOpenText(Language::English)});
  EXPECT_TRUE(ui.statuses.empty());
  EXPECT_TRUE(ui.messages.empty());

  // An unavailable word processor is reported separately, in the interface language set on the
  // state.
  wp.setAvailable(false);
  RecordingUi ui2;
  st.options.language = Language::Russian;
  const RunResult unavailable = validateProposal(st, session, ui2, "/nowhere/x.doc");
  EXPECT_EQ(unavailable.outcome, RunOutcome::NotOpened);
  EXPECT_EQ(unavailable.openFailure, OpenFailure::NoWordProcessor);
  EXPECT_EQ(unavailable.openDetail, "the word processor is made unavailable");
  EXPECT_EQ(ui2.errorBoxes, std::vector<std::string>{noWordProcessorText(Language::Russian)});
}

TEST(ValidationRun, FileSizeLimitIsInclusive) {
  // A file of exactly the limit passes, and one byte more raises the file-size error.
  const auto atLimit =
      validate(sampleProposal(kEnglishForm, "/tmp/limit.doc"), Language::English, quietSchedule(), 716800);
  EXPECT_EQ(atLimit->state.report.errorCount, 0);
  const auto over = validate(sampleProposal(kEnglishForm, "/tmp/over.doc"), Language::English, quietSchedule(), 716801);
  EXPECT_EQ(findingLines(over->state), (std::vector<std::string>{"ERROR : " + entry(Entry::FileTooLarge), "",
                                                                 entry(Entry::CriticalErrorsInDocument)}));
  // The size error alone is enough to give the error copy name.
  EXPECT_EQ(over->result.copyPath, "/tmp/over_error.doc");
}

TEST(ValidationRun, RussianInterfaceOverAnEnglishForm) {
  ModelDocument doc = sampleProposal(kEnglishForm, "/tmp/ru-ui.doc");
  // Removing the summary header gives one error; the message is in Russian and the title in the
  // form's English.
  doc.removeBlock(paragraph(doc, title(SectionId::ProjectSummary)));
  const auto v = validate(doc, Language::Russian);
  EXPECT_EQ(v->report(), "/tmp/ru-ui.doc\n" + entry(Entry::MissingSectionHeader, Language::Russian) +
                             "9. Summary of the project\n\n" +
                             entry(Entry::CriticalErrorsInDocument, Language::Russian) +
                             "\r\n-----------\nОШИБКА :  1\nПРЕДУПРЕЖДЕНИЕ :  0\n-----------\n\t\t\t--- Документ НЕ "
                             "ГОТОВ к отправке в КЕЛМ! ---\n");
  EXPECT_EQ(v->result.message, messageText(Language::Russian, Entry::ResultErrors) + "ru-ui_error.doc");
}

TEST(ValidationRun, RussianFormReadyReportInRussian) {
  const auto v = validate(sampleProposal(kRussianForm, "/tmp/ru.doc"), Language::Russian);
  // A clean Russian form under the Russian interface gives only the path and the Russian ready
  // summary.
  EXPECT_EQ(v->report(),
            "/tmp/ru.doc\n\r\n-----------\nОШИБКА :  0\nПРЕДУПРЕЖДЕНИЕ :  0\n-----------\n\t\t\t--- "
            "Документ ГОТОВ к отправке в КЕЛМ. Не забудьте приложить письма коллабораторов, указанных в "
            "пункте I.4. ---\n");
  EXPECT_EQ(v->result.message, messageText(Language::Russian, Entry::ResultReady));
}

}  // namespace prodex::test
