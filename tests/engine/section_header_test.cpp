#include <gtest/gtest.h>

#include "catalogues/messages.h"
#include "catalogues/sections.h"
#include "engine/line_walk.h"
#include "tests/support/recording_ui.h"
#include "tests/fixtures/sample_proposal.h"

namespace prodex::test {

namespace {

struct Recognizer {
  ModelDocument doc;
  RecordingUi ui;
  RunState st;
  RunContext run{st, doc, ui};

  explicit Recognizer(int formLanguage, bool partTwo = false) {
    doc.addParagraph("a line");
    doc.cursorToDocumentStart();
    doc.selectToLineEnd();
    st.formLanguage = formLanguage;
    st.partTwoSeen = partTwo ? 1 : 0;
  }
  SectionId operator()(const std::string& line) { return recognizeSectionHeader(run, line); }
};

}  // namespace

TEST(SectionHeader, ExactPass) {
  struct Case {
    const char* line;
    int form;
    SectionId id;
  };
  const Case cases[] = {
      {"1. Project Title and Taxonomy\r", 0, SectionId::ProjectTitle},
      {"  1.\tProject   Title and\u00A0Taxonomy \r\n", 0, SectionId::ProjectTitle},  // blanks never count
      {"1.Project Title andTaxonomy", 0, SectionId::ProjectTitle},                   // split differently
      {"1. Project Title and Taxonomy of the work\r", 0, SectionId::None},  // numbered titles must fill the line
      {"I. Summary Project Information and more\r", 0,
       SectionId::SummaryProjectInformation},                   // unnumbered ones need only occur
      {"1. Project title and Taxonomy\r", 0, SectionId::None},  // letter case counts
      {"Project Title and Taxonomy\r", 0, SectionId::None},     // number missing: not found in Part I
      {"Leading Institution: Institute of Physics\r", 0, SectionId::LeadingInstitutionPersonnel},
      {"Category II (other scientific and technical personnel)\r", 0, SectionId::CategoryIIPersonnel},
      {"Category I (weapon scientific and technical personnel)\r", 0, SectionId::CategoryIPersonnel},
      {"2.1.5. IPR situation", 0, SectionId::IprSituation},
      {"Категория I («оружейные» ученые и специалисты)\r", 1, SectionId::CategoryIPersonnel},
      {"Категория I (\"оружейные\" ученые и специалисты)\r", 1, SectionId::None},  // straight quotes do not match
      {"12. Дополнительная информация\r", 1, SectionId::SupportingInformation},
      {"12. Supporting Information\r", 1, SectionId::None},  // the other form's title
      {"", 0, SectionId::None},
  };
  for (const Case& c : cases) {
    Recognizer r(c.form);
    EXPECT_EQ(r(cp(c.line)), c.id) << c.line;
    EXPECT_EQ(r.st.errorCount, 0) << c.line;
  }
}

TEST(SectionHeader, LoosePassOnlyInPartTwoWithEntry62AndHighlight) {
  Recognizer before(0, false);
  EXPECT_EQ(before("Introduction and Overview\r"), SectionId::None);

  Recognizer r(0, true);
  const std::string line = "Introduction and Overview\r";
  EXPECT_EQ(r(line), SectionId::Introduction);
  EXPECT_EQ(r.st.errorCount, 1);
  EXPECT_EQ(r.st.reportText, "ERROR : " + messageText(0, Entry::HeaderMisprint) + "--->" + line + "\n");
  ASSERT_EQ(r.doc.marks().size(), 1u);
  EXPECT_EQ(r.doc.marks()[0].kind, ModelMark::Highlight);
  EXPECT_EQ(r.doc.marks()[0].value, 3);

  // Taken loosely only once.
  r.st.headerFound[SectionId::Introduction] = 1;
  EXPECT_EQ(r(line), SectionId::None);
  EXPECT_EQ(r.st.errorCount, 1);
}

TEST(SectionHeader, LoosePassDurationIsSilentAndShortLinesStopEarly) {
  Recognizer duration(0, true);
  EXPECT_EQ(duration("5.5. Project Duration\r"), SectionId::ProjectDuration);
  EXPECT_EQ(duration.st.errorCount, 0);
  EXPECT_TRUE(duration.doc.marks().empty());

  // Under 19 non-blank characters the search ends at id 9 ("Partners" is a
  // tail shorter than 10), so later titles are never reached.
  Recognizer shortLine(0, true);
  EXPECT_EQ(shortLine("Technical Schedule\r"), SectionId::None);
  EXPECT_EQ(shortLine.st.errorCount, 0);

  // A longer line reaches them: the numbering typed wrongly.
  Recognizer typo(0, true);
  EXPECT_EQ(typo("7.1. Technical Schedule\r"), SectionId::TechnicalSchedule);
  EXPECT_EQ(typo.st.errorCount, 1);
}

TEST(SectionHeader, StatementsAndTitlesOfBothForms) {
  EXPECT_EQ(sectionTitle(0, SectionId::IntellectualProperty), "10. Intellectual Property Statement");
  EXPECT_EQ(sectionTitle(1, SectionId::CategoryIPersonnel), cp(u8"Категория I («оружейные» ученые и специалисты)"));
  EXPECT_EQ(static_cast<unsigned char>(sectionTitle(1, SectionId::CategoryIPersonnel)[13]), 171);
  EXPECT_EQ(sectionTitle(0, SectionId::None), "");
  EXPECT_EQ(sectionTitle(0, SectionId{57}), "");
  EXPECT_NE(fixedStatements(0).ipSecond.find("KELM.\rThe general"), std::string::npos);
  EXPECT_EQ(fixedStatements(0).monitoring.substr(fixedStatements(0).monitoring.size() - 27),
            "not related to the project.");
  EXPECT_EQ(fixedStatements(1).ipFirst.substr(0, 5), cp(u8"Права"));
}

}  // namespace prodex::test
