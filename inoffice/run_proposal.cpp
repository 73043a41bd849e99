#include "inoffice/run_proposal.h"

#include <optional>

#include "engine/validate.h"
#include "inoffice/in_office_run.h"
#include "text/cp1251.h"
#include "word/safe_write.h"

namespace prodex {
namespace {

using office::InOfficeAnswer;
using office::UiEvent;

// A run that did not get as far as the document, as the engine would end it.
RunResult notOpened(const RunOptions& options, const std::string& path, UserInterface& ui, OpenFailure failure,
                    std::string detail) {
  RunResult result;
  result.reportText = utf8ToCp1251(path) + "\n";
  result.openFailure = failure;
  result.openDetail = std::move(detail);
  const Language language = options.language;
  ui.showErrorBox(failure == OpenFailure::NoWordProcessor ? noWordProcessorText(language) : cannotOpenText(language));
  return result;
}

RunTrouble troubleOf(InOfficeFailure failure) {
  switch (failure) {
    case InOfficeFailure::Crashed: return RunTrouble::Crashed;
    case InOfficeFailure::Stopped: return RunTrouble::Stopped;
    case InOfficeFailure::Failed: return RunTrouble::Failed;
    default: return RunTrouble::None;
  }
}

// One run inside the office; nullopt when the office cannot make it (our
// component is not there) and nothing was done. A crash is left untold
// when another try follows.
std::optional<RunResult> runInsideOffice(InOfficeRunner& office, const RunOptions& options, UserInterface& ui,
                                         const std::string& path, Progress progress, bool lastTry) {
  InOfficeJob job;
  job.arguments = {{office::kInOfficePathArgument, path}, {office::kInOfficeOptionsArgument, encodeOptions(options)}};
  if (progress == Progress::Live) {
    job.listenerArgument = office::kInOfficeListenerArgument;
    job.onEvent = [&ui](int kind, const std::string& bytes) {
      if (kind >= UiEvent::Status && kind <= UiEvent::Idle) replayEvent(UiEvent{UiEvent::Kind(kind), bytes}, ui);
    };
  }
  InOfficeResult answer = office.runInOffice(path, job);
  switch (answer.problem()) {
    case InOfficeFailure::Missing: return std::nullopt;
    case InOfficeFailure::None: {
      std::optional<InOfficeAnswer> run = InOfficeAnswer::decode(*answer);
      if (!run) return notOpened(options, path, ui, OpenFailure::CannotOpen, "the office's answer could not be read");
      for (const UiEvent& e : run->shown) replayEvent(e, ui);
      office.addInOfficeCalls(run->result.officeCalls);
      return std::move(run->result);
    }
    case InOfficeFailure::NotStarted:
      return notOpened(options, path, ui, OpenFailure::NoWordProcessor, answer.detail());
    case InOfficeFailure::Crashed:
      if (!lastTry) {
        RunResult untold;
        untold.trouble = RunTrouble::Crashed;
        untold.troubleDetail = answer.detail();
        return untold;
      }
      [[fallthrough]];
    default: {
      // A file refused, or a run the office gave up, is told as a document
      // it could not open.
      RunResult result = notOpened(options, path, ui, OpenFailure::CannotOpen, answer.detail());
      result.trouble = troubleOf(answer.problem());
      if (result.trouble != RunTrouble::None) result.troubleDetail = answer.detail();
      return result;
    }
  }
}

// One run here, each document operation a call to the word processor.
RunResult runHere(WordProcessor* wordProcessor, const RunOptions& options, UserInterface& ui, const std::string& path) {
  RunState state;
  state.options = options;
  WordSession session;
  session.app = wordProcessor;
  try {
    return validateProposal(state, session, ui, path);
  } catch (...) {
    // Whatever stopped the run, no document is left open behind it.
    if (session.doc && session.app) session.app->closeDocument(std::move(session.doc));
    throw;
  }
}

}  // namespace

RunResult runProposal(WordProcessor* wordProcessor, const RunOptions& options, UserInterface& ui,
                      const std::string& path, Progress progress) {
  // A write of ours into this folder that was killed at its rename left a
  // whole hidden copy there; it goes now, whatever this run writes.
  const size_t slash = path.find_last_of('/');
  removeStaleTempsIn(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
  InOfficeRunner* office = wordProcessor ? wordProcessor->inOfficeRunner() : nullptr;
  for (int attempt = 0;; ++attempt) {
    // Only the office crashes: any other word processor runs once.
    const bool lastTry = !office || attempt == 1;
    std::optional<RunResult> result;
    if (office) result = runInsideOffice(*office, options, ui, path, progress, lastTry);
    if (!result) result = runHere(wordProcessor, options, ui, path);
    if (lastTry || result->trouble != RunTrouble::Crashed) return std::move(*result);
  }
}

}  // namespace prodex
