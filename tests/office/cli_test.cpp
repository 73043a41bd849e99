// prodex-check as users run it: exit statuses, the report on standard
// output, one-line errors, nothing left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/office/check_process.h"
#include "tests/office/office_fixture.h"
#include "text/cp1251.h"

namespace prodex::test {
namespace {

namespace fs = std::filesystem;

class CliTest : public CheckProcessTest {};

TEST_F(CliTest, UsageErrors) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{},
                                                                                    {"--lang"},
                                                                                    {"--lang", "de", "x.doc"},
                                                                                    {"--frobnicate", "x.doc"},
                                                                                    {"--json"},
                                                                                    {"-j", "0", "x.doc"},
                                                                                    {"-jx", "x.doc"},
                                                                                    {"--jobs=2x", "x.doc"},
                                                                                    {"x.doc", "-j"},
                                                                                    {"x.doc", "--out-dir"}}) {
    const CheckRun r = check(args);
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: prodex-check"), std::string::npos);
  }
}

// Each bad input: one clear line on standard error, status 2, nothing on
// standard output, nothing written beside it, no office left running.
TEST_F(CliTest, BadInputsGetOneLineAndStatusTwo) {
  const std::string sample = writeSample("sample.doc");
  const std::string bytes = slurp(sample);
  std::ofstream(file("empty.doc")).close();
  std::ofstream(file("text.doc")) << "This is only a text file.\nNothing more.\n";
  std::ofstream(file("truncated.doc"), std::ios::binary) << bytes.substr(0, 4096);
  fs::create_directories(file("folder.doc"));
  ModelDocument letter("letter.doc");
  letter.addParagraph("Dear colleagues,");
  letter.addTable({{"not", "a form"}});
  writeModel(letter, "letter.doc");
  const fs::path locked = fs::path(PRODEX_CORPUS) / "PasswordProtected.doc";
  if (fs::exists(locked)) fs::copy_file(locked, file("password.doc"));
  fs::remove(sample);

  struct Case {
    const char* name;
    const char* says;
  } cases[] = {
      {"missing.doc", "no such file"},
      {"folder.doc", "a folder"},
      {"empty.doc", "empty"},
      {"text.doc", "not a Word document"},
      {"truncated.doc", "cannot open"},
      {"password.doc", "cannot open"},
      {"letter.doc", "NOT based on a valid KELM form"},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "password.doc" && !fs::exists(file(c.name))) continue;
    SCOPED_TRACE(c.name);
    const auto before = listing(folder_);
    const CheckRun r = check({file(c.name)});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("prodex-check: " + file(c.name) + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(listing(folder_), before);
  }
}

// A good file among bad ones: the others still get their answers, the
// status is the worst, the report of the good one is on standard output.
TEST_F(CliTest, ManyFilesShareOneRun) {
  const std::string a = writeSample("a.doc");
  const std::string b = writeSample("b.docx", kRussianForm);
  const CheckRun r = check({"--lang", "ru", a, file("missing.doc"), b});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 2) << r.err;  // the missing file, the count of the verdicts
  EXPECT_NE(r.out.find(a + "\n"), std::string::npos);
  EXPECT_NE(r.out.find(b + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("ОШИБКА :  0"), std::string::npos);
  EXPECT_TRUE(fs::exists(file("a_ready.doc")));
  EXPECT_TRUE(fs::exists(file("b_ready.docx")));
}

// Documents of the corpus that bring the office down do not take the files
// after them along: each gets a fresh office.
TEST_F(CliTest, FilesAfterAnOfficeCrashAreStillValidated) {
  const fs::path corpus(PRODEX_CORPUS);
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << PRODEX_CORPUS;
  std::vector<std::string> args = {"--json"};
  for (const char* name : {"Fuzzed.doc", "MarkAuthorsTable.doc", "testComment.docx", "comment.docx"}) {
    if (!fs::exists(corpus / name)) continue;
    fs::copy_file(corpus / name, folder_ / name);
    args.push_back(file(name));
    args.push_back(writeSample(std::string("after ") + name));
  }
  if (args.size() == 1) GTEST_SKIP() << "none of the crashing documents in the corpus";
  const CheckRun r = check(args);
  std::istringstream in(r.out);
  std::string line;
  size_t answered = 0;
  while (std::getline(in, line) && line.rfind("{\"kind\":\"file\"", 0) == 0) {
    ++answered;
    if (answered % 2 == 0) {
      EXPECT_NE(line.find("\"verdict\":\"ready\""), std::string::npos) << line;
    }
  }
  EXPECT_EQ(answered, args.size() - 1);
}

// The report on standard output is, byte for byte, the report typed into
// the copy (its CR LF makes an empty paragraph there, as typing it does).
TEST_F(CliTest, ReportIsTheTypedReportInUtf8) {
  const fs::path odd = folder_ / "dir #1 %20 Проект";
  fs::create_directories(odd);
  ModelDocument model = sampleProposal(kEnglishForm);
  model.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, "");  // an error
  const std::string path = writeModel(model, "dir #1 %20 Проект/Заявка №1.DOC");
  const CheckRun r = check({path});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  const fs::path copy = odd / "заявка №1_error.doc";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(r.out.rfind(path + "\n", 0), 0u);
  EXPECT_NE(r.out.find("\r\n-----------\nERROR :  1\n"), std::string::npos);

  auto opened = sharedOffice().openDocument(copy.string());
  ASSERT_TRUE(opened) << opened.detail();
  auto doc = opened.take();
  // The copy's text from its start, paragraphs joined by LF.
  std::string typed;
  doc->cursorToDocumentStart();
  for (int i = 0; i < 200 && typed.size() < r.out.size() + 2; ++i) {
    doc->cursorToLineStart();
    doc->selectToLineEnd();
    std::string line = doc->selectionText();
    if (!line.empty() && line.back() == '\r') line.back() = '\n';
    typed += line;
    if (!doc->moveDownLine()) break;
  }
  sharedOffice().closeDocument(std::move(doc));
  std::string expected = r.out;
  for (size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos;) expected.replace(at, 2, "\n\n");
  expected = utf8ToCp1251(expected);
  EXPECT_EQ(typed.substr(0, expected.size()), expected);
}

TEST_F(CliTest, JsonOutput) {
  const std::string a = writeSample("a.doc");
  const CheckRun r = check({"--json", a, file("missing.doc")});
  EXPECT_EQ(r.status, 2);
  ASSERT_EQ(lines(r.out), 3) << r.out;
  const std::string first = r.out.substr(0, r.out.find('\n'));
  EXPECT_EQ(first, "{\"kind\":\"file\",\"path\":\"" + a +
                       "\",\"verdict\":\"ready\",\"validated\":true,\"reason\":null,\"errors\":0,\"warnings\":0,"
                       "\"copy\":\"" +
                       file("a_ready.doc") +
                       "\",\"copy_saved\":true,\"copy_error\":null,\"mark\":\"saved\",\"mark_error\":null,"
                       "\"findings\":[]}");
  EXPECT_NE(r.out.find("\"verdict\":\"not validated\",\"validated\":false,\"reason\":\"no such file\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.substr(r.out.rfind('{')),
            "{\"kind\":\"summary\",\"format\":1,\"files\":2,\"ready\":1,\"ready_with_warnings\":0,\"errors\":0,"
            "\"not_validated\":1,\"skipped\":0,\"exit_status\":2}\n");
}

// A finding carries its rule, its section and its cell.
TEST_F(CliTest, JsonFindingsSayWhereTheyPoint) {
  ModelDocument model = sampleProposal(kEnglishForm);
  const int table = sampleTableNumber(kEnglishForm, 2);
  model.setCellText(table, 1, 2, "");  // an error
  const std::string path = writeModel(model, "e.doc");
  const CheckRun r = check({"--json", path});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string expected =
      "{\"rule\":\"empty-cell\",\"entry\":20,\"severity\":\"error\",\"section\":{\"number\":\"I.1\","
      "\"title\":\"Project Title and Taxonomy\"},";
  const size_t at = r.out.find(expected);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"table\":" + std::to_string(table) +
                           ",\"caption\":\"Table I.1\",\"institution\":null,"
                           "\"institution_name\":null,\"category\":null,\"occurrence\":1,\"row\":1,\"column\":2,"
                           "\"cell_text\":\"\"",
                       at),
            std::string::npos)
      << r.out;
}

// The last line of a text.
std::string lastLine(const std::string& s) {
  const size_t end = s.size() && s.back() == '\n' ? s.size() - 1 : s.size();
  const size_t start = s.rfind('\n', end ? end - 1 : 0);
  return s.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// Files of every kind in one call: with 2 or 3 offices side by side the
// call prints, writes and exits exactly as with one, the clashes of copy
// names and a file given twice found in the order of the files.
TEST_F(CliTest, SideBySideRunsEqualTheSerialRun) {
  // Made once, laid anew before each run: a run writes copies and marks.
  const fs::path inputs = folder_ / "inputs";
  fs::create_directories(inputs);
  writeSample("inputs/a.doc");
  writeSample("inputs/b.docx", kRussianForm);
  ModelDocument errors = sampleProposal(kEnglishForm);
  errors.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, "");
  writeModel(errors, "inputs/e.doc");
  ModelDocument letter("letter.doc");
  letter.addParagraph("Dear colleagues,");
  letter.addTable({{"not", "a form"}});
  writeModel(letter, "inputs/letter.doc");
  fs::copy_file(inputs / "a.doc", inputs / "A.doc");  // its copy is a.doc's
  fs::copy_file(inputs / "b.docx", inputs / "old_ready.docx");
  const fs::path run = folder_ / "run";
  std::vector<std::string> files;
  for (const char* name : {"a.doc", "e.doc", "missing.doc", "A.doc", "letter.doc", "b.docx", "old_ready.docx", "e.doc"})
    files.push_back((run / name).string());

  for (const bool json : {false, true}) {
    CheckRun serial;
    for (const std::string jobs : {"1", "2", "3"}) {
      if (!json && jobs == "3") continue;
      SCOPED_TRACE((json ? "--json -j " : "-j ") + jobs);
      fs::remove_all(run);
      fs::copy(inputs, run);
      std::vector<std::string> args = {"-j", jobs};
      if (json) args.insert(args.begin(), "--json");
      args.insert(args.end(), files.begin(), files.end());
      const CheckRun r = check(args);
      EXPECT_EQ(listing(run), (std::set<std::string>{"a.doc", "A.doc", "b.docx", "e.doc", "letter.doc",
                                                     "old_ready.docx", "a_ready.doc", "b_ready.docx", "e_error.doc"}));
      if (jobs == "1") {
        serial = r;
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(lastLine(r.err),
                  "prodex-check: 8 files: 2 ready, 0 ready with warnings, 1 with errors, 4 not validated, 1 skipped");
        EXPECT_NE(r.err.find(files[3] + ": not validated: its copy would replace " + (run / "a_ready.doc").string()),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(files[7] + ": not validated: the same file as " + files[1]), std::string::npos) << r.err;
        if (json) {
          EXPECT_EQ(lastLine(r.out),
                    "{\"kind\":\"summary\",\"format\":1,\"files\":8,\"ready\":2,\"ready_with_warnings\":0,\"errors\":1,"
                    "\"not_validated\":4,\"skipped\":1,\"exit_status\":2}");
        } else {
          // The reports of the three validated files, in the order given.
          const size_t a = r.out.find(files[0] + "\n"), e = r.out.find(files[1] + "\n"),
                       b = r.out.find(files[5] + "\n");
          EXPECT_TRUE(a == 0 && e > a && b > e && b != std::string::npos) << r.out;
        }
        continue;
      }
      EXPECT_EQ(r.status, serial.status);
      EXPECT_EQ(r.out, serial.out);
      EXPECT_EQ(r.err, serial.err);
    }
  }
}

// --out-dir takes the copies, under their usual names; nothing is written
// beside the inputs but the validation mark into a ready file itself.
TEST_F(CliTest, CopiesGoIntoTheOutFolder) {
  for (const char* folder : {"in1", "in2", "out"}) fs::create_directories(folder_ / folder);
  const std::string p1 = writeSample("in1/P.doc");
  const std::string p2 = file("in2/p.doc");
  fs::copy_file(p1, p2);
  const std::string q = writeSample("in2/q.docx");
  const fs::path out = folder_ / "out";
  const CheckRun r = check({"--json", "--out-dir", out.string(), p1, p2, q});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(listing(out), (std::set<std::string>{"p_ready.doc", "q_ready.docx"}));
  EXPECT_EQ(listing(folder_ / "in1"), std::set<std::string>{"P.doc"});
  EXPECT_EQ(listing(folder_ / "in2"), (std::set<std::string>{"p.doc", "q.docx"}));
  EXPECT_NE(r.out.find("\"copy\":\"" + (out / "p_ready.doc").string() + "\""), std::string::npos) << r.out;
  // Two inputs of one name from two folders: the second's copy would replace the first's.
  EXPECT_NE(r.err.find(p2 + ": not validated: its copy would replace " + (out / "p_ready.doc").string()),
            std::string::npos)
      << r.err;
  const CheckRun again = check({"--out-dir=" + out.string() + "/", q});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(listing(folder_ / "in2"), (std::set<std::string>{"p.doc", "q.docx"}));
}

// A copies' folder that is missing, a link or a file: said plainly, the
// usage status, nothing validated, no office started (check() sees to it).
TEST_F(CliTest, OutFolderMustBeAFolderItself) {
  const std::string p = writeSample("p.doc");
  const std::string bytes = slurp(p);
  fs::create_directories(file("real"));
  fs::create_directory_symlink(file("real"), file("link"));
  std::ofstream(file("plain")) << "a file\n";
  const struct {
    const char* dir;
    const char* says;
  } cases[] = {{"missing", "no such folder"}, {"link", "a link; give the folder itself"}, {"plain", "not a folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    const auto before = listing(folder_);
    const CheckRun r = check({"--json", "--out-dir", file(c.dir), p});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "prodex-check: --out-dir " + file(c.dir) + ": " + c.says + "; nothing was validated\n");
    EXPECT_EQ(listing(folder_), before);
    EXPECT_TRUE(listing(file("real")).empty());
    EXPECT_EQ(slurp(p), bytes);
  }
}

// Files named as our copies are left alone unless --include-copies.
TEST_F(CliTest, CopiesAreSkippedUnlessIncluded) {
  const std::string sample = writeSample("sample.doc");
  const struct {
    const char* name;
    bool skipped;
    const char* copy;
  } cases[] = {
      {"old_ready.doc", true, "old_ready_ready.doc"},
      {"Old_Error.DOCX", true, "old_error_ready.docx"},
      {"p_warns", true, "p_warns_ready"},
      {"ready.doc", false, "ready_ready.doc"},
      {"p_ready_2.doc", false, "p_ready_2_ready.doc"},
  };
  std::vector<std::string> args = {"--json"};
  for (const auto& c : cases) {
    fs::copy_file(sample, file(c.name));
    args.push_back(file(c.name));
  }
  fs::remove(sample);
  const std::string before = slurp(file(cases[0].name));
  CheckRun r = check(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lastLine(r.err),
            "prodex-check: 5 files: 2 ready, 0 ready with warnings, 0 with errors, 0 not validated, 3 skipped");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each is a person's file named like a copy, never a copy of ours.
    const std::string said =
        "prodex-check: " + file(c.name) + ": skipped: named as a copy, but not one prodex-check made";
    EXPECT_EQ(r.err.find(said) != std::string::npos, c.skipped) << r.err;
    EXPECT_EQ(fs::exists(file(c.copy)), !c.skipped);
    const std::string object = "{\"kind\":\"file\",\"path\":\"" + file(c.name) + "\",\"verdict\":\"";
    EXPECT_NE(r.out.find(object + (c.skipped ? "skipped" : "ready") + "\""), std::string::npos) << r.out;
  }
  EXPECT_EQ(slurp(file(cases[0].name)), before);

  args.insert(args.begin(), "--include-copies");
  for (const auto& c : cases) fs::remove(file(c.copy));
  r = check(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lastLine(r.err),
            "prodex-check: 5 files: 5 ready, 0 ready with warnings, 0 with errors, 0 not validated, 0 skipped");
  for (const auto& c : cases) EXPECT_TRUE(fs::exists(file(c.copy))) << c.copy;
}

// Each finding of --json carries where it is, as the run inside the office
// found it: two findings whose report lines read the same tell their
// institutions apart.
TEST_F(CliTest, JsonFindingsCarryTheirPlace) {
  ModelDocument model = sampleProposal(kEnglishForm);
  for (int n : {1, 2}) model.setCellText(sampleTableNumber(kEnglishForm, 39, n), 2, 4, "");  // two warnings
  const std::string path = writeModel(model, "places.doc");
  const CheckRun r = check({"--json", path});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const int n : {1, 2}) {
    const std::string table = std::to_string(sampleTableNumber(kEnglishForm, 39, n));
    const std::string name = n == 1 ? "IAP" : "CRI";
    const std::string section =
        "\"severity\":\"warning\",\"section\":{\"number\":\"II.8.1\","
        "\"title\":\"Category II (other scientific and technical personnel)\"}";
    EXPECT_NE(r.out.find(section), std::string::npos) << section << "\n" << r.out;
    const std::string place =
        ",\"table\":" + table + ",\"caption\":\"Table II.8.1, institution " + std::to_string(n) + " (" + name +
        "), Category II\",\"institution\":" + std::to_string(n) + ",\"institution_name\":\"" + name +
        "\",\"category\":\"category-ii\",\"occurrence\":" + std::to_string(n) +
        ",\"row\":2,\"column\":4,\"cell_text\":\"\",\"page\":null,\"line\":null,\"expected\":null,"
        "\"found\":null,\"basis\":null}";
    EXPECT_NE(r.out.find(place), std::string::npos) << place << "\n" << r.out;
  }
}

// A comparison's values and how the expected one was computed come back from
// the run inside the office.
TEST_F(CliTest, JsonComparisonCarriesItsBasis) {
  ModelDocument model = sampleProposal(kEnglishForm);
  model.setCellText(sampleTableNumber(kEnglishForm, SectionId::CategoryIPersonnel), 3, 6, "10");
  const std::string path = writeModel(model, "grant.doc");
  const CheckRun r = check({"--json", path});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("\"row\":3,\"column\":8,\"cell_text\":\"9,000\",\"page\":null,\"line\":null,\"expected\":3000,"
                       "\"found\":9000,\"basis\":\"= 300 days x 10\"}"),
            std::string::npos)
      << r.out;
}

// A file over 700 KB is an error finding; the run goes on and writes the copy.
TEST_F(CliTest, OversizedFileIsAFinding) {
  const std::string path = writeSample("big.doc");
  std::ofstream(path, std::ios::binary | std::ios::app) << std::string(size_t{720} * 1024, '\0');
  const CheckRun r = check({path});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ERROR : File Size is greater, then 700K available!\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(file("big_error.doc")));
}

// Killing prodex-check takes its office along; the next run clears what
// the killed one left in the temporary folder.
TEST_F(CliTest, OfficeDiesWithTheKilledClient) {
  const std::string path = writeSample("slow.doc");
  const fs::path out = folder_ / "out", err = folder_ / "err";
  // Enough work that the client is still busy when it is killed.
  std::vector<std::string> args(200, path);
  args.insert(args.begin(), {"-j", "1"});  // one office to find
  const int pid = spawnCheck(args, out, err);
  ASSERT_GT(pid, 0);
  // Killed once its office made its socket, recorded before the office started.
  auto socketRecords = [pid] {
    std::vector<std::string> sockets;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
      if (e.path().filename().string().rfind("prodex-office-" + std::to_string(pid) + "-", 0) != 0) continue;
      std::string socket;
      std::getline(std::ifstream(e.path() / "ipc-socket"), socket);
      if (!socket.empty()) sockets.push_back(socket);
    }
    return sockets;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto socketMade = [&] {
    const auto sockets = socketRecords();
    return !sockets.empty() && fs::is_socket(fs::symlink_status(sockets[0])) && officesOf(pid) == 1;
  };
  while (!socketMade() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(officesOf(pid), 1);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (officesOf(pid) > 0 && std::chrono::steady_clock::now() < gone)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(officesOf(pid), 0);
  // The killed office could not remove its own socket; the next run does.
  const std::vector<std::string> sockets = socketRecords();
  ASSERT_EQ(sockets.size(), 1u);
  EXPECT_EQ(fs::symlink_status(sockets[0]).type(), fs::file_type::socket) << sockets[0];

  check({file("missing.doc")});  // starts no office
  check({path});
  EXPECT_FALSE(fs::exists(fs::symlink_status(sockets[0]))) << sockets[0];
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_EQ(e.path().filename().string().rfind("prodex-office-" + std::to_string(pid) + "-", 0), std::string::npos)
        << e.path();
}

// The blank form and the guides, when the program carries them.
TEST_F(CliTest, WritesTheEmbeddedDocuments) {
  if (check({"--help"}).out.find("--write-template") == std::string::npos) GTEST_SKIP() << "built without them";
  CheckRun r = check({"--write-template", "ru", file("form.doc")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(fs::file_size(file("form.doc")), 1000u);
  r = check({"--write-guide", "preparation", "en", file("guide.doc")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(fs::file_size(file("guide.doc")), 1000u);
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--write-template", "de", file("x.doc")},
                                             {"--write-template", "en"},
                                             {"--write-guide", "cooking", "en"},
                                             {"--write-template", "en", file("x.doc"), "extra.doc"}}) {
    r = check(bad);
    EXPECT_EQ(r.status, 64);
    EXPECT_FALSE(fs::exists(file("x.doc")));
  }
  r = check({"--write-template", "en", file("no such folder/form.doc")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 1) << r.err;
}

// A form or a guide replaces an existing file only with --force; a folder
// receives the document under its own name; the path written is printed.
TEST_F(CliTest, EmbeddedDocumentsReplaceNothingUnasked) {
  if (check({"--help"}).out.find("--write-template") == std::string::npos) GTEST_SKIP() << "built without them";
  const std::string filled = writeSample("filled.doc");
  const std::string proposal = slurp(filled);
  CheckRun r = check({"--write-template", "en", filled});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(slurp(filled), proposal);

  r = check({"--force", "--write-template", "en", filled});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, filled + "\n");
  EXPECT_NE(slurp(filled), proposal);

  fs::create_directories(file("forms"));
  const struct {
    std::vector<std::string> args;
    const char* name;
  } intoFolder[] = {
      {{"--write-template", "ru", file("forms")}, "PP_Form_RUS.doc"},
      {{"--write-guide", "formatting", "en", file("forms") + "/"}, "PP_Format_ENG.doc"},
  };
  for (const auto& c : intoFolder) {
    SCOPED_TRACE(c.name);
    r = check(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::path(r.out.substr(0, r.out.size() - 1)).lexically_normal(), fs::path(file("forms")) / c.name);
    EXPECT_GT(fs::file_size(fs::path(file("forms")) / c.name), 1000u);
    r = check(c.args);  // a second time: it is there now
    EXPECT_EQ(r.status, 2);
  }
  EXPECT_EQ(listing(file("forms")), (std::set<std::string>{"PP_Form_RUS.doc", "PP_Format_ENG.doc"}));
}

// Every real-world document gets a clear answer in time (slow: the whole corpus).
TEST_F(CliTest, CorpusEveryFileAnswered) {
  if (!fs::is_directory(PRODEX_CORPUS)) GTEST_SKIP() << "no corpus at " << PRODEX_CORPUS;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(PRODEX_CORPUS))
    if (e.is_regular_file()) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  std::vector<std::string> args = {"--json", "--stats"};
  args.insert(args.end(), files.begin(), files.end());
  const auto started = std::chrono::steady_clock::now();
  const CheckRun r = check(args);
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(r.status, 2);  // none is a proposal
  std::istringstream in(r.out);
  std::string line, slowest;
  double worst = 0;
  size_t answered = 0;
  while (std::getline(in, line) && line.rfind("{\"kind\":\"file\"", 0) == 0) {
    ++answered;
    EXPECT_NE(line.find("\"verdict\":\"not validated\",\"validated\":false,\"reason\":\""), std::string::npos) << line;
    const size_t at = line.find("\"seconds\":");
    ASSERT_NE(at, std::string::npos);
    const double seconds = std::stod(line.substr(at + 10));
    EXPECT_LT(seconds, 60.0) << line;
    if (seconds > worst) {
      worst = seconds;
      slowest = line.substr(0, line.find(",\"verdict\""));
    }
  }
  EXPECT_EQ(answered, files.size());
  std::cout << "corpus: " << files.size() << " files in " << total << " s; slowest " << worst << " s: " << slowest
            << "\n";
}

}  // namespace
}  // namespace prodex::test
