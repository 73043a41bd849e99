// A run made by a prodex-server (or a balancer in front of several) instead
// of a local office, for prodex-check --server and the window. It gives back the RunResult
// a local run would give, so that everything printed comes from the same
// code; the copy and the validation mark are written here, by the same safe
// writing as a local run.
#pragma once

#include <string>

#include "engine/run_result.h"
#include "word/result.h"

namespace prodex {

struct ServerAccess {
  std::string url;    // http://host:port, with a path before /v1 when a balancer wants one
  std::string token;  // "" when the service needs none
};

// Validates path through the service. The copy goes where a local run puts
// it; the mark, when the service says it is due and options.markFile asks
// for it, goes into path only if path still holds the bytes that were sent.
// Under markFile false path is never opened for writing. A service that is
// busy (503 with Retry-After) is waited for and asked again, a bounded
// number of times; any other failure is this file's, with the service's
// reason.
RunResult runThroughServer(const ServerAccess& server, const RunOptions& options, const std::string& path);

enum class TokenProblem { None, Unreadable, Empty };
using TokenResult = Result<std::string, TokenProblem>;

// The token on the first line of file, or why there is none.
TokenResult readTokenFile(const std::string& file);

}  // namespace prodex
