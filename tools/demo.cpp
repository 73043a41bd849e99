// Validates the in-memory sample proposal and prints the report (UTF-8).
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "engine/validate.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/cp1251.h"
#include "word/model/model_word_processor.h"

// Registers the sample under a temporary path in the in-memory word processor and validates it
// there. The report and the run's message are converted from cp1251 to UTF-8 for printing. The
// exit status is 0 only when the run reached Checked, and 2 otherwise.
int main() {
  using namespace prodex;
  const std::string path = (std::filesystem::temp_directory_path() / "prodex-sample.doc").string();
  ModelWordProcessor wp;
  wp.add(path, test::sampleProposal(test::kEnglishForm, path));
  WordSession session;
  session.app = &wp;
  SilentUserInterface ui;
  RunState state;
  const RunResult r = validateProposal(state, session, ui, path);
  std::cout << cp1251ToUtf8(state.reportText) << "\n" << cp1251ToUtf8(r.message) << "\n";
  return r.outcome == RunOutcome::Checked ? 0 : 2;
}
