// prodex-check run as a separate process, as users and scripts run it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/office/office_fixture.h"

namespace prodex::test {

struct CheckRun {
  int status = -1;  // exit status, -1 when killed
  std::string out, err;
  int pid = 0;
};

struct SpawnLimits {
  long long fileSize = -1;  // RLIMIT_FSIZE for the program and the office it starts; -1 none
  std::string tmpdir;       // TMPDIR for the program; "" keeps ours
};

std::string slurp(const std::filesystem::path& p);
// Starts prodex-check without a shell, its output into the two files; the
// caller waits. -1 when it cannot be started.
int spawnCheck(const std::vector<std::string>& args, const std::filesystem::path& out, const std::filesystem::path& err,
               const SpawnLimits& limits = {});
// Offices started by the prodex-check process pid that still run, and their pids.
std::vector<int> officePidsOf(int pid);
inline int officesOf(int pid) {
  return static_cast<int>(officePidsOf(pid).size());
}
std::set<std::string> listing(const std::filesystem::path& folder);
int lines(const std::string& s);
// What tools/check_json_lines.py finds wrong with a --json output against
// docs/prodex-check.schema.json; "" when nothing.
std::string jsonSchemaProblems(const std::string& out);

class CheckProcessTest : public OfficeTest {
 protected:
  CheckRun check(const std::vector<std::string>& args, const SpawnLimits& limits = {});
  // Waits for a started run; the office must not outlive it.
  CheckRun finish(int pid, bool officeGoneAtOnce = true);
  std::filesystem::path outPath() const;
  std::filesystem::path errPath() const;
};

}  // namespace prodex::test
