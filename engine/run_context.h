// What the engine's parts of one run share: the checks' context (state and
// document) and the user interface.
#pragma once

#include "checks/run_state.h"
#include "engine/user_interface.h"

namespace prodex {

struct RunContext : CheckContext {
  UserInterface& ui;

  RunContext(RunState& state, Document& doc, UserInterface& ui) : CheckContext{state, doc}, ui(ui) {}
};

}  // namespace prodex
