/*
 * Records findings. Each one becomes a prefixed line in the report text and an entry in the
 * findings list, and it raises the error or warning counter. Closing entries are recorded too, but
 * without counting.
 */
#include "engine/findings.h"

#include "engine/messages.h"
#include "word/cp1251.h"

namespace prodex {

// The prefixes are built once; language 0 selects English and any other value Russian.
const std::string& errorPrefix(int language) {
  static const std::string en = "ERROR : ";
  static const std::string ru = utf8ToCp1251("ОШИБКА : ");
  return language ? ru : en;
}

const std::string& warningPrefix(int language) {
  static const std::string en = "WARNING : ";
  static const std::string ru = utf8ToCp1251("ПРЕДУПРЕЖДЕНИЕ : ");
  return language ? ru : en;
}

namespace {

// The findings list keeps the text without its prefix, so each output can word the severity
// itself.
void record(RunState& st, Severity severity, const std::string& prefix, const std::string& text, int entry,
            int section) {
  st.reportText += prefix;
  st.reportText += text;
  st.reportText += '\n';
  st.findings.push_back(Finding{severity, entry, section, text});
}

}  // namespace

void addError(RunState& st, const std::string& text, int entry, int section) {
  record(st, Severity::Error, errorPrefix(st.language), text, entry, section);
  ++st.errorCount;
}

void addWarning(RunState& st, const std::string& text, int entry, int section) {
  record(st, Severity::Warning, warningPrefix(st.language), text, entry, section);
  ++st.warningCount;
}

void addUnprefixedError(RunState& st, const std::string& text, int entry, int section) {
  record(st, Severity::Error, std::string(), text, entry, section);
  ++st.errorCount;
}

// Unlike record, no newline follows the closing text, so the report's next addition starts
// directly after it.
void appendClosingEntry(RunState& st, int entry) {
  st.reportText += '\n';
  st.reportText += messageText(st.language, entry);
  st.findings.push_back(Finding{Severity::Bare, entry, 0, messageText(st.language, entry)});
}

}  // namespace prodex
