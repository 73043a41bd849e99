// Where a run is made and what the front ends see of a run inside the
// office: its answer applied as if the run had been made here, its failures
// told as the opening would tell them, one more try after a crash only.
#include <gtest/gtest.h>

#include <deque>

#include "inoffice/in_office_run.h"
#include "inoffice/run_proposal.h"
#include "tests/support/recording_ui.h"
#include "word/libreoffice/office.h"
#include "word/model/model_word_processor.h"

namespace prodex::test {
namespace {

// An office whose jobs answer as scripted; documents opened here come from
// the model.
class ScriptedOffice : public OfficeWordProcessor {
 public:
  StartResult attachOrStart() override { return model.attachOrStart(); }
  std::optional<std::uintmax_t> fileSize(const std::string& path) override { return model.fileSize(path); }
  OpenResult openDocument(const std::string& path) override { return model.openDocument(path); }
  void closeDocument(std::unique_ptr<Document> doc) override { model.closeDocument(std::move(doc)); }
  std::string documentTrouble() const override { return trouble_; }
  bool troubleWasCrash() const override { return crash_; }
  int officePid() const override { return 0; }
  long remoteCalls() const override { return 0; }
  bool officeCallRunning() const override { return false; }
  long inOfficeCalls() const override { return inOfficeCalls_; }
  void addInOfficeCalls(long calls) override { inOfficeCalls_ += calls; }

  InOfficeResult runInOffice(const std::string& path, const InOfficeJob& job) override {
    jobs.push_back(job);
    paths.push_back(path);
    InOfficeResult answer = answers.empty() ? InOfficeResult::failure(InOfficeFailure::Missing, "") : answers.front();
    if (!answers.empty()) answers.pop_front();
    const InOfficeFailure f = answer.problem();
    trouble_ = f == InOfficeFailure::Stopped || f == InOfficeFailure::Crashed ? answer.detail() : "";
    crash_ = f == InOfficeFailure::Crashed;
    // What the job tells while it runs reaches the caller at once.
    if (answer && job.onEvent) job.onEvent(office::UiEvent::Status, "live");
    return answer;
  }

  ModelWordProcessor model;
  std::deque<InOfficeResult> answers;
  std::vector<InOfficeJob> jobs;
  std::vector<std::string> paths;

 private:
  std::string trouble_;
  bool crash_ = false;
  long inOfficeCalls_ = 0;
};

std::string answerBytes() {
  office::InOfficeRun run;
  run.result.outcome = RunOutcome::Checked;
  run.result.copyPath = "/tmp/p_ready.doc";
  run.reportText = "/tmp/p.doc\nreport";
  run.warningCount = 1;
  run.shown = {{office::UiEvent::Message, "done"}};
  run.officeCalls = 40;
  return office::encodeRun(run);
}

InOfficeResult failure(InOfficeFailure f, const std::string& why) {
  return InOfficeResult::failure(f, why);
}

struct Case {
  const char* name;
  std::vector<InOfficeResult> answers;
  size_t jobs;  // tries made inside the office
  RunOutcome outcome;
  OpenFailure failure;
  std::string detail;
  std::vector<std::string> errorBoxes;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class RunProposalTest : public ::testing::TestWithParam<Case> {};

TEST_P(RunProposalTest, AnswersAndFailures) {
  const Case& c = GetParam();
  ScriptedOffice office;
  office.answers.assign(c.answers.begin(), c.answers.end());
  RunState state;
  state.options.language = Language::Russian;
  state.options.reviewComments = false;
  state.options.copyFolder = "/tmp/copies";
  state.options.markFile = false;
  state.report.errorCount = 7;  // left from an earlier run
  WordSession session;
  session.app = &office;
  RecordingUi ui;
  const RunResult r = runProposal(state, session, ui, "/tmp/p.doc");
  EXPECT_EQ(office.jobs.size(), c.jobs);
  EXPECT_EQ(r.outcome, c.outcome);
  EXPECT_EQ(session.failure, c.failure);
  EXPECT_EQ(session.failureDetail, c.detail);
  EXPECT_EQ(ui.errorBoxes, c.errorBoxes);
  EXPECT_EQ(state.options.language, Language::Russian);
  if (c.outcome == RunOutcome::Checked) {
    EXPECT_EQ(state.report.text, "/tmp/p.doc\nreport");
    EXPECT_EQ(state.report.errorCount, 0);
    EXPECT_EQ(state.report.warningCount, 1);
    EXPECT_EQ(r.copyPath, "/tmp/p_ready.doc");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"done"});
    EXPECT_EQ(ui.statuses, std::vector<std::string>{"live"});
    EXPECT_EQ(office.inOfficeCalls(), 40);
  } else {
    EXPECT_EQ(state.report.errorCount, 0);
    EXPECT_EQ(state.report.text, "/tmp/p.doc\n");
  }
  // Every try hands over the path, the language, the run's options and a
  // listener, and the options outlive the run's reset.
  EXPECT_FALSE(state.options.reviewComments);
  EXPECT_EQ(state.options.copyFolder, "/tmp/copies");
  EXPECT_FALSE(state.options.markFile);
  for (size_t i = 0; i < office.jobs.size(); ++i) {
    EXPECT_EQ(office.paths[i], "/tmp/p.doc");
    const auto& args = office.jobs[i].arguments;
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0].name, office::kInOfficePathArgument);
    EXPECT_EQ(std::get<std::string>(args[0].value), "/tmp/p.doc");
    EXPECT_EQ(args[1].name, office::kInOfficeLanguageArgument);
    EXPECT_EQ(std::get<int>(args[1].value), 1);
    EXPECT_EQ(args[2].name, office::kInOfficeCommentsArgument);
    EXPECT_FALSE(std::get<bool>(args[2].value));
    EXPECT_EQ(args[3].name, office::kInOfficeCopyFolderArgument);
    EXPECT_EQ(std::get<std::string>(args[3].value), "/tmp/copies");
    EXPECT_EQ(args[4].name, office::kInOfficeMarkArgument);
    EXPECT_FALSE(std::get<bool>(args[4].value));
    EXPECT_EQ(office.jobs[i].listenerArgument, office::kInOfficeListenerArgument);
  }
}

const std::string kCannotOpen = cannotOpenText(Language::Russian);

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
                           {kCannotOpen}},
                      Case{"hang_is_not_tried_again",
                           {failure(InOfficeFailure::Stopped, "did not finish"), answerBytes()},
                           1,
                           RunOutcome::NotOpened,
                           OpenFailure::CannotOpen,
                           "did not finish",
                           {kCannotOpen}},
                      Case{"job_failed",
                           {failure(InOfficeFailure::Failed, "the office failed on the document: x"), answerBytes()},
                           1,
                           RunOutcome::NotOpened,
                           OpenFailure::CannotOpen,
                           "the office failed on the document: x",
                           {kCannotOpen}},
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
  ScriptedOffice office;
  ModelDocument letter("/tmp/letter.doc");
  letter.addParagraph("Dear colleagues,");
  office.model.add("/tmp/letter.doc", letter);
  RunState state;
  WordSession session;
  session.app = &office;
  RecordingUi ui;
  const RunResult r = runProposal(state, session, ui, "/tmp/letter.doc");
  EXPECT_EQ(office.jobs.size(), 1u);
  EXPECT_EQ(r.outcome, RunOutcome::NotProposal);
  EXPECT_TRUE(office.model.lastDocument());
  EXPECT_EQ(ui.messages, std::vector<std::string>{r.message});
  EXPECT_EQ(ui.errorBoxes, std::vector<std::string>{});
}

// Any other word processor runs here, once.
TEST(RunProposal, OtherWordProcessorsRunHere) {
  ModelWordProcessor model;
  model.setAvailable(false);
  RunState state;
  WordSession session;
  session.app = &model;
  RecordingUi ui;
  EXPECT_EQ(runProposal(state, session, ui, "/tmp/x.doc").outcome, RunOutcome::NotOpened);
  EXPECT_EQ(session.failure, OpenFailure::NoWordProcessor);
  EXPECT_EQ(ui.errorBoxes, std::vector<std::string>{noWordProcessorText(Language::English)});
}

}  // namespace
}  // namespace prodex::test
