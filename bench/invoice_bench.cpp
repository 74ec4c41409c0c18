// 10,000 invoices with five item rows each, written through the exported
// routines of the built library (loaded by path, as the host does) with the
// item rows read on the host's connection state from the embedded engine,
// against a plain SQLite program that reads the same rows with one prepared
// statement and formats nothing.
#include <benchmark/benchmark.h>

#include "bench/ExportLibrary.h"
#include "bench/SqliteExec.h"
#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/DbAdaptDBX.h"
#include "data/PoolableState.h"
#include "export/MolnvardeTornsund.h"
#include "platform/os/FileSystem.h"
#include "platform/rtl/DateUtils.h"

namespace {

using namespace mirvano;

// The bills run from kFirstBill to kFirstBill + kInvoices - 1, that is, 100000 to 109999.
constexpr int kInvoices = 10000;
constexpr int kItemsPerInvoice = 5;
constexpr int kFirstBill = 100000;

using namespace mirvano::bench;

// The database: five rows on the invoice for each bill and, for every
// fifth bill, one row that the conditions leave out.
const std::string& Database() {
  // The database is built on the first call in the process; every earlier file is removed first,
  // so each run starts from the same rows.
  static const std::string path = [] {
    const std::string file = Folder() + "/invoice_bench.db";
    std::remove(file.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // The index on InvoiceBillNumber serves the per-bill queries. BEGIN opens the single
    // transaction in which all inserts run.
    Exec(db,
         "CREATE TABLE Transactions (TransactionNumber INTEGER PRIMARY KEY, InvoiceBillNumber INT, "
         "ShowOnBillFlag INT, MovedDeleted INT, Payment INT, TextOverWrite VARCHAR(100), VATValue DECIMAL(9,2), "
         "PriceOverWrite FLOAT, Pieces INT);"
         "CREATE INDEX TransactionsBill ON Transactions (InvoiceBillNumber);"
         "BEGIN;");
    sqlite3_stmt* insert = nullptr;
    // A NULL key lets SQLite number the rows. MovedDeleted and Payment are always 0, so only
    // ShowOnBillFlag decides which rows the item query returns.
    sqlite3_prepare_v2(db, "INSERT INTO Transactions VALUES (NULL, ?, ?, 0, 0, ?, ?, ?, ?)", -1, &insert, nullptr);
    const char* texts[] = {"Logi enkelrum", "Frukost", "Tidning", "Middag", "Parkering"};
    const int rates[] = {12, 12, 6, 25, 25};
    for (int bill = kFirstBill; bill < kFirstBill + kInvoices; ++bill) {
      // Bills divisible by 5 get a sixth row whose flag is 0. That makes 10,000 × 5 + 2,000 =
      // 52,000 rows, of which 50,000 qualify.
      for (int i = 0; i < kItemsPerInvoice + (bill % 5 == 0 ? 1 : 0); ++i) {
        sqlite3_bind_int(insert, 1, bill);
        sqlite3_bind_int(insert, 2, i < kItemsPerInvoice ? 1 : 0);
        sqlite3_bind_text(insert, 3, texts[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, rates[i % 5]);
        // For example, bill 100000 gives 100000 % 997 = 300, so its prices are 310.00, 310.25,
        // 310.50 and so on.
        sqlite3_bind_double(insert, 5, 10.0 + (bill % 997) + i * 0.25);
        sqlite3_bind_int(insert, 6, 1 + i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT;");
    sqlite3_close(db);
    return file;
  }();
  return path;
}

// Stores s as a length byte and its bytes, with no terminator; the field must hold 1 + s.size()
// bytes.
void PutString(std::uint8_t* r, std::size_t offset, const std::string& s) {
  r[offset] = static_cast<std::uint8_t>(s.size());
  std::memcpy(r + offset + 1, s.data(), s.size());
}

void BM_InvoicesThroughTheLibrary(benchmark::State& st) {
  const TLibrary& lib = Library();
  if (lib.handle == nullptr) {
    st.SkipWithError("cannot load the export library");
    return;
  }
  // The host's connection is opened on the embedded engine, and its handle goes into the record so
  // that the library reads the items through this state.
  TMSQLConnection host(nullptr);
  TStringList params;
  params.SetValues("HostName", "(embedded)");
  params.SetValues("Database", Database());
  host.SetupConnection("Bench", &params, false, DefaultLockTimeOut);
  host.SetConnected(true);
  host.SetExplicitDefaults();
  const THostState handle = HostStateOf(&host);

  // All fields except the bill numbers are filled once. The loop below changes only InvoiceBillNo
  // and InvoiceNo.
  std::vector<std::uint8_t> record(InvoiceVars::Size, 0);
  std::uint8_t* vars = record.data();
  PutString(vars, InvoiceVars::ExportFolder, Folder());
  const TDateTime date = EncodeDate(2026, 11, 15);
  std::memcpy(vars + InvoiceVars::ExportDate, &date, 8);
  std::memcpy(vars + InvoiceVars::InvoiceDate, &date, 8);
  std::memcpy(vars + InvoiceVars::HostState, &handle, 4);
  PutString(vars, InvoiceVars::CustomerName1, "Ann-Britt");
  PutString(vars, InvoiceVars::CustomerName2, "Akesson");
  PutString(vars, InvoiceVars::CustomerAddress, "Storgatan 1");
  PutString(vars, InvoiceVars::CustomerZipCode, "123 45");
  PutString(vars, InvoiceVars::CustomerCity, "Tornsund");
  PutString(vars, InvoiceVars::CustomerNo, "10042");
  PutString(vars, InvoiceVars::IdNumber, "500101-1234");
  const std::int32_t paymentDays = 30;
  std::memcpy(vars + InvoiceVars::PaymentDays, &paymentDays, 4);

  // The names are looked up on each call of the benchmark, unlike the static lookups in the
  // bookkeeping benchmark.
  const auto set = lib.Routine<TSetRoutine>("SetInvoiceVars");
  const auto open = lib.Routine<TRecordRoutine>("OpenInvoiceFile");
  const auto write = lib.Routine<TRecordRoutine>("WriteInvoiceLine");
  const auto close = lib.Routine<TRecordRoutine>("CloseInvoiceFile");
  int failures = 0;
  // Each iteration sets, opens, writes 10,000 invoices and closes, so every run produces a
  // complete file.
  for (auto _ : st) {
    set(&vars, 0);
    open(vars);
    for (std::int32_t bill = kFirstBill; bill < kFirstBill + kInvoices; ++bill) {
      std::memcpy(vars + InvoiceVars::InvoiceBillNo, &bill, 4);
      std::memcpy(vars + InvoiceVars::InvoiceNo, &bill, 4);
      if (write(vars) != 1) ++failures;
    }
    close(vars);
  }
  // The host state is released only after the last iteration, because every write uses it.
  ReleaseHostState(&host);
  if (failures > 0) st.SkipWithError("an invoice failed (see the daily log)");
  st.counters["invoices"] = kInvoices;
  st.counters["rows"] = kInvoices * kItemsPerInvoice;
}

// The statement that reads one invoice's items.
constexpr const char* kInvoiceItemsSql =
    "SELECT * FROM Transactions WHERE ( InvoiceBillNumber = ? AND ( ShowOnBillFlag = 1 ) "
    "AND ( MovedDeleted = 0 ) AND ( Payment NOT IN (1, 2)))";

// Steps through the items of `bill` with the prepared `query`, reading the
// columns an invoice prints; answers how many rows there were.
std::int64_t ReadInvoiceItems(sqlite3_stmt* query, int bill) {
  // The loop ends on anything but SQLITE_ROW, including an error, which then shows up as a
  // shortfall in the row count. The caller must reset or finalize the statement afterwards.
  std::int64_t rows = 0;
  sqlite3_bind_int(query, 1, bill);
  while (sqlite3_step(query) == SQLITE_ROW) {
    // Columns 5 to 8 are TextOverWrite, VATValue, PriceOverWrite and Pieces, in the table's
    // declared order.
    benchmark::DoNotOptimize(sqlite3_column_text(query, 5));
    benchmark::DoNotOptimize(sqlite3_column_int(query, 6));
    benchmark::DoNotOptimize(sqlite3_column_double(query, 7));
    benchmark::DoNotOptimize(sqlite3_column_int(query, 8));
    ++rows;
  }
  return rows;
}

void BM_SameRowsWithOnePreparedStatement(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* query = nullptr;
  // Prepared once, the statement is reused for every bill.
  sqlite3_prepare_v2(db, kInvoiceItemsSql, -1, &query, nullptr);
  std::int64_t rows = 0;
  for (auto _ : st) {
    for (int bill = kFirstBill; bill < kFirstBill + kInvoices; ++bill) {
      rows += ReadInvoiceItems(query, bill);
      // The reset is needed before the next bind and step. The new bind replaces the old value.
      sqlite3_reset(query);
    }
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  // Each iteration must read exactly 10,000 × 5 = 50,000 rows. A higher count would mean that the
  // flag-0 rows had been included.
  if (rows != static_cast<std::int64_t>(st.iterations()) * kInvoices * kItemsPerInvoice)
    st.SkipWithError("unexpected row count");
  st.counters["invoices"] = kInvoices;
  st.counters["rows"] = kInvoices * kItemsPerInvoice;
}

// The same rows with the statement prepared anew for each invoice, as each
// invoice's query must be: the share of the ratio that preparing costs.
void BM_SameRowsPreparedPerInvoice(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::int64_t rows = 0;
  for (auto _ : st) {
    for (int bill = kFirstBill; bill < kFirstBill + kInvoices; ++bill) {
      sqlite3_stmt* query = nullptr;
      // Preparing and finalizing per bill is the only difference from the benchmark above, so the
      // difference in time is the cost of preparing.
      sqlite3_prepare_v2(db, kInvoiceItemsSql, -1, &query, nullptr);
      rows += ReadInvoiceItems(query, bill);
      sqlite3_finalize(query);
    }
  }
  sqlite3_close(db);
  if (rows != static_cast<std::int64_t>(st.iterations()) * kInvoices * kItemsPerInvoice)
    st.SkipWithError("unexpected row count");
}

// Five fixed iterations, so that each library run writes a complete file.
BENCHMARK(BM_InvoicesThroughTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameRowsWithOnePreparedStatement)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SameRowsPreparedPerInvoice)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Supplies main, which runs the three benchmarks in one process that shares the database built on
// first use.
BENCHMARK_MAIN();
