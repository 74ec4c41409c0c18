// 100,000 rows of a dictionary table (Waregroups: an integer key and seven
// columns of texts and numbers) fetched into the extended query's client
// dataset on the embedded engine, and 10,000 of them edited there and applied,
// against a plain SQLite program that reads the same rows with one prepared
// statement and writes the same 10,000 updates with one prepared statement in
// one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/ExportLibrary.h"
#include "bench/SqliteExec.h"
#include "data/DataComponents.h"
#include "data/DbAdaptDBX.h"
#include "data/DictionaryTables.h"
#include "data/MirvanoFX.h"
#include "framework/FrameworkUnits.h"

namespace {

using namespace mirvano;
using namespace mirvano::bench;

constexpr int kRows = 100000;
constexpr int kEditEvery = 10;  // 10,000 edited rows
constexpr const char* kTable = "Waregroups";

// The framework's units (the dictionary among them) for the whole run.
void EnsureUnits() {
  static const bool started = [] {
    if (!UnitsStarted()) StartUnits();
    return true;
  }();
  (void)started;
}

// The database: the table as the dictionary makes it, filled with plain
// SQLite once per run.
const std::string& Database() {
  static const std::string path = [] {
    EnsureUnits();
    const std::string file = Folder() + "/client_bench.db";
    std::remove(file.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, EmbeddedCreateTableSql(*MirvanoDef->TableByName(kTable)));
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Waregroups (WareGroupNumber, Text, Payment, SortNumber, Color, WareType, "
                       "LinkDepartments, MarkAsDeleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (int n = 1; n <= kRows; ++n) {
      const std::string text = "Varugrupp " + std::to_string(n);
      sqlite3_bind_int(insert, 1, n);
      sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, n % 3);
      sqlite3_bind_int(insert, 4, n);
      sqlite3_bind_int(insert, 5, (n * 37) % 16777216);
      sqlite3_bind_int(insert, 6, n % 5);
      sqlite3_bind_text(insert, 7, "1,2,3", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 8, "N", -1, SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return file;
  }();
  return path;
}

// A state on the embedded engine over the benchmark's database, as the host
// makes one from its connection settings.
std::unique_ptr<TMSQLConnection> State() {
  auto state = std::make_unique<TMSQLConnection>(nullptr);
  TStringList params;
  params.SetValues("HostName", "(embedded)");
  params.SetValues("Database", Database());
  state->SetupConnection("Bench", &params, false, DefaultLockTimeOut);
  state->SetConnected(true);
  state->SetExplicitDefaults();
  return state;
}

std::unique_ptr<TExtQuery> Waregroups(TMSQLConnection* state) {
  auto q = std::make_unique<TExtQuery>(nullptr, state);
  q->SetTableDef(MirvanoDef->TableByName(kTable));
  return q;
}

// A line of /proc/self/status in kB (VmHWM: the peak resident size, VmRSS:
// the resident size now); 0 where there is no such file.
long StatusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

void BM_FetchIntoClient(benchmark::State& st) {
  auto state = State();
  // The peak before the first fetch of the run, and the most the process
  // grew while a client held the rows (the first fetch: later ones reuse
  // the memory the earlier ones freed).
  static const long peakBefore = StatusKb("VmHWM");
  static long heldKb = 0;
  for (auto _ : st) {
    const long rssBefore = StatusKb("VmRSS");
    auto q = Waregroups(state.get());
    TBasicClient* client = q->Client();
    client->Open();
    st.PauseTiming();
    if (client->RecordCount() != kRows) st.SkipWithError("unexpected row count");
    heldKb = std::max(heldKb, StatusKb("VmRSS") - rssBefore);
    q.reset();
    st.ResumeTiming();
  }
  st.counters["rows"] = kRows;
  st.counters["peak_growth_B_per_row"] = (StatusKb("VmHWM") - peakBefore) * 1024.0 / kRows;
  st.counters["held_B_per_row"] = heldKb * 1024.0 / kRows;
}

// Every tenth row's SortNumber changes in the client, then the changes are
// applied; the client is opened outside the timing.
void BM_EditAndApplyInClient(benchmark::State& st) {
  auto state = State();
  int round = 0;
  int failures = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto q = Waregroups(state.get());
    TBasicClient* client = q->Client();
    client->Open();
    ++round;
    st.ResumeTiming();
    TField& sortNumber = client->FieldByName("SortNumber");
    int i = 0;
    for (client->First(); !client->Eof(); client->Next(), ++i) {
      if (i % kEditEvery != 0) continue;
      client->Edit();
      sortNumber.SetAsInteger(round * kRows + i);
      client->Post();
    }
    int errors = 0;
    if (!client->ExtApplyUpdates(errors)) ++failures;
    st.PauseTiming();
    q.reset();
    st.ResumeTiming();
  }
  if (failures > 0) st.SkipWithError("an apply failed");
  st.counters["edited"] = kRows / kEditEvery;
}

void BM_ReadWithOnePreparedStatement(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT WareGroupNumber, Text, Payment, SortNumber, Color, WareType, LinkDepartments, "
                     "MarkAsDeleted FROM Waregroups",
                     -1, &query, nullptr);
  std::int64_t rows = 0;
  for (auto _ : st) {
    while (sqlite3_step(query) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(query, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(query, 1));
      benchmark::DoNotOptimize(sqlite3_column_int(query, 2));
      benchmark::DoNotOptimize(sqlite3_column_int(query, 3));
      benchmark::DoNotOptimize(sqlite3_column_int(query, 4));
      benchmark::DoNotOptimize(sqlite3_column_int(query, 5));
      benchmark::DoNotOptimize(sqlite3_column_text(query, 6));
      benchmark::DoNotOptimize(sqlite3_column_text(query, 7));
      ++rows;
    }
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  if (rows != static_cast<std::int64_t>(st.iterations()) * kRows) st.SkipWithError("unexpected row count");
  st.counters["rows"] = kRows;
}

void BM_UpdateWithOnePreparedStatement(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "UPDATE Waregroups SET SortNumber = ? WHERE WareGroupNumber = ?", -1, &update, nullptr);
  int round = 0;
  int changed = 0;
  for (auto _ : st) {
    ++round;
    Exec(db, "BEGIN");
    for (int i = 0; i < kRows; i += kEditEvery) {
      sqlite3_bind_int(update, 1, -(round * kRows + i));
      sqlite3_bind_int(update, 2, i + 1);
      sqlite3_step(update);
      changed += sqlite3_changes(db);
      sqlite3_reset(update);
    }
    Exec(db, "COMMIT");
  }
  sqlite3_finalize(update);
  sqlite3_close(db);
  if (changed != static_cast<std::int64_t>(st.iterations()) * (kRows / kEditEvery))
    st.SkipWithError("unexpected update count");
  st.counters["edited"] = kRows / kEditEvery;
}

BENCHMARK(BM_FetchIntoClient)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadWithOnePreparedStatement)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditAndApplyInClient)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateWithOnePreparedStatement)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
