// Writing whole or not at all, on the local file system: what stands at the
// name decides, and nothing is ever left beside the target.
#include "word/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace prodex {
namespace {

namespace fs = std::filesystem;
using P = WriteResult::Problem;

// A fixture for checking whole-or-nothing writes on the local file system. Each test gets a fresh
// directory under the system temp folder, named by process id and test name, so concurrent runs
// and the separate tests never share one; it is removed before and after the test. The tests write
// through writeBytesWhole, writeFileWhole and copyFileWhole. They then check the content, the
// permissions, and, through names(), that the directory holds exactly the expected entries, with
// no temporary file left beside the target.
class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("prodex-safe-write-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same pid and test name may have left, which would
    // otherwise show up in names().
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as bytes; a missing file yields an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::set<std::string> names() const {
    std::set<std::string> n;
    // Lists direct entries only, dot-names included, so a leftover ".~prodex-…" temporary would be
    // caught.
    for (const auto& e : fs::directory_iterator(dir_)) n.insert(e.path().filename().string());
    return n;
  }
  fs::path dir_;
};

TEST_F(SafeWriteTest, WhatStandsAtTheNameDecides) {
  std::ofstream(at("file")) << "old";
  fs::create_directory(at("folder"));
  fs::create_symlink(at("file"), at("link"));
  fs::create_symlink(at("nowhere"), at("dangling"));
  std::ofstream(at("protected")) << "old";
  // Owner read only, so the write is expected to report WriteProtected and leave "old" in place.
  fs::permissions(at("protected"), fs::perms::owner_read);
  const struct {
    const char* name;
    Replace policy;
    P expected;
  } cases[] = {
      {"new", Replace::Never, P::None},
      {"new2", Replace::RegularFile, P::None},
      {"file", Replace::Never, P::Exists},
      {"file", Replace::RegularFile, P::None},
      {"folder", Replace::RegularFile, P::NotAFile},
      {"link", Replace::RegularFile, P::NotAFile},
      {"dangling", Replace::RegularFile, P::NotAFile},
      {"protected", Replace::RegularFile, P::WriteProtected},
      {"missing/inside", Replace::Never, P::FolderNotWritable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The dry check and the real write must report the same problem for every case.
    EXPECT_EQ(checkWritable(at(c.name), c.policy).problem, c.expected);
    const WriteResult w = writeBytesWhole(at(c.name), "new", c.policy);
    EXPECT_EQ(w.problem, c.expected) << w.detail;
    if (w.ok()) {
      EXPECT_EQ(read(at(c.name)), "new");
    }
  }
  EXPECT_EQ(read(at("protected")), "old");
  // The link must still be a link: a refused write neither replaced it with a file nor wrote
  // through it to its target.
  EXPECT_TRUE(fs::is_symlink(at("link")));
  EXPECT_FALSE(fs::exists(at("nowhere")));
  EXPECT_EQ(names(), (std::set<std::string>{"file", "folder", "link", "dangling", "protected", "new", "new2"}));
}

TEST_F(SafeWriteTest, ReplacementKeepsTheModeAndAFailedFillLeavesTheOldFile) {
  std::ofstream(at("p.doc")) << "the author's bytes";
  fs::permissions(at("p.doc"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(writeBytesWhole(at("p.doc"), "marked", Replace::RegularFile).ok());
  EXPECT_EQ(read(at("p.doc")), "marked");
  EXPECT_EQ(fs::status(at("p.doc")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The fill writes part of the content and then reports ENOSPC; the result maps to DiskFull with
  // the detail "disk full", the old content stays and no partial file remains.
  const WriteResult w = writeFileWhole(at("p.doc"), Replace::RegularFile, [](int fd) {
    EXPECT_TRUE(writeAll(fd, "half of it").ok());
    return writeFailure(ENOSPC, "cannot write");
  });
  EXPECT_EQ(w.problem, P::DiskFull);
  EXPECT_EQ(w.detail, "disk full");
  EXPECT_EQ(read(at("p.doc")), "marked");
  EXPECT_EQ(names(), std::set<std::string>{"p.doc"});
}

// The user's word processor saves by a rename too: a save made while we
// write is what stands at the name, and must not be replaced.
TEST_F(SafeWriteTest, ASaveMadeMeanwhileIsNotReplaced) {
  std::ofstream(at("p.doc")) << "the author's bytes";
  // Mid-write, a rename puts another file at the target name; the test expects Exists and that
  // file untouched.
  const WriteResult w = writeFileWhole(at("p.doc"), Replace::RegularFile, [this](int fd) {
    std::ofstream(at("saved.tmp")) << "the author's new save";
    fs::rename(at("saved.tmp"), at("p.doc"));
    return writeAll(fd, "marked");
  });
  EXPECT_EQ(w.problem, P::Exists);
  EXPECT_EQ(read(at("p.doc")), "the author's new save");
  EXPECT_EQ(names(), std::set<std::string>{"p.doc"});
}

TEST_F(SafeWriteTest, TheProposalItselfIsNeverTheCopy) {
  std::ofstream(at("p")) << "proposal";
  fs::create_hard_link(at("p"), at("p_ready"));
  const FileId proposal = fileIdOf(at("p"));
  const WriteResult w = writeBytesWhole(at("p_ready"), "copy", Replace::RegularFile);
  ASSERT_TRUE(w.ok());  // without the id, an earlier copy is replaced
  fs::remove(at("p_ready"));
  // Relinks, so p_ready is again the very file p is.
  fs::create_hard_link(at("p"), at("p_ready"));
  // Given the proposal's id, the copy refuses a target that is that same file and reports Exists.
  const WriteResult kept = copyFileWhole(at("p"), at("p_ready"), Replace::RegularFile, proposal);
  EXPECT_EQ(kept.problem, P::Exists);
  EXPECT_EQ(read(at("p")), "proposal");
}

TEST_F(SafeWriteTest, LeftoversOfAKilledWriterAreRemovedByTheNext) {
  // A process that is surely gone: our child, reaped.
  const pid_t child = ::fork();
  // The child exits at once and is reaped below, so its pid names no running process.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = at(".~prodex-" + std::to_string(child) + "-0000beef.tmp");
  const std::string live = at(".~prodex-" + std::to_string(::getpid()) + "-0000cafe.tmp");
  std::ofstream(stale) << "x";
  std::ofstream(live) << "x";
  std::ofstream(at("p")) << "old";
  ASSERT_TRUE(writeBytesWhole(at("p"), "new", Replace::RegularFile).ok());
  // Only the temporary named with the reaped pid is gone; the one carrying our own pid is kept.
  EXPECT_EQ(names(), (std::set<std::string>{"p", fs::path(live).filename().string()}));
}

}  // namespace
}  // namespace prodex
