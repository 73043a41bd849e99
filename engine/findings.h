// Findings: one report line each, counted as the run's errors or warnings.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace prodex {

const std::string& errorPrefix(int language);    // "ERROR : "
const std::string& warningPrefix(int language);  // "WARNING : "

void addError(RunState& state, const std::string& text, int entry = 0, int section = 0);
void addWarning(RunState& state, const std::string& text, int entry = 0, int section = 0);
// Written without prefix but counted as an error (a missing section header).
void addUnprefixedError(RunState& state, const std::string& text, int entry, int section);
// After a stage that stops the run: an empty line and the closing entry,
// neither prefixed nor counted.
void appendClosingEntry(RunState& state, int entry);

}  // namespace prodex
