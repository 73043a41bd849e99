/*
 * Reads a compound file's header, allocation table and directory straight from its bytes. Only a
 * view of the bytes is kept, so they must outlive the CompoundFile. read checks the header,
 * gathers the allocation table's sector numbers from the header and from chained extension
 * sectors, copies the table, then follows the directory chain and lists its stream and root
 * entries. chain follows the table from a start sector. streamsWhole and streamHead both rely on
 * chain to check that a stream's sectors exist and to find its first one.
 */
#include "word/libreoffice/compound_file.h"

namespace prodex::office {
namespace {

constexpr std::uint32_t kEnd = 0xFFFFFFFEu, kFree = 0xFFFFFFFFu;

// Builds little-endian values byte by byte, whatever the host's byte order.
std::uint32_t le32(std::string_view b, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(std::string_view b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

using P = CompoundFileProblem;

CompoundFileResult fail(P problem, const char* what) {
  return CompoundFileResult::failure(problem, what);
}

}  // namespace

CompoundFileResult CompoundFile::read(std::string_view b) {
  CompoundFile f;
  f.b_ = b;
  // Fewer than 512 bytes and a wrong signature both count as CutOff.
  if (b.size() < 512 || b.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
    return fail(P::CutOff, "the file ends inside its header");
  // The value read here is used as a power of two: 9 gives 512-byte sectors and 12 gives 4096-byte
  // sectors.
  const unsigned shift = le16(b, 0x1E);
  if (shift != 9 && shift != 12) return fail(P::Damaged, "the file's header is damaged");
  f.sector_ = size_t{1} << shift;
  // Sector n starts at (n+1)*sector_, after the header. For example, 512-byte sectors and 5,120
  // bytes give 9 sectors; a partial last sector is not counted.
  f.sectors_ = b.size() < f.sector_ ? 0 : (b.size() - f.sector_) / f.sector_;  // the header takes a sector's room
  const size_t perSector = f.sector_ / 4;
  auto within = [&](std::uint32_t id) { return id < f.sectors_; };
  auto offset = [&](std::uint32_t id) { return (static_cast<size_t>(id) + 1) * f.sector_; };
  const std::uint32_t fatSectors = le32(b, 0x2C);
  const std::uint32_t difatCount = le32(b, 0x48);
  if (fatSectors == 0 || fatSectors > f.sectors_ || difatCount > f.sectors_)
    return fail(P::Damaged, "the file's header is damaged");
  std::vector<std::uint32_t> fatIds;
  // At most 109 sector numbers come from the header itself. Any others come from the chained
  // extension sectors.
  for (std::uint32_t i = 0; i < fatSectors && i < 109; ++i) fatIds.push_back(le32(b, 0x4C + 4 * i));
  std::uint32_t next = le32(b, 0x44);
  // Each extension sector holds perSector-1 numbers, which is 127 for 512-byte sectors. Its last 4
  // bytes name the next extension sector.
  for (std::uint32_t d = 0; fatIds.size() < fatSectors && d < difatCount; ++d) {
    if (!within(next)) return fail(P::CutOff, "the file ends before its allocation table");
    for (size_t i = 0; i + 1 < perSector && fatIds.size() < fatSectors; ++i)
      fatIds.push_back(le32(b, offset(next) + 4 * i));
    next = le32(b, offset(next) + f.sector_ - 4);
  }
  if (fatIds.size() < fatSectors) return fail(P::CutOff, "the file's allocation table is incomplete");
  f.fat_.reserve(fatIds.size() * perSector);
  for (std::uint32_t id : fatIds) {
    if (!within(id)) return fail(P::CutOff, "the file ends before its allocation table");
    for (size_t i = 0; i < perSector; ++i) f.fat_.push_back(le32(b, offset(id) + 4 * i));
  }
  // Table entries for sectors past the end of the bytes must be free. For example, with 9 sectors
  // and 128 entries, entries 9 to 127 must be free; any that is not means the file was cut short.
  for (size_t id = f.sectors_; id < f.fat_.size(); ++id)
    if (f.fat_[id] != kFree) return fail(P::CutOff, "the file ends before its last sector");
  const std::vector<std::uint32_t> directory = f.chain(le32(b, 0x30));
  if (directory.empty()) return fail(P::Damaged, "the file's directory is damaged");
  f.miniCutoff_ = le32(b, 0x38);
  f.miniFatStart_ = le32(b, 0x3C);
  f.miniFatCount_ = le32(b, 0x40);
  for (std::uint32_t id : directory) {
    // Each directory entry takes 128 bytes, so a 512-byte sector holds 4.
    for (size_t e = 0; e < f.sector_ / 128; ++e) {
      const size_t at = offset(id) + e * 128;
      const unsigned type = static_cast<unsigned char>(b[at + 0x42]);
      if (type != 2 && type != 5) continue;  // only streams and the root hold data
      const unsigned nameBytes = le16(b, at + 0x40);
      Stream s;
      // The stored length counts a two-byte terminator, which is dropped. A length outside 2..64
      // gives an empty name.
      s.name = std::string(b.substr(at, nameBytes >= 2 && nameBytes <= 64 ? nameBytes - 2 : 0));
      s.root = type == 5;
      s.start = le32(b, at + 0x74);
      s.size = le32(b, at + 0x78);
      f.streams_.push_back(std::move(s));
    }
  }
  return f;
}

std::vector<std::uint32_t> CompoundFile::chain(std::uint32_t start) const {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = start; id != kEnd;) {
    // The walk ends at kEnd. A sector outside the file or the table, a free entry, or more steps
    // than there are sectors (a loop) makes the result empty.
    if (id >= sectors_ || id >= fat_.size() || ids.size() > sectors_) return {};
    ids.push_back(id);
    id = fat_[id];
    if (id == kFree) return {};
  }
  return ids;
}

Result<void, CompoundFileProblem> CompoundFile::streamsWhole() const {
  using Whole = Result<void, CompoundFileProblem>;
  for (const Stream& s : streams_) {
    if (s.size == 0 || (!s.root && s.size < miniCutoff_)) continue;  // small streams live in the root's
    // A broken chain gives size 0 and so fails any nonzero size. For example, a 2,000-byte stream
    // needs at least 4 sectors of 512 bytes.
    if (chain(s.start).size() * sector_ < s.size) return Whole::failure(P::CutOff, "a stream of the file is cut off");
  }
  // miniFatCount_ is compared as a number of sectors in the small-stream table's chain.
  if (miniFatCount_ > 0 && chain(miniFatStart_).size() < miniFatCount_)
    return Whole::failure(P::CutOff, "the file's table of small streams is cut off");
  return {};
}

std::optional<std::string_view> CompoundFile::streamHead(std::string_view utf16Name, size_t n) const {
  for (const Stream& s : streams_) {
    // Only a large stream at least n bytes long can serve, and n must fit in one sector, because
    // only the first sector is returned.
    if (s.root || s.name != utf16Name || s.size < miniCutoff_ || s.size < n || n > sector_) continue;
    const std::vector<std::uint32_t> ids = chain(s.start);
    // A broken chain for the first stream with this name ends the search with nullopt.
    if (ids.empty()) return std::nullopt;
    return b_.substr((static_cast<size_t>(ids[0]) + 1) * sector_, n);
  }
  return std::nullopt;
}

}  // namespace prodex::office
