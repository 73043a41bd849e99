// Cost of one whole validation of the complete sample proposal (both parts,
// every section check) on the in-memory document: opening (a copy of the
// registered document), the line walk, the four stages, the report and the
// saving of the copy and of the validation mark (two small files). The
// counter checks_us is the part spent in the section checks of stage 4.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/validate.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/model/model_word_processor.h"

namespace {

using namespace prodex;

void BM_WholeValidation(benchmark::State& state) {
  // The benchmark's argument: 0 the English form, 1 the Russian.
  const Language form = state.range(0) == 1 ? test::kRussianForm : test::kEnglishForm;
  // The two saved files go to memory where the system has it, so the figure
  // is the validation's and not the disk's.
  const std::filesystem::path dir =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  const std::string path = (dir / "prodex-bench-validation.doc").string();
  ModelWordProcessor wp;
  wp.add(path, test::sampleProposal(form, path));
  WordSession session;
  session.app = &wp;
  SilentUserInterface ui;
  RunState st;
  // The same schedule, each section check timed: the share of stage 4.
  double checkSeconds = 0;
  std::vector<ScheduleEntry> timed = stageFourSchedule();
  for (ScheduleEntry& e : timed) {
    e.check = [check = e.check, &checkSeconds](CheckContext& run, const TableCall& call) {
      const auto start = std::chrono::steady_clock::now();
      const Reached reached = check(run, call);
      checkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return reached;
    };
  }
  for (auto _ : state) {
    const RunResult r = validateProposal(st, session, ui, path, &timed);
    benchmark::DoNotOptimize(r.outcome);
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  std::filesystem::remove(copyPathFor(path, "_ready.doc"), ignored);
  if (st.report.errorCount != 0 || st.report.warningCount != 0)
    state.SkipWithError("the sample did not validate cleanly");
  state.counters["findings"] = static_cast<double>(st.report.findings.size());
  state.counters["checks_us"] = benchmark::Counter(checkSeconds * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeValidation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
