/*
 * Makes a repaired private copy of a Word package or RTF file for the office to read, but only
 * when a repair changes something. For a package, the main part has two repairs. Table grid
 * columns beyond those any row uses are trimmed. Paragraph style references that the styles part
 * does not define are dropped. The result replaces that part in a byte copy of the zip. For RTF,
 * page breaks are moved out of nested groups and a final empty paragraph is merged away. Each
 * repair returns nullopt when it changes nothing. ImportCopy owns its private folder and removes
 * it when destroyed.
 */
#include "word/libreoffice/import_repair.h"

#include <zip.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "word/libreoffice/office_process.h"
#include "word/libreoffice/xml_tags.h"

namespace prodex::office {
namespace {

// If val is missing or does not start with a number, from_chars leaves n untouched, so the
// fallback is returned; "3x" gives 3.
int numberIn(std::string_view tag, int fallback) {
  const auto value = attributeValue(tag, "val");
  int n = fallback;
  if (value) std::from_chars(value->data(), value->data() + value->size(), n);
  return n;
}

// The ranges of `text` to leave out, in order, applied.
std::string without(std::string_view text, const std::vector<std::pair<size_t, size_t>>& cuts) {
  // The cuts must be in document order and must not overlap. For example, "abcdef" with the cut
  // (1,3) gives "adef".
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (const auto& [begin, end] : cuts) {
    out.append(text.substr(from, begin - from));
    from = end;
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

// Tables are kept on a stack because they nest. On a table's close, its gridCol elements past the
// widest row are cut as one range, from the first unused column's start to the last column's end.
// For example, five gridCol elements and a widest row of tc, then tc with gridSpan 2, give three
// used columns, so columns 3 and 4 are cut.
std::optional<std::string> gridsTrimmed(std::string_view xml) {
  struct Table {
    int gridDepth = 0;  // a grid's tracked change holds a grid of its own
    bool gridSeen = false;
    std::vector<std::pair<size_t, size_t>> columns;
    int rowColumns = 0, usedColumns = 0;
  };
  std::vector<Table> tables;
  std::vector<std::pair<size_t, size_t>> cuts;
  for (auto t = nextTag(xml, 0); t; t = nextTag(xml, t->end)) {
    const std::string_view name = localName(t->name);
    if (name == "tbl") {
      if (!t->closing && !t->selfClosing) {
        tables.emplace_back();
      } else if (t->closing && !tables.empty()) {
        const Table& done = tables.back();
        // A table with no rows has used no columns and keeps its grid.
        if (done.usedColumns > 0 && static_cast<int>(done.columns.size()) > done.usedColumns)
          cuts.emplace_back(done.columns[static_cast<size_t>(done.usedColumns)].first, done.columns.back().second);
        tables.pop_back();
      }
      continue;
    }
    // Tags outside every table are ignored.
    if (tables.empty()) continue;
    Table& table = tables.back();
    const std::string_view tag = xml.substr(t->begin, t->end - t->begin);
    if (name == "tblGrid") {
      if (t->closing) {
        --table.gridDepth;
        table.gridSeen = true;
      } else if (!t->selfClosing) {
        ++table.gridDepth;
      }
    } else if (name == "gridCol" && table.gridDepth == 1 && !table.gridSeen) {
      // A range begins at the opening gridCol; a closing tag stretches it to cover that close.
      if (!t->closing) table.columns.emplace_back(t->begin, t->end);
      if (t->closing && !table.columns.empty()) table.columns.back().second = t->end;
    } else if (t->closing) {
      // A row's width counts only once the row closes.
      if (name == "tr") table.usedColumns = std::max(table.usedColumns, table.rowColumns);
    } else if (name == "tr") {
      table.rowColumns = 0;
    } else if (name == "tc") {
      table.rowColumns += 1;
    } else if (name == "gridSpan") {
      // The tc already counted one column, so gridSpan adds val minus one; a val below 1 counts as
      // 1.
      table.rowColumns += std::max(numberIn(tag, 1), 1) - 1;
    } else if (name == "gridBefore" || name == "gridAfter") {
      // Negative values count as zero.
      table.rowColumns += std::max(numberIn(tag, 0), 0);
    }
  }
  if (cuts.empty()) return std::nullopt;
  // An inner table closes, and so pushes its cut, before the outer table, whose grid comes earlier
  // in the text; without sorting, without() would be handed cuts out of order.
  std::sort(cuts.begin(), cuts.end());
  return without(xml, cuts);
}

// Opening and self-closing style tags both count; a style without a styleId adds nothing.
std::set<std::string, std::less<>> definedStyles(std::string_view xml) {
  std::set<std::string, std::less<>> ids;
  for (auto t = nextTag(xml, 0); t; t = nextTag(xml, t->end)) {
    if (t->closing || localName(t->name) != "style") continue;
    if (const auto id = attributeValue(xml.substr(t->begin, t->end - t->begin), "styleId")) ids.emplace(*id);
  }
  return ids;
}

// A pStyle without val, or with a defined val, is kept. An element that is not self-closing is cut
// through the next tag only when that tag is a closing one. Cuts come in document order, so no
// sort is needed.
std::optional<std::string> undefinedStylesDropped(std::string_view xml,
                                                  const std::set<std::string, std::less<>>& defined) {
  std::vector<std::pair<size_t, size_t>> cuts;
  for (auto t = nextTag(xml, 0); t; t = nextTag(xml, t->end)) {
    if (t->closing || localName(t->name) != "pStyle") continue;
    const auto id = attributeValue(xml.substr(t->begin, t->end - t->begin), "val");
    if (!id || defined.count(*id)) continue;
    size_t end = t->end;
    if (!t->selfClosing) {
      const auto close = nextTag(xml, t->end);
      if (!close || !close->closing) continue;
      end = close->end;
    }
    cuts.emplace_back(t->begin, end);
  }
  if (cuts.empty()) return std::nullopt;
  return without(xml, cuts);
}

// Only a \page at depth 2 or more that is followed by nothing but line breaks and group ends is
// moved. It is written after those closing braces, down to depth 1. For example, "{\rtf1 {\b
// x\page}}" becomes "{\rtf1 {\b x}\page }".
std::optional<std::string> rtfPageBreaksOutOfGroups(std::string_view rtf) {
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  out.reserve(rtf.size() + 64);
  bool changed = false;
  int depth = 0;
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    // Escaped braces go through the control-symbol branch below, so only real braces change the
    // depth.
    if (c != '\\' || i + 1 >= rtf.size()) {
      if (c == '{') ++depth;
      if (c == '}') --depth;
      out += c;
      ++i;
      continue;
    }
    if (!letter(rtf[i + 1])) {
      // A control symbol; \'hh carries two hex digits.
      const size_t length = std::min(rtf[i + 1] == '\'' ? size_t{4} : size_t{2}, rtf.size() - i);
      out.append(rtf.substr(i, length));
      i += length;
      continue;
    }
    size_t j = i + 1;
    while (j < rtf.size() && letter(rtf[j])) ++j;
    const std::string_view word = rtf.substr(i + 1, j - i - 1);
    size_t k = j;
    // An optional minus, then digits, form the parameter; one following space is the control
    // word's delimiter and belongs to it.
    if (k < rtf.size() && (rtf[k] == '-' || digit(rtf[k]))) ++k;
    while (k < rtf.size() && digit(rtf[k])) ++k;
    long parameter = 0;
    std::from_chars(rtf.data() + j, rtf.data() + k, parameter);
    if (k < rtf.size() && rtf[k] == ' ') ++k;
    // The bytes after \bin are raw data, copied unscanned so that braces or backslashes among them
    // leave the depth alone; a negative count is taken as 0 and the length is clipped at the end.
    if (word == "bin") {
      // Binary data, passed over whole.
      const size_t length = std::min(static_cast<size_t>(std::max(parameter, 0L)), rtf.size() - k);
      out.append(rtf.substr(i, k - i + length));
      i = k + length;
      continue;
    }
    if (word == "page" && depth >= 2) {
      size_t e = k;
      while (e < rtf.size() && (rtf[e] == '\r' || rtf[e] == '\n')) ++e;
      if (e < rtf.size() && rtf[e] == '}') {
        while (e < rtf.size() && rtf[e] == '}' && depth > 1) {
          ++e;
          --depth;
        }
        // Line breaks before the group ends are kept. The space that ended \page is dropped, and a
        // new one is written.
        out.append(rtf.substr(k, e - k));
        out += "\\page ";
        i = e;
        changed = true;
        continue;
      }
    }
    out.append(rtf.substr(i, k - i));
    i = k;
  }
  if (!changed) return std::nullopt;
  return out;
}

std::optional<std::string> rtfFinalEmptyParagraphMerged(std::string_view rtf) {
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  // The last \par, with nothing after it but group ends.
  size_t par = std::string_view::npos;
  // The search walks backwards over every "\par". Longer words such as \pard are skipped, and the
  // walk stops after position 0.
  for (size_t at = rtf.rfind("\\par"); at != std::string_view::npos; at = at ? rtf.rfind("\\par", at - 1) : at) {
    if (at + 4 < rtf.size() && letter(rtf[at + 4])) {
      if (at == 0) break;
      continue;
    }
    // Here "\par" follows a backslash, so it is an escaped backslash followed by literal text.
    // Nothing is changed.
    if (at > 0 && rtf[at - 1] == '\\') return std::nullopt;
    par = at;
    break;
  }
  if (par == std::string_view::npos) return std::nullopt;
  size_t end = par + 4;
  if (end < rtf.size() && rtf[end] == ' ') ++end;
  // Only group ends and whitespace may follow the last \par.
  if (rtf.find_first_not_of("}\r\n \t", end) != std::string_view::npos) return std::nullopt;
  // Its paragraph holds no text: from its \pard only control words, group
  // marks and destinations.
  const size_t pard = rtf.rfind("\\pard", par);
  if (pard == std::string_view::npos) return std::nullopt;
  // skipping holds the depth of an open {\* destination, so everything until its matching brace is
  // passed over as not being text.
  int skipping = 0, depth = 0;
  for (size_t i = pard; i < par;) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      if (!skipping && rtf.substr(i, 3) == "{\\*") skipping = depth;
      ++i;
    } else if (c == '}') {
      if (skipping == depth) skipping = 0;
      --depth;
      ++i;
    } else if (c == '\\' && i + 1 < par && letter(rtf[i + 1])) {
      ++i;
      while (i < par && (letter(rtf[i]) || std::isdigit(static_cast<unsigned char>(rtf[i])) || rtf[i] == '-')) ++i;
      if (i < par && rtf[i] == ' ') ++i;
    } else if (c == '\r' || c == '\n' || skipping) {
      ++i;
    } else {
      return std::nullopt;  // text, or a character written as a control symbol
    }
  }
  // The \par and its delimiting space are removed; for example, "\pard\plain\par}" becomes
  // "\pard\plain}".
  std::string out(rtf.substr(0, par));
  out.append(rtf.substr(end));
  return out;
}

ImportCopy& ImportCopy::operator=(ImportCopy&& other) noexcept {
  // Swapping hands this object's old folder to the moved-from object, whose destructor then
  // removes it.
  if (this != &other) {
    std::swap(folder_, other.folder_);
    std::swap(path_, other.path_);
  }
  return *this;
}

ImportCopy::~ImportCopy() {
  std::error_code ec;
  // Removal errors are ignored.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

namespace {

struct ZipCloser {
  // zip_discard closes the archive without writing any changes.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::optional<std::string> readPart(zip_t* zip, const std::string& name) {
  // The name is matched regardless of case. A part whose size is unknown, or larger than
  // kMaxPartBytes, is not read.
  const zip_int64_t index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
  zip_stat_t st;
  zip_stat_init(&st);
  if (index < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > kMaxPartBytes)
    return std::nullopt;
  std::string bytes(static_cast<size_t>(st.size), '\0');
  std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
  // A short read counts as a failure.
  if (!part || zip_fread(part.get(), bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) return std::nullopt;
  return bytes;
}

// The styles part the main part's relationships name, "" when none.
std::string stylesPartOf(zip_t* zip, const std::string& main) {
  // For example, the main part "word/document.xml" has its relationships in
  // "word/_rels/document.xml.rels".
  const size_t slash = main.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : main.substr(0, slash + 1);
  const auto rels = readPart(zip, folder + "_rels/" + main.substr(folder.size()) + ".rels");
  if (!rels) return {};
  for (auto t = nextTag(*rels, 0); t; t = nextTag(*rels, t->end)) {
    if (t->closing || localName(t->name) != "Relationship") continue;
    const std::string_view tag = std::string_view(*rels).substr(t->begin, t->end - t->begin);
    const auto type = attributeValue(tag, "Type");
    const auto target = attributeValue(tag, "Target");
    // The first Relationship whose Type ends in "/styles" is taken.
    if (!type || !target || type->size() < 7 || type->substr(type->size() - 7) != "/styles") continue;
    // A target that starts with "/" is taken from the package root; any other target is relative
    // to the main part's folder, so "styles.xml" becomes "word/styles.xml".
    if (!target->empty() && target->front() == '/') return std::string(target->substr(1));
    return folder + std::string(*target);
  }
  return {};
}

bool replacePart(zip_t* zip, const std::string& name, const std::string& bytes) {
  const zip_int64_t index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return false;
  // libzip reads the buffer when the archive is written, and frees it then.
  auto* data = static_cast<char*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
  if (!data) return false;
  std::copy(bytes.begin(), bytes.end(), data);
  zip_source_t* source = zip_source_buffer(zip, data, bytes.size(), 1);
  if (!source) {
    std::free(data);
    return false;
  }
  // When the replace fails, freeing the source also frees the data, because freep was set to 1.
  if (zip_file_replace(zip, static_cast<zip_uint64_t>(index), source, 0) != 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching end of file sets failbit; only badbit means the read failed.
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

ImportCopy packageCopy(const std::string& path) {
  const std::string main = packageMainPart(path);
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
  // With no main part, or an archive that cannot be opened, no copy is made.
  if (main.empty() || !zip) return {};
  const auto xml = readPart(zip.get(), main);
  if (!xml) return {};
  std::string fixed = *xml;
  bool changed = false;
  if (auto trimmed = gridsTrimmed(fixed)) {
    fixed = std::move(*trimmed);
    changed = true;
  }
  // Without a styles part the office takes no style from it either.
  const std::string stylesName = stylesPartOf(zip.get(), main);
  if (const auto styles = stylesName.empty() ? std::nullopt : readPart(zip.get(), stylesName)) {
    if (auto dropped = undefinedStylesDropped(fixed, definedStyles(*styles))) {
      fixed = std::move(*dropped);
      changed = true;
    }
  }
  // The read-only archive is closed before the copy is made.
  zip.reset();
  if (!changed) return {};
  auto folder = makePrivateFolder("import");
  if (!folder) return {};
  ImportCopy copy(*folder, *folder + "/document.docx");
  const auto bytes = readFile(path);
  // Any failure from here on returns an empty copy, and the destructor of copy removes the folder.
  if (!bytes || !writeFile(copy.path(), *bytes)) return {};
  std::unique_ptr<zip_t, ZipCloser> out(zip_open(copy.path().c_str(), 0, &error));
  // Only the main part is replaced; every other part keeps the original's bytes.
  if (!out || !replacePart(out.get(), main, fixed)) return {};
  if (zip_close(out.get()) != 0) return {};
  // zip_close has already freed the archive, so the pointer is released to keep ZipCloser from
  // discarding it again.
  static_cast<void>(out.release());
  return copy;
}

ImportCopy rtfCopy(const std::string& path) {
  const auto bytes = readFile(path);
  if (!bytes) return {};
  std::string fixed = *bytes;
  bool changed = false;
  // Each repair works on the output of the one before it.
  for (auto repair : {rtfPageBreaksOutOfGroups, rtfFinalEmptyParagraphMerged}) {
    if (auto repaired = repair(fixed)) {
      fixed = std::move(*repaired);
      changed = true;
    }
  }
  if (!changed) return {};
  auto folder = makePrivateFolder("import");
  if (!folder) return {};
  ImportCopy copy(*folder, *folder + "/document.rtf");
  if (!writeFile(copy.path(), fixed)) return {};
  return copy;
}

}  // namespace

ImportCopy importCopyOf(const std::string& path, WordFormat format) {
  switch (format) {
    case WordFormat::Package: return packageCopy(path);
    case WordFormat::Rtf: return rtfCopy(path);
    // A Word binary is never repaired, so it gets an empty copy.
    case WordFormat::Binary: break;
  }
  return {};
}

}  // namespace prodex::office
