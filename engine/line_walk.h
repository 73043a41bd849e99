// The line walk: one pass over the laid-out lines of the document that finds
// the section headers, attributes every table to its section and gathers
// what the stages check.
#pragma once

#include <string>

#include "catalogues/sections.h"
#include "engine/run_context.h"

namespace prodex {

// Where the walk stands towards a section whose tables may be deleted, with
// "None" written in their place.
enum class NoneState {
  Outside,      // not reached yet, or left without "None"
  Inside,       // the walk is in the section
  NoneWritten,  // "None" (or, in 4.1, other text) stood in the section
};

// Where the walk stands towards the project duration (I.5).
enum class DurationState {
  Outside,  // not in I.5
  Reading,  // in I.5: each line is read for the number of months
  Read,     // the number was read on this line
};

// What the walk gathers besides the run state.
struct Walk {
  int pageCount = 0;  // set before the walk

  int summaryStartPage = 0;  // first page of I.9, the project's summary
  int summaryLines = 0;      // lines of I.9
  int partTwoStartPage = 0;  // first page of Part II

  // Characters of text under each header that must hold text, the header
  // lines left out; blanks and CRs around each line do not count, except in
  // II.8.2, where whole lines are counted.
  PerSection<int> textLength{};

  // The sections whose tables may be replaced by "None".
  NoneState otherInstitutions = NoneState::Outside;  // I.3.2
  NoneState collaborators = NoneState::Outside;      // I.4.1
  NoneState partners = NoneState::Outside;           // I.4.2
  NoneState categoryII = NoneState::Outside;         // II.8.1 Category II
  NoneState supporting = NoneState::Outside;         // II.8.1 Supporting Personnel
  // In I.4.1 only "None" may stand in place of the tables: the header line
  // is passed first, and a later line of text is reported.
  bool collaboratorsHeaderPassed = false;
  bool collaboratorsText = false;

  DurationState duration = DurationState::Outside;

  // From "Leading Institution:" in II.8.1 up to II.8.2 the lines name the
  // participating institutions.
  bool inParticipantList = false;
  // Whose block of II.8.1 the walk is in: 1 the leading institution's, k + 1
  // participant k's (Institutions::participants).
  int institution = 0;

  // The texts of the two fixed statements, gathered line by line.
  bool inIntellectualProperty = false;  // II.10
  bool inMonitoring = false;            // II.11
  std::string intellectualPropertyText;
  std::string monitoringText;
};

// Walks from the line below the cursor to the end of the document. The
// cursor must stand where form recognition left it; w.pageCount must be set.
void lineWalk(RunContext& run, Walk& w);

// The section a document line (untrimmed, cp1251) is the header of, or
// SectionId::None. In Part II a loosely matched header is reported at the
// line's page and number and highlighted.
SectionId recognizeSectionHeader(RunContext& run, const std::string& line, int page = 0, int lineNumber = 0);

}  // namespace prodex
