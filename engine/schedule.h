// The schedule of stage 4: which section check runs on which tables, with
// what expected shape, and when the progress bar moves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checks/section_checks.h"
#include "engine/run_context.h"

namespace prodex {

using SectionCheck = std::function<Reached(CheckContext& run, const TableCall& call)>;

enum class TableChoice {
  First,  // sectionTableNumber(section, 1)
  Each,   // one call per table of the section
  None,   // a cross-check: called once with zeros
};

enum class ProgressStep { None, After, OnceAfterAll, AfterEach };

struct ScheduleEntry {
  std::string name;
  SectionCheck check;
  SectionId section = SectionId::None;
  TableChoice tables = TableChoice::First;
  int rows = 0;
  int columns = 0;
  bool occurrenceIsN = false;  // pass n (1, 2, ...) instead of 0
  ProgressStep progress = ProgressStep::After;
  // Long checks move the bar on the way too: one step after each call for
  // each of these points the check got past.
  std::vector<Reached> stepsPast{};
};

const std::vector<ScheduleEntry>& stageFourSchedule();

void runStageFour(RunContext& run, const std::vector<ScheduleEntry>& schedule);

// One call of an entry's check on a table, with the steps of the bar that
// follow from how far it got (stepsPast), not those after it (progress).
void callCheck(RunContext& run, const ScheduleEntry& entry, int table, int occurrence);

// The n-th table number of a section (document order), 0 when none.
int sectionTableNumber(const RunState& state, SectionId section, int n);

}  // namespace prodex
