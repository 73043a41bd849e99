// The line walk: one pass over the laid-out lines of the document that finds
// the section headers, attributes every table to its section and gathers
// what the stages check.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace prodex {

// What the walk gathers besides the run state.
struct Walk {
  int pageCount = 0;
  int startPage16 = 0, startPage17 = 0, lines16 = 0;
  int length16 = 0, length18 = 0, length30 = 0, length32 = 0, length33 = 0, length41 = 0, length53 = 0,
      length56 = 0;
  int length19to29[11] = {};
  int state6 = 0, state8 = 0, state9 = 0, state10 = 0, state39 = 0, state40 = 0;
  int firstLine8 = 0, text8 = 0;
  int participants = 0;
  int inside54 = 0, inside55 = 0;
  std::string text54, text55;
};

// Walks from the line below the cursor to the end of the document. The
// cursor must stand where form recognition left it; w.pageCount must be set.
void lineWalk(RunContext& run, Walk& w);

}  // namespace prodex
