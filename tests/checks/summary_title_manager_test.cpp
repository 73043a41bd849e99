/*
 * Exercises the project-title and project-manager checks over the sample proposal, in both form
 * languages, through the shared runCases driver. Each case changes cells of the section's table
 * and expects exact report lines and marks. The title cases cover how technology-area codes are
 * split and matched, how key words are counted against a limit of ten, label matching, and shape.
 * The manager tests also follow the name key and hit count that the manager check leaves in the
 * run state. Later checks compare signature authorities against that key.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/checks/summary_test_support.h"

namespace prodex::test {
namespace {

// Short names for the two sections whose tables these tests change.
constexpr SectionId kTitle = SectionId::ProjectTitle;
constexpr SectionId kManager = SectionId::ProjectManager;

using Case = CheckCase;

// In the key-word cases, commas, semicolons, spaces and carriage returns all separate words. Runs
// of up to ten separators count as one break.
TEST(ProjectTitle, Cases) {
  const std::vector<Case> cases = {
      {"sample", [](SummaryRun&) {}, none, {}},
      {"codes split at commas", [](SummaryRun& r) { r.set(kTitle, 3, 2, "BIO-CGM, MED-DRG"); }, none, {}},
      {"a code inside a longer word", [](SummaryRun& r) { r.set(kTitle, 3, 2, "XBIO-CGMX"); }, none, {}},
      {"codes written with Word's non-breaking hyphen",
       [](SummaryRun& r) {
         // The literal is split after each \x1E so that the following letters are not read as more
         // hex digits of the escape.
         r.set(kTitle, 3, 2,
               "BIO\x1E"
               "CGM, MED\x1E"
               "DRG");
       },
       none,
       {}},
      {"semicolon comes before space",
       [](SummaryRun& r) { r.set(kTitle, 3, 2, "BIO-CGM MED-DRG;XYZ"); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::InvalidTechnologyArea, kTitle)}; },
       {"highlight 3,2"}},
      {"trailing comma leaves an empty field",
       [](SummaryRun& r) { r.set(kTitle, 3, 2, "BIO-CGM,"); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::InvalidTechnologyArea, kTitle)}; },
       {"highlight 3,2"}},
      {"codes are case-sensitive",
       [](SummaryRun& r) { r.set(kTitle, 3, 2, "bio-cgm"); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::InvalidTechnologyArea, kTitle)}; },
       {"highlight 3,2"}},
      {"empty codes cell",
       [](SummaryRun& r) { r.set(kTitle, 3, 2, ""); },
       [](const SummaryRun& r) {
         // An empty codes cell is both an empty cell and an invalid code, so it gets a gold mark
         // and then a highlight.
         return Lines{r.error(Entry::EmptyCell, kTitle), r.error(Entry::InvalidTechnologyArea, kTitle)};
       },
       {"gold 3,2", "highlight 3,2"}},
      {"ten key words",
       [](SummaryRun& r) { r.set(kTitle, 5, 2, "one, two three;four five,six seven eight\rnine ten"); },
       none,
       {}},
      {"eleven key words",
       [](SummaryRun& r) { r.set(kTitle, 5, 2, "one, two three;four five,six seven eight\rnine ten, eleven"); },
       [](const SummaryRun& r) {
         // This warning joins the message and the section title with " : ", unlike the error() and
         // warning() helpers.
         return Lines{r.prefixWarning() + messageText(Language::English, Entry::TooManyKeywords) + " : " +
                      sectionTitle(r.lang, kTitle)};
       },
       {"highlight 5,2"}},
      {"runs of separators collapse", [](SummaryRun& r) { r.set(kTitle, 5, 2, ", energy, , , storage;"); }, none, {}},
      {"a run of eleven separators counts an extra word",
       [](SummaryRun& r) {
         // Six words joined by five runs of eleven commas count one extra word per run: 6 + 5 =
         // 11, one over the limit.
         const std::string run11 = ",,,,,,,,,,,";
         r.set(kTitle, 5, 2, "a" + run11 + "b" + run11 + "c" + run11 + "d" + run11 + "e" + run11 + "f");
       },
       [](const SummaryRun& r) {
         return Lines{r.prefixWarning() + messageText(Language::English, Entry::TooManyKeywords) + " : " +
                      sectionTitle(r.lang, kTitle)};
       },
       {"highlight 5,2"}},
      {"empty short title",
       [](SummaryRun& r) { r.set(kTitle, 2, 2, "  "); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::EmptyCell, kTitle)}; },
       {"gold 2,2"}},
      {"label case changed",
       [](SummaryRun& r) {
         // Only the letter case differs from the expected label, and that still counts as a
         // changed label.
         r.set(kTitle, 1, 1, r.lang == Language::Russian ? cp(u8"Полное Название:") : "Full Title:");
       },
       [](const SummaryRun& r) {
         return r.labelError(kTitle, r.lang == Language::Russian ? cp(u8"Полное Название:") : "Full Title:");
       },
       {"orange keep 1,1"}},
      {"label with doubled blanks and a note",
       [](SummaryRun& r) {
         // Doubled blanks, a blank before the colon and a note after it still match the label.
         r.set(kTitle, 1, 1, r.lang == Language::Russian ? cp(u8"Полное  название :") : "Full  title :(see note)");
       },
       none,
       {}},
      {"six rows",
       [](SummaryRun& r) {
         // A sixth row breaks the title table's shape.
         r.addRow(kTitle, {"Note:", "x"});
       },
       [](const SummaryRun& r) { return Lines{r.shapeError(kTitle)}; },
       {"table rose"}},
      {"three columns, empty values",
       [](SummaryRun& r) {
         // The cell 1,2 is also emptied, and only the shape error is expected, so a wrongly shaped
         // table gets no empty-cell findings.
         r.set(kTitle, 1, 2, "");
         r.addColumn(kTitle);
       },
       [](const SummaryRun& r) { return Lines{r.shapeError(kTitle)}; },
       {"table rose"}},
  };
  runCases("checkProjectTitle", kTitle, cases);
}

TEST(ProjectTitle, ForeignFontInAValueCell) {
  SummaryRun r(kEnglishForm);
  // A value cell set in Calibri gives an error that quotes the font and the cell's text, and
  // highlights the cell.
  r.doc.setCellFont(r.table(kTitle), 2, 2, "Calibri");
  r.run("checkProjectTitle", kTitle);
  EXPECT_EQ(r.lines(), Lines{"ERROR : Not valid font: <Calibri> in Table! (See \"Instruction for proposal "
                             "preparation\", part B.1, ref.2) Section: '1. Project Title and Taxonomy', cell text--> "
                             "Soil contamination monitoring"});
  EXPECT_EQ(r.marks(kTitle), Lines{"highlight 2,2"});
}

// Row 6 holds the telephone (column 2) and the fax (column 4), and row 7 holds the e-mail. Any one
// of them meets the contact rule, and ContactMissing marks no cell.
TEST(ProjectManager, Cases) {
  const std::vector<Case> cases = {
      {"sample", [](SummaryRun&) {}, none, {}},
      {"only an e-mail", [](SummaryRun& r) { r.set(kManager, 6, 2, ""), r.set(kManager, 6, 4, ""); }, none, {}},
      {"only a fax", [](SummaryRun& r) { r.set(kManager, 6, 2, ""), r.set(kManager, 7, 2, ""); }, none, {}},
      {"no contact",
       [](SummaryRun& r) {
         r.set(kManager, 6, 2, "");
         // A single blank counts as empty.
         r.set(kManager, 6, 4, " ");
         r.set(kManager, 7, 2, "");
       },
       [](const SummaryRun& r) { return Lines{r.error(Entry::ContactMissing, kManager)}; },
       {}},
      {"contacts of only non-breaking spaces and tabs are missing",
       [](SummaryRun& r) {
         // Cells holding only non-breaking spaces (0xA0 bytes) and tabs count as blank too.
         r.set(kManager, 6, 2, "\xA0");
         r.set(kManager, 6, 4, "\t");
         r.set(kManager, 7, 2, "\xA0\t\xA0");
       },
       [](const SummaryRun& r) { return Lines{r.error(Entry::ContactMissing, kManager)}; },
       {}},
      {"a name of only non-breaking spaces is empty",
       [](SummaryRun& r) { r.set(kManager, 1, 2, "\xA0\xA0"); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::EmptyCell, kManager)}; },
       {"gold 1,2"}},
      {"no name, position, city, zip or country",
       [](SummaryRun& r) {
         for (auto [row, column] : {std::pair{1, 2}, {2, 4}, {4, 2}, {5, 2}, {5, 4}}) r.set(kManager, row, column, "");
       },
       [](const SummaryRun& r) { return Lines(5, r.error(Entry::EmptyCell, kManager)); },
       {"gold 1,2", "gold 2,4", "gold 4,2", "gold 5,2", "gold 5,4"}},
      {"title, street and region are optional",
       [](SummaryRun& r) {
         // Clearing these optional cells gives no finding.
         for (auto [row, column] : {std::pair{2, 2}, {3, 2}, {4, 4}}) r.set(kManager, row, column, "");
       },
       none,
       {}},
      {"changed labels in both columns",
       [](SummaryRun& r) {
         // Label findings come column by column: the column-1 label in row 6 is reported before
         // the column-3 label in row 5.
         r.set(kManager, 6, 1, "Phone:");
         r.set(kManager, 5, 3, "State:");
       },
       [](const SummaryRun& r) { return r.labelError(kManager, "Phone:") + r.labelError(kManager, "State:"); },
       {"orange keep 6,1", "orange keep 5,3"}},
      {"five columns",
       [](SummaryRun& r) { r.addColumn(kManager); },
       [](const SummaryRun& r) { return Lines{r.shapeError(kManager)}; },
       {"table rose"}},
  };
  runCases("checkProjectManager", kManager, cases);
}

// The key is taken from the first word of the name, after any leading blanks. A non-breaking space
// ends that word just as a blank does. Ivanov and Smith give four letters, Lee is kept whole, and
// Petrova gives five.
TEST(ProjectManager, NameKey) {
  struct KeyCase {
    Language lang;
    std::string name;
    std::string key;
  };
  const KeyCase cases[] = {
      {kEnglishForm, "Ivanov Sergei Petrovich", "Ivan"},
      {kEnglishForm, "   Ivanov Sergei Petrovich", "Ivan"},
      {kEnglishForm, "Smith John", "Smit"},
      {kEnglishForm, "Lee John", "Lee"},
      {kEnglishForm, "Petrova Anna", "Petro"},
      {kRussianForm, cp(u8"Иванов Сергей Петрович"), cp(u8"Иван")},
      {kRussianForm, cp(u8"Ли Джон"), cp(u8"Ли")},
      {kEnglishForm, "Lee\xA0John", "Lee"},
      {kRussianForm, cp(u8"Ли\u00A0Джон"), cp(u8"Ли")},
  };
  for (const auto& c : cases) {
    SummaryRun r(c.lang);
    // These stale values must be replaced: the key by the new one, and the hits by 0.
    r.st.manager.nameKey = "previous";
    r.st.manager.nameHits = 3;
    r.set(kManager, 1, 2, c.name);
    r.run("checkProjectManager", kManager);
    EXPECT_EQ(r.st.manager.nameKey, c.key) << c.name;
    EXPECT_EQ(r.st.manager.nameHits, 0);
    EXPECT_EQ(r.st.report.text, "");
  }
}

// An empty name clears the key and is reported as an empty cell.
TEST(ProjectManager, EmptyNameGivesAnEmptyKey) {
  SummaryRun r(kEnglishForm);
  r.st.manager.nameKey = "previous";
  r.set(kManager, 1, 2, "");
  r.run("checkProjectManager", kManager);
  EXPECT_EQ(r.st.manager.nameKey, "");
  EXPECT_EQ(r.lines(), Lines{r.error(Entry::EmptyCell, kManager)});
}

TEST(ProjectManager, WrongShapeKeepsThePreviousKey) {
  SummaryRun r(kEnglishForm);
  r.st.manager.nameKey = "previous";
  r.st.manager.nameHits = 2;
  // With row 7 removed the table has the wrong shape, so the check leaves the key and the hit
  // count as they were.
  r.removeRow(kManager, 7);
  r.run("checkProjectManager", kManager);
  EXPECT_EQ(r.st.manager.nameKey, "previous");
  EXPECT_EQ(r.st.manager.nameHits, 2);
  EXPECT_EQ(r.lines(), Lines{r.shapeError(kManager)});
}

}  // namespace
}  // namespace prodex::test
