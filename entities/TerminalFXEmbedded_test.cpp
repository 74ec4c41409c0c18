// The workstation entity run for real on the embedded engine, on a Terminals
// table made from the dictionary.
#include <gtest/gtest.h>

#include <map>

#include "entities/EmbeddedEntities_testutil.h"
#include "entities/TerminalFX.h"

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

}  // namespace
}  // namespace mirvano
