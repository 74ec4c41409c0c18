// Loading and unloading the export library (its load starts every unit of the
// framework, its unload stops them) against an empty C++ library that links
// the same dependencies. This program does not link the framework, so each
// load brings the framework's library in with it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>

namespace {

// The benchmark's time is the load; the unload is timed apart (unload_ms).
void LoadAndUnload(benchmark::State& state, const char* APath) {
  int unloaded = 0;
  double unloadSeconds = 0;
  for (auto _ : state) {
    void* handle = dlopen(APath, RTLD_NOW | RTLD_LOCAL);
    state.PauseTiming();
    if (!handle) {
      state.SkipWithError(dlerror());
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    dlclose(handle);
    unloadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Still mapped after the close when the loader could not unload it.
    void* still = dlopen(APath, RTLD_NOW | RTLD_NOLOAD);
    if (still)
      dlclose(still);
    else
      ++unloaded;
    state.ResumeTiming();
  }
  state.counters["unloaded"] = benchmark::Counter(unloaded, benchmark::Counter::kAvgIterations);
  state.counters["unload_ms"] = benchmark::Counter(unloadSeconds * 1000, benchmark::Counter::kAvgIterations);
}

void BM_LoadExportLibrary(benchmark::State& state) { LoadAndUnload(state, MIRVANO_EXPORT_LIBRARY); }
BENCHMARK(BM_LoadExportLibrary)->Unit(benchmark::kMillisecond);

void BM_LoadEmptyLibrary(benchmark::State& state) { LoadAndUnload(state, MIRVANO_EMPTY_LIBRARY); }
BENCHMARK(BM_LoadEmptyLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
