// Byte-exact helpers on cp1251 text.
#pragma once

#include <string>
#include <string_view>

namespace prodex {

inline constexpr char kCellMark = '\x07';
inline constexpr char kNbsp = '\xA0';
inline constexpr char kManualBreak = '\x0B';

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

inline std::string removeChars(std::string_view text, std::string_view chars) {
  // A table instead of a search per character: this runs on every line read.
  bool drop[256] = {};
  for (char c : chars) drop[static_cast<unsigned char>(c)] = true;
  std::string out(text.size(), '\0');
  char* end = out.data();
  for (char c : text)
    if (!drop[static_cast<unsigned char>(c)]) *end++ = c;
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

inline std::string trimChars(std::string_view text, std::string_view chars) {
  const size_t b = text.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  const size_t e = text.find_last_not_of(chars);
  return std::string(text.substr(b, e - b + 1));
}

inline std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t hit = from.empty() ? std::string_view::npos : text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// The text between the first and the second ":" (or to the end); "" when
// there is no ":".
inline std::string_view secondColonField(std::string_view line) {
  const size_t first = line.find(':');
  if (first == std::string_view::npos) return {};
  const size_t second = line.find(':', first + 1);
  return line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}

}  // namespace prodex
