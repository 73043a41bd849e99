// Valid proposals as other programs write them: Debian's python-docx with
// its own template, a hand-written package with no styles, the office's
// own saves as .doc, .docx and .rtf, part II on a new page made three ways,
// and the changes people and word processors make. Each is ready, through
// both routes, unless the change is a finding Word would make too. The
// validation mark then costs the file nothing else and is written once.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "catalogues/sections.h"
#include "tests/office/office_fixture.h"
#include "text/cp1251.h"
#include "word/libreoffice/package_mark.h"

// The tests stand in for a user who saves a newer version over the
// proposal at a chosen moment of the mark's save: the calls below are this
// program's own, found before the C library's.
namespace {
std::function<void()> gAtMarkStart;     // when a save makes its private folder
std::function<void()> gAtMarkExchange;  // when the new file is about to take the name
}  // namespace

extern "C" char* mkdtemp(char* pattern) {
  static auto real = reinterpret_cast<char* (*)(char*)>(dlsym(RTLD_NEXT, "mkdtemp"));
  if (gAtMarkStart && std::string(pattern).find("-save-") != std::string::npos) {
    auto hook = std::move(gAtMarkStart);
    gAtMarkStart = nullptr;
    hook();
  }
  return real(pattern);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  static auto real =
      reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned int)>(dlsym(RTLD_NEXT, "renameat2"));
  if (gAtMarkExchange) {
    auto hook = std::move(gAtMarkExchange);
    gAtMarkExchange = nullptr;
    hook();
  }
  return real(fromDir, from, toDir, to, flags);
}

namespace prodex::test {
namespace {

namespace fs = std::filesystem;
using office::Reference;
using office::UNO_QUERY_THROW;
namespace uno = office::uno;
namespace css = office::css;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program to its end; a failure when it does not exit with 0.
void runProgram(std::vector<std::string> args, const std::string& out) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << " failed for " << out;
  ASSERT_TRUE(fs::exists(out)) << args[0] << " wrote no " << out;
}

// Writes the example proposal with a producer of tools/forms.
void produce(const std::string& producer, const std::string& lang, const std::string& partTwo,
             const std::string& change, const std::string& out) {
  const std::string script = std::string(PRODEX_SOURCE_DIR) + "/tools/forms/docx_producers.py";
  std::vector<std::string> args = {"/usr/bin/python3", script, "--producer", producer,
                                   "--lang",           lang,   "--part-two", partTwo};
  if (!change.empty()) {
    args.push_back("--change");
    args.push_back(change);
  }
  args.push_back(out);
  runProgram(std::move(args), out);
}

// AbiWord turns a document into .doc (its RTF), .rtf or .docx.
void abiword(const std::string& from, const std::string& to) {
  runProgram({"/usr/bin/abiword", "--to=" + fs::path(to).extension().string().substr(1), "-o", to, from}, to);
}

// AbiWord's RTF with the page break before part II put at the end of the
// I.9 paragraph's text group, and a Normal style in another font, as
// AbiWord writes other proposals.
std::string pageBreakInTextGroup(std::string rtf) {
  const size_t page = rtf.find("\\page }");
  if (page == std::string::npos) return {};
  const size_t lineStart = rtf.rfind('\n', page) + 1, lineEnd = rtf.find('\n', page) + 1;
  rtf.erase(lineStart, lineEnd - lineStart);
  // The nearest paragraph before it that holds text.
  for (size_t at = lineStart - 1; at > 0;) {
    const size_t start = rtf.rfind('\n', at - 1) + 1;
    const std::string line = rtf.substr(start, at - start);
    const size_t tag = line.find("{\\*\\listtag0}");
    if (tag != std::string::npos && line.compare(tag + 13, 4, "\\par") != 0) {
      const size_t groupEnd = line.find("}{", tag + 13);
      if (groupEnd == std::string::npos) return {};
      rtf.insert(start + groupEnd, "\\page ");
      break;
    }
    at = start - 1;
  }
  const size_t fonts = rtf.find("}}", rtf.find("{\\fonttbl"));
  rtf.insert(fonts + 1, "\n{\\f90\\fnil\\fcharset0\\fprq0\\fttruetype Liberation Serif;}");
  const size_t normal = rtf.find(" Normal;}");
  const size_t font = rtf.rfind("\\f", normal);
  const size_t fontEnd = rtf.find_first_not_of("0123456789", font + 2);
  rtf.replace(font, fontEnd - font, "\\f90");
  return rtf;
}

// The parts of a package, by name.
std::map<std::string, std::string> partsOf(const std::string& path) {
  std::map<std::string, std::string> parts;
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!zip) return parts;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    parts[st.name] = std::move(bytes);
  }
  zip_discard(zip);
  return parts;
}

struct Expected {
  Severity severity;
  Entry entry;
  SectionId section;
  bool operator==(const Expected&) const = default;
};

std::vector<Expected> findingsOf(const RunResult& st) {
  std::vector<Expected> out;
  for (const Finding& f : st.findings)
    if (f.severity != Severity::Bare) out.push_back({f.severity, f.entry, f.section});
  return out;
}

void PrintTo(const Expected& e, std::ostream* out) {
  *out << (e.severity == Severity::Error ? "error " : "warning ") << static_cast<int>(e.entry) << " in section "
       << static_cast<int>(e.section);
}

class ProducersTest : public OfficeTest {
 protected:
  // A ready run: no finding, the copy and the mark saved.
  void expectReady(Route route, const std::string& path) {
    SCOPED_TRACE(std::string(routeName(route)) + ": " + path);
    const RunOutput run = runBy(route, path, Language::English);
    ASSERT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
    EXPECT_EQ(findingsOf(run.result), std::vector<Expected>{}) << cp1251ToUtf8(run.result.reportText);
    EXPECT_TRUE(run.result.copySaved) << run.result.copyWrite.detail;
    EXPECT_TRUE(run.result.markSaved) << run.result.markWrite.detail;
  }
};

struct Producer {
  const char* name;
  const char* producer;
  const char* lang;
  const char* partTwo;
  const char* officeSave;    // the office saves it again in this format; "" keeps the producer's file
  const char* abiword = "";  // AbiWord writes the office's .doc in this format
  const char* change = "";   // a change of docx_producers.py
  std::string (*shape)(std::string) = nullptr;  // a change of the file AbiWord wrote
};

TEST_F(ProducersTest, EveryValidProposalIsReady) {
  const Producer producers[] = {
      {"python-docx, English", "python-docx", "en", "paragraph", ""},
      {"python-docx, Russian", "python-docx", "ru", "paragraph", ""},
      {"hand-written package, English", "plain", "en", "paragraph", ""},
      {"hand-written package, Russian", "plain", "ru", "paragraph", ""},
      {"office's .doc", "python-docx", "en", "paragraph", ".doc"},
      {"office's .doc, Russian", "python-docx", "ru", "paragraph", ".doc"},
      {"office's .docx", "python-docx", "en", "paragraph", ".docx"},
      {"office's .rtf", "python-docx", "ru", "paragraph", ".rtf"},
      {"part II after a section break", "python-docx", "en", "section", ""},
      {"part II after a section break, hand-written", "plain", "ru", "section", ""},
      {"part II after a section break, office's .doc", "python-docx", "en", "section", ".doc"},
      {"part II by page break before", "python-docx", "ru", "before", ""},
      {"part II by page break before, hand-written", "plain", "en", "before", ""},
      {"part II by page break before, office's .doc", "python-docx", "en", "before", ".doc"},
      {"AbiWord's .doc", "python-docx", "en", "paragraph", "", ".doc"},
      {"AbiWord's .doc, Russian", "python-docx", "ru", "paragraph", "", ".doc"},
      {"AbiWord's .rtf", "python-docx", "en", "paragraph", "", ".rtf"},
      {"AbiWord's .rtf, Russian", "python-docx", "ru", "paragraph", "", ".rtf"},
      {"AbiWord's .docx", "python-docx", "en", "paragraph", "", ".docx"},
      {"AbiWord's .docx, Russian", "python-docx", "ru", "paragraph", "", ".docx"},
      // The shapes the office misreads, each in the smallest change of the sample.
      {"a table grid listed once per row", "python-docx", "en", "paragraph", "", "",
       "a table grid listed once per row"},
      {"table paragraphs in an undefined style", "python-docx", "ru", "paragraph", "", "",
       "table paragraphs in a style the styles part does not define"},
      {"RTF page break inside I.9's text group", "python-docx", "en", "paragraph", "", ".rtf", "",
       pageBreakInTextGroup},
  };
  int n = 0;
  for (const Producer& p : producers) {
    SCOPED_TRACE(p.name);
    const std::string stem = "p" + std::to_string(++n);
    const std::string produced = file(stem + " source.docx");
    produce(p.producer, p.lang, p.partTwo, p.change, produced);
    if (HasFatalFailure()) return;
    const std::string ext = *p.abiword ? p.abiword : *p.officeSave ? p.officeSave : ".docx";
    std::vector<std::string> names;
    for (const Route route : kRoutes) names.push_back(stem + " " + routeName(route) + ext);
    if (*p.abiword) {
      const std::string doc = stem + " office.doc";
      saveChanged(produced, [](const Reference<css::lang::XComponent>&) {}, {doc});
      abiword(file(doc), file(names[0]));
      if (HasFatalFailure()) return;
      if (p.shape) {
        const std::string shaped = p.shape(slurp(file(names[0])));
        ASSERT_FALSE(shaped.empty()) << "no place for the shape";
        std::ofstream(file(names[0]), std::ios::binary) << shaped;
      }
      fs::copy_file(file(names[0]), file(names[1]));
    } else if (*p.officeSave) {
      saveChanged(
          produced, [](const Reference<css::lang::XComponent>&) {}, names);
    } else {
      for (const auto& name : names) fs::copy_file(produced, file(name));
    }
    for (size_t i = 0; i < names.size(); ++i) expectReady(kRoutes[i], file(names[i]));
  }
}

struct Change {
  const char* name;
  std::vector<Expected> findings = {};
};

TEST_F(ProducersTest, ChangesPeopleMakeKeepItReady) {
  const Change changes[] = {
      {"tracked insertion"},
      {"tracked deletion"},
      {"tracked replacement of an amount"},
      {"tracked replacement of the placeholder"},
      // Word reads the section as it will stand: empty.
      {"tracked deletion of a section's text",
       {{Severity::Error, Entry::SectionWithoutText, SectionId::BusinessNetwork}}},
      {"comments on a header, a label and an amount"},
      {"hidden text"},
      {"bookmarks"},
      {"a field"},
      {"runs split by revision ids"},
      {"proofing marks"},
      {"variables, custom XML and a glossary"},
  };
  struct Maker {
    const char* producer;
    const char* lang;
    Route route;
  };
  const Maker makers[] = {{"python-docx", "en", Route::InOffice}, {"plain", "ru", Route::Calls}};
  int n = 0;
  for (const Change& c : changes) {
    for (const Maker& m : makers) {
      if (std::string(c.name).rfind("variables", 0) == 0 && std::string(m.producer) == "plain") continue;
      const std::string path = file("c" + std::to_string(++n) + ".docx");
      SCOPED_TRACE(std::string(c.name) + ", " + m.producer + ", " + m.lang + ", " + routeName(m.route));
      produce(m.producer, m.lang, "paragraph", c.name, path);
      if (HasFatalFailure()) return;
      const RunOutput run = runBy(m.route, path, Language::English);
      ASSERT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
      EXPECT_EQ(findingsOf(run.result), c.findings) << cp1251ToUtf8(run.result.reportText);
      EXPECT_EQ(run.result.markSaved, c.findings.empty()) << run.result.markWrite.detail;
    }
  }
}

// The mark adds one white blank to the main part and leaves every other
// part as it was; a second run finds it and writes nothing.
TEST_F(ProducersTest, TheMarkChangesNothingElseAndIsWrittenOnce) {
  for (const Route route : kRoutes) {
    SCOPED_TRACE(routeName(route));
    const std::string path = file(std::string("marked ") + routeName(route) + ".docx");
    produce("python-docx", "en", "paragraph", "variables, custom XML and a glossary", path);
    if (HasFatalFailure()) return;
    const auto before = partsOf(path);
    ASSERT_TRUE(before.count("word/glossary/document.xml"));
    const RunOutput first = runBy(route, path, Language::English);
    ASSERT_TRUE(first.result.markSaved) << first.result.markWrite.detail;
    const auto after = partsOf(path);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
      SCOPED_TRACE(name);
      if (name == "word/document.xml")
        EXPECT_EQ(after.at(name), office::mainPartWithMark(bytes).value_or("no place for the mark"));
      else
        EXPECT_TRUE(after.at(name) == bytes);
    }
    const std::string marked = slurp(path);
    const RunOutput second = runBy(route, path, Language::English);
    EXPECT_EQ(second.result.errorCount, 0);
    EXPECT_FALSE(second.result.markDue);
    EXPECT_TRUE(slurp(path) == marked) << "marked again";
  }
}

// A .doc or RTF file marked by the office's save is not marked again: its
// blank is read back in the title table.
TEST_F(ProducersTest, ADocOrRtfIsMarkedOnce) {
  const std::string source = file("once source.docx");
  produce("python-docx", "ru", "paragraph", "", source);
  if (HasFatalFailure()) return;
  saveChanged(source, [](const Reference<css::lang::XComponent>&) {}, {"once.doc", "once.rtf"});
  for (const char* name : {"once.doc", "once.rtf"}) {
    SCOPED_TRACE(name);
    const RunOutput first = runBy(Route::InOffice, file(name), Language::English);
    ASSERT_TRUE(first.result.markSaved) << first.result.markWrite.detail;
    const std::string marked = slurp(file(name));
    const RunOutput second = runBy(Route::InOffice, file(name), Language::English);
    EXPECT_EQ(second.result.errorCount, 0);
    EXPECT_FALSE(second.result.markDue);
    EXPECT_TRUE(slurp(file(name)) == marked) << "marked again";
  }
}

// A cursor that answers that it moved but stays in its cell ends the run
// with the place it stood still at, on both routes alike: the office's
// own .doc of a package whose grids are listed once per row (the office
// reads such a .doc as it is).
TEST_F(ProducersTest, ACursorThatStaysInItsCellEndsTheRunWithTheReason) {
  const std::string wide = file("wide.docx");
  produce("python-docx", "en", "paragraph", "a table grid listed once per row", wide);
  if (HasFatalFailure()) return;
  // A converter of its own, so that the office reads the package unrepaired.
  runProgram({"/usr/bin/soffice", "-env:UserInstallation=" + std::string("file://") + file("converter-profile"),
              "--headless", "--convert-to", "doc", "--outdir", folder_.string(), wide},
             file("wide.doc"));
  if (HasFatalFailure()) return;
  for (const Route route : kRoutes) {
    SCOPED_TRACE(routeName(route));
    const std::string path = file(std::string("wide ") + routeName(route) + ".doc");
    fs::copy_file(file("wide.doc"), path);
    const RunOutput run = runBy(route, path, Language::English);
    EXPECT_NE(run.result.outcome, RunOutcome::Checked);
    EXPECT_EQ(run.result.trouble, RunTrouble::Stopped);
    EXPECT_EQ(run.result.troubleDetail.rfind("the office's cursor does not move down from cell ", 0), 0u)
        << run.result.troubleDetail;
    EXPECT_NE(run.result.troubleDetail.find(", so the document cannot be read to its end"), std::string::npos);
    EXPECT_FALSE(run.result.markSaved);
  }
}

// A file the office's save cannot carry whole is left unmarked, with the
// reason, and unchanged: an RTF file with an object the office drops.
TEST_F(ProducersTest, NoMarkWhereTheOfficesSaveWouldLoseSomething) {
  const std::string source = file("object source.docx");
  produce("python-docx", "en", "paragraph", "", source);
  if (HasFatalFailure()) return;
  // An object in an RTF file that the office does not read.
  saveChanged(source, [](const Reference<css::lang::XComponent>&) {}, {"plain.rtf"});
  std::string rtf = slurp(file("plain.rtf"));
  ASSERT_FALSE(rtf.empty());
  rtf.insert(rtf.rfind('}'),
             "{\\object\\objemb\\objw600\\objh600{\\*\\objclass Package}{\\*\\objdata "
             "01050000020000000800000050616b6167650000000000000000000000}}");
  std::ofstream(file("object.rtf"), std::ios::binary) << rtf;
  for (const char* name : {"object.rtf"}) {
    SCOPED_TRACE(name);
    const std::string bytes = slurp(file(name));
    const RunOutput run = runBy(Route::Calls, file(name), Language::English);
    ASSERT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
    EXPECT_EQ(run.result.errorCount, 0) << cp1251ToUtf8(run.result.reportText);
    EXPECT_TRUE(run.result.markDue);
    EXPECT_FALSE(run.result.markSaved);
    EXPECT_EQ(run.result.markWrite.detail, "it holds embedded objects, which the office may not save as they were");
    EXPECT_TRUE(slurp(file(name)) == bytes) << "the file changed";
  }
}

// The user saves a newer version over the proposal while its mark is
// being saved (as editors save: a new file renamed into place). The newer
// file stays, and the run says so.
TEST_F(ProducersTest, ANewerSaveDuringTheMarkIsKept) {
  struct Moment {
    const char* name;
    std::function<void()>* hook;
  } moments[] = {{"when the save starts", &gAtMarkStart}, {"at the rename", &gAtMarkExchange}};
  const std::string newer = "a newer version the user just saved";
  for (const Moment& m : moments) {
    for (const char* ext : {".docx", ".doc"}) {
      SCOPED_TRACE(std::string(m.name) + ", " + ext);
      const std::string path = file(std::string("P ") + m.name + ext);
      const std::string produced = file("produced.docx");
      produce("python-docx", "en", "paragraph", "", produced);
      if (HasFatalFailure()) return;
      if (std::string(ext) == ".doc")
        saveChanged(produced, [](const Reference<css::lang::XComponent>&) {}, {fs::path(path).filename().string()});
      else
        fs::copy_file(produced, path);
      fs::remove(produced);
      *m.hook = [&] {
        const std::string temp = path + ".saving";
        std::ofstream(temp, std::ios::binary) << newer;
        ::rename(temp.c_str(), path.c_str());
      };
      const RunOutput run = runBy(Route::Calls, path, Language::English);
      *m.hook = nullptr;
      ASSERT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
      EXPECT_TRUE(run.result.markDue);
      EXPECT_FALSE(run.result.markSaved);
      EXPECT_EQ(run.result.markWrite.problem, WriteProblem::Changed) << run.result.markWrite.detail;
      EXPECT_NE(cp1251ToUtf8(run.result.message).find("your newer file is kept"), std::string::npos)
          << cp1251ToUtf8(run.result.message);
      EXPECT_TRUE(slurp(path) == newer) << "the newer file was replaced";
      // Nothing of ours is left beside it.
      for (const auto& e : fs::directory_iterator(folder_))
        EXPECT_EQ(e.path().filename().string().rfind(".~prodex-", 0), std::string::npos) << e.path();
    }
  }
}

// The folder is moved away and a link to another folder put in its place
// while the run is going: neither the mark nor the copy is written through
// the link, and the other folder's files stay as they were.
TEST_F(ProducersTest, AFolderSwappedForALinkIsNeverWrittenThrough) {
  struct Case {
    const char* name;
    bool withErrors;  // a ready proposal is marked, one with errors is not
  } cases[] = {{"the mark", false}, {"the copy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path docs = folder_ / (std::string("docs ") + c.name),
                   victim = folder_ / (std::string("victim ") + c.name);
    fs::create_directories(docs);
    fs::create_directories(victim);
    const std::string path = (docs / "P.docx").string();
    produce("python-docx", "en", "paragraph", c.withErrors ? "tracked deletion of a section's text" : "", path);
    if (HasFatalFailure()) return;
    const std::string theirs = "someone else's file";
    for (const char* name : {"P.docx", "p_error.docx", "p_ready.docx"})
      std::ofstream(victim / name, std::ios::binary) << theirs;
    gAtMarkStart = [&] {
      fs::rename(docs, fs::path(docs.string() + ".old"));
      fs::create_directory_symlink(victim, docs);
    };
    const RunOutput run = runBy(Route::Calls, path, Language::English);
    gAtMarkStart = nullptr;
    ASSERT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
    if (c.withErrors) {
      EXPECT_FALSE(run.result.copySaved);
      EXPECT_EQ(run.result.copyWrite.problem, WriteProblem::FolderMoved) << run.result.copyWrite.detail;
    } else {
      EXPECT_FALSE(run.result.markSaved);
      EXPECT_EQ(run.result.markWrite.problem, WriteProblem::FolderMoved) << run.result.markWrite.detail;
    }
    for (const char* name : {"P.docx", "p_error.docx", "p_ready.docx"})
      EXPECT_TRUE(slurp(victim / name) == theirs) << name << " was written through the link";
  }
}

}  // namespace
}  // namespace prodex::test
