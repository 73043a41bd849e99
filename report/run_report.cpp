/*
 * Turns one RunResult into what both front ends show: a FileReport for JSON, compiler-style short
 * lines, and the window's list of findings. fileReport asks checkedItsFile whether the run
 * validated its file. If it did not, notValidatedReason builds one line from the open failure, the
 * not-a-proposal message or the trouble detail. In that reason, failureInLanguage translates
 * English open failures it recognises. oneLineOf flattens line breaks in the reasons and in every
 * finding text.
 */
#include "report/run_report.h"

#include <string_view>

#include "catalogues/front_end_words.h"
#include "catalogues/messages.h"
#include "engine/finding_place.h"
#include "report/batch_report.h"
#include "engine/review_comments.h"
#include "text/cp1251.h"

namespace prodex {

// A run of line breaks becomes at most one space, and no space is added at the start. So
// "a\r\nb\n" gives "a b", and "a \nb" also gives "a b" because the existing space counts.
std::string oneLineOf(const std::string& utf8) {
  std::string s;
  for (char c : utf8) {
    if (c == '\r' || c == '\n') {
      if (!s.empty() && s.back() != ' ') s += ' ';
    } else {
      s += c;
    }
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string failureInLanguage(Language language, const std::string& why) {
  if (language == Language::English) return why;
  static constexpr Words known[] = {
      Words::OpenNoSuchFile,   Words::OpenAFolder,        Words::OpenNotRegularFile,  Words::OpenEmptyFile,
      Words::OpenCannotBeRead, Words::OpenCannotBeOpened, Words::OpenNotWordDocument, Words::OpenOfficeRefused,
  };
  // What the file seems to be follows in parentheses.
  static constexpr Words kinds[] = {
      Words::KindHtml, Words::KindXml,  Words::KindPdf,     Words::KindPng, Words::KindJpeg,
      Words::KindGif,  Words::KindText, Words::KindUnknown, Words::KindZip, Words::KindOtherPackage,
  };
  for (const Words k : known) {
    const std::string_view english = words(Language::English, k);
    // rfind at position 0 tests only whether why starts with the English phrase.
    if (why.rfind(english, 0) != 0) continue;
    std::string rest = why.substr(english.size());
    for (const Words kind : kinds)
      if (rest == " " + std::string(words(Language::English, kind))) rest = " " + std::string(words(language, kind));
    return std::string(words(language, k)) + rest;
  }
  return why;
}

// Trouble overrides the outcome, and its detail is used untranslated. Any other outcome without
// trouble gives an empty reason.
std::string notValidatedReason(Language language, const RunResult& r) {
  std::string failure;
  if (r.outcome == RunOutcome::NotOpened)
    failure = failureInLanguage(language, !r.openDetail.empty()
                                              ? r.openDetail
                                              : std::string(words(Language::English, Words::OpenCannotBeOpened)));
  else if (r.outcome == RunOutcome::NotProposal)
    failure = oneLineOf(cp1251ToUtf8(messageText(language, Entry::NotBasedOnForm)));
  if (r.trouble != RunTrouble::None) failure = r.troubleDetail;
  return oneLineOf(failure);
}

bool checkedItsFile(const RunResult& r) {
  return r.outcome == RunOutcome::Checked && r.trouble == RunTrouble::None;
}

FileReport fileReport(const std::string& path, Language language, const RunResult& r, bool markAsked) {
  FileReport report;
  report.path = path;
  report.language = language;
  // An unvalidated report sets only the path, language, verdict and reason. markAsked keeps its
  // default, and fileJson writes mark as null for such files anyway.
  if (!checkedItsFile(r)) {
    report.verdict = FileVerdict::NotValidated;
    report.reason = notValidatedReason(language, r);
    return report;
  }
  switch (r.verdict()) {
    case Verdict::Errors: report.verdict = FileVerdict::Errors; break;
    case Verdict::Warnings: report.verdict = FileVerdict::ReadyWithWarnings; break;
    case Verdict::Ready: report.verdict = FileVerdict::Ready; break;
  }
  report.errors = r.errorCount;
  report.warnings = r.warningCount;
  // Findings are copied still in cp1251; they are converted when written.
  report.findings = r.findings;
  report.copyPath = r.copyPath;
  report.copySaved = r.copySaved;
  report.copyError = r.copyWrite.detail;
  report.markAsked = markAsked;
  report.markDue = r.markDue;
  report.markSaved = r.markSaved;
  report.markError = r.markWrite.detail;
  return report;
}

std::string shortLines(const FileReport& r) {
  std::string out;
  for (const Finding& f : r.findings) {
    const FindingPlace p = placeOf(r.language, f);
    std::string place = p.section;
    // The place is assembled in cp1251 and converted once. The line of the walk is shown only when
    // there is no row.
    if (!p.caption.empty()) place += (place.empty() ? "" : " ") + p.caption;
    if (!p.row.empty()) place += ", " + p.row;
    if (!p.column.empty()) place += ", " + p.column;
    if (p.row.empty() && !p.line.empty()) place += ", " + p.line;
    // The path and the rule name are written as they are, without conversion.
    out += r.path + ": " + (place.empty() ? "" : cp1251ToUtf8(place) + ": ") + severityText(r.language, f.severity) +
           ": " + oneLineOf(cp1251ToUtf8(f.text)) + (f.rule.empty() ? "" : " [" + f.rule + "]") + "\n";
  }
  return out;
}

std::string findingsListText(Language language, const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings) {
    // Bare findings (notes) are left out; each listed finding starts after a blank line.
    if (f.severity == Severity::Bare) continue;
    text += "\n" + cp1251ToUtf8(commentText(language, f)) + "\n";
    const std::string where = placeText(language, f);
    if (!where.empty()) text += std::string(words(language, Words::FindingAt)) + cp1251ToUtf8(where) + "\n";
  }
  return text;
}

}  // namespace prodex
