#include "engine/line_walk.h"

#include <string_view>

#include "checks/findings.h"
#include "checks/table_helpers.h"
#include "text/numbers.h"
#include "text/strings.h"
#include "text/cp1251.h"
#include "word/document.h"

namespace prodex {
namespace {

using S = SectionId;

const std::string kNoneWords[] = {
    "No", "no", "NO", utf8ToCp1251("Нет"), utf8ToCp1251("нет"), utf8ToCp1251("НЕТ"),
};

bool containsNoneWord(std::string_view line) {
  for (const auto& w : kNoneWords)
    if (contains(line, w)) return true;
  return false;
}

// A line as the walk read it and where it stands.
struct Line {
  std::string text;
  int page = 0;
  int number = 0;
};

std::string trimmedField(std::string_view line) {
  return trimChars(secondColonField(line), " \r\n");
}

void checkLineFont(RunContext& run, const Line& line, SectionId section) {
  const std::string font = run.doc.selectionFontName();
  if (font.empty() || isAllowedFont(font)) return;
  const RunState& st = run.state;
  raise(run, {.at = {.section = section, .page = line.page, .line = line.number},
              .mark = Mark::HighlightSelection,
              .lead = st.report.fontLabel + font + st.report.sectionLabel,
              .detail = " --> " + line.text,
              .rule = kLineFontRule});
}

// The sections whose text is measured: I.9, II.1, II.2 with its
// subsections, II.3, II.5, II.6, II.8.2, II.9.2.3 and II.12.
bool measuresText(SectionId s) {
  switch (s) {
    case S::ProjectSummary:
    case S::Introduction:
    case S::MeetingGoals:
    case S::RoleOfCollaborators:
    case S::TechnicalApproach:
    case S::ManagerialResponsibilities:
    case S::OtherFunding:
    case S::SupportingInformation: return true;
    default: return number(s) >= number(S::ExpectedResults) && number(s) <= number(S::BusinessNetwork);
  }
}

// Entering a section whose tables may be deleted; leaving it without "None".
void enter(NoneState& state) {
  if (state == NoneState::Outside) state = NoneState::Inside;
}
void leave(NoneState& state) {
  if (state == NoneState::Inside) state = NoneState::Outside;
}

// What a body line tells by the section it stands in.
void bookkeeping(RunContext& run, Walk& w, const Line& line) {
  RunState& st = run.state;
  const SectionId cur = st.outline.currentSection;
  switch (cur) {
    case S::ProjectSummary:
      ++w.summaryLines;
      if (w.summaryStartPage == 0) w.summaryStartPage = line.page;
      break;
    case S::DetailedProjectInformation:
      if (w.partTwoStartPage == 0) w.partTwoStartPage = line.page;
      break;
    case S::OtherInstitutions: enter(w.otherInstitutions); break;
    case S::ForeignCollaboratorsPartners: leave(w.otherInstitutions); break;
    case S::Collaborators:
      if (w.collaborators == NoneState::Outside) {
        w.collaborators = NoneState::Inside;
        w.collaboratorsHeaderPassed = false;
      }
      break;
    case S::Partners:
      leave(w.collaborators);
      enter(w.partners);
      break;
    case S::ProjectDuration:
      leave(w.partners);
      w.duration = DurationState::Reading;
      break;
    case S::ProjectLocation: w.duration = DurationState::Outside; break;
    case S::LeadingInstitutionPersonnel:
      st.institutions.leadingName = trimmedField(line.text);
      w.inParticipantList = true;
      w.institution = 1;
      break;
    case S::CategoryIIPersonnel: enter(w.categoryII); break;
    case S::SupportingPersonnel: enter(w.supporting); break;
    case S::ManagerialResponsibilities:
      leave(w.supporting);
      w.inParticipantList = false;
      break;
    case S::IntellectualProperty: w.inIntellectualProperty = true; break;
    case S::MonitoringAndAuditing:
      w.inIntellectualProperty = false;
      w.inMonitoring = true;
      break;
    case S::SupportingInformation: w.inMonitoring = false; break;
    default: break;
  }
  if (number(cur) >= number(S::SupportingPersonnel)) leave(w.categoryII);

  // The header line itself is not the section's text.
  const std::string& title = sectionTitle(st.formLanguage, cur);
  if (measuresText(cur) && !contains(line.text, title)) {
    const size_t length = cur == S::ManagerialResponsibilities ? line.text.size() : trimChars(line.text, " \r").size();
    w.textLength[cur] += static_cast<int>(length);
  }
}

void readDuration(RunState& st, Walk& w, const std::string& line) {
  if (contains(line, "5.")) {
    for (long k = static_cast<long>(line.size()) - 3; k >= 2; --k) {
      const int v = roundToInt(readDecimal(std::string_view(line).substr(line.size() - k)));
      if (v != 0) {
        st.project.durationMonths = v;
        w.duration = DurationState::Read;
        return;
      }
    }
    return;
  }
  const int v = roundToInt(readDecimal(line));
  if (v != 0) {
    st.project.durationMonths = v;
    w.duration = DurationState::Read;
  }
}

void noneWordEnds(NoneState& state, const std::string& line) {
  if (state == NoneState::Inside && containsNoneWord(line)) state = NoneState::NoneWritten;
}

// Run for every line of the walk, table rows included; in a table row the
// text is still that of the last body line (or empty where I.4.1 took it).
void everyPass(RunContext& run, Walk& w, Line& line, const std::string& participantWord, const std::string& cisState) {
  RunState& st = run.state;
  if (w.inParticipantList && contains(line.text, participantWord)) {
    ++st.institutions.participantCount;
    w.institution = st.institutions.participantCount + 1;
    if (st.institutions.participantCount <= kListSize)
      st.institutions.participants[st.institutions.participantCount] = trimmedField(line.text);
  }
  noneWordEnds(w.otherInstitutions, line.text);
  if (w.collaborators == NoneState::Inside) {
    if (containsNoneWord(line.text)) {
      w.collaborators = NoneState::NoneWritten;
    } else {
      if (w.collaboratorsHeaderPassed && removeChars(line.text, std::string_view(" \t\xA0\r\n", 5)).size() > 4) {
        w.collaborators = NoneState::NoneWritten;
        w.collaboratorsText = true;
        run.doc.highlightSelection(kHighlightColourIndex);
      }
      w.collaboratorsHeaderPassed = true;
      line.text.clear();
    }
  }
  noneWordEnds(w.partners, line.text);
  noneWordEnds(w.categoryII, line.text);
  noneWordEnds(w.supporting, line.text);
  if (w.duration == DurationState::Reading && st.project.durationMonths == 0) readDuration(st, w, line.text);
  if (w.inIntellectualProperty) {
    w.intellectualPropertyText += line.text;
    if (contains(line.text, cisState))
      raise(run, {.entry = Entry::CountryNotSpecified,
                  .at = {.section = S::IntellectualProperty, .page = line.page, .line = line.number}});
  }
  if (w.inMonitoring) w.monitoringText += line.text;
}

// A table just left, in the section it stood in: where it stands in the
// form. I.3.1 is the leading institution's, the k-th table of I.3.2
// participant k's (as their checks compare them), those of II.8.1 belong to
// the block they stand in.
void placeTable(RunState& st, const Walk& w) {
  const SectionId s = st.outline.currentSection;
  const int occurrence = st.outline.tableCount[s];
  int institution = 0;
  if (s == S::LeadingInstitution)
    institution = 1;
  else if (s == S::OtherInstitutions)
    institution = occurrence + 1;
  else if (number(s) >= number(S::LeadingInstitutionPersonnel) && number(s) <= number(S::SupportingPersonnel))
    institution = w.institution;
  st.outline.tablePlaces.resize(static_cast<size_t>(st.outline.tablesSeen));
  st.outline.tablePlaces.back() = TablePlace{s, occurrence, institution};
}

}  // namespace

SectionId recognizeSectionHeader(RunContext& run, const std::string& line, int page, int lineNumber) {
  const RunState& st = run.state;
  const HeaderMatch match =
      matchSectionHeader(st.formLanguage, line, st.outline.partTwoSeen != 0, st.outline.headerFound);
  // The duration's header is often renumbered; it is taken without a word.
  if (match.loose && match.id != S::ProjectDuration)
    raise(run, {.entry = Entry::HeaderMisprint,
                .at = {.section = match.id, .page = page, .line = lineNumber},
                .mark = Mark::HighlightSelection,
                .title = Title::None,
                .detail = "--->" + line});
  return match.id;
}

void lineWalk(RunContext& run, Walk& w) {
  RunState& st = run.state;
  Document& doc = run.doc;
  const std::string participantWord = st.formLanguage == Language::Russian ? utf8ToCp1251("Участник") : "Participant";
  const std::string& cisState = messageText(st.formLanguage, Entry::CisStatePlaceholder);
  int previousLine = -1;
  bool tableOpen = false;
  int stuck = 0;
  Line line;
  while (true) {
    doc.cursorToLineStart();
    const bool moved = doc.moveDownLine();
    doc.cursorToLineStart();
    // The word processor's own test below ends the walk on the last page; a
    // cursor that stops anywhere else must not hold the run forever.
    stuck = moved ? 0 : stuck + 1;
    if (stuck >= 2) break;
    if (doc.selectionInfo(SelectionInfo::InTable) != 0) {
      tableOpen = true;
      everyPass(run, w, line, participantWord, cisState);
      continue;
    }
    doc.selectToLineEnd();
    line.text = doc.selectionText();
    line.page = doc.selectionInfo(SelectionInfo::PageNumber);
    line.number = doc.selectionInfo(SelectionInfo::LineNumber);
    if (tableOpen) {
      st.outline.tableCount[st.outline.currentSection] += 1;
      st.outline.tablesSeen += 1;
      st.outline.tables[st.outline.currentSection].push_back(st.outline.tablesSeen);
      placeTable(st, w);
      tableOpen = false;
    }
    const SectionId s = recognizeSectionHeader(run, line.text, line.page, line.number);
    if (s != S::None) {
      if (s == S::DetailedProjectInformation) st.outline.partTwoSeen = 1;
      st.outline.currentSection = s;
      st.outline.headerFound[s] = 1;
      // The section's findings without a cell of their own are commented here.
      LineAt& at = st.outline.headerAt[s];
      if (at.line == 0) at = {line.page, line.number, st.options.reviewComments ? doc.keepPlace() : 0};
      run.ui.stepProgress();
    }
    checkLineFont(run, line, st.outline.currentSection);
    bookkeeping(run, w, line);
    if (line.number == previousLine && doc.selectionInfo(SelectionInfo::PageNumber) == w.pageCount) break;
    previousLine = line.number;
    everyPass(run, w, line, participantWord, cisState);
  }
}

}  // namespace prodex
