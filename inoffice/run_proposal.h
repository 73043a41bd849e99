// Where a validation run is made: inside the office's own process when our
// component is there, else here through the engine. The window and the
// command line both run proposals through this.
#pragma once

#include <string>

#include "engine/run_result.h"
#include "engine/user_interface.h"
#include "word/word_session.h"

namespace prodex {

// When a run inside the office shows its steps: as they happen, for a user
// who watches them; or all after the run, which spares the office a call
// back to us for each step.
enum class Progress { Live, AfterRun };

// As validateProposal, on wordProcessor (nullptr: none could be made, told
// as one that does not start). The route is the word processor's
// inOfficeRunner when it has one, else the engine here. An office (a word
// processor with that runner) that crashed under the document gets one
// more try with a fresh office; one that hung does not.
RunResult runProposal(WordProcessor* wordProcessor, const RunOptions& options, UserInterface& ui,
                      const std::string& path, Progress progress = Progress::Live);

}  // namespace prodex
