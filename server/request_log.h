// What the service tells its operator on standard error: one line per
// request and one per office event, as JSON (for a log collector) or as
// text (for a person). Never the document's text, its name or a token.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace prodex::server {

enum class LogFormat { Json, Text };

// One request as the operator sees it.
struct RequestRecord {
  std::string id;
  std::string method;
  std::string route;  // the route's pattern, never the path as sent
  int status = 0;
  std::string verdict;  // "" when nothing was validated
  std::optional<int> errors, warnings;
  std::uint64_t bytesIn = 0, bytesOut = 0;
  std::optional<double> queueSeconds, officeSeconds;
  std::optional<unsigned> office;
  std::string client;
  double seconds = 0;
};

// The request's id: the client's X-Request-Id when it is 1 to 64 letters,
// digits and "-_.:@/+=", otherwise a new one.
std::string requestIdFrom(const std::string& given);

// The route a path was served by, as a pattern: "/v1/results/{id}/copy".
std::string routeOf(const std::string& path);

class RequestLog {
 public:
  explicit RequestLog(LogFormat format) : format_(format) {}
  void request(const RequestRecord& r);
  // An office's start, failure, crash, hang or replacement, with its reason.
  void office(unsigned number, const std::string& event, const std::string& reason);
  // The line as written, without its newline (for tests).
  std::string requestLine(const RequestRecord& r, std::chrono::system_clock::time_point at) const;
  std::string officeLine(unsigned number, const std::string& event, const std::string& reason,
                         std::chrono::system_clock::time_point at) const;

 private:
  void write(const std::string& line);
  const LogFormat format_;
  std::mutex mutex_;
};

}  // namespace prodex::server
