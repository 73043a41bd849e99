#include <gtest/gtest.h>

#include "engine/messages.h"
#include "tests/engine/engine_test_support.h"

namespace prodex::test {

namespace {

struct Call {
  std::string name;
  int table, section, rows, columns, occurrence;
  int stepsBefore;
  bool operator==(const Call&) const = default;
};

}  // namespace

TEST(StageFour, CallsEveryCheckInOrderWithItsArgumentsAndSteps) {
  std::vector<Call> calls;
  const RecordingUi* ui = nullptr;
  auto schedule = stageFourSchedule();
  for (auto& e : schedule) {
    e.check = [&calls, &ui, name = e.name](RunContext&, int t, int s, int r, int c, int o) {
      calls.push_back(Call{name, t, s, r, c, o, ui->progressSteps});
    };
  }
  auto v = std::make_unique<Validation>();
  ui = &v->ui;
  const ModelDocument doc = sampleProposal(kEnglishForm, "/tmp/schedule.doc");
  v->wp.add(doc.path(), doc);
  WordSession session;
  session.app = &v->wp;
  v->result = validateProposal(v->state, session, v->ui, doc.path(), &schedule);

  const int headers = 59;  // 56 headers, the three personnel categories met twice
  const auto t = [](int section, int n = 1) { return sampleTableNumber(kEnglishForm, section, n); };
  const std::vector<Call> expected = {
      {"checkProjectTitle", t(2), 2, 5, 2, 0, headers},
      {"checkProjectManager", t(3), 3, 7, 4, 0, headers + 1},
      {"checkLeadingInstitution", t(5), 5, 10, 4, 0, headers + 2},
      {"checkOtherInstitution", t(6), 6, 14, 4, 1, headers + 3},
      {"checkCollaborator", t(8), 8, 8, 4, 1, headers + 4},
      // Partners: no table, no call, but the step is taken.
      {"checkLocation", t(11), 11, 2, 2, 0, headers + 6},
      {"checkTotalEffort", t(12), 12, 4, 2, 0, headers + 7},
      {"checkEstimatedCosts", t(14), 14, 8, 2, 0, headers + 8},
      {"checkFundingSources", t(15), 15, 8, 2, 0, headers + 8},  // no step after the estimated costs
      {"checkTaskTable", t(31, 1), 31, 8, 2, 0, headers + 9},
      {"checkTaskTable", t(31, 2), 31, 8, 2, 0, headers + 9},
      {"checkTechnicalSchedule", t(34), 34, 8, 2, 0, headers + 10},
      {"checkCategoryIPersonnel", t(38, 1), 38, 2, 8, 1, headers + 11},
      {"checkCategoryIPersonnel", t(38, 2), 38, 2, 8, 2, headers + 12},
      {"checkCategoryIIPersonnel", t(39, 1), 39, 2, 7, 1, headers + 13},
      {"checkCategoryIIPersonnel", t(39, 2), 39, 2, 7, 2, headers + 14},
      {"checkSupportingPersonnel", t(40, 1), 40, 2, 5, 1, headers + 15},
      {"checkSupportingPersonnel", t(40, 2), 40, 2, 5, 2, headers + 16},
      {"checkEffortTotals", 0, 0, 0, 0, 0, headers + 17},
      {"checkInstitutionCosts", t(43), 43, 3, 2, 0, headers + 18},
      {"checkPaymentsTable", t(44), 44, 2, 5, 0, headers + 19},
      {"checkItemisedCosts", t(45), 45, 2, 3, 0, headers + 20},
      {"checkItemisedCosts", t(46), 46, 2, 3, 0, headers + 21},
      {"checkItemisedCosts", t(47), 47, 2, 3, 0, headers + 22},
      {"checkTravelCosts", t(48), 48, 2, 4, 0, headers + 23},
      {"checkOverheadTable", t(49), 49, 2, 3, 0, headers + 24},
      {"checkFundingTotal", t(50), 50, 1, 2, 0, headers + 25},
      {"checkFinancialSources", t(51), 51, 2, 3, 0, headers + 26},
      {"checkNonFinancialSources", t(52), 52, 2, 4, 0, headers + 27},
      {"checkCategoryIPresence", 0, 0, 0, 0, 0, headers + 27},
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].name, expected[i].name) << i;
    EXPECT_EQ(calls[i], expected[i]) << calls[i].name << " (call " << i << ")";
  }
  EXPECT_EQ(v->ui.progressSteps, headers + 27);
}

TEST(StageFour, CrossChecksCompareTheSummaryWithTheDetailedPart) {
  ModelDocument doc("/tmp/x.doc");
  RecordingUi ui;
  RunState st;
  RunContext run{st, doc, ui};
  st.effortTotals[0][1] = 5;
  st.effortTotals[1][1] = 5;
  st.effortTotals[0][3] = 120;
  st.effortTotals[1][3] = 118;
  checkEffortTotals(run, 0, 0, 0, 0, 0);
  checkCategoryIPresence(run, 0, 0, 0, 0, 0);
  EXPECT_EQ(st.reportText, "ERROR : " + messageText(0, 43) + " ( ?= 120 - != 118 )\nERROR : " + messageText(0, 24) + "\n");
  EXPECT_EQ(st.errorCount, 2);
}

TEST(StageFour, SectionTableNumbersAreReadFromTheList) {
  RunState st;
  st.sectionTables[38] = " 12 15 19";
  EXPECT_EQ(sectionTableNumber(st, 38, 1), 12);
  EXPECT_EQ(sectionTableNumber(st, 38, 3), 19);
  EXPECT_EQ(sectionTableNumber(st, 38, 4), 0);
  EXPECT_EQ(sectionTableNumber(st, 38, 0), 0);
  EXPECT_EQ(sectionTableNumber(st, 57, 1), 0);
  EXPECT_EQ(sectionTableNumber(st, 2, 1), 0);
}

}  // namespace prodex::test
