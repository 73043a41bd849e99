// Faults injected through the real office: a full disk, kills at any
// moment, protected files and folders, things planted at the copy's name.
// After each, the proposal is byte for byte what it was or correctly
// marked, and nothing but the proposal and a whole copy is in its folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/office/check_process.h"
#include "word/libreoffice/stored_file.h"

namespace prodex::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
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
  const CheckRun r = check({path}, SpawnLimits{static_cast<long long>(before.size()) - 2048});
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
      std::string why;
      EXPECT_TRUE(office::storedFileIsWhole((folder / "p_ready.doc").string(), &why)) << why;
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

}  // namespace
}  // namespace prodex::test
