// The invoice export: the field tools, whole invoice files written through
// the routines with the item rows from the embedded engine (compared with a
// golden file), and the item query's statement and failures on a scripted
// server.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/DataComponents.h"
#include "data/DbAdaptDBX.h"
#include "data/PoolableState.h"
#include "export/ExportTesting_testutil.h"
#include "export/FinancialExportCompDBX.h"
#include "export/MolnvardeTornsund.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano {
namespace {

using testing::TExportFolderTest;
using testing::TFileSizeLimit;
using testing::TScriptedServer;

// An invoice record as the host fills it.
struct TInvoiceRecord {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(InvoiceVars::Size, 0);
  std::uint8_t* vars = bytes.data();

  TInvoiceRecord& Text(std::size_t offset, const std::string& ansi) {
    WriteShortString(vars, offset, ansi);
    return *this;
  }
  TInvoiceRecord& Int(std::size_t offset, std::int32_t v) {
    std::memcpy(vars + offset, &v, 4);
    return *this;
  }
  TInvoiceRecord& Date(std::size_t offset, TDateTime d) {
    std::memcpy(vars + offset, &d, 8);
    return *this;
  }
  TInvoiceRecord& State(TDbState* state) {
    const THostState h = HostStateOf(state);
    std::memcpy(vars + InvoiceVars::HostState, &h, 4);
    return *this;
  }
  // A customer and invoice head; the bill number selects the item rows.
  TInvoiceRecord& Invoice(std::int32_t billNo, std::int32_t invoiceNo, std::int32_t codeSelector) {
    Int(InvoiceVars::InvoiceBillNo, billNo).Int(InvoiceVars::InvoiceNo, invoiceNo);
    Int(InvoiceVars::BookingNumber, 70000 + billNo).Int(InvoiceVars::DebtorNumber, 4711);
    Int(InvoiceVars::PaymentDays, 30).Date(InvoiceVars::InvoiceDate, EncodeDate(2014, 11, 15));
    Text(InvoiceVars::CustomerName1, "Ann-Britt").Text(InvoiceVars::CustomerName2, "\xC5kesson");
    Text(InvoiceVars::CustomerAddress, "Storgatan 1");
    Text(InvoiceVars::CustomerZipCode, "123 45").Text(InvoiceVars::CustomerCity, "Tornsund");
    Text(InvoiceVars::CustomerExtraText, "Avd 3").Text(InvoiceVars::CustomerNo, "10042");
    Int(InvoiceVars::CodeSelector, codeSelector).Text(InvoiceVars::IdNumber, "500101-1234");
    return *this;
  }
};

const char* const kTransactions = R"(
CREATE TABLE Transactions (
  TransactionNumber INTEGER PRIMARY KEY, InvoiceBillNumber INT, ShowOnBillFlag INT, MovedDeleted INT,
  Payment INT, TextOverWrite VARCHAR(100), VATValue DECIMAL(9,2), PriceOverWrite FLOAT, Pieces INT);
)";

// Item rows: bill 1001 has four rows to write (a 45-character cut, a null
// text and rate, a negative price, a UTF-8 text) and one row for each
// condition that leaves a row out; bill 1002 has only rows left out.
const char* const kItems = R"(
INSERT INTO Transactions VALUES (1, 1001, 1, 0, 0, 'Logi enkelrum, patienthotellet, tre nätter med frukost', 12, 1680.00, 3);
INSERT INTO Transactions VALUES (2, 1001, 1, 0, 0, NULL, NULL, 99.995, 1);
INSERT INTO Transactions VALUES (3, 1001, 1, 0, 0, 'Kreditering', 25, -125.00, -1);
INSERT INTO Transactions VALUES (4, 1001, 1, 0, 3, 'Tidning', 6, 26.50, 2);
INSERT INTO Transactions VALUES (5, 1001, 0, 0, 0, 'not on the bill', 25, 10, 1);
INSERT INTO Transactions VALUES (6, 1001, 1, 1, 0, 'moved', 25, 10, 1);
INSERT INTO Transactions VALUES (7, 1001, 1, 0, 1, 'cash', 25, 10, 1);
INSERT INTO Transactions VALUES (8, 1001, 1, 0, 2, 'card', 25, 10, 1);
INSERT INTO Transactions VALUES (9, 1002, 0, 0, 0, 'hidden', 25, 10, 1);
INSERT INTO Transactions VALUES (10, 9999, 1, 0, 0, 'other bill', 25, 10, 1);
)";

class InvoiceTest : public TExportFolderTest {
 protected:
  void TearDown() override {
    SetDefaultStateSource(nullptr);
    for (auto& s : States) ReleaseHostState(s.get());
    States.clear();
    TExportFolderTest::TearDown();
  }

  std::string FileName() const { return Path("inv/20141115 Invoice export from Mirvano to Molnvarde Tornsund.TXT"); }
  std::string FileBytes() const { return ReadBytes(FileName()); }

  void Open(TInvoiceRecord& r) {
    r.Text(InvoiceVars::ExportFolder, Path("inv")).Date(InvoiceVars::ExportDate, EncodeDate(2014, 11, 15));
    ASSERT_EQ(SetInvoiceVars(&r.vars, 0), 1);
    ASSERT_EQ(OpenInvoiceFile(r.vars), 1);
    ASSERT_EQ(WriteInvoiceHeader(nullptr), 1);
  }
  void Close(TInvoiceRecord& r) {
    ASSERT_EQ(WriteInvoiceFooter(nullptr), 1);
    ASSERT_EQ(CloseInvoiceFile(r.vars), 1);
  }

  TMSQLConnection* Connect(TStringList& params) {
    auto state = std::make_unique<TMSQLConnection>(nullptr);
    state->SetupConnection("Host", &params, false, 2000);
    state->SetConnected(true);
    States.push_back(std::move(state));
    return States.back().get();
  }

  TMSQLConnection* EmbeddedState(const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(Path("hotel.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    TStringList params;
    params.SetValues("HostName", "(embedded)");
    params.SetValues("Database", Path("hotel.db"));
    return Connect(params);
  }

  std::vector<std::unique_ptr<TMSQLConnection>> States;
};

// ---- field tools ----

TEST_F(InvoiceTest, IdNumbersComeOutWithTwelveCharacters) {
  // The pinned clock stands in 2026.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"500101-1234", "195001011234"},  // 50 > 26: last century
      {"250101-1234", "202501011234"},
      {"260101-1234", "202601011234"},  // equal counts as not greater
      {"270101-1234", "192701011234"},
      {" 55 01 01 - 1234 ", "195501011234"},
      {"(556677)-8899/01", "195566778899"},  // what stands after "/" is dropped
      {"19500101-1234", "x95001011234"},  // 12 characters lose their first
      {"0123456789A", "x0123456789A"},    // 11: "2" put in front, then dropped
      {"1234567", "xxxxxx234567"},
      {"", "xxxxxxxxxxxx"},
      {"/123", "xxxxxxxxxxxx"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeIdNumber(c.in), c.out) << c.in;
}

TEST_F(InvoiceTest, PostalCodesVatCodesAndAmounts) {
  const std::pair<const char*, const char*> zips[] = {
      {"123 45", "123 45"}, {"12345", "123 45"}, {"123", "123 "}, {"", ""}, {"  ", ""}, {"1234567", "123 45"}, {"\xC3\x85" "12 3", "\xC3\x85" "12 3"}};
  for (const auto& [in, out] : zips) EXPECT_EQ(FormatPostalCode(in), out) << in;

  for (const auto& [rate, code] : {std::pair{6, 1}, {12, 2}, {25, 3}, {0, 0}, {7, 0}, {-6, 0}})
    EXPECT_EQ(VatCodeForRate(rate), code) << rate;
  EXPECT_EQ(AmountSignChar(0), '0');
  EXPECT_EQ(AmountSignChar(-0.01L), '-');

  const struct {
    std::int32_t rate;
    double price;
    std::int64_t vat;       // ten-thousandths
    std::uint64_t hundredths;
    char sign;
  } amounts[] = {
      {12, 112.00, 120000, 10000, '0'},
      {25, 125.00, 250000, 10000, '0'},
      {6, 106.00, 60000, 10000, '0'},      // 1060000 * 0.056604 = 60000.24
      {12, -112.00, -120000, 10000, '-'},
      {0, 99.995, 0, 10000, '0'},          // 99.995 to two decimals, half to even: 100.00
      {0, 99.985, 0, 9998, '0'},
      {0, 0.00, 0, 0, '0'},
      {0, -0.004, 0, 0, '0'},              // rounds to zero: no minus sign
      {7, 10.00, 6542, 935, '0'},          // share 6.5421, net 9.3458 -> 9.35, code 00
  };
  for (const auto& a : amounts) {
    const Currency price = Currency::FromRaw(static_cast<std::int64_t>(std::llround(a.price * 10000)));
    const TInvoiceItemAmounts r = InvoiceItemAmounts(a.rate, price);
    SCOPED_TRACE(std::to_string(a.rate) + " " + std::to_string(a.price));
    EXPECT_EQ(r.Vat, a.vat);
    EXPECT_EQ(r.Hundredths, a.hundredths);
    EXPECT_EQ(r.Sign, a.sign);
    EXPECT_EQ(r.VatCode, VatCodeForRate(a.rate));
  }
}

// ---- whole files on the embedded engine ----

TEST_F(InvoiceTest, DayFileOnTheHostStateMatchesTheGoldenFile) {
  TMSQLConnection* host = EmbeddedState(std::string(kTransactions) + kItems);
  TInvoiceRecord r;
  r.State(host);
  Open(r);
  // With items; code 620.
  r.Invoice(1001, 1234, 1);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 1);
  // Without items: START, KP, HP, RU and SLUT; code 600 for any selector but 1.
  r.Invoice(1002, 123456789, 2)
      .Text(InvoiceVars::IdNumber, "250101-1234")
      .Text(InvoiceVars::CustomerZipCode, "")
      .Text(InvoiceVars::CustomerName1, std::string(40, 'N'))
      .Int(InvoiceVars::PaymentDays, -15);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 1);
  // The excluded debtor: nothing at all.
  r.Invoice(1001, 99, 0).Int(InvoiceVars::DebtorNumber, 1665600);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 1);
  Close(r);

  EXPECT_EQ(FileBytes(), ReadBytes(std::string(MIRVANO_SOURCE_DIR) + "/export/testdata/invoice_day.TXT"));
  EXPECT_TRUE(LogLines().empty());
  EXPECT_TRUE(host->GetConnected());  // the module leaves the host's state as it was

  // The fields at their positions (counted from 1), as the file format gives them.
  const auto lines = Lines(FileBytes());
  ASSERT_EQ(lines.size(), 14u);
  const auto at = [](const std::string& line, int pos, int len) { return line.substr(pos - 1, len); };
  EXPECT_EQ(lines[0], "START");
  const std::string& kp = lines[1];
  ASSERT_EQ(kp.size(), 201u);
  EXPECT_EQ(at(kp, 3, 12), "195001011234");
  EXPECT_EQ(at(kp, 15, 35), "Ann-Britt \xC5kesson" + std::string(18, ' '));
  EXPECT_EQ(at(kp, 120, 25), "123 45 Tornsund" + std::string(10, ' '));
  EXPECT_EQ(at(kp, 145, 3), "620");
  EXPECT_EQ(at(kp, 175, 27), "KundNr. : 10042" + std::string(12, ' '));
  const std::string& hp = lines[2];
  ASSERT_EQ(hp.size(), 119u);
  EXPECT_EQ(at(hp, 5, 8), "00001234");
  EXPECT_EQ(at(hp, 34, 16), "2014111520141215");  // invoice date and 30 days later
  EXPECT_EQ(at(hp, 50, 30), "Nota Nummer : 1001" + std::string(12, ' '));
  EXPECT_EQ(at(hp, 80, 30), "Bokningsnummer : 71001" + std::string(8, ' '));
  EXPECT_EQ(lines[3].size(), 52u);
  // 1680.00 at 12 %: net 1500.00, code 02; the text cut after 45 characters.
  const std::string& rp = lines[4];
  ASSERT_EQ(rp.size(), 107u);
  EXPECT_EQ(at(rp, 1, 30), "RP620299991666" + std::string(16, ' '));
  EXPECT_EQ(at(rp, 31, 45), "Logi enkelrum, patienthotellet, tre n\xE4tter me");
  EXPECT_EQ(at(rp, 76, 32), "02000000000150000000000000000003");
  // Null text and rate: blanks, code 00, the price to two decimals.
  EXPECT_EQ(at(lines[5], 31, 45), std::string(45, ' '));
  EXPECT_EQ(at(lines[5], 76, 32), "00000000000010000000000000000001");
  // -125.00 at 25 %: net -100.00; the minus sign of the pieces inside the field.
  EXPECT_EQ(at(lines[6], 76, 32), "03-00000000010000-000000000000-1");
  EXPECT_EQ(at(lines[7], 76, 3), "010");
  EXPECT_EQ(lines[8], "SLUT");
  EXPECT_EQ(at(lines[10], 3, 12), "202501011234");
  EXPECT_EQ(at(lines[10], 15, 35), std::string(35, 'N'));
  EXPECT_EQ(at(lines[10], 120, 25), " Tornsund" + std::string(16, ' '));
  EXPECT_EQ(at(lines[10], 145, 3), "600");
  EXPECT_EQ(at(lines[11], 5, 8), "23456789");
  EXPECT_EQ(at(lines[11], 34, 16), "2014111520141031");
  EXPECT_EQ(lines[13], "SLUT");
}

TEST_F(InvoiceTest, WithoutHostStateTheItemsComeFromTheDefaultState) {
  TMSQLConnection* shared = EmbeddedState(std::string(kTransactions) + kItems);
  SetDefaultStateSource([shared] { return shared; });
  TInvoiceRecord r;
  Open(r);
  r.Invoice(1001, 1234, 1);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 1);
  Close(r);
  const auto lines = Lines(FileBytes());
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[8], "SLUT");
}

TEST_F(InvoiceTest, InvoicesThatCannotGetTheirQueryFailWithTheInvoiceLineText) {
  TInvoiceRecord r;
  Open(r);
  // No default state can be had.
  SetDefaultStateSource([]() -> TXState* { throw Exception("TStateCollection.Get: cannot connect"); });
  r.Invoice(1001, 1, 0);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 0);
  // A HostState that stands for no state is not taken for the default state.
  SetDefaultStateSource(nullptr);
  const std::uint32_t stale = 0x7FFFFFF0u;
  std::memcpy(r.vars + InvoiceVars::HostState, &stale, 4);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 0);
  Close(r);
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "- 23:59:07,57\tError \t: Cannot write MolnvardeTornsund Invoice Line. - "
                    "TStateCollection.Get: cannot connect");
  EXPECT_EQ(log[1], "- 23:59:07,57\tError \t: Cannot write MolnvardeTornsund Invoice Line. - Invalid HostState "
                    "(2147483632)");
  // The head records stay; no item records, no "SLUT".
  const auto lines = Lines(FileBytes());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "START");
  EXPECT_EQ(CloseInvoiceFile(r.vars), 0);
  EXPECT_EQ(LogLines().back(),
            "- 23:59:07,57\tError \t: Cannot close MolnvardeTornsund Invoice Export File. - File not open");
}

// ---- the item query on a scripted server ----

class InvoiceQueryTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    TStringList params;
    params.SetValues("HostName", Server.HostName());
    Host = Connect(params);
    Server.ClearCalls();
  }

  static TDbxResult Items(int rows) {
    std::vector<std::vector<TDbxValue>> values;
    for (int i = 0; i < rows; ++i)
      values.push_back({TDbxValue::FromText("Rum " + std::to_string(i)), TDbxValue::FromInt(25),
                        TDbxValue::FromFloat(125.0), TDbxValue::FromInt(i + 1)});
    // Column names in other cases than the statement's.
    return TScriptedServer::Table({{"TEXTOVERWRITE", ftString},
                                   {"vatvalue", ftInteger},
                                   {"PriceOverwrite", ftFloat},
                                   {"pieces", ftInteger}},
                                  std::move(values));
  }

  std::vector<TScriptedServer::TCall> ItemCalls() const {
    std::vector<TScriptedServer::TCall> out;
    for (const auto& c : Server.Calls())
      if (c.Sql.find("Transactions") != std::string::npos) out.push_back(c);
    return out;
  }

  TScriptedServer Server{"(invoice-scripted)"};
  TMSQLConnection* Host = nullptr;
};

TEST_F(InvoiceQueryTest, TheItemStatementRunsOnTheHostStateWithTheBillNumber) {
  Server.On("Transactions", Items(2));
  TInvoiceRecord r;
  r.State(Host);
  Open(r);
  r.Invoice(4242, 1, 0);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 1);
  Close(r);
  const auto calls = ItemCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Sql,
            "SELECT * FROM Transactions WITH ( NOLOCK )\r\n WHERE ( InvoiceBillNumber = ?\r\n AND ( ShowOnBillFlag "
            "= 1 )\r\n AND ( MovedDeleted = 0 )\r\n AND ( Payment NOT IN (1, 2)))\r\n");
  EXPECT_EQ(calls[0].Params, std::vector<TDbxValue>{TDbxValue::FromInt(4242)});
  EXPECT_EQ(calls[0].Connection, 1);
  EXPECT_EQ(Server.Connects(), 1);  // no connection of the module's own
  const auto lines = Lines(FileBytes());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4].substr(75), "03000000000010000000000000000001");
  EXPECT_TRUE(Host->GetConnected());
}

TEST_F(InvoiceQueryTest, ItemFailuresAreLoggedAndLeaveTheBlockWithoutItsEnd) {
  struct {
    const char* what;
    std::function<void()> script;
    std::string logged;
  } cases[] = {
      {"query cannot be opened", [&] { Server.Fail("Transactions", "Invalid object name 'Transactions'.", "42S02", 208); },
       "Invalid object name 'Transactions'."},
      {"a column missing",
       [&] {
         Server.On("Transactions", TScriptedServer::Table({{"TextOverWrite", ftString}, {"VATValue", ftInteger},
                                                           {"PriceOverWrite", ftFloat}},
                                                          {{TDbxValue::FromText("x"), TDbxValue::FromInt(6),
                                                            TDbxValue::FromFloat(1.0)}}));
       },
       "Field 'Pieces' not found"},
      {"lock time-out", [&] { Server.Fail("Transactions", "Lock request time out period exceeded.", "HYT00", 1222); },
       "Lock request time out period exceeded."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.script();
    TInvoiceRecord r;
    r.State(Host);
    Open(r);
    r.Invoice(1, 1, 0);
    EXPECT_EQ(WriteInvoiceLine(r.vars), 0);
    Close(r);
    const auto lines = Lines(FileBytes());
    ASSERT_EQ(lines.size(), 4u);  // START, KP, HP, RU
    EXPECT_EQ(lines[3].substr(0, 2), "RU");
    const auto log = LogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("- 23:59:07,57\tError \t: Cannot write MolnvardeTornsund Invoice Itemized Line. - ", 0), 0u)
        << log[0];
    EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
    EXPECT_TRUE(Host->GetConnected());
  }
}

TEST_F(InvoiceQueryTest, TheNextInvoiceGoesThroughAfterALockTimeOut) {
  Server.On("Transactions", Items(1));
  Server.Fail("Transactions", "Lock request time out period exceeded.", "HYT00", 1222, 1);
  TInvoiceRecord r;
  r.State(Host);
  Open(r);
  r.Invoice(1, 1, 0);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 0);
  r.Invoice(2, 2, 0);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 1);
  Close(r);
  const auto lines = Lines(FileBytes());
  ASSERT_EQ(lines.size(), 4u + 6u);
  EXPECT_EQ(lines[4], "START");
  EXPECT_EQ(lines[9], "SLUT");
  EXPECT_EQ(ItemCalls().size(), 2u);
  EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(InvoiceQueryTest, ALostConnectionThatTheHostStateMayNotReopenFailsTheInvoiceOnly) {
  Server.On("Transactions", Items(1));
  // A network failure that the connection survived: the query runs again on it.
  Server.Fail("Transactions", "[FreeTDS] General network error", "08S01", 11, 1);
  TInvoiceRecord r;
  r.State(Host);
  Open(r);

  r.Invoice(1, 1, 0);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 1);
  EXPECT_EQ(Server.Connects(), 1);
  // A connection that is really lost: the host's state refuses to reconnect.
  Server.BreakConnections();
  r.Invoice(2, 2, 0);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 0);
  Close(r);
  // The state opened a new connection and, not being allowed to keep it,
  // closed it again: the host finds its state closed, as before the call it
  // found its connection lost.
  EXPECT_EQ(Server.Connects(), 2);
  EXPECT_EQ(Server.OpenConnections(), 0);
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Cannot write MolnvardeTornsund Invoice Itemized Line. - TExtQuery.SetActive: (After recovery "
                        "attempt)"),
            std::string::npos)
      << log[0];
}

TEST_F(InvoiceQueryTest, AWriteFailureAmongTheItemsEndsTheBlock) {
  // A long file name leaves the smallest buffer; the file cannot take a byte.
  const std::string link = Path(std::string(255, 'f'));
  std::filesystem::create_symlink("/dev/full", link);
  Server.On("Transactions", Items(5));
  TInvoiceRecord r;
  r.State(Host);
  r.Invoice(1, 1, 0);
  TFileState file(r.vars + InvoiceVars::InvoiceFile);
  file.Rewrite(link);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 0);
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Cannot write MolnvardeTornsund Invoice Line. - Cannot write to file"), std::string::npos)
      << log[0];
  EXPECT_TRUE(ItemCalls().empty());  // the head failed before the items

  // With a larger buffer the head fits and an item record fails.
  const std::string shortLink = Path("full");
  std::filesystem::create_symlink("/dev/full", shortLink);
  file.Rewrite(shortLink);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 0);
  ASSERT_EQ(LogLines().size(), 2u);
  EXPECT_NE(LogLines()[1].find("Cannot write MolnvardeTornsund Invoice Itemized Line. - Cannot write to file"),
            std::string::npos)
      << LogLines()[1];
  EXPECT_EQ(ItemCalls().size(), 1u);
  EXPECT_THROW(file.Close(), EExportFileError);  // the failed write sticks
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(InvoiceQueryTest, AFailedWriteSticksUntilTheClose) {
  Server.On("Transactions", Items(5));
  TInvoiceRecord r;
  r.State(Host);
  Open(r);
  int written = 0;
  {
    TFileSizeLimit limit(1500);
    for (; written < 10; ++written) {
      r.Invoice(written + 1, written + 1, 0);
      if (WriteInvoiceLine(r.vars) == 0) break;
    }
  }
  ASSERT_LT(written, 10);
  // The disk has room again; the file keeps failing.
  r.Invoice(99, 99, 0);
  EXPECT_EQ(WriteInvoiceLine(r.vars), 0);
  EXPECT_EQ(WriteInvoiceFooter(nullptr), 1);
  EXPECT_EQ(CloseInvoiceFile(r.vars), 0);
  EXPECT_FALSE(TFileState(r.vars + InvoiceVars::InvoiceFile).IsOpen());
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find(" - Cannot write to file \"" + FileName() + "\". File too large"), std::string::npos) << log[0];
  const std::string earlier = "An earlier write to file \"" + FileName() + "\" failed. File too large";
  EXPECT_EQ(log[1], "- 23:59:07,57\tError \t: Cannot write MolnvardeTornsund Invoice Line. - " + earlier);
  EXPECT_EQ(log[2], "- 23:59:07,57\tError \t: Cannot close MolnvardeTornsund Invoice Export File. - " + earlier);
  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.size(), 1500u);
  EXPECT_EQ(bytes.find("Nota Nummer : 99"), std::string::npos);
}

}  // namespace
}  // namespace mirvano
