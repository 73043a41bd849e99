// prodex-server's command line, read without the office so that it is
// tested on its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "word/result.h"

namespace prodex::server {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;       // 0: any free port, printed when listening
  unsigned offices = 0;  // 0: one per core
  std::uint64_t maxUpload = 64ull << 20;
  std::chrono::seconds keepCopies{3600};
  std::string tokenFile;
  // Requests that may wait for an office beyond those being served; more
  // are told to come back later.
  unsigned queue = 16;
  // A client silent this long while sending or receiving is dropped.
  std::chrono::seconds ioTimeout{20};
  // The request line and headers must have come within this, all of them;
  // the body within bodyTimeout.
  std::chrono::seconds headTimeout{10};
  std::chrono::seconds bodyTimeout{120};
  // Connections open at once, in all and from one client address; more
  // are answered 503. Behind a balancer every connection comes from its
  // address: give both the same number there.
  unsigned maxConnections = 256;
  unsigned maxPerClient = 32;
  // The most disk the kept results may take; the oldest go first. 0: no cap.
  std::uint64_t keepMax = 1ull << 30;
  // The longest a request waits for a free office.
  std::chrono::seconds queueWait{120};
  // The longest one document may keep an office busy before the office is
  // killed and replaced.
  std::chrono::seconds documentTimeout{45};
  // After SIGTERM: how long /readyz answers 503 while requests are still
  // taken, so that a balancer's health check sees the replica leave before
  // it stops listening. Requests in flight then finish either way.
  std::chrono::seconds drain{0};
  // Each request's line on standard error: JSON, or text for a person.
  bool logText = false;
};

// "64MB", "512KB", "1GB", "1048576" (bytes); nullopt when not a size.
std::optional<std::uint64_t> parseSize(const std::string& text);
// "1h", "30m", "2s", "1d", "90" (seconds); nullopt when not a duration.
std::optional<std::chrono::seconds> parseDuration(const std::string& text);
// Whether host names this machine's loopback.
bool isLoopback(const std::string& host);

enum class OptionProblem { None, Help, Wrong };

// The options; Help for --help, Wrong with why (one line).
Result<Options, OptionProblem> parseOptions(const std::vector<std::string>& args);

std::string usageText();

}  // namespace prodex::server
