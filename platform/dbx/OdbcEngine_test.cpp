/*
 * Tests the ODBC engine through TSQLConnection and TSQLQuery. The fixture creates a SQLite file
 * with the sqlite3 library and opens it through the SQLite ODBC driver under the SQL Server driver
 * name. Binding, reading, transactions and error texts therefore go through the same driver
 * manager calls a server connection uses. Fixture tests skip when the driver library is absent.
 * The two stand-alone tests check that a failed connect hides the password and how the connection
 * string is quoted.
 */
#include "platform/dbx/OdbcEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/SqlConnection.h"
#include "platform/dbx/SqlQuery.h"
#include "platform/dbx/SqlServerDriver.h"

namespace mirvano {
namespace {

using testing::TTempFolder;

// The SQLite ODBC driver library. The fixture skips each test when it is missing.
const char* const kSqliteOdbc = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

bool Exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

// The ODBC engine against the SQLite ODBC driver: the same driver manager
// calls that a real server gets, on a file of our own.
class OdbcEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body.
    if (!Exists(kSqliteOdbc)) GTEST_SKIP() << "SQLite ODBC driver not installed";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Folder.File("odbc.db").c_str(), &db), SQLITE_OK);
    // Amount is a text column, so the 19-digit decimal bound as text is compared back digit for
    // digit.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Item (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Amount VARCHAR(40),"
                           " Qty INTEGER, Big BIGINT, Ratio DOUBLE, Flag BIT, Stamp TIMESTAMP, Raw BLOB)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The table exists in the file before the ODBC connection opens it.
    sqlite3_close(db);
    Connection.DriverName = SqlServerDriverName;
    // An empty HostName with Database and ODBCDriver set opens the local file through the named
    // driver library.
    Connection.Params().SetValues("HostName", "");
    Connection.Params().SetValues("Database", Folder.File("odbc.db"));
    Connection.Params().SetValues("ODBCDriver", kSqliteOdbc);
    Connection.Open();
  }

  TTempFolder Folder;
  TSQLConnection Connection;
};

TEST_F(OdbcEngineTest, BindsAndReadsEveryKindWithoutLoss) {
  TSQLQuery ins;
  ins.SetSQLConnection(&Connection);
  ins.SQL().Add("INSERT INTO Item (Id, Name, Amount, Qty, Big, Ratio, Flag, Stamp, Raw)");
  ins.SQL().Add("VALUES (:Id, :Name, :Amount, :Qty, :Big, :Ratio, :Flag, :Stamp, :Raw)");
  ins.Prepare();
  ins.ParamByName("Id").SetAsInteger(1);
  ins.ParamByName("Name").SetAsString("Smörgåsbord");
  // Nineteen significant digits: a double would lose the last ones.
  ins.ParamByName("Amount").SetAsBCD("123456789012345.6789");
  ins.ParamByName("Qty").SetAsSmallInt(-7);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it only survives the 64-bit
  // integer path.
  ins.ParamByName("Big").SetAsLargeInt(9007199254740993LL);
  ins.ParamByName("Ratio").SetAsFloat(0.1);
  ins.ParamByName("Flag").SetAsBoolean(true);
  // 997 ms checks that milliseconds survive the nanosecond fraction both ways.
  ins.ParamByName("Stamp").SetAsSQLTimeStamp({2026, 12, 16, 23, 59, 58, 997});
  // The embedded zero byte checks that binary length comes from the indicator, not from a
  // terminator.
  ins.ParamByName("Raw").SetAsBytes(std::string("a\0b", 3));
  EXPECT_EQ(ins.ExecSQL(), 1);
  // Prepared once, run again with other values; every kind may be Null.
  ins.ParamByName("Id").SetAsInteger(2);
  // Clearing makes every parameter Null, which exercises the Null binding on a re-executed
  // prepared statement.
  for (const char* name : {"Name", "Amount", "Qty", "Big", "Ratio", "Flag", "Stamp", "Raw"}) ins.ParamByName(name).Clear();
  EXPECT_EQ(ins.ExecSQL(), 1);

  TSQLQuery q;
  q.SetSQLConnection(&Connection);
  q.SQL().Add("SELECT * FROM Item ORDER BY Id");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  // The lowercase lookup expects field names to match regardless of case.
  EXPECT_EQ(q.FieldByName("name").AsString(), "Smörgåsbord");
  EXPECT_EQ(q.FieldByName("Amount").AsBCD(), "123456789012345.6789");
  // 123456789012345.6789 scaled by 10000 is 1234567890123456789, which checks that no digit was
  // lost.
  EXPECT_EQ(q.FieldByName("Amount").AsCurrencyRaw(), 1234567890123456789LL);
  EXPECT_EQ(q.FieldByName("Qty").AsInteger(), -7);
  EXPECT_EQ(q.FieldByName("Big").AsLargeInt(), 9007199254740993LL);
  EXPECT_DOUBLE_EQ(q.FieldByName("Ratio").AsFloat(), 0.1);
  EXPECT_TRUE(q.FieldByName("Flag").AsBoolean());
  EXPECT_EQ(q.FieldByName("Stamp").DataType(), ftDateTime);
  EXPECT_EQ(q.FieldByName("Stamp").AsSQLTimeStamp(), (TSQLTimeStamp{2026, 12, 16, 23, 59, 58, 997}));
  EXPECT_EQ(q.FieldByName("Raw").AsBytes(), std::string("a\0b", 3));
  q.Next();
  for (const char* name : {"Name", "Amount", "Qty", "Big", "Ratio", "Flag", "Stamp", "Raw"})
    EXPECT_TRUE(q.FieldByName(name).IsNull()) << name;
  // The rows are buffered: the cursor goes back.
  q.Prior();
  EXPECT_EQ(q.FieldByName("Id").AsInteger(), 1);
}

// The remaining setters: each value goes in through its own ODBC type and
// comes back unchanged.
TEST_F(OdbcEngineTest, DatesTimesMoneyAndByteRoundTrip) {
  // The table is created through the connection itself, so no separate SQLite step is needed.
  Connection.Execute("CREATE TABLE Kinds (Id INTEGER, Day DATE, Clock TIME, Money VARCHAR(30), Small TINYINT)");
  const double day = DbxEncodeDateTime({2026, 2, 28, 0, 0, 0, 0});
  // Only the hour, minute and second of this value are compared after the round trip.
  const double clock = DbxEncodeDateTime({1899, 12, 30, 13, 45, 7, 0});
  TSQLQuery ins;
  ins.SetSQLConnection(&Connection);
  ins.SQL().Add("INSERT INTO Kinds (Id, Day, Clock, Money, Small) VALUES (1, :Day, :Clock, :Money, :Small)");
  ins.ParamByName("Day").SetAsDate(day);
  ins.ParamByName("Clock").SetAsTime(clock);
  ins.ParamByName("Money").SetAsCurrencyRaw(-9223372036854775807LL);  // the lowest amount but one
  // 255 is the top of the byte range and reads back as an integer.
  ins.ParamByName("Small").SetAsByte(255);
  EXPECT_EQ(ins.ExecSQL(), 1);

  TSQLQuery q;
  q.SetSQLConnection(&Connection);
  q.SQL().Add("SELECT Day, Clock, Money, Small FROM Kinds");
  q.Open();
  EXPECT_EQ(q.FieldByName("Day").AsSQLTimeStamp(), (TSQLTimeStamp{2026, 2, 28, 0, 0, 0, 0}));
  const TSQLTimeStamp t = q.FieldByName("Clock").AsSQLTimeStamp();
  EXPECT_EQ((std::vector<int>{t.Hour, t.Minute, t.Second}), (std::vector<int>{13, 45, 7}));
  EXPECT_EQ(q.FieldByName("Money").AsCurrencyRaw(), -9223372036854775807LL);
  EXPECT_EQ(q.FieldByName("Small").AsInteger(), 255);
}

TEST_F(OdbcEngineTest, TransactionsCommitAndRollBack) {
  TDBXTransaction* tx = Connection.BeginTransaction(TDbxIsolation::DirtyRead);
  Connection.Execute("INSERT INTO Item (Id) VALUES (10)");
  // The rollback discards Id 10.
  Connection.RollbackFreeAndNil(tx);
  tx = Connection.BeginTransaction(TDbxIsolation::ReadCommitted);
  EXPECT_TRUE(Connection.InTransaction());
  Connection.Execute("INSERT INTO Item (Id) VALUES (11)");
  Connection.CommitFreeAndNil(tx);
  EXPECT_FALSE(Connection.InTransaction());
  // Autocommit is back on: this insert stays without a commit.
  Connection.Execute("INSERT INTO Item (Id) VALUES (12)");
  // Reconnecting shows only what was committed or autocommitted.
  Connection.Close();
  Connection.Open();

  TSQLQuery q;
  q.SetSQLConnection(&Connection);
  q.SQL().Add("SELECT Id FROM Item ORDER BY Id");
  q.Open();
  std::vector<int> ids;
  for (; !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
  // Only 11 and 12 remain, so the rollback and the restored autocommit both took effect.
  EXPECT_EQ(ids, (std::vector<int>{11, 12}));
}

TEST_F(OdbcEngineTest, ErrorsCarryTheDriverDiagnostics) {
  try {
    // The second insert of Id 1 breaks the primary key.
    Connection.Execute("INSERT INTO Item (Id) VALUES (1)");
    Connection.Execute("INSERT INTO Item (Id) VALUES (1)");
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    // StripPrefixes removes the driver's bracket groups from the start of the message.
    EXPECT_EQ(e.what()[0] == '[', false) << "driver prefixes stay out: " << e.what();
    EXPECT_EQ(e.SQLState().size(), 5u);
  }
  try {
    Connection.Execute("SELECT * FROM Missing");
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    // A missing table is expected to be named in the message.
    EXPECT_NE(std::string(e.what()).find("Missing"), std::string::npos) << e.what();
  }
}

TEST(OdbcFreeTds, ClosedPortFailsClearlyWithoutThePassword) {
  TSQLConnection c;
  c.DriverName = SqlServerDriverName;
  // Port 1 on the local host is expected to refuse the connection. LoginTimeout 5 keeps the
  // failure short.
  c.Params().SetValues("HostName", "127.0.0.1,1");
  c.Params().SetValues("Database", "Hotel");
  c.Params().SetValues("User_Name", "sa");
  // The password's ";" and "}" make the connection string quote it, and the masking must still
  // find the value.
  c.Params().SetValues("Password", "Pw;with}specials");
  c.Params().SetValues("LoginTimeout", "5");
  try {
    c.Open();
    ADD_FAILURE() << "connected to a closed port";
  } catch (const TDbxError& e) {
    const std::string text = e.what();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("Pw;with}specials"), std::string::npos) << text;
    // Even a fragment of the password must not appear in the error.
    EXPECT_EQ(text.find("specials"), std::string::npos) << text;
    EXPECT_EQ(e.SQLState().empty(), false) << text;
  }
  // A failed Open leaves the connection closed.
  EXPECT_FALSE(c.Connected());
}

// "[db1],1433" is split into Server and Port. The password is wrapped in braces with its "}"
// doubled, so "a;PWD=x}" becomes "{a;PWD=x}}}" and cannot inject a second PWD key.
TEST(OdbcFreeTds, ConnectionStringQuotesValuesAndNamesTheDriver) {
  TDbxParams p;
  p.SetValue("HostName", "[db1],1433");
  p.SetValue("Database", "Hotel");
  p.SetValue("User_Name", "sa");
  p.SetValue("Password", "a;PWD=x}");
  p.SetValue("ODBCDriver", "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
  EXPECT_EQ(BuildSqlServerOdbcString(p),
            "Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Server=[db1];Port=1433;Database=Hotel;UID=sa;"
            "PWD={a;PWD=x}}};TDS_Version=7.4;ClientCharset=UTF-8;");
  // SafeText shows the password as "***".
  EXPECT_EQ(p.SafeText(), "HostName=[db1],1433;Database=Hotel;User_Name=sa;Password=***;"
                          "ODBCDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
}

}  // namespace
}  // namespace mirvano
