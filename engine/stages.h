// Stages 1 to 3 of a run: what the line walk gathered, checked before the
// tables are. A stage that fails writes its closing entry, and the run then
// checks no further.
#pragma once

#include "engine/line_walk.h"
#include "engine/run_context.h"

namespace prodex {

// Stage 1: every section header present.
bool headersPass(RunContext& run);
// Stage 2: lengths, required texts, deleted tables, the fixed statements.
bool contentsPass(RunContext& run, const Walk& w);
// Stage 3: the number of tables of each section.
bool tableCountsPass(RunContext& run);

}  // namespace prodex
