/*
 * Turns reports into JSON text that is valid UTF-8 whatever bytes come in. One decoder,
 * sequenceAt, measures each well-formed UTF-8 sequence. isUtf8, validUtf8 and jsonString all walk
 * text with it, turning each stray byte into U+FFFD, and jsonString also escapes quotes,
 * backslashes and control bytes. jsonPathMembers adds a path's raw bytes in hex when the path
 * fails isUtf8. findingJson, fileJson and summaryJson each build one object by string
 * concatenation, with known and orNull writing null for absent counts and empty texts.
 */
#include "report/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "catalogues/messages.h"
#include "engine/finding_place.h"
#include "text/cp1251.h"

namespace prodex {
namespace {

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
size_t sequenceAt(std::string_view text, size_t i) {
  // Casting to unsigned char keeps the comparisons with 0x80 and above correct whether char is
  // signed or not. The caller must pass i < text.size().
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // The lead byte fixes the length and narrows the second byte's range. For example, E0 needs
  // A0..BF, so a three-byte form cannot spell what two bytes could. C0, C1 and F5..FF are never
  // leads and fall through to return 0.
  if (b >= 0xC2 && b <= 0xDF)
    n = 2;
  else if (b == 0xE0)
    n = 3, low = 0xA0;
  else if (b >= 0xE1 && b <= 0xEC)
    n = 3;
  else if (b == 0xED)
    n = 3, high = 0x9F;  // no surrogates
  else if (b >= 0xEE && b <= 0xEF)
    n = 3;
  else if (b == 0xF0)
    n = 4, low = 0x90;
  else if (b >= 0xF1 && b <= 0xF3)
    n = 4;
  else if (b == 0xF4)
    n = 4, high = 0x8F;  // nothing above U+10FFFF
  else
    return 0;
  // The size test comes before any later byte is read, so a lone E2 at the end returns 0. Only the
  // second byte has special bounds; the third and fourth must be plain continuation bytes 80..BF.
  if (text.size() - i < n || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

// Stops at the first position where no sequence starts; the empty string counts as UTF-8.
bool isUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = sequenceAt(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// A bad byte is replaced alone and the walk moves on by one byte. For example, E2 82 41 gives
// U+FFFD twice (E2 fails at 41, then 82 is no lead) and then A.
std::string validUtf8(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = sequenceAt(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

// Multi-byte sequences are copied as they are, since JSON allows raw UTF-8. Only single bytes
// below 0x80 can need escaping.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const size_t n = sequenceAt(text, i);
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

// The lossy "name" member is always written. The hex member is added only for a non-UTF-8 path,
// two digits per byte with the high nibble first, so byte 0xC3 gives c3.
std::string jsonPathMembers(std::string_view name, std::string_view path) {
  std::string out = jsonString(name) + ":" + jsonString(path);
  if (isUtf8(path)) return out;
  static const char* hex = "0123456789abcdef";
  std::string bytes;
  for (unsigned char c : path) {
    bytes += hex[c >> 4];
    bytes += hex[c & 15];
  }
  // The hex digits need no escaping, so they are quoted directly; the name goes through
  // jsonString.
  return out + "," + jsonString(std::string(name) + "_hex") + ":\"" + bytes + "\"";
}

std::string jsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buf[32];
  // to_chars without a format writes the shortest text that reads back as the same double, with no
  // locale. If 32 bytes were not enough, the result is null.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : "null";
}

const char* severityName(Severity s) {
  switch (s) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Bare: return "note";
  }
  // Reached only for a value outside the enumerators, which is written as a note.
  return "note";
}

const char* verdictName(FileVerdict v) {
  switch (v) {
    case FileVerdict::Ready: return "ready";
    case FileVerdict::ReadyWithWarnings: return "ready with warnings";
    case FileVerdict::Errors: return "errors";
    case FileVerdict::NotValidated: return "not validated";
    case FileVerdict::Skipped: return "skipped";
  }
  // Reached only for a value outside the enumerators.
  return "not validated";
}

namespace {

// A count or a position that is 0 when not known.
std::string known(int n) {
  // Zero and negative values both become null, so a real count of 0 cannot be written through
  // this.
  return n > 0 ? std::to_string(n) : "null";
}
std::string known(const std::optional<double>& v) {
  return v ? jsonNumber(*v) : "null";
}
std::string orNull(const std::string& utf8) {
  return utf8.empty() ? "null" : jsonString(utf8);
}

// None maps to "", which orNull then writes as null.
std::string categoryKey(PersonnelCategory c) {
  switch (c) {
    case PersonnelCategory::CategoryI: return "category-i";
    case PersonnelCategory::CategoryII: return "category-ii";
    case PersonnelCategory::Supporting: return "supporting";
    case PersonnelCategory::None: break;
  }
  return "";
}

}  // namespace

// Every member of a finding, in the order docs/json.md lists them. A new
// field of Finding is written here, and described in docs/json.md and the
// schema.
std::string findingJson(const Finding& f, Language language) {
  // Finding texts are kept in cp1251 and converted to UTF-8 before escaping.
  const auto text = [](const std::string& cp1251) { return jsonString(cp1251ToUtf8(cp1251)); };
  // A finding without its own rule name takes the name of its entry.
  const std::string rule = f.rule.empty() ? std::string(ruleName(f.entry)) : f.rule;
  std::string o = "{\"rule\":" + orNull(rule);
  o += ",\"entry\":" + known(number(f.entry));
  o += ",\"severity\":\"" + std::string(severityName(f.severity)) + "\"";
  // The section is null when placeOf gives no section number; otherwise its number and title are
  // both converted from cp1251.
  if (const FindingPlace place = placeOf(language, f); place.section.empty())
    o += ",\"section\":null";
  else
    o += ",\"section\":{\"number\":" + text(place.section) + ",\"title\":" + text(place.sectionTitle) + "}";
  o += ",\"text\":" + text(f.text);
  // Where it points: the table in the form's terms, the cell in it (and
  // what the cell held), a line of the walk.
  const bool cell = f.table > 0 && f.row > 0 && f.column > 0;
  o += ",\"table\":" + known(f.table);
  o += ",\"caption\":" + orNull(cp1251ToUtf8(f.caption));
  o += ",\"institution\":" + known(f.institution);
  o += ",\"institution_name\":" + orNull(cp1251ToUtf8(f.institutionName));
  o += ",\"category\":" + orNull(categoryKey(f.category));
  o += ",\"occurrence\":" + known(f.occurrence);
  o += ",\"row\":" + known(f.row);
  o += ",\"column\":" + known(f.column);
  o += ",\"cell_text\":" + (cell ? text(f.cellText) : std::string("null"));
  o += ",\"page\":" + known(f.page);
  o += ",\"line\":" + known(f.line);
  // expected and found are absent as null; a present NaN or infinity also becomes null through
  // jsonNumber.
  o += ",\"expected\":" + known(f.expected);
  o += ",\"found\":" + known(f.found);
  o += ",\"basis\":" + orNull(cp1251ToUtf8(f.basis));
  return o + "}";
}

const char* markName(const FileReport& r) {
  if (!r.markAsked) return "not asked";
  // "not asked" wins over the rest, then "not due", and only a due mark is saved or not saved.
  return !r.markDue ? "not due" : r.markSaved ? "saved" : "not saved";
}

bool validated(FileVerdict v) {
  return v == FileVerdict::Ready || v == FileVerdict::ReadyWithWarnings || v == FileVerdict::Errors;
}

std::string fileJson(const FileReport& r) {
  const bool checked = validated(r.verdict);
  std::string o = "{\"kind\":\"file\"," + jsonPathMembers("path", r.path);
  o += ",\"verdict\":\"" + std::string(verdictName(r.verdict)) + "\"";
  o += std::string(",\"validated\":") + (checked ? "true" : "false");
  o += ",\"reason\":" + orNull(r.reason);
  // An unvalidated file still carries every validated-only member, as null with an empty findings
  // array, so both kinds of object have the same keys.
  if (!checked) {
    o += ",\"errors\":null,\"warnings\":null,\"copy\":null,\"copy_saved\":null,\"copy_error\":null"
         ",\"mark\":null,\"mark_error\":null,\"findings\":[]";
  } else {
    o += ",\"errors\":" + std::to_string(r.errors) + ",\"warnings\":" + std::to_string(r.warnings);
    // The copy path can add a copy_hex member, just as path can add path_hex.
    o += "," + jsonPathMembers("copy", r.copyPath);
    o += std::string(",\"copy_saved\":") + (r.copySaved ? "true" : "false");
    // copy_error and mark_error are filled only on failure: the copy not saved, or the mark due
    // but not saved.
    o += ",\"copy_error\":" + (r.copySaved ? std::string("null") : jsonString(r.copyError));
    o += ",\"mark\":\"" + std::string(markName(r)) + "\"";
    o += ",\"mark_error\":" + (r.markDue && !r.markSaved ? jsonString(r.markError) : std::string("null"));
    o += ",\"findings\":[";
    // A comma goes before every finding but the first.
    for (size_t i = 0; i < r.findings.size(); ++i) o += (i ? "," : "") + findingJson(r.findings[i], r.language);
    o += "]";
  }
  // Unlike the other members, seconds is left out entirely when unset.
  if (r.seconds) o += ",\"seconds\":" + jsonNumber(*r.seconds);
  return o + "}";
}

std::string summaryJson(const BatchSummary& s) {
  // counts is indexed by the enumerator's integer value, Ready through Skipped as 0..4.
  const auto count = [&](FileVerdict v) { return std::to_string(s.counts[static_cast<int>(v)]); };
  std::string o = "{\"kind\":\"summary\",\"format\":1,\"files\":" + std::to_string(s.files);
  o += ",\"ready\":" + count(FileVerdict::Ready);
  o += ",\"ready_with_warnings\":" + count(FileVerdict::ReadyWithWarnings);
  o += ",\"errors\":" + count(FileVerdict::Errors);
  o += ",\"not_validated\":" + count(FileVerdict::NotValidated);
  o += ",\"skipped\":" + count(FileVerdict::Skipped);
  o += ",\"exit_status\":" + std::to_string(s.exitStatus);
  if (s.seconds) o += ",\"seconds\":" + jsonNumber(*s.seconds);
  return o + "}";
}

}  // namespace prodex
