#include "word/libreoffice/stored_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace prodex::office {
namespace {

std::uint32_t le32(const std::string& b, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

bool fail(std::string* why, const char* what) {
  *why = what;
  return false;
}

// A compound file: its allocation table, its directory and the chain of
// every stream must lie in the file, end where they should and be long
// enough for what they hold. A save that failed half-way leaves a file of
// the right length whose tables do not add up.
bool compoundFileWhole(const std::string& b, std::string* why) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFEu, kFree = 0xFFFFFFFFu;
  if (b.size() < 512) return fail(why, "the file ends inside its header");
  const unsigned shift = le16(b, 0x1E);
  if (shift != 9 && shift != 12) return fail(why, "the file's header is damaged");
  const size_t sector = size_t{1} << shift;
  const size_t sectors = (b.size() - sector) / sector;  // the header takes one sector's room
  auto within = [&](std::uint32_t id) { return id < sectors; };
  auto offset = [&](std::uint32_t id) { return (static_cast<size_t>(id) + 1) * sector; };
  const std::uint32_t fatSectors = le32(b, 0x2C);
  const std::uint32_t difatCount = le32(b, 0x48);
  if (fatSectors == 0 || fatSectors > sectors || difatCount > sectors) return fail(why, "the file's header is damaged");
  std::vector<std::uint32_t> fatIds;
  for (std::uint32_t i = 0; i < fatSectors && i < 109; ++i) fatIds.push_back(le32(b, 0x4C + 4 * i));
  std::uint32_t next = le32(b, 0x44);
  for (std::uint32_t d = 0; fatIds.size() < fatSectors && d < difatCount; ++d) {
    if (!within(next)) return fail(why, "the file ends before its allocation table");
    for (size_t i = 0; i + 1 < sector / 4 && fatIds.size() < fatSectors; ++i) fatIds.push_back(le32(b, offset(next) + 4 * i));
    next = le32(b, offset(next) + sector - 4);
  }
  if (fatIds.size() < fatSectors) return fail(why, "the file's allocation table is incomplete");
  std::vector<std::uint32_t> fat;
  fat.reserve(fatIds.size() * (sector / 4));
  for (std::uint32_t id : fatIds) {
    if (!within(id)) return fail(why, "the file ends before its allocation table");
    for (size_t i = 0; i < sector / 4; ++i) fat.push_back(le32(b, offset(id) + 4 * i));
  }
  for (size_t id = sectors; id < fat.size(); ++id)
    if (fat[id] != kFree) return fail(why, "the file ends before its last sector");
  // The sectors of a chain, or an empty list when it leaves the file,
  // loops, or runs into a free sector.
  auto chain = [&](std::uint32_t start) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = start; id != kEnd;) {
      if (!within(id) || id >= fat.size() || ids.size() > sectors) return std::vector<std::uint32_t>{};
      ids.push_back(id);
      id = fat[id];
      if (id == kFree) return std::vector<std::uint32_t>{};
    }
    return ids;
  };
  const std::vector<std::uint32_t> directory = chain(le32(b, 0x30));
  if (directory.empty()) return fail(why, "the file's directory is damaged");
  const std::uint32_t miniCutoff = le32(b, 0x38);
  bool wordStream = false;
  for (std::uint32_t id : directory) {
    for (size_t e = 0; e < sector / 128; ++e) {
      const size_t at = offset(id) + e * 128;
      const unsigned type = static_cast<unsigned char>(b[at + 0x42]);
      if (type != 2 && type != 5) continue;  // only streams and the root hold data
      const std::uint32_t start = le32(b, at + 0x74);
      const std::uint64_t size = le32(b, at + 0x78);
      const unsigned nameBytes = le16(b, at + 0x40);
      if (type == 2 && nameBytes == 26 && std::memcmp(b.data() + at, "W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24) == 0)
        wordStream = true;
      if (size == 0 || (type == 2 && size < miniCutoff)) continue;  // small streams live in the root's
      if (chain(start).size() * sector < size) return fail(why, "a stream of the file is cut off");
    }
  }
  if (!wordStream) return fail(why, "the file holds no document text");
  if (le32(b, 0x40) > 0 && chain(le32(b, 0x3C)).size() < le32(b, 0x40))
    return fail(why, "the file's table of small streams is cut off");
  return true;
}

// A zip package: the end record, the central directory and every entry it
// names lie within the file.
bool zipWhole(const std::string& b, std::string* why) {
  if (b.size() < 22) return fail(why, "the package ends before its directory");
  const size_t lowest = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
  size_t end = std::string::npos;
  for (size_t at = b.size() - 22 + 1; at-- > lowest;) {
    if (le32(b, at) == 0x06054b50u && at + 22 + le16(b, at + 20) == b.size()) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return fail(why, "the package has no end record: it was cut off");
  const std::uint16_t entries = le16(b, end + 10);
  const std::uint32_t size = le32(b, end + 12);
  const std::uint32_t offset = le32(b, end + 16);
  if (entries == 0 || static_cast<std::uint64_t>(offset) + size > end)
    return fail(why, "the package's directory lies outside it");
  size_t at = offset;
  for (std::uint16_t n = 0; n < entries; ++n) {
    if (at + 46 > end || le32(b, at) != 0x02014b50u) return fail(why, "the package's directory is damaged");
    const std::uint32_t compressed = le32(b, at + 20);
    const std::uint32_t local = le32(b, at + 42);
    if (static_cast<std::uint64_t>(local) + 30 + compressed > offset || le32(b, local) != 0x04034b50u)
      return fail(why, "a part of the package lies outside it");
    at += 46 + le16(b, at + 28) + le16(b, at + 30) + le16(b, at + 32);
  }
  return true;
}

bool rtfWhole(const std::string& b, std::string* why) {
  size_t n = b.size();
  while (n > 0 && (b[n - 1] == '\0' || b[n - 1] == '\r' || b[n - 1] == '\n' || b[n - 1] == ' ')) --n;
  if (n == 0 || b[n - 1] != '}') return fail(why, "the text ends before its last brace");
  return true;
}

}  // namespace

bool storedFileIsWhole(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(why, "what the office saved cannot be read");
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(why, "what the office saved cannot be read");
  if (b.empty()) return fail(why, "the office saved an empty file");
  if (b.size() >= 8 && std::memcmp(b.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) return compoundFileWhole(b, why);
  if (b.size() >= 4 && std::memcmp(b.data(), "PK\x03\x04", 4) == 0) return zipWhole(b, why);
  if (b.size() >= 5 && std::memcmp(b.data(), "{\\rtf", 5) == 0) return rtfWhole(b, why);
  return fail(why, "the office saved something that is not a document");
}

}  // namespace prodex::office
