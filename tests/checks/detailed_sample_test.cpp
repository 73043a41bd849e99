// The complete sample proposal, summary and detailed part, through the whole
// engine: both forms and both user-interface languages give no finding.
#include <gtest/gtest.h>

#include "tests/engine/engine_test_support.h"

namespace prodex::test {
namespace {

TEST(DetailedSample, WholeSampleValidatesWithoutFinding) {
  for (int form : {kEnglishForm, kRussianForm}) {
    for (int language : {0, 1}) {
      SCOPED_TRACE("form " + std::to_string(form) + ", language " + std::to_string(language));
      const auto v = validate(sampleProposal(form, "/proposals/sample.doc"), language, nullptr);
      EXPECT_EQ(v->state.errorCount, 0) << v->report();
      EXPECT_EQ(v->state.warningCount, 0) << v->report();
      EXPECT_TRUE(findingLines(v->state).empty()) << v->report();
      for (const ModelMark& m : v->doc->marks())  // only the validation mark's white blank
        EXPECT_EQ(m.kind, ModelMark::FontColour) << m.table << " " << m.row << " " << m.column;
      // The figures the detailed part leaves, all agreeing with the summary part.
      const RunState& st = v->state;
      EXPECT_EQ(st.projectWorkingDays, 440);
      EXPECT_EQ(st.categoryINamedCount, 5);
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(st.effortTotals[1][k], st.effortTotals[0][k]) << k;
      EXPECT_EQ(st.effortTotals[1][3], 2400);
      EXPECT_EQ(st.categoryIGrants[1], 27000);
      EXPECT_EQ(st.categoryIGrants[2], 18000);
      EXPECT_EQ(st.categoryIIGrants[2], 5000);
      EXPECT_EQ(st.supportingGrants[1], 4000);
      EXPECT_EQ(st.categoryIGrants[0], 3);  // the payments cursor went past both
      EXPECT_EQ(st.estimatedCostRows, 3);
      ASSERT_EQ(st.institutionCosts.size(), 4u);
      EXPECT_EQ(st.institutionCosts[1][1], 60300);
      EXPECT_EQ(st.institutionCosts[2][1], 38700);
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
    const auto v = validate(doc, 0, nullptr);
    EXPECT_GT(v->state.errorCount, 0);
  }
}

}  // namespace
}  // namespace prodex::test
