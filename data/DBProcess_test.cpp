/*
 * Tests TDbProcess against a scripted server. DbProcessTest replaces the trace wait with a
 * recorder, so attempts don't sleep and the waits can be counted. Sent counts the statements sent
 * that contain a given fragment. The tests check the statement lines and bound parameters, the
 * retry count of TraceProcessInfo and the no-throw rule of GetErrorStatus. DbProcessPrograms
 * writes a real connection file into a temporary folder and starts the units, so that
 * HostSuitePrograms reads its names from a pooled state.
 */
#include "data/DBProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "data/PoolableState.h"
#include "data/ScriptedStates_testutil.h"
#include "foundation/MirvanoBroadcaster.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// Copies a string list into a vector, so that a whole statement compares with one EXPECT_EQ.
std::vector<String> Lines(const TStrings& list) {
  std::vector<String> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

// A one-row answer shaped like SelectProcessInfo's result, with "WS7" as the terminal.
TDbxResult Blocker() {
  return TScriptedServer::Table({{"spid", ftInteger}, {"hpid", ftString}, {"Terminal", ftString},
                                 {"DatabaseName", ftString}, {"Program", ftString}},
                                {{TDbxValue::FromInt(63), TDbxValue::FromText("4711"), TDbxValue::FromText("WS7"),
                                  TDbxValue::FromText("hotel"), TDbxValue::FromText("Reception")}});
}

class DbProcessTest : public testing::TScriptedStatesTest {
 protected:
  void SetUp() override {
    testing::TScriptedStatesTest::SetUp();
    // Records each requested wait in milliseconds instead of sleeping.
    SetTraceWait([this](int ms) { Waits.push_back(ms); });
  }
  void TearDown() override {
    // An empty function restores the sleeping default, so later tests don't write into this
    // fixture after it is destroyed.
    SetTraceWait(nullptr);
    testing::TScriptedStatesTest::TearDown();
  }
  int Sent(const String& fragment) const {
    int n = 0;
    // Counts calls, not occurrences: a statement containing the fragment twice adds one.
    for (const auto& c : Server.Calls()) n += c.Sql.find(fragment) != String::npos ? 1 : 0;
    return n;
  }

  std::vector<int> Waits;
};

TEST_F(DbProcessTest, ErrorStatusReadsTheStatesProcessAndNeverFails) {
  TDbProcess q(nullptr);
  Server.On("SELECT @@ERROR, @@SPID", TScriptedServer::Table({{"", ftInteger}, {"", ftInteger}},
                                                              {{TDbxValue::FromInt(0), TDbxValue::FromInt(57)}}));
  EXPECT_EQ(q.GetErrorStatus(Writable.get()), 0);
  EXPECT_EQ(q.SPId(), 57);
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.State(), Writable.get());
  ASSERT_EQ(Server.Calls().size(), 1u);
  // The statement lines reach the server joined with "\r\n" after each line.
  EXPECT_EQ(Server.Calls()[0].Sql, "/*TDbProcess.SelectErrorStatus*/SELECT @@ERROR, @@SPID\r\n");

  Server.On("SELECT @@ERROR, @@SPID", TScriptedServer::Table({{"", ftInteger}, {"", ftInteger}},
                                                              {{TDbxValue::FromInt(1222), TDbxValue::FromInt(58)}}));
  EXPECT_EQ(q.GetErrorStatus(Writable.get()), 1222);
  EXPECT_EQ(q.Error(), 1222);
  EXPECT_EQ(q.SPId(), 58);

  // A failing server makes GetErrorStatus answer -1 without throwing, and the query is still
  // closed afterwards.
  Server.Fail("SELECT @@ERROR", "General network error", "08S01", 11);
  EXPECT_EQ(q.GetErrorStatus(Writable.get()), -1);
  EXPECT_EQ(q.SPId(), -1);
  EXPECT_FALSE(q.Active());
}

TEST_F(DbProcessTest, BlockingProcessStatementLines) {
  TDbProcess q(nullptr, Writable.get());
  q.SelectProcessInfo(57);
  EXPECT_EQ(Lines(q.SQL()),
            (std::vector<String>{
                "/*TDbProcess.SelectProcessInfo*/SELECT spid, LTRIM(RTRIM(hostprocess)) AS hpid, "
                "LTRIM(RTRIM(hostname)) AS Terminal",
                ", LTRIM(RTRIM((select name from master..sysdatabases  WITH (NOLOCK) where dbid = "
                "master..sysprocesses.dbid))) as DatabaseName",
                ", LTRIM(RTRIM(program_name)) AS Program",
                "from master..sysprocesses  WITH (NOLOCK)",
                "where spid in (",
                "select blocked",
                "from master..sysprocesses  WITH (NOLOCK)",
                "where blocked <> 0 and spid = 57)",
            }));
  // The process id is written into the text, so this statement has no parameters.
  EXPECT_EQ(q.Params().Count(), 0u);
}

TEST_F(DbProcessTest, TraceAttemptsUntilABlockerShowsUp) {
  TDbProcess q(nullptr, Writable.get());
  // Found on the third attempt.
  Server.On("spid = 57)", Blocker());
  // As the expectations show, this empty answer serves the first two opens and Blocker serves the
  // third, giving 10 - 3 = 7 attempts left.
  Server.On("spid = 57)", TScriptedServer::Table({{"spid", ftInteger}}, {}), 2);
  EXPECT_EQ(q.TraceProcessInfo(57), 7);
  EXPECT_EQ(Waits, (std::vector<int>{200, 200}));
  EXPECT_EQ(Sent("spid = 57)"), 3);
  ASSERT_TRUE(q.Active());
  EXPECT_EQ(q.FieldByName("Terminal").AsString(), "WS7");

  // Never blocked: ten attempts, nine waits, the last result left open.
  Waits.clear();
  // Clears the call log so that Sent counts only this trace's statements.
  Server.ClearCalls();
  Server.On("spid = 58)", TScriptedServer::Table({{"spid", ftInteger}}, {}));
  EXPECT_EQ(q.TraceProcessInfo(58), 0);
  EXPECT_EQ(Waits.size(), 9u);
  EXPECT_EQ(Sent("spid = 58)"), 10);
  EXPECT_TRUE(q.Active());
  EXPECT_TRUE(q.IsEmpty());

  // Failures reach the caller.
  Server.Fail("spid = 59)", "Permission denied");
  EXPECT_THROW(q.TraceProcessInfo(59), Exception);
}

TEST_F(DbProcessTest, ConnectionListsTakeTheDatabaseAsParameter) {
  const std::vector<String> head = {
      "/*TDbProcess.SelectMirvanoConnections*/SELECT p.spid, LTRIM(RTRIM(p.program_name)) AS Program, "
      "d.name AS DatabaseName",
      "FROM master..sysprocesses p WITH (NOLOCK)",
      "JOIN master..sysdatabases d ON d.dbid = p.dbid",
      "WHERE d.name = :DatabaseName",
  };
  // A name containing a quote and SQL text. The expectations show that it reaches the server only
  // as the first parameter value, not in the statement.
  const String database = "hotel'; DROP TABLE x --";
  Server.On("FROM master..sysprocesses p", TScriptedServer::Table({{"spid", ftInteger}}, {}));
  TDbProcess q(nullptr, Writable.get());
  q.SelectMirvanoConnections(database);
  std::vector<String> expected = head;
  expected.push_back(
      "AND (p.program_name LIKE :Program1 OR p.program_name LIKE :Program2 OR p.program_name LIKE :Program3 OR "
      "p.program_name LIKE :Program4 OR p.program_name LIKE :Program5 OR p.program_name LIKE :Program6)");
  EXPECT_EQ(Lines(q.SQL()), expected);
  q.Open();
  ASSERT_EQ(Server.Calls().size(), 1u);
  // Parameters arrive in statement order: DatabaseName first, then the six default patterns.
  EXPECT_EQ(Server.Calls()[0].Params,
            (std::vector<TDbxValue>{TDbxValue::FromText(database), TDbxValue::FromText("%Marketing%"),
                                    TDbxValue::FromText("%Reception%"), TDbxValue::FromText("%Cashier%"),
                                    TDbxValue::FromText("%Import%"), TDbxValue::FromText("%Hotel Setup%"),
                                    TDbxValue::FromText("%Management%")}));
  q.Close();

  // All others: every process but the state's own.
  Server.ClearCalls();
  // The state's own process id is read before the call, to build the expected exclusion line.
  const int ownProcess = Writable->SPID();
  q.SelectAllConnections(database);
  expected = head;
  // Swaps the method name in the leading comment and keeps the rest of the first line.
  expected[0] = "/*TDbProcess.SelectAllConnections*/" + expected[0].substr(expected[0].find("*/") + 2);
  expected.push_back("AND p.spid <> " + IntToStr(ownProcess));
  EXPECT_EQ(Lines(q.SQL()), expected);
  q.Open();
  EXPECT_EQ(Server.Calls().back().Params, std::vector<TDbxValue>{TDbxValue::FromText(database)});
  // On another state, that state's process is left out.
  q.SetState(ReadOnly.get());
  q.SelectAllConnections(database);
  EXPECT_EQ(q.SQL()[4], "AND p.spid <> " + IntToStr(ReadOnly->SPID()));
  EXPECT_NE(ReadOnly->SPID(), ownProcess);
}

// The host suite's programs from the connection file.
class DbProcessPrograms : public ::testing::Test {
 protected:
  // Records whether the broadcaster ran before the test, since StopUnits may shut it down.
  void SetUp() override { Available = BroadcasterAvailable(); }
  void TearDown() override {
    // Restarts the broadcaster only if this test's unit stop took it away.
    if (Available && !BroadcasterAvailable()) MirvanoBroadcaster::TUnitController::Initialization();
  }
  // Runs ACheck on a query on a named state of a pool whose connection file
  // names APrograms.
  void WithPrograms(const String& APrograms, const std::function<void(TDbProcess&)>& ACheck) {
    StartUnits();
    // The file names the scripted server and gives section DBProcess the program list under test.
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=" << Server.HostName()
                                             << "\nDatabaseName=hotel\n[DBProcess]\nHostSuitePrograms="
                                             << APrograms << "\n";
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    TXState* state = TXState::Get("Programs");
    {
      // The query lives in its own block, so it is destroyed before its state is dropped.
      TDbProcess q(nullptr, state);
      ACheck(q);
    }
    TXState::Drop(state, false);
    StopUnits();
  }

  TUnitsStopped Stopped;
  bool Available = false;
  testing::TTempFolder Folder;
  TScriptedServer Server;
};

TEST_F(DbProcessPrograms, ConnectionFileNamesTheHostSuitesPrograms) {
  // Spaces around names are trimmed, and '_', '%' and '[' are taken literally through brackets.
  WithPrograms("Front; Back_Office;Kitchen;Bar 50%;Spa;[Desk]", [](TDbProcess& q) {
    q.SelectMirvanoConnections("hotel");
    const char* expected[] = {"%Front%", "%Back[_]Office%", "%Kitchen%", "%Bar 50[%]%", "%Spa%", "%[[]Desk]%"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(q.ParamByName("Program" + IntToStr(i + 1)).AsString(), expected[i]) << i;
  });
  // Five names fail. The message names SelectMirvanoConnections, the public call that reached the
  // check.
  WithPrograms("Front;Back;Kitchen;Bar;Spa", [](TDbProcess& q) {
    try {
      q.SelectMirvanoConnections("hotel");
      ADD_FAILURE() << "five names accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                "TDbProcess.SelectMirvanoConnections: The key HostSuitePrograms of section DBProcess must name "
                "six programs separated by \";\".");
    }
  });
}

}  // namespace
}  // namespace mirvano
