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

// As validateProposal, with session.app as the word processor. An office
// that crashed under the document gets one more try with a fresh office;
// one that hung does not.
RunResult runProposal(RunState& state, WordSession& session, UserInterface& ui, const std::string& path);

}  // namespace prodex
