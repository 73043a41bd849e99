#include "inoffice/run_proposal.h"

#include "inoffice/in_office_run.h"
#include "text/cp1251.h"
#include "word/libreoffice/office.h"
#include "word/safe_write.h"

namespace prodex {
namespace {

using office::InOfficeRun;
using office::UiEvent;

// The job's arguments, by name (in_office_run.h); the component reads them.
std::vector<JobArgument> jobArguments(const std::string& path, const RunState& state) {
  return {
      {office::kInOfficePathArgument, path},
      {office::kInOfficeLanguageArgument, static_cast<int>(languageIndex(state.options.language))},
      {office::kInOfficeCommentsArgument, state.options.reviewComments},
      {office::kInOfficeCopyFolderArgument, state.options.copyFolder},
      {office::kInOfficeMarkArgument, state.options.markFile},
  };
}

void failed(WordSession& session, UserInterface& ui, OpenFailure failure, std::string detail, const std::string& box) {
  session.failure = failure;
  session.failureDetail = std::move(detail);
  ui.showErrorBox(box);
}

// One run inside the office; false when the office cannot make it (our
// component is not there) and nothing was done. A crash is left untold
// when another try follows.
bool runInsideOffice(OfficeWordProcessor& office, RunState& state, WordSession& session, UserInterface& ui,
                     const std::string& path, Progress progress, bool lastTry, RunResult* result) {
  InOfficeJob job;
  job.arguments = jobArguments(path, state);
  if (progress == Progress::Live) {
    job.listenerArgument = office::kInOfficeListenerArgument;
    job.onEvent = [&ui](int kind, const std::string& bytes) {
      if (kind >= UiEvent::Status && kind <= UiEvent::Idle) replayEvent(UiEvent{UiEvent::Kind(kind), bytes}, ui);
    };
  }
  InOfficeResult answer = office.runInOffice(path, job);
  if (answer.problem() == InOfficeFailure::Missing) return false;
  resetForRun(state);
  const Language language = state.options.language;
  state.report.text = utf8ToCp1251(path) + "\n";
  *result = RunResult{};
  std::optional<InOfficeRun> run;
  switch (answer.problem()) {
    case InOfficeFailure::None:
      run = office::decodeRun(*answer);
      if (!run) {
        failed(session, ui, OpenFailure::CannotOpen, "the office's answer could not be read", cannotOpenText(language));
        return true;
      }
      office::applyRun(*run, state, session, ui);
      *result = run->result;
      office.addInOfficeCalls(run->officeCalls);
      return true;
    case InOfficeFailure::NotStarted:
      failed(session, ui, OpenFailure::NoWordProcessor, answer.detail(), noWordProcessorText(language));
      return true;
    case InOfficeFailure::Crashed:
      if (!lastTry) return true;
      [[fallthrough]];
    default:
      // A file refused, or a run the office gave up, is told as a document
      // it could not open.
      failed(session, ui, OpenFailure::CannotOpen, answer.detail(), cannotOpenText(language));
      return true;
  }
}

}  // namespace

RunResult runProposal(RunState& state, WordSession& session, UserInterface& ui, const std::string& path,
                      Progress progress) {
  // A write of ours into this folder that was killed at its rename left a
  // whole hidden copy there; it goes now, whatever this run writes.
  const size_t slash = path.find_last_of('/');
  removeStaleTempsIn(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
  auto* office = dynamic_cast<OfficeWordProcessor*>(session.app);
  for (int attempt = 0;; ++attempt) {
    const bool lastTry = !office || attempt == 1;
    RunResult result;
    if (!office || !runInsideOffice(*office, state, session, ui, path, progress, lastTry, &result))
      result = validateProposal(state, session, ui, path);
    if (lastTry || !office->troubleWasCrash()) return result;
  }
}

}  // namespace prodex
