// Cost of one whole validation of the complete sample proposal (both parts,
// every section check) on the in-memory document: opening (a copy of the
// registered document), the line walk, the four stages, the report and the
// saving of the copy.
#include <benchmark/benchmark.h>

#include "engine/validate.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/model/model_word_processor.h"

namespace {

using namespace prodex;

void BM_WholeValidation(benchmark::State& state) {
  const int form = static_cast<int>(state.range(0));
  const std::string path = "/tmp/bench-validation.doc";
  ModelWordProcessor wp;
  wp.add(path, test::sampleProposal(form, path));
  WordSession session;
  session.app = &wp;
  SilentUserInterface ui;
  RunState st;
  for (auto _ : state) {
    const RunResult r = validateProposal(st, session, ui, path);
    benchmark::DoNotOptimize(r.outcome);
  }
  if (st.errorCount != 0 || st.warningCount != 0) state.SkipWithError("the sample did not validate cleanly");
  state.counters["findings"] = static_cast<double>(st.findings.size());
}
BENCHMARK(BM_WholeValidation)->Arg(test::kEnglishForm)->Arg(test::kRussianForm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
