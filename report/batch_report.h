// The batch report of prodex-check --report: one page (HTML) or one table
// (CSV) over all files of a call, made from the same FileReport objects as
// the --json lines, so the two never tell different stories.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogues/language.h"
#include "report/json_text.h"

namespace prodex {

enum class ReportKind { Html, Csv };

// By the name's extension, in any case: .html or .htm, .csv; none else.
std::optional<ReportKind> reportKindOf(const std::string& path);

// A self-contained page: no script, font, style or picture from outside.
// Links to the copies are relative to reportPath's folder. Texts in the
// user-interface language (0 English, 1 Russian).
std::string htmlReport(const std::vector<FileReport>& files, const BatchSummary& summary, Language language,
                       const std::string& reportPath);

// RFC 4180: CRLF after each record, a field quoted when it holds a comma, a
// quote or a line break, quotes doubled. UTF-8 with a byte order mark, for
// the spreadsheets that read a file without one as a legacy code page. One
// record per finding; a file without findings gets one with the rule empty.
std::string csvReport(const std::vector<FileReport>& files, Language language);

// The pieces of the page, shared with the service's upload page: text
// escaped for HTML (any bytes; not UTF-8 becomes U+FFFD), a verdict in words
// and its class name, the table of one file's findings with their places,
// and the page's style sheet.
std::string html(const std::string& utf8);
std::string verdictText(Language language, FileVerdict v);
std::string verdictClass(FileVerdict v);
std::string severityText(Language language, Severity s);  // "error", "ошибка"
std::string findingsTableHtml(const std::vector<Finding>& findings, Language language);
// The table, or the line that says there are no findings.
std::string findingsHtml(const std::vector<Finding>& findings, Language language);
extern const char* const kReportStyle;

// One field as RFC 4180 writes it.
std::string csvField(const std::string& utf8);

// The rules with an error or a warning, by the number of files they fail
// in, most first (of as many, those with an error first, then by name);
// notes are left out.
struct RuleCount {
  std::string rule;
  int files = 0;
  bool error = false;  // an error in some file, not only warnings
};
std::vector<RuleCount> rulesFailingMost(const std::vector<FileReport>& files);

}  // namespace prodex
