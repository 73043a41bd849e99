// What one run of runProposal says about its file: shared by prodex-check
// and prodex-server, so that both give one file the same object and the
// same lines. Needs no office.
#pragma once

#include <string>

#include "report/json_text.h"
#include "engine/validate.h"

namespace prodex {

// utf8 on one line: line breaks become single spaces, trailing ones go.
std::string oneLineOf(const std::string& utf8);

// Why the office layer would not take a file, in Russian where it says it
// in words of its own; anything else stays as the layer wrote it.
std::string failureInLanguage(Language language, const std::string& why);

// Why a run that did not check its file (r.outcome), or that the office
// gave up (r.trouble, which wins), left it: one line in the run's language.
std::string notValidatedReason(Language language, const RunResult& r);

// Whether the run validated its file: it opened it as a proposal and the
// office did not give the run up. The one place that decides.
bool checkedItsFile(const RunResult& r);

// The report of a run under the name path: when it validated the file, the
// verdict, the counts, the copy, the mark and the findings; else "not
// validated" with the reason.
FileReport fileReport(const std::string& path, Language language, const RunResult& r, bool markAsked);

// One line per finding, as compilers and linters print theirs:
// "path: II.8.1 Table II.8.1, institution 1 (IAP), Category I, row 4,
// column 2: error: <text> [daily-rate-range]".
std::string shortLines(const FileReport& r);

// The errors and warnings as the window lists them, each as its review
// comment says it, then where it points. UTF-8.
std::string findingsListText(Language language, const std::vector<Finding>& findings);

}  // namespace prodex
