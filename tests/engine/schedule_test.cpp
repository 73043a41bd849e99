#include <gtest/gtest.h>

#include "catalogues/messages.h"
#include "checks/section_checks.h"
#include "tests/engine/engine_test_support.h"

namespace prodex::test {

namespace {

struct Call {
  std::string name;
  int table;
  SectionId section;
  int rows, columns, occurrence;
  int stepsBefore;
  bool operator==(const Call&) const = default;
};

}  // namespace

TEST(StageFour, CallsEveryCheckInOrderWithItsArgumentsAndSteps) {
  std::vector<Call> calls;
  const RecordingUi* ui = nullptr;
  auto schedule = stageFourSchedule();
  for (auto& e : schedule) {
    e.check = [&calls, &ui, name = e.name](CheckContext&, const TableCall& c) {
      calls.push_back(Call{name, c.table, c.section, c.rows, c.columns, c.occurrence, ui->progressSteps});
      return Reached::Nothing;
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
  using S = SectionId;
  const auto t = [](SectionId section, int n = 1) { return sampleTableNumber(kEnglishForm, section, n); };
  const std::vector<Call> expected = {
      {"checkProjectTitle", t(S::ProjectTitle), S::ProjectTitle, 5, 2, 0, headers},
      {"checkProjectManager", t(S::ProjectManager), S::ProjectManager, 7, 4, 0, headers + 1},
      {"checkLeadingInstitution", t(S::LeadingInstitution), S::LeadingInstitution, 10, 4, 0, headers + 2},
      {"checkOtherInstitution", t(S::OtherInstitutions), S::OtherInstitutions, 14, 4, 1, headers + 3},
      {"checkCollaborator", t(S::Collaborators), S::Collaborators, 8, 4, 1, headers + 4},
      // Partners: no table, no call, but the step is taken.
      {"checkLocation", t(S::ProjectLocation), S::ProjectLocation, 2, 2, 0, headers + 6},
      {"checkTotalEffort", t(S::TotalProjectEffort), S::TotalProjectEffort, 4, 2, 0, headers + 7},
      {"checkEstimatedCosts", t(S::SummaryEstimatedCosts), S::SummaryEstimatedCosts, 8, 2, 0, headers + 8},
      {"checkFundingSources", t(S::SummaryFundingSources), S::SummaryFundingSources, 8, 2, 0,
       headers + 8},  // no step after the estimated costs
      {"checkTaskTable", t(S::ScopeOfActivities, 1), S::ScopeOfActivities, 8, 2, 0, headers + 9},
      {"checkTaskTable", t(S::ScopeOfActivities, 2), S::ScopeOfActivities, 8, 2, 0, headers + 9},
      {"checkTechnicalSchedule", t(S::TechnicalSchedule), S::TechnicalSchedule, 8, 2, 0, headers + 10},
      {"checkCategoryIPersonnel", t(S::CategoryIPersonnel, 1), S::CategoryIPersonnel, 2, 8, 1, headers + 11},
      {"checkCategoryIPersonnel", t(S::CategoryIPersonnel, 2), S::CategoryIPersonnel, 2, 8, 2, headers + 12},
      {"checkCategoryIIPersonnel", t(S::CategoryIIPersonnel, 1), S::CategoryIIPersonnel, 2, 7, 1, headers + 13},
      {"checkCategoryIIPersonnel", t(S::CategoryIIPersonnel, 2), S::CategoryIIPersonnel, 2, 7, 2, headers + 14},
      {"checkSupportingPersonnel", t(S::SupportingPersonnel, 1), S::SupportingPersonnel, 2, 5, 1, headers + 15},
      {"checkSupportingPersonnel", t(S::SupportingPersonnel, 2), S::SupportingPersonnel, 2, 5, 2, headers + 16},
      {"checkEffortTotals", 0, S::None, 0, 0, 0, headers + 17},
      {"checkInstitutionCosts", t(S::EstimatedCosts), S::EstimatedCosts, 3, 2, 0, headers + 18},
      {"checkPaymentsTable", t(S::Payments), S::Payments, 2, 5, 0, headers + 19},
      {"checkItemisedCosts", t(S::Equipment), S::Equipment, 2, 3, 0, headers + 20},
      {"checkItemisedCosts", t(S::Materials), S::Materials, 2, 3, 0, headers + 21},
      {"checkItemisedCosts", t(S::OtherDirectCosts), S::OtherDirectCosts, 2, 3, 0, headers + 22},
      {"checkTravelCosts", t(S::TravelCosts), S::TravelCosts, 2, 4, 0, headers + 23},
      {"checkOverheadTable", t(S::Overhead), S::Overhead, 2, 3, 0, headers + 24},
      {"checkFundingTotal", t(S::FundingSources), S::FundingSources, 1, 2, 0, headers + 25},
      {"checkFinancialSources", t(S::FinancialSources), S::FinancialSources, 2, 3, 0, headers + 26},
      {"checkNonFinancialSources", t(S::NonFinancialSources), S::NonFinancialSources, 2, 4, 0, headers + 27},
      {"checkCategoryIPresence", 0, S::None, 0, 0, 0, headers + 27},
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
  RunState st;
  CheckContext run{st, doc};
  st.personnel.effort.fromTableI7.participants = 5;
  st.personnel.effort.summedOverII81.participants = 5;
  st.personnel.effort.fromTableI7.personDays = 120;
  st.personnel.effort.summedOverII81.personDays = 118;
  checkEffortTotals(run, {});
  checkCategoryIPresence(run, {});
  EXPECT_EQ(st.report.text,
            "ERROR : " + messageText(Language::English, Entry::TotalEffortMismatch) +
                " ( ?= 120 - != 118 )\nERROR : " + messageText(Language::English, Entry::NoCategoryIPersonnel) + "\n");
  EXPECT_EQ(st.report.errorCount, 2);
}

TEST(StageFour, SectionTableNumbersAreReadFromTheList) {
  RunState st;
  st.outline.tables[SectionId::CategoryIPersonnel] = {12, 15, 19};
  EXPECT_EQ(sectionTableNumber(st, SectionId::CategoryIPersonnel, 1), 12);
  EXPECT_EQ(sectionTableNumber(st, SectionId::CategoryIPersonnel, 3), 19);
  EXPECT_EQ(sectionTableNumber(st, SectionId::CategoryIPersonnel, 4), 0);
  EXPECT_EQ(sectionTableNumber(st, SectionId::CategoryIPersonnel, 0), 0);
  EXPECT_EQ(sectionTableNumber(st, SectionId{57}, 1), 0);
  EXPECT_EQ(sectionTableNumber(st, SectionId::ProjectTitle, 1), 0);
}

}  // namespace prodex::test
