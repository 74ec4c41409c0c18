// The settings: a million reads of cached settings through the typed facade
// against a hash-map lookup of the same keys, the start-up check of the
// settings table on the full table, and a start and stop of the framework's
// units.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "ExportLibrary.h"
#include "data/DictionaryTables_testutil.h"
#include "data/PoolableState.h"
#include "entities/HotelSetupKL.h"
#include "entities/HotelSetupTX.h"
#include "framework/FrameworkUnits.h"
#include "platform/os/FileSystem.h"

namespace {

using namespace mirvano;

constexpr int Reads = 1000000;
constexpr int Keys = 100;

// The first 100 global settings of kind Boolean or Integer.
std::vector<TSetting> ChosenSettings() {
  std::vector<TSetting> chosen;
  for (int i = 0; i < SettingCount && static_cast<int>(chosen.size()) < Keys; ++i)
    if (Setting[i].Kind == skBoolean || Setting[i].Kind == skInteger) chosen.push_back(static_cast<TSetting>(i));
  return chosen;
}

// The settings tables on the embedded engine, the units started and the
// state collection opened on them.
struct TSettingsTables {
  TSettingsTables() {
    const std::string folder = bench::Folder() + "/settings";
    ForceDirectories(folder);
    std::filesystem::remove(folder + "/hotel.db");
    {
      testing::TDictionaryTables tables(folder + "/hotel.db");
      tables.Create({"HotelSetup", "HotelSetupValue", "HotelSetupValueXTab", "HotelSetupLog",
                     "HotelSetup_DefaultValues", "LogMirvano", "System", "Personel", "Customer"});
    }
    std::ofstream(folder + "/UserId.Sys") << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    StartUnits();
    StateCollection()->Init(ptNormal, folder + "/UserId.Sys", "");
  }
  ~TSettingsTables() { StopUnits(); }
};

void BM_CachedReadsThroughTX(benchmark::State& state) {
  TSettingsTables tables;
  const std::vector<TSetting> chosen = ChosenSettings();
  // The first read of each setting fills its one-value cache from the tables.
  for (TSetting s : chosen)
    Setting[s].Kind == skBoolean ? (void)THotelSetupTX::SettingBool(s, 0, {})
                                 : (void)THotelSetupTX::SettingInt(s, 0);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0, k = 0; i < Reads; ++i, k = k + 1 == Keys ? 0 : k + 1) {
      const TSetting s = chosen[k];
      sum += Setting[s].Kind == skBoolean ? THotelSetupTX::SettingBool(s, 0, {}) : THotelSetupTX::SettingInt(s, 0);
    }
    benchmark::DoNotOptimize(sum);
  }
  int cached = 0;
  for (TSetting s : chosen) cached += Setting[s].Loaded == 0;
  state.counters["cached"] = cached;
}
BENCHMARK(BM_CachedReadsThroughTX)->Unit(benchmark::kMillisecond);

// The same keys and texts in a hash map, each read converted to its kind.
void BM_HashMapReads(benchmark::State& state) {
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::string> map;
  std::vector<bool> isBool;
  {
    TSettingsTables tables;
    for (TSetting s : ChosenSettings()) {
      keys.push_back(Setting[s].SearchKey);
      isBool.push_back(Setting[s].Kind == skBoolean);
      map[Setting[s].SearchKey] = THotelSetupTX::Setting(s, 0, {});
    }
  }
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0, k = 0; i < Reads; ++i, k = k + 1 == Keys ? 0 : k + 1) {
      const std::string& value = map.find(keys[k])->second;
      sum += isBool[k] ? value == "1" : static_cast<int>(value.size());
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HashMapReads)->Unit(benchmark::kMillisecond);

// The start-up check over a copy of the full settings table.
void BM_CheckAndCompleteSettings(benchmark::State& state) {
  StartUnits();
  std::vector<TSettingRecord> table(Setting, Setting + SettingCount);
  StopUnits();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TSettingRecord> copy = table;
    state.ResumeTiming();
    HotelSetupKL::CheckAndCompleteSettings(copy);
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["settings"] = SettingCount;
}
BENCHMARK(BM_CheckAndCompleteSettings)->Unit(benchmark::kMicrosecond);

// The framework's units started and stopped, as the library's load and
// unload do, against an empty list through the same routines.
void BM_StartAndStopUnits(benchmark::State& state) {
  for (auto _ : state) {
    StartUnits();
    StopUnits();
  }
  state.counters["units"] = static_cast<double>(FrameworkUnits().size());
}
BENCHMARK(BM_StartAndStopUnits)->Unit(benchmark::kMicrosecond);

void BM_StartAndStopEmptyList(benchmark::State& state) {
  const std::vector<TUnitEntry> none;
  for (auto _ : state) {
    StartUnitList(none);
    StopUnitList(none);
  }
}
BENCHMARK(BM_StartAndStopEmptyList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
