#include "platform/dataset/Provider.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/dataset/ClientDataSet.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"
#include "platform/dbx/SqlConnection.h"
#include "platform/dbx/SqlQuery.h"
#include "platform/dbx/SqlServerDriver.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// A source that writes down the statements a provider gives it.
class TRecordingSource : public TClientDataSet, public IProviderSupport {
 public:
  std::vector<std::string> Log;
  int64_t Affected = 1;

  bool PSInTransaction() override { return false; }
  void PSStartTransaction() override { Log.push_back("<begin>"); }
  void PSEndTransaction(bool ACommit) override { Log.push_back(ACommit ? "<commit>" : "<rollback>"); }
  int64_t PSExecuteStatement(const String& ASQL, const std::vector<TPSParam>& AParams) override {
    std::string line = ASQL;
    for (const TPSParam& p : AParams) line += " | " + p.Name + "=" + (p.Value.IsNull() ? "NULL" : p.Value.AsText());
    Log.push_back(line);
    return Affected;
  }
};

TEST(ProviderStatements, ChangesResolveInChangeOrderWithParametersOnly) {
  TRecordingSource source;
  source.FieldDefs().Add("K", ftInteger);
  source.FieldDefs().Add("A", ftString, 20);
  source.FieldDefs().Add("B", ftBCD, 19);
  source.FieldDefs().Add("N", ftAutoInc);
  source.CreateDataSet();
  for (int k : {1, 2, 3}) {
    source.Append();
    source.FieldByName("K").SetAsInteger(k);
    source.FieldByName("A").SetAsString(k == 1 ? "it's" : "x");
    source.FieldByName("N").SetAsInteger(k);
    source.Post();
  }
  source.Edit();
  source.FieldByName("K").Clear();  // the last row has a Null key
  source.Post();
  source.MergeChangeLog();
  source.FieldByName("K").SetProviderFlags({pfInUpdate, pfInWhere, pfInKey});

  TDataSetProvider provider;
  provider.SetDataSet(&source);
  provider.OnGetTableName = [](TDataSetProvider*, TDataSet*, String& name) { name = "T"; };
  TClientDataSet client;
  client.SetProvider(&provider);

  const struct {
    TUpdateMode Mode;
    std::vector<std::string> Log;
  } cases[] = {
      {upWhereKeyOnly,
       {"<begin>", "UPDATE T SET A=:A WHERE K=:OLD_K | A=it''s | OLD_K=2",
        "INSERT INTO T (K,B) VALUES (:K,:B) | K=4 | B=-0.0001", "DELETE FROM T WHERE K=:OLD_K | OLD_K=1",
        "UPDATE T SET K=:K WHERE K IS NULL | K=5", "<commit>"}},
      {upWhereAll,
       {"<begin>",
        "UPDATE T SET A=:A WHERE K=:OLD_K AND A=:OLD_A AND B IS NULL AND N=:OLD_N | A=it''s | OLD_K=2 | OLD_A=x | "
        "OLD_N=2",
        "INSERT INTO T (K,B) VALUES (:K,:B) | K=4 | B=-0.0001",
        "DELETE FROM T WHERE K=:OLD_K AND A=:OLD_A AND B IS NULL AND N=:OLD_N | OLD_K=1 | OLD_A=it's | OLD_N=1",
        "UPDATE T SET K=:K WHERE K IS NULL AND A=:OLD_A AND B IS NULL AND N=:OLD_N | K=5 | OLD_A=x | OLD_N=3",
        "<commit>"}},
  };
  for (const auto& c : cases) {
    source.Log.clear();
    provider.UpdateMode = c.Mode;
    client.Open();
    EXPECT_FALSE(client.FieldByName("K").IsNull());
    client.Locate("K", 2);
    client.Edit();
    client.FieldByName("A").SetAsString("it''s");  // quotes stay in the value
    client.FieldByName("N").SetAsInteger(-1);        // never written: auto-increment
    client.Post();
    client.Append();
    client.FieldByName("K").SetAsInteger(4);
    client.FieldByName("B").SetAsBCD("-0.0001");
    client.Post();
    client.Locate("K", 1);
    client.Delete();
    client.Locate("K", Variant::Null());
    client.Edit();
    client.FieldByName("K").SetAsInteger(5);
    client.Post();
    EXPECT_EQ(client.ApplyUpdates(0), 0);
    EXPECT_EQ(source.Log, c.Log);
    EXPECT_EQ(client.ChangeCount(), 0);
    client.Close();
  }
}

TEST(ProviderStatements, ReadOnlyProviderSendsNothing) {
  TRecordingSource source;
  source.FieldDefs().Add("K", ftInteger);
  source.CreateDataSet();
  TDataSetProvider provider;
  provider.SetDataSet(&source);
  provider.OnGetTableName = [](TDataSetProvider*, TDataSet*, String& name) { name = "T"; };
  provider.SetReadOnly(true);
  TClientDataSet client;
  client.SetProvider(&provider);
  client.Open();
  client.Append();
  client.FieldByName("K").SetAsInteger(1);
  client.Post();
  EXPECT_THROW(client.ApplyUpdates(0), EDatabaseError);
  EXPECT_TRUE(source.Log.empty());
  EXPECT_EQ(client.ChangeCount(), 1);
}

// A client fed from a query on the scripted server: table T (K key, A).
class ProviderServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Connection.DriverName = SqlServerDriverName;
    Connection.Params().SetValues("HostName", Server.HostName());
    Connection.Open();
    Server.On("FROM T", TScriptedServer::Table({{"K", ftInteger}, {"A", ftString}},
                                               {{TDbxValue::FromInt(1), TDbxValue::FromText("a")},
                                                {TDbxValue::FromInt(2), TDbxValue::FromText("b")}}));
    for (const char* verb : {"INSERT", "UPDATE", "DELETE"}) Server.On(verb, TScriptedServer::Affected(1));
    Source.SetSQLConnection(&Connection);
    Source.SQL().Add("SELECT K, A FROM T");
    Source.AfterOpen = [](TDataSet* d) { d->FieldByName("K").SetProviderFlags({pfInUpdate, pfInWhere, pfInKey}); };
    Provider.SetDataSet(&Source);
    Provider.UpdateMode = upWhereKeyOnly;
    Provider.OnGetTableName = [](TDataSetProvider*, TDataSet*, String& name) { name = "T"; };
    Client.SetProvider(&Provider);
    Client.OnReconcileError = [this](TClientDataSet*, const Exception& E, TUpdateKind, TReconcileAction& Action) {
      Reconciled.push_back(E.what());
      Action = Action_;
    };
    Client.Open();
    Server.ClearCalls();
  }

  // Three changes: A of row 1, a new row 3, row 2 deleted.
  void MakeChanges() {
    Client.Locate("K", 1);
    Client.Edit();
    Client.FieldByName("A").SetAsString("a2");
    Client.Post();
    Client.Append();
    Client.FieldByName("K").SetAsInteger(3);
    Client.FieldByName("A").SetAsString("c");
    Client.Post();
    Client.Locate("K", 2);
    Client.Delete();
  }

  std::vector<std::string> Statements() const {
    std::vector<std::string> out;
    for (const auto& call : Server.Calls()) out.push_back(call.Sql);
    return out;
  }

  TScriptedServer Server;
  TSQLConnection Connection;
  TSQLQuery Source;
  TDataSetProvider Provider;
  TClientDataSet Client;
  std::vector<std::string> Reconciled;
  TReconcileAction Action_ = raSkip;
};

TEST_F(ProviderServerTest, FetchOpensAndClosesTheSourceAndApplyingCommits) {
  EXPECT_FALSE(Source.Active());
  EXPECT_EQ(Client.RecordCount(), 2);
  MakeChanges();
  EXPECT_EQ(Client.ApplyUpdates(0), 0);
  EXPECT_EQ(Statements(), (std::vector<std::string>{TScriptedServer::BeginText, "UPDATE T SET A=? WHERE K=?",
                                                    "INSERT INTO T (K,A) VALUES (?,?)", "DELETE FROM T WHERE K=?",
                                                    TScriptedServer::CommitText}));
  EXPECT_EQ(Server.Calls()[1].Params, (std::vector<TDbxValue>{TDbxValue::FromText("a2"), TDbxValue::FromInt(1)}));
  EXPECT_EQ(Client.ChangeCount(), 0);
  EXPECT_EQ(Client.RecordCount(), 2);

  // Nothing pending: nothing sent.
  Server.ClearCalls();
  EXPECT_EQ(Client.ApplyUpdates(0), 0);
  EXPECT_TRUE(Server.Calls().empty());

  // An open source stays open and keeps its rows: the client's are copies.
  Source.Open();
  Client.Close();
  Client.Open();
  EXPECT_TRUE(Source.Active());
  Client.First();
  Source.First();
  const String before = Source.FieldByName("A").AsString();
  Client.Edit();
  Client.FieldByName("A").SetAsString(before + "x");
  Client.Post();
  EXPECT_EQ(Source.FieldByName("A").AsString(), before);
  EXPECT_EQ(Client.FieldByName("A").AsString(), before + "x");
}

TEST_F(ProviderServerTest, RowErrorsRollBackEverythingAndAreReconciled) {
  const std::string duplicate = "Violation of PRIMARY KEY constraint 'PK_T'. Cannot insert duplicate key in object 'dbo.T'.";
  Server.Fail("INSERT", duplicate, "23000", 2627, 1);
  MakeChanges();
  EXPECT_EQ(Client.ApplyUpdates(0), 1);
  EXPECT_EQ(Reconciled, std::vector<std::string>{duplicate});
  // The update before the failure is undone and stays pending (skip).
  EXPECT_EQ(Statements(), (std::vector<std::string>{TScriptedServer::BeginText, "UPDATE T SET A=? WHERE K=?",
                                                    "INSERT INTO T (K,A) VALUES (?,?)", TScriptedServer::RollbackText}));
  EXPECT_EQ(Client.ChangeCount(), 3);

  // The retry writes all three.
  Server.ClearCalls();
  EXPECT_EQ(Client.ApplyUpdates(0), 0);
  EXPECT_EQ(Statements().back(), TScriptedServer::CommitText);
  EXPECT_EQ(Statements().size(), 5u);

  // Cancel undoes the failing row only: an update that finds no row.
  Client.Locate("K", 1);
  Client.Edit();
  Client.FieldByName("A").SetAsString("gone");
  Client.Post();
  Client.Append();
  Client.FieldByName("K").SetAsInteger(9);
  Client.Post();
  Server.On("UPDATE", TScriptedServer::Affected(0), 1);
  Action_ = raCancel;
  Reconciled.clear();
  EXPECT_EQ(Client.ApplyUpdates(-1), 1);
  EXPECT_EQ(Reconciled, std::vector<std::string>{"Record not found or changed by another user"});
  EXPECT_EQ(Client.ChangeCount(), 1);  // the insert, rolled back, still pending
  EXPECT_EQ(VarToStr(Client.Lookup("K", 1, "A")), "a2");
}

TEST_F(ProviderServerTest, ALostConnectionKeepsEveryChange) {
  MakeChanges();
  Server.Fail("DELETE", "General network error. Check your network documentation.", "08S01", 11, 1);
  EXPECT_THROW(Client.ApplyUpdates(0), TDbxError);
  EXPECT_TRUE(Reconciled.empty());
  EXPECT_EQ(Client.ChangeCount(), 3);
  EXPECT_EQ(Statements().back(), TScriptedServer::RollbackText);

  // Dead before anything is sent: the same.
  Server.BreakConnections();
  EXPECT_THROW(Client.ApplyUpdates(0), TDbxError);
  EXPECT_TRUE(Reconciled.empty());
  EXPECT_EQ(Client.ChangeCount(), 3);
}

TEST_F(ProviderServerTest, InsideTheCallersTransactionNothingEndsIt) {
  TDBXTransaction* transaction = Connection.BeginTransaction(TDbxIsolation::ReadCommitted);
  Server.ClearCalls();
  Server.Fail("DELETE", "The DELETE statement conflicted with the REFERENCE constraint", "23000", 547, 1);
  MakeChanges();
  EXPECT_EQ(Client.ApplyUpdates(-1), 1);
  EXPECT_EQ(Statements(), (std::vector<std::string>{"UPDATE T SET A=? WHERE K=?", "INSERT INTO T (K,A) VALUES (?,?)",
                                                    "DELETE FROM T WHERE K=?"}));
  EXPECT_TRUE(Connection.InTransaction());
  // The written rows belong to the caller's transaction; the refused one waits.
  EXPECT_EQ(Client.ChangeCount(), 1);
  Connection.CommitFreeAndNil(transaction);
}

TEST_F(ProviderServerTest, AppliedValuesReachTheRowWithoutBecomingAChange) {
  Provider.AfterUpdateRecord = [](TDataSetProvider*, TDeltaRow& row) {
    if (row.Kind == ukInsert) row.SetAppliedValue("K", 42);
  };
  Client.Append();
  Client.FieldByName("K").SetAsInteger(-1);
  Client.Post();
  EXPECT_EQ(Client.ApplyUpdates(0), 0);
  ASSERT_EQ(Client.AppliedInserts().size(), 1u);
  EXPECT_EQ(Client.FieldByName("K").AsInteger(), 42);
  EXPECT_EQ(Client.UpdateStatus(), usUnmodified);
  EXPECT_EQ(Client.ChangeCount(), 0);
}

TEST_F(ProviderServerTest, QueriesAreReadOnlyByName) {
  Source.SetName("Customers");
  Source.Open();
  for (const auto& op : std::vector<std::function<void()>>{
           [&] { Source.Edit(); }, [&] { Source.Append(); }, [&] { Source.Delete(); },
           [&] { Source.FieldByName("A").SetAsString("x"); }}) {
    try {
      op();
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "Customers: Cannot modify a read-only dataset");
    }
  }
}

// The same resolve for real on the embedded engine.
TEST(ProviderEmbedded, ResolvesAndRollsBackOnTheEngine) {
  testing::TTempFolder folder;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.File("hotel.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE T (K INTEGER PRIMARY KEY, A VARCHAR(20), M DECIMAL(19,4));"
                         "INSERT INTO T VALUES (1, 'a', 1.5), (2, NULL, NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  TSQLConnection connection;
  connection.DriverName = SqlServerDriverName;
  connection.Params().SetValues("HostName", "(embedded)");
  connection.Params().SetValues("Database", "hotel.db");
  connection.SetBaseDirectory(folder.Path());
  connection.Open();

  TSQLQuery source;
  source.SetSQLConnection(&connection);
  source.SQL().Add("SELECT K, A, M FROM T ORDER BY K");
  TDataSetProvider provider;
  provider.SetDataSet(&source);
  provider.OnGetTableName = [](TDataSetProvider*, TDataSet*, String& name) { name = "T"; };
  TClientDataSet client;
  client.SetProvider(&provider);
  client.Open();
  auto contents = [&] {
    TSQLQuery q;
    q.SetSQLConnection(&connection);
    q.SQL().Add("SELECT K, A, M FROM T ORDER BY K");
    q.Open();
    std::string text;
    for (; !q.Eof(); q.Next())
      text += q.Fields(0).AsString() + ":" + q.Fields(1).AsString() + ":" + q.Fields(2).AsString() + " ";
    return text;
  };

  // Rows are found by all columns (a Null one by IS NULL).
  client.Locate("K", 2);
  client.Edit();
  client.FieldByName("M").SetAsBCD("-1234.5678");
  client.Post();
  client.Append();
  client.FieldByName("K").SetAsInteger(1);  // a duplicate key
  client.Post();
  EXPECT_EQ(client.ApplyUpdates(0), 1);
  // DECIMAL(19,4) reads with its four decimals, as the server gives it.
  EXPECT_EQ(contents(), "1:a:1.5000 2:: ");
  EXPECT_EQ(client.ChangeCount(), 2);
  EXPECT_FALSE(connection.InTransaction());

  client.Last();
  client.Edit();
  client.FieldByName("K").SetAsInteger(3);
  client.Post();
  client.Locate("K", 1);
  client.Delete();
  EXPECT_EQ(client.ApplyUpdates(0), 0);
  EXPECT_EQ(contents(), "2::-1234.5678 3:: ");
}

}  // namespace
}  // namespace mirvano
