/*
 * Finds, checks and writes a mark in a Word package's main XML part. The mark goes in the first
 * paragraph of the third cell in the first row of the first table placed directly in the body.
 * markPlace locates that paragraph by walking tags from nextTag while keeping a stack of open
 * element names. mainPartHoldsMark recognises a mark that is already there, and mainPartWithMark
 * inserts one: a white run holding one no-break space, in the cell's font and size.
 * packageHoldsMark and writeMarkedPackage apply these two to a package file through libzip.
 */
#include "word/libreoffice/package_mark.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "word/libreoffice/document_kind.h"
#include "word/libreoffice/xml_tags.h"

namespace prodex::office {
namespace {

// The two namespace URIs accepted as Word's main namespace. When the part binds it as the default
// namespace, the mark's run declares the first one itself.
constexpr std::string_view kMainNamespaces[] = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
};

// The prefix the root element binds to Word's main namespace: "" for the
// default namespace, nullopt when it binds none.
std::optional<std::string> mainPrefix(std::string_view root) {
  // Each "xmlns" is tried in turn. One not followed by '=' and a quote is skipped, and a name or
  // value running off the end stops the search. Example: xmlns:w="…/2006/main" gives "w", and
  // xmlns="…/2006/main" gives "".
  for (size_t at = root.find("xmlns"); at != std::string_view::npos; at = root.find("xmlns", at + 5)) {
    size_t i = at + 5;
    std::string prefix;
    if (i < root.size() && root[i] == ':') {
      const size_t end = root.find_first_of("= \t\r\n", i + 1);
      if (end == std::string_view::npos) break;
      prefix = std::string(root.substr(i + 1, end - i - 1));
      i = end;
    }
    while (i < root.size() && (root[i] == ' ' || root[i] == '\t' || root[i] == '\r' || root[i] == '\n')) ++i;
    if (i >= root.size() || root[i] != '=') continue;
    ++i;
    while (i < root.size() && (root[i] == ' ' || root[i] == '\t' || root[i] == '\r' || root[i] == '\n')) ++i;
    if (i >= root.size() || (root[i] != '"' && root[i] != '\'')) continue;
    const size_t close = root.find(root[i], i + 1);
    if (close == std::string_view::npos) break;
    const std::string_view value = root.substr(i + 1, close - i - 1);
    // Only an exact value counts, and the first binding to either namespace wins.
    if (std::find(std::begin(kMainNamespaces), std::end(kMainNamespaces), value) != std::end(kMainNamespaces))
      return prefix;
  }
  return std::nullopt;
}

// A self-closing property element of a run's properties, "" when absent.
std::string property(std::string_view rPr, const std::string& name) {
  const std::string open = "<" + name;
  for (size_t at = rPr.find(open); at != std::string_view::npos; at = rPr.find(open, at + 1)) {
    // The name must end right there, so a search for "w:sz" skips "<w:szCs". The end of the text
    // counts as '>', which is rejected as well.
    const char after = at + open.size() < rPr.size() ? rPr[at + open.size()] : '>';
    if (after != ' ' && after != '/' && after != '\t' && after != '\r' && after != '\n') continue;
    const size_t end = rPr.find('>', at);
    // An element that is not self-closing gives "" at once, with no further search. Example: in
    // <w:rPr><w:sz w:val="20"/></w:rPr>, "w:sz" yields <w:sz w:val="20"/>.
    if (end == std::string_view::npos || rPr[end - 1] != '/') return {};
    return std::string(rPr.substr(at, end + 1 - at));
  }
  return {};
}

}  // namespace

namespace {

// Where the mark goes. runRPr is the rPr of the first run directly in the paragraph, and markRPr
// is the paragraph mark's rPr from pPr. Both are views into the XML given to markPlace, so they
// live only as long as it does.
struct MarkPlace {
  std::string prefix;
  size_t paragraphBegin = 0;                 // after the paragraph's start tag
  size_t insertAt = 0;                       // its end tag
  size_t emptyTag = std::string_view::npos;  // where an empty <w:p/> starts, ending at insertAt
  std::string_view runRPr, markRPr;
};

// Returns nullopt when the root binds no main namespace, when a closing tag has nothing open, or
// when a table, row or cell closes before the next level is found. sdt, sdtContent and customXml
// may wrap any level.
std::optional<MarkPlace> markPlace(std::string_view xml) {
  const auto root = nextTag(xml, 0);
  if (!root) return std::nullopt;
  const auto prefix = mainPrefix(xml.substr(root->begin, root->end - root->begin));
  if (!prefix) return std::nullopt;
  auto q = [&](std::string_view local) {
    return prefix->empty() ? std::string(local) : *prefix + ":" + std::string(local);
  };
  const std::string tbl = q("tbl"), tr = q("tr"), tc = q("tc"), p = q("p"), r = q("r"), rPr = q("rPr"), pPr = q("pPr"),
                    body = q("body"), document = q("document");
  const std::string wrappers[] = {q("sdt"), q("sdtContent"), q("customXml")};
  auto isWrapper = [&](std::string_view n) {
    return std::find(std::begin(wrappers), std::end(wrappers), n) != std::end(wrappers);
  };

  // An element's depth is the stack size when its start tag is met. With no wrappers, document is
  // 0, body 1 and the table 2.
  std::vector<std::string_view> stack;
  // Only wrappers stand between the element at depth `from` and the one
  // opening now.
  auto wrappersOnly = [&](size_t from) {
    for (size_t k = from; k < stack.size(); ++k)
      if (!isWrapper(stack[k])) return false;
    return true;
  };
  // Each level stays -1 until found. The if-chain below searches only the next level down.
  long table = -1, row = -1, cell = -1, paragraph = -1;
  int cells = 0;
  size_t runProps = std::string_view::npos, markProps = std::string_view::npos;
  std::string_view runRPr, markRPr;
  size_t insertAt = std::string_view::npos, paragraphBegin = 0;
  for (auto t = nextTag(xml, 0); t; t = nextTag(xml, t->end)) {
    if (t->closing) {
      if (stack.empty()) return std::nullopt;
      stack.pop_back();
      const long depth = static_cast<long>(stack.size());
      // A closing rPr inside the paragraph ends the slice that its start tag opened. Starts are
      // recorded only while the slice is still empty, so only the first of each kind is kept.
      if (t->name == rPr && paragraph >= 0) {
        if (runProps != std::string_view::npos) runRPr = xml.substr(runProps, t->end - runProps);
        if (markProps != std::string_view::npos) markRPr = xml.substr(markProps, t->end - markProps);
        runProps = markProps = std::string_view::npos;
      }
      // The paragraph's own end tag; the mark goes before it when no text is split.
      if (depth == paragraph) {
        insertAt = t->begin;
        break;
      }
      // The searched level is missing there, e.g. the first row has only two cells.
      if (depth == cell || depth == row || depth == table) return std::nullopt;
      continue;
    }
    const long depth = static_cast<long>(stack.size());
    const std::string_view parent = stack.empty() ? std::string_view() : stack.back();
    if (table < 0) {
      if (t->name == tbl && stack.size() >= 2 && stack[0] == document && stack[1] == body && wrappersOnly(2))
        table = depth;
    } else if (row < 0) {
      if (t->name == tr && wrappersOnly(table + 1)) row = depth;
    } else if (cell < 0) {
      // cells counts only the chosen row's cells. It grows only after row is set, and that row's
      // end tag returns.
      if (t->name == tc && wrappersOnly(row + 1) && ++cells == 3) cell = depth;
    } else if (paragraph < 0) {
      if (t->name == p && wrappersOnly(cell + 1)) {
        // An empty <w:p/>: both offsets sit at the tag's end, and emptyTag marks its start.
        if (t->selfClosing) return MarkPlace{*prefix, t->end, t->end, t->begin, {}, {}};
        paragraph = depth;
        paragraphBegin = t->end;
      }
    } else if (t->name == rPr && runRPr.empty() && parent == r && depth == paragraph + 2) {
      runProps = t->begin;
    } else if (t->name == rPr && markRPr.empty() && parent == pPr && depth == paragraph + 2) {
      markProps = t->begin;
    }
    // Self-closing tags are never pushed, since no end tag would pop them.
    if (!t->selfClosing) stack.push_back(t->name);
  }
  if (insertAt == std::string_view::npos) return std::nullopt;
  return MarkPlace{*prefix, paragraphBegin, insertAt, std::string_view::npos, runRPr, markRPr};
}

}  // namespace

// Recognises what mainPartWithMark writes: a t whose text is only spaces and no-break spaces
// (UTF-8 C2 A0), in a run whose span from start tag to that t contains FFFFFF or ffffff. An empty
// paragraph, or none found, gives false.
bool mainPartHoldsMark(std::string_view xml) {
  const auto place = markPlace(xml);
  if (!place || place->emptyTag != std::string_view::npos) return false;
  const std::string_view paragraph = xml.substr(place->paragraphBegin, place->insertAt - place->paragraphBegin);
  const std::string t = place->prefix.empty() ? "t" : place->prefix + ":t";
  // A run's text of blanks only, in white.
  for (size_t at = paragraph.find("<" + t); at != std::string_view::npos; at = paragraph.find("<" + t, at + 1)) {
    // Requiring '>' or ' ' after the name keeps "<w:tab" and the like out.
    const char after = at + 1 + t.size() < paragraph.size() ? paragraph[at + 1 + t.size()] : 0;
    if (after != '>' && after != ' ') continue;
    const size_t open = paragraph.find('>', at);
    const size_t close = paragraph.find('<', open);
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    std::string_view text = paragraph.substr(open + 1, close - open - 1);
    // Empty text does not count as blanks.
    bool blanks = !text.empty();
    while (!text.empty()) {
      if (text[0] == ' ') {
        text.remove_prefix(1);
      } else if (text.substr(0, 2) == "\xC2\xA0") {
        text.remove_prefix(2);
      } else {
        blanks = false;
        break;
      }
    }
    // The run's properties: from the run's start tag to its text.
    const std::string r = "<" + (place->prefix.empty() ? std::string("r") : place->prefix + ":r");
    size_t rStart = std::string_view::npos;
    // The last run start before the t wins. The following character excludes "<w:rPr" and
    // "<w:rFonts".
    for (size_t k = paragraph.find(r); k != std::string_view::npos && k < at; k = paragraph.find(r, k + 1)) {
      const char c = paragraph[k + r.size()];
      if (c == '>' || c == ' ') rStart = k;
    }
    const std::string_view props =
        rStart == std::string_view::npos ? std::string_view() : paragraph.substr(rStart, at - rStart);
    // The colour is matched as plain text anywhere in that span.
    if (blanks && (props.find("FFFFFF") != std::string_view::npos || props.find("ffffff") != std::string_view::npos))
      return true;
  }
  return false;
}

// Returns the whole part with the mark run inserted, or nullopt where markPlace finds no place.
std::optional<std::string> mainPartWithMark(std::string_view xml) {
  const auto placed = markPlace(xml);
  if (!placed) return std::nullopt;
  const auto prefix = std::optional<std::string>(placed->prefix);
  auto q = [&](std::string_view local) {
    return prefix->empty() ? std::string(local) : *prefix + ":" + std::string(local);
  };
  size_t insertAt = placed->insertAt;
  // As the .doc route types it: after the cell's first character, at the
  // start of an empty cell.
  const std::string rName = q("r"), tName = q("t"), rPrName = q("rPr");
  std::string_view firstRPr;
  std::string closeRun, reopen;  // around the mark where it splits the first character's run
  // If the paragraph has no non-empty text, insertAt stays before its end tag and nothing is
  // split.
  if (placed->emptyTag == std::string_view::npos) {
    // These track the latest run's start tag. firstRPr is reset on each run, so it only ever holds
    // an rPr directly after that tag.
    size_t runTag = 0, runTagEnd = std::string_view::npos;
    for (auto t = nextTag(xml, placed->paragraphBegin); t && t->begin < placed->insertAt; t = nextTag(xml, t->end)) {
      if (t->closing) continue;
      if (t->name == rName) {
        runTag = t->begin;
        runTagEnd = t->end;
        firstRPr = {};
      } else if (t->name == rPrName && t->begin == runTagEnd && !t->selfClosing) {
        // The extra 3 covers "</" and ">", so the slice ends after the closing rPr tag.
        const size_t close = xml.find("</" + rPrName + ">", t->end);
        if (close != std::string_view::npos) firstRPr = xml.substr(t->begin, close + rPrName.size() + 3 - t->begin);
      } else if (t->name == tName && !t->selfClosing && runTagEnd != std::string_view::npos) {
        const size_t textEnd = xml.find('<', t->end);
        // An empty t is passed over and the search goes on.
        if (textEnd == std::string_view::npos || textEnd == t->end) continue;
        // One character: an entity or a UTF-8 sequence.
        size_t length = 1;
        // Examples: "&amp;b" gives length 5, "Ünit" with lead byte C3 gives 2, and plain ASCII
        // gives 1. With no ';' before the text ends, only '&' is taken.
        if (xml[t->end] == '&') {
          const size_t semicolon = xml.find(';', t->end);
          length = semicolon == std::string_view::npos || semicolon >= textEnd ? 1 : semicolon + 1 - t->end;
        } else {
          const auto lead = static_cast<unsigned char>(xml[t->end]);
          length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        }
        // The cap keeps the cut inside the text.
        insertAt = std::min(t->end + length, textEnd);
        const auto after = nextTag(xml, textEnd);
        // E.g. a run whose text is just "A": nothing is split, and the mark follows </w:r>.
        if (insertAt == textEnd && after && after->closing && after->name == tName) {
          const auto runEnd = nextTag(xml, after->end);
          if (runEnd && runEnd->closing && runEnd->name == rName) {
            // The whole text was the one character: the mark follows its run.
            insertAt = runEnd->end;
            break;
          }
        }
        // Otherwise the run is closed after the first character and reopened with its start tag
        // and rPr, so the rest keeps its formatting. The reopened t gets xml:space="preserve" in
        // place of the original t's attributes.
        closeRun = "</" + tName + "></" + rName + ">";
        reopen = std::string(xml.substr(runTag, runTagEnd - runTag)) + std::string(firstRPr) + "<" + tName +
                 " xml:space=\"preserve\">";
        break;
      }
    }
  }
  // The blank takes the font and size the cell's text has, in white.
  const std::string_view from = !firstRPr.empty()        ? firstRPr
                                : placed->runRPr.empty() ? placed->markRPr
                                                         : placed->runRPr;
  // Font and size come from the split run's properties, else the first direct run's, else the
  // paragraph mark's.
  const std::string w = prefix->empty() ? "w" : *prefix;
  // Under a default namespace, the run uses the w: prefix and declares it on itself, so nothing
  // else in the part changes.
  const std::string declare =
      prefix->empty() ? std::string(" xmlns:w=\"") + std::string(kMainNamespaces[0]) + "\"" : std::string();
  auto own = [&](const std::string& element) {
    std::string e = property(from, q(element));
    // The copied element gets "w:" after '<' to match the run, e.g. <sz …/> becomes <w:sz …/>.
    if (prefix->empty() && !e.empty()) e.insert(1, "w:");
    return e;
  };
  // The text is a single no-break space, which mainPartHoldsMark counts as blank.
  const std::string run = "<" + w + ":r" + declare + "><" + w + ":rPr>" + own("rFonts") + "<" + w + ":color " + w +
                          ":val=\"FFFFFF\"/>" + own("sz") + own("szCs") + "</" + w + ":rPr><" + w +
                          ":t xml:space=\"preserve\">\u00A0</" + w + ":t></" + w + ":r>";
  std::string out;
  out.reserve(xml.size() + run.size() + 8);
  if (placed->emptyTag != std::string_view::npos) {
    // <w:p/> becomes <w:p>run</w:p>.
    const std::string_view tag = xml.substr(placed->emptyTag, insertAt - placed->emptyTag);
    out.append(xml.substr(0, placed->emptyTag));
    // The last '/' is the self-closing one, so <w:p w:rsidR="1"/> becomes <w:p w:rsidR="1">, then
    // the run, then </w:p>.
    out.append(tag.substr(0, tag.rfind('/')));
    out += ">" + run + "</" + q("p") + ">";
    out.append(xml.substr(insertAt));
    return out;
  }
  out.append(xml.substr(0, insertAt));
  // closeRun and reopen are both empty when no run is split.
  out += closeRun + run + reopen;
  out.append(xml.substr(insertAt));
  return out;
}

namespace {

// zip_discard closes an archive without writing any changes, so every early return leaves the file
// untouched.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The bound on the main part read whole; the look before loading holds
// parts far below it.
constexpr zip_uint64_t kMaxMainPartBytes = 64ull << 20;

}  // namespace

namespace {

// The main part's XML of the package at path; nullopt when unreadable.
std::optional<std::string> readMainPart(zip_t* zip, const std::string& main) {
  const zip_int64_t index = zip_name_locate(zip, main.c_str(), ZIP_FL_NOCASE);
  zip_stat_t st;
  zip_stat_init(&st);
  // Entries of unknown size or larger than the bound (64 << 20 = 67,108,864 bytes) are refused
  // before any allocation.
  if (index < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > kMaxMainPartBytes)
    return std::nullopt;
  std::string xml(static_cast<size_t>(st.size), '\0');
  std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
  // A short read counts as unreadable too.
  if (!part || zip_fread(part.get(), xml.data(), st.size) != static_cast<zip_int64_t>(st.size)) return std::nullopt;
  return xml;
}

}  // namespace

// A missing or unreadable main part reads as no mark. The archive is opened read-only and
// discarded.
bool packageHoldsMark(const std::string& path) {
  const std::string main = packageMainPart(path);
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (main.empty() || !zip) return false;
  const auto xml = readMainPart(zip.get(), main);
  return xml && mainPartHoldsMark(*xml);
}

// Copies bytes to out, then rewrites the main part of that copy with the mark. If any step after
// the first write fails, the unmarked copy stays at out.
WriteResult writeMarkedPackage(const std::string& bytes, const std::string& out) {
  using P = WriteResult::Problem;
  {
    std::ofstream file(out, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after flushing also catches a file that failed to open.
    if (!file.flush()) return WriteResult::failure(P::DiskFull, "cannot write a private copy of it");
  }
  const std::string main = packageMainPart(out);
  if (main.empty()) return WriteResult::failure(P::Other, "its package names no main part");
  int error = 0;
  // Flags 0 open the file just written, for changes.
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(out.c_str(), 0, &error));
  if (!zip) return WriteResult::failure(P::Other, "its package cannot be opened");
  const zip_int64_t index = zip_name_locate(zip.get(), main.c_str(), ZIP_FL_NOCASE);
  const auto xml = readMainPart(zip.get(), main);
  if (index < 0 || !xml) return WriteResult::failure(P::Other, "its main part cannot be read");
  auto marked = mainPartWithMark(*xml);
  if (!marked) return WriteResult::failure(P::Other, "its first table has no third cell for the mark");
  // libzip reads the buffer when the archive is written, and frees it then.
  auto* data = static_cast<char*>(::malloc(marked->size()));
  if (!data) return WriteResult::failure(P::Other, "out of memory");
  std::copy(marked->begin(), marked->end(), data);
  // With freep 1, libzip owns data once the source exists; until then it is still ours, so it is
  // freed here.
  zip_source_t* source = zip_source_buffer(zip.get(), data, marked->size(), 1);
  if (!source) {
    ::free(data);
    return WriteResult::failure(P::Other, "cannot put the marked part into the package");
  }
  if (zip_file_replace(zip.get(), static_cast<zip_uint64_t>(index), source, 0) != 0) {
    // Freeing the source also frees the buffer it owns.
    zip_source_free(source);
    return WriteResult::failure(P::Other, "cannot put the marked part into the package");
  }
  // Keeps the replaced part deflated.
  zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  // On failure the archive stays open: zip_strerror reads its error first, then ZipCloser discards
  // it.
  if (zip_close(zip.get()) != 0)
    return WriteResult::failure(P::DiskFull,
                                std::string("cannot write the marked package: ") + zip_strerror(zip.get()));
  // zip_close freed it.
  static_cast<void>(zip.release());
  return {};
}

}  // namespace prodex::office
