// The instruction text the text panel shows at start, after a language
// change and after each validation run.
#pragma once

#include <QString>

namespace prodex::app {

// 0 English, else Russian. Lines end in CR LF; TABs indent.
QString instructionText(int language);

}  // namespace prodex::app
