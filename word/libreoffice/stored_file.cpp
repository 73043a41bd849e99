/*
 * Checks a file the office saved before it is used: the file is read into memory whole, and an
 * empty or unreadable file fails at once. Otherwise the first bytes pick one container check, for
 * a compound file, a zip package or RTF, and any other start fails as NotDocument. Each check
 * returns an empty success or a problem with its reason text.
 */
#include "word/libreoffice/stored_file.h"

#include "word/libreoffice/compound_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace prodex::office {
namespace {

// Reads four bytes at `at` as a little-endian value, with no bounds check, so callers keep at + 4
// within b: bytes 01 02 00 00 give 513.
std::uint32_t le32(const std::string& b, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

using P = StoredFileProblem;
using Whole = Result<void, StoredFileProblem>;

Whole fail(P problem, const char* what) {
  return Whole::failure(problem, what);
}

// A compound file: its allocation table, its directory and the chain of
// every stream must lie in the file, end where they should and be long
// enough for what they hold. A save that failed half-way leaves a file of
// the right length whose tables do not add up.
Whole compoundFileWhole(const std::string& b) {
  const CompoundFileResult file = CompoundFile::read(b);
  if (!file) return Whole::failure(P::CutOff, file.detail());
  if (const auto streams = file->streamsWhole(); !streams) return Whole::failure(P::CutOff, streams.detail);
  for (const auto& s : file->streams())
    if (!s.root && s.name == kWordDocumentStream) return {};
  return fail(P::NoText, "the file holds no document text");
}

// A zip package: the end record, the central directory and every entry it
// names lie within the file.
Whole zipWhole(const std::string& b) {
  if (b.size() < 22) return fail(P::CutOff, "the package ends before its directory");
  // The end record's trailing comment can be at most 65535 bytes long, so the record cannot start
  // lower than this; for a 100-byte file the floor is 0.
  const size_t lowest = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
  size_t end = std::string::npos;
  // Scans backward, starting at size - 22. A candidate counts only if its comment length (at + 20)
  // makes it end exactly at the file's end, so a matching value inside part data is passed over.
  for (size_t at = b.size() - 22 + 1; at-- > lowest;) {
    if (le32(b, at) == 0x06054b50u && at + 22 + le16(b, at + 20) == b.size()) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return fail(P::CutOff, "the package has no end record: it was cut off");
  const std::uint16_t entries = le16(b, end + 10);
  const std::uint32_t size = le32(b, end + 12);
  const std::uint32_t offset = le32(b, end + 16);
  // The sum is widened to 64 bits so a huge size cannot wrap past the check.
  if (entries == 0 || static_cast<std::uint64_t>(offset) + size > end)
    return fail(P::CutOff, "the package's directory lies outside it");
  size_t at = offset;
  for (std::uint16_t n = 0; n < entries; ++n) {
    if (at + 46 > end || le32(b, at) != 0x02014b50u) return fail(P::CutOff, "the package's directory is damaged");
    const std::uint32_t compressed = le32(b, at + 20);
    const std::uint32_t local = le32(b, at + 42);
    // The local header and its data must end before the directory starts; short-circuiting keeps
    // the read at `local` within the file.
    if (static_cast<std::uint64_t>(local) + 30 + compressed > offset || le32(b, local) != 0x04034b50u)
      return fail(P::CutOff, "a part of the package lies outside it");
    // Each directory entry is 46 fixed bytes plus the three variable lengths stored at 28, 30 and
    // 32.
    at += 46 + le16(b, at + 28) + le16(b, at + 30) + le16(b, at + 32);
  }
  return {};
}

Whole rtfWhole(const std::string& b) {
  size_t n = b.size();
  while (n > 0 && (b[n - 1] == '\0' || b[n - 1] == '\r' || b[n - 1] == '\n' || b[n - 1] == ' ')) --n;
  if (n == 0 || b[n - 1] != '}') return fail(P::CutOff, "the text ends before its last brace");
  return {};
}

}  // namespace

Whole storedFileIsWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(P::Unreadable, "what the office saved cannot be read");
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end sets eof and fail; only bad marks a read error.
  if (in.bad()) return fail(P::Unreadable, "what the office saved cannot be read");
  if (b.empty()) return fail(P::Empty, "the office saved an empty file");
  if (b.size() >= 8 && std::memcmp(b.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) return compoundFileWhole(b);
  if (b.size() >= 4 && std::memcmp(b.data(), "PK\x03\x04", 4) == 0) return zipWhole(b);
  if (b.size() >= 5 && std::memcmp(b.data(), "{\\rtf", 5) == 0) return rtfWhole(b);
  return fail(P::NotDocument, "the office saved something that is not a document");
}

}  // namespace prodex::office
