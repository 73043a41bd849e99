// Review comments in the report copy: one at each finding, where it points,
// holding its report line and the values a comparison found and expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "checks/findings.h"
#include "engine/review_comments.h"
#include "tests/checks/detailed_test_support.h"
#include "tests/support/recording_ui.h"

namespace prodex::test {
namespace {

namespace fs = std::filesystem;

// Where a comment stands: a cell, or the start of a body paragraph (UTF-8).
struct Where {
  // A table of 0 means the comment is not in a cell; whereOf relies on this.
  int table = 0, row = 0, column = 0;
  // The text from the comment's offset to the end of its paragraph, in UTF-8.
  std::string paragraph{};
  bool operator==(const Where&) const = default;
};

// Lets gtest print a Where when an expectation fails.
std::ostream& operator<<(std::ostream& os, const Where& w) {
  return os << "table " << w.table << " (" << w.row << "," << w.column << ") paragraph \"" << w.paragraph << "\"";
}

// A nonzero table gives a cell place; otherwise the place is the paragraph text from the comment's
// offset onward, converted from the code page.
Where whereOf(const ModelComment& c) {
  if (c.table != 0) return {c.table, c.row, c.column};
  return {.paragraph = cp1251ToUtf8(c.paragraphText.substr(static_cast<size_t>(c.offset)))};
}

// One case: the change made to a valid sample, the run's language, and the text and place the
// comment must have.
struct CommentCase {
  const char* name;
  Language language;
  std::function<void(DetailedRun&)> change;
  // The comment's text (UTF-8) and where it must stand.
  std::function<std::pair<std::string, Where>(const DetailedRun&)> expected;
};

// Russian numbers group thousands with a no-break space, as the Russian case below expects.
const std::string kNbsp = "\u00A0";

TEST(ReviewComments, EachKindOfFindingIsCommentedWhereItPoints) {
  const std::vector<CommentCase> cases = {
      {"a comparison at its cell, with the values and how the expected one was made", Language::English,
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "10"); },
       [](const DetailedRun& r) {
         // The change is in column 6, but the comment stands at column 8 of row 3, where the
         // compared value is; the second line gives found 9,000 and expected 3,000, made as 300
         // days times 10.
         return std::pair{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 3000 )") +
                              "\nfound 9,000; expected 3,000 = 300 days x 10",
                          Where{r.table(kCategoryI), 3, 8}};
       }},
      {"the same in Russian", Language::Russian, [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "10"); },
       [](const DetailedRun& r) {
         // The same finding in Russian: thousands grouped with a no-break space and days written
         // as "дн.".
         return std::pair{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 3000 )") + "\nнайдено 9" +
                              kNbsp + "000; ожидалось 3" + kNbsp + "000 = 300 дн. x 10",
                          Where{r.table(kCategoryI), 3, 8}};
       }},
      {"a whole table at its first cell", Language::English,
       [](DetailedRun& r) {
         // An extra row breaks the table's shape, and the finding is anchored at cell (1,1).
         r.addRow(kFundingTotal, {"", ""});
       },
       [](const DetailedRun& r) {
         return std::pair{r.shapeError(kFundingTotal), Where{r.table(kFundingTotal), 1, 1}};
       }},
      {"a section at its header line", Language::English,
       [](DetailedRun& r) { r.setParagraph("24 months", "40 months"); },
       [](const DetailedRun& r) {
         // The duration finding is anchored at its section's header paragraph, with the found
         // value on the second line.
         return std::pair{r.error(Entry::DurationOutOfRange, SectionId::ProjectDuration, " ( 40 )") + "\nfound 40",
                          Where{.paragraph = r.title(SectionId::ProjectDuration)}};
       }},
      {"a section's header typed twice: at its first", Language::English,
       [](DetailedRun& r) {
         // The paragraph after the header receives the header text plus a tab, so the header
         // appears twice; the comment must stand at the first one.
         const int text = r.doc.findParagraph(sectionTitle(Language::English, SectionId::ExpectedIncome)) + 1;
         r.doc.setParagraphText(text, sectionTitle(Language::English, SectionId::ExpectedIncome) + "\t");
       },
       [](const DetailedRun& r) {
         return std::pair{r.error(Entry::SectionWithoutText, SectionId::ExpectedIncome),
                          Where{.paragraph = r.title(SectionId::ExpectedIncome)}};
       }},
      {"a line of the walk at that line", Language::English,
       [](DetailedRun& r) {
         // A body line in a font that is not allowed; the comment stands at that line.
         r.doc.setParagraphText(r.doc.findParagraph(sectionTitle(Language::English, SectionId::ExpectedResults)) + 1,
                                "A short line.", "Verdana");
       },
       [](const DetailedRun& r) {
         return std::pair{r.prefixError() + "Not valid font: <Verdana> in Section: " +
                              r.title(SectionId::ExpectedResults) + " --> A short line.",
                          Where{.paragraph = "A short line."}};
       }},
      {"a missing header at its line of the report, as the report writes it", Language::English,
       [](DetailedRun& r) {
         // Once the header is removed it is not in the body, so the comment stands at the
         // paragraph of the report typed into the document that holds the same line.
         r.doc.removeBlock(r.doc.findParagraph(sectionTitle(Language::English, SectionId::Introduction)));
       },
       [](const DetailedRun& r) {
         const std::string line = r.message(Entry::MissingSectionHeader) + r.title(SectionId::Introduction);
         return std::pair{line, Where{.paragraph = line}};
       }},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh run of the form's sample.
    DetailedRun r(kEnglishForm, c.language);
    c.change(r);
    r.validate();
    const auto [text, where] = c.expected(r);
    // Comments of the document as the run left it, which is the copy with the report.
    const auto& comments = r.v->doc->comments();
    const auto& wanted = text;
    // Searched for by text because the order of comments is not part of the rule.
    const auto it = std::find_if(comments.begin(), comments.end(),
                                 [&wanted](const ModelComment& m) { return cp1251ToUtf8(m.text) == wanted; });
    ASSERT_NE(it, comments.end()) << "no comment " << text << "\nreport:\n" << r.v->report();
    EXPECT_EQ(whereOf(*it), where);
    EXPECT_EQ(it->author, "Prodex");
    // One comment per finding.
    size_t findings = 0;
    // Bare findings get no comment; every other finding gets exactly one.
    for (const Finding& f : r.state().report.findings) findings += f.severity == Severity::Bare ? 0 : 1;
    EXPECT_EQ(comments.size(), findings);
  }
}

TEST(ReviewComments, ReportTextAndMarksAreTheSameWithoutThem) {
  DetailedRun with(kEnglishForm);
  with.set(kCategoryI, 3, 6, "9");
  with.validate();
  DetailedRun without(kEnglishForm);
  without.set(kCategoryI, 3, 6, "9");
  // The same change is validated again with review comments turned off.
  without.v = validate(without.doc, Language::English, nullptr, 1000, /*reviewComments=*/false);
  EXPECT_FALSE(with.v->doc->comments().empty());
  EXPECT_TRUE(without.v->doc->comments().empty());
  // Turning comments off must not change the report text or the marks.
  EXPECT_EQ(with.v->state.report.text, without.v->state.report.text);
  EXPECT_EQ(with.marks(), without.marks());
}

// The whole file as raw bytes.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Warnings only: the proposal itself is saved with the validation mark, and
// that save must not carry the comments the copy gets.
TEST(ReviewComments, OnlyTheCopyHasThem) {
  // The folder name includes the process id so parallel runs do not share it.
  const fs::path dir = fs::temp_directory_path() / ("prodex-comments-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ModelDocument warns = sampleProposal(kEnglishForm, (dir / "prop.doc").string());
  warns.setLayout({80, 100000});  // only explicit breaks make pages
  // 21 explicit page breaks after the Introduction header make Part II 21 pages, one over the
  // expected 20, which gives the single warning.
  const int afterPartTwo = warns.findParagraph(sectionTitle(Language::English, SectionId::Introduction)) + 1;
  for (int i = 0; i < 21; ++i) {
    warns.insertParagraph(afterPartTwo, "");
    warns.blocks()[afterPartTwo].paragraph.pageBreakBefore = true;
  }
  const auto v = validate(warns);
  // Warnings only: both the validation mark and the copy are saved.
  ASSERT_TRUE(v->result.markSaved);
  ASSERT_TRUE(v->result.copySaved);
  const std::string original = fileText((dir / "prop.doc").string());
  const std::string copy = fileText(v->result.copyPath);
  // The saved original carries no comment text; only the copy does.
  EXPECT_EQ(original.find("[comment"), std::string::npos);
  EXPECT_NE(copy.find("[comment by Prodex at block"), std::string::npos) << copy.substr(copy.size() - 300);
  // One finding, so exactly one comment.
  ASSERT_EQ(v->doc->comments().size(), 1u);
  EXPECT_EQ(cp1251ToUtf8(v->doc->comments()[0].text),
            "WARNING : " + cp1251ToUtf8(messageText(Language::English, Entry::PartTwoTooLong)) +
                " 21\nfound 21; expected 20");
  // The comment is anchored at the Part II section title.
  EXPECT_EQ(v->doc->comments()[0].paragraphText,
            sectionTitle(Language::English, SectionId::DetailedProjectInformation));
  fs::remove_all(dir);
}

// A hostile document can have a finding on every line: past the cap no
// comment is added, and no place is kept for a finding on a line.
TEST(ReviewComments, NoneBeyondTheCap) {
  // Exactly at the cap and one over it.
  for (const size_t findings : {kMaxReviewComments, kMaxReviewComments + 1}) {
    SCOPED_TRACE(findings);
    ModelDocument doc;
    doc.addTable({{"cell"}});
    doc.addParagraph("a line");
    RunState st;
    st.options.reviewComments = true;
    RecordingUi ui;
    RunContext run{st, doc, ui};
    // Every finding points at the same cell, so all of them could be anchored there.
    for (size_t i = 0; i < findings; ++i)
      raise(run, {.entry = Entry::EmptyCell, .at = {SectionId::ProjectTitle, 1, 1, 1}});
    // Comments are added only after all findings have been raised.
    addReviewComments(run);
    // The count never goes beyond the cap.
    EXPECT_EQ(doc.comments().size(), kMaxReviewComments);
  }
  ModelDocument doc;
  doc.addParagraph("a line");
  RunState st;
  st.options.reviewComments = true;
  RecordingUi ui;
  RunContext run{st, doc, ui};
  // One more line finding than the cap allows.
  for (size_t i = 0; i <= kMaxReviewComments; ++i)
    raise(run, {.entry = Entry::InvalidTableFont, .at = {.section = SectionId::ProjectTitle, .page = 1, .line = 1}});
  // Findings up to the cap keep a nonzero place; the one past the cap keeps 0, so no place is
  // taken for it.
  EXPECT_NE(st.report.findings[kMaxReviewComments - 1].place, 0);
  EXPECT_EQ(st.report.findings[kMaxReviewComments].place, 0);
}

// commentText works from the Finding alone, without a report line.
TEST(ReviewComments, TextOfAFindingNotInTheReport) {
  Finding f;
  f.severity = Severity::Warning;
  f.text = "Something\r";
  f.found = 1234.5;
  // The trailing \r is dropped, the severity prefix is added, and 1234.5 is written with a comma
  // as 1,234.5; the expected value is absent, so it is not mentioned.
  EXPECT_EQ(commentText(Language::English, f), "WARNING : Something\nfound 1,234.5");
  f.severity = Severity::Error;
  f.found.reset();
  f.expected = 2;
  // With no found value only the expected one is shown, and the severity prefix follows the
  // language.
  EXPECT_EQ(cp1251ToUtf8(commentText(Language::Russian, f)), "ОШИБКА : Something\nожидалось 2");
}

}  // namespace
}  // namespace prodex::test
