// JSON text of prodex-check: valid UTF-8 whatever the bytes, and a file
// name's bytes recoverable from it.
#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace prodex {
namespace {

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

TEST(JsonText, StringLiterals) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a \"q\" \\ b", "\"a \\\"q\\\" \\\\ b\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string("nul\0x\x1f\x7f", 7), "\"nul\\u0000x\\u001f\\u007f\""},
      {"Заявка №1", "\"Заявка №1\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},              // above the BMP
      {"Za\xFFvka", "\"Za\xEF\xBF\xBDvka\""},                     // stray byte
      {"\xC3", "\"\xEF\xBF\xBD\""},                               // cut short at the end
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},               // overlong '/'
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // above U+10FFFF
      {"\xE9t\xE9.doc", "\"\xEF\xBF\xBDt\xEF\xBF\xBD.doc\""},   // Latin-1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(jsonString(c.in), c.out);
    EXPECT_TRUE(isUtf8(jsonString(c.in)));
  }
}

// Every byte value alone and in pairs gives valid UTF-8.
TEST(JsonText, AnyBytesGiveUtf8) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string in{static_cast<char>(a), static_cast<char>(b), '\xE2', '\x82'};
      ASSERT_TRUE(isUtf8(jsonString(in))) << a << " " << b;
    }
}

TEST(JsonText, PathMembersCarryTheBytesWhenNotUtf8) {
  EXPECT_EQ(jsonPathMembers("path", "/tmp/Заявка.doc"), "\"path\":\"/tmp/Заявка.doc\"");
  const std::string odd = "/tmp/\xC7\xE0\xFF\xE2\xEA\xE0.doc";  // cp1251 bytes
  const std::string members = jsonPathMembers("copy", odd);
  EXPECT_EQ(members,
            "\"copy\":\"/tmp/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.doc\","
            "\"copy_hex\":\"2f746d702fc7e0ffe2eae02e646f63\"");
  EXPECT_EQ(fromHex("2f746d702fc7e0ffe2eae02e646f63"), odd);
  EXPECT_TRUE(isUtf8(members));
}

}  // namespace
}  // namespace prodex
