/*
 * Runs the stage-four checks over the document's tables in a fixed order and moves the progress
 * bar as they go. runStageFour walks the entries of a schedule and, according to each entry's
 * TableChoice, calls callCheck once with zeros, once on the section's first table, or once per
 * table of the section. sectionTableNumber turns a section and a 1-based index into a document
 * table number from the outline that the line walk filled. callCheck clears the per-call read
 * state, runs the check with the entry's expected shape and adds one bar step per stepsPast point
 * reached; runStageFour adds the steps the entry's progress field asks for.
 */
#include "engine/schedule.h"

namespace prodex {

const std::vector<ScheduleEntry>& stageFourSchedule() {
  using S = SectionId;
  using T = TableChoice;
  using P = ProgressStep;
  using R = Reached;
  // Built once, on the first call, and then shared. Entries run in this order. Unset fields keep
  // their defaults: the first table only, one bar step after the entry, and no section for the
  // cross-checks that pass T::None. checkItemisedCosts appears three times, once each for
  // Equipment, Materials and OtherDirectCosts.
  static const std::vector<ScheduleEntry> schedule = {
      {.name = "checkProjectTitle", .check = checkProjectTitle, .section = S::ProjectTitle, .rows = 5, .columns = 2},
      {.name = "checkProjectManager",
       .check = checkProjectManager,
       .section = S::ProjectManager,
       .rows = 7,
       .columns = 4},
      {.name = "checkLeadingInstitution",
       .check = checkLeadingInstitution,
       .section = S::LeadingInstitution,
       .rows = 10,
       .columns = 4},
      {.name = "checkOtherInstitution",
       .check = checkOtherInstitution,
       .section = S::OtherInstitutions,
       .tables = T::Each,
       .rows = 14,
       .columns = 4,
       .occurrenceIsN = true,
       .progress = P::OnceAfterAll},
      {.name = "checkCollaborator",
       .check = checkCollaborator,
       .section = S::Collaborators,
       .tables = T::Each,
       .rows = 8,
       .columns = 4,
       .occurrenceIsN = true,
       .progress = P::OnceAfterAll},
      {.name = "checkPartner",
       .check = checkPartner,
       .section = S::Partners,
       .tables = T::Each,
       .rows = 12,
       .columns = 4,
       .occurrenceIsN = true,
       .progress = P::OnceAfterAll},
      {.name = "checkLocation", .check = checkLocation, .section = S::ProjectLocation, .rows = 2, .columns = 2},
      {.name = "checkTotalEffort",
       .check = checkTotalEffort,
       .section = S::TotalProjectEffort,
       .rows = 4,
       .columns = 2},
      {.name = "checkEstimatedCosts",
       .check = checkEstimatedCosts,
       .section = S::SummaryEstimatedCosts,
       .rows = 8,
       .columns = 2,
       .progress = P::None},
      {.name = "checkFundingSources",
       .check = checkFundingSources,
       .section = S::SummaryFundingSources,
       .rows = 8,
       .columns = 2},
      {.name = "checkTaskTable",
       .check = checkTaskTable,
       .section = S::ScopeOfActivities,
       .tables = T::Each,
       .rows = 8,
       .columns = 2,
       .progress = P::OnceAfterAll},
      {.name = "checkTechnicalSchedule",
       .check = checkTechnicalSchedule,
       .section = S::TechnicalSchedule,
       .rows = 8,
       .columns = 2,
       .stepsPast = {R::Fonts, R::Rows}},
      {.name = "checkCategoryIPersonnel",
       .check = checkCategoryIPersonnel,
       .section = S::CategoryIPersonnel,
       .tables = T::Each,
       .rows = 2,
       .columns = 8,
       .occurrenceIsN = true,
       .progress = P::AfterEach,
       .stepsPast = {R::Shape, R::Rows}},
      {.name = "checkCategoryIIPersonnel",
       .check = checkCategoryIIPersonnel,
       .section = S::CategoryIIPersonnel,
       .tables = T::Each,
       .rows = 2,
       .columns = 7,
       .occurrenceIsN = true,
       .progress = P::AfterEach,
       .stepsPast = {R::Fonts, R::Rows}},
      {.name = "checkSupportingPersonnel",
       .check = checkSupportingPersonnel,
       .section = S::SupportingPersonnel,
       .tables = T::Each,
       .rows = 2,
       .columns = 5,
       .occurrenceIsN = true,
       .progress = P::AfterEach},
      {.name = "checkEffortTotals", .check = checkEffortTotals, .tables = T::None},
      {.name = "checkInstitutionCosts",
       .check = checkInstitutionCosts,
       .section = S::EstimatedCosts,
       .rows = 3,
       .columns = 2},
      {.name = "checkPaymentsTable", .check = checkPaymentsTable, .section = S::Payments, .rows = 2, .columns = 5},
      {.name = "checkItemisedCosts", .check = checkItemisedCosts, .section = S::Equipment, .rows = 2, .columns = 3},
      {.name = "checkItemisedCosts", .check = checkItemisedCosts, .section = S::Materials, .rows = 2, .columns = 3},
      {.name = "checkItemisedCosts",
       .check = checkItemisedCosts,
       .section = S::OtherDirectCosts,
       .rows = 2,
       .columns = 3},
      {.name = "checkTravelCosts", .check = checkTravelCosts, .section = S::TravelCosts, .rows = 2, .columns = 4},
      {.name = "checkOverheadTable", .check = checkOverheadTable, .section = S::Overhead, .rows = 2, .columns = 3},
      {.name = "checkFundingTotal", .check = checkFundingTotal, .section = S::FundingSources, .rows = 1, .columns = 2},
      {.name = "checkFinancialSources",
       .check = checkFinancialSources,
       .section = S::FinancialSources,
       .rows = 2,
       .columns = 3},
      {.name = "checkNonFinancialSources",
       .check = checkNonFinancialSources,
       .section = S::NonFinancialSources,
       .rows = 2,
       .columns = 4,
       .progress = P::None},
      {.name = "checkCategoryIPresence", .check = checkCategoryIPresence, .tables = T::None, .progress = P::None},
  };
  return schedule;
}

int sectionTableNumber(const RunState& st, SectionId section, int n) {
  // A section number that is negative or above kSectionCount, or an index below 1, gives 0, the
  // same as a section with too few tables.
  if (number(section) < 0 || number(section) > kSectionCount || n < 1) return 0;
  const std::vector<int>& tables = st.outline.tables[section];
  // The index is 1-based: with tables {7, 9}, n = 2 gives 9 and n = 3 gives 0.
  return n <= static_cast<int>(tables.size()) ? tables[static_cast<size_t>(n - 1)] : 0;
}

void callCheck(RunContext& run, const ScheduleEntry& e, int table, int occurrence) {
  // The last cell read, the list of cells read and the institution rows are cleared before every
  // call, so a check never sees what the previous call left there.
  run.lastRead = CellRead{};
  run.cellsRead.clear();
  run.institutionRows = InstitutionRows{};
  const Reached reached = e.check(
      run, {.table = table, .section = e.section, .rows = e.rows, .columns = e.columns, .occurrence = occurrence});
  // The comparison relies on the order of Reached values: one step for each listed point that the
  // returned value is at or past. With {Fonts, Rows}, a check that gets past both gives two steps,
  // and one that gets past only one of them gives a single step.
  for (const Reached point : e.stepsPast)
    if (reached >= point) run.ui.stepProgress();
}

void runStageFour(RunContext& run, const std::vector<ScheduleEntry>& schedule) {
  const RunState& st = run.state;
  for (const ScheduleEntry& e : schedule) {
    switch (e.tables) {
      case TableChoice::None: callCheck(run, e, 0, 0); break;
      // A section without tables still gets its check called, with table 0.
      case TableChoice::First: callCheck(run, e, sectionTableNumber(st, e.section, 1), 0); break;
      case TableChoice::Each: {
        // The count comes from tableCount and not from the size of the stored list. An index
        // beyond that list yields table 0, and a count of zero means the check is never called.
        const int count = st.outline.tableCount[e.section];
        for (int n = 1; n <= count; ++n) {
          // Only entries with occurrenceIsN learn which table of the section this is (1, 2, ...);
          // the others get 0.
          callCheck(run, e, sectionTableNumber(st, e.section, n), e.occurrenceIsN ? n : 0);
          if (e.progress == ProgressStep::AfterEach) run.ui.stepProgress();
        }
        break;
      }
    }
    // After and OnceAfterAll each give a single step per entry, even when an Each entry had no
    // tables to run on. AfterEach steps only inside the loop, and None never steps here.
    if (e.progress == ProgressStep::After || e.progress == ProgressStep::OnceAfterAll) run.ui.stepProgress();
  }
}

}  // namespace prodex
