// The office does not always notice a failed write: on a full disk it has
// put a cut-off file in place. What it stores for us is checked before it
// goes anywhere near the user's file.
#pragma once

#include <string>

#include "word/result.h"

namespace prodex::office {

enum class StoredFileProblem {
  None,
  Unreadable,   // what the office saved cannot be read
  Empty,        // the office saved an empty file
  NotDocument,  // neither a Word binary, nor a zip package, nor RTF
  CutOff,       // a part it declares lies outside it, or its tables do not add up
  NoText,       // a Word binary without its document stream
};

// Whether the file at path is a whole document of its container format
// (Word binary, zip package, RTF): every part it declares lies within the
// file.
Result<void, StoredFileProblem> storedFileIsWhole(const std::string& path);

}  // namespace prodex::office
