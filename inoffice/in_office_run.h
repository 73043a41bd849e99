// A whole validation run done inside the office's own process: one call
// from us instead of thousands of round trips. Both sides share this: the
// component that runs it and the client that asks for it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/run_state.h"
#include "engine/user_interface.h"
#include "engine/validate.h"
#include "word/word_session.h"

namespace prodex::office {

// The job's arguments: the document's native path as its bytes (a byte
// sequence: a file name need not be UTF-8) and the user-interface language
// (0 English, 1 Russian); optionally a listener (XPropertyChangeListener)
// told each user-interface event as it happens: its handle the event's
// kind, its new value the text's bytes; optionally whether the copy gets
// review comments (a boolean, true when not given).
inline constexpr const char* kInOfficePathArgument = "Path";
inline constexpr const char* kInOfficeLanguageArgument = "Language";
inline constexpr const char* kInOfficeListenerArgument = "Listener";
inline constexpr const char* kInOfficeCommentsArgument = "Comments";
// Optional: the folder the report copy goes into, as its bytes (RunOptions::copyFolder).
inline constexpr const char* kInOfficeCopyFolderArgument = "CopyFolder";
// Optional: whether a clean run marks the file itself (a boolean, true when
// not given; RunOptions::markFile).
inline constexpr const char* kInOfficeMarkArgument = "Mark";

// One thing the run showed the user, to be shown again on our side.
struct UiEvent {
  enum Kind { Status, Step, Reset, Redraw, Instructions, Message, ErrorBox, Busy, Idle };
  Kind kind = Status;
  std::string text;  // cp1251, for Status, Message and ErrorBox
};

// What the client needs of a run: the outcome, the opening failure, the
// report with its findings and what the run showed.
struct InOfficeRun {
  RunResult result;
  OpenFailure failure = OpenFailure::None;
  std::string failureDetail;  // UTF-8
  std::string reportText;     // cp1251
  Language formLanguage = Language::English;
  int errorCount = 0;
  int warningCount = 0;
  std::vector<Finding> findings;
  std::vector<UiEvent> shown;
  long officeCalls = 0;  // calls the run made, all inside the office
};

// Runs one validation on a word processor and keeps what the client needs.
// With forward, each user-interface event goes there as it happens instead
// of into the run's list, up to the first that waits for the user (a
// message, an error box, the instructions): that one and all after it are
// kept in the list.
InOfficeRun runValidation(WordProcessor& wordProcessor, const std::string& path, Language language, bool comments,
                          const std::string& copyFolder, bool mark,
                          const std::function<void(const UiEvent&)>& forward = {});

// Shows one event of a run on our side.
void replayEvent(const UiEvent& event, UserInterface& ui);

// Into RunState, WordSession and the user interface as if the run had been
// made here.
void applyRun(const InOfficeRun& run, RunState& state, WordSession& session, UserInterface& ui);

// The bytes that cross between the processes. decode refuses anything that
// is not exactly one encoded run.
std::string encodeRun(const InOfficeRun& run);
std::optional<InOfficeRun> decodeRun(std::string_view bytes);

}  // namespace prodex::office
