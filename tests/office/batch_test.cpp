// prodex-check for an officer who validates what was received: --no-mark
// leaves every input as it came, --report writes the batch report whole or
// refuses at once, -q, --version and the Russian messages.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/office/check_process.h"
#include "tests/office/office_fixture.h"

namespace prodex::test {
namespace {

namespace fs = std::filesystem;

// What the file system said of the names in a folder while a run went on.
// A file opened for writing is told when it is closed (IN_CLOSE_WRITE), even
// if not a byte was written: the test of "never opened for writing" that a
// root-run test cannot make with permissions.
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, folder.c_str(),
                        IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~FolderWatch() { ::close(fd_); }
  // The names told so far, each with what was done to it.
  std::map<std::string, std::set<std::string>> told() {
    alignas(inotify_event) char buf[64 * 1024];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len > 0) {
          std::set<std::string>& what = told_[e->name];
          if (e->mask & IN_CLOSE_WRITE) what.insert("closed after writing");
          if (e->mask & IN_MODIFY) what.insert("modified");
          if (e->mask & IN_ATTRIB) what.insert("attributes changed");
          if (e->mask & (IN_CREATE | IN_MOVED_TO)) what.insert("created or renamed into place");
          if (e->mask & (IN_DELETE | IN_MOVED_FROM)) what.insert("removed or renamed away");
        }
        p += sizeof(inotify_event) + e->len;
      }
    }
    return told_;
  }

 private:
  int fd_;
  std::map<std::string, std::set<std::string>> told_;
};

struct Kept {
  std::string bytes;
  struct stat st {};
};
Kept keep(const fs::path& p) {
  Kept k;
  k.bytes = slurp(p);
  ::lstat(p.c_str(), &k.st);
  return k;
}
void expectUnchanged(const fs::path& p, const Kept& before) {
  const Kept now = keep(p);
  EXPECT_EQ(now.bytes, before.bytes) << p;
  EXPECT_EQ(now.st.st_ino, before.st.st_ino) << p << ": replaced by another file";
  EXPECT_EQ(now.st.st_mode, before.st.st_mode) << p;
  EXPECT_EQ(now.st.st_mtim.tv_sec, before.st.st_mtim.tv_sec) << p;
  EXPECT_EQ(now.st.st_mtim.tv_nsec, before.st.st_mtim.tv_nsec) << p;
  EXPECT_EQ(now.st.st_ctim.tv_nsec, before.st.st_ctim.tv_nsec) << p;
}

class BatchTest : public CheckProcessTest {
 protected:
  // A ready proposal, one with errors, one with warnings only and a ready one
  // nobody may write, in inputs/.
  std::vector<std::string> mixedInputs() {
    fs::create_directories(folder_ / "inputs");
    std::vector<std::string> names = {"ready.doc", "errors.doc", "warnings.docx", "protected.doc"};
    writeSample("inputs/ready.doc");
    ModelDocument errors = sampleProposal(kEnglishForm);
    errors.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, "");
    writeModel(errors, "inputs/errors.doc");
    ModelDocument warnings = sampleProposal(kRussianForm);
    for (int n : {1, 2}) warnings.setCellText(sampleTableNumber(kRussianForm, 39, n), 2, 4, "");
    writeModel(warnings, "inputs/warnings.docx");
    fs::copy_file(folder_ / "inputs/ready.doc", folder_ / "inputs/protected.doc");
    fs::permissions(folder_ / "inputs/protected.doc",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return names;
  }
};

// Whatever the verdicts, with one office or two, copies beside the files or
// in --out-dir: no input is opened for writing, replaced or touched; the
// copies are written; the protected file ends as validated, not unwritten.
TEST_F(BatchTest, NoMarkLeavesEveryInputAsItCame) {
  const std::vector<std::string> names = mixedInputs();
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool outDir;
  } cases[] = {
      {"-j 1", {"-j", "1"}, false},
      {"-j 2", {"-j", "2"}, false},
      {"-j 2 --out-dir", {"-j", "2", "--out-dir", "OUT"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path run = folder_ / "run", out = folder_ / "out";
    fs::remove_all(run);
    fs::remove_all(out);
    fs::copy(folder_ / "inputs", run);
    fs::create_directories(out);
    std::map<std::string, Kept> before;
    for (const std::string& n : names) before[n] = keep(run / n);
    std::vector<std::string> args = {"--json", "--no-mark"};
    for (const std::string& a : c.args) args.push_back(a == "OUT" ? out.string() : a);
    for (const std::string& n : names) args.push_back((run / n).string());

    FolderWatch watch(run);
    const CheckRun r = check(args);
    const auto told = watch.told();

    EXPECT_EQ(r.status, 1) << r.err;  // errors in one file; nothing unwritten
    EXPECT_EQ(jsonSchemaProblems(r.out), "");
    for (const std::string& n : names) {
      SCOPED_TRACE(n);
      expectUnchanged(run / n, before[n]);
      const auto t = told.find(n);
      EXPECT_TRUE(t == told.end()) << (t == told.end() ? "" : *t->second.begin());
    }
    EXPECT_EQ(lines(r.out), 5);
    size_t notAsked = 0;
    for (size_t at = 0; (at = r.out.find("\"mark\":\"not asked\",\"mark_error\":null", at)) != std::string::npos; ++at)
      ++notAsked;
    EXPECT_EQ(notAsked, names.size()) << r.out;
    const fs::path copies = c.outDir ? out : run;
    for (const char* copy : {"ready_ready.doc", "errors_error.doc", "warnings_warns.docx", "protected_ready.doc"})
      EXPECT_TRUE(fs::exists(copies / copy)) << copy;
    EXPECT_EQ(r.err.find("could not be saved"), std::string::npos) << r.err;
  }
}

// The protected file alone: without --no-mark its mark cannot be written
// (status 3); with it, the file is simply validated (status 0).
TEST_F(BatchTest, NoMarkOnAWriteProtectedFileIsNoTrouble) {
  mixedInputs();
  const std::string p = file("inputs/protected.doc");
  const Kept before = keep(p);
  const CheckRun marked = check({p});
  EXPECT_EQ(marked.status, 3) << marked.err;
  expectUnchanged(p, before);
  fs::remove(file("inputs/protected_ready.doc"));
  const CheckRun r = check({"--no-mark", p});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  expectUnchanged(p, before);
  EXPECT_TRUE(fs::exists(file("inputs/protected_ready.doc")));
}

// The run option itself, by both routes: a clean run does not mark, says so
// in its result, and the file is not opened for writing.
TEST_F(BatchTest, NoMarkInEveryRoute) {
  for (const Route route : kRoutes) {
    SCOPED_TRACE(routeName(route));
    fs::remove_all(folder_ / "r");
    fs::create_directories(folder_ / "r");
    const std::string p = writeSample("r/p.doc");
    const Kept before = keep(p);
    FolderWatch watch(folder_ / "r");
    const RunOutput run = runBy(route, p, Language::English, false);
    EXPECT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
    EXPECT_EQ(run.result.errorCount, 0);
    EXPECT_FALSE(run.result.markDue);
    EXPECT_FALSE(run.result.markSaved);
    EXPECT_TRUE(run.result.copySaved);
    expectUnchanged(p, before);
    EXPECT_EQ(watch.told().count("p.doc"), 0u);
    // The default still marks: the option, not the route, made the difference.
    const RunOutput marked = runBy(route, p, Language::English);
    EXPECT_TRUE(marked.result.markSaved);
    EXPECT_NE(slurp(p), before.bytes);
  }
}

// The report's name is checked before any file is validated: never one of
// the inputs, never a copy's name, never through a link, a known kind.
TEST_F(BatchTest, ReportNameRefusedBeforeTheBatch) {
  const std::string p = writeSample("p.doc");
  std::ofstream(file("page.html")) << "<p>an input that happens to be a page</p>\n";
  fs::create_directories(file("real"));
  fs::create_symlink(file("real/target.html"), file("link.html"));
  const struct {
    std::vector<std::string> files;
    std::string report;
    const char* says;
  } cases[] = {
      {{p}, file("report.txt"), "must end in .html, .htm or .csv"},
      {{p, file("page.html")}, file("page.html"), "one of the files to validate"},
      {{p, file("page.html")}, file("./page.html"), "one of the files to validate"},
      {{p, file("page.html")}, file("page_ready.html"), "the name of a copy"},
      {{p}, file("link.html"), "cannot be written"},
      {{p}, file("missing/report.html"), "cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const auto before = listing(folder_);
    const std::string page = slurp(file("page.html"));
    std::vector<std::string> args = {"--report", c.report};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const CheckRun r = check(args);
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("prodex-check: --report " + c.report + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; nothing was validated"), std::string::npos) << r.err;
    EXPECT_EQ(listing(folder_), before);
    EXPECT_EQ(slurp(file("page.html")), page);
    EXPECT_FALSE(fs::exists(file("real/target.html")));
  }
}

// The report is written in its kind, replacing an earlier report.
TEST_F(BatchTest, ReportWrittenWholeOrSaidNot) {
  const std::string p = writeSample("p.doc");
  std::ofstream(file("r.csv")) << "an earlier report\n";
  const CheckRun r = check({"--no-mark", "--report", file("r.csv"), p, file("missing.doc")});
  EXPECT_EQ(r.status, 2) << r.err;
  const std::string csv = slurp(file("r.csv"));
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                      "file,verdict,rule,",
                      0),
            0u)
      << csv;
  EXPECT_NE(csv.find("\r\n" + p + ",ready,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n" + file("missing.doc") + ",not validated,,,,,,,,,no such file,"), std::string::npos) << csv;
  EXPECT_NE(r.err.find("prodex-check: report written to " + file("r.csv") + "\n"), std::string::npos) << r.err;
}

// --format short prints one line per finding, as compilers do, each with
// its place, severity and rule, the same findings --json gives.
TEST_F(BatchTest, ShortFormatIsOneLinePerFinding) {
  const std::vector<std::string> names = mixedInputs();
  std::vector<std::string> args = {"--no-mark", "--format", "short"}, jsonArgs = {"--no-mark", "--json"};
  for (const std::string& n : names) {
    args.push_back((folder_ / "inputs" / n).string());
    jsonArgs.push_back((folder_ / "inputs" / n).string());
  }
  const CheckRun json = check(jsonArgs);
  const CheckRun r = check(args);
  EXPECT_EQ(r.status, json.status);
  // Each finding of the JSON has its line, in order: "path: place: severity: text [rule]".
  std::vector<std::string> expected;
  std::istringstream lines(json.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"kind\":\"file\"") == std::string::npos) continue;
    const std::string path = line.substr(line.find("\"path\":\"") + 8,
                                         line.find("\",", line.find("\"path\":\"") + 8) - line.find("\"path\":\"") - 8);
    for (size_t at = line.find("{\"rule\":\""); at != std::string::npos; at = line.find("{\"rule\":\"", at + 1)) {
      const size_t from = at + 9;
      const std::string rule = line.substr(from, line.find('"', from) - from);
      const size_t sev = line.find("\"severity\":\"", at) + 12;
      expected.push_back(path + ": " + line.substr(sev, line.find('"', sev) - sev) + " [" + rule + "]");
    }
  }
  std::vector<std::string> got;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) {
    const size_t rule = line.rfind(" [");
    ASSERT_NE(rule, std::string::npos) << line;
    // The severity stands after the last ": " before the text.
    std::string severity;
    for (const char* s : {": error: ", ": warning: ", ": note: "})
      if (line.find(s) != std::string::npos) severity = std::string(s).substr(2, std::string(s).size() - 4);
    ASSERT_FALSE(severity.empty()) << line;
    got.push_back(line.substr(0, line.find(": ")) + ": " + severity + line.substr(rule));
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(got, expected);
  EXPECT_NE(r.out.find(": II.8.1 Table II.8.1, institution 1 ("), std::string::npos) << r.out;
}

TEST_F(BatchTest, QuietKeepsProblemsAndTheSummary) {
  const std::string ready = writeSample("ready.doc");
  ModelDocument errors = sampleProposal(kEnglishForm);
  errors.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, "");
  const std::string bad = writeModel(errors, "errors.doc");
  fs::copy_file(ready, file("old_ready.doc"));
  const CheckRun r = check({"-q", "--no-mark", ready, bad, file("old_ready.doc"), file("missing.doc")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.find(ready + "\n"), std::string::npos) << r.out;  // a ready file says nothing
  EXPECT_EQ(r.out.rfind(bad + "\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err,
            "prodex-check: " + file("missing.doc") +
                ": no such file\n"
                "prodex-check: 4 files: 1 ready, 0 ready with warnings, 1 with errors, 1 not validated, 1 skipped\n");
}

// Under --lang ru everything the tool says in its own words is Russian.
TEST_F(BatchTest, RussianMessages) {
  const std::string p = writeSample("p.doc");
  fs::copy_file(p, file("p_ready.doc"));
  const CheckRun r = check({"--lang", "ru", "--no-mark", p, file("missing.doc"), file("p_ready.doc")});
  EXPECT_EQ(r.status, 2);
  // p_ready.doc is the proposal under a copy's name, not a copy of ours:
  // it is kept, and both lines say so.
  EXPECT_EQ(r.err, "prodex-check: " + p + ": копия не сохранена: " + file("p_ready.doc") +
                       " уже есть и сделан не prodex-check; этот файл сохранен как есть\n"
                       "prodex-check: " +
                       file("missing.doc") +
                       ": нет такого файла\n"
                       "prodex-check: " +
                       file("p_ready.doc") +
                       ": пропущен: назван как копия, но сделан не prodex-check; он никогда не заменяется "
                       "(--include-copies проверит и его)\n"
                       "prodex-check: файлов: 3; готовы: 1; готовы с предупреждениями: 0; с ошибками: 0; "
                       "не проверены: 1; пропущены: 1\n");
  const struct {
    std::vector<std::string> args;
    const char* says;
  } usage[] = {
      {{"--lang", "ru", "--frobnicate", p}, "prodex-check: неизвестный параметр --frobnicate\nиспользование:"},
      {{"--frobnicate", "--lang=ru", p}, "prodex-check: неизвестный параметр --frobnicate\nиспользование:"},
      {{"--lang", "ru", "--out-dir", file("nowhere"), p}, "нет такой папки; ничего не проверено"},
  };
  for (const auto& u : usage) {
    const CheckRun bad = check(u.args);
    EXPECT_EQ(bad.status, 64);
    EXPECT_NE(bad.err.find(u.says), std::string::npos) << bad.err;
  }
  const CheckRun help = check({"--lang", "ru", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("по умолчанию en, английский"), std::string::npos) << help.out;
}

TEST_F(CheckProcessTest, VersionAndHelp) {
  const CheckRun v = check({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.err, "");
  EXPECT_EQ(v.out.rfind("prodex-check ", 0), 0u) << v.out;
  EXPECT_NE(v.out.find("\noffice: LibreOffice "), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("\nin-office component: found, "), std::string::npos) << v.out;
  const CheckRun h = check({"-h"});
  EXPECT_EQ(h.status, 0);
  for (const char* option : {"--lang en|ru", "default: en, English", "--no-mark", "--report FILE", "-q, --quiet",
                             "--version", "--json", "--out-dir", "-j N"})
    EXPECT_NE(h.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace prodex::test
