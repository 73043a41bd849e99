// The office does not always notice a failed write: on a full disk it has
// put a cut-off file in place. What it stores for us is checked before it
// goes anywhere near the user's file.
#pragma once

#include <string>

namespace prodex::office {

// Whether the file at path is a whole document of its container format
// (Word binary, zip package, RTF): every part it declares lies within the
// file. false with a reason in *why.
bool storedFileIsWhole(const std::string& path, std::string* why);

}  // namespace prodex::office
