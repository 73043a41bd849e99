#include "engine/schedule.h"

#include "text/numbers.h"

namespace prodex {

const std::vector<ScheduleEntry>& stageFourSchedule() {
  using S = SectionId;
  using T = TableChoice;
  using P = ProgressStep;
  using R = Reached;
  static const std::vector<ScheduleEntry> schedule = {
      {"checkProjectTitle", checkProjectTitle, S::ProjectTitle, T::First, 5, 2, false, P::After},
      {"checkProjectManager", checkProjectManager, S::ProjectManager, T::First, 7, 4, false, P::After},
      {"checkLeadingInstitution", checkLeadingInstitution, S::LeadingInstitution, T::First, 10, 4, false, P::After},
      {"checkOtherInstitution", checkOtherInstitution, S::OtherInstitutions, T::Each, 14, 4, true, P::OnceAfterAll},
      {"checkCollaborator", checkCollaborator, S::Collaborators, T::Each, 8, 4, true, P::OnceAfterAll},
      {"checkPartner", checkPartner, S::Partners, T::Each, 12, 4, true, P::OnceAfterAll},
      {"checkLocation", checkLocation, S::ProjectLocation, T::First, 2, 2, false, P::After},
      {"checkTotalEffort", checkTotalEffort, S::TotalProjectEffort, T::First, 4, 2, false, P::After},
      {"checkEstimatedCosts", checkEstimatedCosts, S::SummaryEstimatedCosts, T::First, 8, 2, false, P::None},
      {"checkFundingSources", checkFundingSources, S::SummaryFundingSources, T::First, 8, 2, false, P::After},
      {"checkTaskTable", checkTaskTable, S::ScopeOfActivities, T::Each, 8, 2, false, P::OnceAfterAll},
      {"checkTechnicalSchedule",
       checkTechnicalSchedule,
       S::TechnicalSchedule,
       T::First,
       8,
       2,
       false,
       P::After,
       {R::Fonts, R::Rows}},
      {"checkCategoryIPersonnel",
       checkCategoryIPersonnel,
       S::CategoryIPersonnel,
       T::Each,
       2,
       8,
       true,
       P::AfterEach,
       {R::Shape, R::Rows}},
      {"checkCategoryIIPersonnel",
       checkCategoryIIPersonnel,
       S::CategoryIIPersonnel,
       T::Each,
       2,
       7,
       true,
       P::AfterEach,
       {R::Fonts, R::Rows}},
      {"checkSupportingPersonnel", checkSupportingPersonnel, S::SupportingPersonnel, T::Each, 2, 5, true, P::AfterEach},
      {"checkEffortTotals", checkEffortTotals, S::None, T::None, 0, 0, false, P::After},
      {"checkInstitutionCosts", checkInstitutionCosts, S::EstimatedCosts, T::First, 3, 2, false, P::After},
      {"checkPaymentsTable", checkPaymentsTable, S::Payments, T::First, 2, 5, false, P::After},
      {"checkItemisedCosts", checkItemisedCosts, S::Equipment, T::First, 2, 3, false, P::After},
      {"checkItemisedCosts", checkItemisedCosts, S::Materials, T::First, 2, 3, false, P::After},
      {"checkItemisedCosts", checkItemisedCosts, S::OtherDirectCosts, T::First, 2, 3, false, P::After},
      {"checkTravelCosts", checkTravelCosts, S::TravelCosts, T::First, 2, 4, false, P::After},
      {"checkOverheadTable", checkOverheadTable, S::Overhead, T::First, 2, 3, false, P::After},
      {"checkFundingTotal", checkFundingTotal, S::FundingSources, T::First, 1, 2, false, P::After},
      {"checkFinancialSources", checkFinancialSources, S::FinancialSources, T::First, 2, 3, false, P::After},
      {"checkNonFinancialSources", checkNonFinancialSources, S::NonFinancialSources, T::First, 2, 4, false, P::None},
      {"checkCategoryIPresence", checkCategoryIPresence, S::None, T::None, 0, 0, false, P::None},
  };
  return schedule;
}

int sectionTableNumber(const RunState& st, SectionId section, int n) {
  if (number(section) < 0 || number(section) > kSectionCount || n < 1) return 0;
  const std::string& list = st.sectionTables[section];
  size_t pos = 0;
  int field = 0;
  while (pos < list.size()) {
    while (pos < list.size() && list[pos] == ' ') ++pos;
    if (pos >= list.size()) break;
    size_t end = list.find(' ', pos);
    if (end == std::string::npos) end = list.size();
    if (++field == n) return roundToInt(readNumber(std::string_view(list).substr(pos, end - pos)));
    pos = end;
  }
  return 0;
}

void callCheck(RunContext& run, const ScheduleEntry& e, int table, int occurrence) {
  run.lastRead = CellRead{};
  run.institutionRows = InstitutionRows{};
  const Reached reached = e.check(run, table, e.section, e.rows, e.columns, occurrence);
  for (const Reached point : e.stepsPast)
    if (reached >= point) run.ui.stepProgress();
}

void runStageFour(RunContext& run, const std::vector<ScheduleEntry>& schedule) {
  const RunState& st = run.state;
  for (const ScheduleEntry& e : schedule) {
    switch (e.tables) {
      case TableChoice::None: callCheck(run, e, 0, 0); break;
      case TableChoice::First: callCheck(run, e, sectionTableNumber(st, e.section, 1), 0); break;
      case TableChoice::Each: {
        const int count = st.sectionTableCount[e.section];
        for (int n = 1; n <= count; ++n) {
          callCheck(run, e, sectionTableNumber(st, e.section, n), e.occurrenceIsN ? n : 0);
          if (e.progress == ProgressStep::AfterEach) run.ui.stepProgress();
        }
        break;
      }
    }
    if (e.progress == ProgressStep::After || e.progress == ProgressStep::OnceAfterAll) run.ui.stepProgress();
  }
}

}  // namespace prodex
