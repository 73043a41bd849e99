/*
 * Runs stages 1 to 3 on what the line walk gathered: section headers, text lengths and fixed
 * statements, then table counts. Each stage raises its findings and ends in passesUnlessErrors,
 * which writes the stage's closing entry and fails if the report holds any error. The error count
 * is shared by all the stages, so an error from an earlier stage would also fail a later one. The
 * fixed statements are compared after blanks are removed from both the document's text and the
 * form's text.
 */
#include "engine/stages.h"

#include <string_view>
#include <utility>

#include "checks/findings.h"
#include "text/numbers.h"
#include "text/strings.h"
#include "word/document.h"

namespace prodex {
namespace {

using S = SectionId;

// Spaces, tabs and byte 0xA0 are removed from the document's text, but only spaces from the form's
// text. pos is the 1-based start of the first part, or 0 when that part is missing. The first part
// must start exactly at 34 or 45, while the second part may stand anywhere.
bool intellectualPropertyIntact(const RunState& st, const Walk& w) {
  const std::string compact = removeChars(w.intellectualPropertyText, std::string_view(" \t\xA0", 3));
  const Statements& fixed = fixedStatements(st.formLanguage);
  const std::string a = removeChars(fixed.ipFirst, " ");
  const std::string b = removeChars(fixed.ipSecond, " ");
  const size_t pa = compact.find(a);
  const size_t pb = compact.find(b);
  const size_t pos = pa == std::string::npos ? 0 : pa + 1;
  return (pos == 34 || pos == 45) && pb != std::string::npos;
}

// Besides containing the whole statement, the text with CR and LF removed must end in the same 50
// characters as the statement. Either text shorter than 50 characters fails.
bool monitoringIntact(const RunState& st, const Walk& w) {
  const std::string compact = removeChars(w.monitoringText, std::string_view(" \t\xA0", 3));
  const std::string c = removeChars(fixedStatements(st.formLanguage).monitoring, " ");
  if (!contains(compact, c)) return false;
  const std::string tail = removeChars(compact, "\r\n");
  if (tail.size() < 50 || c.size() < 50) return false;
  return c.compare(c.size() - 50, 50, tail, tail.size() - 50, 50) == 0;
}

bool passesUnlessErrors(RunState& st, Entry closing) {
  // Only errors are counted here; warnings never stop a run.
  if (st.report.errorCount == 0) return true;
  appendClosingEntry(st, closing);
  return false;
}

}  // namespace

bool headersPass(RunContext& run) {
  const RunState& st = run.state;
  for (const SectionId s : allSections()) {
    // Category II and Supporting Personnel may be left out, and a partner
    // project has no supporting information.
    if (st.outline.headerFound[s] != 0 || s == S::CategoryIIPersonnel || s == S::SupportingPersonnel ||
        (s == S::SupportingInformation && st.project.partner == 1))
      continue;
    raise(run, {.entry = Entry::MissingSectionHeader, .at = {s}, .prefixed = false});
  }
  return passesUnlessErrors(run.state, Entry::CriticalErrorsInDocument);
}

bool contentsPass(RunContext& run, const Walk& w) {
  const RunState& st = run.state;
  auto error = [&run](Entry entry, SectionId section) { raise(run, {.entry = entry, .at = {section}}); };

  int d = w.partTwoStartPage - w.summaryStartPage;
  // d is the number of pages the summary spans. For example, a summary starting on page 1 with
  // Part II on page 4 gives d = 3, which passes only when the summary has fewer than 120 lines.
  if (d > 2 && !(d == 3 && w.summaryLines < 120))
    raise(run, {.entry = Entry::ProjectSummaryTooLong,
                .at = {S::ProjectSummary},
                .title = Title::None,
                .detail = numberText15(d),
                .expected = 2,
                .found = d});
  d = w.pageCount - w.partTwoStartPage;
  // A long Part II gives only a warning.
  if (d > 20)
    raise(run, {.severity = Severity::Warning,
                .entry = Entry::PartTwoTooLong,
                .at = {S::DetailedProjectInformation},
                .title = Title::None,
                .detail = numberText15(d),
                .expected = 20,
                .found = d});
  if (w.collaboratorsText) error(Entry::TextInsteadOfTable, S::Collaborators);
  if (st.institutions.leadingName.size() < 2)
    raise(run, {.entry = Entry::InstitutionShortNameMissing,
                .at = {.section = S::LeadingInstitutionPersonnel, .institution = 1}});
  if (st.outline.tableCount[S::OtherInstitutions] != st.institutions.participantCount)
    raise(run, {.entry = Entry::ParticipantInstitutionCount,
                .at = {S::OtherInstitutions},
                .title = Title::None,
                .expected = st.outline.tableCount[S::OtherInstitutions],
                .found = st.institutions.participantCount});
  // At most kListSize participant names are stored, so only those are checked. They are reported
  // as institution i + 1, because the leading institution is number 1.
  const int stored = st.institutions.participantCount < kListSize ? st.institutions.participantCount : kListSize;
  for (int i = 1; i <= stored; ++i)
    if (st.institutions.participants[i].size() < 2)
      raise(run, {.entry = Entry::InstitutionShortNameMissing,
                  .at = {.section = S::IndividualParticipants, .institution = i + 1}});

  const int m = st.project.durationMonths;
  const bool partner = st.project.partner == 1;
  // An ordinary project must last 6 to 36 months, and a partner project 3 to 60 months, where a
  // breach is only a warning. A partner value other than 0 or 1 is not checked.
  if ((st.project.partner == 0 && (m < 6 || m > 36)) || (partner && (m < 3 || m > 60)))
    raise(run, {.severity = partner ? Severity::Warning : Severity::Error,
                .entry = Entry::DurationOutOfRange,
                .at = {S::ProjectDuration},
                .detail = " (" + numberText15(m) + " )",
                .found = m});

  for (const SectionId s : allSections()) {
    // This covers the sections numbered from ExpectedResults to BusinessNetwork inclusive, except
    // SustainabilityPlan.
    if (number(s) < number(S::ExpectedResults) || number(s) > number(S::BusinessNetwork)) continue;
    if (s != S::SustainabilityPlan && w.textLength[s] < 2) error(Entry::SectionWithoutText, s);
  }
  for (const SectionId s : {S::OtherFunding, S::ProjectSummary, S::Introduction, S::MeetingGoals,
                            S::RoleOfCollaborators, S::TechnicalApproach})
    if (w.textLength[s] < 2) error(Entry::SectionWithoutText, s);
  if (w.textLength[S::ManagerialResponsibilities] < 3) error(Entry::SectionWithoutText, S::ManagerialResponsibilities);
  if (st.project.partner == 0 && w.textLength[S::SupportingInformation] < 2)
    error(Entry::SectionWithoutText, S::SupportingInformation);

  const std::pair<SectionId, NoneState> deletable[] = {{S::OtherInstitutions, w.otherInstitutions},
                                                       {S::Collaborators, w.collaborators},
                                                       {S::Partners, w.partners},
                                                       {S::CategoryIIPersonnel, w.categoryII},
                                                       {S::SupportingPersonnel, w.supporting}};
  for (const auto& [s, state] : deletable) {
    // Category II and Supporting Personnel may be left out with their headers.
    if ((s == S::CategoryIIPersonnel || s == S::SupportingPersonnel) && st.outline.headerFound[s] == 0) continue;
    // A section left with no table must say none in writing.
    if (st.outline.tableCount[s] == 0 && state != NoneState::NoneWritten) error(Entry::NoneInsteadOfTable, s);
  }

  if (!intellectualPropertyIntact(st, w))
    raise(run, {.severity = partner ? Severity::Warning : Severity::Error,
                .entry = Entry::FixedTextChanged,
                .at = {S::IntellectualProperty}});
  if (!monitoringIntact(st, w)) error(Entry::FixedTextChanged, S::MonitoringAndAuditing);

  return passesUnlessErrors(run.state, Entry::CriticalErrorsInContents);
}

bool tableCountsPass(RunContext& run) {
  const RunState& st = run.state;
  // Each of these sections needs at least one table.
  static constexpr SectionId kRequired[] = {S::ProjectTitle,          S::ProjectManager,     S::LeadingInstitution,
                                            S::ProjectLocation,       S::TotalProjectEffort, S::SummaryEstimatedCosts,
                                            S::SummaryFundingSources, S::ScopeOfActivities,  S::TechnicalSchedule,
                                            S::CategoryIPersonnel};
  for (const SectionId s : allSections()) {
    bool missing = false;
    // This loop only tests whether s is among the required sections.
    for (const SectionId r : kRequired)
      if (s == r && st.outline.tableCount[s] == 0) missing = true;
    // Each table of II.9.1 and II.9.2 stands alone in its section.
    if (number(s) >= number(S::EstimatedCosts) && number(s) <= number(S::NonFinancialSources) &&
        st.outline.tableCount[s] != 1)
      missing = true;
    if (missing) raise(run, {.entry = Entry::TableMissing, .at = {s}});
  }
  const int tables = run.doc.tableCount();
  // The document holds more tables than the walk placed into sections.
  if (st.outline.tablesSeen < tables)
    raise(run,
          {.entry = Entry::TooManyTables, .title = Title::None, .expected = st.outline.tablesSeen, .found = tables});
  return passesUnlessErrors(run.state, Entry::TableProblemsFatal);
}

}  // namespace prodex
