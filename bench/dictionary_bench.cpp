// Building the data dictionary at start-up: 317 table definitions with 3,242
// attributes from 3,249 generated rows, and freeing it again at shut-down.
#include <benchmark/benchmark.h>

#include "data/MirvanoFX.h"

namespace {

void BM_BuildMirvanoDef(benchmark::State& state) {
  for (auto _ : state) {
    auto* def = new mirvano::TMirvanoDef(true);
    benchmark::DoNotOptimize(def);
    state.PauseTiming();
    delete def;
    state.ResumeTiming();
  }
  state.counters["tables"] = 317;
  state.counters["attributes"] = 3242;
}
BENCHMARK(BM_BuildMirvanoDef)->Unit(benchmark::kMicrosecond);

void BM_StartUpAndShutDown(benchmark::State& state) {
  for (auto _ : state) {
    mirvano::MirvanoFX::StartUp();
    benchmark::DoNotOptimize(mirvano::MirvanoDef);
    mirvano::MirvanoFX::ShutDown();
  }
}
BENCHMARK(BM_StartUpAndShutDown)->Unit(benchmark::kMicrosecond);

// Finding a definition by name walks the list; the last table is the worst case.
void BM_TableByNameLast(benchmark::State& state) {
  mirvano::MirvanoFX::StartUp();
  for (auto _ : state) benchmark::DoNotOptimize(mirvano::MirvanoDef->TableByName("zipcodes"));
  mirvano::MirvanoFX::ShutDown();
}
BENCHMARK(BM_TableByNameLast);

}  // namespace

BENCHMARK_MAIN();
