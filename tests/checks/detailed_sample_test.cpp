// The complete sample proposal, summary and detailed part, through the whole
// engine: both forms and both user-interface languages give no finding.
#include <gtest/gtest.h>

#include "tests/engine/engine_test_support.h"

namespace prodex::test {
namespace {

TEST(DetailedSample, WholeSampleValidatesWithoutFinding) {
  for (Language form : {kEnglishForm, kRussianForm}) {
    for (Language language : {Language::English, Language::Russian}) {
      SCOPED_TRACE("form " + std::to_string(languageIndex(form)) + ", language " +
                   std::to_string(languageIndex(language)));
      const auto v = validate(sampleProposal(form, "/proposals/sample.doc"), language, nullptr);
      EXPECT_EQ(v->state.report.errorCount, 0) << v->report();
      EXPECT_EQ(v->state.report.warningCount, 0) << v->report();
      EXPECT_TRUE(findingLines(v->state).empty()) << v->report();
      for (const ModelMark& m : v->doc->marks())  // only the validation mark's white blank
        EXPECT_EQ(m.kind, ModelMark::FontColour) << m.table << " " << m.row << " " << m.column;
      // The figures the detailed part leaves, all agreeing with the summary part.
      const RunState& st = v->state;
      EXPECT_EQ(st.project.workingDays, 440);
      EXPECT_EQ(st.personnel.categoryINamed, 5);
      EXPECT_EQ(st.personnel.effort.summedOverII81, st.personnel.effort.fromTableI7);
      EXPECT_EQ(st.personnel.effort.summedOverII81.personDays, 2400);
      EXPECT_EQ(st.personnel.categoryIGrants.totals[1], 27000);
      EXPECT_EQ(st.personnel.categoryIGrants.totals[2], 18000);
      EXPECT_EQ(st.personnel.categoryIIGrants.totals[2], 5000);
      EXPECT_EQ(st.personnel.supportingGrants.totals[1], 4000);
      EXPECT_EQ(st.personnel.categoryIGrants.cursor, 3);  // the payments cursor went past both
      EXPECT_EQ(st.costs.estimatedRows, 3);
      ASSERT_EQ(st.costs.institutions.size(), 2u);
      EXPECT_EQ(st.costs.institutions[0].detailed, 60300);
      EXPECT_EQ(st.costs.institutions[1].detailed, 38700);
    }
  }
}

}  // namespace
}  // namespace prodex::test

namespace prodex::test {
namespace {

// Absurd figures in every number cell of the detailed part: the sums and
// counts saturate or wrap as the checks define, and nothing overflows.
TEST(DetailedSample, AbsurdFiguresAreHandled) {
  for (const char* figure : {"1e38", "-1e38", "3.4e39", "&HFFFFFFFFFFFF", "99999999999"}) {
    SCOPED_TRACE(figure);
    ModelDocument doc = sampleProposal(kEnglishForm, "/proposals/sample.doc");
    for (int section : {34, 38, 39, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52}) {
      for (int n = 1; n <= 2; ++n) {
        const int t = sampleTableNumber(kEnglishForm, section, n);
        if (t == 0) continue;
        const int rows = doc.tableRowCount(t);
        const int columns = doc.tableColumnCount(t);
        for (int r = 2; r <= rows; ++r)
          for (int c = 1; c <= columns; ++c)
            // The labels of the Total rows stay, so every table is read through.
            if ((c > 1 || r < rows) && c <= static_cast<int>(doc.table(t).rows[r - 1].size()))
              doc.setCellText(t, r, c, figure);
      }
    }
    const auto v = validate(doc, Language::English, nullptr);
    EXPECT_GT(v->state.report.errorCount, 0);
  }
}

}  // namespace
}  // namespace prodex::test
