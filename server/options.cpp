/*
 * Turns the server's command-line arguments into an Options value. Unknown names, malformed values
 * and out-of-range numbers are rejected with a message naming the option and the value given.
 * Every value goes through number, which accepts only plain decimal digits; parseSize and
 * parseDuration add a unit suffix on top of it through scaled. After all arguments are read,
 * parseOptions refuses a non-loopback address without a token file and fills in the office count
 * when none was chosen.
 */
#include "server/options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <thread>

namespace prodex::server {
namespace {

// Only a whole string of decimal digits passes. An empty string, a sign, spaces, trailing text or
// a value past 2^64-1 (from_chars reports out of range) all give nullopt, so '12x' and '-1' fail.
std::optional<std::uint64_t> number(std::string_view s) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The number and the unit after it, the unit's factor looked up in units.
template <size_t N>
std::optional<std::uint64_t> scaled(const std::string& text, const std::pair<const char*, std::uint64_t> (&units)[N]) {
  // The digits are split from the unit at the first non-digit, and the unit must match a name in
  // units exactly, case included. '64MB' is 64 times 2^20, giving 67108864; '1.5G' fails on the
  // unit '.5G', and 'MB' alone fails because no digits come first.
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const auto n = number(std::string_view(text).substr(0, digits));
  if (!n) return std::nullopt;
  const std::string unit = text.substr(digits);
  for (const auto& [name, factor] : units)
    if (unit == name) {
      // Checked by division before multiplying, so a product past 2^64-1 is refused instead of
      // wrapping.
      if (*n > UINT64_MAX / factor) return std::nullopt;
      return *n * factor;
    }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> parseSize(const std::string& text) {
  // The empty unit makes a bare number a count of bytes; K, M and G are powers of 1024.
  static const std::pair<const char*, std::uint64_t> units[] = {
      {"", 1},           {"B", 1},           {"KB", 1ull << 10}, {"K", 1ull << 10}, {"MB", 1ull << 20},
      {"M", 1ull << 20}, {"GB", 1ull << 30}, {"G", 1ull << 30}};
  return scaled(text, units);
}

std::optional<std::chrono::seconds> parseDuration(const std::string& text) {
  // Here m is minutes: '2m' is 120 seconds and '1d' is 86400.
  static const std::pair<const char*, std::uint64_t> units[] = {
      {"", 1}, {"s", 1}, {"m", 60}, {"h", 3600}, {"d", 86400}};
  const auto s = scaled(text, units);
  // Any duration over 366 days is refused here, so --keep-copies and --queue-wait, which set no
  // upper bound of their own, stop at 366 days.
  if (!s || *s > 366ull * 86400) return std::nullopt;
  return std::chrono::seconds(*s);
}

bool isLoopback(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Result<Options, OptionProblem> parseOptions(const std::vector<std::string>& args) {
  using R = Result<Options, OptionProblem>;
  static const char* const known[] = {"--listen",
                                      "--offices",
                                      "--queue",
                                      "--max-upload",
                                      "--keep-copies",
                                      "--keep-max",
                                      "--io-timeout",
                                      "--head-timeout",
                                      "--body-timeout",
                                      "--queue-wait",
                                      "--document-timeout",
                                      "--max-connections",
                                      "--max-connections-per-client",
                                      "--token-file",
                                      "--drain",
                                      "--log-format"};
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    // Each argument is either --name=value or --name followed by its value as the next argument.
    // That next argument is taken as it is, even when it begins with --. A later repetition of an
    // option overwrites an earlier one.
    std::string name = args[i], value;
    // Help is returned only if no earlier argument has already failed, since errors return at
    // once.
    if (name == "-h" || name == "--help") return R::failure(OptionProblem::Help, "");
    const size_t eq = name.find('=');
    if (name.rfind("--", 0) != 0) return R::failure(OptionProblem::Wrong, "unexpected argument " + name);
    if (eq != std::string::npos) name.resize(eq);
    if (std::find(std::begin(known), std::end(known), name) == std::end(known))
      return R::failure(OptionProblem::Wrong, "unknown option " + name);
    if (eq != std::string::npos) {
      value = args[i].substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) return R::failure(OptionProblem::Wrong, name + " needs a value");
      value = args[++i];
    }
    const auto wrong = [&](const std::string& what) {
      return R::failure(OptionProblem::Wrong, name + " needs " + what + ", not '" + value + "'");
    };
    // The range is checked before narrowing to unsigned, so a huge value cannot wrap into range.
    const auto count = [&](unsigned low, unsigned high, unsigned& into) {
      const auto n = number(value);
      if (!n || *n < low || *n > high) return false;
      into = static_cast<unsigned>(*n);
      return true;
    };
    if (name == "--listen") {
      // host:port; an IPv6 address in brackets.
      const size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0) return wrong("HOST:PORT");
      std::string host = value.substr(0, colon);
      if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
      const auto port = number(std::string_view(value).substr(colon + 1));
      if (!port || *port > 65535) return wrong("HOST:PORT with a port from 0 to 65535");
      o.host = host;
      o.port = static_cast<int>(*port);
    } else if (name == "--offices") {
      const auto n = number(value);
      if (!n || *n < 1 || *n > 64) return wrong("a number of offices from 1 to 64");
      o.offices = static_cast<unsigned>(*n);
    } else if (name == "--queue") {
      const auto n = number(value);
      // 0 is allowed: with no queue, a request finds an office free or is refused at once.
      if (!n || *n > 10000) return wrong("a number of waiting requests from 0 to 10000");
      o.queue = static_cast<unsigned>(*n);
    } else if (name == "--max-upload") {
      const auto n = parseSize(value);
      if (!n || *n < 1) return wrong("a size such as 64MB");
      o.maxUpload = *n;
    } else if (name == "--keep-copies") {
      const auto d = parseDuration(value);
      // 0 keeps nothing: every answer carries its files itself.
      if (!d) return wrong("a time such as 1h, 30m or 2s, or 0");
      o.keepCopies = *d;
    } else if (name == "--io-timeout") {
      const auto d = parseDuration(value);
      if (!d || d->count() < 1 || d->count() > 3600) return wrong("a time from 1s to 1h");
      o.ioTimeout = *d;
    } else if (name == "--head-timeout") {
      const auto d = parseDuration(value);
      if (!d || d->count() < 1 || d->count() > 600) return wrong("a time from 1s to 10m");
      o.headTimeout = *d;
    } else if (name == "--body-timeout") {
      const auto d = parseDuration(value);
      if (!d || d->count() < 1 || d->count() > 3600) return wrong("a time from 1s to 1h");
      o.bodyTimeout = *d;
    } else if (name == "--max-connections") {
      if (!count(1, 900, o.maxConnections)) return wrong("a number of connections from 1 to 900");
    } else if (name == "--max-connections-per-client") {
      if (!count(1, 900, o.maxPerClient)) return wrong("a number of connections from 1 to 900");
    } else if (name == "--keep-max") {
      const auto n = parseSize(value);
      if (!n) return wrong("a size such as 1GB, or 0 for no cap");
      o.keepMax = *n;
    } else if (name == "--queue-wait") {
      const auto d = parseDuration(value);
      if (!d || d->count() < 1) return wrong("a time such as 2m");
      o.queueWait = *d;
    } else if (name == "--document-timeout") {
      const auto d = parseDuration(value);
      if (!d || d->count() < 1 || d->count() > 600) return wrong("a time from 1s to 10m");
      o.documentTimeout = *d;
    } else if (name == "--drain") {
      const auto d = parseDuration(value);
      // Unlike the other timeouts, 0 is accepted here, and main then stops without the readiness
      // wait.
      if (!d || d->count() > 600) return wrong("a time from 0s to 10m");
      o.drain = *d;
    } else if (name == "--log-format") {
      if (value != "json" && value != "text") return wrong("json or text");
      o.logText = value == "text";
    } else if (name == "--token-file") {
      // An empty value, as from '--token-file=', is refused; main reads the file itself later.
      if (value.empty()) return wrong("a file");
      o.tokenFile = value;
    }
  }
  // Checked after every argument, so --listen and --token-file may come in any order; without
  // --listen the check applies to Options' own default host.
  if (!isLoopback(o.host) && o.tokenFile.empty())
    return R::failure(OptionProblem::Wrong,
                      "--listen " + o.host + " is reachable from other machines: give --token-file as well");
  // --offices cannot set 0, so 0 here is Options' initial value; hardware_concurrency may itself
  // return 0, hence the floor of one.
  if (o.offices == 0) o.offices = std::max(1u, std::thread::hardware_concurrency());
  return o;
}

std::string usageText() {
  // The defaults named here are written out by hand, not read from Options. main prints this to
  // standard output for --help, and to standard error after a parse error before exiting with 64.
  return "usage: prodex-server [options]\n"
         "  Validates proposals sent over HTTP with offices kept running (docs/server.md).\n"
         "  --listen HOST:PORT   where to listen (default 127.0.0.1:8080; port 0: any free one);\n"
         "                       an address other than loopback needs --token-file\n"
         "  --offices N          offices kept running (default: one per core)\n"
         "  --queue N            requests that may wait for an office (default 16); more get 503\n"
         "  --max-upload SIZE    the largest document taken (default 64MB)\n"
         "  --keep-copies TIME   how long results stay to be downloaded (default 1h); 0 keeps\n"
         "                       nothing: the files come in the answer itself\n"
         "  --token-file FILE    requests must carry 'Authorization: Bearer' with the token in FILE\n"
         "  --keep-max SIZE      the most disk kept results take; the oldest go first\n"
         "                       (default 1GB; 0: no cap)\n"
         "  --io-timeout TIME    a client silent this long is dropped (default 20s)\n"
         "  --head-timeout TIME  the request line and headers must come within this (default 10s)\n"
         "  --body-timeout TIME  the whole body must come within this (default 2m)\n"
         "  --max-connections N  connections open at once (default 256); more get 503\n"
         "  --max-connections-per-client N  from one address (default 32); behind a\n"
         "                       balancer give it --max-connections' number\n"
         "  --queue-wait TIME    the longest a request waits for an office (default 2m)\n"
         "  --document-timeout TIME  the longest one document may take; the office is then\n"
         "                       killed and replaced (default 45s)\n"
         "  --drain TIME         on SIGTERM, /readyz answers 503 this long while requests are\n"
         "                       still served, then the service stops listening and finishes\n"
         "                       what it holds (default 0s)\n"
         "  --log-format FORMAT  a line per request and office event on standard error:\n"
         "                       json (default) or text\n"
         "  -h, --help           this help\n";
}

}  // namespace prodex::server
