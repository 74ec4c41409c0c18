// Removing every connection row: the exact statement on the scripted server
// and a real run on the embedded engine.
#include "entities/PersonnelLogInfoFX.h"

#include <gtest/gtest.h>

#include "data/ScriptedStates_testutil.h"
#include "entities/EmbeddedEntities_testutil.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

class PersonnelLogInfoStatementTest : public testing::TScriptedStatesTest {
 protected:
  TUnitsRunning Units;
};

TEST_F(PersonnelLogInfoStatementTest, DeleteAllRunsOnTheGivenStateAndPassesFailuresOn) {
  Server.On("DeleteAll", TScriptedServer::Affected(3), 1);
  TPersonnelLogInfoFX::DeleteAll(Writable.get());
  ASSERT_EQ(Server.Calls().size(), 1u);
  // The single line added to the query reaches the server with a CRLF at its end.
  EXPECT_EQ(Server.Calls()[0].Sql, "/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo\r\n");
  EXPECT_EQ(Server.Calls()[0].Connection, 1);

  // The next DeleteAll statement fails with the server's message; the exception passes through,
  // and the failed call is still recorded, making two.
  Server.Fail("DeleteAll", "Invalid object name 'PersonnelLogInfo'.");
  EXPECT_THROW(TPersonnelLogInfoFX::DeleteAll(Writable.get()), Exception);
  EXPECT_EQ(Server.Calls().size(), 2u);
}

class EmbeddedPersonnelLogInfoTest : public testing::TEmbeddedEntityTest {
 protected:
  // Two rows are seeded so that an empty table afterwards shows the delete ran.
  void SeedTables() override {
    Tables->Create({"PersonnelLogInfo"});
    Tables->Seed("PersonnelLogInfo", {"pid", "spid", "FK_UserIdNumber", "ProgramPart", "TerminalName"},
                 {{100, 51, 7, 12, "WS1"}, {200, 52, 8, 12, "WS2"}});
  }
};

TEST_F(EmbeddedPersonnelLogInfoTest, DeleteAllEmptiesTheTable) {
  TPersonnelLogInfoFX::DeleteAll(State.get());
  TPersonnelLogInfoFX rows(nullptr, State.get());
  // Opening the entity reads the table back on the same state after the delete.
  rows.Open();
  EXPECT_TRUE(rows.IsEmpty());
}

}  // namespace
}  // namespace mirvano
