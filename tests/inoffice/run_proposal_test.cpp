// Where a run is made and what the front ends see of a run inside the
// office: its answer given back whole, its failures told as the opening
// would tell them, one more try after a crash only.
#include <gtest/gtest.h>

#include <deque>

#include "engine/validate.h"
#include "inoffice/in_office_run.h"
#include "inoffice/run_proposal.h"
#include "tests/fixtures/sample_proposal.h"
#include "tests/support/recording_ui.h"
#include "word/libreoffice/office.h"
#include "word/model/model_word_processor.h"

namespace prodex::test {
namespace {

// A document whose office goes away under the run's first move.
class LosingDocument : public ModelDocument {
 public:
  // Copies the opened model document, so its content is what the office would have opened, and
  // keeps the reason the loss will report.
  LosingDocument(const ModelDocument& doc, DocumentLost::Why why) : ModelDocument(doc), why_(why) {}
  // Every call to moveUpLine throws, so a run made on this document ends at its first such call
  // with the stored reason and the text "the office went", which the loss tests expect as both
  // open detail and trouble detail.
  bool moveUpLine() override { throw DocumentLost(why_, "the office went"); }

 private:
  DocumentLost::Why why_;
};

// An office whose jobs answer as scripted; documents opened here come from
// the model.
class ScriptedOffice : public OfficeWordProcessor {
 public:
  // Starting, sizing and plain opening are handed to the in-memory model, so documents added to
  // the model are what the run finds.
  StartResult attachOrStart() override { return model.attachOrStart(); }
  std::optional<std::uintmax_t> fileSize(const std::string& path) override { return model.fileSize(path); }
  // Each successful open while lostUnderCall is above zero uses up one loss and hands back a
  // losing copy; once it reaches zero, opens return the model's own document. With lostUnderCall
  // 1, the first try loses its office and the second runs normally.
  OpenResult openDocument(const std::string& path) override {
    OpenResult opened = model.openDocument(path);
    if (!opened || lostUnderCall == 0) return opened;
    --lostUnderCall;
    // The cast relies on the model's open returning a ModelDocument, whose copy becomes the losing
    // document.
    return std::unique_ptr<Document>(std::make_unique<LosingDocument>(static_cast<ModelDocument&>(**opened), lostWhy));
  }
  // The model takes the document back before any crash is thrown, so the document counts as closed
  // even on a try whose close reports the office ended.
  void closeDocument(std::unique_ptr<Document> doc) override {
    model.closeDocument(std::move(doc));
    if (lostAtClose > 0) {
      --lostAtClose;
      // The crash is reported with Why::Crashed and the text "the office ended", which the close
      // test expects as the second crash's trouble detail.
      throw DocumentLost(DocumentLost::Why::Crashed, "the office ended");
    }
  }
  // Fixed answers for a living, single-start office that never has a remote call running.
  int officePid() const override { return 0; }
  bool respondsWithin(std::chrono::milliseconds) override { return true; }
  long starts() const override { return 1; }
  long remoteCalls() const override { return 0; }
  bool officeCallRunning() const override { return false; }
  // The count only grows through addInOfficeCalls; the answer test expects 40 here, the
  // officeCalls of the encoded answer.
  long inOfficeCalls() const override { return inOfficeCalls_; }
  void addInOfficeCalls(long calls) override { inOfficeCalls_ += calls; }

  // Each try records its job and path before answering, so jobs.size() counts tries inside the
  // office whatever the answer.
  InOfficeResult runInOffice(const std::string& path, const InOfficeJob& job) override {
    jobs.push_back(job);
    paths.push_back(path);
    // Answers are used in queue order; once the queue is empty each try gets a Missing failure
    // with no detail, which the tests below show makes runProposal make the run here instead.
    InOfficeResult answer = answers.empty() ? InOfficeResult::failure(InOfficeFailure::Missing, "") : answers.front();
    if (!answers.empty()) answers.pop_front();
    // What the job tells while it runs reaches the caller at once.
    if (answer && job.onEvent) job.onEvent(office::UiEvent::Status, "live");
    return answer;
  }

  // The in-memory word processor behind opens and closes; tests add documents to it by path.
  ModelWordProcessor model;
  // Scripted answers for successive tries, front first.
  std::deque<InOfficeResult> answers;
  std::vector<InOfficeJob> jobs;
  std::vector<std::string> paths;
  int lostAtClose = 0;    // closes that find the office gone
  int lostUnderCall = 0;  // documents whose office goes under the run
  // Reason every losing document reports; Crashed unless a test sets Stopped.
  DocumentLost::Why lostWhy = DocumentLost::Why::Crashed;

 private:
  long inOfficeCalls_ = 0;
};

// An encoded successful answer whose fields are exactly what the Checked branch of the
// parameterised test compares; errorCount is left at its default, and the test expects 0.
std::string answerBytes() {
  office::InOfficeAnswer answer;
  answer.result.outcome = RunOutcome::Checked;
  answer.result.copyPath = "/tmp/p_ready.doc";
  answer.result.reportText = "/tmp/p.doc\nreport";
  answer.result.warningCount = 1;
  answer.result.officeCalls = 40;
  answer.shown = {{office::UiEvent::Message, "done"}};
  return answer.encode();
}

InOfficeResult failure(InOfficeFailure f, const std::string& why) {
  return InOfficeResult::failure(f, why);
}

// One scripted scenario: answers queued in order, expected try count, outcome, open failure,
// detail and error boxes.
struct Case {
  const char* name;
  std::vector<InOfficeResult> answers;
  size_t jobs;  // tries made inside the office
  RunOutcome outcome;
  OpenFailure failure;
  // Also the expected trouble detail whenever trouble is not None.
  std::string detail;
  std::vector<std::string> errorBoxes;
  // Refused, NotStarted and unreadable answers keep the default None.
  RunTrouble trouble = RunTrouble::None;
};

// Lets gtest name a failing parameter by its case name.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class RunProposalTest : public ::testing::TestWithParam<Case> {};

TEST_P(RunProposalTest, AnswersAndFailures) {
  const Case& c = GetParam();
  ScriptedOffice office;
  office.answers.assign(c.answers.begin(), c.answers.end());
  RunOptions options;
  // Russian here is what makes every expected error box the Russian text.
  options.language = Language::Russian;
  options.reviewComments = false;
  options.copyFolder = "/tmp/copies";
  options.markFile = false;
  RecordingUi ui;
  // Each case's answers are set before the run, so a queued answer that is never asked for shows
  // the run stopped trying.
  const RunResult r = runProposal(&office, options, ui, "/tmp/p.doc");
  EXPECT_EQ(office.jobs.size(), c.jobs);
  EXPECT_EQ(r.outcome, c.outcome);
  EXPECT_EQ(r.openFailure, c.failure);
  EXPECT_EQ(r.openDetail, c.detail);
  EXPECT_EQ(r.trouble, c.trouble);
  // Trouble detail is empty when there is no trouble and otherwise equals the open detail.
  EXPECT_EQ(r.troubleDetail, c.trouble == RunTrouble::None ? "" : c.detail);
  EXPECT_EQ(ui.errorBoxes, c.errorBoxes);
  if (c.outcome == RunOutcome::Checked) {
    EXPECT_EQ(r.reportText, "/tmp/p.doc\nreport");
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(r.warningCount, 1);
    EXPECT_EQ(r.copyPath, "/tmp/p_ready.doc");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"done"});
    EXPECT_EQ(ui.statuses, std::vector<std::string>{"live"});
    // The answer's officeCalls, 40, reach the office through addInOfficeCalls.
    EXPECT_EQ(office.inOfficeCalls(), 40);
  } else {
    EXPECT_EQ(r.errorCount, 0);
    // Without an answer the report holds only the path line.
    EXPECT_EQ(r.reportText, "/tmp/p.doc\n");
  }
  // Every try hands over the path, the run's options as one value and a
  // listener.
  for (size_t i = 0; i < office.jobs.size(); ++i) {
    EXPECT_EQ(office.paths[i], "/tmp/p.doc");
    const auto& args = office.jobs[i].arguments;
    // Checked before indexing, so a job with the wrong arguments fails here rather than reading
    // past the end.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0].name, office::kInOfficePathArgument);
    EXPECT_EQ(std::get<std::string>(args[0].value), "/tmp/p.doc");
    EXPECT_EQ(args[1].name, office::kInOfficeOptionsArgument);
    // The options travel encoded as a string and must decode to the same four settings set above.
    const std::optional<RunOptions> sent = decodeOptions(std::get<std::string>(args[1].value));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->language, Language::Russian);
    EXPECT_FALSE(sent->reviewComments);
    EXPECT_EQ(sent->copyFolder, "/tmp/copies");
    EXPECT_FALSE(sent->markFile);
    EXPECT_EQ(office.jobs[i].listenerArgument, office::kInOfficeListenerArgument);
  }
}

// Computed once for the Russian language used by the parameterised runs.
const std::string kCannotOpen = cannotOpenText(Language::Russian);

// Only a Crashed failure earns a second try: crash_then_answer reaches the queued answer,
// crash_twice ends with the second failure's detail "again", and Stopped or Failed stop after one
// try though an answer is still queued.
INSTANTIATE_TEST_SUITE_P(
    InOffice, RunProposalTest,
    ::testing::Values(Case{"answer", {answerBytes()}, 1, RunOutcome::Checked, OpenFailure::None, "", {}},
                      Case{"crash_then_answer",
                           {failure(InOfficeFailure::Crashed, "the office ended"), answerBytes()},
                           2,
                           RunOutcome::Checked,
                           OpenFailure::None,
                           "",
                           {}},
                      Case{"crash_twice",
                           {failure(InOfficeFailure::Crashed, "the office ended"),
                            failure(InOfficeFailure::Crashed, "again")},
                           2,
                           RunOutcome::NotOpened,
                           OpenFailure::CannotOpen,
                           "again",
                           {kCannotOpen},
                           RunTrouble::Crashed},
                      Case{"hang_is_not_tried_again",
                           {failure(InOfficeFailure::Stopped, "did not finish"), answerBytes()},
                           1,
                           RunOutcome::NotOpened,
                           OpenFailure::CannotOpen,
                           "did not finish",
                           {kCannotOpen},
                           RunTrouble::Stopped},
                      Case{"job_failed",
                           {failure(InOfficeFailure::Failed, "the office failed on the document: x"), answerBytes()},
                           1,
                           RunOutcome::NotOpened,
                           OpenFailure::CannotOpen,
                           "the office failed on the document: x",
                           {kCannotOpen},
                           RunTrouble::Failed},
                      Case{"file_refused",
                           {failure(InOfficeFailure::Refused, "the file is empty")},
                           1,
                           RunOutcome::NotOpened,
                           OpenFailure::CannotOpen,
                           "the file is empty",
                           {kCannotOpen}},
                      Case{"office_not_started",
                           {failure(InOfficeFailure::NotStarted, "the office cannot be started")},
                           1,
                           RunOutcome::NotOpened,
                           OpenFailure::NoWordProcessor,
                           "the office cannot be started",
                           {noWordProcessorText(Language::Russian)}},
                      Case{"unreadable_answer",
                           {InOfficeResult(std::string("junk"))},
                           1,
                           RunOutcome::NotOpened,
                           OpenFailure::CannotOpen,
                           "the office's answer could not be read",
                           {kCannotOpen}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Without our component in the office, the run is made here, on documents
// the office opens one by one.
TEST(RunProposal, WithoutTheComponentTheRunIsMadeHere) {
  // The answer queue stays empty, so the in-office try is Missing and the run is made on the
  // model's document.
  ScriptedOffice office;
  ModelDocument letter("/tmp/letter.doc");
  letter.addParagraph("Dear colleagues,");
  office.model.add("/tmp/letter.doc", letter);
  RecordingUi ui;
  const RunResult r = runProposal(&office, RunOptions{}, ui, "/tmp/letter.doc");
  // One in-office try is still made before the run here.
  EXPECT_EQ(office.jobs.size(), 1u);
  EXPECT_EQ(r.outcome, RunOutcome::NotProposal);
  EXPECT_EQ(r.trouble, RunTrouble::None);
  EXPECT_TRUE(office.model.lastDocument());
  // Exactly one message is shown, the one the result carries.
  EXPECT_EQ(ui.messages, std::vector<std::string>{r.message});
  EXPECT_EQ(ui.errorBoxes, std::vector<std::string>{});
}

// Made here, a run whose close finds the office crashed says so in its
// result and gets one more try; a second crash is the answer.
TEST(RunProposal, ACrashFoundAtTheCloseIsTriedOnceMore) {
  // With one lost close the second try ends cleanly with no trouble; with two, both tries crash
  // and the second crash's text becomes the trouble detail.
  for (const int lost : {1, 2}) {
    SCOPED_TRACE(lost);
    ScriptedOffice office;
    ModelDocument letter("/tmp/letter.doc");
    letter.addParagraph("Dear colleagues,");
    office.model.add("/tmp/letter.doc", letter);
    office.lostAtClose = lost;
    RecordingUi ui;
    const RunResult r = runProposal(&office, RunOptions{}, ui, "/tmp/letter.doc");
    // Both counts make two in-office tries, each Missing before its run here.
    EXPECT_EQ(office.jobs.size(), 2u);
    EXPECT_EQ(r.outcome, RunOutcome::NotProposal);
    EXPECT_EQ(r.trouble, lost == 1 ? RunTrouble::None : RunTrouble::Crashed);
    EXPECT_EQ(r.troubleDetail, lost == 1 ? "" : "the office ended");
    // Each try made here shows its own message.
    EXPECT_EQ(ui.messages.size(), 2u);
  }
}

// Made here, a run whose office goes under a call on the document is told
// as the office's route tells it: a document that could not be handled,
// nothing of its report kept, the trouble in the result; after a crash one
// more try.
TEST(RunProposal, AnOfficeLostUnderTheRunEndsIt) {
  // Shadows the parameterised Case inside this test only.
  struct Case {
    DocumentLost::Why why;
    int lost;
    size_t tries;
    RunTrouble trouble;
  };
  // Stopped with one loss gives one try; Crashed with two losses gives two failing tries; Crashed
  // with one loss lets the second try finish Checked with no trouble.
  for (const Case& c : {Case{DocumentLost::Why::Stopped, 1, 1, RunTrouble::Stopped},
                        Case{DocumentLost::Why::Crashed, 2, 2, RunTrouble::Crashed},
                        Case{DocumentLost::Why::Crashed, 1, 2, RunTrouble::None}}) {
    SCOPED_TRACE(static_cast<int>(c.trouble));
    ScriptedOffice office;
    // An English sample proposal, so a run that is not lost ends Checked.
    office.model.add("/tmp/p.doc", sampleProposal(kEnglishForm, "/tmp/p.doc"));
    office.lostUnderCall = c.lost;
    office.lostWhy = c.why;
    RecordingUi ui;
    RunOptions options;
    // Marking is turned off for this run.
    options.markFile = false;
    const RunResult r = runProposal(&office, options, ui, "/tmp/p.doc");
    EXPECT_EQ(office.jobs.size(), c.tries);
    EXPECT_EQ(r.trouble, c.trouble);
    if (c.trouble == RunTrouble::None) {
      EXPECT_EQ(r.outcome, RunOutcome::Checked);
      continue;
    }
    EXPECT_EQ(r.outcome, RunOutcome::NotOpened);
    EXPECT_EQ(r.openFailure, OpenFailure::CannotOpen);
    EXPECT_EQ(r.openDetail, "the office went");
    EXPECT_EQ(r.troubleDetail, "the office went");
    EXPECT_EQ(r.reportText, "/tmp/p.doc\n");
    EXPECT_TRUE(r.findings.empty());
    // One English cannot-open box per try, English being the default language, so two boxes after
    // two crashes.
    EXPECT_EQ(ui.errorBoxes, std::vector<std::string>(c.tries, cannotOpenText(Language::English)));
    EXPECT_TRUE(office.model.lastDocument()) << "the document was closed";
  }
}

// Any other word processor runs here, once; none at all is one that does
// not start.
TEST(RunProposal, OtherWordProcessorsRunHere) {
  // A plain model word processor, not an office, so runProposal runs here; making it unavailable
  // stands for one that does not start.
  ModelWordProcessor model;
  model.setAvailable(false);
  RecordingUi ui;
  const RunResult r = runProposal(&model, RunOptions{}, ui, "/tmp/x.doc");
  EXPECT_EQ(r.outcome, RunOutcome::NotOpened);
  EXPECT_EQ(r.openFailure, OpenFailure::NoWordProcessor);
  EXPECT_EQ(ui.errorBoxes, std::vector<std::string>{noWordProcessorText(Language::English)});

  RecordingUi none;
  // No word processor at all is reported the same way as one that cannot start.
  EXPECT_EQ(runProposal(nullptr, RunOptions{}, none, "/tmp/x.doc").openFailure, OpenFailure::NoWordProcessor);
  EXPECT_EQ(none.errorBoxes, std::vector<std::string>{noWordProcessorText(Language::English)});
}

}  // namespace
}  // namespace prodex::test
