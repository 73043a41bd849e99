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

bool openProposal(RunState& st, WordSession& session, UserInterface& ui, const std::string& path) {
  session.failure = OpenFailure::None;
  session.failureDetail.clear();
  StartResult started = session.app ? session.app->attachOrStart() : StartResult{OpenFailure::NoWordProcessor, {}};
  if (!started) {
    session.failure = OpenFailure::NoWordProcessor;
    session.failureDetail = std::move(started.detail);
    ui.showErrorBox(noWordProcessorText(st.options.language));
    return true;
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
    // not be opened; the reason goes with the session.
    session.failure = OpenFailure::CannotOpen;
    session.failureDetail = opened.detail();
    ui.showErrorBox(cannotOpenText(st.options.language));
    closeProposal(session, ui);
    return true;
  }
  return false;
}

void closeProposal(WordSession& session, UserInterface& ui) {
  if (session.doc && session.app) session.app->closeDocument(std::move(session.doc));
  session.doc.reset();
  ui.setBusy(false);
}

}  // namespace prodex
