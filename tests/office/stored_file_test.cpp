// What the office stored is checked before it replaces anything: a file cut
// off by a full disk, or whose tables a failed save left half-written, is
// refused; a whole one passes.
#include "word/libreoffice/stored_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>

#include "tests/office/check_process.h"

namespace prodex::test {
namespace {

class StoredFileTest : public OfficeTest {
 protected:
  Result<void, office::StoredFileProblem> whole(const std::string& bytes) {
    const std::string path = file("probe");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return office::storedFileIsWhole(path);
  }
};

TEST_F(StoredFileTest, WholeDocumentsPassAndDamagedOnesAreRefused) {
  for (const char* name : {"sample.doc", "sample.docx"}) {
    SCOPED_TRACE(name);
    const std::string good = slurp(writeSample(name));
    const auto goodWhole = whole(good);
    ASSERT_TRUE(goodWhole) << goodWhole.detail;
    const bool binary = std::string(name).size() == 10;

    using P = office::StoredFileProblem;
    struct Case {
      const char* name;
      std::function<std::string(std::string)> damage;
      P problem = P::CutOff;
    } cases[] = {
        {"empty", [](const std::string&) { return std::string(); }, P::Empty},
        {"cut after the header", [](const std::string& b) { return b.substr(0, 512); }},
        {"cut in the middle", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
        {"last byte missing", [](const std::string& b) { return b.substr(0, b.size() - 1); }},
        {"last sector missing", [](const std::string& b) { return b.substr(0, b.size() - 512); }},
        {"tables zeroed after a failed save",
         [binary](std::string b) {
           if (!binary) return b.substr(0, b.size() - 100);
           // The allocation table says every sector past the first two is free.
           const std::uint32_t fat = static_cast<unsigned char>(b[0x4C]) | static_cast<unsigned char>(b[0x4D]) << 8;
           for (size_t i = 8; i < 512; ++i) b[(size_t{fat} + 1) * 512 + i] = '\xFF';
           return b;
         }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const auto damaged = whole(c.damage(good));
      EXPECT_EQ(damaged.problem, c.problem) << damaged.detail;
      EXPECT_FALSE(damaged.detail.empty());
    }
  }
}

std::uint32_t le32(const std::string& b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

// A package part may reach the directory that follows the parts, not one
// byte into it: the first entry's compressed size is set to end exactly
// there, then one byte further.
TEST_F(StoredFileTest, APackagePartEndsBeforeTheDirectory) {
  const std::string good = slurp(writeSample("sample.docx"));
  const size_t end = good.rfind(std::string("PK\x05\x06", 4));
  ASSERT_NE(end, std::string::npos);
  const std::uint32_t directory = le32(good, end + 16);
  const std::uint32_t local = le32(good, directory + 42);
  for (const std::uint32_t beyond : {0u, 1u}) {
    SCOPED_TRACE(beyond);
    std::string b = good;
    const std::uint32_t compressed = directory - local - 30 + beyond;
    for (size_t i = 0; i < 4; ++i) b[directory + 20 + i] = static_cast<char>(compressed >> (8 * i) & 0xFF);
    const auto stored = whole(b);
    EXPECT_EQ(stored.problem, beyond == 0 ? office::StoredFileProblem::None : office::StoredFileProblem::CutOff)
        << stored.detail;
  }
}

TEST_F(StoredFileTest, RtfMustEndWithItsBrace) {
  using P = office::StoredFileProblem;
  const struct {
    const char* bytes;
    P problem;
  } cases[] = {
      {"{\\rtf1\\ansi Hello}\r\n", P::None},
      {"{\\rtf1\\ansi Hel", P::CutOff},
      {"<html><body>not a document</body></html>", P::NotDocument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto stored = whole(c.bytes);
    EXPECT_EQ(stored.problem, c.problem) << stored.detail;
  }
}

}  // namespace
}  // namespace prodex::test
