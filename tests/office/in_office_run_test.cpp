// The bytes a run inside the office sends back: every field survives, and
// anything that is not exactly one encoded run is refused.
#include <gtest/gtest.h>

#include "inoffice/in_office_run.h"

namespace prodex::test {
namespace {

using office::decodeRun;
using office::encodeRun;
using office::InOfficeRun;

// A finding with every field of its place set, none to its default.
Finding placedFinding() {
  Finding f{Severity::Warning, Entry{27}, SectionId{39}, "Daily rate \xc0"};
  f.table = 31;
  f.row = 4;
  f.column = 5;
  f.cellText = std::string(
      "7\0"
      "1\r",
      4);       // a NUL inside
  f.page = -1;  // as the office reports a line it cannot place
  f.line = 12;
  f.expected = 0.1 + 0.2;
  f.found = -1e300;
  f.rule = "daily-rate-range";
  f.sectionNumber = "II.8.1";
  f.sectionTitle = "\xca\xe0\xf2\xe5\xe3\xee\xf0\xe8\xff II";
  f.sectionTitleEnglish = "Category II (other scientific and technical personnel)";
  f.institution = 3;
  f.institutionName = "\xd6\xcd\xc8";
  f.category = PersonnelCategory::Supporting;
  f.occurrence = 51;
  f.caption = "Table II.8.1, institution 3 (\xd6\xcd\xc8), Supporting personnel";
  f.basis = "= 300 days x 10";
  return f;
}

InOfficeRun sampleRun() {
  InOfficeRun run;
  run.result.outcome = RunOutcome::Checked;
  run.result.copyPath = "/tmp/d\xd0\xb8r/prop_warns.doc";
  run.result.copySaved = true;
  run.result.markSaved = false;
  run.result.message = std::string("Result\r\x00\xff", 9);
  run.failure = OpenFailure::None;
  run.reportText = std::string("line one\n\xc8\xcc\xdf\n\x00tail", 18);
  run.errorCount = 2;
  run.warningCount = 1;
  run.findings = {{Severity::Error, Entry{25}, SectionId{3}, "code \xc0"},
                  {Severity::Warning, Entry{0}, SectionId{0}, ""},
                  {Severity::Bare, Entry{1}, SectionId{18}, std::string(70000, 'x')},
                  placedFinding()};
  run.findings[0].found = 0.0;  // a value without its partner
  run.formLanguage = Language::Russian;
  run.shown = {{office::UiEvent::Busy, ""},
               {office::UiEvent::Status, "/tmp/d\xe8r/prop.doc"},
               {office::UiEvent::Step, ""},
               {office::UiEvent::Message, "\xc8 result\r"},
               {office::UiEvent::Idle, ""}};
  run.officeCalls = 2856;
  return run;
}

TEST(InOfficeRunEncoding, RoundTripKeepsEveryField) {
  const InOfficeRun a = sampleRun();
  const auto b = decodeRun(encodeRun(a));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->result.outcome, a.result.outcome);
  EXPECT_EQ(b->result.copyPath, a.result.copyPath);
  EXPECT_EQ(b->result.copySaved, a.result.copySaved);
  EXPECT_EQ(b->result.markSaved, a.result.markSaved);
  EXPECT_EQ(b->result.message, a.result.message);
  EXPECT_EQ(b->reportText, a.reportText);
  EXPECT_EQ(b->errorCount, a.errorCount);
  EXPECT_EQ(b->warningCount, a.warningCount);
  ASSERT_EQ(b->findings.size(), a.findings.size());
  for (size_t i = 0; i < a.findings.size(); ++i) {
    SCOPED_TRACE(i);
    const Finding& x = a.findings[i];
    const Finding& y = b->findings[i];
    EXPECT_EQ(y.severity, x.severity);
    EXPECT_EQ(y.entry, x.entry);
    EXPECT_EQ(y.section, x.section);
    EXPECT_EQ(y.text, x.text);
    EXPECT_EQ(y.table, x.table);
    EXPECT_EQ(y.row, x.row);
    EXPECT_EQ(y.column, x.column);
    EXPECT_EQ(y.cellText, x.cellText);
    EXPECT_EQ(y.page, x.page);
    EXPECT_EQ(y.line, x.line);
    EXPECT_EQ(y.expected, x.expected);
    EXPECT_EQ(y.found, x.found);
    EXPECT_EQ(y.rule, x.rule);
    EXPECT_EQ(y.sectionNumber, x.sectionNumber);
    EXPECT_EQ(y.sectionTitle, x.sectionTitle);
    EXPECT_EQ(y.sectionTitleEnglish, x.sectionTitleEnglish);
    EXPECT_EQ(y.institution, x.institution);
    EXPECT_EQ(y.institutionName, x.institutionName);
    EXPECT_EQ(y.category, x.category);
    EXPECT_EQ(y.occurrence, x.occurrence);
    EXPECT_EQ(y.caption, x.caption);
    EXPECT_EQ(y.basis, x.basis);
  }
  EXPECT_EQ(b->formLanguage, a.formLanguage);
  ASSERT_EQ(b->shown.size(), a.shown.size());
  for (size_t i = 0; i < a.shown.size(); ++i) {
    EXPECT_EQ(b->shown[i].kind, a.shown[i].kind);
    EXPECT_EQ(b->shown[i].text, a.shown[i].text);
  }
  EXPECT_EQ(b->officeCalls, a.officeCalls);

  InOfficeRun failed;
  failed.failure = OpenFailure::CannotOpen;
  failed.failureDetail = "the file is empty";
  const auto c = decodeRun(encodeRun(failed));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->result.outcome, RunOutcome::NotOpened);
  EXPECT_EQ(c->failure, OpenFailure::CannotOpen);
  EXPECT_EQ(c->failureDetail, "the file is empty");
  EXPECT_TRUE(c->findings.empty());
}

TEST(InOfficeRunEncoding, RefusesAnythingElse) {
  const std::string good = encodeRun(sampleRun());
  // Cut anywhere, or followed by anything.
  for (size_t n = 0; n < good.size(); n += (n < 400 ? 1 : 997)) EXPECT_FALSE(decodeRun(good.substr(0, n))) << n;
  EXPECT_FALSE(decodeRun(good + '\0'));

  // Out-of-range values in otherwise whole encodings.
  auto patched = [&](size_t at, std::uint8_t byte) {
    std::string s = good;
    s[at] = static_cast<char>(byte);
    return s;
  };
  EXPECT_FALSE(decodeRun(patched(0, 0x01))) << "an older format";
  EXPECT_FALSE(decodeRun(patched(8, 7))) << "no such outcome";
  EXPECT_FALSE(decodeRun(patched(15, 0x80))) << "negative outcome";
  EXPECT_FALSE(decodeRun(patched(20, 0x01))) << "a length beyond the end";
  std::string huge = good;
  for (int i = 16; i < 24; ++i) huge[i] = '\x7f';
  EXPECT_FALSE(decodeRun(huge)) << "a length beyond any size";
}

}  // namespace
}  // namespace prodex::test
