/*
 * Builds the per-file parts of the run's report from a RunResult. checkedReport copies the
 * verdict, counts and copy and mark outcomes into a FileReport. notValidatedReason gives a
 * one-line reason when a file was not validated. Open-failure texts arrive in English and are
 * translated by matching their known English openings against the word catalogue.
 */
#include "cli/run_report.h"

#include <string_view>

#include "catalogues/front_end_words.h"
#include "catalogues/messages.h"
#include "text/cp1251.h"

namespace prodex {

// Each run of line breaks collapses to one space, with none at the start or end; e.g. "a\r\nb\n"
// becomes "a b", since the second break sees a space already there.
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
    // rfind at position 0 tests that why begins with the English phrase. The rest is kept, and is
    // translated only when it is exactly a space and one known kind word.
    if (why.rfind(english, 0) != 0) continue;
    std::string rest = why.substr(english.size());
    for (const Words kind : kinds)
      if (rest == " " + std::string(words(Language::English, kind))) rest = " " + std::string(words(language, kind));
    return std::string(words(language, k)) + rest;
  }
  // A reason starting with none of the known phrases stays in English.
  return why;
}

std::string notValidatedReason(Language language, const RunResult& r) {
  std::string failure;
  if (r.outcome == RunOutcome::NotOpened)
    failure = failureInLanguage(language, !r.openDetail.empty()
                                              ? r.openDetail
                                              : std::string(words(Language::English, Words::OpenCannotBeOpened)));
  else if (r.outcome == RunOutcome::NotProposal)
    failure = oneLineOf(cp1251ToUtf8(messageText(language, Entry::NotBasedOnForm)));
  // A trouble detail, when present, replaces the outcome's text whatever the outcome was.
  if (r.trouble != RunTrouble::None) failure = r.troubleDetail;
  // oneLineOf runs on every branch because openDetail and troubleDetail may hold line breaks.
  return oneLineOf(failure);
}

FileReport checkedReport(const std::string& path, Language language, const RunResult& r, bool markAsked) {
  FileReport report;
  report.path = path;
  report.language = language;
  switch (r.verdict()) {
    case Verdict::Errors: report.verdict = FileVerdict::Errors; break;
    case Verdict::Warnings: report.verdict = FileVerdict::ReadyWithWarnings; break;
    case Verdict::Ready: report.verdict = FileVerdict::Ready; break;
  }
  report.errors = r.errorCount;
  report.warnings = r.warningCount;
  // findings points into r, so the report must not be used after the RunResult it came from is
  // gone.
  report.findings = &r.findings;
  report.copyPath = r.copyPath;
  report.copySaved = r.copySaved;
  report.copyError = r.copyWrite.detail;
  report.markAsked = markAsked;
  report.markDue = r.markDue;
  report.markSaved = r.markSaved;
  report.markError = r.markWrite.detail;
  return report;
}

}  // namespace prodex
