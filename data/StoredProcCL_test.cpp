/*
 * Runs the stored-procedure lookups against the scripted server through the fixture's writable and
 * read-only states. Each test answers statements by the tag comment at their head, and checks what
 * reaches the server: the statement text, its parameter values and the connection. Empty names
 * must send nothing, and a server failure must come out as an Exception.
 */
#include "data/StoredProcCL.h"

#include <gtest/gtest.h>

#include "data/ScriptedStates_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

class StoredProcCLTest : public testing::TScriptedStatesTest {
 protected:
  // CountAboveZero reads the result's first field, so the column name does not matter and ""
  // serves.
  static TDbxResult Count(int n) { return TScriptedServer::Scalar("", TDbxValue::FromInt(n)); }
};

TEST_F(StoredProcCLTest, ProcedureExistsByNameAndTypeCodeAsParameters) {
  EXPECT_FALSE(TStoredProcCL::StoredProcExists(Writable.get(), ""));
  // The empty name returns before any query is made, so the server's call log stays empty.
  EXPECT_TRUE(Server.Calls().empty());

  // A later On for the same tag replaces the answer, which is how the Count(0) case further down
  // gets its 0.
  Server.On("TStoredProcCL.StoredProcExists", Count(1));
  EXPECT_TRUE(TStoredProcCL::StoredProcExists(Writable.get(), "GetNextNumber"));
  ASSERT_EQ(Server.Calls().size(), 1u);
  // Connection 1 is the writable state the call was given; the last test sees 2 for the read-only
  // default.
  EXPECT_EQ(Server.Calls()[0].Connection, 1);
  // The named parameters :Name and :XType arrive as positional "?" marks, and the statement ends
  // with the "\r\n" that the SQL line list adds.
  EXPECT_EQ(Server.Calls()[0].Sql,
            "/*TStoredProcCL.StoredProcExists*/SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) WHERE name = ? AND "
            "xtype = ?\r\n");
  // "P" is SQLObjectTypeCodes[sotStoredProcedure], sent as the second parameter after the name.
  EXPECT_EQ(Server.Calls()[0].Params,
            (std::vector<TDbxValue>{TDbxValue::FromText("GetNextNumber"), TDbxValue::FromText("P")}));

  // A table or function of that name counts 0 on the server.
  Server.On("TStoredProcCL.StoredProcExists", Count(0));
  EXPECT_FALSE(TStoredProcCL::StoredProcExists(Writable.get(), "Customer"));

  Server.Fail("TStoredProcCL.StoredProcExists", "Invalid object name 'sysobjects'.");
  // The query does not swallow the server's error; it reaches the caller.
  EXPECT_THROW(TStoredProcCL::StoredProcExists(Writable.get(), "GetNextNumber"), Exception);
}

TEST_F(StoredProcCLTest, ParameterIsLookedForWithOneLeadingAt) {
  EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(Writable.get(), "", "NextNumber"));
  EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(Writable.get(), "GetNextNumber", ""));
  EXPECT_TRUE(Server.Calls().empty());

  Server.On("TStoredProcCL.CheckIfParameterExists", Count(1));
  EXPECT_TRUE(TStoredProcCL::CheckIfParameterExists(Writable.get(), "GetNextNumber", "NextNumber"));
  // Both spellings must send the same single-"@" name, which the loop below checks for the two
  // calls.
  EXPECT_TRUE(TStoredProcCL::CheckIfParameterExists(Writable.get(), "GetNextNumber", "@NextNumber"));
  ASSERT_EQ(Server.Calls().size(), 2u);
  EXPECT_EQ(Server.Calls()[0].Sql,
            "/*TStoredProcCL.CheckIfParameterExists*/SELECT COUNT(*) FROM syscolumns c WITH (NOLOCK) JOIN "
            "sysobjects o WITH (NOLOCK) ON o.id = c.id WHERE o.name = ? AND c.name = ?\r\n");
  for (const auto& call : Server.Calls())
    EXPECT_EQ(call.Params,
              (std::vector<TDbxValue>{TDbxValue::FromText("GetNextNumber"), TDbxValue::FromText("@NextNumber")}));

  Server.On("TStoredProcCL.CheckIfParameterExists", Count(0));
  EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(Writable.get(), "GetNextNumber", "Missing"));
  // Without a state the default state answers.
  Server.ClearCalls();
  // With a null state the fixture's default source hands out the read-only state, whose connection
  // is 2.
  EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(nullptr, "GetNextNumber", "Missing"));
  EXPECT_EQ(Server.Calls().at(0).Connection, 2);
}

}  // namespace
}  // namespace mirvano
