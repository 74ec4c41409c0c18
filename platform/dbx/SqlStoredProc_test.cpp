#include "platform/dbx/SqlStoredProc.h"

#include <gtest/gtest.h>

#include "platform/dbx/ScriptedServer_testutil.h"
#include "platform/dbx/SqlConnection.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

TEST(StoredProc, DiscoversParametersByNameAndReadsOutputs) {
  TScriptedServer server;
  server.OnProcedure("GetNextNumber",
                     {{"@RETURN_VALUE", ftInteger, TDbxParamDirection::Result},
                      {"@NumberSeries", ftInteger, TDbxParamDirection::Input},
                      {"@NextNumber", ftInteger, TDbxParamDirection::Output}},
                     {TDbxValue::FromInt(0), TDbxValue::Null(), TDbxValue::FromInt(1001)});
  TSQLConnection c;
  c.DriverName = SqlServerDriverName;
  c.Params().SetValues("HostName", server.HostName());
  c.Open();
  TSQLStoredProc proc;
  proc.SetSQLConnection(&c);
  proc.SetStoredProcName("GetNextNumber");
  ASSERT_EQ(proc.Params().Count(), 3u);
  EXPECT_EQ(proc.ParamDirection("@nextnumber"), TDbxParamDirection::Output);
  proc.ParamByName("@numberseries").SetAsInteger(7);
  proc.ExecProc();
  EXPECT_EQ(proc.ParamByName("@NextNumber").AsLargeInt(), 1001);
  ASSERT_EQ(server.Calls().size(), 1u);
  EXPECT_EQ(server.Calls()[0].Sql, "{call GetNextNumber}");
  EXPECT_EQ(server.Calls()[0].Params[1], TDbxValue::FromInt(7));

  // An unknown procedure names itself; errors keep their text.
  EXPECT_THROW(proc.SetStoredProcName("Missing"), TDbxError);
  proc.SetStoredProcName("GetNextNumber");
  server.Fail("{call GetNextNumber}", "Lock request time out period exceeded.", "HYT00", 1222);
  try {
    proc.ExecProc();
    ADD_FAILURE();
  } catch (const TDbxError& e) {
    EXPECT_STREQ(e.what(), "Lock request time out period exceeded.");
  }
}

TEST(StoredProc, SchemaPreparedAndRowsAffected) {
  TScriptedServer server;
  server.OnProcedure("SetBalance", {{"@Customer", ftInteger, TDbxParamDirection::Input}}, {},
                     TScriptedServer::Affected(3));
  TSQLConnection c;
  c.DriverName = SqlServerDriverName;
  c.Params().SetValues("HostName", server.HostName());
  TSQLStoredProc proc;
  proc.SetSQLConnection(&c);
  proc.SetSchemaName("dbo");
  proc.SetStoredProcName("SetBalance");
  // Preparing needs the open connection: that is when parameters are found.
  EXPECT_THROW(proc.SetPrepared(true), TDbxError);
  EXPECT_FALSE(proc.Prepared());
  c.Open();
  proc.SetPrepared(true);
  EXPECT_TRUE(proc.Prepared());
  EXPECT_EQ(proc.Params().Count(), 1u);
  proc.ParamByName("@Customer").SetAsInteger(4);
  EXPECT_EQ(proc.ExecProc(), 3);
  EXPECT_EQ(server.Statements(), std::vector<std::string>{"{call dbo.SetBalance}"});
  // Another connection unprepares; the parameter keeps its value.
  TSQLConnection other;
  proc.SetSQLConnection(&other);
  EXPECT_FALSE(proc.Prepared());
  EXPECT_EQ(proc.ParamByName("@Customer").AsLargeInt(), 4);
}

}  // namespace
}  // namespace mirvano
