// A request's line and headers as they came off the wire, judged before any
// worker sees them: whether they are complete, and whether they say one
// thing about the body. Two readings of the same bytes (ours and a
// balancer's) must never disagree on where a request ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "word/result.h"

namespace prodex::server {

// Where the head ends (the byte after its blank line) in what has arrived;
// 0 while it has not ended.
size_t headEnd(std::string_view received);

enum class HeadProblem {
  None,
  Malformed,  // 400: no request line, a folded or nameless header
  Ambiguous,  // 400: more than one length, or a length with a transfer coding
  TooLarge,   // 413: a body announced larger than the limit
};

// The head (up to headEnd); refused with why when a body limit of maxBody
// bytes or the framing rules say so.
Result<void, HeadProblem> checkHead(std::string_view head, std::uint64_t maxBody);

// The HTTP status a problem is answered with.
int statusOf(HeadProblem problem);

}  // namespace prodex::server
