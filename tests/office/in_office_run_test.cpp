// The bytes a run inside the office sends back: every field survives, and
// anything that is not exactly one encoded run is refused.
#include <gtest/gtest.h>

#include "cli/json_text.h"
#include "word/libreoffice/in_office_run.h"

namespace prodex::test {
namespace {

using office::decodeRun;
using office::encodeRun;
using office::InOfficeRun;

InOfficeRun sampleRun() {
  InOfficeRun run;
  run.result.outcome = RunOutcome::Checked;
  run.result.copyPath = "/tmp/d\xd0\xb8r/prop_warns.doc";
  run.result.copySaved = true;
  run.result.markSaved = false;
  run.result.message = std::string("Result\r\x00\xff", 9);
  run.failure = OpenFailure::None;
  run.reportText = std::string("line one\n\xc8\xcc\xdf\n\x00tail", 19);
  run.errorCount = 2;
  run.warningCount = 1;
  run.findings = {{Severity::Error, Entry{25}, SectionId{3}, "code \xc0"},
                  {Severity::Warning, Entry{0}, SectionId{0}, ""},
                  {Severity::Bare, Entry{1}, SectionId{18}, std::string(70000, 'x')}};
  run.findings[0].table = 12;
  run.findings[0].row = 3;
  run.findings[0].column = 4;
  run.findings[0].cellText = "\xc0 75";
  run.findings[0].expected = 70;
  run.findings[0].found = 75.5;
  run.findings[1].page = 2;
  run.findings[1].line = 40;
  run.findings[1].found = -0.25;
  run.formLanguage = 1;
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
  // Every field of a finding, as --json writes them all.
  for (size_t i = 0; i < a.findings.size(); ++i) EXPECT_EQ(findingJson(b->findings[i], 0), findingJson(a.findings[i], 0));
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
