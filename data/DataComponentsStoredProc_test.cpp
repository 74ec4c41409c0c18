// Stored procedures and plain queries of unit DataComponents on the scripted
// server.
#include <gtest/gtest.h>

#include <fstream>

#include "data/DataComponents.h"
#include "data/PoolableState.h"
#include "data/ScriptedStates_testutil.h"
#include "foundation/FileLog.h"
#include "foundation/MirvanoBroadcaster.h"
#include "foundation/Poolable.h"
#include "foundation/SystemTL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

class TTestSink : public TLogSink {
 public:
  MIRVANO_CLASS_NAME(TTestSink)
  struct TEntry {
    TLogEntryType Type;
    String Method;
    String Text;
    std::vector<String> Names;
    std::vector<String> Values;
  };
  std::vector<TEntry> Entries;
  void Post(TLogEntryType type, int, std::unique_ptr<TLogMessage> message) override {
    auto& list = dynamic_cast<TParameterList&>(*message);
    TEntry entry{type, LogCurrentMethod(this), list.Text, list.ParamNameArray, {}};
    for (const TVarRec& v : list.ConstArray)
      entry.Values.push_back(v.VType() == vtVariant ? v.AsVariant().AsString()
                             : v.IsInteger()        ? IntToStr(v.AsInt64())
                                                    : v.AsText());
    Entries.push_back(std::move(entry));
  }
};

// Installs the sink for one test.
class TSinkInstalled {
 public:
  explicit TSinkInstalled(TLogSink* ASink) { LogSink = ASink; }
  ~TSinkInstalled() { LogSink = nullptr; }
};

class ExtStoredProcTest : public testing::TScriptedStatesTest {
 protected:
  void SetUp() override {
    testing::TScriptedStatesTest::SetUp();
    Server.OnProcedure("GetNextNumber",
                       {{"@RETURN_VALUE", ftInteger, TDbxParamDirection::Result},
                        {"@NumberSeries", ftInteger, TDbxParamDirection::Input},
                        {"@Password", ftString, TDbxParamDirection::Input},
                        {"@NextNumber", ftInteger, TDbxParamDirection::Output}},
                       {TDbxValue::FromInt(0), TDbxValue::Null(), TDbxValue::Null(), TDbxValue::FromInt(1001)},
                       TScriptedServer::Affected(1));
  }

  std::unique_ptr<TExtStoredProc> Proc() {
    auto p = std::make_unique<TExtStoredProc>(nullptr, "GetNextNumber", Writable.get(), true);
    p->ParamByName("@NumberSeries").SetAsInteger(7);
    p->ParamByName("@Password").SetAsString("s3cret");
    return p;
  }
  int Calls(const String& sql) const {
    int n = 0;
    for (const auto& c : Server.Calls()) n += c.Sql == sql ? 1 : 0;
    return n;
  }
  // The message of the failure of ExecProc.
  static String Failure(TExtStoredProc& p) {
    try {
      p.ExecProc();
    } catch (const EMirvanoException& e) {
      return "EMirvanoException: " + e.Message();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no failure";
  }

  static constexpr const char* Call = "{call dbo.GetNextNumber}";
};

TEST_F(ExtStoredProcTest, ConstructionBindsStatesAndPrepares) {
  TExtStoredProc p(nullptr, "GetNextNumber", Writable.get(), true);
  EXPECT_TRUE(p.Prepared());
  EXPECT_EQ(p.State(), Writable.get());
  EXPECT_EQ(p.SQLConnection(), Writable->GetSQLConnection());
  EXPECT_EQ(p.SchemaName(), "dbo");
  EXPECT_TRUE(p.GetMetadata);
  EXPECT_TRUE(p.ReconnectEnabled());
  EXPECT_FALSE(p.TraceEnabled());
  EXPECT_EQ(p.Params().Count(), 4u);

  TExtStoredProc d(nullptr);
  EXPECT_EQ(d.State(), ReadOnly.get());
  EXPECT_EQ(d.SQLConnection(), ReadOnly->GetSQLConnection());
  EXPECT_FALSE(d.GetMetadata);
  EXPECT_FALSE(d.Prepared());
  EXPECT_EQ(d.ExecuteStart(), 0);

  // Rebinding keeps a prepared component prepared, on the new connection.
  p.SetState(ReadOnly.get());
  EXPECT_TRUE(p.Prepared());
  EXPECT_EQ(p.SQLConnection(), ReadOnly->GetSQLConnection());
  EXPECT_FALSE(p.GetMetadata);
  p.SetState(nullptr);
  EXPECT_EQ(p.State(), nullptr);
  EXPECT_EQ(p.SQLConnection(), nullptr);
}

TEST_F(ExtStoredProcTest, RunsWithOutputsAndTracesParametersWithSecretsMasked) {
  TTestSink sink;
  TSinkInstalled installed(&sink);
  auto p = Proc();
  EXPECT_EQ(p->ExecProc(), 1);
  EXPECT_EQ(p->ParamByName("@NextNumber").AsLargeInt(), 1001);
  EXPECT_GT(p->ExecuteStart(), 0);
  EXPECT_GE(p->ExecuteEnd(), p->ExecuteStart());
  EXPECT_TRUE(sink.Entries.empty()) << "traced without TraceEnabled";
  // The server gets the secret itself.
  ASSERT_EQ(Calls(Call), 1);
  EXPECT_EQ(Server.Calls().back().Params[2], TDbxValue::FromText("s3cret"));

  p->SetTraceEnabled(true);
  p->ExecProc();
  struct {
    const char* Text;
    String Name, Value;
  } expected[] = {{"Input param", "@NumberSeries", "7"},
                  {"Input param", "@Password", "***"},
                  {"Output param", "@NextNumber", "1001"}};
  ASSERT_EQ(sink.Entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = sink.Entries[i];
    EXPECT_EQ(e.Type, letDebug);
    EXPECT_EQ(e.Method, "TExtStoredProc.ExecProc");
    EXPECT_EQ(e.Text, expected[i].Text) << i;
    EXPECT_EQ(e.Names, (std::vector<String>{"Parameter", "Value"}));
    EXPECT_EQ(e.Values, (std::vector<String>{expected[i].Name, expected[i].Value})) << i;
  }
}

TEST_F(ExtStoredProcTest, FailureOnALiveConnectionIsReportedWithSecretsMasked) {
  TTestSink sink;
  TSinkInstalled installed(&sink);
  auto p = Proc();
  Server.Fail(Call, "Conversion failed when converting the value 's3cret' to data type int.", "22018", 245);
  const int connects = Server.Connects();
  EXPECT_EQ(Failure(*p),
            "TExtStoredProc.ExecProc Exception: Conversion failed when converting the value '***' to data type "
            "int.\rLast SQL:");
  EXPECT_EQ(Calls(Call), 1);
  EXPECT_EQ(Server.Connects(), connects);
  ASSERT_EQ(sink.Entries.size(), 1u);
  const auto& e = sink.Entries[0];
  EXPECT_EQ(e.Type, letError);
  EXPECT_EQ(e.Text, "Error Calling SP");
  EXPECT_EQ(e.Names, (std::vector<String>{"ProcName", "TranCount", "E"}));
  EXPECT_EQ(e.Values, (std::vector<String>{"GetNextNumber", "0",
                                           "Conversion failed when converting the value '***' to data type int."}));
  EXPECT_EQ(e.Values[2].find("s3cret"), String::npos);

  // Without a state the failure is reported the same way.
  p->SetState(nullptr);
  EXPECT_EQ(Failure(*p), "TExtStoredProc.ExecProc Exception: Missing SQLConnection property\rLast SQL:");
}

TEST_F(ExtStoredProcTest, DeadConnectionOutsideATransactionRunsOnceMore) {
  auto p = Proc();
  Writable->SetReconnectAllowed(true);
  Server.BreakConnections();
  const int connects = Server.Connects();
  EXPECT_EQ(p->ExecProc(), 1);
  EXPECT_EQ(Calls(Call), 2);
  EXPECT_EQ(Server.Connects(), connects + 1);
  EXPECT_EQ(p->ParamByName("@NextNumber").AsLargeInt(), 1001);

  // With ReconnectEnabled False the failure is reported at once.
  p->SetReconnectEnabled(false);
  Server.BreakConnections();
  Server.ClearCalls();
  EXPECT_EQ(Failure(*p),
            "TExtStoredProc.ExecProc Exception: General network error. Check your network documentation.\r"
            "Last SQL:");
  EXPECT_EQ(Calls(Call), 1);
  EXPECT_EQ(Server.Connects(), connects + 1);
}

TEST_F(ExtStoredProcTest, DeadConnectionInsideATransactionReportsTheBrokenCommand) {
  auto p = Proc();
  Writable->SetReconnectAllowed(true);
  Writable->BeginTrans();
  Server.BreakConnections();
  const int connects = Server.Connects();
  EXPECT_EQ(Failure(*p),
            "TExtStoredProc.ExecProc Exception: TExtStoredProc.ExecProc: Broken connection (Command failed)\r"
            "General network error. Check your network documentation.\rLast SQL:");
  EXPECT_EQ(Calls(Call), 1);
  EXPECT_EQ(Server.Connects(), connects + 1);

  // A reconnect that the state refuses is reported as well.
  Writable->SetReconnectAllowed(false);
  Server.BreakConnections();
  EXPECT_EQ(Failure(*p),
            "TExtStoredProc.ExecProc Exception: TMSQLConnection.Reconnect: Reconnect not allowed while NightAudit "
            "or Webupdate is running.\rLast SQL:");
}

TEST_F(ExtStoredProcTest, TraceWithoutTraceEnabledDoesNothing) {
  auto p = Proc();
  Server.ClearCalls();
  EXPECT_EQ(p->TraceProcessInfo(p.get(), true), 0);
  EXPECT_EQ(p->Trace(), nullptr);
  EXPECT_TRUE(Server.Calls().empty());
}

// ---- TExtSQLQuery ----

class ExtSQLQueryTest : public testing::TScriptedStatesTest {
 protected:
  void SetUp() override {
    testing::TScriptedStatesTest::SetUp();
    // The read-only state is the pool's shared one.
    ReadOnly->SetPoolStateItem(new TPoolableItem(&Pool, TPoolMetaFactory::Singleton("ReadOnlyState", true)));
    Writable->SetReconnectAllowed(true);
    ReadOnly->SetReconnectAllowed(true);
  }
  void TearDown() override {
    ReadOnly->SetPoolStateItem(nullptr);
    testing::TScriptedStatesTest::TearDown();
  }

  TPoolableCollection Pool{TPoolableCollection::GetItemClass()};
};

TEST_F(ExtSQLQueryTest, ReconnectsOnlyAReallyLostWritableState) {
  struct {
    const char* Name;
    bool ReadOnlyState;
    const char* Failure;  // the open's failure on a live connection; null: the connection is lost
    bool DeadAfter;       // the liveness test fails as well
    bool Reconnects;
  } cases[] = {
      {"lost connection", false, nullptr, true, true},
      {"error on a live connection", false, "Invalid column name 'Nope'.", false, false},
      {"network text, connection alive", false, "[FreeTDS] General network error", false, false},
      {"lost shared read-only state", true, nullptr, true, false},
      // Last: its liveness rule is never used up.
      {"lock time-out", false, "Lock request time out period exceeded.", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMSQLConnection* state = c.ReadOnlyState ? ReadOnly.get() : Writable.get();
    TExtSQLQuery q(nullptr, state);
    q.SQL().Add("/*Test*/SELECT Name FROM Customer");
    Server.ClearCalls();
    if (c.Failure != nullptr) {
      Server.Fail("/*Test*/", c.Failure, "HY000", 0, 1);
      if (c.DeadAfter) Server.Fail("@@trancount", "General network error", "08S01", 11, 1);
    } else {
      Server.BreakConnections();
    }
    const int connects = Server.Connects();
    String message;
    try {
      q.Open();
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.Failure != nullptr ? c.Failure : "General network error. Check your network documentation.");
    EXPECT_EQ(Server.Connects(), connects + (c.Reconnects ? 1 : 0));
    EXPECT_FALSE(q.Active());
    // A lock time-out does not even ask whether the state is alive.
    if (String(c.Name) == "lock time-out") {
      EXPECT_EQ(Server.Calls().size(), 1u);
    }
    // Nothing is retried (a lost connection refuses the statement before the
    // server sees it; a retry after the reconnect would reach it).
    int opens = 0;
    for (const auto& call : Server.Calls()) opens += call.Sql.find("/*Test*/") != String::npos ? 1 : 0;
    EXPECT_EQ(opens, c.Failure != nullptr ? 1 : 0);
    if (c.Failure == nullptr) {
      // Every connection was lost: both states start the next case alive.
      Writable->Reconnect();
      ReadOnly->Reconnect();
    }
  }
}

TEST_F(ExtSQLQueryTest, RefusedReconnectRaisesItsOwnError) {
  Writable->SetReconnectAllowed(false);
  TExtSQLQuery q(nullptr, Writable.get());
  q.SQL().Add("SELECT 1");
  Server.BreakConnections();
  try {
    q.Open();
    FAIL();
  } catch (const EBrokenConnectionException& e) {
    EXPECT_EQ(e.Message(),
              "TMSQLConnection.Reconnect: Reconnect not allowed while NightAudit or Webupdate is running.");
  }
}

// ---- lock tracing ----

// Starts the framework units with the state pool on a scripted server.
class TracingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Available = BroadcasterAvailable();
    StartUnits();
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=" << Server.HostName()
                                             << "\nDatabaseName=hotel\n";
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    SetTraceWait([this](int ms) { Waits.push_back(ms); });
  }
  void TearDown() override {
    SetTraceWait(nullptr);
    StopUnits();
    if (Available && !BroadcasterAvailable()) MirvanoBroadcaster::TUnitController::Initialization();
  }

  TUnitsStopped Stopped;
  bool Available = false;
  testing::TTempFolder Folder;
  TScriptedServer Server;
  std::vector<int> Waits;
};

TEST_F(TracingTest, LockTimeOutRunsTheProcedureWhileAStateOfItsOwnTracesTheBlocker) {
  Server.OnProcedure("GetNextNumber", {{"@NextNumber", ftInteger, TDbxParamDirection::Output}},
                     {TDbxValue::FromInt(5)});
  Server.On("SELECT @@ERROR, @@SPID", TScriptedServer::Table({{"", ftInteger}, {"", ftInteger}},
                                                              {{TDbxValue::FromInt(1222), TDbxValue::FromInt(57)}}));
  Server.On("where blocked <> 0 and spid = 57)",
            TScriptedServer::Table({{"spid", ftInteger}, {"hpid", ftString}, {"Terminal", ftString},
                                    {"DatabaseName", ftString}, {"Program", ftString}},
                                   {{TDbxValue::FromInt(63), TDbxValue::FromText("4711"), TDbxValue::FromText("WS7"),
                                     TDbxValue::FromText("hotel"), TDbxValue::FromText("Reception")}}));
  // On the shared default state, which the procedure's thread uses.
  TExtStoredProc p(nullptr, "GetNextNumber", nullptr, false);
  p.SetTraceEnabled(true);
  Server.ClearCalls();
  EXPECT_EQ(p.TraceProcessInfo(nullptr, false), 1222);
  ASSERT_NE(p.Trace(), nullptr);
  EXPECT_EQ(p.Trace()->SPId(), 57);
  ASSERT_TRUE(p.Trace()->Active());
  EXPECT_EQ(p.Trace()->FieldByName("Terminal").AsString(), "WS7");
  EXPECT_TRUE(Waits.empty());

  int procConnection = 0, statusConnection = 0, traceConnection = 0;
  for (const auto& c : Server.Calls()) {
    if (c.Sql == "{call dbo.GetNextNumber}") procConnection = c.Connection;
    if (c.Sql.find("@@ERROR") != String::npos) statusConnection = c.Connection;
    if (c.Sql.find("SelectProcessInfo") != String::npos) traceConnection = c.Connection;
  }
  EXPECT_NE(procConnection, 0) << "the procedure did not run";
  EXPECT_EQ(statusConnection, procConnection);
  EXPECT_NE(traceConnection, 0);
  EXPECT_NE(traceConnection, procConnection);
  EXPECT_EQ(p.ParamByName("@NextNumber").AsLargeInt(), 5);
  // The trace's state went back to the pool.
  EXPECT_EQ(StateCollection()->Count(), 2);
  TXState* named = TXState::Get("Other");
  EXPECT_EQ(named->SQLConnection(), p.Trace()->SQLConnection());
  TXState::Drop(named, false);

  // While the trace query is open a trace answers 0; the next execution
  // closes it.
  EXPECT_EQ(p.TraceProcessInfo(nullptr, true), 0);
  p.ExecProc();
  EXPECT_FALSE(p.Trace()->Active());
  // Asked for, a lock time-out is traced whatever the error status says.
  Server.On("SELECT @@ERROR, @@SPID", TScriptedServer::Table({{"", ftInteger}, {"", ftInteger}},
                                                              {{TDbxValue::FromInt(0), TDbxValue::FromInt(57)}}));
  EXPECT_EQ(p.TraceProcessInfo(nullptr, false), 0);
  EXPECT_EQ(p.TraceProcessInfo(nullptr, true), 1222);
  EXPECT_TRUE(p.Trace()->Active());
}

}  // namespace
}  // namespace mirvano
