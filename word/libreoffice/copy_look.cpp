/*
 * Tells from a saved file's bytes alone whether the file carries the copy-mark property, and what
 * text comes before its first table. lookAtCopyBytes picks the format from the first bytes. A zip
 * package is opened in memory with libzip, and its custom or meta properties and its main part are
 * read. For RTF, the property is searched for among the user properties, and a control-word
 * scanner reads the text. For a compound binary, the property name is searched for in one-byte and
 * two-byte widths, and the bytes are turned into text in three readings. Any other bytes give no
 * mark and empty text.
 */
#include "word/libreoffice/copy_look.h"

#include <zip.h>

#include <memory>
#include <optional>
#include <string>

#include "text/cp1251.h"

namespace prodex::office {
namespace {

// A copy's report and properties are small; what is read of a part is bounded.
constexpr zip_uint64_t kMaxPartRead = 16u << 20;
// The text readers check this before each step, so the result can exceed it by the last piece
// added.
constexpr size_t kMaxText = 4u << 20;

struct ZipCloser {
  // zip_discard closes the archive without writing anything back.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::optional<std::string> readPart(zip_t* zip, const char* name) {
  // Names match regardless of case. A missing part, an unknown size, or a part over 16 MiB gives
  // nullopt.
  const zip_int64_t index = zip_name_locate(zip, name, ZIP_FL_NOCASE);
  zip_stat_t st;
  zip_stat_init(&st);
  if (index < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > kMaxPartRead)
    return std::nullopt;
  std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
  std::string text(static_cast<size_t>(st.size), '\0');
  // A short read counts as no part at all.
  if (!part || zip_fread(part.get(), text.data(), st.size) != static_cast<zip_int64_t>(st.size)) return std::nullopt;
  return text;
}

void appendCodePoint(std::string& out, char32_t cp) {
  const int b = codePointToCp1251(cp);
  // A code point with no cp1251 byte becomes '?'.
  out += b < 0 ? '?' : static_cast<char>(b);
}

// The text of a main part's paragraphs up to its first table.
std::string packageText(std::string_view xml) {
  std::string utf8;
  size_t at = 0;
  bool inText = false;
  while (at < xml.size() && utf8.size() < kMaxText) {
    if (xml[at] != '<') {
      const size_t end = xml.find('<', at);
      const std::string_view run = xml.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
      // Only character data inside an open w:t element is kept; text in any other element is
      // dropped.
      if (inText) {
        for (size_t i = 0; i < run.size(); ++i) {
          if (run[i] != '&') {
            utf8 += run[i];
            continue;
          }
          // An ampersand with no semicolon after it drops the rest of this run.
          const size_t semi = run.find(';', i);
          if (semi == std::string_view::npos) break;
          const std::string_view e = run.substr(i + 1, semi - i - 1);
          // Only the five predefined XML entities are decoded. Any other reference, such as
          // &#233;, becomes a single '?'.
          if (e == "amp")
            utf8 += '&';
          else if (e == "lt")
            utf8 += '<';
          else if (e == "gt")
            utf8 += '>';
          else if (e == "quot")
            utf8 += '"';
          else if (e == "apos")
            utf8 += '\'';
          else
            utf8 += '?';
          i = semi;
        }
      }
      at = end == std::string_view::npos ? xml.size() : end;
      continue;
    }
    const size_t close = xml.find('>', at);
    if (close == std::string_view::npos) break;
    std::string_view tag = xml.substr(at + 1, close - at - 1);
    at = close + 1;
    const bool ending = !tag.empty() && tag[0] == '/';
    if (ending) tag.remove_prefix(1);
    // For an end tag the slash is removed first; the name is what precedes the first blank or
    // slash. For example, <w:t xml:space="preserve"> gives w:t.
    const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
    // The first w:tbl tag, opening or closing, ends the reading.
    if (name == "w:tbl") break;
    // An opening w:t starts text unless it is self-closing, as in <w:t/>. Its end tag stops the
    // text.
    if (name == "w:t") inText = !ending && tag.back() != '/';
    // Each paragraph end adds CR, including the last paragraph before the table. Each w:tab adds a
    // tab.
    if (ending && name == "w:p") utf8 += '\r';
    if (!ending && name == "w:tab") utf8 += '\t';
  }
  return utf8ToCp1251(utf8);
}

// RTF's text up to its first table: control words for paragraphs and tabs
// kept, destinations of their own (tables of fonts and styles, the info,
// properties, pictures, anything marked \*) left out.
std::string rtfText(std::string_view rtf) {
  // A group is left out when one of these words opens it, directly after its brace.
  static constexpr std::string_view kSkipped[] = {"fonttbl",
                                                  "colortbl",
                                                  "stylesheet",
                                                  "info",
                                                  "pict",
                                                  "themedata",
                                                  "colorschememapping",
                                                  "latentstyles",
                                                  "datastore",
                                                  "listtable",
                                                  "listoverridetable",
                                                  "rsidtbl",
                                                  "xmlnstbl",
                                                  "objdata",
                                                  "generator",
                                                  "filetbl",
                                                  "revtbl",
                                                  "pgdsctbl",
                                                  "userprops",
                                                  "header",
                                                  "footer",
                                                  "headerl",
                                                  "headerr",
                                                  "headerf",
                                                  "footerl",
                                                  "footerr",
                                                  "footerf",
                                                  "footnote",
                                                  "annotation",
                                                  "shp",
                                                  "shpinst",
                                                  "object",
                                                  "field",
                                                  "fldinst"};
  std::string out;
  int depth = 0;
  int skipFrom = 0;  // the depth of the group being left out, 0 when none
  bool groupStart = false;
  int uc = 1, pendingSkip = 0;
  size_t i = 0;
  // Every text character passes through emit. emit first uses up any pending fallback characters,
  // then keeps the character only outside a skipped group.
  const auto emit = [&](char c) {
    if (pendingSkip > 0) {
      --pendingSkip;
      return;
    }
    if (skipFrom == 0) out += c;
  };
  while (i < rtf.size() && out.size() < kMaxText) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      // Skipping ends only when the group that started it closes; groups nested inside it close
      // without effect.
      if (skipFrom == depth) skipFrom = 0;
      --depth;
      groupStart = false;
      ++i;
      continue;
    }
    // Raw line breaks in RTF carry no text and are dropped.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(c);
      groupStart = false;
      ++i;
      continue;
    }
    ++i;
    if (i >= rtf.size()) break;
    const char d = rtf[i];
    const bool letter = (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z');
    if (!letter) {
      ++i;
      // \* at a group's start leaves out the whole group, whatever destination follows.
      if (d == '*' && groupStart && skipFrom == 0) skipFrom = depth;
      // \'hh is one byte given in hex and copied as it is; for example, \'e9 gives byte 0xE9. Any
      // other control symbol not handled below yields nothing.
      if (d == '\'' && i + 2 <= rtf.size()) {
        const std::string hex(rtf.substr(i, 2));
        i += 2;
        emit(static_cast<char>(std::strtol(hex.c_str(), nullptr, 16)));
      } else if (d == '\\' || d == '{' || d == '}') {
        emit(d);
      } else if (d == '~') {
        emit('\xA0');
      }
      groupStart = false;
      continue;
    }
    const size_t wordStart = i;
    while (i < rtf.size() && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z'))) ++i;
    const std::string_view word = rtf.substr(wordStart, i - wordStart);
    bool negative = false, hasNumber = false;
    long number = 0;
    if (i < rtf.size() && rtf[i] == '-') {
      negative = true;
      ++i;
    }
    // Stops reading digits once the number reaches 100,000,000, so long cannot overflow.
    while (i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9' && number < 100000000) {
      number = number * 10 + (rtf[i] - '0');
      hasNumber = true;
      ++i;
    }
    if (negative) number = -number;
    // One space after a control word is its delimiter and is consumed.
    if (i < rtf.size() && rtf[i] == ' ') ++i;
    // Only a control word at a group's start names a destination. For example, {\fonttbl ...} is
    // left out, but \fonttbl later in a group is not.
    if (groupStart && skipFrom == 0) {
      for (const std::string_view s : kSkipped)
        if (word == s) skipFrom = depth;
    }
    groupStart = false;
    if (skipFrom != 0) continue;
    // A table row definition or a paragraph inside a table ends the reading.
    if (word == "trowd" || word == "intbl") break;
    if (word == "par")
      out += '\r';
    else if (word == "tab")
      out += '\t';
    else if (word == "uc" && hasNumber)
      uc = static_cast<int>(number);
    else if (word == "u" && hasNumber) {
      appendCodePoint(out, static_cast<char32_t>(number < 0 ? number + 65536 : number));
      pendingSkip = uc;
      continue;
    }
    pendingSkip = 0;
  }
  return out;
}

// A Word binary's bytes read as text: once as they are, once as UTF-16 from
// each byte, the readings apart. Its text lies whole in one of them.
std::string binaryText(std::string_view bytes) {
  // The result is the raw bytes, then a NUL and the bytes paired from offset 0, then a NUL and the
  // pairs from offset 1. For example, the bytes A, 0 read as UTF-16 give A. Surrogates, NUL and
  // unmapped code points become NUL.
  std::string out(bytes);
  for (size_t start = 0; start < 2; ++start) {
    out += '\0';
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
      const char32_t u = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
      const int b = u >= 0xD800 && u < 0xE000 ? -1 : codePointToCp1251(u);
      out += b <= 0 ? '\0' : static_cast<char>(b);
    }
  }
  return out;
}

bool holds(std::string_view bytes, std::string_view part) {
  return bytes.find(part) != std::string_view::npos;
}

}  // namespace

Document::FileLook lookAtCopyBytes(std::string_view bytes) {
  Document::FileLook look;
  const std::string name = kCopyMarkProperty;
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 the source reads the caller's buffer in place, so bytes must outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) return look;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!zip) {
      // Opening failed, so no archive owns the source and it is freed here.
      zip_source_free(source);
      return look;
    }
    // The mark is found by a substring search for the name as an attribute, not by parsing XML.
    if (const auto custom = readPart(zip.get(), "docProps/custom.xml"))
      look.copyMark = holds(*custom, "name=\"" + name + "\"");
    // A copy saved in the office's own format (a proposal named .odt) keeps
    // its properties in meta.xml.
    if (const auto meta = readPart(zip.get(), "meta.xml"); !look.copyMark && meta)
      look.copyMark = holds(*meta, "meta:name=\"" + name + "\"");
    // Text is read only from word/document.xml; a package without that part keeps empty
    // leadingText.
    if (const auto main = readPart(zip.get(), "word/document.xml")) look.leadingText = packageText(*main);
  } else if (bytes.substr(0, 5) == "{\\rtf") {
    const size_t props = bytes.find("\\userprops");
    look.copyMark =
        props != std::string_view::npos && bytes.find("{\\propname " + name + "}", props) != std::string_view::npos;
    look.leadingText = rtfText(bytes);
  } else if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    // The property's name in the summary information, in either width.
    std::string wide;
    // Each character gets a zero byte after it, giving the UTF-16LE form of the name.
    for (char c : name) wide += std::string{c, '\0'};
    look.copyMark = holds(bytes, name) || holds(bytes, wide);
    // For a binary, the whole file in three readings stands in for the leading text.
    look.leadingText = binaryText(bytes);
  }
  return look;
}

}  // namespace prodex::office
