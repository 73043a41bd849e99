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

// A compound file: the sectors its allocation table uses must all lie in it.
bool compoundFileWhole(const std::string& b, std::string* why) {
  if (b.size() < 512) return fail(why, "the file ends inside its header");
  const unsigned shift = le16(b, 0x1E);
  if (shift != 9 && shift != 12) return fail(why, "the file's header is damaged");
  const size_t sector = size_t{1} << shift;
  const size_t sectors = (b.size() - (shift == 12 ? 4096 : 512)) / sector;
  auto within = [&](std::uint32_t id) { return id < sectors; };
  const std::uint32_t fatSectors = le32(b, 0x2C);
  const std::uint32_t difatCount = le32(b, 0x48);
  if (fatSectors == 0 || fatSectors > 109 + difatCount * (sector / 4 - 1))
    return fail(why, "the file's header is damaged");
  std::vector<std::uint32_t> fat;
  fat.reserve(fatSectors);
  for (std::uint32_t i = 0; i < fatSectors && i < 109; ++i) fat.push_back(le32(b, 0x4C + 4 * i));
  std::uint32_t next = le32(b, 0x44);
  for (std::uint32_t d = 0; fat.size() < fatSectors && d < difatCount; ++d) {
    if (!within(next)) return fail(why, "the file ends before its allocation table");
    const size_t at = (static_cast<size_t>(next) + 1) * sector;
    for (size_t i = 0; i + 1 < sector / 4 && fat.size() < fatSectors; ++i) fat.push_back(le32(b, at + 4 * i));
    next = le32(b, at + sector - 4);
  }
  if (fat.size() < fatSectors) return fail(why, "the file's allocation table is incomplete");
  std::uint64_t used = 0;
  for (size_t f = 0; f < fat.size(); ++f) {
    if (!within(fat[f])) return fail(why, "the file ends before its allocation table");
    const size_t at = (static_cast<size_t>(fat[f]) + 1) * sector;
    for (size_t i = 0; i < sector / 4; ++i)
      if (le32(b, at + 4 * i) != 0xFFFFFFFFu) used = f * (sector / 4) + i + 1;
  }
  if (used > sectors) return fail(why, "the file ends before its last sector");
  if (!within(le32(b, 0x30))) return fail(why, "the file ends before its directory");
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
