// Unpacking speed on the largest embedded document, in bytes of document
// produced per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "embedded/packed_documents.h"
#include "embedded/packing.h"

namespace {

std::string largestPacked() {
  // Stays empty when none of the six strings unpacks, which the benchmarks below report as an
  // error.
  std::string best;
  std::size_t bestSize = 0;
  for (auto accessor :
       {prodex::packedTemplateEnglish, prodex::packedTemplateRussian, prodex::packedPreparationEnglish,
        prodex::packedPreparationRussian, prodex::packedFormattingEnglish, prodex::packedFormattingRussian}) {
    std::string packed = accessor();
    // unpackDocument works in place, so a copy is unpacked and the packed form kept.
    std::string document = packed;
    // With ">=", a tie in unpacked size goes to the later string.
    if (prodex::unpackDocument(document) && document.size() >= bestSize) {
      bestSize = document.size();
      best = std::move(packed);
    }
  }
  return best;
}

// As the commands call it: a fresh copy of the packed string, unpacked in place.
void BM_unpackDocument(benchmark::State& state) {
  const std::string packed = largestPacked();
  std::string document = packed;
  // Skipping before the loop means no iteration is timed.
  if (!prodex::unpackDocument(document)) state.SkipWithError("not a packed document");
  for (auto _ : state) {
    // Each iteration needs its own copy, because unpacking overwrites the string.
    std::string bytes = packed;
    benchmark::DoNotOptimize(prodex::unpackDocument(bytes));
    benchmark::DoNotOptimize(bytes.data());
  }
  // The rate counts unpacked document bytes, not packed input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
  state.counters["packed_bytes"] = static_cast<double>(packed.size());
  state.counters["document_bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_unpackDocument);

// The loop alone, buffers set up once.
void BM_unpackLoop(benchmark::State& state) {
  const std::string packed = largestPacked();
  if (packed.size() < prodex::kPackedPrefixSize) {
    state.SkipWithError("not a packed document");
    return;
  }
  const auto* in = reinterpret_cast<const unsigned char*>(packed.data());
  // Allows up to 8 output bytes for each packed byte after the prefix.
  const std::size_t capacity = 8 * (packed.size() - prodex::kPackedPrefixSize);
  auto out = std::make_unique<unsigned char[]>(capacity);
  // The output buffer and the 65536-byte table are allocated once, so only unpackInto is timed.
  auto table = std::make_unique<unsigned char[]>(65536);
  std::size_t n = 0;
  for (auto _ : state) {
    n = prodex::unpackInto(in, packed.size(), out.get(), table.get());
    benchmark::DoNotOptimize(out.get());
  }
  // Uses n from the last iteration as the size of every one.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_unpackLoop);

}  // namespace

BENCHMARK_MAIN();
