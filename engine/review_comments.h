// Review comments in the report copy: one at each finding, where it points,
// as the word processor shows comments in the margin.
#pragma once

#include <string>

#include "checks/run_state.h"
#include "engine/run_context.h"

namespace prodex {

// The comments' author.
inline constexpr const char* kCommentAuthor = "Prodex";

// The comment on a finding: its line as the report has it (reportLine, or
// the finding's own text with its prefix when empty), then what a comparison
// found and expected, in the user-interface language (cp1251).
std::string commentText(Language language, const Finding& finding, const std::string& reportLine = {});

// Where a finding points, in words, in the user-interface language
// (cp1251): "Table II.8.1, institution 2 (CRI), Category II, row 2,
// column 4", "page 3, line 12"; "" when it points nowhere in particular.
std::string placeText(Language language, const Finding& finding);

// Adds the comments to the document after the report was typed at its top:
// a finding on a cell at the cell (a whole table at its first cell), one on
// a line of the walk at the line, any other at its section's header, and
// one whose section header is unknown at its line of the typed report.
void addReviewComments(RunContext& run);

}  // namespace prodex
