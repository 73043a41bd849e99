// What a validation run is asked (RunOptions, checks/run_state.h) and what
// it gives back (RunResult): two values that go whole into the office's
// process and back.
// Each lists its fields once, and the encoding and the decoding both walk
// that list (engine/wire.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogues/language.h"
#include "checks/run_state.h"
#include "engine/wire.h"
#include "word/safe_write.h"
#include "word/word_session.h"

namespace prodex {

// The options' bytes, handed whole to a run in the office's process; the
// decoding refuses anything that is not exactly one encoded RunOptions.
std::string encodeOptions(const RunOptions& options);
std::optional<RunOptions> decodeOptions(std::string_view bytes);

enum class RunOutcome {
  NotOpened,    // the word processor or the document could not be opened
  NotProposal,  // the document is not based on the form: no copy
  Checked,      // the report copy was written (or its saving failed: copySaved)
};

// What ended a run early, when something did: the office under it crashed,
// was stopped for keeping the document too long, or failed the run with an
// error. A run so ended is not validated, whatever else its result holds.
enum class RunTrouble { None, Crashed, Stopped, Failed };

enum class Verdict { Ready, Warnings, Errors };
Verdict verdictOf(int errorCount, int warningCount);

// Every suffix a report copy may have (errors, warnings, ready), and the one
// for a verdict: the one place copies are named (copyPathFor makes the name).
inline constexpr std::array<const char*, 3> kCopySuffixes = {"_error.doc", "_warns.doc", "_ready.doc"};
const char* copySuffix(Verdict verdict);

struct RunResult {
  RunOutcome outcome = RunOutcome::NotOpened;
  // Why the word processor or the document could not be opened (NotOpened).
  OpenFailure openFailure = OpenFailure::None;
  std::string openDetail;  // UTF-8, from the word processor
  RunTrouble trouble = RunTrouble::None;
  std::string troubleDetail;  // UTF-8, one line

  std::string reportText;  // cp1251
  std::vector<Finding> findings;
  int errorCount = 0;
  int warningCount = 0;
  Language formLanguage = Language::English;

  std::string copyPath;  // native path of the report copy
  bool copySaved = false;
  WriteResult copyWrite;   // why the copy was not saved
  bool markDue = false;    // the run was clean and the file had no mark yet
  bool markSaved = false;  // the chosen file itself received the validation mark
  WriteResult markWrite;   // why the mark was not saved; the file is then unchanged
  std::string message;     // the result message shown (cp1251)
  long officeCalls = 0;    // calls the run made inside the office's own process

  Verdict verdict() const { return verdictOf(errorCount, warningCount); }

  template <class Visitor, class Self>
  static void fields(Visitor& v, Self& self) {
    v.choice(self.outcome, RunOutcome::Checked);
    v.choice(self.openFailure, OpenFailure::CannotOpen);
    v.text(self.openDetail);
    v.choice(self.trouble, RunTrouble::Failed);
    v.text(self.troubleDetail);
    v.text(self.reportText);
    v.list(self.findings, [](auto& visitor, auto& finding) { findingFields(visitor, finding); });
    v.number(self.errorCount, 0, wire::kMaxCount);
    v.number(self.warningCount, 0, wire::kMaxCount);
    v.choice(self.formLanguage, Language::Russian);
    v.text(self.copyPath);
    v.flag(self.copySaved);
    writeResultFields(v, self.copyWrite);
    v.flag(self.markDue);
    v.flag(self.markSaved);
    writeResultFields(v, self.markWrite);
    v.text(self.message);
    v.number(self.officeCalls, 0, INT64_MAX);
  }

  std::string encode() const;
  // Refuses anything that is not exactly one encoded RunResult.
  static std::optional<RunResult> decode(std::string_view bytes);

 private:
  template <class Visitor, class W>
  static void writeResultFields(Visitor& v, W& w) {
    v.choice(w.problem, WriteProblem::Other);
    v.text(w.detail);
  }
  template <class Visitor, class F>
  static void findingFields(Visitor& v, F& f) {
    v.choice(f.severity, Severity::Bare);
    v.number(f.entry, 0, wire::kMaxCount);
    v.number(f.section, 0, wire::kMaxCount);
    v.text(f.text);
    // What the office told of a line may be negative when it did not know.
    for (auto* n : {&f.table, &f.row, &f.column, &f.page, &f.line, &f.institution})
      v.number(*n, -wire::kMaxCount, wire::kMaxCount);
    v.choice(f.category, PersonnelCategory::Supporting);
    v.number(f.occurrence, 0, wire::kMaxCount);
    for (auto* t : {&f.cellText, &f.rule, &f.institutionName, &f.caption, &f.basis}) v.text(*t);
    v.real(f.expected);
    v.real(f.found);
  }
};

}  // namespace prodex
