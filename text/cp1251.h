// Windows-1251 is the engine's text encoding; these convert at the edges
// (UTF-8 terminals, file names, Qt, the office's UTF-16 strings).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace prodex {

// Unicode code point of a cp1251 byte; 0xFFFD for the unassigned 0x98.
char32_t cp1251ToCodePoint(unsigned char byte);
// cp1251 byte of a code point, or -1 when the code page has none.
int codePointToCp1251(char32_t cp);

std::string cp1251ToUtf8(std::string_view cp1251);
// Characters the code page cannot hold become '?', malformed UTF-8 too; but
// the narrow no-break space U+202F becomes the no-break space 0xA0 and the
// minus sign U+2212 becomes '-', so amounts typed with them read as numbers.
std::string utf8ToCp1251(std::string_view utf8);

std::u16string cp1251ToUtf16(std::string_view cp1251);
// As utf8ToCp1251.
std::string utf16ToCp1251(std::u16string_view utf16);

// Windows ANSI lower-casing of cp1251 text (Latin and Cyrillic letters).
std::string lowerCp1251(std::string_view text);

}  // namespace prodex
