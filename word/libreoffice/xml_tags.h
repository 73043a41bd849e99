// Element tags of a part's XML, read in order without a parser: the parts
// we change in place keep every other byte as it was.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

namespace prodex::office {

struct Tag {
  size_t begin = 0, end = 0;
  std::string_view name;
  bool closing = false, selfClosing = false;
};

// The next element tag at or after pos; comments, processing instructions,
// declarations and character data are passed over.
inline std::optional<Tag> nextTag(std::string_view xml, size_t pos) {
  while (true) {
    const size_t lt = xml.find('<', pos);
    if (lt == std::string_view::npos) return std::nullopt;
    const std::string_view rest = xml.substr(lt);
    std::string_view closer;
    if (rest.substr(0, 4) == "<!--")
      closer = "-->";
    else if (rest.substr(0, 9) == "<![CDATA[")
      closer = "]]>";
    else if (rest.substr(0, 2) == "<?" || rest.substr(0, 2) == "<!")
      closer = ">";
    if (!closer.empty()) {
      const size_t e = xml.find(closer, lt + 2);
      if (e == std::string_view::npos) return std::nullopt;
      pos = e + closer.size();
      continue;
    }
    size_t i = lt + 1;
    char quote = 0;
    for (; i < xml.size(); ++i) {
      const char c = xml[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (i >= xml.size()) return std::nullopt;
    Tag t;
    t.begin = lt;
    t.end = i + 1;
    t.closing = xml[lt + 1] == '/';
    t.selfClosing = xml[i - 1] == '/';
    const size_t from = lt + 1 + (t.closing ? 1 : 0);
    const size_t to = std::min(xml.find_first_of(" \t\r\n/>", from), i);
    t.name = xml.substr(from, to - from);
    return t;
  }
}

// The local part of a tag's name: "w:tbl" gives "tbl".
inline std::string_view localName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The value of an attribute in a start tag, by its local name; nullopt
// when the tag has none.
inline std::optional<std::string_view> attributeValue(std::string_view tag, std::string_view local) {
  for (size_t at = tag.find(local); at != std::string_view::npos; at = tag.find(local, at + 1)) {
    const char before = at > 0 ? tag[at - 1] : '<';
    if (before != ':' && before != ' ' && before != '\t' && before != '\r' && before != '\n') continue;
    size_t i = at + local.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(i + 1, close - i - 1);
  }
  return std::nullopt;
}

}  // namespace prodex::office
