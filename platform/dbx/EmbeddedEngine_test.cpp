#include "platform/dbx/EmbeddedEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/SqlConnection.h"
#include "platform/dbx/SqlQuery.h"
#include "platform/dbx/SqlServerDriver.h"

namespace mirvano {
namespace {

using testing::TTempFolder;

class EmbeddedEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Folder.File("hotel.db").c_str(), &db), SQLITE_OK);
    const char* schema =
        "CREATE TABLE Customer (CustomerNumber INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(60),"
        " Balance DECIMAL(19,4), Born DATETIME, Active BIT, Rate FLOAT, Picture BLOB);"
        "INSERT INTO Customer (Name, Balance, Active) VALUES ('Anna', 10.5, 1), ('Bo', NULL, 0);";
    ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  std::unique_ptr<TSQLConnection> Connect() {
    auto c = std::make_unique<TSQLConnection>();
    c->DriverName = SqlServerDriverName;
    c->Params().SetValues("HostName", "(embedded)");
    c->Params().SetValues("Database", "hotel.db");
    c->SetBaseDirectory(Folder.Path());
    c->Open();
    return c;
  }

  static TDbxValue Scalar(TSQLConnection& c, const std::string& sql) {
    TSQLQuery q;
    q.SetSQLConnection(&c);
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0).Data();
  }

  // A statement with a hint of the server's own fails naming the hint; one on
  // a missing table fails too.
  static void ExpectFailuresNameTheirCause(TSQLConnection& c) {
    try {
      c.Execute("SELECT * FROM Customer OPTION (FAST 1)");
      ADD_FAILURE();
    } catch (const TDbxError& e) {
      EXPECT_NE(std::string(e.what()).find("OPTION"), std::string::npos) << e.what();
    }
    EXPECT_THROW(c.Execute("SELECT * FROM NoSuchTable"), TDbxError);
  }

  TTempFolder Folder;
};

TEST_F(EmbeddedEngineTest, ReadsTablesThroughServerStatements) {
  auto c = Connect();
  TSQLQuery q;
  q.SetSQLConnection(c.get());
  q.SQL().Add("/*TCustomerFX.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) ");
  q.SQL().Add("WHERE dbo.Customer.Name=:Name");
  q.ParamByName("Name").SetAsString("Anna");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("customernumber").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("Balance").DataType(), ftBCD);
  EXPECT_EQ(q.FieldByName("Balance").AsCurrencyRaw(), 105000);
  EXPECT_EQ(q.FieldByName("Active").DataType(), ftBoolean);
  EXPECT_TRUE(q.FieldByName("Active").AsBoolean());
  EXPECT_TRUE(q.FieldByName("Born").IsNull());

  EXPECT_EQ(Scalar(*c, "SELECT TOP 1 Name FROM Customer ORDER BY Name DESC").AsText(), "Bo");
  EXPECT_EQ(Scalar(*c, "SELECT ISNULL(Balance, -1) FROM Customer WHERE Name='Bo'").AsInt(), -1);
}

TEST_F(EmbeddedEngineTest, StoresEveryParameterKind) {
  auto c = Connect();
  TSQLQuery ins;
  ins.SetSQLConnection(c.get());
  ins.SQL().Add("INSERT INTO dbo.Customer (Name, Balance, Born, Active, Rate, Picture)");
  ins.SQL().Add("VALUES (:Name, :Balance, :Born, :Active, :Rate, :Picture)");
  const double born = DbxEncodeDateTime({1987, 6, 5, 4, 3, 2, 789});
  ins.ParamByName("Name").SetAsString("Åsa Öberg");
  ins.ParamByName("Balance").SetAsCurrencyRaw(-123456789);  // -12345.6789
  ins.ParamByName("Born").SetAsDateTime(born);
  ins.ParamByName("Active").SetAsBoolean(true);
  ins.ParamByName("Rate").SetAsFloat(0.25);
  ins.ParamByName("Picture").SetAsBytes(std::string("\x00\x01\xff", 3));
  EXPECT_EQ(ins.ExecSQL(), 1);

  EXPECT_EQ(Scalar(*c, "SELECT @@identity").AsInt(), 3);
  TSQLQuery q;
  q.SetSQLConnection(c.get());
  q.SQL().Add("SELECT * FROM Customer WHERE CustomerNumber = 3");
  q.Open();
  EXPECT_EQ(q.FieldByName("Name").AsString(), "Åsa Öberg");
  EXPECT_EQ(q.FieldByName("Balance").AsBCD(), "-12345.6789");
  EXPECT_EQ(q.FieldByName("Balance").AsCurrencyRaw(), -123456789);
  EXPECT_EQ(q.FieldByName("Born").AsSQLTimeStamp(), (TSQLTimeStamp{1987, 6, 5, 4, 3, 2, 789}));
  EXPECT_DOUBLE_EQ(q.FieldByName("Rate").AsFloat(), 0.25);
  EXPECT_EQ(q.FieldByName("Picture").AsBytes(), std::string("\x00\x01\xff", 3));

  // @@rowcount answers the previous statement's count.
  EXPECT_EQ(c->Execute("UPDATE Customer SET Rate = 1 WHERE CustomerNumber < 3"), 2);
  EXPECT_EQ(Scalar(*c, "SELECT @@rowcount").AsInt(), 2);
}

// @@identity: the key of the last insert into a table with an identity
// column, Null after an insert into a table without one, unchanged by other
// statements.
TEST_F(EmbeddedEngineTest, IdentityFollowsTheLastInsert) {
  auto c = Connect();
  c->Execute("CREATE TABLE Note (Code VARCHAR(10) PRIMARY KEY, Body VARCHAR(40))");
  c->Execute("CREATE TABLE Pair (A INTEGER, B INTEGER, PRIMARY KEY (A, B))");
  const struct {
    const char* Sql;
    int64_t Identity;  // 0: Null
  } steps[] = {
      {"SELECT @@identity", 0},
      {"INSERT INTO Customer (Name) VALUES ('Cai')", 3},
      {"UPDATE Customer SET Name = 'Cay' WHERE CustomerNumber = 3", 3},
      {"INSERT INTO Note (Code, Body) VALUES ('A', 'x')", 0},
      {"INSERT INTO Customer (Name) VALUES ('Dan')", 4},
      {"INSERT INTO Pair (A, B) VALUES (1, 2)", 0},
  };
  for (const auto& step : steps) {
    c->Execute(step.Sql);
    const TDbxValue identity = Scalar(*c, "SELECT @@identity");
    if (step.Identity == 0)
      EXPECT_TRUE(identity.IsNull()) << step.Sql << " -> " << identity.AsText();
    else
      EXPECT_EQ(identity.AsInt(), step.Identity) << step.Sql;
  }
}

TEST_F(EmbeddedEngineTest, SessionSettingsAndServerVariables) {
  auto c = Connect();
  auto other = Connect();
  EXPECT_EQ(Scalar(*c, "SELECT @@lock_timeout").AsInt(), -1);
  c->Execute("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
  c->Execute("SET LOCK_TIMEOUT 2000");
  EXPECT_EQ(Scalar(*c, "SELECT @@lock_timeout").AsInt(), 2000);
  EXPECT_EQ(Scalar(*other, "SELECT @@lock_timeout").AsInt(), -1);

  const int64_t spid = Scalar(*c, "SELECT @@spid").AsInt();
  EXPECT_GE(spid, 51);
  EXPECT_NE(Scalar(*other, "SELECT @@spid").AsInt(), spid);

  double now;
  ASSERT_TRUE(DbxTryIsoToDateTime(Scalar(*c, "SELECT getdate()").AsText(), now));
  EXPECT_GT(now, DbxEncodeDateTime({2020, 1, 1, 0, 0, 0, 0}));
}

TEST_F(EmbeddedEngineTest, TransactionsAndSavepoints) {
  auto c = Connect();
  EXPECT_EQ(Scalar(*c, "SELECT @@trancount").AsInt(), 0);
  // A savepoint outside a transaction is skipped by its IF.
  c->Execute("IF (SELECT @@trancount) >= 1 Save Transaction Level0");

  TDBXTransaction* tx = c->BeginTransaction(TDbxIsolation::DirtyRead);
  EXPECT_TRUE(c->InTransaction());
  EXPECT_EQ(Scalar(*c, "SELECT @@trancount").AsInt(), 1);
  c->Execute("INSERT INTO Customer (Name) VALUES ('kept')");
  c->Execute("/*TMDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");
  c->Execute("INSERT INTO Customer (Name) VALUES ('undone')");
  c->Execute(
      "/* TMDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\rSELECT @Version = @@version\r"
      "SELECT @IX =CHARINDEX('2000', @Version)\rIF @IX = 0\rBEGIN\r"
      "  IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction Level0\rEND\r"
      "  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level0");
  EXPECT_EQ(Scalar(*c, "SELECT @@trancount").AsInt(), 1);
  c->CommitFreeAndNil(tx);
  EXPECT_EQ(tx, nullptr);
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(Scalar(*c, "SELECT @@trancount").AsInt(), 0);
  EXPECT_EQ(Scalar(*c, "SELECT COUNT(*) FROM Customer WHERE Name IN ('kept', 'undone')").AsInt(), 1);
  EXPECT_EQ(Scalar(*c, "SELECT Name FROM Customer WHERE CustomerNumber = 3").AsText(), "kept");

  tx = c->BeginTransaction(TDbxIsolation::DirtyRead);
  c->Execute("DELETE FROM Customer");
  c->RollbackFreeAndNil(tx);
  EXPECT_EQ(Scalar(*c, "SELECT COUNT(*) FROM Customer").AsInt(), 3);

  TDBXTransaction* none = nullptr;
  EXPECT_THROW(c->CommitFreeAndNil(none), TDbxError);
  EXPECT_THROW(c->Execute("SAVE TRANSACTION x"), TDbxError);
}

// ROLLBACK TRANSACTION <name>, as the server answers it: the outermost
// BEGIN's name rolls everything back, a savepoint's name (the latest of that
// name) rolls back to it, any other name (a nested BEGIN's, another case)
// fails and leaves the transaction as it was.
TEST_F(EmbeddedEngineTest, RollbackByName) {
  const std::string noName = ". No transaction or savepoint of that name was found.";
  const std::string noBegin = "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.";
  const struct {
    std::vector<std::string> Steps;  // "+x" inserts a customer named x
    std::string Rollback;
    std::string Error;  // "" when the rollback succeeds
    int Native;
    int TranCount;     // afterwards
    std::string Rows;  // the inserted customers seen afterwards
  } cases[] = {
      {{"BEGIN TRANSACTION T1", "+x"}, "ROLLBACK TRANSACTION T1", "", 0, 0, ""},
      {{"BEGIN TRAN T1", "+x", "BEGIN TRAN T2", "+y", "SAVE TRAN S1", "+z"}, "ROLLBACK TRAN T1", "", 0, 0, ""},
      {{"BEGIN TRAN T1", "+x", "BEGIN TRAN T2", "+y"}, "ROLLBACK TRAN T2", "Cannot roll back T2" + noName, 6401, 2,
       "xy"},
      {{"BEGIN TRAN T1", "+x", "SAVE TRAN S1", "+y"}, "ROLLBACK TRAN S1", "", 0, 1, "x"},
      {{"BEGIN TRAN T1", "+x", "SAVE TRAN S1", "+y"}, "ROLLBACK TRAN S2", "Cannot roll back S2" + noName, 6401, 1,
       "xy"},
      {{"BEGIN TRAN T1", "+x"}, "ROLLBACK TRAN t1", "Cannot roll back t1" + noName, 6401, 1, "x"},
      {{"BEGIN TRAN", "SAVE TRAN Sp", "+x"}, "ROLLBACK TRAN SP", "Cannot roll back SP" + noName, 6401, 1, "x"},
      {{"BEGIN TRAN", "+x"}, "ROLLBACK TRAN T1", "Cannot roll back T1" + noName, 6401, 1, "x"},
      {{"BEGIN TRAN", "SAVE TRAN S", "+x", "SAVE TRAN S", "+y"}, "ROLLBACK TRAN S", "", 0, 1, "x"},
      {{"BEGIN TRAN", "SAVE TRAN A", "+x", "SAVE TRAN B", "ROLLBACK TRAN A"}, "ROLLBACK TRAN B",
       "Cannot roll back B" + noName, 6401, 1, ""},
      {{"BEGIN TRAN T1", "+x", "SAVE TRAN T1", "+y"}, "ROLLBACK TRAN T1", "", 0, 1, "x"},
      {{"BEGIN TRAN T1", "COMMIT TRAN T1", "BEGIN TRAN", "+x"}, "ROLLBACK TRAN T1", "Cannot roll back T1" + noName,
       6401, 1, "x"},
      {{"BEGIN TRAN T1", "+x", "BEGIN TRAN", "COMMIT TRAN Other"}, "ROLLBACK TRAN T1", "", 0, 0, ""},
      {{}, "ROLLBACK TRAN T1", noBegin, 3903, 0, ""},
  };
  auto c = Connect();
  for (const auto& k : cases) {
    std::string trace = k.Rollback + " after";
    for (const std::string& step : k.Steps) trace += " | " + step;
    SCOPED_TRACE(trace);
    for (const std::string& step : k.Steps)
      c->Execute(step[0] == '+' ? "INSERT INTO Customer (Name) VALUES ('" + step.substr(1) + "')" : step);
    std::string error;
    int native = 0;
    try {
      c->Execute(k.Rollback);
    } catch (const TDbxError& e) {
      error = e.what();
      native = e.NativeError();
    }
    EXPECT_EQ(error, k.Error);
    EXPECT_EQ(native, k.Native);
    const int64_t tranCount = Scalar(*c, "SELECT @@trancount").AsInt();
    EXPECT_EQ(tranCount, k.TranCount);
    TSQLQuery rows;
    rows.SetSQLConnection(c.get());
    rows.SQL().Add("SELECT Name FROM Customer WHERE CustomerNumber > 2 ORDER BY Name");
    rows.Open();
    std::string seen;
    for (; !rows.Eof(); rows.Next()) seen += rows.FieldByName("Name").AsString();
    EXPECT_EQ(seen, k.Rows);
    if (tranCount > 0) c->Execute("ROLLBACK");
    c->Execute("DELETE FROM Customer WHERE CustomerNumber > 2");
  }
}

// A transaction begun through the driver or by statement.
struct TBegun {
  const char* Name;
  std::function<void(TSQLConnection&)> Begin, Commit;
};
const TBegun Begins[] = {
    {"driver",
     [](TSQLConnection& c) { c.Engine().StartTransaction(TDbxIsolation::DirtyRead); },
     [](TSQLConnection& c) { c.Engine().Commit(); }},
    {"statement", [](TSQLConnection& c) { c.Execute("BEGIN TRANSACTION"); },
     [](TSQLConnection& c) { c.Execute("COMMIT TRANSACTION"); }},
};

// Two transactions on one thread: the first reads and makes a savepoint, the
// second writes and commits, then the first writes. The first's write sees
// the second's row (each statement reads the latest committed rows, as at
// READ COMMITTED) and its savepoint still undoes what follows it.
TEST_F(EmbeddedEngineTest, TransactionThatReadFirstWritesAfterAnotherCommitted) {
  for (const TBegun& begun : Begins) {
    SCOPED_TRACE(begun.Name);
    auto first = Connect();
    auto second = Connect();
    first->Execute("SET LOCK_TIMEOUT 2000");
    begun.Begin(*first);
    EXPECT_EQ(Scalar(*first, "SELECT COUNT(*) FROM Customer").AsInt(), 2);
    first->Execute("SAVE TRANSACTION Level0");
    begun.Begin(*second);
    EXPECT_EQ(Scalar(*second, "SELECT COUNT(*) FROM Customer").AsInt(), 2);
    second->Execute("INSERT INTO Customer (Name) VALUES ('second')");
    begun.Commit(*second);

    first->Execute("INSERT INTO Customer (Name) VALUES ('first')");
    EXPECT_EQ(Scalar(*first, "SELECT COUNT(*) FROM Customer").AsInt(), 4);
    first->Execute("ROLLBACK TRANSACTION Level0");
    EXPECT_EQ(Scalar(*first, "SELECT @@trancount").AsInt(), 1);
    begun.Commit(*first);
    EXPECT_EQ(Scalar(*first, "SELECT COUNT(*) FROM Customer").AsInt(), 3);
    first->Execute("DELETE FROM Customer WHERE Name = 'second'");
  }
}

// A transaction that has read waits for another connection's write lock at
// its first write, up to its lock time-out, and then writes.
TEST_F(EmbeddedEngineTest, TransactionThatReadFirstWaitsForTheWriteLock) {
  for (const TBegun& begun : Begins) {
    SCOPED_TRACE(begun.Name);
    auto holder = Connect();
    auto waiter = Connect();
    waiter->Execute("SET LOCK_TIMEOUT 5000");
    holder->Execute("BEGIN TRANSACTION");
    holder->Execute("UPDATE Customer SET Rate = 1");
    std::string error = "(not run)";
    std::atomic<bool> wrote{false};
    std::thread other([&] {
      try {
        begun.Begin(*waiter);
        Scalar(*waiter, "SELECT COUNT(*) FROM Customer");
        waiter->Execute("UPDATE Customer SET Rate = 2");
        wrote = true;
        begun.Commit(*waiter);
        error = "";
      } catch (const std::exception& e) {
        error = e.what();
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(wrote.load()) << "the write did not wait for the lock";
    holder->Execute("COMMIT TRANSACTION");
    other.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(Scalar(*holder, "SELECT COUNT(*) FROM Customer WHERE Rate = 2").AsInt(), 2);
  }
}

// At REPEATABLE READ and SERIALIZABLE a transaction takes the write lock at
// its first statement, reads included: what it has read stays as it read it
// until it ends, as the server's shared locks keep it. Other connections
// still read; their writes wait.
TEST_F(EmbeddedEngineTest, RepeatableReadHoldsBackWritersFromItsFirstRead) {
  const struct {
    const char* Name;
    std::function<void(TSQLConnection&)> Begin;
  } begins[] = {
      {"driver", [](TSQLConnection& c) { c.Engine().StartTransaction(TDbxIsolation::RepeatableRead); }},
      {"statement",
       [](TSQLConnection& c) {
         c.Execute("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE");
         c.Execute("BEGIN TRANSACTION");
       }},
  };
  for (const auto& begun : begins) {
    SCOPED_TRACE(begun.Name);
    auto reader = Connect();
    auto writer = Connect();
    writer->Execute("SET LOCK_TIMEOUT 50");
    begun.Begin(*reader);
    EXPECT_EQ(Scalar(*reader, "SELECT COUNT(*) FROM Customer").AsInt(), 2);
    EXPECT_EQ(Scalar(*writer, "SELECT COUNT(*) FROM Customer").AsInt(), 2);
    try {
      writer->Execute("INSERT INTO Customer (Name) VALUES ('Cid')");
      ADD_FAILURE() << "the write did not wait for the reading transaction";
    } catch (const TDbxError& e) {
      EXPECT_EQ(e.NativeError(), 1222) << e.what();
    }
    reader->Execute("COMMIT TRANSACTION");
    writer->Execute("INSERT INTO Customer (Name) VALUES ('Cid')");
    writer->Execute("DELETE FROM Customer WHERE Name = 'Cid'");
  }
}

TEST_F(EmbeddedEngineTest, LockTimeOutAnswersTheServerText) {
  auto writer = Connect();
  auto reader = Connect();
  TDBXTransaction* tx = writer->BeginTransaction(TDbxIsolation::DirtyRead);
  writer->Execute("UPDATE Customer SET Name = 'locked' WHERE CustomerNumber = 1");
  reader->Execute("SET LOCK_TIMEOUT 50");
  // Readers still read; a second writer waits and gives up.
  EXPECT_EQ(Scalar(*reader, "SELECT COUNT(*) FROM Customer").AsInt(), 2);
  try {
    reader->Execute("UPDATE Customer SET Name = 'other' WHERE CustomerNumber = 2");
    ADD_FAILURE() << "the second writer was not blocked";
  } catch (const TDbxError& e) {
    EXPECT_EQ(std::string(e.what()), "Lock request time out period exceeded.");
    EXPECT_EQ(e.NativeError(), 1222);
  }
  writer->RollbackFreeAndNil(tx);
}

// The check-then-insert of two transactions: the second one's locked read
// waits for the first one's commit and sees its row, instead of reading
// beside it and failing (or inserting a second row) afterwards.
TEST_F(EmbeddedEngineTest, UpdateLockHintHoldsBackASecondLockedReadUntilCommit) {
  auto first = Connect();
  auto second = Connect();
  const std::string check = "SELECT COUNT(*) FROM Customer WITH (UPDLOCK, HOLDLOCK) WHERE Name = 'Cid'";
  TDBXTransaction* tx = first->BeginTransaction(TDbxIsolation::ReadCommitted);
  EXPECT_EQ(Scalar(*first, check).AsInt(), 0);

  std::atomic<bool> secondRead{false};
  int64_t secondCount = -1;
  std::string secondError;
  std::thread other([&] {
    try {
      TDBXTransaction* tx2 = second->BeginTransaction(TDbxIsolation::ReadCommitted);
      secondCount = Scalar(*second, check).AsInt();
      secondRead = true;
      if (secondCount == 0) second->Execute("INSERT INTO Customer (Name) VALUES ('Cid')");
      second->CommitFreeAndNil(tx2);
    } catch (const std::exception& e) {
      secondError = e.what();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(secondRead.load()) << "the second locked read did not wait";
  first->Execute("INSERT INTO Customer (Name) VALUES ('Cid')");
  first->CommitFreeAndNil(tx);
  other.join();
  EXPECT_EQ(secondError, "");
  EXPECT_EQ(secondCount, 1);
  EXPECT_EQ(Scalar(*first, "SELECT COUNT(*) FROM Customer WHERE Name = 'Cid'").AsInt(), 1);

  // Without a transaction, or without the hint, nothing waits.
  tx = first->BeginTransaction(TDbxIsolation::ReadCommitted);
  EXPECT_EQ(Scalar(*first, check).AsInt(), 1);
  EXPECT_EQ(Scalar(*second, check).AsInt(), 1);
  TDBXTransaction* tx2 = second->BeginTransaction(TDbxIsolation::ReadCommitted);
  EXPECT_EQ(Scalar(*second, "SELECT COUNT(*) FROM Customer WITH (NOLOCK)").AsInt(), 3);
  second->RollbackFreeAndNil(tx2);
  first->RollbackFreeAndNil(tx);
}

TEST_F(EmbeddedEngineTest, FailuresNameTheirCause) {
  auto c = Connect();
  ExpectFailuresNameTheirCause(*c);

  TSQLConnection missing;
  missing.DriverName = SqlServerDriverName;
  missing.Params().SetValues("HostName", "(embedded)");
  missing.Params().SetValues("Database", "nothere.db");
  missing.SetBaseDirectory(Folder.Path());
  try {
    missing.Open();
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    EXPECT_NE(std::string(e.what()).find("nothere.db"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(missing.Connected());
}


// The server's object catalogue: the questions the system asks about tables,
// views, columns and procedures, with every name passed as a parameter.
TEST_F(EmbeddedEngineTest, CatalogueAnswersFromTheDatabase) {
  auto c = Connect();
  c->Execute("CREATE VIEW CustomerNames AS SELECT CustomerNumber, Name FROM Customer");
  auto count = [&](const std::string& sql, std::initializer_list<std::pair<const char*, std::string>> params) {
    TSQLQuery q;
    q.SetSQLConnection(c.get());
    q.SQL().Add(sql);
    for (const auto& p : params) q.ParamByName(p.first).SetAsString(p.second);
    q.Open();
    return q.Fields(0).AsLargeInt();
  };
  const std::string object =
      "/*TTDataSet.SQLObjectExists*/SELECT COUNT(*) FROM SysObjects WITH (NOLOCK) WHERE Name = :Name AND xtype = :Type";
  struct {
    const char* Name;
    const char* Type;
    int Expected;
  } const objects[] = {
      {"Customer", "U", 1},       {"CUSTOMER", "u", 1},  // the server's names ignore case
      {"CustomerNames", "V", 1},  {"Customer", "V", 0},      {"CustomerNames", "U", 0},
      {"NoSuchTable", "U", 0},    {"Customer", "P", 0},      // procedures don't exist here
      {"sqlite_sequence", "U", 0},                           // SQLite's own tables are not the database's
      {"Customer' OR '1'='1", "U", 0},
  };
  for (const auto& o : objects)
    EXPECT_EQ(count(object, {{"Name", o.Name}, {"Type", o.Type}}), o.Expected) << o.Name << " " << o.Type;

  EXPECT_EQ(count("SELECT COUNT(*) FROM dbo.sysobjects (NOLOCK) WHERE name = :Name AND xType = 'p'",
                  {{"Name", "GetNextNumber"}}),
            0);
  const std::string parameter =
      "SELECT COUNT(*) FROM syscolumns c WITH (NOLOCK) INNER JOIN sysobjects o WITH (NOLOCK) ON c.id = o.id"
      " WHERE o.name = :Proc AND c.name = :Param";
  EXPECT_EQ(count(parameter, {{"Proc", "GetNextNumber"}, {"Param", "@TableName"}}), 0);

  // A column: the distinct names of the table's columns of that name.
  auto column = [&](const std::string& table, const std::string& field) {
    TSQLQuery q;
    q.SetSQLConnection(c.get());
    q.SQL().Add("SELECT DISTINCT SysColumns.Name FROM SysColumns WITH (NOLOCK)");
    q.SQL().Add("INNER JOIN SysObjects WITH (NOLOCK) ON SysColumns.id = SysObjects.id");
    q.SQL().Add("WHERE SysObjects.Name = :TableName AND SysColumns.Name = :FieldName");
    q.ParamByName("TableName").SetAsString(table);
    q.ParamByName("FieldName").SetAsString(field);
    q.Open();
    return q.Eof() ? std::string("(none)") : q.FieldByName("Name").AsString();
  };
  EXPECT_EQ(column("Customer", "balance"), "Balance");
  EXPECT_EQ(column("customernames", "Name"), "Name");
  EXPECT_EQ(column("CustomerNames", "Balance"), "(none)");
  EXPECT_EQ(column("Customer", "GlobalGiftTokenHotelId"), "(none)");
  EXPECT_EQ(column("NoSuchTable", "Name"), "(none)");

  // Ids are the objects' own: the same on every read, and a table added later
  // is listed at once.
  const std::string idOf = "SELECT id FROM sysobjects WHERE name = :Name";
  EXPECT_EQ(count(idOf, {{"Name", "Customer"}}), count(idOf, {{"Name", "customer"}}));
  EXPECT_NE(count(idOf, {{"Name", "Customer"}}), count(idOf, {{"Name", "CustomerNames"}}));
  c->Execute("CREATE TABLE Later (Code VARCHAR(5))");
  EXPECT_EQ(count(object, {{"Name", "Later"}, {"Type", "U"}}), 1);
  EXPECT_EQ(column("Later", "CODE"), "Code");
}


// A statement prepared again is taken from the connection's cache and answers
// with the new parameter values and the data as it now stands.
TEST_F(EmbeddedEngineTest, RepeatedStatementIsReusedWithNewValues) {
  auto c = Connect();
  const TEmbeddedCacheStats before = EmbeddedStatementCacheStats(c->Engine());
  auto balanceOf = [&](const std::string& name) {
    TSQLQuery q;  // a query of its own each time, as the exports make them
    q.SetSQLConnection(c.get());
    q.SQL().Add("SELECT Name, ISNULL(Balance, -1) AS Balance FROM dbo.Customer WHERE Name=:Name");
    q.ParamByName("Name").SetAsString(name);
    q.Open();
    return q.RecordCount() == 1 ? q.FieldByName("Balance").AsFloat() : -99.0;
  };
  struct Case {
    std::string Name;
    double Balance;
  };
  const Case cases[] = {{"Anna", 10.5}, {"Bo", -1}, {"Cid", -99}, {"Anna", 10.5}};
  for (const Case& k : cases) EXPECT_EQ(balanceOf(k.Name), k.Balance) << k.Name;
  c->Execute("INSERT INTO Customer (Name, Balance) VALUES ('Cid', 7)");
  c->Execute("UPDATE Customer SET Balance = 3 WHERE Name = 'Bo'");
  EXPECT_EQ(balanceOf("Cid"), 7.0);
  EXPECT_EQ(balanceOf("Bo"), 3.0);

  const TEmbeddedCacheStats after = EmbeddedStatementCacheStats(c->Engine());
  EXPECT_EQ(after.Hits - before.Hits, 5);  // the SELECT compiled once for six runs
  EXPECT_EQ(after.Misses - before.Misses, 3);  // the SELECT, the INSERT and the UPDATE

  // A cached SELECT * follows a change of the table's columns.
  EXPECT_EQ(Scalar(*c, "SELECT * FROM Customer WHERE Name='Anna'").AsText(), "1");
  c->Execute("ALTER TABLE Customer ADD Extra INT");
  TSQLQuery all;
  all.SetSQLConnection(c.get());
  all.SQL().Add("SELECT * FROM Customer WHERE Name='Anna'");
  all.Open();
  EXPECT_EQ(all.FieldCount(), 8u);

  // A failing statement fails alike each time and is not kept.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ExpectFailuresNameTheirCause(*c);
  }
}

// Two queries prepared on the same text at once each hold a statement of
// their own; the cache keeps a bounded number of statements.
TEST_F(EmbeddedEngineTest, OpenStatementsOnTheSameTextAreNotShared) {
  auto c = Connect();
  const std::string sql = "SELECT Name FROM Customer WHERE CustomerNumber=:Id";
  TSQLQuery first, second;
  for (TSQLQuery* q : {&first, &second}) {
    q->SetSQLConnection(c.get());
    q->SQL().Add(sql);
    q->Prepare();
  }
  first.ParamByName("Id").SetAsInteger(1);
  second.ParamByName("Id").SetAsInteger(2);
  first.Open();
  second.Open();
  EXPECT_EQ(first.FieldByName("Name").AsString(), "Anna");
  EXPECT_EQ(second.FieldByName("Name").AsString(), "Bo");
  first.Close();
  first.ParamByName("Id").SetAsInteger(2);
  first.Open();
  second.Close();
  second.ParamByName("Id").SetAsInteger(1);
  second.Open();
  EXPECT_EQ(first.FieldByName("Name").AsString(), "Bo");
  EXPECT_EQ(second.FieldByName("Name").AsString(), "Anna");
  EXPECT_EQ(EmbeddedStatementCacheStats(c->Engine()).Misses, 2);

  first.UnprepareStatement();
  second.UnprepareStatement();
  EXPECT_EQ(EmbeddedStatementCacheStats(c->Engine()).Cached, 1u);
  EXPECT_EQ(Scalar(*c, "SELECT Name FROM Customer WHERE CustomerNumber=1").AsText(), "Anna");

  for (int i = 0; i < 100; ++i) c->Execute("SELECT " + std::to_string(i));
  EXPECT_LE(EmbeddedStatementCacheStats(c->Engine()).Cached, 32u);
}

// A statement freed after its connection closed finalises itself.
TEST_F(EmbeddedEngineTest, StatementMayOutliveItsConnection) {
  TDbxParams params;
  params.SetValue("Database", "hotel.db");
  auto engine = ConnectEmbedded(params, TDbxConnectContext{Folder.Path()});
  auto statement = engine->Prepare("SELECT Name FROM Customer");
  EXPECT_EQ(statement->Execute({}).Rows.size(), 2u);
  engine.reset();
  statement.reset();
}

}  // namespace
}  // namespace mirvano
