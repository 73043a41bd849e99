// prodex-check's exit status: each file's, and the one of the whole call.
// Scripts rely on it, so it is kept apart and tested without the office.
#pragma once

namespace prodex {

enum ExitStatus {
  kExitClean = 0,       // no file has errors (warnings allowed)
  kExitErrors = 1,      // some file has errors
  kExitNotChecked = 2,  // some file could not be validated
  kExitNotWritten = 3,  // validated, but its copy, its validation mark or the report could not be written
  kExitUsage = 64,
};

// A validated file: a copy or mark not written outranks the errors found,
// since the report alone does not show it.
constexpr int validatedFileStatus(bool copyAndMarkWritten, bool errorsFound) {
  return !copyAndMarkWritten ? kExitNotWritten : errorsFound ? kExitErrors : kExitClean;
}

// The status of the most serious trouble wins: 2 before 3 before 1 before 0.
constexpr int worseStatus(int a, int b) {
  auto rank = [](int s) { return s == kExitNotChecked ? 3 : s == kExitNotWritten ? 2 : s == kExitErrors ? 1 : 0; };
  return rank(b) > rank(a) ? b : a;
}

}  // namespace prodex
