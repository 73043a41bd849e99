// The schedule of stage 4: which section check runs on which tables, with
// what expected shape, and when the progress bar moves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/run_state.h"

namespace prodex {

using SectionCheck =
    std::function<void(RunContext& run, int table, int section, int rows, int columns, int occurrence)>;

enum class TableChoice {
  First,  // sectionTableNumber(section, 1)
  Each,   // one call per table of the section
  None,   // a cross-check: called once with zeros
};

enum class ProgressStep { None, After, OnceAfterAll, AfterEach };

struct ScheduleEntry {
  std::string name;
  SectionCheck check;
  int section = 0;
  TableChoice tables = TableChoice::First;
  int rows = 0;
  int columns = 0;
  bool occurrenceIsN = false;  // pass n (1, 2, ...) instead of 0
  ProgressStep progress = ProgressStep::After;
};

const std::vector<ScheduleEntry>& stageFourSchedule();

// The two closing cross-checks of stage 4.
void checkEffortTotals(RunContext& run, int, int, int, int, int);
void checkCategoryIPresence(RunContext& run, int, int, int, int, int);

void runStageFour(RunContext& run, const std::vector<ScheduleEntry>& schedule);

// The n-th table number of a section (document order), 0 when none.
int sectionTableNumber(const RunState& state, int section, int n);

}  // namespace prodex
