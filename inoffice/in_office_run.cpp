#include "inoffice/in_office_run.h"

#include <cstdint>
#include <optional>

#include "engine/user_interface.h"
#include "engine/validate.h"

namespace prodex::office {

namespace {

// "PRDX", the answer's version: the run's result and what it showed.
constexpr std::int64_t kAnswerFormat = 0x50524458'41000001;

// Keeps what a run shows, in order.
class RecordingUi : public UserInterface {
 public:
  void showStatus(const std::string& text) override { add(UiEvent::Status, text); }
  void stepProgress() override { add(UiEvent::Step); }
  void resetProgress() override { add(UiEvent::Reset); }
  void redrawMainWindow() override { add(UiEvent::Redraw); }
  void showInstructions() override { add(UiEvent::Instructions); }
  void showMessage(const std::string& text) override { add(UiEvent::Message, text); }
  void showErrorBox(const std::string& text) override { add(UiEvent::ErrorBox, text); }
  void setBusy(bool busy) override { add(busy ? UiEvent::Busy : UiEvent::Idle); }
  std::vector<UiEvent> events;
  std::function<void(const UiEvent&)> forward;

 private:
  // A message or the instructions wait for the user: shown while the
  // office holds the document, they would run into its time limit. From the
  // first of them on, events are kept and shown after the call, in order.
  void add(UiEvent::Kind kind, const std::string& text = {}) {
    if (kind == UiEvent::Message || kind == UiEvent::ErrorBox || kind == UiEvent::Instructions) forward = nullptr;
    if (forward)
      forward(UiEvent{kind, text});
    else
      events.push_back(UiEvent{kind, text});
  }
};

}  // namespace

void replayEvent(const UiEvent& e, UserInterface& ui) {
  switch (e.kind) {
    case UiEvent::Status: ui.showStatus(e.text); break;
    case UiEvent::Step: ui.stepProgress(); break;
    case UiEvent::Reset: ui.resetProgress(); break;
    case UiEvent::Redraw: ui.redrawMainWindow(); break;
    case UiEvent::Instructions: ui.showInstructions(); break;
    case UiEvent::Message: ui.showMessage(e.text); break;
    case UiEvent::ErrorBox: ui.showErrorBox(e.text); break;
    case UiEvent::Busy: ui.setBusy(true); break;
    case UiEvent::Idle: ui.setBusy(false); break;
  }
}

InOfficeAnswer runValidation(WordProcessor& wordProcessor, const std::string& path, const RunOptions& options,
                             const std::function<void(const UiEvent&)>& forward) {
  RunState st;
  st.options = options;
  RecordingUi ui;
  ui.forward = forward;
  WordSession session;
  session.app = &wordProcessor;
  InOfficeAnswer answer;
  try {
    answer.result = validateProposal(st, session, ui, path);
  } catch (...) {
    // The office keeps running: leave no document open in it.
    if (session.doc) wordProcessor.closeDocument(std::move(session.doc));
    throw;
  }
  answer.shown = std::move(ui.events);
  return answer;
}

std::string InOfficeAnswer::encode() const {
  return wire::encode(*this, kAnswerFormat);
}

std::optional<InOfficeAnswer> InOfficeAnswer::decode(std::string_view bytes) {
  return wire::decode<InOfficeAnswer>(bytes, kAnswerFormat);
}

}  // namespace prodex::office
