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
#include "word/libreoffice/copy_look.h"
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

// The line of file `path` in a --json output, "" when there is none.
std::string jsonLineOf(const std::string& out, const std::string& path) {
  const std::string key = "\"path\":\"" + path + "\"";
  for (size_t at = 0; at < out.size();) {
    const size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    if (has(line, key)) return line;
    at = end + 1;
  }
  return {};
}

bool carriesCopyMark(const std::string& path) {
  return office::lookAtCopyBytes(slurp(path)).copyMark;
}

// The copy's mark taken out, as a copy of an earlier version had none: the
// property's name made another of the same length in a Word binary or RTF,
// the package rewritten without its custom properties.
void dropCopyMark(const fs::path& path) {
  if (path.extension() == ".docx") {
    const std::string script =
        "import sys, zipfile\n"
        "src = sys.argv[1]\n"
        "items = [(i, zipfile.ZipFile(src).read(i.filename)) for i in zipfile.ZipFile(src).infolist()]\n"
        "with zipfile.ZipFile(src, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i, data in items:\n"
        "        if i.filename == 'docProps/custom.xml': data = data.replace(b'ProdexCopyOf', b'SomeoneElses')\n"
        "        z.writestr(i, data)\n";
    const fs::path py = path.parent_path() / "drop.py";
    { std::ofstream(py) << script; }
    ASSERT_EQ(std::system(("python3 '" + py.string() + "' '" + path.string() + "'").c_str()), 0);
    fs::remove(py);
  } else {
    std::string bytes = slurp(path);
    for (const std::string& from :
         {std::string("ProdexCopyOf"), std::string("P\0r\0o\0d\0e\0x\0C\0o\0p\0y\0O\0f\0", 24)}) {
      const std::string to =
          from.size() == 12 ? "SomeoneElses" : std::string("S\0o\0m\0e\0o\0n\0e\0E\0l\0s\0e\0s\0", 24);
      for (size_t at; (at = bytes.find(from)) != std::string::npos;) bytes.replace(at, from.size(), to);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  ASSERT_FALSE(carriesCopyMark(path.string()));
}

// A file named like a copy that is another person's proposal, received
// beside one of ours: a.doc is ready, a_ready.doc has errors. In every order,
// with one office or two, with and without --include-copies and --no-mark,
// a_ready.doc stays byte for byte, a.doc's copy is not written over it, and
// each verdict is that of the file's own content.
TEST_F(FileSafetyTest, ReceivedLookalikeIsNeverReplaced) {
  const std::string sample = slurp(writeSample("sample.doc"));
  ModelDocument withErrors = sampleProposal(kEnglishForm);
  withErrors.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, "");
  const std::string received = slurp(writeModel(withErrors, "errors.doc"));
  int n = 0;
  for (const bool lookalikeFirst : {false, true})
    for (const char* jobs : {"1", "2"})
      for (const bool include : {false, true})
        for (const bool noMark : {false, true}) {
          const fs::path folder = folder_ / ("case" + std::to_string(n++));
          SCOPED_TRACE(std::string(lookalikeFirst ? "a_ready.doc first" : "a.doc first") + ", -j " + jobs +
                       (include ? ", --include-copies" : "") + (noMark ? ", --no-mark" : ""));
          fs::create_directories(folder);
          const std::string a = (folder / "a.doc").string(), lookalike = (folder / "a_ready.doc").string();
          { std::ofstream(a, std::ios::binary) << sample; }
          { std::ofstream(lookalike, std::ios::binary) << received; }
          std::vector<std::string> args = {"--json", "-j", jobs};
          if (include) args.push_back("--include-copies");
          if (noMark) args.push_back("--no-mark");
          if (lookalikeFirst) args.push_back(lookalike);
          args.push_back(a);
          if (!lookalikeFirst) args.push_back(lookalike);
          const CheckRun r = check(args);
          EXPECT_EQ(r.status, 3) << r.err;
          EXPECT_TRUE(slurp(lookalike) == received) << "the received proposal was replaced";
          EXPECT_EQ(slurp(a) == sample, noMark) << "the mark";
          const std::string aLine = jsonLineOf(r.out, a), otherLine = jsonLineOf(r.out, lookalike);
          EXPECT_TRUE(has(aLine, "\"verdict\":\"ready\"")) << r.out;
          EXPECT_TRUE(has(aLine, "\"copy_saved\":false")) << r.out;
          if (include) {
            EXPECT_TRUE(has(otherLine, "\"verdict\":\"errors\"")) << r.out;
            EXPECT_TRUE(has(r.err, a + ": the copy was not saved: it would replace " + lookalike +
                                       ", a file given to validate; that file is kept as it is"))
                << r.err;
            EXPECT_EQ(listing(folder), (std::set<std::string>{"a.doc", "a_ready.doc", "a_ready_error.doc"}));
          } else {
            EXPECT_TRUE(has(otherLine, "\"verdict\":\"skipped\"")) << r.out;
            EXPECT_TRUE(has(r.err, lookalike + ": skipped: named as a copy, but not one prodex-check made")) << r.err;
            EXPECT_TRUE(has(r.err, a + ": the copy was not saved: " + lookalike +
                                       " is there and was not made by prodex-check; that file is kept as it is"))
                << r.err;
            EXPECT_EQ(listing(folder), (std::set<std::string>{"a.doc", "a_ready.doc"}));
          }
        }
}

// The same in each format, the message in Russian too; with --out-dir the
// copy goes there.
TEST_F(FileSafetyTest, LookalikeInEachFormatIsKept) {
  ModelDocument withErrors = sampleProposal(kEnglishForm);
  withErrors.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, "");
  const struct {
    const char* name;
    const char* copy;
    std::vector<std::string> options;
    const char* says;
  } cases[] = {
      {"p.docx", "p_ready.docx", {"--no-mark"}, "is there and was not made by prodex-check"},
      {"p.rtf", "p_ready.rtf", {"--no-mark"}, "is there and was not made by prodex-check"},
      {"p.doc", "p_ready.doc", {"--no-mark", "--lang", "ru"}, "\xd1\x81\xd0\xb4\xd0\xb5\xd0\xbb\xd0\xb0\xd0\xbd"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = folder_ / ("case" + std::to_string(n++));
    fs::create_directories(folder / "out");
    const std::string p = (folder / c.name).string(), copy = (folder / c.copy).string();
    const std::string sample = slurp(writeSample((fs::path("case" + std::to_string(n - 1)) / c.name).string()));
    const std::string received =
        slurp(writeModel(withErrors, (fs::path("case" + std::to_string(n - 1)) / c.copy).string()));
    std::vector<std::string> args = c.options;
    args.push_back(p);
    const CheckRun r = check(args);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(has(r.err, copy)) << r.err;
    EXPECT_TRUE(has(r.err, c.says)) << r.err;
    EXPECT_TRUE(slurp(copy) == received);
    EXPECT_TRUE(slurp(p) == sample);
    // Elsewhere, the copy is written.
    args.insert(args.begin(), {"--out-dir", (folder / "out").string()});
    const CheckRun there = check(args);
    EXPECT_EQ(there.status, 0) << there.err;
    EXPECT_TRUE(carriesCopyMark((folder / "out" / c.copy).string()));
    EXPECT_TRUE(slurp(copy) == received);
  }
}

// A copy of ours at the name is replaced: one this version made (with its
// property), and one an earlier version made (without it, known by the
// report at its top), in each format; also when the copy is named on the
// command line and skipped, as a second run over "*.doc" names it.
TEST_F(FileSafetyTest, OurEarlierCopiesAreReplaced) {
  int n = 0;
  for (const char* ext : {".doc", ".docx", ".rtf"})
    for (const bool earlierVersion : {false, true})
      for (const bool copyNamed : {false, true}) {
        const fs::path folder = folder_ / ("case" + std::to_string(n));
        SCOPED_TRACE(std::string(ext) + (earlierVersion ? ", a copy without the property" : ", our copy") +
                     (copyNamed ? ", named and skipped" : ""));
        fs::create_directories(folder);
        ModelDocument warned = sampleProposal(kEnglishForm);
        const std::string p = writeModel(warned, "case" + std::to_string(n++) + "/p" + ext);
        const std::string copy = (folder / (std::string("p_ready") + ext)).string();
        ASSERT_EQ(check({"--no-mark", p}).status, 0);
        ASSERT_TRUE(carriesCopyMark(copy)) << "the copy has no mark of its making";
        if (earlierVersion) dropCopyMark(copy);
        // Replaced is a new file at the name: a run over the same proposal
        // may write the same bytes.
        const auto inodeOf = [](const std::string& f) {
          struct stat st {};
          return ::stat(f.c_str(), &st) == 0 ? st.st_ino : 0;
        };
        const auto first = inodeOf(copy);
        std::vector<std::string> args = {"--no-mark", p};
        if (copyNamed) args.push_back(copy);
        const CheckRun r = check(args);
        EXPECT_EQ(r.status, 0) << r.err;
        if (copyNamed) {
          EXPECT_TRUE(has(r.err, copy + ": skipped: named as a copy made by prodex-check")) << r.err;
        }
        EXPECT_TRUE(carriesCopyMark(copy)) << "not replaced";
        EXPECT_NE(inodeOf(copy), first);
        EXPECT_EQ(listing(folder), (std::set<std::string>{fs::path(p).filename(), fs::path(copy).filename()}));
      }
}

// A folder swapped for a link between two files of one call: nothing is
// read or written through it, the files after it are status 3, and the
// folder the link leads to is untouched.
TEST_F(FileSafetyTest, FolderSwappedBetweenFilesGetsNothing) {
  const std::string sample = slurp(writeSample("sample.doc"));
  fs::remove(file("sample.doc"));
  for (const bool outDir : {true, false}) {
    SCOPED_TRACE(outDir ? "--out-dir" : "the input folder");
    const fs::path root = folder_ / (outDir ? "out" : "in");
    const fs::path d = root / "D", o = root / "O", x = root / "X";
    fs::create_directories(d);
    fs::create_directories(o);
    fs::create_directories(x);
    for (const char* name : {"a.doc", "b.doc", "c.doc"}) std::ofstream(d / name, std::ios::binary) << sample;
    // What a swapped input folder would lead to: files never named.
    for (const char* name : {"b.doc", "c.doc"}) std::ofstream(x / name, std::ios::binary) << sample;
    std::vector<std::string> args = {"--json", "-j", "1"};
    if (outDir) args.insert(args.end(), {"--no-mark", "--out-dir", o.string()});
    for (const char* name : {"a.doc", "b.doc", "c.doc"}) args.push_back((d / name).string());
    const int pid = spawnCheck(args, outPath(), errPath());
    ASSERT_GT(pid, 0);
    // Swapped the moment a's copy is there.
    const fs::path swapped = outDir ? o : d;
    const fs::path firstCopy = (outDir ? o : d) / "a_ready.doc";
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!fs::exists(firstCopy) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(fs::exists(firstCopy));
    fs::rename(swapped, root / "moved");
    fs::create_directory_symlink(x, swapped);
    const CheckRun r = finish(pid);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(has(jsonLineOf(r.out, (d / "a.doc").string()), "\"verdict\":\"ready\"")) << r.out;
    for (const char* name : {"b.doc", "c.doc"}) {
      const std::string line = jsonLineOf(r.out, (d / name).string());
      EXPECT_TRUE(has(line, "\"verdict\":\"not validated\"")) << r.out;
      EXPECT_TRUE(has(line, "is no longer the one it was when the call began")) << r.out;
      EXPECT_TRUE(slurp(x / name) == sample) << "a file never named was touched";
    }
    EXPECT_EQ(listing(x), (std::set<std::string>{"b.doc", "c.doc"}));
    if (outDir) {
      EXPECT_EQ(listing(root / "moved"), std::set<std::string>{"a_ready.doc"});
      for (const char* name : {"a.doc", "b.doc", "c.doc"}) EXPECT_TRUE(slurp(d / name) == sample);
    } else {
      EXPECT_EQ(listing(root / "moved"), (std::set<std::string>{"a.doc", "a_ready.doc", "b.doc", "c.doc"}));
      EXPECT_TRUE(slurp(root / "moved" / "b.doc") == sample);
    }
  }
}

// The report's name is compared with the copies' by folder: through a
// linked folder it is still the copy's name, and the call is refused.
TEST_F(FileSafetyTest, ReportOverACopyThroughALinkedFolderIsRefused) {
  fs::create_directories(folder_ / "d");
  const std::string sample = slurp(writeSample("d/in.html"));
  fs::create_directory_symlink("d", folder_ / "L");
  const CheckRun r = check({"--no-mark", "--report", file("L/in_ready.html"), file("d/in.html")});
  EXPECT_EQ(r.status, 64) << r.err;
  EXPECT_TRUE(has(r.err, "the name of a copy this call may write")) << r.err;
  EXPECT_EQ(listing(folder_ / "d"), std::set<std::string>{"in.html"});
  EXPECT_TRUE(slurp(file("d/in.html")) == sample);
}

}  // namespace
}  // namespace prodex::test
