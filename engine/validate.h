// One whole validation run over a proposal document.
#pragma once

#include <string>
#include <vector>

#include "checks/run_state.h"
#include "engine/schedule.h"
#include "engine/user_interface.h"
#include "word/word_session.h"

namespace prodex {

enum class RunOutcome {
  NotOpened,    // the word processor or the document could not be opened
  NotProposal,  // the document is not based on the form: no copy
  Checked,      // the report copy was written (or its saving failed: copySaved)
};

struct RunResult {
  RunOutcome outcome = RunOutcome::NotOpened;
  std::string copyPath;  // native path of the report copy
  bool copySaved = false;
  WriteResult copyWrite;   // why the copy was not saved
  bool markDue = false;    // the run was clean and the file had no mark yet
  bool markSaved = false;  // the chosen file itself received the validation mark
  WriteResult markWrite;   // why the mark was not saved; the file is then unchanged
  std::string message;     // the result message shown (cp1251)
};

// path is native (UTF-8). state.options.language must hold the user-interface
// language; everything else in state is reset here. A test may pass its own
// stage-4 schedule.
RunResult validateProposal(RunState& state, WordSession& session, UserInterface& ui, const std::string& path,
                           const std::vector<ScheduleEntry>* schedule = nullptr);

// Opening and closing the document of a run (word_session.cpp).
// openProposal returns true when it failed (it has shown why). The file-size
// finding is raised in between.
bool openProposal(RunState& state, WordSession& session, UserInterface& ui, const std::string& path);
void closeProposal(WordSession& session, UserInterface& ui);

// The error box texts of the two opening failures (cp1251).
std::string noWordProcessorText(Language language);
std::string cannotOpenText(Language language);

// The report copy's path: the chosen file's folder, its lower-cased name with
// every ".doc" replaced by the suffix ("_error.doc"). A name without ".doc"
// keeps its own extension and gets the suffix's word before it:
// "proposal.rtf" gives "proposal_error.rtf", "proposal" gives "proposal_error"
// (finish.cpp). A non-empty folder takes the copy instead of the file's own.
std::string copyPathFor(const std::string& path, const std::string& suffix, const std::string& folder = {});

// Appends the counts and the verdict to the report (finish.cpp).
void appendSummary(RunState& state, UserInterface& ui);

inline constexpr std::uintmax_t kMaxFileSize = 716800;

}  // namespace prodex
