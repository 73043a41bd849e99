#include "server/request_head.h"

#include <algorithm>
#include <string>

namespace prodex::server {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// A header name's characters (a token): no blank, no separator.
bool tokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether the digits name more than limit; digits only, checked by the caller.
bool beyond(std::string_view digits, std::uint64_t limit) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  const std::string l = std::to_string(limit);
  return digits.size() != l.size() ? digits.size() > l.size() : digits > std::string_view(l);
}

}  // namespace

size_t headEnd(std::string_view received) {
  // Lines end in CRLF; a bare LF is taken as well, as the parser after us does.
  for (size_t i = received.find('\n'); i != std::string_view::npos; i = received.find('\n', i + 1)) {
    if (i + 1 < received.size() && received[i + 1] == '\n') return i + 2;
    if (i + 2 < received.size() && received[i + 1] == '\r' && received[i + 2] == '\n') return i + 3;
  }
  return 0;
}

Result<void, HeadProblem> checkHead(std::string_view head, std::uint64_t maxBody) {
  using R = Result<void, HeadProblem>;
  size_t lengths = 0, codings = 0;
  std::string_view length, coding;
  bool first = true;
  while (!head.empty()) {
    const size_t eol = head.find('\n');
    std::string_view line = head.substr(0, eol);
    head.remove_prefix(eol == std::string_view::npos ? head.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      if (line.empty() || line.front() == ' ' || line.find(' ') == std::string_view::npos)
        return R::failure(HeadProblem::Malformed, "the request line is not one");
      continue;
    }
    if (line.empty()) break;
    // A name is a token: a folded line (one that starts with a blank and
    // continues the header above) or a blank before the colon, read one
    // way here and another behind a balancer, has none.
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos ||
        !std::all_of(line.begin(), line.begin() + static_cast<long>(colon), tokenChar))
      return R::failure(HeadProblem::Malformed, "a header has no proper name");
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (sameName(name, "Content-Length")) {
      ++lengths;
      length = value;
    } else if (sameName(name, "Transfer-Encoding")) {
      ++codings;
      coding = value;
    }
  }
  if (first) return R::failure(HeadProblem::Malformed, "the request line is not one");
  if (lengths > 1) return R::failure(HeadProblem::Ambiguous, "the request gives its length more than once");
  if (lengths == 1 && codings > 0)
    return R::failure(HeadProblem::Ambiguous, "the request gives both a length and a transfer coding");
  if (codings > 1 || (codings == 1 && !sameName(coding, "chunked")))
    return R::failure(HeadProblem::Ambiguous, "the only transfer coding taken is a single chunked");
  if (lengths == 1) {
    if (length.empty() || !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return R::failure(HeadProblem::Ambiguous, "the request's length is not one number");
    if (beyond(length, maxBody))
      return R::failure(HeadProblem::TooLarge, "the document is larger than " + std::to_string(maxBody) + " bytes");
  }
  return {};
}

int statusOf(HeadProblem problem) {
  switch (problem) {
    case HeadProblem::None: return 200;
    case HeadProblem::Malformed:
    case HeadProblem::Ambiguous: return 400;
    case HeadProblem::TooLarge: return 413;
  }
  return 400;
}

}  // namespace prodex::server
