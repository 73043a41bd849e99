// Cost of the line walk: a whole run with quiet section checks over a
// proposal of about 1,000 laid-out lines and 40 tables, on the in-memory
// document (opening copies the document; the copy is not written).
#include <benchmark/benchmark.h>

#include "engine/line_walk.h"
#include "engine/validate.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/model/model_word_processor.h"

namespace {

using namespace prodex;

ModelDocument largeProposal() {
  ModelDocument doc = test::sampleProposal(test::kEnglishForm, "/tmp/bench-walk.doc");
  doc.setCellText(1, 1, 3, "2026");  // already marked: the original is not saved
  const int tasks = doc.findParagraph("4. Scope of Activities") + 1;
  for (int i = 0; doc.tableCount() < 40; ++i) {
    doc.blocks().insert(doc.blocks().begin() + tasks, doc.blocks()[tasks]);
    doc.insertParagraph(tasks + 1, "");
  }
  const int intro = doc.findParagraph("1. Introduction and Overview") + 1;
  while (doc.lineCount() < 1000)
    doc.insertParagraph(intro, "Soil samples are taken at fixed depths along each transect and sealed at once.");
  doc.failSaveAs(true);
  return doc;
}

void BM_LineWalk(benchmark::State& state) {
  const ModelDocument doc = largeProposal();
  SilentUserInterface ui;
  RunState st;
  for (auto _ : state) {
    state.PauseTiming();
    ModelDocument copy = doc;
    copy.lineCount();  // the word processor has laid the document out before the walk
    st = RunState{};
    RunContext run{st, copy, ui};
    Walk w;
    w.pageCount = copy.pageCount();
    copy.cursorToDocumentStart();
    copy.splitTableAtCursor();  // as the run does when the title table opens the document
    state.ResumeTiming();
    lineWalk(run, w);
    benchmark::DoNotOptimize(st.outline.tablesSeen);
  }
  ModelDocument probe = doc;
  state.counters["lines"] = probe.lineCount();
  state.counters["tables"] = probe.tableCount();
  state.counters["tablesSeen"] = st.outline.tablesSeen;
}
BENCHMARK(BM_LineWalk)->Unit(benchmark::kMicrosecond);

void BM_WholeRunQuietChecks(benchmark::State& state) {
  const ModelDocument doc = largeProposal();
  auto schedule = stageFourSchedule();
  for (auto& e : schedule) e.check = [](CheckContext&, const TableCall&) { return Reached::Nothing; };
  ModelWordProcessor wp;
  wp.add(doc.path(), doc);
  SilentUserInterface ui;
  RunState st;
  for (auto _ : state) {
    WordSession session;
    session.app = &wp;
    validateProposal(st, session, ui, doc.path(), &schedule);
    benchmark::DoNotOptimize(st.report.errorCount);
  }
}
BENCHMARK(BM_WholeRunQuietChecks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
