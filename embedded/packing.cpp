#include "embedded/packing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace prodex {
namespace {

constexpr std::size_t kTableSize = 65536;

// One register step before a stored byte. The tap is applied on a set
// rotated-out bit before a flag byte and on a clear one before a literal, so
// the two kinds of byte see different keystreams.
template <bool isFlag>
inline std::uint32_t stepRegister(std::uint32_t reg) {
  reg = (reg >> 1) | (reg << 31);
  if (((reg >> 31) != 0) == isFlag) reg ^= kScramblerTap;
  return reg ^ (isFlag ? kScramblerFlagMix : kScramblerLiteralMix);
}

inline unsigned nextContext(unsigned context, unsigned char byte) {
  return ((context << 8) | byte) & 0xFFFFu;
}

}  // namespace

std::size_t unpackInto(const unsigned char* packed, std::size_t packedSize, unsigned char* out, unsigned char* table) {
  if (packedSize < kPackedPrefixSize) return 0;
  std::memset(table, 0, kTableSize);
  std::uint32_t reg = std::uint32_t(packed[2]) | std::uint32_t(packed[3]) << 8 | std::uint32_t(packed[4]) << 16 |
                      std::uint32_t(packed[5]) << 24;
  const unsigned char* in = packed + kPackedPrefixSize;
  const unsigned char* const end = packed + packedSize;
  unsigned char* o = out;
  unsigned context = 0;
  // Each payload byte yields at most 8 output bytes, which bounds o.
  while (in != end) {
    reg = stepRegister<true>(reg);
    const unsigned flags = static_cast<unsigned char>(*in++ - reg);
    for (int bit = 7; bit >= 0; --bit) {
      if ((flags >> bit) & 1u) {
        if (in == end) return std::size_t(o - out);
        reg = stepRegister<false>(reg);
        table[context] = static_cast<unsigned char>(*in++ - reg);
      }
      const unsigned char byte = table[context];
      *o++ = byte;
      context = nextContext(context, byte);
    }
  }
  return std::size_t(o - out);
}

bool unpackDocument(std::string& packed) {
  if (packed.size() < kPackedPrefixSize) return false;
  const std::size_t payload = packed.size() - kPackedPrefixSize;
  if (payload > (std::size_t(-1) - kTableSize) / 8) return false;
  // One block for the table and the largest output the payload can give.
  auto area = std::make_unique_for_overwrite<unsigned char[]>(kTableSize + 8 * payload);
  unsigned char* const table = area.get();
  unsigned char* const out = table + kTableSize;
  const std::size_t n = unpackInto(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), out, table);
  packed.assign(reinterpret_cast<const char*>(out), n);
  return true;
}

std::string packDocument(std::string_view document, std::uint32_t registerStart) {
  std::string packed;
  packed.reserve(kPackedPrefixSize + document.size() + document.size() / 8 + 1);
  packed.push_back(static_cast<char>(kPackedHeader[0]));
  packed.push_back(static_cast<char>(kPackedHeader[1]));
  for (int shift = 0; shift < 32; shift += 8) packed.push_back(static_cast<char>(registerStart >> shift));

  std::vector<unsigned char> table(kTableSize, 0);
  std::uint32_t reg = registerStart;
  unsigned context = 0;
  std::size_t i = 0;
  while (i < document.size()) {
    unsigned char literals[8];
    int literalCount = 0;
    unsigned flags = 0;
    int bit = 7;
    for (const std::size_t groupEnd = std::min(i + 8, document.size()); i < groupEnd; ++i, --bit) {
      const auto byte = static_cast<unsigned char>(document[i]);
      if (table[context] != byte) {
        flags |= 1u << bit;
        table[context] = byte;
        literals[literalCount++] = byte;
      }
      context = nextContext(context, byte);
    }
    // The unused low bits of a short last group ask for a literal that is
    // not there, which is where unpacking stops.
    if (bit >= 0) flags |= (1u << (bit + 1)) - 1;
    reg = stepRegister<true>(reg);
    packed.push_back(static_cast<char>(flags + reg));
    for (int k = 0; k < literalCount; ++k) {
      reg = stepRegister<false>(reg);
      packed.push_back(static_cast<char>(literals[k] + reg));
    }
  }
  return packed;
}

std::uint32_t registerStartFor(std::string_view document) {
  std::uint32_t h = 0x811C9DC5u;
  for (const char c : document) h = (h ^ static_cast<unsigned char>(c)) * 0x01000193u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

}  // namespace prodex
