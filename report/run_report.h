// What one run of runProposal says about its file, as the JSON tells it:
// shared by prodex-check and prodex-server, so that both give one file the
// same object. Needs no office.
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

// The report of a run that checked its file: the verdict, the counts, the
// copy and the mark. Its findings point into r, which must outlive it.
FileReport checkedReport(const std::string& path, Language language, const RunResult& r, bool markAsked);

}  // namespace prodex
