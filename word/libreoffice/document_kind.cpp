#include "word/libreoffice/document_kind.h"

#include "word/libreoffice/compound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string_view>
#include <vector>
#include <initializer_list>
#include <iterator>

namespace prodex::office {
namespace {

constexpr std::string_view kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kZipMagic("PK\x03\x04", 4);
constexpr std::string_view kEmptyZipMagic("PK\x05\x06", 4);
constexpr std::string_view kRtfMagic("{\\rtf");

using P = WordFileProblem;
using Sane = Result<void, WordFileProblem>;

// [Content_Types].xml of a form is about 1.5 KB.
constexpr zip_uint64_t kMaxContentTypesBytes = 1u << 20;

// The main part's content type of a Word document, template, or either
// with macros (lower case: the types compare without case).
constexpr std::string_view kWordMainTypes[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
    "application/vnd.ms-word.document.macroenabled.main+xml",
    "application/vnd.ms-word.template.macroenabledtemplate.main+xml",
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

std::string megabytes(std::uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

// A word on what a refused file seems to be, for the user.
std::string seemsToBe(std::string_view head) {
  std::string_view text = head;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n'))
    text.remove_prefix(1);
  const std::string start = lower(std::string(text.substr(0, 16)));
  if (start.rfind("<!doctype html", 0) == 0 || start.rfind("<html", 0) == 0 || start.rfind("<head", 0) == 0)
    return "it is HTML";
  if (start.rfind("<?xml", 0) == 0 || start.rfind('<', 0) == 0) return "it is XML or HTML";
  if (head.substr(0, 5) == "%PDF-") return "it is a PDF file";
  if (head.substr(0, 8) == "\x89PNG\r\n\x1A\n") return "it is a PNG picture";
  if (head.substr(0, 3) == "\xFF\xD8\xFF") return "it is a JPEG picture";
  if (head.substr(0, 4) == "GIF8") return "it is a GIF picture";
  const bool text_like = std::all_of(head.begin(), head.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 || c == '\t' || c == '\r' || c == '\n' || c == '\f';
  });
  return text_like ? "it is plain text" : "its format is unknown";
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Characters of text as a measure reads them: the longest paragraph and
// the whole.
class TextCount {
 public:
  std::uint64_t longest() const { return longest_; }
  std::uint64_t total() const { return total_; }

 protected:
  void count() {
    ++total_;
    longest_ = std::max(longest_, ++paragraph_);
  }
  void newParagraph() { paragraph_ = 0; }

 private:
  std::uint64_t paragraph_ = 0, longest_ = 0, total_ = 0;
};

// Whether the text counted so far keeps to the bounds.
Sane withinTextBounds(const TextCount& measure) {
  if (measure.longest() > kMaxParagraphTextBytes)
    return Sane::failure(P::TooMuchText, "a paragraph of more than " + std::to_string(kMaxParagraphTextBytes >> 10) +
                                             " KB of text, far more than a proposal has; the office would take "
                                             "minutes over it");
  if (measure.total() > kMaxTextBytes)
    return Sane::failure(P::TooMuchText,
                         "more than " + megabytes(kMaxTextBytes) + " of text, far more than a proposal has");
  return {};
}

// The text of a story part, read a piece at a time: the longest paragraph
// and the whole, in bytes of the text elements (w:t, w:delText,
// w:instrText, w:delInstrText, and a drawing's or an equation's t), and one
// for each element that lays out as a character (a tab, a break, a symbol,
// a hyphen, a note's number). Markup, the blanks that indent it and every
// other element's content are no text. A paragraph is what lies between
// two p tags, wherever it stands (a text box's too); an entity counts as
// one.
class TextMeasure : public TextCount {
 public:
  void feed(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) step(data[i]);
  }

 private:
  enum class State { Text, Entity, Name, Attributes, Markup, Comment, CData };

  static bool isTextElement(std::string_view local) {
    return local == "t" || local == "delText" || local == "instrText" || local == "delInstrText";
  }

  // A tab stop's definition is named as a tab is; counting it errs on the
  // safe side by a few.
  static bool isCharacterElement(std::string_view local) {
    static constexpr std::string_view kCharacters[] = {"tab",
                                                       "ptab",
                                                       "br",
                                                       "cr",
                                                       "sym",
                                                       "noBreakHyphen",
                                                       "softHyphen",
                                                       "pgNum",
                                                       "footnoteRef",
                                                       "endnoteRef",
                                                       "annotationRef",
                                                       "separator",
                                                       "continuationSeparator",
                                                       "dayShort",
                                                       "monthShort",
                                                       "yearShort",
                                                       "dayLong",
                                                       "monthLong",
                                                       "yearLong"};
    return std::find(std::begin(kCharacters), std::end(kCharacters), local) != std::end(kCharacters);
  }

  // The tag's name is read: a p tag starts a new paragraph, a text
  // element's tag opens or closes counting.
  void nameRead() {
    std::string_view name = name_;
    const bool closing = !name.empty() && name[0] == '/';
    if (closing) name.remove_prefix(1);
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    if (name == "p") newParagraph();
    if (!closing && isCharacterElement(name)) count();
    textTag_ = isTextElement(name);
    if (textTag_ && closing) inText_ = false;
  }

  void step(char c) {
    switch (state_) {
      case State::Text:
        if (c == '<') {
          state_ = State::Name;
          name_.clear();
        } else if (inText_) {
          count();
          if (c == '&') state_ = State::Entity;
        }
        return;
      case State::Entity:
        if (c == ';') state_ = State::Text;
        if (c == '<') state_ = State::Name, name_.clear();
        return;
      case State::Name:
        if (name_.empty() && (c == '!' || c == '?')) {
          state_ = State::Markup;
          name_ = c;
          return;
        }
        if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
          if (c == '/' && name_.empty()) {
            name_ = "/";
            return;
          }
          nameRead();
          state_ = State::Attributes;
          lastSlash_ = c == '/';
          if (c == '>') tagEnd();
          return;
        }
        // No name that matters is long.
        if (name_.size() < 32) name_ += c;
        return;
      case State::Attributes:
        // A value may hold '>' and '/'.
        if (quote_) {
          if (c == quote_) quote_ = 0;
          return;
        }
        if (c == '"' || c == '\'') quote_ = c;
        if (c == '>') tagEnd();
        lastSlash_ = c == '/';
        return;
      case State::Markup:
        // <!-- a comment -->, <![CDATA[ text ]]>, <!DOCTYPE …> or <?…?>.
        if (name_.size() < 9) name_ += c;
        if (name_ == "!--") {
          state_ = State::Comment;
          tail_ = 0;
        } else if (name_ == "![CDATA[") {
          state_ = State::CData;
          tail_ = 0;
        } else if (c == '>') {
          state_ = State::Text;
        }
        return;
      case State::Comment:
      case State::CData: {
        tail_ = (tail_ << 8 | static_cast<unsigned char>(c)) & 0xFFFFFF;
        const std::uint32_t end =
            state_ == State::Comment ? ('-' << 16 | '-' << 8 | '>') : (']' << 16 | ']' << 8 | '>');
        if (tail_ == end)
          state_ = State::Text;
        else if (state_ == State::CData && inText_)
          count();
        return;
      }
    }
  }

  // <w:t> opens counting, <w:t/> and </w:t> do not.
  void tagEnd() {
    state_ = State::Text;
    if (textTag_ && name_[0] != '/' && !lastSlash_) inText_ = true;
  }

  State state_ = State::Text;
  std::string name_;
  std::uint32_t tail_ = 0;
  char quote_ = 0;
  bool textTag_ = false, inText_ = false, lastSlash_ = false;
};

// A small part (a relationships list), read whole; nullopt when missing,
// too large or damaged.
std::optional<std::string> readSmallPart(zip_t* zip, const std::string& name) {
  const zip_int64_t index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
  zip_stat_t st;
  zip_stat_init(&st);
  if (index < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > kMaxContentTypesBytes)
    return std::nullopt;
  std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
  std::string text(static_cast<size_t>(st.size), '\0');
  if (!part || zip_fread(part.get(), text.data(), st.size) != static_cast<zip_int64_t>(st.size)) return std::nullopt;
  return text;
}

// The value of attribute `name` in the tag text, "" when absent.
std::string attribute(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const char before = at ? tag[at - 1] : ' ';
    size_t i = at + name.size();
    if (!(before == ' ' || before == '\t' || before == '\r' || before == '\n')) continue;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return {};
    return std::string(tag.substr(i + 1, close - i - 1));
  }
  return {};
}

struct Relationship {
  std::string type, target;
};

// The internal relationships of a .rels part.
std::vector<Relationship> relationships(std::string_view xml) {
  std::vector<Relationship> out;
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    const size_t end = xml.find('>', at);
    if (end == std::string_view::npos) break;
    std::string_view tag = xml.substr(at + 1, end - at - 1);
    const size_t nameEnd = tag.find_first_of(" \t\r\n/");
    std::string_view name = tag.substr(0, nameEnd);
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    if (name != "Relationship") continue;
    if (lower(attribute(tag, "TargetMode")) == "external") continue;
    out.push_back({attribute(tag, "Type"), attribute(tag, "Target")});
  }
  return out;
}

// A relationship's target as a part name: percent escapes decoded, relative
// to the source's folder unless absolute, "." and ".." resolved.
std::string partName(const std::string& folder, const std::string& target) {
  std::string decoded;
  for (size_t i = 0; i < target.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : (c | 32) >= 'a' && (c | 32) <= 'f' ? (c | 32) - 'a' + 10 : -1;
    };
    if (target[i] == '%' && i + 2 < target.size() && hex(target[i + 1]) >= 0 && hex(target[i + 2]) >= 0) {
      decoded += static_cast<char>(hex(target[i + 1]) * 16 + hex(target[i + 2]));
      i += 2;
    } else {
      decoded += target[i];
    }
  }
  const std::string path = !decoded.empty() && decoded[0] == '/' ? decoded.substr(1) : folder + decoded;
  std::vector<std::string> segments;
  size_t from = 0;
  while (from <= path.size()) {
    const size_t slash = std::min(path.find('/', from), path.size());
    const std::string segment = path.substr(from, slash - from);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    from = slash + 1;
  }
  std::string name;
  for (const auto& segment : segments) name += (name.empty() ? "" : "/") + segment;
  return name;
}

// Whether a relationship type (any namespace) ends in one of the words.
bool typeIs(const std::string& type, std::initializer_list<std::string_view> words) {
  const size_t slash = type.find_last_of('/');
  const std::string_view last =
      slash == std::string::npos ? std::string_view(type) : std::string_view(type).substr(slash + 1);
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return last == w; });
}

// The main parts' names as the package's relationships give them: one in
// a sound package.
std::vector<std::string> mainParts(zip_t* zip) {
  std::vector<std::string> out;
  if (const auto root = readSmallPart(zip, "_rels/.rels")) {
    for (const auto& r : relationships(*root))
      if (typeIs(r.type, {"officeDocument"}) && !r.target.empty()) out.push_back(partName("", r.target));
  }
  return out;
}

// The main part's name, "" when the relationships give none or more than one.
std::string mainPart(zip_t* zip) {
  const std::vector<std::string> parts = mainParts(zip);
  return parts.size() == 1 ? parts[0] : std::string();
}

// The parts the main part relates to by the given types.
std::vector<std::string> relatedParts(zip_t* zip, const std::string& main,
                                      std::initializer_list<std::string_view> types) {
  std::vector<std::string> out;
  const size_t slash = main.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : main.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? main : main.substr(slash + 1);
  if (const auto rels = readSmallPart(zip, folder + "_rels/" + file + ".rels")) {
    for (const auto& r : relationships(*rels))
      if (typeIs(r.type, types) && !r.target.empty()) out.push_back(partName(folder, r.target));
  }
  return out;
}

// The parts that hold the document's stories: the main part found through
// the package's relationships, and its headers, footers, notes and
// comments through its own. Where the relationships cannot be followed,
// every XML part is read: only text elements count, so that errs on the
// safe side.
std::vector<zip_int64_t> storyParts(zip_t* zip, zip_int64_t count) {
  std::vector<zip_int64_t> out;
  auto add = [&](const std::string& name) {
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
    if (index >= 0 && std::find(out.begin(), out.end(), index) == out.end()) out.push_back(index);
    return index >= 0;
  };
  const std::string main = mainPart(zip);
  if (!main.empty() && add(main)) {
    for (const auto& part : relatedParts(zip, main, {"header", "footer", "footnotes", "endnotes", "comments"}))
      add(part);
    return out;
  }
  out.clear();
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    const std::string n = name ? lower(name) : std::string();
    if (n.size() >= 4 && n.compare(n.size() - 4, 4, ".xml") == 0) out.push_back(i);
  }
  return out;
}

// The styles part, read whole up to a bound a real one stays far below.
constexpr zip_uint64_t kMaxStylesBytes = 16u << 20;

}  // namespace

std::string packageMainPart(const std::string& path) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
  return zip ? mainPart(zip.get()) : std::string();
}

bool packageNamesDefaultFont(const std::string& path) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!zip) return true;
  const std::string main = mainPart(zip.get());
  if (main.empty()) return true;
  for (const auto& name : relatedParts(zip.get(), main, {"styles"})) {
    const zip_int64_t index = zip_name_locate(zip.get(), name.c_str(), ZIP_FL_NOCASE);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        st.size > kMaxStylesBytes)
      continue;
    std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
    std::string text(static_cast<size_t>(st.size), '\0');
    if (!part || zip_fread(part.get(), text.data(), st.size) != static_cast<zip_int64_t>(st.size)) return true;
    const size_t start = text.find("docDefaults");
    const size_t end = start == std::string::npos ? start : text.find("docDefaults", start + 11);
    if (start == std::string::npos || end == std::string::npos) return false;
    return text.substr(start, end - start).find("rFonts") != std::string::npos;
  }
  return false;
}

namespace {

// A package's central directory: the declared sizes, then the content
// types, which must name a Word document as the main part. Nothing is
// unpacked but [Content_Types].xml, itself bounded.
Sane packageIsWord(const std::string& path) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    Sane damaged = Sane::failure(P::Damaged, std::string("a damaged zip package: ") + zip_error_strerror(&e));
    zip_error_fini(&e);
    return damaged;
  }
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > kMaxPackageParts) {
    return Sane::failure(P::TooLarge,
                         "a package of " + std::to_string(count) + " parts, more than any Word document has");
  }
  std::uint64_t total = 0;
  // Part names compare without case: two parts of one name leave open
  // which the office reads.
  std::set<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      return Sane::failure(P::Damaged, "a damaged zip package: a part without its size");
    }
    const std::string name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "?";
    if (!names.insert(lower(name)).second)
      return Sane::failure(P::Damaged, "a damaged package: it holds two parts named " + name);
    if (st.size > kMaxPartBytes) {
      return Sane::failure(P::TooLarge, "its part " + name + " would unpack to " + megabytes(st.size) +
                                            ", more than the " + megabytes(kMaxPartBytes) + " allowed for one part");
    }
    total += st.size;
    if (total > kMaxPackageBytes) {
      return Sane::failure(P::TooLarge, "it would unpack to more than the " + megabytes(kMaxPackageBytes) +
                                            " allowed for a whole document");
    }
  }
  const zip_int64_t types = zip_name_locate(zip.get(), "[Content_Types].xml", ZIP_FL_NOCASE);
  zip_stat_t st;
  zip_stat_init(&st);
  if (types < 0 || zip_stat_index(zip.get(), static_cast<zip_uint64_t>(types), 0, &st) != 0) {
    return Sane::failure(P::NotWord, "not a Word document (a zip archive, not an Office document)");
  }
  if (st.size > kMaxContentTypesBytes) {
    return Sane::failure(P::Damaged, "a damaged package: its list of content types is " + megabytes(st.size));
  }
  std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(types), 0));
  std::string text(static_cast<size_t>(st.size), '\0');
  // Reading to the end also checks the part's checksum.
  char probe = 0;
  if (!part || zip_fread(part.get(), text.data(), st.size) != static_cast<zip_int64_t>(st.size) ||
      zip_fread(part.get(), &probe, 1) != 0) {
    return Sane::failure(P::Damaged, "a damaged package: its list of content types cannot be read");
  }
  text = lower(text);
  if (std::none_of(std::begin(kWordMainTypes), std::end(kWordMainTypes),
                   [&](std::string_view type) { return text.find(type) != std::string::npos; })) {
    return Sane::failure(P::NotWord, "not a Word document (an Office package of another kind)");
  }
  // The office loads one of them; the one measured must be the one loaded.
  if (const size_t mains = mainParts(zip.get()).size(); mains > 1)
    return Sane::failure(P::Damaged,
                         "a damaged package: it names " + std::to_string(mains) + " main documents, not one");
  // The text of the parts that hold the document's stories, wherever the
  // package keeps them. The total is over all of them; a part smaller than
  // a paragraph may be still adds to it.
  TextMeasure measure;
  std::vector<char> buffer(1u << 16);
  for (const zip_int64_t i : storyParts(zip.get(), count)) {
    zip_stat_t part;
    zip_stat_init(&part);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &part) != 0 || !part.name) continue;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) {
      return Sane::failure(P::Damaged, "a damaged package: its part " + std::string(part.name) + " cannot be read");
    }
    zip_int64_t got = 0;
    while ((got = zip_fread(file.get(), buffer.data(), buffer.size())) > 0) {
      measure.feed(buffer.data(), static_cast<size_t>(got));
      if (Sane within = withinTextBounds(measure); !within) return within;
    }
    if (got < 0) {
      return Sane::failure(P::Damaged, "a damaged package: its part " + std::string(part.name) + " cannot be read");
    }
  }
  return {};
}

// A Word 97 or later binary declares its text's length in the head of its
// WordDocument stream: the main text's, the notes', the headers', the
// comments' and the text boxes' (ccpText to ccpHdrTxbx of the file
// information block), together held to the bound. A file whose tables
// cannot be read is left to the office to refuse.
Sane binaryTextSane(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const CompoundFileResult file = CompoundFile::read(bytes);
  if (!file) return {};
  const std::optional<std::string_view> fib = file->streamHead(kWordDocumentStream, 0x6C);
  if (!fib || static_cast<unsigned char>((*fib)[0]) != 0xEC || static_cast<unsigned char>((*fib)[1]) != 0xA5) return {};
  // An encrypted or obfuscated file hides everything past the block's base.
  const unsigned flags = static_cast<unsigned char>((*fib)[0x0A]) | static_cast<unsigned char>((*fib)[0x0B]) << 8;
  if (flags & 0x8100) return {};
  std::uint64_t characters = 0;
  for (size_t at = 0x4C; at < 0x6C; at += 4) {
    std::uint32_t ccp = 0;
    for (int i = 3; i >= 0; --i) ccp = ccp << 8 | static_cast<unsigned char>((*fib)[at + i]);
    characters += ccp;
  }
  if (characters > kMaxTextBytes)
    return Sane::failure(P::TooMuchText,
                         "more than " + megabytes(kMaxTextBytes) + " of text, far more than a proposal has");
  return {};
}

// An RTF file's text, measured as the office would lay it out: characters
// outside control words, and control words that lay out as one (a tab, a
// break, a special blank), in groups that are not destinations of their
// own (font and style tables, pictures, objects, anything marked \* that
// is not laid out). Picture and object data in hex would otherwise count
// as text. A destination marked \* that the office knows is read all the
// same: shapes and their text boxes, notes, comments, field codes.
class RtfMeasure : public TextCount {
 public:
  void feed(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) step(data[i]);
  }

 private:
  enum class State { Text, Backslash, Word, Number, Hex1, Hex2, Binary };

  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  static bool isCharacterWord(std::string_view word) {
    static constexpr std::string_view kCharacters[] = {
        "tab",    "line",      "page",      "column",  "softline", "emdash",  "endash", "bullet", "lquote",
        "rquote", "ldblquote", "rdblquote", "emspace", "enspace",  "qmspace", "zwj",    "zwnj",   "zwbo",
        "zwnbo",  "ltrmark",   "rtlmark",   "chftn",   "chpgn",    "chdate",  "chtime", "sectnum"};
    return std::find(std::begin(kCharacters), std::end(kCharacters), word) != std::end(kCharacters);
  }

  // Destinations that may be marked \* and still hold laid-out text.
  static bool laidOut(std::string_view word) {
    static constexpr std::string_view kLaidOut[] = {
        "shp",     "shpinst", "shptxt",   "shpgrp",  "fldinst", "footnote", "annotation", "ftnsep",
        "ftnsepc", "aftnsep", "aftnsepc", "ftncn",   "aftncn",  "header",   "headerl",    "headerr",
        "headerf", "footer",  "footerl",  "footerr", "footerf", "do",       "dptxbxtext", "ud"};
    return std::find(std::begin(kLaidOut), std::end(kLaidOut), word) != std::end(kLaidOut);
  }

  void character() {
    if (starred_) {
      // \* before text rather than a word: skipped as it always was.
      starred_ = false;
      if (skipFrom_ == 0) skipFrom_ = depth_;
    }
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    if (skipFrom_ != 0) return;
    count();
  }

  void wordDone() {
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
                                                    "mmathPr"};
    const long n = hasNumber_ ? number_ * (negative_ ? -1 : 1) : 0;
    if (starred_) {
      starred_ = false;
      if (skipFrom_ == 0 && !laidOut(word_)) skipFrom_ = depth_;
    }
    if (groupStart_ && skipFrom_ == 0 &&
        std::find(std::begin(kSkipped), std::end(kSkipped), word_) != std::end(kSkipped))
      skipFrom_ = depth_;
    groupStart_ = false;
    if (word_ == "par" || word_ == "sect" || word_ == "cell" || word_ == "row" || word_ == "nestcell" ||
        word_ == "nestrow") {
      newParagraph();
    } else if (isCharacterWord(word_)) {
      character();
    } else if (word_ == "uc") {
      fallback_ = n < 0 ? 0 : std::min(n, 8L);
    } else if (word_ == "u") {
      character();
      skipChars_ = fallback_;
    } else if (word_ == "bin") {
      binaryLeft_ = n < 0 ? 0 : static_cast<std::uint64_t>(n);
    }
  }

  void step(char c) {
    switch (state_) {
      case State::Binary:
        if (binaryLeft_ > 0 && --binaryLeft_ > 0) return;
        state_ = State::Text;
        return;
      case State::Text:
        if (c == '\\') {
          state_ = State::Backslash;
        } else if (c == '{') {
          ++depth_;
          groupStart_ = true;
        } else if (c == '}') {
          starred_ = false;
          if (skipFrom_ == depth_) skipFrom_ = 0;
          if (depth_ > 0) --depth_;
          groupStart_ = false;
        } else if (c != '\r' && c != '\n') {
          groupStart_ = false;
          character();
        }
        return;
      case State::Backslash:
        if (isLetter(c)) {
          word_.assign(1, c);
          number_ = 0;
          hasNumber_ = negative_ = false;
          state_ = State::Word;
        } else if (c == '\'') {
          state_ = State::Hex1;
        } else {
          state_ = State::Text;
          if (c == '*') {
            // Skipped unless the word after it names a destination laid out.
            starred_ = skipFrom_ == 0;
          } else if (c != '\r' && c != '\n') {
            groupStart_ = false;
            character();
          }
        }
        return;
      case State::Word:
        if (isLetter(c)) {
          if (word_.size() < 32) word_ += c;
          return;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
          negative_ = c == '-';
          number_ = c == '-' ? 0 : c - '0';
          hasNumber_ = c != '-';
          state_ = State::Number;
          return;
        }
        endWord(c);
        return;
      case State::Number:
        if (c >= '0' && c <= '9') {
          hasNumber_ = true;
          if (number_ < 100000000) number_ = number_ * 10 + (c - '0');
          return;
        }
        endWord(c);
        return;
      case State::Hex1: state_ = State::Hex2; return;
      case State::Hex2:
        state_ = State::Text;
        groupStart_ = false;
        character();
        return;
    }
  }

  // The character after a control word: a blank belongs to the word.
  void endWord(char c) {
    wordDone();
    state_ = binaryLeft_ > 0 ? State::Binary : State::Text;
    if (c != ' ') step(c);
  }

  State state_ = State::Text;
  std::string word_;
  long number_ = 0;
  bool hasNumber_ = false, negative_ = false, groupStart_ = false, starred_ = false;
  long fallback_ = 1, skipChars_ = 0;
  std::uint64_t binaryLeft_ = 0;
  int depth_ = 0, skipFrom_ = 0;
};

// The text of an RTF file against the same bounds as a package's.
Sane rtfTextSane(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  RtfMeasure measure;
  std::vector<char> buffer(1u << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    measure.feed(buffer.data(), static_cast<size_t>(in.gcount()));
    if (Sane within = withinTextBounds(measure); !within) return within;
  }
  return {};
}

}  // namespace

WordFileResult lookAtWordFile(const std::string& path) {
  // Non-blocking: a FIFO put where the file was must not hang us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return WordFileResult::failure(P::Unreadable, std::string("cannot be read: ") + std::strerror(errno));
  struct stat st {};
  char buf[512];
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do got = ::read(fd, buf, sizeof buf);
    while (got < 0 && errno == EINTR);
  }
  const int readError = errno;
  ::close(fd);
  if (!S_ISREG(st.st_mode)) return WordFileResult::failure(P::NotRegular, "not a regular file");
  if (got < 0)
    return WordFileResult::failure(P::Unreadable, std::string("cannot be read: ") + std::strerror(readError));
  if (got == 0) return WordFileResult::failure(P::Empty, "the file is empty");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxDocumentBytes)
    return WordFileResult::failure(P::TooLarge, "the file is " + megabytes(static_cast<std::uint64_t>(st.st_size)) +
                                                    ", more than the " + megabytes(kMaxDocumentBytes) +
                                                    " a Word document may have here");
  const std::string_view head(buf, static_cast<size_t>(got));
  if (head.substr(0, kOle2Magic.size()) == kOle2Magic) {
    if (Sane sane = binaryTextSane(path); !sane) return sane;
    return WordFormat::Binary;
  }
  if (head.substr(0, kRtfMagic.size()) == kRtfMagic) {
    if (Sane sane = rtfTextSane(path); !sane) return sane;
    return WordFormat::Rtf;
  }
  if (head.substr(0, kZipMagic.size()) == kZipMagic || head.substr(0, kEmptyZipMagic.size()) == kEmptyZipMagic) {
    if (Sane word = packageIsWord(path); !word) return word;
    return WordFormat::Package;
  }
  return WordFileResult::failure(P::NotWord, "not a Word document (" + seemsToBe(head) + ")");
}

}  // namespace prodex::office
