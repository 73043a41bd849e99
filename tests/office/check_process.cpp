/*
 * Runs prodex-check as a child process and gathers what it leaves behind. spawnCheck builds the
 * argument list and an environment with an optional TMPDIR, sends standard output and error into
 * files, caps file size in the child and returns the pid. finish waits for it, reads and deletes
 * both files and by default expects no office tagged with that pid to remain. check joins the two
 * and holds any --json output to the schema through an external checker.
 */
#include "tests/office/check_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace prodex::test {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int spawnCheck(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
               const SpawnLimits& limits) {
  std::vector<std::string> all = {PRODEX_CHECK_BIN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // O_CLOEXEC keeps these descriptors out of the started program; dup2 in the child makes copies
  // on 1 and 2 without the flag.
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (limits.tmpdir.empty() || std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  if (!limits.tmpdir.empty()) env.push_back("TMPDIR=" + limits.tmpdir);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    if (limits.fileSize >= 0) {
      // Soft and hard limits are both set, and exec'd children such as the office inherit them.
      const rlimit lim{static_cast<rlim_t>(limits.fileSize), static_cast<rlim_t>(limits.fileSize)};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(outFd);
  ::close(errFd);
  // A failed fork gives -1, like the header's "cannot be started".
  return pid > 0 ? pid : -1;
}

std::vector<int> officePidsOf(int pid) {
  std::vector<int> pids;
  // For pid 123 this is "pipe,name=prodex-123-"; the trailing dash keeps pid 12 from matching it.
  const std::string mine = "pipe,name=prodex-" + std::to_string(pid) + "-";
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string cmdline = slurp(entry.path() / "cmdline");
    // Arguments in /proc cmdline are NUL-separated; spaces let one find span them all.
    for (char& c : cmdline)
      if (c == '\0') c = ' ';
    if (cmdline.find("soffice.bin") != std::string::npos && cmdline.find(mine) != std::string::npos)
      pids.push_back(std::atoi(entry.path().filename().c_str()));
  }
  return pids;
}

std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

int lines(const std::string& s) {
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

fs::path CheckProcessTest::outPath() const {
  // The file sits beside folder_, e.g. /tmp/t1.out for /tmp/t1, so listing(folder_) never shows
  // it.
  return folder_.parent_path() / (folder_.filename().string() + ".out");
}
fs::path CheckProcessTest::errPath() const {
  return folder_.parent_path() / (folder_.filename().string() + ".err");
}

CheckRun CheckProcessTest::finish(int pid, bool officeGoneAtOnce) {
  CheckRun r;
  r.pid = pid;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A run ended by a signal gets -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(outPath());
  r.err = slurp(errPath());
  fs::remove(outPath());
  fs::remove(errPath());
  if (officeGoneAtOnce) {
    EXPECT_EQ(officesOf(pid), 0) << "an office outlived prodex-check";
  }
  return r;
}

std::string jsonSchemaProblems(const std::string& out) {
  const fs::path file = fs::temp_directory_path() / ("prodex-json-" + std::to_string(::getpid()) + ".txt");
  const fs::path said = file.string() + ".problems";
  std::ofstream(file, std::ios::binary) << out;
  const std::string command = std::string("'") + PRODEX_JSON_CHECKER + "' '" + PRODEX_JSON_SCHEMA + "' '" +
                              file.string() + "' >'" + said.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::string problems = slurp(said);
  // A failing status with no output means the checker itself did not run.
  if (status != 0 && problems.empty()) problems = "the schema checker failed to run: " + command;
  fs::remove(file);
  fs::remove(said);
  return status == 0 ? std::string() : problems;
}

CheckRun CheckProcessTest::check(const std::vector<std::string>& args, const SpawnLimits& limits) {
  const int pid = spawnCheck(args, outPath(), errPath(), limits);
  EXPECT_GT(pid, 0);
  CheckRun r = finish(pid);
  // Every --json output of the tests is held to the documented schema.
  const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
  // Status 64 is a usage error, which writes nothing on standard output to check.
  if (json && r.status != 64) {
    EXPECT_EQ(jsonSchemaProblems(r.out), "") << r.out;
  }
  return r;
}

}  // namespace prodex::test
