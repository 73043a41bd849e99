// The instruction text the text panel shows at start, after a language
// change and after each validation run.
#pragma once

#include <QString>

#include "catalogues/language.h"

namespace prodex::app {

// 0 English, else Russian. Lines end in CR LF; TABs indent.
QString instructionText(Language language);

}  // namespace prodex::app
