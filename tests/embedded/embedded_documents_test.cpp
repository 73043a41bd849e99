/*
 * Checks that every packed document unpacks to its source file and that packing the source again
 * gives the stored bytes. It also checks the file name each document is given.
 * writeEmbeddedDocument is then tested on real files: it writes a new file, leaves an existing one
 * unless replacing is asked for, and refuses a symbolic link. It reports a missing folder, a
 * folder in place of the file, an empty path, a read-only folder and a write-protected file with a
 * one-line detail holding the reason and the path. Each test works in its own temporary folder,
 * made in SetUp and removed in TearDown.
 */
#include "embedded/embedded_documents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "embedded/packed_documents.h"
#include "embedded/packing.h"

namespace prodex {
namespace {

namespace fs = std::filesystem;

// A missing file yields an empty string, which the source check below rejects.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file is created or truncated to exactly these bytes.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// packed points to the generated function that returns the stored bytes; fileName is empty for the
// template.
struct Row {
  EmbeddedDocument which;
  Language language;
  const char* source;
  std::string (*packed)();
  const char* fileName;
};

const Row kRows[] = {
    {EmbeddedDocument::Template, Language::English, "template_en.doc", packedTemplateEnglish, ""},
    {EmbeddedDocument::Template, Language::Russian, "template_ru.doc", packedTemplateRussian, ""},
    {EmbeddedDocument::Preparation, Language::English, "preparation_en.doc", packedPreparationEnglish,
     "PP_Help_ENG.doc"},
    {EmbeddedDocument::Preparation, Language::Russian, "preparation_ru.doc", packedPreparationRussian,
     "PP_Help_RUS.doc"},
    {EmbeddedDocument::Formatting, Language::English, "formatting_en.doc", packedFormattingEnglish,
     "PP_Format_ENG.doc"},
    {EmbeddedDocument::Formatting, Language::Russian, "formatting_ru.doc", packedFormattingRussian,
     "PP_Format_RUS.doc"},
};

TEST(EmbeddedDocumentsTest, EachUnpacksToItsSourceDocument) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.source);
    const std::string source = readFile(fs::path(PRODEX_DOCUMENTS_DIR) / row.source);
    ASSERT_FALSE(source.empty());
    const std::string packed = row.packed();
    // Repacking the source with its own register start must reproduce the stored bytes exactly.
    EXPECT_EQ(packed, packDocument(source, registerStartFor(source)));
    const std::string document = embeddedDocument(row.which, row.language);
    EXPECT_EQ(document, source);
    // A Word 97-2003 .doc is an OLE compound file.
    EXPECT_EQ(document.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    // The template has no file name of its own, hence the empty string.
    EXPECT_EQ(embeddedFileName(row.which, row.language), row.fileName);
  }
}

class WriteEmbeddedDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and separate tests out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("prodex_embedded_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier aborted run are cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner rights are restored before removal because one test makes the folder read-only. The
    // error_code overloads keep teardown from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_F(WriteEmbeddedDocumentTest, WritesAndReplacesOnlyWhenAsked) {
  const std::string english = embeddedDocument(EmbeddedDocument::Template, Language::English);
  const fs::path path = dir_ / "Form.doc";
  const auto written = writeEmbeddedDocument(EmbeddedDocument::Template, Language::English, path.string(), false);
  ASSERT_TRUE(written) << written.detail;
  EXPECT_EQ(readFile(path), english);

  // A filled proposal of that name stays unless replacing was asked for.
  writeFile(path, std::string(english.size() * 3, 'x'));
  const auto kept = writeEmbeddedDocument(EmbeddedDocument::Template, Language::Russian, path.string(), false);
  EXPECT_EQ(kept.problem, EmbeddedWriteProblem::Exists);
  EXPECT_EQ(kept.detail, "a file of that name exists and was left as it is");
  EXPECT_EQ(readFile(path), std::string(english.size() * 3, 'x'));

  // Asked, a longer file is replaced whole, keeping its permissions.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto replaced = writeEmbeddedDocument(EmbeddedDocument::Template, Language::Russian, path.string(), true);
  ASSERT_TRUE(replaced) << replaced.detail;
  EXPECT_EQ(readFile(path), embeddedDocument(EmbeddedDocument::Template, Language::Russian));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Replacing with identical content must also succeed.
  ASSERT_TRUE(writeEmbeddedDocument(EmbeddedDocument::Template, Language::Russian, path.string(), true));
  EXPECT_EQ(readFile(path), embeddedDocument(EmbeddedDocument::Template, Language::Russian));
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(WriteEmbeddedDocumentTest, NeverWritesThroughOrReplacesALink) {
  const fs::path target = dir_ / "elsewhere.txt";
  writeFile(target, "keep me");
  const fs::path link = dir_ / "PP_Help_ENG.doc";
  fs::create_symlink(target, link);
  // With or without replace, the link is refused with a detail mentioning "link", and both the
  // link and its target stay unchanged.
  for (bool replace : {false, true}) {
    const auto written =
        writeEmbeddedDocument(EmbeddedDocument::Preparation, Language::English, link.string(), replace);
    EXPECT_EQ(written.problem, EmbeddedWriteProblem::CannotWrite);
    EXPECT_NE(written.detail.find("link"), std::string::npos) << written.detail;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(target), "keep me");
  }
}

TEST_F(WriteEmbeddedDocumentTest, FailuresSayWhyAndLeaveThingsAlone) {
  const fs::path folder = dir_ / "Form.doc";
  fs::create_directory(folder);
  const struct {
    const char* name;
    std::string path;
    EmbeddedWriteProblem problem;
    const char* reason;
  } cases[] = {
      {"missing folder", (dir_ / "no" / "such" / "Form.doc").string(), EmbeddedWriteProblem::CannotWrite,
       "does not exist"},
      {"path is a folder", folder.string(), EmbeddedWriteProblem::CannotWrite, "a folder stands"},
      {"empty path", "", EmbeddedWriteProblem::NoName, "no file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto written = writeEmbeddedDocument(EmbeddedDocument::Formatting, Language::Russian, c.path, true);
    EXPECT_EQ(written.problem, c.problem);
    EXPECT_NE(written.detail.find(c.reason), std::string::npos) << written.detail;
    EXPECT_NE(written.detail.find(c.path), std::string::npos) << written.detail;
    // Each detail must hold its reason and the path on a single line.
    EXPECT_EQ(written.detail.find('\n'), std::string::npos);
  }
  // The folder standing at the target path is left in place.
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(WriteEmbeddedDocumentTest, ReadOnlyFolderKeepsTheOldFile) {
  // Permission bits do not stop root, so the test cannot fail the write as root.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const fs::path path = dir_ / "PP_Format_ENG.doc";
  writeFile(path, "old");
  // Without write permission on the folder, even a replace that was asked for fails, and the old
  // file keeps its content.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  const auto written = writeEmbeddedDocument(EmbeddedDocument::Formatting, Language::English, path.string(), true);
  EXPECT_EQ(written.problem, EmbeddedWriteProblem::CannotWrite);
  EXPECT_NE(written.detail.find("permission denied"), std::string::npos) << written.detail;
  EXPECT_EQ(readFile(path), "old");
}

TEST_F(WriteEmbeddedDocumentTest, WriteProtectedFileIsNotReplaced) {
  const fs::path path = dir_ / "PP_Format_ENG.doc";
  writeFile(path, "old");
  // The folder stays writable, yet a file without owner write permission is still not replaced.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
  const auto written = writeEmbeddedDocument(EmbeddedDocument::Formatting, Language::English, path.string(), true);
  EXPECT_EQ(written.problem, EmbeddedWriteProblem::CannotWrite);
  EXPECT_NE(written.detail.find("write-protected"), std::string::npos) << written.detail;
  EXPECT_EQ(readFile(path), "old");
}

}  // namespace
}  // namespace prodex
