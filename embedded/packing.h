// The packed form the embedded documents are stored in: an order-2 context
// predictor whose stored bytes are scrambled with a keystream register.
//
// Packed string: 2 header bytes (ignored on unpacking), the register's start
// value (32-bit little-endian), then groups of one flag byte followed by the
// literal bytes its 1-bits call for. Flag bits are used from bit 7 down; a 0
// bit repeats what the context table holds for the last two output bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace prodex {

inline constexpr std::size_t kPackedPrefixSize = 6;

// Ours; the packer and the unpacker only have to agree on them.
inline constexpr unsigned char kPackedHeader[2] = {0x50, 0x31};
inline constexpr std::uint32_t kScramblerTap = 0x64963B25u;
inline constexpr std::uint32_t kScramblerFlagMix = 0xABF3B9A3u;
inline constexpr std::uint32_t kScramblerLiteralMix = 0x68860716u;

// Replaces packed by the document it holds. Any input of at least 6 bytes is
// unpacked (hostile or cut-off input gives whatever it decodes to, never more
// than 8 bytes per payload byte); false, packed untouched, when it is shorter.
[[nodiscard]] bool unpackDocument(std::string& packed);

// The loop itself, for callers that keep their own buffers. out must hold
// 8 * (packedSize - 6) bytes and table 65536 bytes (its contents are
// overwritten). Returns the number of bytes written to out; 0 when the input
// is shorter than 6 bytes.
std::size_t unpackInto(const unsigned char* packed, std::size_t packedSize, unsigned char* out, unsigned char* table);

// The exact inverse of unpackDocument: unpackDocument(packDocument(d, s))
// gives d back for every d and every start value s of the register.
std::string packDocument(std::string_view document, std::uint32_t registerStart);

// A start value for the register derived from the document, so that packing
// the same document twice gives the same bytes.
std::uint32_t registerStartFor(std::string_view document);

}  // namespace prodex
