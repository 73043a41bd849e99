// Where a finding points, worded once in the user's language for every
// output that says it: the review comments, the window, the short lines,
// the batch report and the JSON. Each output picks the parts it shows.
#pragma once

#include <string>

#include "checks/run_state.h"

namespace prodex {

// The parts in the user-interface language (cp1251); "" where the finding
// says nothing of it.
struct FindingPlace {
  std::string section;       // as the form numbers it: "II.8.1"
  std::string sectionTitle;  // without the number
  std::string caption;       // the table in the form's terms (Finding::caption)
  std::string table;         // "table 3", for a table without a caption
  std::string institution;   // the institution's name, when the caption does not hold it
  std::string row, column;   // "row 4", "column 2"
  std::string page, line;    // "page 3", "line 12"
  std::string cell;          // "cell: «text»", for a finding on a cell that held text
};

FindingPlace placeOf(Language language, const Finding& f);

}  // namespace prodex
