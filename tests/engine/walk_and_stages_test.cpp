// The line walk's bookkeeping and the rules of stages 1 to 3, each shown by
// the sample proposal with one change.
#include <gtest/gtest.h>

#include <functional>

#include "catalogues/messages.h"
#include "catalogues/sections.h"
#include "tests/engine/engine_test_support.h"

namespace prodex::test {
namespace {

// Reads the section title for the given form language from the catalogue and converts it from
// CP1251 to UTF-8, so it can be compared with the UTF-8 finding lines.
std::string title(SectionId id, Language form = Language::English) {
  return cp1251ToUtf8(sectionTitle(form, id));
}
// Does the same for a message text. The default English matches the default interface language
// that findingsAfter and validate are called with here.
std::string entry(Entry k, Language language = Language::English) {
  return cp1251ToUtf8(messageText(language, k));
}
// Builds the usual shape of a section-bound error line: "ERROR : ", then the message, then the
// section title, joined with no separator added.
std::string error(Entry k, SectionId section) {
  return "ERROR : " + entry(k) + title(section);
}

// Returns the block index of the paragraph with this text, converted back through cp. A miss is
// only recorded as a non-fatal failure that names the searched text, and the negative index is
// still returned to the caller.
int paragraph(const ModelDocument& doc, const std::string& utf8) {
  const int b = doc.findParagraph(cp(utf8.c_str()));
  EXPECT_GE(b, 0) << utf8;
  return b;
}

// The block index just after a section's header.
int after(const ModelDocument& doc, SectionId section) {
  // The index is found again on every call, so it follows any insertions or removals made earlier
  // in the same change.
  return paragraph(doc, title(section)) + 1;
}

// Maps a table number to its block and removes that block. Every later table's number drops by
// one, which is why callers that remove two tables subtract 1 from the second number.
void removeTable(ModelDocument& doc, int number) {
  doc.removeBlock(doc.blockOfTable(number));
}

// Inserts count empty paragraphs at the same index. Each one pushes the previous ones down, so the
// breaks end up in one run starting at before. A count of 0 inserts nothing.
void pageBreaks(ModelDocument& doc, int before, int count) {
  for (int i = 0; i < count; ++i) {
    doc.insertParagraph(before, "");
    // Marks the paragraph just inserted at before, which is the newest one in the run.
    doc.blocks()[before].paragraph.pageBreakBefore = true;
  }
}

using Change = std::function<void(ModelDocument&)>;

// Each call builds a fresh English-form sample, so cases never see each other's edits. It applies
// the change, validates in the given interface language and returns the rendered finding lines.
std::vector<std::string> findingsAfter(const Change& change, Language language = Language::English) {
  ModelDocument doc = sampleProposal(kEnglishForm, "/tmp/walk.doc");
  change(doc);
  return findingLines(validate(doc, language)->state);
}

}  // namespace

TEST(LineWalk, TablesBelongToTheSectionTheyStandIn) {
  ModelDocument doc = sampleProposal(kEnglishForm, "/tmp/t.doc");
  doc.blocks().insert(doc.blocks().begin() + 1, doc.blocks()[0]);  // a second table before any header
  // The empty paragraph keeps the two copies apart. If they touched, the walk would treat them as
  // one table, as the TableCounts test shows.
  doc.insertParagraph(1, "");
  const auto v = validate(doc);
  // Both tables standing before any header are counted under SummaryProjectInformation as tables 1
  // and 2. The sample's next table, now number 3, stays with ProjectTitle, and the extra table
  // raises no error.
  EXPECT_EQ(v->state.outline.tableCount[SectionId::SummaryProjectInformation], 2);
  EXPECT_EQ(v->state.outline.tables[SectionId::SummaryProjectInformation], (std::vector<int>{1, 2}));
  EXPECT_EQ(v->state.outline.tables[SectionId::ProjectTitle], std::vector<int>{3});
  EXPECT_EQ(v->state.report.errorCount, 0);
}

TEST(LineWalk, DurationIsReadFromTheHeaderLineOrTheNextNumber) {
  struct Case {
    const char* name;
    Change change;
    int months;
  };
  // Each case edits the first line after the Duration header of a fresh sample, which reads 24 as
  // given. Worked examples: "30.5" gives 30 because 30 is the even neighbour; "2D1" stops at D and
  // gives 2; "2E1" reads E as an exponent and gives 20.
  const Case cases[] = {
      {"on the next line", [](ModelDocument&) {}, 24},
      {"after an empty line", [](ModelDocument& d) { d.insertParagraph(after(d, SectionId::ProjectDuration), ""); },
       24},
      {"rounded half to even",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "30.5"); }, 30},
      {"no number", [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "two years"); }, 0},
      // A plain decimal reading: no "&" prefixes, no D exponent.
      {"a hexadecimal prefix is not a number",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "&H18"); }, 0},
      {"D is not an exponent",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "2D1 months"); }, 2},
      {"E is", [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "2E1 months"); }, 20},
      {"a line with \"5.\" read from its end, past a prefix",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "Ca. &H10 (see 5.)"); }, 10},
  };
  // A fresh document per case, so one case's edit cannot carry into the next.
  for (const Case& c : cases) {
    ModelDocument doc = sampleProposal(kEnglishForm, "/tmp/d.doc");
    c.change(doc);
    const auto v = validate(doc);
    EXPECT_EQ(v->state.project.durationMonths, c.months) << c.name;
  }
  // A duration that cannot be read counts as 0 and is reported out of range with the value in
  // parentheses. A blank line and the contents summary line follow it.
  EXPECT_EQ(
      findingsAfter([](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "two years"); }),
      (std::vector<std::string>{
          "ERROR : " + entry(Entry::DurationOutOfRange) + title(SectionId::ProjectDuration) + " ( 0 )", "",
          entry(Entry::CriticalErrorsInContents)}));
}

TEST(LineWalk, CisStatePlaceholderIsReportedOncePerLine) {
  // The expected line for one placeholder finding under IntellectualProperty.
  const std::string cis = "ERROR : " + entry(Entry::CountryNotSpecified) + title(SectionId::IntellectualProperty);
  // Twice on one line: one finding. The statement itself stays intact.
  EXPECT_EQ(findingsAfter([](ModelDocument& d) {
              // Inserted below the statement, so the fixed-statement check on the first line after
              // the header still passes.
              d.insertParagraph(after(d, SectionId::IntellectualProperty) + 2, "CIS State, CIS State");
            }),
            (std::vector<std::string>{cis, "", entry(Entry::CriticalErrorsInDocument)}));
  // On two lines: two findings.
  EXPECT_EQ(findingsAfter([](ModelDocument& d) {
              // The second insert at the same index lands above the first, giving two separate
              // lines that each hold the placeholder once.
              d.insertParagraph(after(d, SectionId::IntellectualProperty) + 2, "CIS State");
              d.insertParagraph(after(d, SectionId::IntellectualProperty) + 2, "CIS State");
            }),
            (std::vector<std::string>{cis, cis, "", entry(Entry::CriticalErrorsInDocument)}));
  // Searched in the form's language, whatever the interface's.
  EXPECT_EQ(findingsAfter([](ModelDocument& d) {
              // The form is English, so only the English placeholder is looked for, and the
              // Russian phrase produces no finding at all.
              d.insertParagraph(after(d, SectionId::IntellectualProperty) + 2, "страны СНГ");
            }),
            std::vector<std::string>{});
}

// Inserts 60 participant lines above the sample's own one, then checks the count, the stored names
// and the finding.
TEST(LineWalk, ParticipantLinesBeyondFiftyAreCountedButNotStored) {
  ModelDocument doc = sampleProposal(kEnglishForm, "/tmp/many.doc");
  const int at = paragraph(doc, "Participant Institution:");
  // Every insert goes in at the same index, so the lines are read from Institute 59 down to
  // Institute 0, followed by the sample's original line.
  for (int i = 0; i < 60; ++i) doc.insertParagraph(at, "Participant Institution: Institute " + std::to_string(i));
  const auto v = validate(doc);
  // The 60 new lines plus the sample's own give 61.
  EXPECT_EQ(v->state.institutions.participantCount, 61);
  // Counting from Institute 59, Institute 10 is the fiftieth line read, and it is found at index
  // 50.
  EXPECT_EQ(v->state.institutions.participants[50], "Institute 10");  // inserted in reverse order
  // A count of 61 yields a single ParticipantInstitutionCount error, and the contents summary line
  // closes the list.
  EXPECT_EQ(findingLines(v->state), (std::vector<std::string>{"ERROR : " + entry(Entry::ParticipantInstitutionCount),
                                                              "", entry(Entry::CriticalErrorsInContents)}));
}

// A missing header produces a line with no "ERROR : " prefix, followed by the document summary
// line.
TEST(StageOne, MissingHeadersStopTheRunWithEntry2) {
  EXPECT_EQ(findingsAfter([](ModelDocument& d) { d.removeBlock(paragraph(d, title(SectionId::IprSituation))); }),
            (std::vector<std::string>{entry(Entry::MissingSectionHeader) + title(SectionId::IprSituation), "",
                                      entry(Entry::CriticalErrorsInDocument)}));
  // The personnel category headers may be missing, and so may section 56 of a
  // partner project; a font finding alone is enough to stop.
  EXPECT_EQ(findingsAfter([](ModelDocument& d) {
              // Removing this category header gives no finding of its own.
              d.removeBlock(paragraph(d, title(SectionId::SupportingPersonnel)));
              // The third argument sets the paragraph's font. The finding quotes the font, the
              // section title and the paragraph text with its trailing carriage return.
              d.setParagraphText(after(d, SectionId::ManagerialResponsibilities), "Managed by the project manager.",
                                 "Calibri");
            }),
            (std::vector<std::string>{
                "ERROR : Not valid font: <Calibri> in Section: " + title(SectionId::ManagerialResponsibilities) +
                    " --> Managed by the project manager.\r",
                "", entry(Entry::CriticalErrorsInDocument)}));
}

// The summary's page count is its breaks plus one, so 2 breaks give d = 3. At 3 pages the summary
// is only an error when 120 or more lines are added; at 4 pages it always is. The Part II case
// yields a warning, not an error, and no summary line follows it.
TEST(StageTwo, PageLimits) {
  struct Case {
    int breaksInSummary;
    int extraSummaryLines;
    int breaksInPartTwo;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {2, 0, 0, {}},  // d = 3 with few lines
      {2,
       120,
       0,
       {"ERROR : " + entry(Entry::ProjectSummaryTooLong) + " 3", "",
        entry(Entry::CriticalErrorsInContents)}},  // d = 3 with 120 lines or more
      {3,
       0,
       0,
       {"ERROR : " + entry(Entry::ProjectSummaryTooLong) + " 4", "",
        entry(Entry::CriticalErrorsInContents)}},  // d = 4 always
      {0, 0, 20, {}},                              // Part II on 21 pages
      {0, 0, 21, {"WARNING : " + entry(Entry::PartTwoTooLong) + " 21"}},
  };
  for (const Case& c : cases) {
    ModelDocument doc = sampleProposal(kEnglishForm, "/tmp/pages.doc");
    doc.setLayout({80, 100000});
    // after() is recomputed on each call, so the order of these steps only decides placement. The
    // summary breaks go in last and so sit directly under the summary header, above the added
    // "more" lines.
    pageBreaks(doc, after(doc, SectionId::Introduction), c.breaksInPartTwo);
    for (int i = 0; i < c.extraSummaryLines; ++i) doc.insertParagraph(after(doc, SectionId::ProjectSummary), "more");
    pageBreaks(doc, after(doc, SectionId::ProjectSummary), c.breaksInSummary);
    EXPECT_EQ(findingLines(validate(doc)->state), c.expected)
        << c.breaksInSummary << "/" << c.extraSummaryLines << "/" << c.breaksInPartTwo;
  }
}

TEST(StageTwo, TextsNamesAndDeletedTables) {
  struct Case {
    const char* name;
    Change change;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"collaborators deleted, None written",
       [](ModelDocument& d) {
         // With the table gone, writing "None." is accepted. With nothing written,
         // NoneInsteadOfTable is raised. Longer text raises TextInsteadOfTable, while the three
         // short words "a b c" are still allowed.
         removeTable(d, sampleTableNumber(kEnglishForm, SectionId::Collaborators));
         d.insertParagraph(after(d, SectionId::Collaborators), "None.");
       },
       {}},
      {"collaborators deleted, nothing written",
       [](ModelDocument& d) { removeTable(d, sampleTableNumber(kEnglishForm, SectionId::Collaborators)); },
       {error(Entry::NoneInsteadOfTable, SectionId::Collaborators), "", entry(Entry::CriticalErrorsInContents)}},
      {"other text under collaborators",
       [](ModelDocument& d) { d.insertParagraph(after(d, SectionId::Collaborators), "See the attached list"); },
       {error(Entry::TextInsteadOfTable, SectionId::Collaborators), "", entry(Entry::CriticalErrorsInContents)}},
      {"short text under collaborators is allowed",
       [](ModelDocument& d) { d.insertParagraph(after(d, SectionId::Collaborators), "a b c"); },
       {}},
      {"institutions deleted with None, participant kept",
       [](ModelDocument& d) {
         // Replacing the institutions table with "None" while a participant line remains still
         // leaves a ParticipantInstitutionCount error.
         removeTable(d, sampleTableNumber(kEnglishForm, SectionId::OtherInstitutions));
         d.insertParagraph(after(d, SectionId::OtherInstitutions), "None");
       },
       {"ERROR : " + entry(Entry::ParticipantInstitutionCount), "", entry(Entry::CriticalErrorsInContents)}},
      {"institutions deleted with None, participant gone",
       [](ModelDocument& d) {
         removeTable(d, sampleTableNumber(kEnglishForm, SectionId::OtherInstitutions));
         d.insertParagraph(after(d, SectionId::OtherInstitutions), "None");
         // The looked-up index is thrown away. The loop's only effect is the expectation inside
         // paragraph(), which records a failure if any of the three headers is missing.
         for (SectionId s :
              {SectionId::CategoryIPersonnel, SectionId::CategoryIIPersonnel, SectionId::SupportingPersonnel}) {
           const int header = paragraph(d, title(s));
           (void)header;
         }
         const int p = paragraph(d, "Participant Institution:");
         // Each removal shifts the next block into index p, so seven blocks in a row are deleted
         // starting at the participant line.
         for (int i = 0; i < 7; ++i) d.removeBlock(p);
       },
       {}},
      {"leading institution without a name",
       [](ModelDocument& d) { d.setParagraphText(paragraph(d, "Leading Institution:"), "Leading Institution: X"); },
       {error(Entry::InstitutionShortNameMissing, SectionId::LeadingInstitutionPersonnel), "",
        entry(Entry::CriticalErrorsInContents)}},
      {"participant without a name",
       [](ModelDocument& d) {
         // The bare label with no name after it is reported as InstitutionShortNameMissing under
         // IndividualParticipants.
         d.setParagraphText(paragraph(d, "Participant Institution:"), "Participant Institution:");
       },
       {error(Entry::InstitutionShortNameMissing, SectionId::IndividualParticipants), "",
        entry(Entry::CriticalErrorsInContents)}},
      {"duration of 36 months, the longest allowed",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "36 months"); },
       {}},
      {"duration too long",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ProjectDuration), "37 months"); },
       {"ERROR : " + entry(Entry::DurationOutOfRange) + title(SectionId::ProjectDuration) + " ( 37 )", "",
        entry(Entry::CriticalErrorsInContents)}},
      {"empty sustainability subsection",
       [](ModelDocument& d) { d.removeBlock(after(d, SectionId::ExpectedIncome)); },
       {error(Entry::SectionWithoutText, SectionId::ExpectedIncome), "", entry(Entry::CriticalErrorsInContents)}},
      {"subsection 2.1 needs no text", [](ModelDocument&) {}, {}},
      {"managerial text of two characters",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ManagerialResponsibilities), "ok"); },
       {}},
      {"managerial text of one character",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::ManagerialResponsibilities), "x"); },
       {error(Entry::SectionWithoutText, SectionId::ManagerialResponsibilities), "",
        entry(Entry::CriticalErrorsInContents)}},
      {"introduction of one character",
       [](ModelDocument& d) { d.setParagraphText(after(d, SectionId::Introduction), "x"); },
       {error(Entry::SectionWithoutText, SectionId::Introduction), "", entry(Entry::CriticalErrorsInContents)}},
      {"no managerial text",
       [](ModelDocument& d) { d.removeBlock(after(d, SectionId::ManagerialResponsibilities)); },
       {error(Entry::SectionWithoutText, SectionId::ManagerialResponsibilities), "",
        entry(Entry::CriticalErrorsInContents)}},
      {"supporting information missing",
       [](ModelDocument& d) { d.removeBlock(after(d, SectionId::SupportingInformation)); },
       {error(Entry::SectionWithoutText, SectionId::SupportingInformation), "",
        entry(Entry::CriticalErrorsInContents)}},
      {"category II deleted without None",
       [](ModelDocument& d) {
         // Removing the first Category II table lowers the second one's number by one, hence the
         // minus 1 on the next line.
         removeTable(d, sampleTableNumber(kEnglishForm, SectionId::CategoryIIPersonnel, 1));
         removeTable(d, sampleTableNumber(kEnglishForm, SectionId::CategoryIIPersonnel, 2) - 1);
       },
       {error(Entry::NoneInsteadOfTable, SectionId::CategoryIIPersonnel), "", entry(Entry::CriticalErrorsInContents)}},
      {"category II deleted with None",
       [](ModelDocument& d) {
         removeTable(d, sampleTableNumber(kEnglishForm, SectionId::CategoryIIPersonnel, 1));
         removeTable(d, sampleTableNumber(kEnglishForm, SectionId::CategoryIIPersonnel, 2) - 1);
         // Writing "None." under the header makes the removed tables acceptable, with no finding.
         d.insertParagraph(after(d, SectionId::CategoryIIPersonnel), "None.");
       },
       {}},
  };
  // Each case runs on a fresh sample, and the case name is printed if it fails.
  for (const Case& c : cases) EXPECT_EQ(findingsAfter(c.change), c.expected) << c.name;
}

TEST(StageTwo, FixedStatements) {
  struct Case {
    const char* name;
    Change change;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"country written with extra blanks",
       [](ModelDocument& d) {
         // Only the spacing differs from the sample statement here, and the expected result shows
         // that extra blanks give no finding.
         d.setParagraphText(after(d, SectionId::IntellectualProperty),
                            "The rights for intellectual property that are generated during the course of the "
                            "project  will be regulated by the laws of   Kazakhstan and by the procedures, "
                            "which have been developed by the KELM.");
       },
       {}},
      {"a word changed",
       [](ModelDocument& d) {
         d.setParagraphText(after(d, SectionId::IntellectualProperty),
                            "The rights for intellectual property that are generated during the course of the "
                            "project will be governed by the laws of Russia and by the procedures, which have "
                            "been developed by the KELM.");
       },
       {error(Entry::FixedTextChanged, SectionId::IntellectualProperty), "", entry(Entry::CriticalErrorsInContents)}},
      {"a line between the header and the statement",
       [](ModelDocument& d) { d.insertParagraph(after(d, SectionId::IntellectualProperty), "Note:"); },
       {error(Entry::FixedTextChanged, SectionId::IntellectualProperty), "", entry(Entry::CriticalErrorsInContents)}},
      {"monitoring statement followed by more text",
       [](ModelDocument& d) { d.insertParagraph(after(d, SectionId::MonitoringAndAuditing) + 1, "We agree."); },
       {error(Entry::FixedTextChanged, SectionId::MonitoringAndAuditing), "", entry(Entry::CriticalErrorsInContents)}},
      {"monitoring statement broken into two paragraphs",
       [](ModelDocument& d) {
         // Splits the statement into two paragraphs at "Project agreements": the first keeps the
         // text before it and the second starts with it. The words are unchanged, yet the split is
         // still reported as changed fixed text.
         const int b = after(d, SectionId::MonitoringAndAuditing);
         const std::string text = d.blocks()[b].paragraph.text;
         const size_t cut = text.find("Project agreements");
         d.setParagraphText(b, text.substr(0, cut));
         d.insertParagraph(b + 1, text.substr(cut));
       },
       {error(Entry::FixedTextChanged, SectionId::MonitoringAndAuditing), "", entry(Entry::CriticalErrorsInContents)}},
  };
  for (const Case& c : cases) EXPECT_EQ(findingsAfter(c.change), c.expected) << c.name;
}

TEST(StageTwo, PartnerProjectsRelaxThreeRules) {
  const auto partner = [](ModelDocument& d) {
    // Empties the line after the Partners header, then puts a copy of block 0 there as the partner
    // table.
    d.setParagraphText(after(d, SectionId::Partners), "");
    d.blocks().insert(d.blocks().begin() + after(d, SectionId::Partners), d.blocks()[0]);  // a partner table
    // Counts the tables up to and including the newly inserted one, which gives its table number
    // for setCellText.
    const int n = [&] {
      int seen = 0;
      for (int i = 0; i <= after(d, SectionId::Partners); ++i) seen += d.blocks()[i].isTable ? 1 : 0;
      return seen;
    }();
    d.setCellText(n, 1, 2, "Partner Corp.");
  };
  // In a partner project, a 48-month duration and a missing Supporting Information section raise
  // nothing, and a changed IP statement is only a warning.
  EXPECT_EQ(findingsAfter([&](ModelDocument& d) {
              partner(d);
              d.setParagraphText(after(d, SectionId::ProjectDuration), "48 months");
              // The text goes first, because after() needs the header to still be there in order
              // to find it.
              d.removeBlock(after(d, SectionId::SupportingInformation));
              d.removeBlock(paragraph(d, title(SectionId::SupportingInformation)));
              d.setParagraphText(after(d, SectionId::IntellectualProperty), "Rights are regulated by our laws.");
            }),
            (std::vector<std::string>{"WARNING : " + entry(Entry::FixedTextChanged) +
                                      title(SectionId::IntellectualProperty)}));
  // A 61-month duration is only a warning here, and it carries the value in parentheses.
  EXPECT_EQ(findingsAfter([&](ModelDocument& d) {
              partner(d);
              d.setParagraphText(after(d, SectionId::ProjectDuration), "61 months");
              d.setParagraphText(after(d, SectionId::IntellectualProperty), "Rights are regulated by our laws.");
            }),
            (std::vector<std::string>{
                "WARNING : " + entry(Entry::DurationOutOfRange) + title(SectionId::ProjectDuration) + " ( 61 )",
                "WARNING : " + entry(Entry::FixedTextChanged) + title(SectionId::IntellectualProperty)}));
}

TEST(StageThree, TableCounts) {
  // A missing table ends with the TableProblemsFatal summary instead of the contents summary.
  EXPECT_EQ(findingsAfter(
                [](ModelDocument& d) { removeTable(d, sampleTableNumber(kEnglishForm, SectionId::ProjectLocation)); }),
            (std::vector<std::string>{error(Entry::TableMissing, SectionId::ProjectLocation), "",
                                      entry(Entry::TableProblemsFatal)}));
  EXPECT_EQ(findingsAfter([](ModelDocument& d) {
              // A copy of Equipment's next block is placed in front of it, with an empty paragraph
              // in between. The expected result for this case is TableMissing for Equipment.
              const int b = after(d, SectionId::Equipment);
              d.blocks().insert(d.blocks().begin() + b, d.blocks()[b]);
              d.insertParagraph(b + 1, "");
            }),
            (std::vector<std::string>{error(Entry::TableMissing, SectionId::Equipment), "",
                                      entry(Entry::TableProblemsFatal)}));
  // Two tables that touch are one table to the walk but two to the count.
  EXPECT_EQ(findingsAfter([](ModelDocument& d) {
              // The same copy with no empty paragraph touches the original and yields
              // TooManyTables instead.
              const int b = after(d, SectionId::Equipment);
              d.blocks().insert(d.blocks().begin() + b, d.blocks()[b]);
            }),
            (std::vector<std::string>{"ERROR : " + entry(Entry::TooManyTables), "", entry(Entry::TableProblemsFatal)}));
}

}  // namespace prodex::test
