// The exit status of a call over several files, as scripts read it: the
// most serious trouble of any file wins, 2 before 3 before 1 before 0, and a
// copy or mark not written outranks the errors of its own file.
#include "cli/exit_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prodex {
namespace {

// What became of one file.
enum class File { Clean, Errors, NotWritten, NotWrittenWithErrors, NotValidated };

int statusOf(File f) {
  switch (f) {
    case File::Clean: return validatedFileStatus(true, false);
    case File::Errors: return validatedFileStatus(true, true);
    case File::NotWritten: return validatedFileStatus(false, false);
    case File::NotWrittenWithErrors: return validatedFileStatus(false, true);
    case File::NotValidated: return kExitNotChecked;
  }
  return -1;
}

const char* const kNames[] = {"clean", "errors", "not written", "not written with errors", "not validated"};

TEST(ExitStatus, TheMostSeriousTroubleOfAnyFileWins) {
  using enum File;
  const struct {
    std::vector<File> files;
    int status;
  } cases[] = {
      {{}, 0},
      {{Clean}, 0},
      {{Errors}, 1},
      {{NotWritten}, 3},
      {{NotWrittenWithErrors}, 3},
      {{NotValidated}, 2},
      {{Clean, Errors}, 1},
      {{Errors, Clean}, 1},
      {{Errors, NotWritten}, 3},
      {{NotWritten, Errors}, 3},
      {{NotWritten, NotValidated}, 2},
      {{NotValidated, NotWritten}, 2},
      {{Errors, NotValidated}, 2},
      {{NotValidated, Errors}, 2},
      {{Clean, NotWrittenWithErrors, Errors}, 3},
      {{Errors, NotWritten, NotValidated, Clean}, 2},
  };
  for (const auto& c : cases) {
    int status = kExitClean;
    std::string files;
    for (const File f : c.files) {
      status = worseStatus(status, statusOf(f));
      files += std::string(kNames[static_cast<int>(f)]) + "; ";
    }
    EXPECT_EQ(status, c.status) << files;
  }
}

}  // namespace
}  // namespace prodex
