/*
 * Converts between Windows-1251 bytes and Unicode. A 128-entry table gives the code point of each
 * byte from 0x80 up. The reverse direction uses arithmetic for one contiguous block and a linear
 * search of the table's first half for the rest. The UTF-8 and UTF-16 readers decode to code
 * points and pass each through nearestCp1251, which substitutes a few characters before the table
 * lookup; anything still unmapped becomes '?'. Lower-casing works on the cp1251 bytes directly.
 */
#include "text/cp1251.h"

#include <array>

namespace prodex {
namespace {

// Code points of bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Picks 1 to 4 bytes by the code point's size; for example, 0x416 gives 0xC0|0x10 = 0xD0, then
// 0x80|0x16 = 0x96.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at i; returns 0xFFFD and advances one byte on
// malformed input so that hostile text can never stall the loop.
char32_t decodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A lead byte whose sequence runs past the end, such as "\xE2\x82" at the end of the text,
  // yields 0xFFFD, and decoding resumes at the next byte.
  if (i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // A missing continuation byte leaves i just past the lead byte, so the next call reads the
    // offending byte afresh.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

// Characters the code page lacks keep their meaning in a near byte: the
// thin and narrow no-break spaces that group digits, the minus sign before
// amounts.
int nearestCp1251(char32_t cp) {
  if (cp == 0x202F || cp == 0x2009) return 0xA0;
  if (cp == 0x2212) return '-';
  return codePointToCp1251(cp);
}

}  // namespace

char32_t cp1251ToCodePoint(unsigned char byte) {
  // Bytes below 0x80 are their own code points; the table index is byte - 0x80, in 0..127.
  return byte < 0x80 ? byte : kHigh[byte - 0x80];
}

int codePointToCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // Maps 0x0410..0x044F straight to bytes 0xC0..0xFF: 0x0410 gives 0xC0, 0x044F gives 0xFF.
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
  // Searches only bytes 0x80..0xBF, since bytes from 0xC0 up come from the range check above. The
  // 0xFFFD test keeps the replacement character from mapping to the unassigned byte.
  for (int i = 0; i < 64; ++i)
    if (kHigh[i] == cp && cp != 0xFFFD) return 0x80 + i;
  return -1;
}

std::string cp1251ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size() * 2);
  for (char c : in) appendUtf8(out, cp1251ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8ToCp1251(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    // decodeUtf8 always advances i by at least one byte, so the loop ends; unmapped code points (b
    // < 0) become '?'.
    const int b = nearestCp1251(decodeUtf8(in, i));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::u16string cp1251ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (char c : in) out += static_cast<char16_t>(cp1251ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string utf16ToCp1251(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    // A high surrogate followed by a low one is one character and gives one '?', not two. A lone
    // surrogate goes through unchanged and is looked up as it is.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      ++i;  // a surrogate pair is outside the code page anyway
      cp = 0xFFFD;
    }
    const int b = nearestCp1251(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string lowerCp1251(std::string_view in) {
  std::string out(in);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    // ASCII A..Z and bytes 0xC0..0xDF gain 32: 'A' (0x41) becomes 'a' (0x61), 0xC0 becomes 0xE0.
    // The remaining capitals have lower forms at scattered bytes, each handled below; every other
    // byte is left as it is.
    if (b >= 'A' && b <= 'Z')
      c = static_cast<char>(b + 32);
    else if (b >= 0xC0 && b <= 0xDF)
      c = static_cast<char>(b + 32);
    else if (b == 0xA8)
      c = static_cast<char>(0xB8);  // Ё
    else if (b == 0x80)
      c = static_cast<char>(0x90);  // Ђ
    else if (b == 0x81)
      c = static_cast<char>(0x83);  // Ѓ
    else if (b == 0x8A || b == 0x8C || b == 0x8D || b == 0x8E || b == 0x8F)
      c = static_cast<char>(b + 0x10);
    else if (b == 0xA1)
      c = static_cast<char>(0xA2);  // Ў
    else if (b == 0xA3)
      c = static_cast<char>(0xBC);  // Ј
    else if (b == 0xA5)
      c = static_cast<char>(0xB4);  // Ґ
    else if (b == 0xAA)
      c = static_cast<char>(0xBA);  // Є
    else if (b == 0xAF)
      c = static_cast<char>(0xBF);  // Ї
    else if (b == 0xB2)
      c = static_cast<char>(0xB3);  // І
    else if (b == 0xBD)
      c = static_cast<char>(0xBE);  // Ѕ
  }
  return out;
}

}  // namespace prodex
