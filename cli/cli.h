// The command-line tool: argument handling, the run over the files, the
// report on standard output. Kept apart from main() so tests can drive it.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "catalogues/language.h"
#include "cli/exit_status.h"

namespace prodex {

class OfficeWordProcessor;

struct CliStreams {
  std::ostream& out;
  std::ostream& err;
  bool progress = false;  // a line per file on err (err is a terminal)
};

// Runs prodex-check with its arguments (without the program name). office
// makes the word processor when the first file needs it.
int runCheck(const std::vector<std::string>& args, CliStreams streams,
             const std::function<std::unique_ptr<OfficeWordProcessor>()>& office);

// The help, in English or (language 1) in Russian.
std::string usageText(Language language = Language::English);

}  // namespace prodex
