/*
 * Turns arbitrary bytes into JSON string text that stays valid UTF-8. sequenceAt measures one
 * well-formed UTF-8 sequence. isUtf8 walks the whole text with it. jsonString copies multi-byte
 * sequences unchanged and escapes or replaces single bytes. jsonPathMembers combines both to add a
 * hex member when a path is not UTF-8.
 */
#include "cli/json_text.h"

#include <cstdio>

namespace prodex {
namespace {

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
size_t sequenceAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // Starting at 0xC2 rejects 0xC0 and 0xC1, which could only begin overlong two-byte forms.
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b == 0xE0) n = 3, low = 0xA0;
  else if (b >= 0xE1 && b <= 0xEC) n = 3;
  else if (b == 0xED) n = 3, high = 0x9F;  // no surrogates
  else if (b >= 0xEE && b <= 0xEF) n = 3;
  else if (b == 0xF0) n = 4, low = 0x90;
  else if (b >= 0xF1 && b <= 0xF3) n = 4;
  else if (b == 0xF4) n = 4, high = 0x8F;  // nothing above U+10FFFF
  else return 0;
  // The length test comes first and short-circuits, so a sequence cut off at the end is rejected
  // before any byte past the text is read; e.g. a lone 0xE2 as the last byte gives 1 < 3 and
  // returns 0.
  if (text.size() - i < n || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

bool isUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = sequenceAt(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const size_t n = sequenceAt(text, i);
    // Only the one bad byte is replaced and skipped, so the next byte gets its own chance to start
    // a sequence.
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string jsonPathMembers(std::string_view name, std::string_view path) {
  std::string out = jsonString(name) + ":" + jsonString(path);
  // The hex member appears only when jsonString replaced some byte; e.g. path bytes 61 FF give a
  // value with U+FFFD for FF, plus name_hex "61ff".
  if (isUtf8(path)) return out;
  static const char* hex = "0123456789abcdef";
  std::string bytes;
  for (unsigned char c : path) {
    bytes += hex[c >> 4];
    bytes += hex[c & 15];
  }
  return out + "," + jsonString(std::string(name) + "_hex") + ":\"" + bytes + "\"";
}

}  // namespace prodex
