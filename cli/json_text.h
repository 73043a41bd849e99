// JSON text for prodex-check --json: always valid UTF-8, whatever the bytes
// of a file name. A path that is not UTF-8 is shown with U+FFFD for each
// stray byte, and its exact bytes go along in hex (README: "--json").
#pragma once

#include <string>
#include <string_view>

namespace prodex {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isUtf8(std::string_view text);

// A JSON string literal: quotes, backslashes and control characters
// escaped; every byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view text);

// The member "name":"..." for a native path; when the path is not UTF-8 a
// second member "name_hex" holds all its bytes in lower-case hex, so that
// the path can be rebuilt exactly.
std::string jsonPathMembers(std::string_view name, std::string_view path);

}  // namespace prodex
