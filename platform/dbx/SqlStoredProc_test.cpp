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

}  // namespace
}  // namespace mirvano
