#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "cli/cli.h"
#include "word/libreoffice/office.h"

int main(int argc, char** argv) {
  // A write over the file size limit fails and is reported, not fatal.
  ::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  prodex::CliStreams streams{std::cout, std::cerr, ::isatty(2) == 1};
  return prodex::runCheck(args, streams, [] { return prodex::makeOfficeProcessor(); });
}
