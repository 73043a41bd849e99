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
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--lang"}, {"--lang", "de", "x.doc"}, {"--frobnicate", "x.doc"}, {"--json"}}) {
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
  EXPECT_EQ(lines(r.err), 1) << r.err;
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
  while (std::getline(in, line)) {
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
  ASSERT_EQ(lines(r.out), 2) << r.out;
  const std::string first = r.out.substr(0, r.out.find('\n'));
  EXPECT_NE(first.find("\"verdict\":\"ready\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"errors\":0,\"warnings\":0"), std::string::npos) << first;
  EXPECT_NE(first.find("\"copy\":\"" + file("a_ready.doc") + "\""), std::string::npos) << first;
  EXPECT_NE(r.out.find("\"verdict\":\"not validated\",\"error\":\"no such file\""), std::string::npos) << r.out;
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
    const std::string place =
        ",\"rule\":\"empty-cell\",\"section_number\":\"II.8.1\","
        "\"section_title\":\"Category II (other scientific and technical personnel)\","
        "\"section_title_en\":\"Category II (other scientific and technical personnel)\",\"table\":" + table +
        ",\"caption\":\"Table II.8.1, institution " + std::to_string(n) + " (" + name + "), Category II\","
        "\"institution\":" + std::to_string(n) + ",\"institution_name\":\"" + name +
        "\",\"category\":\"category-ii\",\"occurrence\":" + std::to_string(n) +
        ",\"row\":2,\"column\":4,\"cell_text\":\"\",\"page\":0,\"line\":0,\"expected\":null,\"found\":null}";
    EXPECT_NE(r.out.find(place), std::string::npos) << place << "\n" << r.out;
  }
}

// A file over 700 KB is an error finding; the run goes on and writes the copy.
TEST_F(CliTest, OversizedFileIsAFinding) {
  const std::string path = writeSample("big.doc");
  std::ofstream(path, std::ios::binary | std::ios::app) << std::string(720 * 1024, '\0');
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
  const int pid = spawnCheck(std::vector<std::string>(200, path), out, err);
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
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--write-template", "de", file("x.doc")},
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
  std::vector<std::string> args = {"--json"};
  args.insert(args.end(), files.begin(), files.end());
  const auto started = std::chrono::steady_clock::now();
  const CheckRun r = check(args);
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(r.status, 2);  // none is a proposal
  std::istringstream in(r.out);
  std::string line, slowest;
  double worst = 0;
  size_t answered = 0;
  while (std::getline(in, line)) {
    ++answered;
    EXPECT_NE(line.find("\"verdict\":\"not validated\",\"error\":\""), std::string::npos) << line;
    const size_t at = line.find("\"seconds\":");
    ASSERT_NE(at, std::string::npos);
    const double seconds = std::stod(line.substr(at + 10));
    EXPECT_LT(seconds, 60.0) << line;
    if (seconds > worst) {
      worst = seconds;
      slowest = line.substr(0, line.find(",\"seconds\""));
    }
  }
  EXPECT_EQ(answered, files.size());
  std::cout << "corpus: " << files.size() << " files in " << total << " s; slowest " << worst << " s: " << slowest
            << "\n";
}

}  // namespace
}  // namespace prodex::test
