/*
 * Tests the table helpers of the checks against an in-memory model document. The fixture puts a
 * paragraph and then a three-row, two-column table into the document, and the helpers address that
 * table as table 1. A typical test fills cells with setCell and builds a CheckContext with run()
 * over the shared RunState and document. It then calls one helper and inspects what that helper
 * left behind: its return value, st.report (text, findings, error and warning counts) and
 * doc.marks(). Marks pile up on the document across calls, so tests that loop either rebuild doc
 * or compare against the mark count taken before the call.
 */
#include "checks/table_helpers.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "catalogues/messages.h"
#include "catalogues/sections.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/model/model_document.h"

namespace prodex::test {
namespace {

// Every finding in these tests is raised for this section, so each expected report line ends with
// this section's title as given by title().
constexpr SectionId kSection = SectionId::ProjectTitle;  // "1. Project Title and Taxonomy"

// One 3x2 table; every helper works on table 1 of it.
class TableHelpers : public ::testing::Test {
 protected:
  // Rows and columns are 1-based, so cell (1,1) holds "a" and cell (2,2) holds "d"; later tests
  // rely on these texts.
  TableHelpers() {
    doc.addParagraph("before");
    doc.addTable({{"a", "b"}, {"c", "d"}, {"e", "f"}});
  }
  // Tests that replace st or doc afterwards call run() again before the next helper call.
  CheckContext run() { return CheckContext{st, doc}; }
  // Text goes into table 1 in the default font unless a test passes another one, which is what
  // checkTableFonts looks at.
  void setCell(int row, int column, const std::string& text, const std::string& font = "Times New Roman") {
    doc.setCellText(1, row, column, text, font);
  }
  // Expected report lines are built from this title so they follow the catalogue rather than a
  // copied literal.
  std::string title(Language lang) const { return sectionTitle(lang, kSection); }
  // The error prefix depends only on the interface language in st.options, not on the form
  // language.
  std::string prefixError() const { return st.options.language == Language::Russian ? cp(u8"ОШИБКА : ") : "ERROR : "; }

  // Holds the table and records every mark a helper places.
  ModelDocument doc;
  // Carries the options, the form language, the manager and signature data, and the report that
  // the helpers fill.
  RunState st;
};

// The value is compared as a plain number, whatever the kind of mark; the table is always 1.
bool sameMark(const ModelMark& m, ModelMark::Kind kind, int row, int column, int value) {
  return m.kind == kind && m.table == 1 && m.row == row && m.column == column && m.value == value;
}

TEST_F(TableHelpers, ReadCellTextTrimsBlanksBreaksAndCellMarks) {
  // Blanks and paragraph marks at both ends go, while the inner cell mark and the inner blank
  // stay.
  setCell(1, 1, "  \r inner\x07 text \r ");
  auto r = run();
  EXPECT_EQ(readCellText(r, 1, 1, 1), "inner\x07 text");
  // Makes cell (2,2) of table 1 unselectable, so reading it yields an empty string rather than
  // "d".
  doc.failCell(1, 2, 2);
  EXPECT_EQ(readCellText(r, 1, 2, 2), "");
  // Row 9 lies past the three rows, and reading it also gives an empty string.
  EXPECT_EQ(readCellText(r, 1, 9, 1), "");
}

struct AmountCase {
  const char* text;
  float expected;
};

TEST_F(TableHelpers, ReadCellAmount) {
  // Worked examples: in "12,000" the comma stands before exactly three digits, so it groups them
  // into 12000. In "0,5" the comma follows a lone 0, so it is the decimal point. In "1\xA0" "2345"
  // four digits follow the mark, so reading stops at 1.
  const AmountCase cases[] = {
      {"$1 234,50", 1234.5f},
      {"100\r250", 350.0f},
      {"1,2,3", 12.3f},
      {"", 0.0f},
      {"   ", 0.0f},
      {"abc", 0.0f},
      {"1000 USD", 1000.0f},
      {"-500", -500.0f},
      {"1\xA0"
       "234",
       1234.0f},  // a non-breaking space between digits groups them
      {"1\xA0"
       "234\xA0\xA0"
       "567,89",
       1234567.89f},
      {"2\xA0"
       "500\r1\xA0"
       "000",
       3500.0f},
      {"500\xA0USD", 500.0f},
      {"23900.00 USD", 23900.0f},   // the decimal point is told by the digits after it
      {"1,5 \xF0\xF3\xE1.", 1.5f},  // "руб."
      {"1 234,50 \xF0\xF3\xE1.", 1234.5f},
      {"12,000 USD", 12000.0f},
      {"9,000.00$", 9000.0f},
      {"\x96"
       "500",
       -500.0f},  // an en dash as the minus
      {"\x96 1\xA0"
       "000,5",
       -1000.5f},
      {"5\x96"
       "7",
       5.0f},
      {"1,234.56", 1234.56f},
      {"1.234,5", 1234.5f},
      {"12,000", 12000.0f},
      {"1.000", 1000.0f},
      {"0,5", 0.5f},
      {"$ 2 500", 2500.0f},
      {"1\x0B"
       "500",
       1500.0f},  // manual line break removed, not a line
      {"&H10", 16.0f},
      {"&B101", 5.0f},
      {"1e39", FLT_MAX},  // past the single range: saturates
      {"-1e39", -FLT_MAX},
      {"1e39\r1e39", FLT_MAX},
      {"10\r\r5", 15.0f},  // an empty line adds 0
      // No-break spaces before the figure are blanks.
      {"\xA0"
       "500",
       500.0f},
      {"$\xA0"
       "500",
       500.0f},
      {"- 500", -500.0f},
      // After a lone leading 0 the separator is the decimal point.
      {"0,125", 0.125f},
      {"0.005", 0.005f},
      {"00,125", 125.0f},
      // A full stop that ends the cell is punctuation, not a separator.
      {"12,50.", 12.5f},
      {"1.000.", 1000.0f},
      {"12,50. USD", 1250.0f},
      // Group marks join digits only before exactly three of them.
      {"23'900", 23900.0f},
      {"23\x92"
       "900",
       23900.0f},
      {"1\xA0"
       "2345",
       1.0f},
      {"1'2345", 1.0f},
      {"1\xA0"
       "23",
       1.0f},
  };
  // Each case overwrites cell (2,2) and gets a fresh context, so no case sees another's text.
  for (const auto& c : cases) {
    setCell(2, 2, c.text);
    auto r = run();
    EXPECT_EQ(readCellAmount(r, 1, 2, 2), c.expected) << c.text;
  }
  // Reading an amount, even an unreadable one, leaves no mark and no report line.
  EXPECT_TRUE(doc.marks().empty());
  EXPECT_EQ(st.report.text, "");
}

TEST_F(TableHelpers, ReadCellAmountSumsLinesInSinglePrecision) {
  // The three paragraph-separated lines are read one by one and added up.
  setCell(1, 2, "0.1\r0.2\r0.3");
  auto r = run();
  float sum = 0.0f;
  // Each addend is added in double and the result rounded to float at every step, so the expected
  // value carries the same float rounding as the helper's sum, not 0.6 rounded once.
  for (double v : {0.1, 0.2, 0.3}) sum = static_cast<float>(static_cast<double>(sum) + v);
  EXPECT_EQ(readCellAmount(r, 1, 1, 2), sum);
}

struct NumericCase {
  const char* text;
  int flagged;
};

TEST_F(TableHelpers, CheckNumericCell) {
  // The returned count is 1 only for a text not taken as a number. The empty cell is not flagged
  // here, and neither is a lone dash.
  const NumericCase cases[] = {
      {"-", 0},
      {"x", 0},
      {"$0", 0},
      {"$ 0", 1},
      {"$ 5", 0},
      {"00", 0},
      {".5", 0},
      {"0abc", 0},
      {"abc", 1},
      {"12 pcs", 0},
      {"N/A", 1},
      {"twelve", 1},
      {"1,000", 0},
      {"&H1F", 0},
      {"", 0},
      {"  7  ", 0},
      {"$$", 0},
      {"1\x0B"
       "2",
       0},
      {"n/a", 1},
      {"to be agreed", 1},
      {"\x96"
       "500",
       0},
      {"\x96", 0},
      {"23\xA0"
       "900",
       0},
      {"23900.00 USD", 0},
      // Read as the amount is read.
      {"- 500", 0},
      {"\xA0"
       "500",
       0},
      {"$\xA0"
       "500",
       0},
      {"\xA0"
       "abc",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh RunState and a one-row table with the case text at (1,2) keep the report and the
    // marks down to this case alone.
    st = RunState{};
    doc = ModelDocument();
    doc.addTable({{"a", c.text}});
    auto r = run();
    EXPECT_EQ(checkNumericCell(r, 1, kSection, 1, 2), c.flagged);
    // A cell taken as a number leaves no report line and no mark.
    if (!c.flagged) {
      EXPECT_EQ(st.report.text, "");
      EXPECT_TRUE(doc.marks().empty());
      continue;
    }
    // One flagged cell gives one error line (prefix, message, section title) and counts one error.
    // It also puts two marks on (1,2): a highlight, then a rose shading that resets the texture.
    EXPECT_EQ(st.report.text,
              "ERROR : " + messageText(Language::English, Entry::NotANumber) + title(Language::English) + "\n");
    EXPECT_EQ(st.report.errorCount, 1);
    ASSERT_EQ(doc.marks().size(), 2u);
    EXPECT_TRUE(sameMark(doc.marks()[0], ModelMark::Highlight, 1, 2, 3));
    EXPECT_TRUE(sameMark(doc.marks()[1], ModelMark::CellShading, 1, 2, kRose));
    EXPECT_TRUE(doc.marks()[1].resetTexture);
  }
}

struct LabelCase {
  const char* cell;
  int fails;
};

TEST_F(TableHelpers, CheckFieldLabelIgnoresBlanksButNotCase) {
  const LabelPair full = labels("Full title:", u8"Полное название:");
  // Blanks of any kind (spaces, no-break spaces, tabs, paragraph marks), a leading number as in
  // "1. " and text after the label do not matter. A capital letter where the label has none, a
  // missing colon or an empty cell each fail.
  const LabelCase cases[] = {
      {"Full title:", 0},    {"Full  title :", 0},  {"Full title:(see note)", 0},
      {"Full\xA0title:", 0}, {"Full\ttitle:\r", 0}, {"1. Full title:", 0},
      {"Full Title:", 1},    {"Full title", 1},     {"", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    // Only st is reset, so marks pile up on doc across cases; the mark check counts from before.
    st = RunState{};
    setCell(1, 1, c.cell);
    const size_t before = doc.marks().size();
    auto r = run();
    EXPECT_EQ(checkFieldLabel(r, 1, kSection, 1, 1, full), c.fails);
    if (!c.fails) {
      EXPECT_EQ(st.report.text, "");
      continue;
    }
    // The finding carries the cell text as read and is followed by an empty line.
    EXPECT_EQ(st.report.text, "ERROR : " + messageText(Language::English, Entry::FieldNameChanged) +
                                  title(Language::English) + " -->" + c.cell + "\n\n");
    // A changed label adds exactly one orange shading on the label cell and leaves its texture as
    // it is.
    ASSERT_EQ(doc.marks().size(), before + 1);
    EXPECT_TRUE(sameMark(doc.marks().back(), ModelMark::CellShading, 1, 1, kOrange));
    EXPECT_FALSE(doc.marks().back().resetTexture);
  }
}

TEST_F(TableHelpers, CheckFieldLabelUsesTheFormLanguageAndItsTitles) {
  const LabelPair full = labels("Full title:", u8"Полное название:");
  // The cell is compared with the label of the form language, the message is given in the
  // interface language, and the section title comes from the form language.
  st.formLanguage = Language::Russian;
  st.options.language = Language::English;  // English interface over a Russian form
  setCell(1, 1, cp(u8"Полное  название:"));
  auto r = run();
  EXPECT_EQ(checkFieldLabel(r, 1, kSection, 1, 1, full), 0);
  setCell(1, 1, "Full title:");
  // The same context reads the cell as set after it was built, and the English label now fails
  // against the Russian form.
  EXPECT_EQ(checkFieldLabel(r, 1, kSection, 1, 1, full), 1);
  EXPECT_EQ(st.report.text, "ERROR : " + messageText(Language::English, Entry::FieldNameChanged) +
                                title(Language::Russian) + " -->Full title:\n\n");
  // An empty label passes any cell.
  EXPECT_EQ(checkFieldLabel(r, 1, kSection, 1, 1, labels("", u8"")), 0);
}

TEST_F(TableHelpers, RequireAndRecommendFilledCells) {
  // Blanks and paragraph marks alone count as empty, so rows 1 and 2 fail and row 3 passes.
  setCell(1, 2, " \r \r ");  // only blanks and paragraph marks: empty
  setCell(2, 2, "");
  setCell(3, 2, "x");
  const CellList cells = {{1, 2}, {2, 2}, {3, 2}};
  auto r = run();
  // Required cells give errors with gold shading, one line and one mark per empty cell, and the
  // first shading resets the texture.
  EXPECT_EQ(requireFilledCells(r, 1, kSection, cells), 2);
  const std::string line = messageText(Language::English, Entry::EmptyCell) + title(Language::English) + "\n";
  EXPECT_EQ(st.report.text, "ERROR : " + line + "ERROR : " + line);
  EXPECT_EQ(st.report.errorCount, 2);
  ASSERT_EQ(doc.marks().size(), 2u);
  EXPECT_TRUE(sameMark(doc.marks()[0], ModelMark::CellShading, 1, 2, kGold));
  EXPECT_TRUE(sameMark(doc.marks()[1], ModelMark::CellShading, 2, 2, kGold));
  EXPECT_TRUE(doc.marks()[0].resetTexture);

  // doc is kept, so the two new marks follow the two gold ones at positions 2 and 3.
  st = RunState{};
  st.options.language = Language::Russian;
  // Recommended cells give warnings with lime shading and no errors. The prefix and message switch
  // to Russian with the interface, while the title stays English because only the interface
  // language changed.
  EXPECT_EQ(recommendFilledCells(r, 1, kSection, cells), 2);
  const std::string ruLine =
      cp(u8"ПРЕДУПРЕЖДЕНИЕ : ") + messageText(Language::Russian, Entry::EmptyCell) + title(Language::English) + "\n";
  EXPECT_EQ(st.report.text, ruLine + ruLine);
  EXPECT_EQ(st.report.warningCount, 2);
  EXPECT_EQ(st.report.errorCount, 0);
  ASSERT_EQ(doc.marks().size(), 4u);
  EXPECT_TRUE(sameMark(doc.marks()[2], ModelMark::CellShading, 1, 2, kLime));
  EXPECT_TRUE(sameMark(doc.marks()[3], ModelMark::CellShading, 2, 2, kLime));
}

TEST_F(TableHelpers, CellsOfOnlyBlanksNonBreakingSpacesAndTabsAreEmpty) {
  // No-break spaces, tabs, blanks and paragraph marks alone make a cell empty; a manual line break
  // or a dash does not.
  const std::pair<const char*, int> cases[] = {
      {"\xA0", 1}, {"\t", 1}, {" \xA0\t\r\xA0 ", 1}, {"\xA0x", 0}, {"\x0B", 0}, {"-", 0},
  };
  for (const auto& [text, empty] : cases) {
    SCOPED_TRACE(text);
    st = RunState{};
    setCell(1, 2, text);
    auto r = run();
    EXPECT_EQ(requireFilledCells(r, 1, kSection, {{1, 2}}), empty);
    EXPECT_EQ(st.report.errorCount, empty);
  }
}

TEST_F(TableHelpers, AnUnselectableCellCountsAsEmptyButLeavesNoMarkElsewhere) {
  // An unreadable cell is counted as empty and raises an error, but no shading is placed, not even
  // on the cell (1,1) where the selection was left.
  doc.failCell(1, 2, 2);
  auto r = run();
  EXPECT_EQ(readCellText(r, 1, 1, 1), "a");  // the selection now sits on (1,1)
  EXPECT_EQ(requireFilledCells(r, 1, kSection, {{2, 2}}), 1);
  EXPECT_EQ(st.report.errorCount, 1);
  EXPECT_TRUE(doc.marks().empty());
}

TEST_F(TableHelpers, CheckTableFontsFlagsSingleForeignFontsOnly) {
  setCell(1, 1, "mixed", "Arial");
  setCell(1, 2, "tmp", "Calibri");
  // (1,1) mixes Arial and Calibri: no single font name, not flagged.
  ModelCell& mixed = doc.table(1).rows[0][0];
  // Copying the paragraph of (1,2) into (1,1) gives that cell two paragraphs in two fonts.
  mixed.paragraphs.push_back(doc.table(1).rows[0][1].paragraphs[0]);
  setCell(2, 1, "in\tCalibri\rtoo", "Calibri");
  setCell(3, 2, "sym", "Symbol");
  int rows = 0, columns = 0;
  auto r = run();
  // rows and columns come back as the size of the table walked, here 3 and 2.
  checkTableFonts(r, 1, kSection, rows, columns);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(columns, 2);
  const std::string head = "ERROR : Not valid font: <Calibri" +
                           messageText(Language::English, Entry::InvalidTableFont) + title(Language::English) +
                           messageText(Language::English, Entry::TableFontCellText);
  // The cells are flagged in row order, so (1,2) comes before (2,1). Each line holds the font name
  // after "<" and the cell text with tabs and paragraph marks removed. The Symbol cell at (3,2) is
  // not flagged.
  EXPECT_EQ(st.report.text, head + "tmp\n" + head + "inCalibritoo\n");
  ASSERT_EQ(doc.marks().size(), 2u);
  EXPECT_TRUE(sameMark(doc.marks()[0], ModelMark::Highlight, 1, 2, 3));
  EXPECT_TRUE(sameMark(doc.marks()[1], ModelMark::Highlight, 2, 1, 3));
}

TEST_F(TableHelpers, CheckTableFontsSpeaksTheInterfaceLanguage) {
  setCell(1, 1, "x", "Calibri");
  st.options.language = Language::Russian;
  st.formLanguage = Language::English;
  int rows = 0, columns = 0;
  auto r = run();
  checkTableFonts(r, 1, kSection, rows, columns);
  // The font messages follow the interface language, while the title here is English, the form
  // language.
  EXPECT_EQ(st.report.text, cp(u8"ОШИБКА : Недопустимый шрифт: <") + "Calibri" +
                                messageText(Language::Russian, Entry::InvalidTableFont) + title(Language::English) +
                                messageText(Language::Russian, Entry::TableFontCellText) + "x\n");
}

// A finding carries the text of its cell as the check read it, even when
// other cells were read since (a total checked after its addends): the
// document is never read again for it. A cell not read gives none.
TEST_F(TableHelpers, RaiseTakesTheCellTextFromTheCellsTheCheckRead) {
  auto r = run();
  readCellText(r, 1, 2, 2);
  readCellText(r, 1, 2, 1);
  // (2,2) was read before (2,1), yet its finding still carries "d". (3,2) was never read, and a
  // finding with no cell also gets empty text.
  raise(r, {.entry = Entry::NotANumber, .at = {kSection, 1, 2, 2}});
  raise(r, {.entry = Entry::NotANumber, .at = {kSection, 1, 3, 2}});
  raise(r, {.entry = Entry::NotANumber, .at = {kSection, 1}});
  ASSERT_EQ(st.report.findings.size(), 3u);
  EXPECT_EQ(st.report.findings[0].cellText, "d");
  EXPECT_EQ(st.report.findings[1].cellText, "");
  EXPECT_EQ(st.report.findings[2].cellText, "");
  EXPECT_EQ(st.report.errorCount, 3);
  // raise counts errors but places no mark of its own.
  EXPECT_TRUE(doc.marks().empty());
}

TEST(NameKey, CutsTheSurnameStem) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ivanov Ivan", "Ivan"},
      {"Smith John", "Smit"},
      {"Lee John", "Lee"},
      {"Petrova Anna", "Petro"},
      {"Ivanov", "Ivan"},
      {"", ""},
      {"Abcd Efgh", "Abcd"},
      {"Abcde", "Abcd"},
      {cp(u8"Иванова Мария"), cp(u8"Ивано")},
      {cp(u8"Сидоров П."), cp(u8"Сидор")},
      // A non-breaking space ends the surname as a blank does.
      {"Lee\xA0John", "Lee"},
      {"Ivanov\xA0Ivan", "Ivan"},
      {"\xA0Ivanov Ivan", "Ivan"},
      {"\xA0", ""},
      {cp(u8"Ли\u00A0Джон"), cp(u8"Ли")},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(nameKey(name), key) << name;
}

TEST_F(TableHelpers, CheckPersonNameCountsTheManagerThenWarnsOfRelatives) {
  // Signature authority keys are stored from index 1 up to count.
  st.manager.nameKey = "Ivan";
  st.signatureAuthorities.count = 2;
  st.signatureAuthorities.keys[1] = "Sidor";
  st.signatureAuthorities.keys[2] = "Sid";
  auto r = run();
  std::string name = "  Ivanov Ivan";
  int isManager = -1;
  // The row given to checkPersonName is 3, and the warning's highlight lands on column 1 of that
  // row.
  readCellText(r, 1, 3, 1);
  checkPersonName(r, 1, SectionId::CategoryIPersonnel, 3, name, isManager);
  // The name is trimmed in place.
  EXPECT_EQ(name, "Ivanov Ivan");
  EXPECT_EQ(isManager, 1);
  EXPECT_EQ(st.report.text, "");

  // The key matches again, so isManager stays 1. Since a manager name has already matched, this
  // later match warns as a relative.
  name = "Ivanova Maria";
  checkPersonName(r, 1, SectionId::CategoryIPersonnel, 3, name, isManager);
  EXPECT_EQ(isManager, 1);
  EXPECT_EQ(st.report.text, "WARNING : " + messageText(Language::English, Entry::ManagerRelative) +
                                sectionTitle(Language::English, SectionId::CategoryIPersonnel) + "\n");
  ASSERT_EQ(doc.marks().size(), 1u);
  EXPECT_TRUE(sameMark(doc.marks()[0], ModelMark::Highlight, 3, 1, 3));

  // Every matching signature authority gives its own warning.
  st.report.text.clear();
  name = "Sidorov Petr";
  // Both keys "Sidor" and "Sid" are prefixes of the name, so each gives its own warning and
  // isManager drops to 0.
  checkPersonName(r, 1, SectionId::CategoryIPersonnel, 3, name, isManager);
  EXPECT_EQ(isManager, 0);
  const std::string line = "WARNING : " + messageText(Language::English, Entry::SignatureAuthorityInPersonnel) +
                           sectionTitle(Language::English, SectionId::CategoryIPersonnel) + "\n";
  EXPECT_EQ(st.report.text, line + line);
  EXPECT_EQ(st.manager.nameHits, 2);

  st.report.text.clear();
  // A name shorter than a key cannot contain it, so nothing matches.
  name = "Iva";  // shorter than the key: no match
  checkPersonName(r, 1, SectionId::CategoryIPersonnel, 3, name, isManager);
  EXPECT_EQ(isManager, 0);
  EXPECT_EQ(st.report.text, "");
}

TEST_F(TableHelpers, AnEmptyManagerKeyMatchesEveryName) {
  auto r = run();
  std::string name = "Anyone";
  int isManager = 0;
  // An empty key is a prefix of any name. The first call counts "Anyone" as the manager without a
  // warning, and the repeat gives one relative warning.
  checkPersonName(r, 1, SectionId::CategoryIPersonnel, 3, name, isManager);
  EXPECT_EQ(isManager, 1);
  checkPersonName(r, 1, SectionId::CategoryIPersonnel, 3, name, isManager);
  EXPECT_EQ(st.report.warningCount, 1);
}

TEST_F(TableHelpers, WrongTableShapeNamesTheSectionInTheInterfaceLanguage) {
  st.options.language = Language::Russian;
  st.formLanguage = Language::English;
  auto r = run();
  // false raises nothing and leaves no mark.
  EXPECT_FALSE(wrongTableShape(r, 1, kSection, false));
  EXPECT_TRUE(doc.marks().empty());
  // true returns true, writes one error in the interface language with the title in that same
  // language, and shades the whole table 1 rose.
  EXPECT_TRUE(wrongTableShape(r, 1, kSection, true));
  EXPECT_EQ(st.report.text, cp(u8"ОШИБКА : ") + messageText(Language::Russian, Entry::WrongTableStructure) +
                                sectionTitle(Language::Russian, kSection) + "\n");
  ASSERT_EQ(doc.marks().size(), 1u);
  EXPECT_EQ(doc.marks()[0].kind, ModelMark::TableShading);
  EXPECT_EQ(doc.marks()[0].table, 1);
  EXPECT_EQ(doc.marks()[0].value, kRose);
}

}  // namespace
}  // namespace prodex::test
