/*
 * Tests the packed document format: packDocument writes two header bytes, then a 32-bit register
 * start in little-endian order, then scrambled flag bytes and literals, and unpackDocument
 * rewrites its string in place. Each flag bit says whether the next output byte is a stored
 * literal for its two-byte context or the byte the context table already holds for that context. A
 * slow reference unpacker in this file reads the same format step by step. Random, cut-off and
 * arbitrary inputs are checked against it, so the fast loop and the format can be compared byte
 * for byte.
 */
#include "embedded/packing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace prodex {
namespace {

// The unpacking as written out step by step: a slow second reading of the
// format that the fast loop is compared with.
std::string referenceUnpack(const std::string& packed) {
  // One entry per 16-bit context (the last two output bytes), holding the byte last stored there;
  // all entries start at zero, so a zero byte is predicted in any context not yet seen.
  std::vector<unsigned char> table(65536, 0);
  // Context 0 at the start acts as two preceding zero bytes.
  unsigned context = 0;
  // Counts output bytes; a new flag byte is read at every multiple of 8.
  unsigned count = 0;
  std::uint32_t reg = 0;
  // Bytes 2 to 5 give the register start, lowest byte first, so 44 33 22 11 gives 0x11223344;
  // bytes 0 and 1 are never read.
  for (int i = 0; i < 4; ++i) reg |= std::uint32_t(static_cast<unsigned char>(packed[2 + i])) << (8 * i);
  // Stored bytes begin right after the six-byte prefix.
  std::size_t pos = 6;
  // Steps the register once per stored byte: it rotates right by one, XORs the tap when the bit
  // shifted out is 1 for a flag byte or 0 for a literal, and then XORs the mix for that kind. The
  // result is the stored byte minus the register's low byte, modulo 256, so flag and literal bytes
  // must be read in exactly the order they were written.
  auto descramble = [&](bool flag) {
    const std::uint32_t out = reg & 1u;
    // A rotation, not a shift: bit 0 moves into bit 31, so no register state is lost.
    reg = (reg >> 1) | (out << 31);
    if (flag ? out == 1 : out == 0) reg ^= kScramblerTap;
    reg ^= flag ? kScramblerFlagMix : kScramblerLiteralMix;
    return static_cast<unsigned char>(static_cast<unsigned char>(packed[pos++]) - (reg & 0xFF));
  };
  unsigned flags = 0;
  int bit = -1;
  std::string out;
  for (;;) {
    if (count % 8 == 0) {
      // Input may end only at a group boundary, before the next flag byte, and what has been
      // produced so far is returned; this is why a cut-off input gives a prefix of the document.
      if (pos == packed.size()) break;
      flags = descramble(true);
      // Flag bits are taken most significant first.
      bit = 7;
    }
    // A set bit means a literal follows and replaces the table entry for this context; a clear bit
    // means the table's byte is used as it is.
    if ((flags >> bit--) & 1u) {
      // A missing literal ends the output before this byte, not after it.
      if (pos == packed.size()) break;
      table[context] = descramble(false);
    }
    const unsigned char b = table[context];
    out.push_back(static_cast<char>(b));
    // The low byte of the old context moves up and b joins it: after 'a' then 'b' the context is
    // 0x6162.
    context = ((context & 0xFF) << 8) + b;
    ++count;
  }
  return out;
}

// Gives n bytes with values from 0 to alphabet-1, the same bytes for the same seed.
std::string randomBytes(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> dist(0, alphabet - 1);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(dist(gen));
  return s;
}

// Takes a copy, unpacks it in place, expects success and returns the unpacked text.
std::string unpacked(std::string packed) {
  EXPECT_TRUE(unpackDocument(packed));
  return packed;
}

TEST(PackingTest, RoundTripsEveryKindOfInput) {
  std::string allValues;
  for (int i = 0; i < 256; ++i) allValues.push_back(static_cast<char>(i));
  std::string text;
  for (int i = 0; i < 500; ++i) text += "Project Proposal. Предложение по Проекту. Line " + std::to_string(i) + "\r\n";
  const struct {
    const char* name;
    std::string document;
  } cases[] = {
      {"empty", ""},
      {"one zero byte", std::string(1, '\0')},
      {"one byte", "x"},
      {"seven bytes", "abcdefg"},
      {"eight bytes", "abcdefgh"},
      {"nine bytes", "abcdefghi"},
      {"all predicted", std::string(size_t{8} * 1000, '\0')},
      {"all predicted, short last group", std::string(8 * 1000 + 3, '\0')},
      {"every byte value", allValues + allValues},
      {"repetitive text", text},
      {"random bytes", randomBytes(100000, 1)},
      {"random, small alphabet", randomBytes(100001, 2, 3)},
      {"random, 0xFF heavy", std::string(777, '\xFF') + randomBytes(333, 3)},
  };
  // Register starts include all-zero and all-one values, so the tap and mix paths are exercised
  // from both extremes.
  for (const std::uint32_t start : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", register " + std::to_string(start));
      const std::string packed = packDocument(c.document, start);
      // Even the empty document gets the full prefix.
      ASSERT_GE(packed.size(), kPackedPrefixSize);
      EXPECT_EQ(unpacked(packed), c.document);
      // The reference reading must agree with the fast one on every case.
      EXPECT_EQ(referenceUnpack(packed), c.document);
    }
  }
}

TEST(PackingTest, PrefixHoldsHeaderAndRegisterStartLittleEndian) {
  const std::string packed = packDocument("abc", 0x11223344u);
  ASSERT_GE(packed.size(), 6u);
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), kPackedHeader[0]);
  EXPECT_EQ(static_cast<unsigned char>(packed[1]), kPackedHeader[1]);
  // The register start is stored lowest byte first.
  EXPECT_EQ(packed.substr(2, 4), std::string("\x44\x33\x22\x11", 4));
}

TEST(PackingTest, HeaderIsNotRead) {
  std::string packed = packDocument("header free", 7);
  // Both header bytes are overwritten, yet unpacking still gives the document.
  packed[0] = '\x00';
  packed[1] = '\xEE';
  EXPECT_EQ(unpacked(packed), "header free");
}

// "aaaaa": contexts 0000, 0061 and 6161 are new, then 6161 predicts twice.
// Flags 1,1,1,0,0 and three trailing 1s: 0xE7, followed by three literals.
TEST(PackingTest, FlagBitsGoMostSignificantFirstWithTrailingOnes) {
  const std::string packed = packDocument("aaaaa", 0xCAFEF00Du);
  // Five output bytes fit in one group of eight: one flag byte, then one literal per new context.
  ASSERT_EQ(packed.size(), 6u + 1 + 3);
  std::uint32_t reg = 0xCAFEF00Du;
  auto step = [&](bool flag) {
    const std::uint32_t out = reg & 1u;
    reg = (reg >> 1) | (out << 31);
    if (flag == (out == 1)) reg ^= kScramblerTap;
    reg ^= flag ? kScramblerFlagMix : kScramblerLiteralMix;
    return static_cast<unsigned char>(reg);
  };
  // The flag byte is the first stored byte, so it takes the first register step; the three
  // literals take one step each after it.
  EXPECT_EQ(static_cast<unsigned char>(packed[6] - step(true)), 0xE7);
  for (int i = 7; i < 10; ++i) EXPECT_EQ(static_cast<unsigned char>(packed[i] - step(false)), 'a');
}

// Literals only on the first visit of a context: 00 00, 00 a, a b, b c, c a.
TEST(PackingTest, PredictsExactlyWhatTheTableHolds) {
  std::string document;
  for (int i = 0; i < 1000; ++i) document += "abc";
  // 3000 bytes make exactly 375 groups of eight, so 375 flag bytes plus the five first-visit
  // literals, 386 bytes in all.
  EXPECT_EQ(packDocument(document, 99).size(), 6u + 3000 / 8 + 5);
  // A zero byte in a fresh context is already in the table.
  EXPECT_EQ(packDocument(std::string(16, '\0'), 99).size(), 6u + 2);
}

TEST(PackingTest, SixBytesUnpackToNothingAndShorterIsRefused) {
  std::string six("\x01\x02\x03\x04\x05\x06", 6);
  // Only the prefix: no flag byte is present, so the output is empty and the call still succeeds.
  ASSERT_TRUE(unpackDocument(six));
  EXPECT_EQ(six, "");
  // Every length from 0 to 5 is refused and the string is left as it was.
  for (std::size_t n = 0; n < 6; ++n) {
    std::string shorter(n, '\x5A');
    EXPECT_FALSE(unpackDocument(shorter));
    EXPECT_EQ(shorter, std::string(n, '\x5A'));
  }
}

TEST(PackingTest, FlagBytesThatDescrambleToZeroGiveEightZerosEach) {
  // A zero document is all predicted: every stored byte is a zero flag byte.
  const std::string packed = packDocument(std::string(size_t{8} * 5, '\0'), 0x0BADBEEFu);
  // 40 bytes are five groups, so five flag bytes and no literals.
  ASSERT_EQ(packed.size(), 6u + 5);
  EXPECT_EQ(unpacked(packed), std::string(40, '\0'));
  // Dropping the last flag byte stops the output 8 bytes earlier.
  EXPECT_EQ(unpacked(packed.substr(0, packed.size() - 1)), std::string(32, '\0'));
}

TEST(PackingTest, CutOffInputGivesAPrefixOfTheDocument) {
  const std::string document = randomBytes(3000, 4, 5) + std::string(500, 'z');
  // The register start is derived from the document itself.
  const std::string packed = packDocument(document, registerStartFor(document));
  // Every cut is tried, from the prefix alone up to the whole packed text.
  for (std::size_t n = 6; n <= packed.size(); ++n) {
    const std::string out = unpacked(packed.substr(0, n));
    // One stored byte yields at most eight output bytes (a flag byte of zero), so the output can
    // be no longer than 8 times the stored byte count.
    ASSERT_LE(out.size(), 8 * (n - 6));
    ASSERT_EQ(out, document.substr(0, out.size())) << "cut at " << n;
  }
}

TEST(PackingTest, HostileInputStaysInBoundsAndFollowsTheFormat) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    // Lengths run from 6 to 4005, never below the prefix size, so every input is accepted.
    const std::string packed = randomBytes(6 + seed * 37 % 4000, seed);
    const std::string out = unpacked(packed);
    ASSERT_LE(out.size(), 8 * (packed.size() - 6));
    // On arbitrary bytes the fast unpacker must follow the format exactly as the reference reads
    // it.
    ASSERT_EQ(out, referenceUnpack(packed)) << "seed " << seed;
  }
}

TEST(PackingTest, SameDocumentPacksToSameBytes) {
  const std::string document = randomBytes(5000, 5, 40);
  EXPECT_EQ(registerStartFor(document), registerStartFor(std::string(document)));
  EXPECT_EQ(packDocument(document, registerStartFor(document)), packDocument(document, registerStartFor(document)));
  // At least for this document, one appended byte changes the derived register start.
  EXPECT_NE(registerStartFor(document), registerStartFor(document + "x"));
  // Another register start scrambles every stored byte differently.
  const std::string a = packDocument(document, 1), b = packDocument(document, 2);
  // The packed length depends only on the document; the register start changes only the values.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a.substr(6), b.substr(6));
}

}  // namespace
}  // namespace prodex
