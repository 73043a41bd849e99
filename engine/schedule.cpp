#include "engine/schedule.h"

#include "checks/section_checks.h"
#include "engine/findings.h"
#include "engine/messages.h"
#include "engine/numbers.h"
#include "engine/user_interface.h"

namespace prodex {

const std::vector<ScheduleEntry>& stageFourSchedule() {
  using T = TableChoice;
  using P = ProgressStep;
  static const std::vector<ScheduleEntry> schedule = {
      {"checkProjectTitle", checkProjectTitle, 2, T::First, 5, 2, false, P::After},
      {"checkProjectManager", checkProjectManager, 3, T::First, 7, 4, false, P::After},
      {"checkLeadingInstitution", checkLeadingInstitution, 5, T::First, 10, 4, false, P::After},
      {"checkOtherInstitution", checkOtherInstitution, 6, T::Each, 14, 4, true, P::OnceAfterAll},
      {"checkCollaborator", checkCollaborator, 8, T::Each, 8, 4, true, P::OnceAfterAll},
      {"checkPartner", checkPartner, 9, T::Each, 12, 4, true, P::OnceAfterAll},
      {"checkLocation", checkLocation, 11, T::First, 2, 2, false, P::After},
      {"checkTotalEffort", checkTotalEffort, 12, T::First, 4, 2, false, P::After},
      {"checkEstimatedCosts", checkEstimatedCosts, 14, T::First, 8, 2, false, P::None},
      {"checkFundingSources", checkFundingSources, 15, T::First, 8, 2, false, P::After},
      {"checkTaskTable", checkTaskTable, 31, T::Each, 8, 2, false, P::OnceAfterAll},
      {"checkTechnicalSchedule", checkTechnicalSchedule, 34, T::First, 8, 2, false, P::After},
      {"checkCategoryIPersonnel", checkCategoryIPersonnel, 38, T::Each, 2, 8, true, P::AfterEach},
      {"checkCategoryIIPersonnel", checkCategoryIIPersonnel, 39, T::Each, 2, 7, true, P::AfterEach},
      {"checkSupportingPersonnel", checkSupportingPersonnel, 40, T::Each, 2, 5, true, P::AfterEach},
      {"checkEffortTotals", checkEffortTotals, 0, T::None, 0, 0, false, P::After},
      {"checkInstitutionCosts", checkInstitutionCosts, 43, T::First, 3, 2, false, P::After},
      {"checkPaymentsTable", checkPaymentsTable, 44, T::First, 2, 5, false, P::After},
      {"checkItemisedCosts", checkItemisedCosts, 45, T::First, 2, 3, false, P::After},
      {"checkItemisedCosts", checkItemisedCosts, 46, T::First, 2, 3, false, P::After},
      {"checkItemisedCosts", checkItemisedCosts, 47, T::First, 2, 3, false, P::After},
      {"checkTravelCosts", checkTravelCosts, 48, T::First, 2, 4, false, P::After},
      {"checkOverheadTable", checkOverheadTable, 49, T::First, 2, 3, false, P::After},
      {"checkFundingTotal", checkFundingTotal, 50, T::First, 1, 2, false, P::After},
      {"checkFinancialSources", checkFinancialSources, 51, T::First, 2, 3, false, P::After},
      {"checkNonFinancialSources", checkNonFinancialSources, 52, T::First, 2, 4, false, P::None},
      {"checkCategoryIPresence", checkCategoryIPresence, 0, T::None, 0, 0, false, P::None},
  };
  return schedule;
}

int sectionTableNumber(const RunState& st, int section, int n) {
  if (section < 0 || section > kSectionCount || n < 1) return 0;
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

void checkEffortTotals(RunContext& run, int, int, int, int, int) {
  RunState& st = run.state;
  for (int k = 1; k <= 4; ++k) {
    if (st.effortTotals[1][k] != st.effortTotals[0][k])
      addError(st, messageText(st.language, 40 + k) + comparisonSuffix15(st.effortTotals[0][k], st.effortTotals[1][k]),
               40 + k);
  }
}

void checkCategoryIPresence(RunContext& run, int, int, int, int, int) {
  if (run.state.categoryINamedCount == 0) addError(run.state, messageText(run.state.language, 24), 24);
}

void runStageFour(RunContext& run, const std::vector<ScheduleEntry>& schedule) {
  RunState& st = run.state;
  for (const ScheduleEntry& e : schedule) {
    switch (e.tables) {
      case TableChoice::None:
        e.check(run, 0, 0, 0, 0, 0);
        break;
      case TableChoice::First:
        e.check(run, sectionTableNumber(st, e.section, 1), e.section, e.rows, e.columns, 0);
        break;
      case TableChoice::Each: {
        const int count = st.sectionTableCount[e.section];
        for (int n = 1; n <= count; ++n) {
          e.check(run, sectionTableNumber(st, e.section, n), e.section, e.rows, e.columns, e.occurrenceIsN ? n : 0);
          if (e.progress == ProgressStep::AfterEach) run.ui.stepProgress();
        }
        break;
      }
    }
    if (e.progress == ProgressStep::After || e.progress == ProgressStep::OnceAfterAll) run.ui.stepProgress();
  }
}

}  // namespace prodex
