#include "cli/run_report.h"

#include <cstring>

#include "catalogues/messages.h"
#include "text/cp1251.h"

namespace prodex {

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
  static const struct {
    const char* english;
    const char* russian;
  } known[] = {
      {"no such file", "нет такого файла"},
      {"a folder, not a document", "папка, а не документ"},
      {"not a regular file", "не обычный файл"},
      {"the file is empty", "файл пуст"},
      {"cannot be read: ", "не читается: "},
      {"cannot be opened", "не открывается"},
      {"not a Word document", "не документ Word"},
      {"the office cannot open it (damaged, protected by a password, or not a document)",
       "офис не может его открыть (поврежден, защищен паролем или не документ)"},
  };
  for (const auto& k : known)
    if (why.rfind(k.english, 0) == 0) return k.russian + why.substr(std::strlen(k.english));
  return why;
}

std::string notValidatedReason(Language language, RunOutcome outcome, const std::string& failureDetail,
                               const std::string& documentTrouble) {
  std::string failure;
  if (outcome == RunOutcome::NotOpened)
    failure = failureInLanguage(language, !failureDetail.empty() ? failureDetail : "cannot be opened");
  else if (outcome == RunOutcome::NotProposal)
    failure = oneLineOf(cp1251ToUtf8(messageText(language, Entry::NotBasedOnForm)));
  if (!documentTrouble.empty()) failure = documentTrouble;
  return oneLineOf(failure);
}

FileReport checkedReport(const std::string& path, const RunState& st, const RunResult& r, bool markAsked) {
  FileReport report;
  report.path = path;
  report.language = st.options.language;
  report.verdict = st.report.errorCount > 0     ? FileVerdict::Errors
                   : st.report.warningCount > 0 ? FileVerdict::ReadyWithWarnings
                                                : FileVerdict::Ready;
  report.errors = st.report.errorCount;
  report.warnings = st.report.warningCount;
  report.findings = &st.report.findings;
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
