// The workstation entity run for real on the embedded engine, on a Terminals
// table made from the dictionary.
#include <gtest/gtest.h>

#include <map>

#include "data/PoolableState.h"
#include "entities/EmbeddedEntities_testutil.h"
#include "entities/TerminalFX.h"
#include "foundation/FileLog.h"
#include "foundation/SystemTL.h"

namespace mirvano {
namespace {

class EmbeddedTerminalTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    Tables->Create({"Terminals"});
    Tables->Seed("Terminals", {"Name", "NightAuditRunning", "TerminateOnce", "TerminateAll", "FK_CashBox"},
                 {{"Front", false, true, false, 3}, {"Back", false, false, true, 5}, {"Office", false, true, false, 7}});
  }

  // Name -> "NightAuditRunning/TerminateOnce" of every row, read afresh.
  std::map<String, String> Flags() {
    TTerminalFX t(nullptr, State.get());
    t.Open();
    std::map<String, String> out;
    for (; !t.Eof(); t.Next())
      out[t.Properties()->Name()] = String(t.Properties()->NightAuditRunning() ? "1" : "0") + "/" +
                                    (t.Properties()->TerminateOnce() ? "1" : "0");
    return out;
  }
};

TEST_F(EmbeddedTerminalTest, ConnectLeavesTheRightWritePending) {
  // A new workstation: a pending insert.
  TTerminalFX t(nullptr, State.get());
  t.Connect("Lobby");
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(t.ExecSQL(false, true), 1);
  EXPECT_EQ(Flags()["Lobby"], "0/0");

  // A known one with TerminateOnce: only that row's flag is cleared.
  t.Connect("FRONT");
  EXPECT_EQ(t.ExecSQL(false, true), 1);
  auto flags = Flags();
  EXPECT_EQ(flags["Front"], "0/0");
  EXPECT_EQ(flags["Office"], "0/1");
  EXPECT_EQ(flags.size(), 4u);

  // A known one without TerminateOnce: nothing pending.
  t.Connect("Back");
  EXPECT_EQ(t.ExecSQLMode(), esqlNone);
  EXPECT_EQ(Flags().size(), 4u);
}

TEST_F(EmbeddedTerminalTest, FindNameIgnoresCaseAndNeedsAnOpenClient) {
  TTerminalFX t(nullptr, State.get());
  EXPECT_FALSE(t.FindName("Back"));
  t.Client()->Open();
  ASSERT_TRUE(t.FindName("bACK"));
  EXPECT_EQ(t.Properties()->FK_CashBox(), 5);
  EXPECT_FALSE(t.FindName("Nowhere"));
  ASSERT_TRUE(t.GotoTerminateAll());
  EXPECT_EQ(t.Properties()->Name(), "Back");
}

TEST_F(EmbeddedTerminalTest, SharedHoldsEveryRowOnce) {
  TTerminalFX* shared = TTerminalFX::Shared();
  EXPECT_EQ(TTerminalFX::Shared(), shared);
  EXPECT_EQ(shared->Client()->RecordCount(), 3);
  ASSERT_TRUE(shared->FindName("office"));
  EXPECT_EQ(shared->Properties()->FK_CashBox(), 7);
}

TEST_F(EmbeddedTerminalTest, NightAuditFlagStartsOnOneRowAndEndsOnAll) {
  EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(State.get()));
  // A workstation without a row gets one.
  EXPECT_TRUE(TTerminalFX::SetNightAuditRunning(State.get(), "WS1", true));
  EXPECT_EQ(Flags()["WS1"], "1/0");
  EXPECT_TRUE(TTerminalFX::IsNightAuditRunning(State.get()));
  EXPECT_TRUE(TTerminalFX::IsNightAuditRunning(nullptr));
  // A known one keeps its row.
  EXPECT_TRUE(TTerminalFX::SetNightAuditRunning(State.get(), "Office", true));
  auto flags = Flags();
  EXPECT_EQ(flags["Office"], "1/0");
  EXPECT_EQ(flags.size(), 4u);
  // The end clears every row, whatever name is given.
  EXPECT_TRUE(TTerminalFX::SetNightAuditRunning(State.get(), "Elsewhere", false));
  for (const auto& [name, value] : Flags()) EXPECT_EQ(value, "0/0") << name;
  EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(State.get()));
}

TEST_F(EmbeddedTerminalTest, NightAuditEndOnAnEmptyTableAnswersFalse) {
  TExtSQLQuery wipe(nullptr, State.get());
  wipe.SQL().Add("DELETE FROM Terminals");
  wipe.ExecSQL();
  EXPECT_FALSE(TTerminalFX::SetNightAuditRunning(State.get(), "WS1", false));
}

TEST_F(EmbeddedTerminalTest, TerminateAllCountsRows) {
  EXPECT_TRUE(TTerminalFX::GetTerminateAll(nullptr));
  EXPECT_TRUE(TTerminalFX::GetTerminateAll(State->GetSQLConnection()));
}

// The reconnect rule end to end: the state pool on the embedded engine, a
// named state that reopens its connection, and the terminal observer that
// reads Terminals on the pool's default state.
class EmbeddedReconnectRuleTest : public ::testing::Test {
 protected:
  // Keeps the debug lines of the reconnect check with their method.
  class TCapturingSink : public TLogSink {
   public:
    std::vector<String> Lines;
    void Post(TLogEntryType EntryType, int, std::unique_ptr<TLogMessage> Message) override {
      auto* list = dynamic_cast<TStringListLog*>(Message.get());
      if (EntryType == letDebug && list != nullptr) Lines.push_back(MethodStack + " " + Trim(list->StringList.Text()));
    }
  };

  void SetUp() override {
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    Tables = std::make_unique<testing::TDictionaryTables>(Folder.File("hotel.db"));
    Tables->Create({"Terminals"});
    Tables->Seed("Terminals", {"Name", "NightAuditRunning"}, {{"Front", false}, {"Audit", true}});
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    StartUnits();
    Started = true;
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    Named = TXState::Get("Reconnecting", nullptr, false);
    LogSink = &Sink;
  }
  void TearDown() override {
    LogSink = nullptr;
    if (Named != nullptr) TXState::Drop(Named, false);
    if (Started) StopUnits();
  }

  // The text of the failure of Named's reconnect; empty when it was kept.
  String Reconnect() {
    try {
      Named->Reconnect();
    } catch (const Exception& e) {
      return e.Message();
    }
    return String();
  }

  TUnitsStopped Stopped;
  testing::TTempFolder Folder;
  std::unique_ptr<testing::TDictionaryTables> Tables;
  bool Started = false;
  TXState* Named = nullptr;
  TCapturingSink Sink;
};

TEST_F(EmbeddedReconnectRuleTest, RunningNightAuditRefusesTheReconnectAndClosesTheConnection) {
  EXPECT_EQ(Reconnect(), "TMSQLConnection.Reconnect: Reconnect not allowed while NightAudit or Webupdate is running.");
  EXPECT_FALSE(Named->GetConnected());
  EXPECT_FALSE(Named->ReconnectAllowed());
  EXPECT_EQ(Sink.Lines, (std::vector<String>{
                            "\"TMSQLConnection.DoStateReconnectAllowedCheck\" SQLConnection not reconnected. "
                            "NightAudit Is Running!"}));
}

TEST_F(EmbeddedReconnectRuleTest, WithoutNightAuditTheReconnectIsKept) {
  ASSERT_TRUE(TTerminalFX::SetNightAuditRunning(Named, "Audit", false));
  EXPECT_EQ(Reconnect(), "");
  EXPECT_TRUE(Named->GetConnected());
  EXPECT_TRUE(Named->ReconnectAllowed());
  EXPECT_TRUE(Sink.Lines.empty());
}

TEST_F(EmbeddedReconnectRuleTest, UnreadableTerminalsAllowsTheReconnect) {
  Named->Execute("DROP TABLE Terminals");
  EXPECT_EQ(Reconnect(), "");
  EXPECT_TRUE(Named->GetConnected());
}

}  // namespace
}  // namespace mirvano
