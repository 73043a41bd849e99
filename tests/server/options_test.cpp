/*
 * Checks the server's command-line parsing: parseSize and parseDuration on single values, then
 * parseOptions on whole argument lists. For argument lists it checks which ones are accepted, what
 * the error detail starts with, and which fields a good list fills in. The size cases expect only
 * upper-case K, MB and GB suffixes or a bare byte count, and refuse signs, fractions, lower case
 * and overflow. The duration cases expect s, m, h, d or bare seconds, and refuse an unknown unit
 * and 1000d.
 */
#include "server/options.h"

#include <gtest/gtest.h>

namespace prodex::server {
namespace {

// Each row pairs a text with the bytes it must give; nullopt means the text must be refused.
TEST(ServerOptions, SizesAndTimes) {
  const struct {
    const char* text;
    std::optional<std::uint64_t> bytes;
  } sizes[] = {{"64MB", 64ull << 20},  {"512K", 512ull << 10},
               {"1GB", 1ull << 30},    {"100", 100},
               {"", std::nullopt},     {"MB", std::nullopt},
               {"-1MB", std::nullopt}, {"1.5MB", std::nullopt},
               {"64mb", std::nullopt}, {"99999999999999999999", std::nullopt}};
  // The streamed text names the failing row, because every row shares one assertion.
  for (const auto& c : sizes) EXPECT_EQ(parseSize(c.text), c.bytes) << c.text;
  const struct {
    const char* text;
    std::optional<long> seconds;
  } times[] = {{"1h", 3600},         {"30m", 1800},          {"2s", 2}, {"90", 90}, {"1d", 86400}, {"h", std::nullopt},
               {"2w", std::nullopt}, {"1000d", std::nullopt}};
  for (const auto& c : times) {
    const auto d = parseDuration(c.text);
    // The duration is turned into a count before comparing, so a refused text (nullopt) and an
    // accepted one go through one EXPECT_EQ; 1h expecting 3600 shows the count is in seconds.
    EXPECT_EQ(d ? std::optional<long>(d->count()) : std::nullopt, c.seconds) << c.text;
  }
}

TEST(ServerOptions, ListenOutsideLoopbackNeedsAToken) {
  const struct {
    std::vector<std::string> args;
    bool ok;
  } cases[] = {
      {{}, true},
      {{"--listen", "127.0.0.1:0"}, true},
      {{"--listen=[::1]:8080"}, true},
      {{"--listen", "[::]:8080"}, false},
      {{"--listen", "[2001:db8::1]:8080"}, false},
      {{"--listen", "[::ffff:10.0.0.1]:8080"}, false},
      {{"--listen", "[::]:8080", "--token-file", "t"}, true},
      {{"--listen", "127.9.9.9:8080"}, true},
      {{"--listen", "128.0.0.1:8080"}, false},
      {{"--listen", "localhost:8080"}, true},
      {{"--listen", "0.0.0.0:8080"}, false},
      {{"--listen", "0.0.0.0:8080", "--token-file", "t"}, true},
      {{"--listen", "10.1.2.3:80"}, false},
      {{"--listen", "127.0.0.1"}, false},
      {{"--listen", "127.0.0.1:70000"}, false},
      {{"--offices", "0"}, false},
      {{"--offices", "2", "--keep-copies", "2s", "--max-upload", "1MB", "--queue", "0"}, true},
      {{"--keep-copies", "0s"}, true},  // nothing kept: the files come in the answer
      {{"--keep-copies", "soon"}, false},
      {{"--log-format", "text"}, true},
      {{"--log-format", "json"}, true},
      {{"--log-format", "xml"}, false},
      {{"--max-upload"}, false},
      {{"--document-timeout", "5s"}, true},
      {{"--document-timeout", "0s"}, false},
      {{"--document-timeout", "1h"}, false},
      {{"--drain", "0s"}, true},
      {{"--drain", "5s"}, true},
      {{"--drain", "11m"}, false},
      {{"--drain", "soon"}, false},
      {{"--unknown", "1"}, false},
      {{"--keep-max", "0"}, true},
      {{"--keep-max", "10MB", "--head-timeout", "5s", "--body-timeout", "1m"}, true},
      {{"--head-timeout", "0s"}, false},
      {{"--max-connections", "0"}, false},
      {{"--max-connections", "100", "--max-connections-per-client", "100"}, true},
      {{"--max-connections-per-client", "901"}, false},
      {{"file.doc"}, false},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The arguments are joined only so a failure message shows the whole list.
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(parseOptions(c.args).ok(), c.ok) << joined;
  }
  // Port 0 is kept as given, which the cases above accept.
  const auto o = parseOptions({"--listen", "127.0.0.1:0", "--offices", "2", "--max-upload", "1MB"});
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o->port, 0);
  EXPECT_EQ(o->offices, 2u);
  EXPECT_EQ(o->maxUpload, 1ull << 20);
  // Without --drain the drain time is zero.
  EXPECT_EQ(o->drain.count(), 0);
  EXPECT_EQ(parseOptions({"--drain", "5s"})->drain.count(), 5);
}

// Each failure's detail must begin with a message naming the bad option or argument; for
// "--no-such=1" only the name before '=' is reported.
TEST(ServerOptions, WhatIsWrongIsSaid) {
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--no-such"}, "unknown option --no-such"},
      {{"--no-such", "1"}, "unknown option --no-such"},
      {{"--no-such=1"}, "unknown option --no-such"},
      {{"--queue"}, "--queue needs a value"},
      {{"proposal.doc"}, "unexpected argument proposal.doc"},
      {{"--keep-max", "lots"}, "--keep-max needs a size"},
  };
  for (const auto& c : cases) {
    const auto o = parseOptions(c.args);
    ASSERT_FALSE(o.ok()) << c.said;
    // rfind(said, 0) == 0 is a prefix test, so the detail may carry more text after the expected
    // message.
    EXPECT_EQ(o.detail().rfind(c.said, 0), 0u) << o.detail();
  }
  // The "=value" form works for these options too, and 2MB is read as 2 << 20 bytes.
  const auto o = parseOptions({"--keep-max", "2MB", "--max-connections", "40", "--max-connections-per-client=8"});
  ASSERT_TRUE(o.ok()) << o.detail();
  EXPECT_EQ(o->keepMax, 2ull << 20);
  EXPECT_EQ(o->maxConnections, 40u);
  EXPECT_EQ(o->maxPerClient, 8u);
}

}  // namespace
}  // namespace prodex::server
