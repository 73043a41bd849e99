// Where each finding points, as later outputs read it from RunState::findings:
// the section, the table, row and column with the text read there, the page
// and line of the walk, and the numbers a comparison found and expected.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tests/checks/detailed_test_support.h"

namespace prodex::test {
namespace {

struct Expected {
  SectionId section = SectionId::None;
  SectionId tableOf = SectionId::None;  // the sample's table of this section, or none
  int row = 0, column = 0;
  std::optional<std::string> cellText{};  // unset: the model's cell text
  std::optional<double> expected{}, found{};
  bool onLine = false;  // page and line of the walk are known
};

struct PlaceCase {
  const char* name;
  std::function<void(DetailedRun&)> change;
  Entry entry;
  Expected want;
};

const Finding* firstOf(const RunState& st, Entry entry) {
  for (const Finding& f : st.findings)
    if (f.entry == entry) return &f;
  return nullptr;
}

std::string cellAsRead(const DetailedRun& r, SectionId section, int row, int column) {
  std::string text = r.doc.cellText(r.table(section), row, column);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

TEST(FindingPlace, FindingsCarryTheirCellSectionAndNumbers) {
  const PlaceCase cases[] = {
      {"a daily rate out of range quotes the rate it read",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "71"); },
       Entry::DailyRateOutOfRange,
       {.section = kCategoryI, .tableOf = kCategoryI, .row = 3, .column = 6, .cellText = "71", .found = 71}},
      {"a product compares the grants with rate times days",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "71"); },
       Entry::GrantsCalculation,
       {.section = kCategoryI, .tableOf = kCategoryI, .row = 3, .column = 8, .expected = 21300, .found = 9000}},
      {"an empty cell has empty text",
       [](DetailedRun& r) { r.set(kFinancial, 2, 3, ""); },
       Entry::EmptyCell,
       {.section = kFinancial, .tableOf = kFinancial, .row = 2, .column = 3, .cellText = ""}},
      {"a wrong shape points at the whole table",
       [](DetailedRun& r) { r.addColumn(kOverhead); },
       Entry::WrongTableStructure,
       {.section = kOverhead, .tableOf = kOverhead, .cellText = ""}},
      {"a foreign font in a cell",
       [](DetailedRun& r) { r.doc.setCellFont(r.table(kPayments), 2, 2, "Calibri"); },
       Entry::InvalidTableFont,
       {.section = kPayments, .tableOf = kPayments, .row = 2, .column = 2}},
      {"a cross-check of the effort names no table",
       [](DetailedRun& r) {
         r.set(kCategoryI, 3, 7, "500");
         r.set(kCategoryI, 3, 8, "15,000");
         r.set(kCategoryI, 5, 2, "1050");
         r.set(kCategoryI, 5, 3, "33,000");
       },
       Entry::TotalEffortMismatch,
       {.cellText = "", .expected = 2400, .found = 2600}},
      {"a stage finding has its section and the number it read",
       [](DetailedRun& r) { r.setParagraph("24 months", "37 months"); },
       Entry::DurationOutOfRange,
       {.section = SectionId::ProjectDuration, .cellText = "", .found = 37}},
      {"a misprinted header is found on its line",
       [](DetailedRun& r) { r.setParagraph("1. Introduction and Overview", "Introduction and Overview"); },
       Entry::HeaderMisprint,
       {.section = SectionId::Introduction, .cellText = "", .onLine = true}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    DetailedRun r(kEnglishForm);
    c.change(r);
    r.validate();
    const Finding* f = firstOf(r.state(), c.entry);
    ASSERT_NE(f, nullptr) << r.state().reportText;
    const Expected& w = c.want;
    EXPECT_EQ(f->section, w.section);
    EXPECT_EQ(f->table, w.tableOf == SectionId::None ? 0 : r.table(w.tableOf));
    EXPECT_EQ(f->row, w.row);
    EXPECT_EQ(f->column, w.column);
    EXPECT_EQ(f->cellText, w.cellText ? *w.cellText : cellAsRead(r, w.tableOf, w.row, w.column));
    EXPECT_EQ(f->expected, w.expected);
    EXPECT_EQ(f->found, w.found);
    EXPECT_EQ(f->page > 0, w.onLine);
    EXPECT_EQ(f->line > 0, w.onLine);
  }
}

// A font finding of the walk carries its line's page and number: a page break
// put before the line moves both on by one.
TEST(FindingPlace, WalkFindingsCarryThePageAndLine) {
  const auto fontFinding = [](bool breakBefore) {
    DetailedRun r(kEnglishForm);
    const int block = r.doc.findParagraph("The project manager leads the work");
    r.doc.setParagraphText(block, "Managed by the project manager.", "Calibri");
    if (breakBefore) {
      r.doc.insertParagraph(block, "");
      r.doc.blocks()[block].paragraph.pageBreakBefore = true;
    }
    r.validate();
    const Finding* f = firstOf(r.state(), Entry::None);
    EXPECT_NE(f, nullptr);
    return f ? *f : Finding{};
  };
  const Finding plain = fontFinding(false);
  const Finding moved = fontFinding(true);
  EXPECT_EQ(plain.section, SectionId::ManagerialResponsibilities);
  EXPECT_EQ(plain.table, 0);
  EXPECT_GT(plain.page, 0);
  EXPECT_GT(plain.line, 0);
  EXPECT_EQ(moved.text, plain.text);
  EXPECT_EQ(moved.page, plain.page + 1);
  EXPECT_EQ(moved.line, plain.line + 1);
}

}  // namespace
}  // namespace prodex::test
