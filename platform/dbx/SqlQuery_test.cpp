/*
 * Tests SQL parameter parsing and the query and connection classes against a TScriptedServer. The
 * server records each statement as positional SQL with its bound values, and counts connects. It
 * can also be scripted beforehand to return rows (On), fail a statement (Fail) or refuse a connect
 * (RefuseConnect). The QueryTest fixture opens a connection to that server and attaches the query
 * before each test, so tests only write SQL, set parameters and inspect Server.Calls().
 */
#include "platform/dbx/SqlQuery.h"

#include <gtest/gtest.h>

#include "platform/dbx/ScriptedServer_testutil.h"
#include "platform/dbx/SqlConnection.h"
#include "platform/dbx/SqlStoredProc.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// Names lists every occurrence in order, repeats included. Quoted texts, bracketed names and
// comments hide colons, including after a doubled quote inside a literal. "::" yields a literal
// ":", and a colon followed by a blank starts no parameter.
TEST(DbxParseSQLParams, FindsParametersOutsideQuotesAndComments) {
  struct Case {
    const char* Sql;
    std::vector<std::string> Names;
    const char* Positional;
  } cases[] = {
      {"SELECT * FROM T WHERE A=:A AND B = :b_2", {"A", "b_2"}, "SELECT * FROM T WHERE A=? AND B = ?"},
      {"WHERE X=:Id OR Y=:Id", {"Id", "Id"}, "WHERE X=? OR Y=?"},
      {"SELECT ':no', \"a:b\", [c:d] FROM T", {}, "SELECT ':no', \"a:b\", [c:d] FROM T"},
      {"/* :no */ SELECT 1 -- :nor\n, :yes", {"yes"}, "/* :no */ SELECT 1 -- :nor\n, ?"},
      {"SELECT 'it''s :x', :y", {"y"}, "SELECT 'it''s :x', ?"},
      {"SELECT a::int, b: c", {}, "SELECT a:int, b: c"},
  };
  for (const Case& c : cases) {
    const TDbxParsedSQL parsed = DbxParseSQLParams(c.Sql);
    EXPECT_EQ(parsed.Occurrences, c.Names) << c.Sql;
    EXPECT_EQ(parsed.PositionalSQL, c.Positional) << c.Sql;
  }
}

class QueryTest : public ::testing::Test {
 protected:
  // The driver name, host and password must be set before Open. The password "hunter2" is the text
  // the error tests later expect to see masked.
  void SetUp() override {
    Connection.DriverName = SqlServerDriverName;
    Connection.Params().SetValues("HostName", Server.HostName());
    Connection.Params().SetValues("Password", "hunter2");
    Connection.Open();
    Query.SetSQLConnection(&Connection);
  }
  // Members are destroyed in reverse order (Query, Connection, Server), so the server outlives the
  // connection that talks to it.
  TScriptedServer Server;
  TSQLConnection Connection;
  TSQLQuery Query;
};

// ParamByName ignores case, since "a" finds A. Adding a line reparses the text: A keeps its 5, and
// the second :A makes no new parameter but is bound at each place it occurs, giving 5, "x", 5.
// Each added line ends with "\r\n" in the sent SQL.
TEST_F(QueryTest, ReparsingKeepsValuesOfRemainingNamesAndBindsRepeatsOnce) {
  Query.SQL().Add("SELECT * FROM T WHERE A=:A");
  Query.ParamByName("a").SetAsInteger(5);
  Query.SQL().Add("AND (B=:B OR C=:A)");
  ASSERT_EQ(Query.Params().Count(), 2u);
  EXPECT_EQ(Query.ParamByName("A").AsLargeInt(), 5);
  EXPECT_FALSE(Query.ParamByName("B").Bound());
  // The missing value is caught before anything reaches the server; the single recorded call below
  // proves the failed attempt sent nothing.
  try {
    Query.ExecSQL();
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    EXPECT_STREQ(e.what(), "No value for parameter 'B'");
  }
  Query.ParamByName("B").SetAsString("x");
  Query.ExecSQL();
  ASSERT_EQ(Server.Calls().size(), 1u);
  EXPECT_EQ(Server.Calls()[0].Sql, "SELECT * FROM T WHERE A=?\r\nAND (B=? OR C=?)\r\n");
  EXPECT_EQ(Server.Calls()[0].Params,
            (std::vector<TDbxValue>{TDbxValue::FromInt(5), TDbxValue::FromText("x"), TDbxValue::FromInt(5)}));

  // One change of text keeps B's value; A is gone.
  Query.SQL().SetText("SELECT :B");
  // SetText is one change, so parameters whose names remain keep their values and the rest are
  // dropped.
  ASSERT_EQ(Query.Params().Count(), 1u);
  EXPECT_EQ(Query.ParamByName("B").AsString(), "x");
  EXPECT_THROW(Query.ParamByName("A"), TDbxError);
  // Clearing the text clears the parameters with it.
  Query.SQL().Clear();
  Query.SQL().Add("SELECT :B");
  EXPECT_FALSE(Query.ParamByName("B").Bound());
}

// With 46000.75, SetAsDate keeps only the whole day (46000), SetAsTime only the fraction (0.75),
// and SetAsDateTime both. "0012.3400" loses its leading zeros but keeps its four decimals. The
// float at p[4] is sent but not checked.
TEST_F(QueryTest, TypedSettersCarryExactValues) {
  Query.SQL().Add("X :s :i :by :b :f :c :bcd :fmt :d :t :dt :ts");
  Query.ParamByName("s").SetAsString("å");
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
  Query.ParamByName("i").SetAsInteger(-2147483647 - 1);
  Query.ParamByName("by").SetAsByte(255);
  Query.ParamByName("b").SetAsBoolean(false);
  Query.ParamByName("f").SetAsFloat(2.5);
  Query.ParamByName("c").SetAsCurrencyRaw(-5);  // -0.0005
  Query.ParamByName("bcd").SetAsBCD("0012.3400");
  Query.ParamByName("fmt").SetAsFMTBCD("-99999999999999999999.123456");
  Query.ParamByName("d").SetAsDate(46000.75);
  Query.ParamByName("t").SetAsTime(46000.75);
  Query.ParamByName("dt").SetAsDateTime(46000.75);
  Query.ParamByName("ts").SetAsSQLTimeStamp({2026, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Query.ParamByName("c").DataType(), ftCurrency);
  EXPECT_EQ(Query.ParamByName("fmt").DataType(), ftFMTBcd);
  Query.ExecSQL();
  const auto& p = Server.Calls().at(0).Params;
  EXPECT_EQ(p[0].AsText(), "å");
  EXPECT_EQ(p[1].AsInt(), -2147483648LL);
  EXPECT_EQ(p[2].AsInt(), 255);
  EXPECT_EQ(p[3].Kind(), TDbxKind::Boolean);
  EXPECT_EQ(p[5].AsDecimalText(), "-0.0005");
  EXPECT_EQ(p[6].AsDecimalText(), "12.3400");
  EXPECT_EQ(p[7].AsDecimalText(), "-99999999999999999999.123456");
  EXPECT_EQ(p[8].Kind(), TDbxKind::Date);
  EXPECT_EQ(p[8].AsDateTime(), 46000);
  EXPECT_EQ(p[9].AsDateTime(), 0.75);
  EXPECT_EQ(p[10].AsDateTime(), 46000.75);
  EXPECT_EQ(DbxDateTimeToIso(p[11].AsDateTime()), "2026-01-02 03:04:05.006");
}

// Field names match without regard to case. Next past the second row sets Eof, and First returns
// to row one. RecordCount is 2, and an unknown field raises EDatabaseError rather than TDbxError.
TEST_F(QueryTest, BufferedRowsScrollAndFieldsIgnoreCase) {
  Server.On("FROM Customer", TScriptedServer::Table({{"Id", ftInteger}, {"Name", ftString}},
                                                   {{TDbxValue::FromInt(1), TDbxValue::FromText("a")},
                                                    {TDbxValue::FromInt(2), TDbxValue::Null()}}));
  Query.SQL().Add("SELECT * FROM Customer");
  Query.Open();
  EXPECT_TRUE(Query.Bof());
  EXPECT_EQ(Query.FieldByName("ID").AsInteger(), 1);
  Query.Next();
  EXPECT_TRUE(Query.FieldByName("name").IsNull());
  Query.Next();
  EXPECT_TRUE(Query.Eof());
  Query.First();
  EXPECT_EQ(Query.FieldByName("Name").AsString(), "a");
  EXPECT_EQ(Query.RecordCount(), 2);
  EXPECT_THROW(Query.FieldByName("Missing"), EDatabaseError);

  // A statement without rows does not open.
  Query.Close();
  Query.SQL().SetText("UPDATE T SET A=1");
  EXPECT_THROW(Query.Open(), TDbxError);
}

// Setting a different connection name closes the connection, deactivates the query and unprepares
// it. Connects() of 2 shows the later Open connected again rather than reusing the first session.
TEST_F(QueryTest, ConnectionNameChangeClosesAndDatasetsFollow) {
  Query.SQL().Add("SELECT 1 AS One");
  Server.On("SELECT 1", TScriptedServer::Scalar("One", TDbxValue::FromInt(1)));
  Query.Prepare();
  Query.Open();
  Connection.SetConnectionName("7");
  EXPECT_FALSE(Connection.Connected());
  EXPECT_FALSE(Query.Active());
  EXPECT_FALSE(Query.Prepared());
  Connection.SetConnectionName("7");  // the same name leaves it alone
  Connection.Open();
  Query.Open();
  EXPECT_EQ(Query.Fields(0).AsInteger(), 1);
  EXPECT_EQ(Server.Connects(), 2);
}

// Fail matches by text in the statement. The error's message, SQLState and native code arrive
// unchanged.
TEST_F(QueryTest, ServerErrorsKeepTheirTextAndCodes) {
  Server.Fail("UPDATE", "Lock request time out period exceeded.", "HYT00", 1222);
  Query.SQL().Add("UPDATE T SET A = 1");
  try {
    Query.ExecSQL();
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    EXPECT_STREQ(e.what(), "Lock request time out period exceeded.");
    EXPECT_EQ(e.SQLState(), "HYT00");
    EXPECT_EQ(e.NativeError(), 1222);
  }
  // The password never shows, even when a server repeats it.
  Server.Fail("SELECT", "Login failed (password hunter2)");
  Query.SQL().SetText("SELECT 1");
  try {
    // The server's message repeats the connection's password, and the query's error replaces it
    // with "***".
    Query.Open();
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    EXPECT_STREQ(e.what(), "Login failed (password ***)");
  }
}

// A refused connect masks the password even inside quotes, and leaves the connection closed.
TEST(ScriptedConnect, RefusedConnectCarriesServerTextWithoutPassword) {
  TScriptedServer server;
  server.RefuseConnect("Login failed for user 'sa'. Password 's3cret' rejected");
  TSQLConnection c;
  c.DriverName = SqlServerDriverName;
  c.Params().SetValues("HostName", server.HostName());
  c.Params().SetValues("Password", "s3cret");
  try {
    c.Open();
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    EXPECT_STREQ(e.what(), "Login failed for user 'sa'. Password '***' rejected");
  }
  EXPECT_FALSE(c.Connected());
}

}  // namespace
}  // namespace mirvano
