// A file's report and its JSON text (prodex-check --json, the service's
// answers): always valid UTF-8, whatever the bytes
// of a file name. A path that is not UTF-8 is shown with U+FFFD for each
// stray byte, and its exact bytes go along in hex (README: "--json").
// The objects written here are the documented interface of docs/json.md and
// docs/prodex-check.schema.json: change them together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/run_state.h"

namespace prodex {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isUtf8(std::string_view text);

// A JSON string literal: quotes, backslashes and control characters
// escaped; every byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view text);

// text with every byte that is not part of well-formed UTF-8 as U+FFFD.
std::string validUtf8(std::string_view text);

// The member "name":"..." for a native path; when the path is not UTF-8 a
// second member "name_hex" holds all its bytes in lower-case hex, so that
// the path can be rebuilt exactly.
std::string jsonPathMembers(std::string_view name, std::string_view path);

// A JSON number written independently of the locale, shortest form that
// reads back the same; null for NaN and infinities, which JSON lacks.
std::string jsonNumber(double value);

// What became of one file of the call.
enum class FileVerdict { Ready, ReadyWithWarnings, Errors, NotValidated, Skipped };
const char* verdictName(FileVerdict v);  // as in JSON: "ready with warnings"
const char* severityName(Severity s);    // as in JSON: "error", "warning", "note"

// One file's object, all that its line says. Texts are UTF-8 except the
// findings' (cp1251, as the run keeps them).
struct FileReport {
  std::string path;
  FileVerdict verdict = FileVerdict::NotValidated;
  std::string reason;  // why not validated or skipped, one line; "" otherwise
  // Only when validated:
  int errors = 0;
  int warnings = 0;
  std::string copyPath;
  bool copySaved = false;
  std::string copyError;
  bool markAsked = true;  // false with --no-mark: the file is never written
  bool markDue = false;
  bool markSaved = false;
  std::string markError;
  std::vector<Finding> findings;
  Language language = Language::English;  // of the section titles
  std::optional<double> seconds;          // --stats only: a run's time makes two runs differ
};

// Whether the verdict says the file was validated: ready, with warnings or
// with errors.
bool validated(FileVerdict v);

// The "mark" member: "saved", "not saved", "not due" or "not asked".
const char* markName(const FileReport& r);

// The last object: how many files came to each verdict.
struct BatchSummary {
  int files = 0;
  int counts[5] = {};  // by FileVerdict
  int exitStatus = 0;
  std::optional<double> seconds;  // --stats only
};

// One finding's object. Every field of a finding is written here.
std::string findingJson(const Finding& f, Language language);
std::string fileJson(const FileReport& r);
std::string summaryJson(const BatchSummary& s);

}  // namespace prodex
