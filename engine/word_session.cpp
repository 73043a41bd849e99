#include <utility>

#include "catalogues/phrases.h"
#include "checks/findings.h"
#include "engine/validate.h"

namespace prodex {

std::string noWordProcessorText(Language language) {
  return phrase(language, Phrase::NoWordProcessor);
}

std::string cannotOpenText(Language language) {
  return phrase(language, Phrase::CannotOpen);
}

ProposalOpened openProposal(RunState& st, WordSession& session, UserInterface& ui, const std::string& path) {
  StartResult started = session.app ? session.app->attachOrStart() : StartResult{OpenFailure::NoWordProcessor, {}};
  if (!started) {
    ui.showErrorBox(noWordProcessorText(st.options.language));
    return ProposalOpened::failure(OpenFailure::NoWordProcessor, std::move(started.detail));
  }
  // A file whose size cannot be read is left to the opening, which then fails
  // with its own reason.
  const auto size = session.app->fileSize(path);
  if (size && *size > kMaxFileSize) {
    Finding tooLarge{Severity::Error, Entry::FileTooLarge, SectionId::None,
                     messageText(st.options.language, Entry::FileTooLarge)};
    tooLarge.expected = static_cast<double>(kMaxFileSize);
    tooLarge.found = static_cast<double>(*size);
    recordFinding(st, std::move(tooLarge));
  }
  OpenResult opened = session.app->openDocument(path);
  if (opened) session.doc = opened.take();
  if (!session.doc) {
    // Whatever kept it from opening, the user is told the document could
    // not be opened; the reason goes with the result.
    ui.showErrorBox(cannotOpenText(st.options.language));
    ui.setBusy(false);
    return ProposalOpened::failure(OpenFailure::CannotOpen, opened.detail());
  }
  return {};
}

void closeProposal(WordSession& session, UserInterface& ui, RunResult& result) {
  try {
    if (session.doc && session.app) session.app->closeDocument(std::move(session.doc));
  } catch (const DocumentLost& lost) {
    // The run's work is done: what it showed stands, and the result says
    // the office went meanwhile.
    noteLost(lost, result);
  }
  session.doc.reset();
  ui.setBusy(false);
}

void noteLost(const DocumentLost& lost, RunResult& result) {
  result.trouble = lost.why() == DocumentLost::Why::Crashed ? RunTrouble::Crashed : RunTrouble::Stopped;
  result.troubleDetail = lost.what();
}

}  // namespace prodex
