// A file's report from a run, and its short lines (prodex-check --format
// short): one line per finding, all in the user's language but the rule's
// name.
#include <gtest/gtest.h>

#include <string>

#include "report/run_report.h"
#include "text/cp1251.h"

namespace prodex {
namespace {

TEST(ShortLines, WordedInTheUsersLanguage) {
  Finding cell;
  cell.severity = Severity::Error;
  cell.section = SectionId::CategoryIIPersonnel;
  cell.table = 12;
  cell.row = 2;
  cell.column = 4;
  cell.rule = "empty-cell";
  Finding line;
  line.severity = Severity::Bare;
  line.section = SectionId::ManagerialResponsibilities;
  line.page = 3;
  line.line = 12;
  line.rule = "line-font";
  const struct {
    Language language;
    const char* caption;
    const char* text;
    std::string expected;
  } cases[] = {
      {Language::English, "Table II.8.1, institution 2 (CRI)", "Empty cell",
       "a.doc: II.8.1 Table II.8.1, institution 2 (CRI), row 2, column 4: error: Empty cell [empty-cell]\n"
       "a.doc: II.8.2, line 12: note: Font [line-font]\n"},
      {Language::Russian, "Таблица II.8.1, институт 2 (ЦНИ)", "Пустая ячейка",
       "a.doc: II.8.1 Таблица II.8.1, институт 2 (ЦНИ), строка 2, столбец 4: ошибка: Пустая ячейка [empty-cell]\n"
       "a.doc: II.8.2, строка 12: примечание: Font [line-font]\n"},
  };
  for (const auto& c : cases) {
    FileReport r;
    r.path = "a.doc";
    r.language = c.language;
    cell.caption = utf8ToCp1251(c.caption);
    cell.text = utf8ToCp1251(c.text);
    line.text = "Font";
    r.findings = {cell, line};
    EXPECT_EQ(shortLines(r), c.expected);
  }
}

// A run validated its file only when it checked it and the office did not
// give it up on the way; anything else is "not validated" with the reason,
// and the report owns its findings.
TEST(FileReport, ValidatedOnlyWhenCheckedWithoutTrouble) {
  RunResult checked;
  checked.outcome = RunOutcome::Checked;
  checked.errorCount = 1;
  checked.findings.resize(2);
  RunResult crashed = checked;
  crashed.trouble = RunTrouble::Crashed;
  crashed.troubleDetail = "the office stopped";
  RunResult notOpened;
  notOpened.openDetail = "no such file";
  const struct {
    const RunResult* run;
    FileVerdict verdict;
    std::string reason;
    size_t findings;
  } cases[] = {
      {&checked, FileVerdict::Errors, "", 2},
      {&crashed, FileVerdict::NotValidated, "the office stopped", 0},
      {&notOpened, FileVerdict::NotValidated, "no such file", 0},
  };
  for (const auto& c : cases) {
    const FileReport r = fileReport("a.doc", Language::English, *c.run, true);
    EXPECT_EQ(r.verdict, c.verdict) << c.reason;
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(r.findings.size(), c.findings);
    EXPECT_EQ(validated(r.verdict), c.verdict != FileVerdict::NotValidated);
  }
}

}  // namespace
}  // namespace prodex
