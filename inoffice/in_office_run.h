// A whole validation run done inside the office's own process: one call
// from us instead of thousands of round trips. Both sides share this: the
// component that runs it and the client that asks for it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_result.h"
#include "engine/user_interface.h"
#include "word/word_session.h"

namespace prodex::office {

// The job's arguments: the document's native path as its bytes (a byte
// sequence: a file name need not be UTF-8) and the run's options as the
// bytes of encodeOptions; optionally a listener
// (XPropertyChangeListener) told each user-interface event as it happens:
// its handle the event's kind, its new value the text's bytes. The
// component refuses any other argument.
inline constexpr const char* kInOfficePathArgument = "Path";
inline constexpr const char* kInOfficeOptionsArgument = "Options";
inline constexpr const char* kInOfficeListenerArgument = "Listener";

// One thing the run showed the user, to be shown again on our side.
struct UiEvent {
  enum Kind { Status, Step, Reset, Redraw, Instructions, Message, ErrorBox, Busy, Idle };
  Kind kind = Status;
  std::string text;  // cp1251, for Status, Message and ErrorBox
};

// The job's answer: the run's result and what it showed that was not told
// as it happened.
struct InOfficeAnswer {
  RunResult result;
  std::vector<UiEvent> shown;

  template <class Visitor, class Self>
  static void fields(Visitor& v, Self& self) {
    RunResult::fields(v, self.result);
    v.list(self.shown, [](auto& visitor, auto& e) {
      visitor.choice(e.kind, UiEvent::Idle);
      visitor.text(e.text);
    });
  }

  std::string encode() const;
  // Refuses anything that is not exactly one encoded answer.
  static std::optional<InOfficeAnswer> decode(std::string_view bytes);
};

// Runs one validation on a word processor and keeps what the client needs.
// With forward, each user-interface event goes there as it happens instead
// of into the answer's list, up to the first that waits for the user (a
// message, an error box, the instructions): that one and all after it are
// kept in the list.
InOfficeAnswer runValidation(WordProcessor& wordProcessor, const std::string& path, const RunOptions& options,
                             const std::function<void(const UiEvent&)>& forward = {});

// Shows one event of a run on our side.
void replayEvent(const UiEvent& event, UserInterface& ui);

}  // namespace prodex::office
