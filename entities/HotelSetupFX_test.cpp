// The settings storage entities: on the embedded engine for real runs, on the
// scripted server for the statements the embedded engine does not run.
#include "entities/HotelSetupFX.h"

#include <gtest/gtest.h>

#include "data/ScriptedStates_testutil.h"
#include "entities/HotelSetupKL.h"
#include "entities/HotelSetup_testutil.h"

namespace mirvano {
namespace {

class StorageTest : public testing::SettingsTablesTest {
 protected:
  void Seed(testing::TDictionaryTables& ATables) override {
    ATables.Seed("System", {"Number", "SYSTEMDATE"}, {{1, "20140303"}});
    ATables.Seed("HotelSetup", {"HotelSetUpNumber", "SEARCHKEY", "KeyValue"}, {{1, "HotelName", "Old"}});
  }
};

TEST_F(StorageTest, TheBusinessDateIsWholeDaysAndReloadsOnRequest) {
  EXPECT_EQ(static_cast<double>(GetSystemDate()), static_cast<double>(EncodeDate(2014, 3, 3)));
  THotelSetupFX::ReloadSystemDate();
  EXPECT_EQ(static_cast<double>(GetSystemDate()), static_cast<double>(EncodeDate(2014, 3, 3)));
}

// The client still shows a row that is gone from the table: the UPDATE
// changes nothing, so the row is inserted again instead of the value being
// lost.
TEST_F(StorageTest, AWriteOfARowGoneFromTheTableInsertsIt) {
  THotelSetupFX shown(nullptr);
  shown.Client()->Open();
  EXPECT_EQ(shown.Setting(hsHotelName), "Old");
  TXState* state = TXState::Get("StorageTest", nullptr, true);
  {
    TExtSQLQuery q(nullptr, state);
    q.SQL().Add("DELETE FROM HotelSetup");
    q.ExecSQL();
  }
  shown.SetSetting(hsHotelName, "New", "Name", "", state);
  TXState::Drop(state, true);
  EXPECT_EQ(shown.Setting(hsHotelName), "New");
  EXPECT_EQ(shown.Client()->FieldByName("HotelSetUpNumber").AsInteger(), 2);
  EXPECT_EQ(Column("SELECT KeyValue || '/' || LabelName FROM HotelSetup"), std::vector<String>{"New/Name"});
}

TEST_F(StorageTest, TheDefaultsMirrorIsWrittenOnlyWhenItDiffers) {
  THotelSetup_DefaultValuesFX::StoreDefaultValues();
  EXPECT_EQ(Column("SELECT COUNT(*) FROM HotelSetup_DefaultValues"), std::vector<String>{IntToStr(SettingCount - 1)});
  EXPECT_EQ(Column("SELECT SearchKey || '=' || DefaultValue FROM HotelSetup_DefaultValues WHERE Number = " +
                   IntToStr(hsHotelName)),
            std::vector<String>{"HotelName=Hotel"});
  // An unchanged mirror is left alone: a row changed behind its back stays.
  TXState* state = TXState::Get("StorageTest", nullptr, true);
  {
    TExtSQLQuery q(nullptr, state);
    q.SQL().Add("UPDATE HotelSetup_DefaultValues SET DefaultValue = 'X' WHERE Number = 1");
    q.ExecSQL();
  }
  TXState::Drop(state, true);
  THotelSetup_DefaultValuesFX::StoreDefaultValues();
  EXPECT_EQ(Column("SELECT COUNT(*) FROM HotelSetup_DefaultValues WHERE DefaultValue = 'X'"),
            std::vector<String>{"0"});
}

// Statements the embedded engine does not run, on the scripted server.
class StorageScriptedTest : public testing::TScriptedStatesTest {
 protected:
  // The answer to a select of HotelSetup, without rows.
  static TDbxResult EmptyHotelSetup() {
    return testing::TScriptedServer::Table({{"HotelSetUpNumber", ftInteger},
                                            {"KeyValue", ftString},
                                            {"LabelName", ftString},
                                            {"SEARCHKEY", ftString},
                                            {"TextValue", ftString},
                                            {"UserGroup", ftSmallint},
                                            {"PerHotel", ftBoolean}},
                                           {});
  }
  TUnitsRunning Units;
};

TEST_F(StorageScriptedTest, TheLockQueryRunsOnTheStateOfEachCall) {
  std::unique_ptr<TMSQLConnection> other = Open(false, "2");
  Server.On("HotelSetup", EmptyHotelSetup());
  Server.ClearCalls();
  EXPECT_TRUE(THotelSetupFX::Lock(Writable.get(), true, hsHotelName));
  TDbProcess* trace = THotelSetupFX::GetSetupLockTrace();
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->State(), Writable.get());
  EXPECT_TRUE(THotelSetupFX::Lock(other.get(), true, hsHotelName));
  // The trace follows the lock query to the state of the latest call.
  EXPECT_EQ(THotelSetupFX::GetSetupLockTrace(), trace);
  EXPECT_EQ(trace->State(), other.get());
  // The first state is gone: the lock query does not reach it again.
  Writable.reset();
  EXPECT_TRUE(THotelSetupFX::Lock(other.get(), false, hsHotelName));
  std::vector<int> connections;
  for (const auto& call : Server.Calls()) {
    if (call.Sql.find("HotelSetup") == std::string::npos) continue;
    EXPECT_NE(call.Sql.find(" WITH (UPDLOCK,ROWLOCK) "), std::string::npos) << call.Sql;
    connections.push_back(call.Connection);
  }
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_NE(connections[0], connections[1]);
  HotelSetupFX::ShutDown();
}

TEST_F(StorageScriptedTest, TheReportSelectAddsThePerHotelColumn) {
  Server.On("SelectForHotelSetupReport", EmptyHotelSetup());
  THotelSetupFX q(nullptr, Writable.get());
  q.SelectForHotelSetupReport(true);
  q.Open();
  ASSERT_FALSE(Server.Statements().empty());
  const std::string sql = Server.Statements().back();
  EXPECT_EQ(sql.rfind("/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM "
                      "HotelSetup WITH (NOLOCK)",
                      0),
            0u)
      << sql;
  EXPECT_NE(sql.find("AND ((UserGroup = 2) OR (UserGroup = 3) OR (UserGroup = 4))"), std::string::npos) << sql;
  EXPECT_NE(sql.find("NOT (LabelName is NULL) AND (LabelName <> '')"), std::string::npos) << sql;
}

TEST(HotelSetupPages, PageAndPerHotelFlagGoBySettingName) {
  TUnitsRunning units;
  EXPECT_EQ(THotelSetupFX::GetPageName("hotelname"), tpnNameAddress);
  EXPECT_EQ(THotelSetupFX::GetPageName("CashierDisabling"), tpnNotShown);
  EXPECT_TRUE(THotelSetupFX::GetPerHotel("JournalNo"));
  EXPECT_FALSE(THotelSetupFX::GetPerHotel("HotelName"));
}

// Rows of the deleted pages go, also two in a row; every other row gets its
// page caption and per-hotel flag.
TEST(HotelSetupPages, UpdatePageNameDeletesTheGivenPagesAndCaptionsTheRest) {
  TUnitsRunning units;
  TClientDataSet rows;
  rows.FieldDefs().Add("SEARCHKEY", ftString, 60);
  rows.FieldDefs().Add("PageName", ftString, 25);
  rows.FieldDefs().Add("PerHotel", ftBoolean);
  rows.CreateDataSet();
  for (const char* key : {"ForceOnCashierID", "KitchenPrintTables", "HotelName", "SendEInvoiceAsTest", "JournalNo",
                          "NoSuchKey"}) {
    rows.Append();
    rows.FieldByName("SEARCHKEY").SetAsString(key);
    rows.Post();
  }
  THotelSetupFX::UpdatePageName(&rows, {tpnCashier, tpnBill});
  std::vector<String> left;
  for (rows.First(); !rows.Eof(); rows.Next())
    left.push_back(rows.FieldByName("SEARCHKEY").AsString() + "/" + rows.FieldByName("PageName").AsString() + "/" +
                   (rows.FieldByName("PerHotel").AsBoolean() ? "1" : "0"));
  // Ordered by page caption now.
  EXPECT_EQ(left, (std::vector<String>{"HotelName/Name & Address/0", "NoSuchKey/NotShown/0", "JournalNo/Statistic/1"}));
}

}  // namespace
}  // namespace mirvano
