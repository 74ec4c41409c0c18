// 10,000 customer lookups by number through the customer entity on the
// embedded engine (each a query by example on the default state, as the
// class-level lookups make them), against a plain SQLite program that reads
// the same rows with one prepared statement.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "bench/SqliteExec.h"
#include "data/DbAdaptDBX.h"
#include "data/DictionaryTables_testutil.h"
#include "data/PoolableState.h"
#include "entities/CustomerFX.h"
#include "framework/FrameworkUnits.h"

namespace {

using namespace mirvano;
using namespace mirvano::bench;

constexpr int kCustomers = 10000;

// The database: the dictionary's Customer table with customers 1 to 10,000.
const std::string& Database() {
  static const std::string path = [] {
    const std::string file = std::string(MIRVANO_BINARY_DIR) + "/customer_bench.db";
    std::remove(file.c_str());
    {
      testing::TDictionaryTables tables(file);
      tables.Create({"Customer"});
      tables.Seed("Customer", {"CustomerNumber", "CustomerTypeNumber", "FIRSTNAME", "LASTNAME"},
                  {{1, 1, "Anna", "Kund 1"}});
    }
    // The other rows are copies of the first, in one transaction.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    Exec(db, "BEGIN; CREATE TEMP TABLE Template AS SELECT * FROM Customer;");
    sqlite3_stmt* change = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Template SET CustomerNumber = ?, LASTNAME = ?", -1, &change, nullptr);
    sqlite3_stmt* copy = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Customer SELECT * FROM Template", -1, &copy, nullptr);
    for (int n = 2; n <= kCustomers; ++n) {
      const std::string name = "Kund " + std::to_string(n);
      sqlite3_bind_int(change, 1, n);
      sqlite3_bind_text(change, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(change);
      sqlite3_reset(change);
      sqlite3_step(copy);
      sqlite3_reset(copy);
    }
    sqlite3_finalize(change);
    sqlite3_finalize(copy);
    Exec(db, "COMMIT;");
    sqlite3_close(db);
    return file;
  }();
  return path;
}

// The framework's units and a default state on the embedded database.
class TEntityRun {
 public:
  TEntityRun() : FState(nullptr) {
    Database();
    StartUnits();
    TStringList params;
    params.SetValues("HostName", "(embedded)");
    params.SetValues("Database", Database());
    FState.SetupConnection("Bench", &params, false, DefaultLockTimeOut);
    FState.SetConnected(true);
    FState.SetExplicitDefaults();
    SetDefaultStateSource([this] { return &FState; });
  }
  ~TEntityRun() {
    StopUnits();
    SetDefaultStateSource(nullptr);
  }

 private:
  TMSQLConnection FState;
};

// Each lookup as the class-level operations make it: a temporary entity on
// the default state, the key criterion, open, the names read, freed.
void BM_LookupsThroughTheEntity(benchmark::State& st) {
  TEntityRun run;
  int found = 0;
  for (auto _ : st) {
    for (int n = 1; n <= kCustomers; ++n) {
      String name;
      if (TCustomerFX::GetCustomerFullName(n, name, false)) ++found;
      benchmark::DoNotOptimize(name);
    }
  }
  if (found != static_cast<int>(st.iterations()) * kCustomers) st.SkipWithError("a customer was not found");
  st.counters["lookups"] = kCustomers;
}

// The same lookups on one entity kept for all of them: closed, given the
// next key and opened again.
void BM_LookupsOnOneEntity(benchmark::State& st) {
  TEntityRun run;
  int found = 0;
  {
    TCustomerFX q(nullptr);
    for (auto _ : st) {
      for (int n = 1; n <= kCustomers; ++n) {
        q.Close();
        q.Properties()->SetCustomerNumber(n);
        q.Open();
        if (!q.IsEmpty()) ++found;
        benchmark::DoNotOptimize(q.Properties()->FIRSTNAME() + " " + q.Properties()->LASTNAME());
      }
    }
  }
  if (found != static_cast<int>(st.iterations()) * kCustomers) st.SkipWithError("a customer was not found");
  st.counters["lookups"] = kCustomers;
}

void BM_SameRowsWithOnePreparedStatement(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM Customer WHERE CustomerNumber = ?", -1, &query, nullptr);
  int found = 0;
  for (auto _ : st) {
    for (int n = 1; n <= kCustomers; ++n) {
      sqlite3_bind_int(query, 1, n);
      if (sqlite3_step(query) == SQLITE_ROW) {
        ++found;
        benchmark::DoNotOptimize(sqlite3_column_text(query, 0));
      }
      sqlite3_reset(query);
    }
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  if (found != static_cast<int>(st.iterations()) * kCustomers) st.SkipWithError("a customer was not found");
  st.counters["lookups"] = kCustomers;
}

BENCHMARK(BM_LookupsThroughTheEntity)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LookupsOnOneEntity)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SameRowsWithOnePreparedStatement)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
