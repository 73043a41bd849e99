// The validation mark put into a Word package itself: one white blank in
// the main part, every other part as it was, byte for byte. The office's
// own save would write the whole package anew and drop what it cannot
// carry (document variables, custom XML, a glossary).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "word/safe_write.h"

namespace prodex::office {

// The main part's XML with a white blank run at the end of the first
// paragraph of the third cell in the first row of the body's first table;
// nullopt when there is no such cell. The blank is a no-break one: the
// office drops a plain blank that ends a paragraph when it reads a file of
// Word 2010, so the mark would never be seen again.
std::optional<std::string> mainPartWithMark(std::string_view xml);

// Whether that paragraph already holds a white run of blanks only.
bool mainPartHoldsMark(std::string_view xml);

// Whether the package `bytes` holds the mark.
bool packageHoldsMark(const std::string& path);

// Writes the package `bytes` with the mark into the new file `out`.
WriteResult writeMarkedPackage(const std::string& bytes, const std::string& out);

}  // namespace prodex::office
