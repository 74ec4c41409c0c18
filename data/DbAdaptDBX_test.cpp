#include "data/DbAdaptDBX.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/MirvanoBroadcaster.h"
#include "foundation/SystemTL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"
#include "platform/registry/Registry.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// An observer of message 40 that answers every reconnect with `Allow`.
struct TReconnectJudge {
  explicit TReconnectJudge(bool allow) : Allow(allow) {
    Observer.OnUpdate = [this](TvxObserver*, int msg, void* data) {
      if (msg != bmStateReconnect) return;
      ++Calls;
      dynamic_cast<TDbState*>(static_cast<TObject*>(data))->SetReconnectAllowed(Allow);
    };
  }
  TUnitsRunning Units;
  bool Allow;
  int Calls = 0;
  TMirvanoObserver Observer;
};

class MSQLConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TStringList params;
    params.SetValues("HostName", Server.HostName());
    params.SetValues("Database", "[Hotel]");
    params.SetValues("Password", "pw");
    State.SetupConnection("1", &params, false, 0);
    State.SetConnected(true);
    Server.ClearCalls();
  }

  // Begins a transaction, breaks the connection under it and ends it with
  // `end`: answers the message of the broken-connection error that follows.
  String EndOnBrokenConnection(const std::function<void()>& end) {
    State.BeginTrans();
    Server.BreakConnections();
    try {
      end();
    } catch (const EBrokenConnectionException& e) {
      return e.Message();
    }
    ADD_FAILURE() << "no broken connection reported";
    return "";
  }

  TScriptedServer Server;
  TMSQLConnection State{nullptr};
};

TEST(MSQLConnectionSetup, ParametersDriverAndName) {
  TScriptedServer server;
  TMSQLConnection state(nullptr);
  TSQLConnection* c = state.GetSQLConnection();
  EXPECT_EQ(c->DriverName, "DevartSQLServer");
  EXPECT_EQ(c->GetDriverFunc, "getSQLDriverSQLServer");
  EXPECT_EQ(c->LibraryName, "dbexpsda40.dll");
  EXPECT_TRUE(c->KeepConnection);
  EXPECT_FALSE(c->LoginPrompt);
  EXPECT_EQ(state.GetTitle(), "");
  EXPECT_EQ(state.GetDatabaseName(), "");
  EXPECT_EQ(state.GetServerName(), "");
  // Without a connection file the service parameters are empty, defaults too.
  EXPECT_EQ(state.GetServiceParam("Database", "ServerName", "dflt"), "");
  TDbUserCollection users;
  TStringList fromList;
  fromList.SetValues("HostName", "[SRV]");
  users.Sync(fromList);
  state.SetDbUser(users.CurrentDbUser());
  EXPECT_EQ(state.GetServiceParam("Database", "ServerName", "dflt"), "");
  EXPECT_EQ(state.GetServerName(), "SRV");
  state.SetDbUser(nullptr);
  EXPECT_FALSE(state.Writeable());
  EXPECT_FALSE(state.ReconnectAllowed());

  TStringList params;
  params.SetValues("HostName", "[" + server.HostName() + "]");
  params.SetValues("User_Name", "[sa]");
  state.SetupConnection("12", &params, true, 2000);
  EXPECT_FALSE(state.Writeable());
  EXPECT_EQ(c->ConnectionName(), "12");
  EXPECT_EQ(c->Params().Values("DevartSQLServer TransIsolation"), "dirtyread");
  EXPECT_EQ(c->Params().Values("User_Name"), "sa");
  EXPECT_EQ(state.GetConnectString().find("HostName=" + server.HostName()) != String::npos, true);

  // The connect string round-trips values with blanks, ";" and quotes.
  TMSQLConnection copy(nullptr);
  c->Params().SetValues("Password", "a b;\"c");
  copy.SetConnectString(state.GetConnectString());
  EXPECT_EQ(copy.GetParams()->Values("Password"), "a b;\"c");
  EXPECT_EQ(copy.GetParams()->Values("User_Name"), "sa");
  c->Params().SetValues("Password", "");

  // Params given later win over the isolation default; a name change closes.
  params.SetValues("DevartSQLServer TransIsolation", "readcommitted");
  state.SetConnected(true);
  state.SetupConnection("13", &params, false, 0);
  EXPECT_TRUE(state.Writeable());
  EXPECT_FALSE(state.GetConnected());
  EXPECT_EQ(c->Params().Values("DevartSQLServer TransIsolation"), "readcommitted");
}

TEST_F(MSQLConnectionTest, ServerSideDefaultsAndServerQueries) {
  State.SetExplicitDefaults();
  State.SetLockTimeOut(500);
  EXPECT_EQ(State.LockTimeOut(), 500);
  EXPECT_EQ(Server.Statements(),
            (std::vector<std::string>{
                "/*TMSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED",
                "/*TMSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000",
                "/*TMSQLConnection.SetLockTimeOut*/SET LOCK_TIMEOUT 500"}));
  Server.ClearCalls();

  Server.On("@@spid", TScriptedServer::Scalar("", TDbxValue::FromInt(77)));
  EXPECT_EQ(State.GetSPID(), 77);
  EXPECT_EQ(State.GetSPID(), 77);
  Server.On("getdate()", TScriptedServer::Scalar("", TDbxValue::FromDateTime(46000.5), ftDateTime));
  EXPECT_EQ(State.GetServerDateTime(), 46000.5);
  EXPECT_EQ(State.TransactionCount(), 0);
  EXPECT_EQ(Server.Statements(), (std::vector<std::string>{"/*TSQLQuery.SetSPID*/SELECT @@spid\r\n",
                                                           "/*TSQLQuery.GetServerDateTime*/ SELECT getdate()\r\n",
                                                           "/*TBaseQuery.TransactionCount*/SELECT @@trancount\r\n"}));

  // After a disconnect the process id is asked again.
  State.SetConnected(false);
  EXPECT_EQ(State.TransactionCount(), -1);
  EXPECT_FALSE(State.IsAlive());
  Server.ClearCalls();
  State.SetExplicitDefaults();  // closed: nothing is sent
  State.SetConnected(true);
  EXPECT_EQ(State.GetSPID(), 77);
  EXPECT_EQ(Server.Calls().size(), 1u);

  try {
    State.Cancel();
    ADD_FAILURE();
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TMSQLConnection.Cancel: Unsupported method. DBX does not support asynchronuos communication.");
  }
}

TEST_F(MSQLConnectionTest, TransactionsAndTheirFailureRules) {
  State.BeginTrans();
  State.BeginTrans();  // one transaction a state
  EXPECT_TRUE(State.InTransaction());
  State.Commit();
  EXPECT_FALSE(State.InTransaction());
  EXPECT_EQ(Server.Statements(), (std::vector<std::string>{TScriptedServer::BeginText, TScriptedServer::CommitText}));

  // Commit or rollback without a transaction: the driver's error, passed on.
  EXPECT_THROW(State.Commit(), TDbxError);
  EXPECT_THROW(State.RollBack(), TDbxError);

  // A failing commit on a live connection reaches the caller unchanged.
  State.BeginTrans();
  Server.FailTransactions("deadlock was detected");
  try {
    State.Commit();
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    EXPECT_STREQ(e.what(), "deadlock was detected");
  }
  Server.FailTransactions("");

  // A read-only state commits nothing and keeps its transaction.
  State.SetWriteable(false);
  State.Commit();
  EXPECT_TRUE(State.InTransaction());
  State.RollBack();
  EXPECT_FALSE(State.InTransaction());
}

TEST_F(MSQLConnectionTest, DeadConnectionAndTheReconnectRule) {
  // No observer: the reconnect is refused and the connection closed.
  EXPECT_EQ(EndOnBrokenConnection([&] { State.Commit(); }),
            "TMSQLConnection.Reconnect: Reconnect not allowed while NightAudit or Webupdate is running.");
  EXPECT_FALSE(State.GetConnected());

  // An observer that allows it keeps the new connection; the commit still
  // reports the broken one.
  TReconnectJudge judge(true);
  State.SetConnected(true);
  EXPECT_EQ(EndOnBrokenConnection([&] { State.Commit(); }),
            "TMSQLConnection.StateTransactionEnd: Broken connection (Commit failed)"
            "General network error. Check your network documentation.");
  EXPECT_EQ(judge.Calls, 1);
  EXPECT_TRUE(State.GetConnected());
  EXPECT_TRUE(State.IsAlive());

  // A rollback on a dead connection reports it without reconnecting.
  EXPECT_EQ(EndOnBrokenConnection([&] { State.RollBack(); }),
            "TMSQLConnection.StateTransactionEnd: Broken connection (Commit failed)");
  EXPECT_EQ(judge.Calls, 1);

  // Beginning on a lost connection reconnects and begins again.
  State.SetConnected(false);
  State.BeginTrans();
  EXPECT_EQ(judge.Calls, 2);
  EXPECT_TRUE(State.InTransaction());
}

TEST_F(MSQLConnectionTest, KeptReconnectKeepsProcessIdAndSendsNoDefaults) {
  TReconnectJudge judge(true);
  Server.On("@@spid", TScriptedServer::Scalar("", TDbxValue::FromInt(60)));
  EXPECT_EQ(State.GetSPID(), 60);
  Server.ClearCalls();
  State.Reconnect();
  EXPECT_TRUE(State.GetConnected());
  EXPECT_EQ(State.GetSPID(), 60);
  EXPECT_TRUE(Server.Calls().empty());
  judge.Allow = false;
  EXPECT_THROW(State.Reconnect(), EBrokenConnectionException);
  EXPECT_FALSE(State.GetConnected());
}

TEST_F(MSQLConnectionTest, SavepointListStatements) {
  TNestedTransaction* nested = State.NestedTran();
  EXPECT_EQ(nested, State.NestedTran());
  try {
    nested->BeginTran();
    ADD_FAILURE();
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TMDbxNestedTransaction.BeginTran: Begin Nested Transaction require State.InTransaction = true.");
  }
  nested->Commit();  // empty: nothing
  State.BeginTrans();
  nested->BeginTran();
  nested->BeginTran();
  nested->Rollback();
  ASSERT_EQ(nested->Count(), 1);
  EXPECT_EQ(nested->Strings(0), "Level0");
  nested->Commit();
  EXPECT_EQ(nested->Count(), 0);
  const std::vector<std::string> expected = {
      TScriptedServer::BeginText,
      "/*TMDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0",
      "/*TMDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level1",
      "/* TMDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\r"
      "SELECT @Version = @@version\r"
      "SELECT @IX =CHARINDEX('2000', @Version)\r"
      "IF @IX = 0\r"
      "BEGIN\r"
      "  IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction Level1\r"
      "END\r"
      "  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level1"};
  EXPECT_EQ(Server.Statements(), expected);

  // A failing rollback still forgets its savepoint.
  nested->BeginTran();
  Server.Fail("Rollback Transaction", "Cannot roll back Level0.");
  EXPECT_THROW(nested->Rollback(), TDbxError);
  EXPECT_EQ(nested->Count(), 0);
}

TEST(NativeClientProbe, LowestRegisteredVersionWins) {
  auto store = std::make_shared<TMemoryRegistryStore>();
  SetRegistryStore(store);
  EXPECT_EQ(FindNativeClientVendorLib(), "");
  store->CreateKey(TRegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 11.0");
  EXPECT_EQ(FindNativeClientVendorLib(), "sqlncli11.dll");
  store->CreateKey(TRegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 10.0");
  EXPECT_EQ(FindNativeClientVendorLib(), "sqlncli10.dll");
  store->CreateKey(TRegRoot::CurrentUser, "SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 9.0");
  EXPECT_EQ(FindNativeClientVendorLib(), "sqlncli10.dll");

  DbAdaptDBX::Initialization();
  TMSQLConnection state(nullptr);
  EXPECT_EQ(state.GetSQLConnection()->Params().Values("VendorLib"), "sqlncli10.dll");
  DbAdaptDBX::Finalization();
  EXPECT_EQ(NativeClientVendorLib, "");
  SetRegistryStore(nullptr);
}

}  // namespace
}  // namespace mirvano
