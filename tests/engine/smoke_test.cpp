/*
 * Runs a full validation of the English sample through the model word processor, prints the report
 * and expects the run to end as checked.
 */
#include <gtest/gtest.h>

#include "engine/validate.h"
#include "tests/fixtures/recording_ui.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/cp1251.h"
#include "word/model/model_word_processor.h"

namespace prodex::test {

TEST(Smoke, SampleRuns) {
  ModelWordProcessor wp;
  wp.add("/tmp/sample.doc", sampleProposal(kEnglishForm, "/tmp/sample.doc"));
  WordSession session;
  session.app = &wp;
  RecordingUi ui;
  RunState st;
  const RunResult r = validateProposal(st, session, ui, "/tmp/sample.doc");
  std::cout << cp1251ToUtf8(st.reportText) << "\n";
  EXPECT_EQ(r.outcome, RunOutcome::Checked);
}

}  // namespace prodex::test
