// The statements of the workstation entity on the scripted server, with their
// exact texts, and the night-audit check when Terminals cannot be read.
#include "entities/TerminalFX.h"

#include <gtest/gtest.h>

#include "data/ScriptedStates_testutil.h"
#include "foundation/MirvanoBroadcaster.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// Keeps the units running for each test, so the terminal observer is attached to the global
// broadcaster.
class TerminalStatementTest : public testing::TScriptedStatesTest {
 protected:
  TUnitsRunning Units;
};

TEST_F(TerminalStatementTest, NightAuditCheckReadsTheCountOnTheDefaultState) {
  // A scripted count of 2 means some workstation is running the audit, so the check answers True.
  Server.On("GetNightAuditRunning", TScriptedServer::Scalar("", TDbxValue::FromInt(2)));
  EXPECT_TRUE(TTerminalFX::IsNightAuditRunning(nullptr));
  ASSERT_EQ(Server.Calls().size(), 1u);
  // The whole statement text is compared, including the double space before WITH and the trailing
  // CRLF.
  EXPECT_EQ(Server.Calls()[0].Sql,
            "/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE "
            "NightAuditRunning>0\r\n");
  // A null state must send the query through the default state.
  EXPECT_GT(DefaultRequests, 0);
}

TEST_F(TerminalStatementTest, NightAuditCheckCountsAnyFailureAsNone) {
  // A count of 0, a server error, and broken connections all end in False.
  Server.On("GetNightAuditRunning", TScriptedServer::Scalar("", TDbxValue::FromInt(0)), 1);
  EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(Writable.get()));
  Server.Fail("GetNightAuditRunning", "Invalid object name 'Terminals'.");
  EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(Writable.get()));
  Server.BreakConnections();
  EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(nullptr));
}

// Unlike the night-audit check, this read lets a server failure escape as an exception.
TEST_F(TerminalStatementTest, TerminateAllPassesFailuresOn) {
  Server.On("GetTerminateAll", TScriptedServer::Scalar("", TDbxValue::FromInt(1)), 1);
  EXPECT_TRUE(TTerminalFX::GetTerminateAll(nullptr));
  ASSERT_EQ(Server.Calls().size(), 1u);
  EXPECT_EQ(Server.Calls()[0].Sql,
            "/*TExtSQLQuery.GetTerminateAll*/SELECT COUNT (*) FROM Terminals  WITH (NOLOCK) WHERE TerminateAll>0\r\n");
  Server.Fail("GetTerminateAll", "Invalid object name 'Terminals'.");
  EXPECT_THROW(TTerminalFX::GetTerminateAll(Writable->GetSQLConnection()), Exception);
}

TEST_F(TerminalStatementTest, ObserverJudgesOnlyConnectionStates) {
  // Anything but a connection state is left alone and reads nothing.
  Writable->SetReconnectAllowed(false);
  TStringList notAState;
  // Something that is not a connection state, and a null pointer, are both ignored without any
  // query.
  GlobalBroadcaster()->Notify(bmStateReconnect, static_cast<TObject*>(&notAState));
  GlobalBroadcaster()->Notify(bmStateReconnect, nullptr);
  EXPECT_TRUE(Server.Calls().empty());
  // Other messages are not its business.
  GlobalBroadcaster()->Notify(bmStateConnected, static_cast<TObject*>(Writable.get()));
  EXPECT_TRUE(Server.Calls().empty());
  EXPECT_FALSE(Writable->ReconnectAllowed());

  // Counts of 0 and then 1 flip the flag to True and then False, with exactly one query per
  // reconnect message.
  Server.On("GetNightAuditRunning", TScriptedServer::Scalar("", TDbxValue::FromInt(0)), 1);
  GlobalBroadcaster()->Notify(bmStateReconnect, static_cast<TObject*>(Writable.get()));
  EXPECT_TRUE(Writable->ReconnectAllowed());
  Server.On("GetNightAuditRunning", TScriptedServer::Scalar("", TDbxValue::FromInt(1)), 1);
  GlobalBroadcaster()->Notify(bmStateReconnect, static_cast<TObject*>(Writable.get()));
  EXPECT_FALSE(Writable->ReconnectAllowed());
  EXPECT_EQ(Server.Calls().size(), 2u);
}

}  // namespace
}  // namespace mirvano
