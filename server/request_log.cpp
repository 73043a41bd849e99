/*
 * Formats the service's log lines and writes them to standard error. Each request's RequestRecord
 * carries a route made by routeOf and an id made by requestIdFrom. request turns it into a line
 * with requestLine at the current time, and office does the same for office events with
 * officeLine. Both go to write, which holds a mutex for the whole line. The rendering methods are
 * const and take the time as an argument, so one record and one time always give the same line.
 */
#include "server/request_log.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "report/json_text.h"
#include "server/result_store.h"

namespace prodex::server {
namespace {

// UTC to the millisecond: "2026-12-13T10:42:07.123Z".
std::string timeText(std::chrono::system_clock::time_point at) {
  // Milliseconds since the epoch are split into whole seconds for gmtime_r and a remainder for the
  // fraction: 1500 ms gives second 1 and ".500".
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

// Seconds to the tenth of a millisecond, locale-independent.
std::string secondsText(double s) {
  char text[32];
  // Fixed notation with four decimals in every locale: 1.5 is written "1.5000".
  const auto end = std::to_chars(text, text + sizeof text, s, std::chars_format::fixed, 4).ptr;
  return std::string(text, end);
}

bool idCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("-_.:@/+=").find(c) != std::string_view::npos;
}

}  // namespace

std::string requestIdFrom(const std::string& given) {
  // A given id is kept only if it has 1 to 64 characters and each one passes idCharacter; "abc 1"
  // has a blank and is replaced.
  bool fits = !given.empty() && given.size() <= 64;
  for (char c : given) fits = fits && idCharacter(c);
  if (fits) return given;
  // 16 random bytes give a 32-character hex id.
  const auto made = randomHex(16);
  // Without /dev/urandom the id still tells requests apart in the log.
  static std::atomic<unsigned long> counter{0};
  // The counter is atomic and shared by all threads, so the fallback ids "r1", "r2" and so on are
  // distinct within one process.
  return made ? *made : "r" + std::to_string(++counter);
}

std::string routeOf(const std::string& path) {
  static const char* const fixed[] = {"/", "/v1/validate", "/healthz", "/readyz", "/metrics"};
  for (const char* f : fixed)
    if (path == f) return f;
  const std::string results = "/v1/results/";
  // Any path under /v1/results/ is grouped by its ending alone, so the id never reaches the log:
  // "/v1/results/ab/copy" gives "/v1/results/{id}/copy".
  if (path.rfind(results, 0) == 0) {
    if (path.size() > 5 && path.compare(path.size() - 5, 5, "/copy") == 0) return "/v1/results/{id}/copy";
    if (path.size() > 7 && path.compare(path.size() - 7, 7, "/marked") == 0) return "/v1/results/{id}/marked";
    return "/v1/results/other";
  }
  return "other";
}

std::string RequestLog::requestLine(const RequestRecord& r, std::chrono::system_clock::time_point at) const {
  // An absent optional is written null in both formats; a present value goes through the formatter
  // it is given.
  const auto optional = [](const auto& v, auto text) { return v ? text(*v) : std::string("null"); };
  const auto seconds = [](double s) { return secondsText(s); };
  const auto integer = [](auto n) { return std::to_string(n); };
  if (format_ == LogFormat::Text) {
    const auto orDash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    // Blanks in the verdict become underscores so each text field stays one blank-separated word:
    // "a b" is written "a_b".
    std::string verdict = r.verdict;
    for (char& c : verdict)
      if (c == ' ') c = '_';
    return timeText(at) + " " + r.id + " " + r.method + " " + r.route + " " + std::to_string(r.status) + " " +
           orDash(verdict) + " errors=" + optional(r.errors, integer) + " warnings=" + optional(r.warnings, integer) +
           " in=" + std::to_string(r.bytesIn) + " out=" + std::to_string(r.bytesOut) +
           " queue=" + optional(r.queueSeconds, seconds) + " office_time=" + optional(r.officeSeconds, seconds) +
           " office=" + optional(r.office, integer) + " seconds=" + secondsText(r.seconds) +
           " client=" + orDash(r.client);
  }
  // Strings go through jsonString; numbers and null are written bare, and an empty verdict becomes
  // null.
  return "{\"time\":\"" + timeText(at) + "\",\"id\":" + jsonString(r.id) + ",\"method\":" + jsonString(r.method) +
         ",\"route\":" + jsonString(r.route) + ",\"status\":" + std::to_string(r.status) +
         ",\"verdict\":" + (r.verdict.empty() ? std::string("null") : jsonString(r.verdict)) +
         ",\"errors\":" + optional(r.errors, integer) + ",\"warnings\":" + optional(r.warnings, integer) +
         ",\"bytes_in\":" + std::to_string(r.bytesIn) + ",\"bytes_out\":" + std::to_string(r.bytesOut) +
         ",\"queue_seconds\":" + optional(r.queueSeconds, seconds) +
         ",\"office_seconds\":" + optional(r.officeSeconds, seconds) + ",\"office\":" + optional(r.office, integer) +
         ",\"seconds\":" + secondsText(r.seconds) + ",\"client\":" + jsonString(r.client) + "}";
}

std::string RequestLog::officeLine(unsigned number, const std::string& event, const std::string& reason,
                                   std::chrono::system_clock::time_point at) const {
  if (format_ == LogFormat::Text)
    return timeText(at) + " office " + std::to_string(number) + " " + event + (reason.empty() ? "" : ": " + reason);
  return "{\"time\":\"" + timeText(at) + "\",\"office\":" + std::to_string(number) + ",\"event\":" + jsonString(event) +
         ",\"reason\":" + (reason.empty() ? std::string("null") : jsonString(reason)) + "}";
}

void RequestLog::request(const RequestRecord& r) {
  write(requestLine(r, std::chrono::system_clock::now()));
}

void RequestLog::office(unsigned number, const std::string& event, const std::string& reason) {
  write(officeLine(number, event, reason, std::chrono::system_clock::now()));
}

// One write per line, so that lines of threads side by side never mix.
void RequestLog::write(const std::string& line) {
  const std::string whole = line + "\n";
  // The lock is held across the whole loop, so a line split over several partial writes is never
  // interleaved with another thread's line.
  std::lock_guard lock(mutex_);
  for (size_t at = 0; at < whole.size();) {
    // write may take fewer bytes than asked for; the loop resumes from where it stopped.
    const ssize_t n = ::write(STDERR_FILENO, whole.data() + at, whole.size() - at);
    if (n <= 0) return;  // standard error is gone: the service goes on without its log
    at += static_cast<size_t>(n);
  }
}

}  // namespace prodex::server
