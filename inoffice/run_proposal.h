// Where a validation run is made: inside the office's own process when our
// component is there, else here through the engine. The window and the
// command line both run proposals through this.
#pragma once

#include <string>

#include "checks/run_state.h"
#include "engine/user_interface.h"
#include "engine/validate.h"
#include "word/word_session.h"

namespace prodex {

// When a run inside the office shows its steps: as they happen, for a user
// who watches them; or all after the run, which spares the office a call
// back to us for each step.
enum class Progress { Live, AfterRun };

// As validateProposal, with session.app as the word processor. An office
// that crashed under the document gets one more try with a fresh office;
// one that hung does not.
RunResult runProposal(RunState& state, WordSession& session, UserInterface& ui, const std::string& path,
                      Progress progress = Progress::Live);

}  // namespace prodex
