/*
 * Tests recognizeSectionHeader, which matches a report line against the section titles of the
 * run's form language, together with the title and fixed-statement catalogues. The exact pass
 * ignores blanks but not letter case; numbered titles must fill the line, while unnumbered ones
 * need only occur in it. A looser pass runs only after Part II has been seen: it takes each header
 * once, and for most sections it raises a misprint error and highlights the line. The Recognizer
 * fixture gives each call a one-paragraph document with its line selected, a fresh state and the
 * form language.
 */
#include <gtest/gtest.h>

#include "catalogues/messages.h"
#include "catalogues/sections.h"
#include "engine/line_walk.h"
#include "tests/support/recording_ui.h"
#include "tests/fixtures/sample_proposal.h"

namespace prodex::test {

namespace {

// Members are declared in this order because run is built from st, doc and ui, which must already
// exist.
struct Recognizer {
  ModelDocument doc;
  RecordingUi ui;
  RunState st;
  RunContext run{st, doc, ui};

  // The only line is selected to its end, which gives the loose pass a selection to highlight;
  // partTwo sets whether Part II has been seen.
  explicit Recognizer(Language formLanguage, bool partTwo = false) {
    doc.addParagraph("a line");
    doc.cursorToDocumentStart();
    doc.selectToLineEnd();
    st.formLanguage = formLanguage;
    st.outline.partTwoSeen = partTwo ? 1 : 0;
  }
  // Forwards the line to the recognizer with this fixture's run.
  SectionId operator()(const std::string& line) { return recognizeSectionHeader(run, line); }
};

}  // namespace

TEST(SectionHeader, ExactPass) {
  struct Case {
    const char* line;
    Language form;
    SectionId id;
  };
  const Case cases[] = {
      {"1. Project Title and Taxonomy\r", kEnglishForm, SectionId::ProjectTitle},
      {"  1.\tProject   Title and\u00A0Taxonomy \r\n", kEnglishForm, SectionId::ProjectTitle},  // blanks never count
      {"1.Project Title andTaxonomy", kEnglishForm, SectionId::ProjectTitle},                   // split differently
      {"1. Project Title and Taxonomy of the work\r", kEnglishForm,
       SectionId::None},  // numbered titles must fill the line
      {"I. Summary Project Information and more\r", kEnglishForm,
       SectionId::SummaryProjectInformation},                              // unnumbered ones need only occur
      {"1. Project title and Taxonomy\r", kEnglishForm, SectionId::None},  // letter case counts
      {"Project Title and Taxonomy\r", kEnglishForm, SectionId::None},     // number missing: not found in Part I
      {"Leading Institution: Institute of Physics\r", kEnglishForm, SectionId::LeadingInstitutionPersonnel},
      {"Category II (other scientific and technical personnel)\r", kEnglishForm, SectionId::CategoryIIPersonnel},
      {"Category I (weapon scientific and technical personnel)\r", kEnglishForm, SectionId::CategoryIPersonnel},
      {"2.1.5. IPR situation", kEnglishForm, SectionId::IprSituation},
      {"Категория I («оружейные» ученые и специалисты)\r", kRussianForm, SectionId::CategoryIPersonnel},
      {"Категория I (\"оружейные\" ученые и специалисты)\r", kRussianForm,
       SectionId::None},  // straight quotes do not match
      {"12. Дополнительная информация\r", kRussianForm, SectionId::SupportingInformation},
      {"12. Supporting Information\r", kRussianForm, SectionId::None},  // the other form's title
      {"", kEnglishForm, SectionId::None},
  };
  // A new recognizer per case, so no header found in one case affects the next.
  for (const Case& c : cases) {
    Recognizer r(c.form);
    // cp turns the UTF-8 test line into the single-byte code page the recognizer reads.
    EXPECT_EQ(r(cp(c.line)), c.id) << c.line;
    // The exact pass never raises an error, whether it matches or not.
    EXPECT_EQ(r.st.report.errorCount, 0) << c.line;
  }
}

TEST(SectionHeader, LoosePassOnlyInPartTwoWithEntry62AndHighlight) {
  Recognizer before(Language::English, false);
  // Before Part II the loose pass does not run, so the misspelt title is not recognized.
  EXPECT_EQ(before("Introduction and Overview\r"), SectionId::None);

  Recognizer r(Language::English, true);
  const std::string line = "Introduction and Overview\r";
  EXPECT_EQ(r(line), SectionId::Introduction);
  // The misprint is reported as the message, then "--->", then the line as it was given.
  EXPECT_EQ(r.st.report.errorCount, 1);
  EXPECT_EQ(r.st.report.text,
            "ERROR : " + messageText(Language::English, Entry::HeaderMisprint) + "--->" + line + "\n");
  ASSERT_EQ(r.doc.marks().size(), 1u);
  EXPECT_EQ(r.doc.marks()[0].kind, ModelMark::Highlight);
  EXPECT_EQ(r.doc.marks()[0].value, 3);

  // Taken loosely only once.
  r.st.outline.headerFound[SectionId::Introduction] = 1;
  // Once the header is recorded as found, the loose pass no longer returns it and raises nothing
  // more.
  EXPECT_EQ(r(line), SectionId::None);
  EXPECT_EQ(r.st.report.errorCount, 1);
}

TEST(SectionHeader, LoosePassDurationIsSilentAndShortLinesStopEarly) {
  Recognizer duration(Language::English, true);
  // Duration is taken loosely but with no error and no highlight.
  EXPECT_EQ(duration("5.5. Project Duration\r"), SectionId::ProjectDuration);
  EXPECT_EQ(duration.st.report.errorCount, 0);
  EXPECT_TRUE(duration.doc.marks().empty());

  // Under 19 non-blank characters the search ends at id 9 ("Partners" is a
  // tail shorter than 10), so later titles are never reached.
  Recognizer shortLine(Language::English, true);
  // The numbering is missing and the line is short, so the loose search never reaches this title
  // and nothing is raised.
  EXPECT_EQ(shortLine("Technical Schedule\r"), SectionId::None);
  EXPECT_EQ(shortLine.st.report.errorCount, 0);

  // A longer line reaches them: the numbering typed wrongly.
  Recognizer typo(Language::English, true);
  // The same title, made long enough by wrong numbering, is reached loosely and counted as one
  // error.
  EXPECT_EQ(typo("7.1. Technical Schedule\r"), SectionId::TechnicalSchedule);
  EXPECT_EQ(typo.st.report.errorCount, 1);
}

TEST(SectionHeader, StatementsAndTitlesOfBothForms) {
  EXPECT_EQ(sectionTitle(Language::English, SectionId::IntellectualProperty), "10. Intellectual Property Statement");
  EXPECT_EQ(sectionTitle(Language::Russian, SectionId::CategoryIPersonnel),
            cp(u8"Категория I («оружейные» ученые и специалисты)"));
  // Index 13 falls on the opening quote only if each Cyrillic letter takes one byte, so the title
  // is held as single-byte code page text, not UTF-8.
  EXPECT_EQ(static_cast<unsigned char>(sectionTitle(Language::Russian, SectionId::CategoryIPersonnel)[13]), 171);
  // No section, or an id outside the catalogue, gives an empty title rather than failing.
  EXPECT_EQ(sectionTitle(Language::English, SectionId::None), "");
  EXPECT_EQ(sectionTitle(Language::English, SectionId{57}), "");
  // The fixed statements keep \r between their paragraphs.
  EXPECT_NE(fixedStatements(Language::English).ipSecond.find("KELM.\rThe general"), std::string::npos);
  // The monitoring statement ends with this 27-character sentence.
  EXPECT_EQ(
      fixedStatements(Language::English).monitoring.substr(fixedStatements(Language::English).monitoring.size() - 27),
      "not related to the project.");
  EXPECT_EQ(fixedStatements(Language::Russian).ipFirst.substr(0, 5), cp(u8"Права"));
}

}  // namespace prodex::test
