// The bytes a run crosses the process boundary in (its options there, its
// result and what it showed back): every field survives, and anything that
// is not exactly one encoded value of the kind is refused.
#include <gtest/gtest.h>

#include "inoffice/in_office_run.h"

namespace prodex::test {
namespace {

using office::InOfficeAnswer;
using office::UiEvent;

// A finding with every field of its place set, none to its default.
Finding placedFinding() {
  // The text ends in a non-ASCII byte, so the encoding must carry bytes above 0x7F unchanged.
  Finding f{Severity::Warning, Entry{27}, SectionId{39}, "Daily rate \xc0"};
  f.table = 31;
  f.row = 4;
  f.column = 5;
  // The explicit length of 4 keeps '7', NUL, '1' and CR; built from the bare literal, the string
  // would end at the NUL.
  f.cellText = std::string(
      "7\0"
      "1\r",
      4);       // a NUL inside
  f.page = -1;  // as the office reports a line it cannot place
  f.line = 12;
  // 0.1 + 0.2 is not exactly 0.3 in binary, and -1e300 lies near the far end of double's range, so
  // EXPECT_EQ on the decoded values demands that each double survive bit for bit.
  f.expected = 0.1 + 0.2;
  f.found = -1e300;
  f.rule = "daily-rate-range";
  f.institution = 3;
  f.institutionName = "\xd6\xcd\xc8";
  f.category = PersonnelCategory::Supporting;
  f.occurrence = 51;
  f.caption = "Table II.8.1, institution 3 (\xd6\xcd\xc8), Supporting personnel";
  f.basis = "= 300 days x 10";
  return f;
}

// The sample mixes true and false flags, carries a failed mark write with detail, and mixes
// findings of three severities, including one with empty text and one of 70000 bytes, which is
// more than a 16-bit length can count.
InOfficeAnswer sampleAnswer() {
  InOfficeAnswer answer;
  RunResult& run = answer.result;
  run.outcome = RunOutcome::Checked;
  run.copyPath = "/tmp/d\xd0\xb8r/prop_warns.doc";
  run.copySaved = true;
  run.markDue = true;
  run.markSaved = false;
  run.markWrite = WriteResult::failure(WriteProblem::Changed, "changed \xd0\xb8");
  // The length of 9 is "Result" (6) plus CR, NUL and 0xFF; 18 below is 9 + 4 + 5 in the same way,
  // with a NUL before "tail".
  run.message = std::string("Result\r\x00\xff", 9);
  run.reportText = std::string("line one\n\xc8\xcc\xdf\n\x00tail", 18);
  run.errorCount = 2;
  run.warningCount = 1;
  run.findings = {{Severity::Error, Entry{25}, SectionId{3}, "code \xc0"},
                  {Severity::Warning, Entry{0}, SectionId{0}, ""},
                  {Severity::Bare, Entry{1}, SectionId{18}, std::string(70000, 'x')},
                  placedFinding()};
  run.findings[0].found = 0.0;  // a value without its partner
  run.formLanguage = Language::Russian;
  run.officeCalls = 2856;
  answer.shown = {{UiEvent::Busy, ""},
                  {UiEvent::Status, "/tmp/d\xe8r/prop.doc"},
                  {UiEvent::Step, ""},
                  {UiEvent::Message, "\xc8 result\r"},
                  {UiEvent::Idle, ""}};
  return answer;
}

// ASSERT_EQ on the sizes returns from this helper only, before b is indexed past its end;
// SCOPED_TRACE tags every failure that follows with the finding's index.
void expectSameFindings(const std::vector<Finding>& a, const std::vector<Finding>& b) {
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    const Finding& x = a[i];
    const Finding& y = b[i];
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
    EXPECT_EQ(y.institution, x.institution);
    EXPECT_EQ(y.institutionName, x.institutionName);
    EXPECT_EQ(y.category, x.category);
    EXPECT_EQ(y.occurrence, x.occurrence);
    EXPECT_EQ(y.caption, x.caption);
    EXPECT_EQ(y.basis, x.basis);
  }
}

// Write results are compared through their problem and detail members, and findings through the
// field-by-field helper above.
void expectSameResult(const RunResult& a, const RunResult& b) {
  EXPECT_EQ(b.outcome, a.outcome);
  EXPECT_EQ(b.openFailure, a.openFailure);
  EXPECT_EQ(b.openDetail, a.openDetail);
  EXPECT_EQ(b.trouble, a.trouble);
  EXPECT_EQ(b.troubleDetail, a.troubleDetail);
  EXPECT_EQ(b.reportText, a.reportText);
  expectSameFindings(a.findings, b.findings);
  EXPECT_EQ(b.errorCount, a.errorCount);
  EXPECT_EQ(b.warningCount, a.warningCount);
  EXPECT_EQ(b.formLanguage, a.formLanguage);
  EXPECT_EQ(b.copyPath, a.copyPath);
  EXPECT_EQ(b.copySaved, a.copySaved);
  EXPECT_EQ(b.copyWrite.problem, a.copyWrite.problem);
  EXPECT_EQ(b.copyWrite.detail, a.copyWrite.detail);
  EXPECT_EQ(b.markDue, a.markDue);
  EXPECT_EQ(b.markSaved, a.markSaved);
  EXPECT_EQ(b.markWrite.problem, a.markWrite.problem);
  EXPECT_EQ(b.markWrite.detail, a.markWrite.detail);
  EXPECT_EQ(b.message, a.message);
  EXPECT_EQ(b.officeCalls, a.officeCalls);
}

TEST(InOfficeRunEncoding, RoundTripKeepsEveryField) {
  const InOfficeAnswer a = sampleAnswer();
  // decode yields something that tests as bool and dereferences like an optional; ASSERT_TRUE
  // stops the test before b-> is used on a failed decode.
  const auto b = InOfficeAnswer::decode(a.encode());
  ASSERT_TRUE(b);
  expectSameResult(a.result, b->result);
  ASSERT_EQ(b->shown.size(), a.shown.size());
  for (size_t i = 0; i < a.shown.size(); ++i) {
    EXPECT_EQ(b->shown[i].kind, a.shown[i].kind);
    EXPECT_EQ(b->shown[i].text, a.shown[i].text);
  }

  // The result alone, and one that did not get as far as the document.
  const auto alone = RunResult::decode(a.result.encode());
  ASSERT_TRUE(alone);
  expectSameResult(a.result, *alone);
  // In a run that never opened the document, the opening, trouble and copy-write fields carry the
  // values, and the checked-run fields keep their defaults.
  RunResult failed;
  failed.openFailure = OpenFailure::CannotOpen;
  failed.openDetail = "the office did not finish with the document within 45 s and was stopped";
  failed.trouble = RunTrouble::Stopped;
  failed.troubleDetail = failed.openDetail;
  failed.copyWrite = WriteResult::failure(WriteProblem::Other, "x");
  const auto c = RunResult::decode(failed.encode());
  ASSERT_TRUE(c);
  expectSameResult(failed, *c);

  // Folder paths include non-ASCII bytes and ".", and device numbers include 2049 and 1 << 40,
  // which needs more than 32 bits.
  const std::vector<RunOptions::Folder> folders = {{"/d/\xd0\xb8", 2049, 1234567}, {".", 0, 0}};
  const std::vector<RunOptions::NamedFile> named = {{2049, 7}, {std::uint64_t{1} << 40, 8}};
  // The three options are all defaults; Russian with non-ASCII and 0xFF bytes in its strings; and
  // English with NULs inside strings of explicit lengths 3 and 6, plus folders and named files.
  for (const RunOptions& o :
       {RunOptions{}, RunOptions{Language::Russian, false, "/out/\xd0\xb8 \xff", false, "\xd0\x97.doc", true, {}, {}},
        RunOptions{Language::English, true, std::string("a\0b", 3), false, std::string("x\0.doc", 6), false, folders,
                   named}}) {
    const auto d = decodeOptions(encodeOptions(o));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->language, o.language);
    EXPECT_EQ(d->reviewComments, o.reviewComments);
    EXPECT_EQ(d->copyFolder, o.copyFolder);
    EXPECT_EQ(d->markFile, o.markFile);
    EXPECT_EQ(d->shownName, o.shownName);
    EXPECT_EQ(d->saveCopy, o.saveCopy);
    ASSERT_EQ(d->folders.size(), o.folders.size());
    for (size_t i = 0; i < o.folders.size(); ++i) {
      EXPECT_EQ(d->folders[i].path, o.folders[i].path);
      EXPECT_EQ(d->folders[i].device, o.folders[i].device);
      EXPECT_EQ(d->folders[i].inode, o.folders[i].inode);
    }
    ASSERT_EQ(d->namedFiles.size(), o.namedFiles.size());
    for (size_t i = 0; i < o.namedFiles.size(); ++i) {
      EXPECT_EQ(d->namedFiles[i].device, o.namedFiles[i].device);
      EXPECT_EQ(d->namedFiles[i].inode, o.namedFiles[i].inode);
    }
  }
}

// Each 8-byte number of an encoding, least significant byte first.
std::string withNumber(std::string bytes, size_t at, std::int64_t value) {
  // Overwrites bytes at through at+7 and requires at + 8 <= bytes.size(). The cast to uint64_t
  // makes the shift of a negative value well defined, so -1 writes eight 0xFF bytes.
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

TEST(InOfficeRunEncoding, RefusesAnythingElse) {
  const std::string answer = sampleAnswer().encode();
  const std::string result = sampleAnswer().result.encode();
  RunOptions asked;
  asked.copyFolder = "/out";
  const std::string options = encodeOptions(asked);
  // Cut anywhere, or followed by anything.
  for (size_t n = 0; n < answer.size(); n += (n < 400 ? 1 : 997))
    EXPECT_FALSE(InOfficeAnswer::decode(answer.substr(0, n))) << n;
  // The answer above, long because of its 70000-byte finding, is cut at every length up to 400 and
  // then at every 997th; the short options are cut at every length, the empty one included.
  for (size_t n = 0; n < options.size(); ++n) EXPECT_FALSE(decodeOptions(options.substr(0, n))) << n;
  // A single trailing NUL must be refused, so each decoder must use up exactly all of its input.
  EXPECT_FALSE(InOfficeAnswer::decode(answer + '\0'));
  EXPECT_FALSE(RunResult::decode(result + '\0'));
  EXPECT_FALSE(decodeOptions(options + '\0'));
  // One value is never taken for another.
  EXPECT_FALSE(RunResult::decode(answer));
  EXPECT_FALSE(InOfficeAnswer::decode(result));
  EXPECT_FALSE(RunResult::decode(options));
  EXPECT_FALSE(decodeOptions(result));

  // Out-of-range values in otherwise whole encodings. The result's numbers
  // from the start: format, outcome, opening failure, its detail's length
  // (the sample's is empty), trouble.
  struct Case {
    const char* what;
    size_t at;
    std::int64_t value;
  };
  // Offsets step by 8: format at 0, outcome at 8, opening failure at 16, detail length at 24 and
  // trouble at 32, which directly follows the length because the detail is empty. 1 << 20 is
  // 1048576, beyond even the answer with its 70000-byte finding.
  for (const Case& c :
       {Case{"an older format", 0, 0x50524458'00000005}, Case{"no such outcome", 8, 3}, Case{"negative outcome", 8, -1},
        Case{"no such opening failure", 16, 3}, Case{"a length beyond the end", 24, 1 << 20},
        Case{"a length beyond any size", 24, 0x7f7f7f7f'7f7f7f7f}, Case{"a negative length", 24, -8},
        Case{"no such trouble", 32, 4}}) {
    EXPECT_FALSE(RunResult::decode(withNumber(result, c.at, c.value))) << c.what;
    // The same offsets are written into the answer, which the test expects to refuse each case as
    // the bare result does.
    EXPECT_FALSE(InOfficeAnswer::decode(withNumber(answer, c.at, c.value))) << c.what;
  }
  // The options: format, language, comments, the folder's length, its
  // bytes, mark.
  for (const Case& c : {Case{"no such language", 8, 2}, Case{"a flag neither 0 nor 1", 16, 2},
                        Case{"a folder beyond the end", 24, 5}, Case{"a mark neither 0 nor 1", 36, -1}})
    EXPECT_FALSE(decodeOptions(withNumber(options, c.at, c.value))) << c.what;
}

}  // namespace
}  // namespace prodex::test
