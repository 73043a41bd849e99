// The batch report's pieces that need no office: CSV quoting, the chart's
// ranking, the page's links and its independence from anything outside.
#include "report/batch_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp1251.h"

namespace prodex {
namespace {

// Builds a finding from UTF-8 source text but stores the text as cp1251 through utf8ToCp1251, so a
// report that shows the UTF-8 words again has converted the text back.
Finding finding(const std::string& rule, Severity severity, const std::string& textUtf8 = "text") {
  Finding f;
  f.rule = rule;
  f.severity = severity;
  f.text = utf8ToCp1251(textUtf8);
  return f;
}

FileReport file(const std::string& path, FileVerdict verdict, const std::vector<Finding>& findings = {}) {
  FileReport r;
  r.path = path;
  r.verdict = verdict;
  r.findings = findings;
  r.copyPath = path + "_copy.doc";
  r.copySaved = true;
  return r;
}

// The extension is matched regardless of case and only the last one counts. A directory named like
// a report changes nothing, and a name that is only an extension, or has none, gives no kind.
TEST(BatchReport, KindByExtension) {
  const struct {
    const char* path;
    std::optional<ReportKind> kind;
  } cases[] = {
      {"r.html", ReportKind::Html}, {"dir.csv/R.HTM", ReportKind::Html},
      {"x/r.CSV", ReportKind::Csv}, {"r.doc", std::nullopt},
      {"html", std::nullopt},       {".csv", std::nullopt},
      {"r.csv.txt", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(reportKindOf(c.path), c.kind) << c.path;
}

// A field with a comma, a double quote or a line break is quoted, with inner quotes doubled. A
// byte that is not valid UTF-8 is replaced by the three bytes shown, and an empty field stays
// empty.
TEST(BatchReport, CsvFieldsAsRfc4180) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"no\"", "\"say \"\"no\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"Заявка №1", "Заявка №1"},
      {"Za\xFFvka", "Za\xEF\xBF\xBDvka"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(csvField(c.in), c.out) << c.in;
}

TEST(BatchReport, CsvHasBomHeaderAndARowPerFinding) {
  const std::vector<Finding> findings = {finding("empty-cell", Severity::Error, "Пустая ячейка, \"A\""),
                                         finding("daily-rate-range", Severity::Warning, "=1+1")};
  std::vector<FileReport> files = {file("a.doc", FileVerdict::Errors, findings),
                                   file("b.doc", FileVerdict::NotValidated)};
  files[1].reason = "no such file";
  const std::string csv = csvReport(files, Language::Russian);
  // rfind from position 0 can match only at the start, so this asserts that the CSV begins with
  // the three marker bytes.
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  // Fields a finding lacks come out empty but keep their commas, so every row has the header's
  // fourteen columns. A file that was not validated leaves rule and severity empty and puts its
  // reason in the text column.
  const std::string expected =
      "\xEF\xBB\xBF"
      "file,verdict,rule,severity,section,caption,row,column,found,expected,text,basis,page,line\r\n"
      "a.doc,errors,empty-cell,error,,,,,,,\"Пустая ячейка, \"\"A\"\"\",,,\r\n"
      "a.doc,errors,daily-rate-range,warning,,,,,,,'=1+1,,,\r\n"  // no formula from a proposal's text
      "b.doc,not validated,,,,,,,,,no such file,,,\r\n";
  EXPECT_EQ(csv, expected);
}

// A spreadsheet runs a field that starts with any of these; a file name, a
// caption, a finding's text, its basis and a reason all come from outside.
TEST(BatchReport, CsvGuardsEveryFormulaLead) {
  // Each lead is tried in the file name, the caption, the finding's text, its basis and a
  // not-validated file's reason, and each of these must come out with an apostrophe in front.
  for (const std::string lead : {"=", "+", "-", "@", "\t"}) {
    Finding f = finding("empty-cell", Severity::Error, lead + "SUM(1)");
    f.caption = lead + "cap";
    f.basis = lead + "basis";
    std::vector<FileReport> files = {file(lead + "SUM(A1).doc", FileVerdict::Errors, {f}),
                                     file("b.doc", FileVerdict::NotValidated)};
    files[1].reason = lead + "why";
    const std::string csv = csvReport(files, Language::English);
    // Drops the header, up to and including its first CRLF, so that only the data rows are
    // compared.
    const std::string rows = csv.substr(csv.find("\r\n") + 2);
    EXPECT_EQ(rows, "'" + lead + "SUM(A1).doc,errors,empty-cell,error,,'" + lead + "cap,,,,,'" + lead + "SUM(1),'" +
                        lead + "basis,,\r\nb.doc,not validated,,,,,,,,,'" + lead + "why,,,\r\n")
        << "lead " << lead;
  }
}

// A rule counts once per file however often it fails there; notes never.
// Of as many files, a rule with errors comes before one with warnings only.
TEST(BatchReport, ChartRanksRulesByFiles) {
  // File a fails empty-cell twice, yet it counts once. line-font is only ever a note, so it is
  // left out and three rules remain. whole-dollars fails in a, b and c, as an error in c, so it
  // leads with 3. empty-cell and cell-not-number tie at one file each, and the error one goes
  // first.
  const std::vector<Finding> a = {finding("empty-cell", Severity::Error), finding("empty-cell", Severity::Error),
                                  finding("whole-dollars", Severity::Warning), finding("line-font", Severity::Bare)};
  const std::vector<Finding> b = {finding("whole-dollars", Severity::Warning), finding("line-font", Severity::Bare)};
  const std::vector<Finding> c = {finding("whole-dollars", Severity::Error), finding("line-font", Severity::Bare)};
  const std::vector<Finding> d = {finding("cell-not-number", Severity::Warning)};
  const std::vector<FileReport> files = {
      file("a", FileVerdict::Errors, a), file("b", FileVerdict::ReadyWithWarnings, b),
      file("c", FileVerdict::Errors, c), file("d", FileVerdict::ReadyWithWarnings, d)};
  const std::vector<RuleCount> rules = rulesFailingMost(files);
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].rule, "whole-dollars");
  EXPECT_EQ(rules[0].files, 3);
  EXPECT_TRUE(rules[0].error);
  EXPECT_EQ(rules[1].rule, "empty-cell");
  EXPECT_EQ(rules[1].files, 1);
  EXPECT_EQ(rules[2].rule, "cell-not-number");  // as many files, warnings only: after the error
}

TEST(BatchReport, PageIsSelfContainedAndEscaped) {
  const std::vector<Finding> findings = {finding("empty-cell", Severity::Error, "<script>alert(1)</script>")};
  std::vector<FileReport> files = {file("/in/<b>.doc", FileVerdict::Errors, findings)};
  files[0].errors = 1;
  files[0].copyPath = "/out/dir #1/заявка_error.doc";
  BatchSummary summary;
  summary.files = 1;
  summary.counts[static_cast<int>(FileVerdict::Errors)] = 1;
  for (const Language language : {Language::English, Language::Russian}) {
    // The report goes to /out, so the copy in /out/dir #1 is linked relative to it, with the
    // space, the # and each byte of the Cyrillic name percent-escaped.
    const std::string page = htmlReport(files, summary, language, "/out/report.html");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("http://"), page.find("http://www.w3.org/2000/svg"));  // the SVG namespace, nothing fetched
    EXPECT_EQ(page.find("https://"), std::string::npos);
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(page.find("/in/&lt;b&gt;.doc"), std::string::npos);
    // The copy by a relative link, every byte of its name kept.
    EXPECT_NE(page.find("href=\"dir%20%231/%D0%B7%D0%B0%D1%8F%D0%B2%D0%BA%D0%B0_error.doc\""), std::string::npos);
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("@page{size:A4"), std::string::npos);
  }
  EXPECT_NE(htmlReport(files, summary, Language::Russian, "r.html").find("Отчет о проверке заявок"), std::string::npos);
}

}  // namespace
}  // namespace prodex
