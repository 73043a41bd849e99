// The closing cross-checks of stage 4: the effort II.8.1 adds up against
// table I.7, and at least one named Category I person.
#include <iterator>

#include "checks/findings.h"
#include "checks/section_checks.h"
#include "text/numbers.h"

namespace prodex {

Reached checkEffortTotals(CheckContext& run, const TableCall& /*zeros*/) {
  static constexpr Entry kEntries[] = {Entry::ParticipantTotalMismatch, Entry::WeaponScientistCountMismatch,
                                       Entry::TotalEffortMismatch, Entry::WeaponScientistEffortMismatch};
  const RunState& st = run.state;
  const EffortTotals& effort = st.personnel.effort;
  for (size_t k = 0; k < std::size(kEffortRows); ++k) {
    // II.8.1 is what the finding is about; table I.7 is what it should match.
    const int declared = effort.fromTableI7.*kEffortRows[k], summed = effort.summedOverII81.*kEffortRows[k];
    if (summed == declared) continue;
    raise(run, {.entry = kEntries[k],
                .at = {SectionId::IndividualParticipants},
                .title = Title::None,
                .detail = comparisonSuffix15(declared, summed),
                .expected = declared,
                .found = summed});
  }
  return Reached::End;
}

Reached checkCategoryIPresence(CheckContext& run, const TableCall& /*zeros*/) {
  if (run.state.personnel.categoryINamed == 0)
    raise(run, {.entry = Entry::NoCategoryIPersonnel, .at = {SectionId::CategoryIPersonnel}, .title = Title::None});
  return Reached::End;
}

}  // namespace prodex
