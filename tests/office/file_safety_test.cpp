// Faults injected through the real office: a full disk, kills at any
// moment, protected files and folders, things planted at the copy's name.
// After each, the proposal is byte for byte what it was or correctly
// marked, and nothing but the proposal and a whole copy is in its folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "tests/office/check_process.h"
#include "word/libreoffice/office_process.h"
#include "word/libreoffice/stored_file.h"

namespace prodex::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The id of a process that has ended: a child of ours, reaped.
long deadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A Unix socket at folder/name, bound through the folder's descriptor so
// that a long folder path does not matter.
bool makeSocket(const fs::path& folder, const std::string& name) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const bool made = dir >= 0 && s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (s >= 0) ::close(s);
  if (dir >= 0) ::close(dir);
  return made;
}

fs::file_type typeAt(const fs::path& p) {
  return fs::symlink_status(p).type();
}

// The ids the next processes on this machine will likely get, from the
// last one given.
std::vector<long> nextPids(int count) {
  long last = ::getpid();
  std::ifstream("/proc/sys/kernel/ns_last_pid") >> last;
  long max = 32768;
  std::ifstream("/proc/sys/kernel/pid_max") >> max;
  // Past the last id, the kernel starts again at 300.
  std::vector<long> pids;
  for (long pid = last; static_cast<int>(pids.size()) < count && count < max - 300;) {
    pid = pid + 1 < max ? pid + 1 : 300;
    pids.push_back(pid);
  }
  return pids;
}

class FileSafetyTest : public CheckProcessTest {
 protected:
  void TearDown() override {
    for (const fs::path& m : mounts_) ::umount2(m.c_str(), MNT_DETACH);
    CheckProcessTest::TearDown();
  }

  // A small file system of its own at folder/name, when we may mount one.
  bool mountTmpfs(const std::string& name, size_t bytes) {
    const fs::path at = folder_ / name;
    fs::create_directories(at);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounts_.push_back(at);
    return true;
  }

  // Every file given validates as ready in one run (a marked proposal must).
  void expectReady(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), paths.begin(), paths.end());
    const CheckRun r = check(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out), static_cast<int>(paths.size()) + 1);  // and the summary
    size_t ready = 0;
    for (size_t at = 0; (at = r.out.find("\"verdict\":\"ready\"", at)) != std::string::npos; ++at) ++ready;
    EXPECT_EQ(ready, paths.size()) << r.out;
  }

  std::vector<fs::path> mounts_;
};

TEST_F(FileSafetyTest, FullDiskLeavesTheProposalAsItWas) {
  const std::string path = writeSample("full.doc");
  const std::string before = slurp(path);
  // The file size limit holds for the office we start too; a little less
  // than the proposal lets neither the mark nor the copy be written.
  const CheckRun r = check({path}, SpawnLimits{static_cast<long long>(before.size()) - 2048, ""});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(has(r.out, "READY")) << r.out;
  EXPECT_TRUE(has(r.err, "the validation mark could not be saved")) << r.err;
  EXPECT_TRUE(has(r.err, "your file is unchanged")) << r.err;
  EXPECT_TRUE(has(r.err, "the copy could not be saved")) << r.err;
  EXPECT_TRUE(slurp(path) == before) << "the proposal changed";
  EXPECT_EQ(listing(folder_), std::set<std::string>{"full.doc"});
}

TEST_F(FileSafetyTest, FullFileSystemLeavesTheProposalAsItWas) {
  const std::string sample = slurp(writeSample("sample.docx"));
  // Room for the proposal and a little more, not for a second file of its size.
  if (!mountTmpfs("small", sample.size() + sample.size() / 2)) GTEST_SKIP() << "cannot mount a file system here";
  const std::string path = file("small/full.docx");
  fs::copy_file(file("sample.docx"), path);
  const CheckRun r = check({path});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(has(r.err, "the validation mark could not be saved: disk full; your file is unchanged")) << r.err;
  EXPECT_TRUE(slurp(path) == sample) << "the proposal changed";
  EXPECT_EQ(listing(folder_ / "small"), std::set<std::string>{"full.docx"});
}

// kill -9 of the program or of its office at moments all through a run:
// the proposal is unchanged or marked whole, a copy is there whole or not
// at all, and nothing else is left beside them.
TEST_F(FileSafetyTest, KillsAtAnyMomentLoseNothing) {
  const std::string sample = slurp(writeSample("sample.doc"));
  fs::remove(file("sample.doc"));
  const struct {
    int afterMs;
    bool office;
  } kills[] = {{100, false},  {400, false}, {700, false}, {1000, false}, {1300, false},
               {1800, false}, {400, true},  {700, true},  {1000, true},  {1300, true}};
  std::vector<std::string> marked;
  int n = 0;
  for (const auto& k : kills) {
    const std::string name = "kill" + std::to_string(n++);
    SCOPED_TRACE(name + (k.office ? " office at " : " program at ") + std::to_string(k.afterMs) + " ms");
    const fs::path folder = folder_ / name;
    fs::create_directories(folder);
    const std::string path = (folder / "p.doc").string();
    { std::ofstream(path, std::ios::binary) << sample; }
    const int pid = spawnCheck({path}, outPath(), errPath());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(k.afterMs));
    if (k.office) {
      for (int office : officePidsOf(pid)) ::kill(office, SIGKILL);
    } else {
      ::kill(pid, SIGKILL);
    }
    finish(pid, false);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (officesOf(pid) > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);

    std::set<std::string> left = listing(folder);
    EXPECT_TRUE(left.count("p.doc"));
    if (left.count("p_ready.doc")) {
      const auto whole = office::storedFileIsWhole((folder / "p_ready.doc").string());
      EXPECT_TRUE(whole) << whole.detail;
      left.erase("p_ready.doc");
    }
    EXPECT_EQ(left, std::set<std::string>{"p.doc"});
    if (slurp(path) != sample) marked.push_back(path);
  }
  expectReady(marked);
}

TEST_F(FileSafetyTest, WriteProtectedProposalIsNotMarked) {
  const std::string path = writeSample("locked.doc");
  const std::string before = slurp(path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const CheckRun r = check({"--json", path});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(has(r.out, "\"mark\":\"not saved\"")) << r.out;
  EXPECT_TRUE(has(r.err, "write-protected")) << r.err;
  EXPECT_TRUE(slurp(path) == before) << "the proposal changed";
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(fs::exists(file("locked_ready.doc")));
}

// The report is printed all the same, with why there is no copy, at once.
TEST_F(FileSafetyTest, UnwritableFolderGetsTheReportAndWhy) {
  const std::string sample = slurp(writeSample("sample.doc"));
  fs::path folder;
  if (::geteuid() == 0) {
    // Permissions do not bind root: a read-only file system does.
    if (!mountTmpfs("ro", 4 << 20)) GTEST_SKIP() << "cannot mount a file system here";
    folder = folder_ / "ro";
    { std::ofstream(folder / "p.doc", std::ios::binary) << sample; }
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    folder = folder_ / "ro";
    fs::create_directories(folder);
    { std::ofstream(folder / "p.doc", std::ios::binary) << sample; }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const std::string path = (folder / "p.doc").string();
  const CheckRun r = check({path});
  if (::geteuid() != 0) fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(has(r.out, "READY")) << r.out;
  EXPECT_TRUE(has(r.err, "the copy could not be saved")) << r.err;
  EXPECT_TRUE(has(r.err, "read-only") || has(r.err, "permission denied")) << r.err;
  EXPECT_TRUE(slurp(path) == sample) << "the proposal changed";
  EXPECT_EQ(listing(folder), std::set<std::string>{"p.doc"});
}

TEST_F(FileSafetyTest, NothingAtTheCopysNameIsFollowedOrReplaced) {
  const std::string sample = slurp(writeSample("sample.doc"));
  fs::create_directories(folder_ / "elsewhere");
  { std::ofstream(folder_ / "elsewhere" / "precious.txt") << "keep me"; }
  const struct {
    const char* name;
    std::function<void(const fs::path&)> plant;
    const char* says;
  } cases[] = {
      {"link to a file", [&](const fs::path& at) { fs::create_symlink(folder_ / "elsewhere" / "precious.txt", at); },
       "a link stands"},
      {"link to nowhere", [&](const fs::path& at) { fs::create_symlink(folder_ / "elsewhere" / "new.txt", at); },
       "a link stands"},
      {"link to a folder", [&](const fs::path& at) { fs::create_symlink(folder_ / "elsewhere", at); }, "a link stands"},
      {"folder", [](const fs::path& at) { fs::create_directory(at); }, "a folder stands"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = folder_ / ("case" + std::to_string(n++));
    fs::create_directories(folder);
    { std::ofstream(folder / "p.doc", std::ios::binary) << sample; }
    c.plant(folder / "p_ready.doc");
    const CheckRun r = check({(folder / "p.doc").string()});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(has(r.err, c.says)) << r.err;
    EXPECT_EQ(slurp(folder_ / "elsewhere" / "precious.txt"), "keep me");
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere" / "new.txt"));
    EXPECT_EQ(listing(folder_ / "elsewhere"), std::set<std::string>{"precious.txt"});
    EXPECT_EQ(listing(folder), (std::set<std::string>{"p.doc", "p_ready.doc"}));
  }
}

// The copy of a file whose name holds no ".doc" keeps the file's own name
// and extension, with the verdict's word before the extension.
TEST_F(FileSafetyTest, NamesWithoutDocNeverLoseTheProposal) {
  const std::string sample = slurp(writeSample("sample.doc"));
  fs::remove(file("sample.doc"));
  const struct {
    const char* name;
    const char* copy;
  } cases[] = {
      {"proposal", "proposal_ready"},
      {"proposal.rtf", "proposal_ready.rtf"},
      {"Final.Version.ODT", "final.version_ready.odt"},
      {".proposal", ".proposal_ready"},
  };
  std::vector<std::string> args;
  for (const auto& c : cases) {
    std::ofstream(file(c.name), std::ios::binary) << sample;
    args.push_back(file(c.name));
  }
  const CheckRun r = check(args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> expected;
  std::vector<std::string> inputs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expected.insert(c.name);
    expected.insert(c.copy);
    EXPECT_TRUE(fs::exists(file(c.copy)));
    EXPECT_NE(slurp(file(c.name)), sample) << "no validation mark";
    inputs.push_back(file(c.name));
  }
  EXPECT_EQ(listing(folder_), expected);
  expectReady(inputs);  // each still the proposal, now marked
}

TEST_F(FileSafetyTest, TwoInputsWithOneCopyNameDoNotShareIt) {
  const std::string first = writeSample("P.doc");
  const std::string second = file("p.doc");
  fs::copy_file(first, second);
  const CheckRun r = check({"--json", first, second});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(lines(r.out), 3) << r.out;
  EXPECT_TRUE(has(r.out.substr(0, r.out.find('\n')), "\"verdict\":\"ready\"")) << r.out;
  EXPECT_TRUE(has(r.out.substr(r.out.find('\n')), "\"verdict\":\"not validated\"")) << r.out;
  EXPECT_EQ(lines(r.err), 2) << r.err;  // and the count of the verdicts
  EXPECT_TRUE(has(r.err, second + ": not validated: its copy would replace")) << r.err;
  EXPECT_EQ(listing(folder_), (std::set<std::string>{"P.doc", "p.doc", "p_ready.doc"}));
}

// Two paths to one file validate it once: the later path is told it is the
// same file, and a copy made in the call is never replaced through another
// path to its folder.
TEST_F(FileSafetyTest, TwoPathsToOneFileAreValidatedOnce) {
  const std::string sample = slurp(writeSample("sample.doc"));
  fs::remove(file("sample.doc"));
  const auto linkedFolder = [](const fs::path& f) { fs::create_directory_symlink(".", f / "link"); };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;  // beside P.doc in the case's folder
    const char* second;
    const char* says;  // after "not validated: "
    std::set<std::string> left;
  } cases[] = {
      {"a linked folder", linkedFolder, "link/P.doc", "the same file as", {"P.doc", "link", "p_ready.doc"}},
      {"a hard link",
       [](const fs::path& f) { fs::create_hard_link(f / "P.doc", f / "H.doc"); },
       "H.doc",
       "the same file as",
       {"P.doc", "H.doc", "p_ready.doc"}},
      {"a dot", [](const fs::path&) {}, "./P.doc", "the same file as", {"P.doc", "p_ready.doc"}},
      {"a link to the file",
       [](const fs::path& f) { fs::create_symlink("P.doc", f / "L.doc"); },
       "L.doc",
       "the same file as",
       {"P.doc", "L.doc", "p_ready.doc"}},
      {"another file whose copy takes the first's through a linked folder",
       [&](const fs::path& f) {
         linkedFolder(f);
         std::ofstream(f / "p.doc", std::ios::binary) << sample;
       },
       "link/p.doc",
       "its copy would replace",
       {"P.doc", "p.doc", "link", "p_ready.doc"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = folder_ / ("case" + std::to_string(n++));
    fs::create_directories(folder);
    const std::string first = (folder / "P.doc").string();
    { std::ofstream(first, std::ios::binary) << sample; }
    c.make(folder);
    const std::string second = (folder / c.second).string();
    const CheckRun r = check({"--json", first, second});
    EXPECT_EQ(r.status, 2) << r.err;
    ASSERT_EQ(lines(r.out), 3) << r.out;
    const std::string firstLine = r.out.substr(0, r.out.find('\n'));
    const size_t secondStart = firstLine.size() + 1;
    const std::string secondLine = r.out.substr(secondStart, r.out.find('\n', secondStart) - secondStart);
    EXPECT_TRUE(has(firstLine, "\"verdict\":\"ready\"")) << r.out;
    EXPECT_TRUE(has(secondLine, "\"verdict\":\"not validated\"")) << r.out;
    EXPECT_TRUE(has(secondLine, std::string("\"reason\":\"not validated: ") + c.says)) << r.out;
    EXPECT_EQ(lines(r.err), 2) << r.err;  // and the count of the verdicts
    const std::string told = second + ": not validated: " + c.says + " " +
                             (std::string(c.says) == "the same file as" ? first : (folder / "p_ready.doc").string());
    EXPECT_TRUE(has(r.err, told)) << r.err;
    EXPECT_EQ(listing(folder), c.left);
    EXPECT_NE(slurp(first), sample) << "not marked";
  }
}

// Only what a run of ours provably left is cleaned up: a private folder
// that carries our mark, or a socket of the exact name our offices use,
// each ours and of a process that has ended. Look-alikes stay as they are.
TEST_F(FileSafetyTest, ForeignEntriesNamedLikeOursAreLeftAlone) {
  const std::string sample = writeSample("sample.doc");
  const fs::path tmp = folder_ / "tmp";
  fs::create_directories(tmp);
  const std::string dead = std::to_string(deadPid());
  const std::string pipe = "OSL_PIPE_" + std::to_string(::getuid()) + "_prodex-" + dead + "-";
  const std::string mark = office::kPrivateFolderMarkName;
  const std::string markText(office::kPrivateFolderMarkText);
  const bool root = ::geteuid() == 0;

  // A leftover of ours: the folder of a run killed while its office ran.
  fs::copy_file(sample, file("killed.doc"));
  const int killed = spawnCheck({file("killed.doc")}, outPath(), errPath(), SpawnLimits{-1, tmp.string()});
  ASSERT_GT(killed, 0);
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (officesOf(killed) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ::kill(killed, SIGKILL);
  finish(killed, false);
  while (officesOf(killed) > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  std::set<std::string> leftovers;
  for (const auto& e : fs::directory_iterator(tmp))
    if (e.path().filename().string().rfind("prodex-office-" + std::to_string(killed) + "-", 0) == 0)
      leftovers.insert(e.path().filename().string());
  ASSERT_EQ(leftovers.size(), 1u) << "the killed run left no private folder";

  const fs::path elsewhere = folder_ / "elsewhere";
  fs::create_directories(elsewhere);
  { std::ofstream(elsewhere / mark) << markText; }
  const auto markedFolder = [&](const fs::path& at) {
    fs::create_directory(at);
    fs::permissions(at, fs::perms::owner_all);
    std::ofstream(at / mark) << markText;
  };
  const struct {
    const char* name;
    std::string entry;
    std::function<void(const fs::path&)> make;
    bool onlyAsRoot;
  } foreign[] = {
      {"a folder without our mark", "prodex-office-" + dead + "-my-reports",
       [](const fs::path& at) {
         fs::create_directory(at);
         fs::permissions(at, fs::perms::owner_all);
         std::ofstream(at / "thesis.doc") << "my thesis";
       },
       false},
      {"a folder with a mark of other text", "prodex-office-" + dead + "-forged",
       [&](const fs::path& at) {
         fs::create_directory(at);
         fs::permissions(at, fs::perms::owner_all);
         std::ofstream(at / mark) << "something else";
       },
       false},
      {"a regular file", "prodex-office-" + dead + "-notes", [](const fs::path& at) { std::ofstream(at) << "notes"; },
       false},
      {"a link to a marked folder", "prodex-office-" + dead + "-link",
       [&](const fs::path& at) { fs::create_directory_symlink(elsewhere, at); }, false},
      {"a marked folder of another user", "prodex-office-" + dead + "-theirs",
       [&](const fs::path& at) {
         markedFolder(at);
         ASSERT_EQ(::lchown((at / mark).c_str(), 65534, 65534), 0);
         ASSERT_EQ(::lchown(at.c_str(), 65534, 65534), 0);
       },
       true},
      {"a socket not named as ours", pipe + "my-notes",
       [&](const fs::path& at) { ASSERT_TRUE(makeSocket(tmp, at.filename())); }, false},
      {"a file named as our socket", pipe + "0badc0de-1", [](const fs::path& at) { std::ofstream(at) << "notes"; },
       false},
      {"a socket of another user", pipe + "0badc0de-2",
       [&](const fs::path& at) {
         ASSERT_TRUE(makeSocket(tmp, at.filename()));
         ASSERT_EQ(::lchown(at.c_str(), 65534, 65534), 0);
       },
       true},
  };
  std::set<std::string> kept;
  for (const auto& f : foreign) {
    if (f.onlyAsRoot && !root) continue;
    SCOPED_TRACE(f.name);
    f.make(tmp / f.entry);
    kept.insert(f.entry);
  }
  // At the names a remover of ours once moved our folder to, for the
  // processes to come: another user's folders, each holding a file and
  // our mark, and links to a folder of the user's; at the first name ours
  // are renamed to now, another user's empty folder (or a link). Another
  // user's profile at the name of the profile we keep. None is entered,
  // emptied, removed, replaced or taken for ours.
  const fs::path linkedTo = folder_ / "linked-to";
  fs::create_directories(linkedTo);
  { std::ofstream(linkedTo / "mine.txt") << "mine"; }
  std::vector<fs::path> theirFolders, theirEmptyFolders;
  for (const long pid : nextPids(4000)) {
    const std::string name = "prodex-office-" + std::to_string(pid) + "-removing";
    const std::string taken = name + "-1";
    if (root) {
      fs::create_directory(tmp / taken);
      ASSERT_EQ(::lchown((tmp / taken).c_str(), 65534, 65534), 0);
      theirEmptyFolders.push_back(tmp / taken);
    } else {
      fs::create_directory_symlink(linkedTo, tmp / taken);
    }
    kept.insert(taken);
    if (root && pid % 2 == 0) {
      markedFolder(tmp / name);
      { std::ofstream(tmp / name / "theirs.txt") << "theirs"; }
      for (const fs::path& p : {tmp / name / "theirs.txt", tmp / name / mark, tmp / name})
        ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0);
      theirFolders.push_back(tmp / name);
    } else {
      fs::create_directory_symlink(linkedTo, tmp / name);
    }
    kept.insert(name);
  }
  const fs::path theirProfile = tmp / office::profileTemplateName();
  if (root) {
    fs::create_directories(theirProfile / "user");
    fs::permissions(theirProfile, fs::perms::owner_all);
    { std::ofstream(theirProfile / "user" / "registrymodifications.xcu") << "theirs"; }
    { std::ofstream(theirProfile / "user" / "theirs.txt") << "theirs"; }
    { std::ofstream(theirProfile / mark) << markText; }
    for (const auto& e : fs::recursive_directory_iterator(theirProfile))
      ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::lchown(theirProfile.c_str(), 65534, 65534), 0);
    kept.insert(theirProfile.filename());
  }
  // Leftovers of ours too: an office's socket, and a marked folder.
  ASSERT_TRUE(makeSocket(tmp, pipe + "0badc0de-3"));
  leftovers.insert(pipe + "0badc0de-3");
  markedFolder(tmp / ("prodex-office-" + dead + "-Ab12Cd"));
  leftovers.insert("prodex-office-" + dead + "-Ab12Cd");

  std::map<std::string, fs::file_type> types;
  for (const std::string& name : kept) types[name] = typeAt(tmp / name);
  // While its office runs, its profile is none made from another user's.
  const int running = spawnCheck({file("sample.doc")}, outPath(), errPath(), SpawnLimits{-1, tmp.string()});
  ASSERT_GT(running, 0);
  const auto started = std::chrono::steady_clock::now() + 60s;
  while (officesOf(running) == 0 && ::kill(running, 0) == 0 && std::chrono::steady_clock::now() < started)
    std::this_thread::sleep_for(10ms);
  for (const auto& e : fs::directory_iterator(tmp)) {
    if (e.path().filename().string().rfind("prodex-office-" + std::to_string(running) + "-", 0) == 0) {
      EXPECT_FALSE(fs::exists(e.path() / "profile" / "user" / "theirs.txt")) << "another user's profile was used";
    }
  }
  const CheckRun r = finish(running);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& name : kept) {
    SCOPED_TRACE(name);
    EXPECT_EQ(typeAt(tmp / name), types[name]);
  }
  EXPECT_EQ(slurp(tmp / ("prodex-office-" + dead + "-my-reports") / "thesis.doc"), "my thesis");
  EXPECT_EQ(listing(elsewhere), std::set<std::string>{mark});
  for (const std::string& name : leftovers) EXPECT_EQ(typeAt(tmp / name), fs::file_type::not_found) << name;

  // The run's own folder is removed in the background: gone before the
  // test's folder is.
  const auto gone = std::chrono::steady_clock::now() + 20s;
  auto ownLeft = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(tmp)) {
      const std::string name = e.path().filename().string();
      if (!kept.count(name) && name.rfind("prodex-office-profile-", 0) != 0) ++n;
    }
    return n;
  };
  while (ownLeft() > 0 && std::chrono::steady_clock::now() < gone) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ownLeft(), 0);
  for (const fs::path& f : theirFolders) {
    SCOPED_TRACE(f.filename());
    EXPECT_EQ(listing(f), (std::set<std::string>{"theirs.txt", mark}));
    EXPECT_EQ(slurp(f / "theirs.txt"), "theirs");
  }
  for (const fs::path& f : theirEmptyFolders) {
    struct stat st {};
    EXPECT_TRUE(::lstat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 65534u) << f.filename();
  }
  EXPECT_EQ(listing(linkedTo), std::set<std::string>{"mine.txt"});
  if (root) {
    struct stat st {};
    ASSERT_EQ(::lstat(theirProfile.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(listing(theirProfile), (std::set<std::string>{"user", mark}));
    EXPECT_EQ(listing(theirProfile / "user"), (std::set<std::string>{"registrymodifications.xcu", "theirs.txt"}));
    EXPECT_EQ(slurp(theirProfile / "user" / "registrymodifications.xcu"), "theirs");
  }
}

// A hidden temporary file left by a process killed just before its rename
// is removed by the next run on any file in that folder, even one that
// writes nothing there. Look-alikes that are not ours stay.
TEST_F(FileSafetyTest, StaleTemporaryFileGoesWithTheNextRunInItsFolder) {
  const std::string sample = slurp(writeSample("sample.doc"));
  ModelDocument withErrors = sampleProposal(kEnglishForm);
  withErrors.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, "");
  const std::string errors = slurp(writeModel(withErrors, "errors.doc"));
  const std::string dead = std::to_string(deadPid());
  const std::string stale = ".~prodex-" + dead + "-0123abcd.tmp";
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    const std::string& proposal;                                    // P.doc, whose write was killed
    std::function<std::vector<std::string>(const fs::path&)> make;  // the arguments
    int status;
  } cases[] = {
      {"another file, not a document", sample,
       [](const fs::path& f) -> std::vector<std::string> {
         std::ofstream(f / "notes.doc") << "only text";
         return {(f / "notes.doc").string()};
       },
       2},
      {"the proposal itself, with errors, its copy elsewhere", errors,
       [](const fs::path& f) -> std::vector<std::string> {
         fs::create_directories(f.string() + "-out");
         return {"--out-dir", f.string() + "-out", (f / "P.doc").string()};
       },
       1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = folder_ / ("case" + std::to_string(n++));
    fs::create_directories(folder);
    { std::ofstream(folder / "P.doc", std::ios::binary) << c.proposal; }
    { std::ofstream(folder / stale, std::ios::binary) << c.proposal; }
    // Named as ours, but not ours to remove.
    const std::string alive = ".~prodex-" + std::to_string(::getpid()) + "-0123abcd.tmp";
    const std::string linked = ".~prodex-" + dead + "-11111111.tmp";
    const std::string inFolder = ".~prodex-" + dead + "-22222222.tmp";
    const std::string theirs = ".~prodex-" + dead + "-33333333.tmp";
    { std::ofstream(folder / alive) << "a run that still goes"; }
    fs::create_symlink("P.doc", folder / linked);
    fs::create_directory(folder / inFolder);
    std::set<std::string> kept = {alive, linked, inFolder};
    if (root) {
      { std::ofstream(folder / theirs) << "another user's"; }
      ASSERT_EQ(::lchown((folder / theirs).c_str(), 65534, 65534), 0);
      kept.insert(theirs);
    }
    const std::vector<std::string> args = c.make(folder);
    const auto before = listing(folder);
    const CheckRun r = check(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / stale)));
    auto expected = before;
    expected.erase(stale);
    EXPECT_EQ(listing(folder), expected);
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(folder / name))) << name;
    EXPECT_TRUE(slurp(folder / "P.doc") == c.proposal) << "the proposal changed";
  }
}

}  // namespace
}  // namespace prodex::test
