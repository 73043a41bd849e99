// What the bytes of a Word file tell of its making, without the office:
// whether it carries the mark of a copy of ours (a document property), and
// the text at its top, where an earlier version typed its report.
#pragma once

#include <string_view>

#include "word/document.h"

namespace prodex::office {

// For a Word package and for RTF, the text runs up to the first table; for a
// Word binary it is what its bytes read as text, in both widths, for a
// search and nothing more.
Document::FileLook lookAtCopyBytes(std::string_view bytes);

}  // namespace prodex::office
