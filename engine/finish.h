// The end of a run whose checks are done: the summary, the validation mark,
// the report typed at the top, the copy and the result message.
#pragma once

#include <string>

#include "engine/run_context.h"
#include "engine/validate.h"

namespace prodex {

// path is the chosen file's native path; the document is closed here.
void finishRun(RunContext& run, WordSession& session, const std::string& path, RunResult& result);

}  // namespace prodex
