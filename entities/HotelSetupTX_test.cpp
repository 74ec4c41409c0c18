// The settings read and written end to end on the embedded engine: the typed
// facade over the model over the storage entities.
#include "entities/CustomerFX.h"
#include "entities/HotelSetupTX.h"

#include <gtest/gtest.h>

#include "entities/HotelSetupKL.h"
#include "entities/HotelSetup_testutil.h"

namespace mirvano {
namespace {

const String NotLoggedIn = "TLoginSMX.GetUserIDNumber: Trying to read UserID number while not logged in.";

String MessageOf(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no failure)";
}

class SettingsTest : public testing::SettingsTablesTest {
 protected:
  // Writes through a committed connection of the test's own, behind the
  // model's back.
  void Exec(const String& ASQL) {
    TXState* state = TXState::Get("SettingsTest.Exec", nullptr, true);
    {
      TExtSQLQuery q(nullptr, state);
      q.SQL().Add(ASQL);
      q.ExecSQL();
    }
    TXState::Drop(state, true);
  }
};

TEST_F(SettingsTest, TypedAccessorsRefuseASettingOfAnotherKind) {
  const String tail = " or developer is using wrong Setting function!";
  EXPECT_EQ(MessageOf([] { THotelSetupTX::SettingInt(hsAllowBillEdit, 0); }),
            "HotelSetupTX.SettingInteger: SettingKind is not correct for HotelSetupKL.Setting.SearchKey: AllowBillEdit" +
                tail);
  EXPECT_EQ(MessageOf([] { THotelSetupTX::SetSettingBool(hsHotelName, true, 0, "", ""); }),
            "HotelSetupTX.SettingBoolean: SettingKind is not correct for HotelSetupKL.Setting.SearchKey: HotelName" +
                tail);
  // The raw read has no kind check; nothing was cached by the refused calls.
  EXPECT_EQ(Setting[hsAllowBillEdit].Loaded, -1);
  EXPECT_EQ(THotelSetupTX::Setting(hsAllowBillEdit, 0, {}), "0");
}

class SettingsReadTest : public SettingsTest {
 protected:
  void Seed(testing::TDictionaryTables& ATables) override {
    ATables.Seed("HotelSetup", {"HotelSetUpNumber", "SEARCHKEY", "KeyValue"},
                 {{1, "AllowBillEdit", "G"},
                  {2, "HotelName", ""},
                  {3, "CancelBillByCreditNote", ""},
                  {4, "CancelBillToday", "0"}});
    ATables.Seed("HotelSetupValue", {"PK_ValueNumber", "KeyValue"}, {{1, "H5"}, {2, "0"}, {3, "X"}, {4, "Y"}});
    ATables.Seed("HotelSetupValueXTab", {"HotelSetupNumber", "CustomerNumber", "FK_ValueNumber"},
                 {{1, 5, 1}, {4, 5, 2}, {4, 7, 3}, {4, 9, 4}});
  }
  void TearDown() override {
    SetHotelNumbersSource(nullptr);
    SettingsTest::TearDown();
  }
};

// The first hotel whose value differs from the default; nothing is cached.
TEST_F(SettingsReadTest, BreakOnFirstDiffDefaultAnswersTheFirstHotelThatDiffers) {
  const struct {
    std::vector<int> Hotels;
    String Expected;
  } cases[] = {{{5, 7, 9}, "X"}, {{9, 7}, "Y"}, {{5}, "0"}, {{}, ""}};
  for (const auto& c : cases) {
    SetHotelNumbersSource([&c] { return c.Hotels; });
    EXPECT_EQ(THotelSetupTX::Setting(hsCancelBillToday, 0, {shoBreakOnFirstDiffDefault}), c.Expected);
    EXPECT_EQ(Setting[hsCancelBillToday].Loaded, -1);
  }
}

// Without a list of its own, the read walks the customers' shared hotels:
// customer 7 has a value of its own but is no hotel.
class SharedHotelsReadTest : public SettingsReadTest {
 protected:
  void Seed(testing::TDictionaryTables& ATables) override {
    SettingsReadTest::Seed(ATables);
    ATables.Seed("Customer", {"CustomerNumber", "HotelNumber", "LASTNAME"},
                 {{7, 0, "Guest"}, {9, 1, "Hotel One"}});
  }
  void TearDown() override {
    TCustomerFX::ResetSharedHotels();
    SettingsReadTest::TearDown();
  }
};

TEST_F(SharedHotelsReadTest, BreakOnFirstDiffDefaultWalksTheSharedHotels) {
  EXPECT_EQ(THotelSetupTX::Setting(hsCancelBillToday, 0, {shoBreakOnFirstDiffDefault}), "Y");
}

// A hotel's own value, else the stored global value, else the default.
TEST_F(SettingsReadTest, ReadsFallBackFromHotelValueToGlobalValueToDefault) {
  EXPECT_EQ(THotelSetupTX::Setting(hsAllowBillEdit, 5, {}), "H5");
  EXPECT_EQ(Setting[hsAllowBillEdit].Loaded, 5);
  EXPECT_EQ(THotelSetupTX::Setting(hsAllowBillEdit, 7, {}), "G");
  EXPECT_EQ(THotelSetupTX::Setting(hsAllowBillEdit, -1, {}), "G");
  EXPECT_EQ(Setting[hsAllowBillEdit].Loaded, 0);
  // An empty stored value reads as the default globally, as itself per hotel.
  EXPECT_EQ(THotelSetupTX::Setting(hsHotelName, 0, {}), "Hotel");
  EXPECT_EQ(THotelSetupTX::Setting(hsCancelBillByCreditNote, 5, {}), "");
  EXPECT_EQ(THotelSetupTX::Setting(hsCancelBillByCreditNote, 0, {}), "0");
  // No row at all.
  EXPECT_EQ(THotelSetupTX::SettingInt(hsFinancialYearEnd, 0), 12);
  EXPECT_EQ(MessageOf([] { THotelSetupTX::Setting(hsHotelName, 3, {}); }),
            "THotelSetupMX.GetSetting: Setting is called per hotel, but is not marked as a per hotel setting in "
            "HotelSetupKL.Setting.SearchKey: HotelName");
}

TEST_F(SettingsReadTest, ACachedValueIsAnsweredUntilTheCacheIsCleared) {
  EXPECT_EQ(THotelSetupTX::Setting(hsAllowBillEdit, 0, {}), "G");
  Exec("UPDATE HotelSetup SET KeyValue = 'Z' WHERE HotelSetUpNumber = 1");
  EXPECT_EQ(THotelSetupTX::Setting(hsAllowBillEdit, 0, {}), "G");
  THotelSetupTX::CacheClear();
  EXPECT_EQ(THotelSetupTX::Setting(hsAllowBillEdit, 0, {}), "Z");
}

// A write that fails for want of a user leaves nothing behind, not even in
// memory: a later write stores its value.
TEST_F(SettingsTest, AWriteWithoutAUserLeavesNoRowAndALaterWriteStores) {
  EXPECT_EQ(MessageOf([] { THotelSetupTX::SetSettingInt(hsFinancialYearEnd, 7, 0, "", ""); }), NotLoggedIn);
  EXPECT_EQ(Column("SELECT COUNT(*) FROM HotelSetup"), std::vector<String>{"0"});
  EXPECT_EQ(THotelSetupTX::SettingInt(hsFinancialYearEnd, 0), 12);
  LogIn(0);
  EXPECT_EQ(MessageOf([] { THotelSetupTX::SetSettingInt(hsFinancialYearEnd, 7, 0, "", ""); }),
            "THotelSetupMX.Log: No user is logged in!");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM HotelSetup"), std::vector<String>{"0"});
  EXPECT_EQ(THotelSetupTX::SettingInt(hsFinancialYearEnd, 0), 12);

  LogIn(3);
  EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsFinancialYearEnd, 7, 0, "Year end", ""));
  EXPECT_EQ(Column("SELECT KeyValue FROM HotelSetup"), std::vector<String>{"7"});
  EXPECT_EQ(THotelSetupTX::SettingInt(hsFinancialYearEnd, 0), 7);
  EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsFinancialYearEnd, 9, -1, "Year end", ""));
  EXPECT_EQ(Column("SELECT KeyValue FROM HotelSetup"), std::vector<String>{"9"});
  THotelSetupTX::CacheClear();
  EXPECT_EQ(THotelSetupTX::SettingInt(hsFinancialYearEnd, 0), 9);
  // The first entry logs the new row's value as its old one.
  EXPECT_EQ(Column("SELECT Text FROM LogMirvano ORDER BY LogNumber"),
            (std::vector<String>{"Hotel-setting \"FinancialYearEnd\" changed value from \"7\" to \"7\"",
                                 "Hotel-setting \"FinancialYearEnd\" changed value from \"7\" to \"9\""}));
  EXPECT_EQ(Column("SELECT UserIdNumber FROM LogMirvano"), (std::vector<String>{"3", "3"}));
  EXPECT_EQ(Column("SELECT OldKeyValue || '/' || CustomerNumber FROM HotelSetupLog ORDER BY LogNumber"),
            (std::vector<String>{"7/-1", "7/-1"}));
}

// A hotel's first value of a setting without a row: the other hotels and the
// global read keep the default.
TEST_F(SettingsTest, AHotelsFirstWriteKeepsTheDefaultForEveryoneElse) {
  LogIn(3);
  EXPECT_TRUE(THotelSetupTX::SetSettingBool(hsAllowBillEdit, true, 5, "", ""));
  EXPECT_EQ(Column("SELECT KeyValue FROM HotelSetup"), std::vector<String>{"0"});
  THotelSetupTX::CacheClear();
  EXPECT_TRUE(THotelSetupTX::SettingBool(hsAllowBillEdit, 5, {}));
  EXPECT_FALSE(THotelSetupTX::SettingBool(hsAllowBillEdit, 7, {}));
  EXPECT_FALSE(THotelSetupTX::SettingBool(hsAllowBillEdit, 0, {}));
  // A second write for the hotel changes its value row.
  EXPECT_TRUE(THotelSetupTX::SetSettingBool(hsAllowBillEdit, false, 5, "", ""));
  EXPECT_EQ(Column("SELECT KeyValue FROM HotelSetupValue"), std::vector<String>{"0"});
  EXPECT_EQ(Column("SELECT OldKeyValue || '/' || CustomerNumber FROM HotelSetupLog ORDER BY LogNumber"),
            (std::vector<String>{"N/A/5", "1/5"}));
}

TEST_F(SettingsTest, AWriteClearsTheCacheOfEverySettingWithTheSameKey) {
  ASSERT_EQ(Setting[hsAllowCommaInDebtorExport].SearchKey, Setting[hsAllowCommaInDebtorExportTextfields].SearchKey);
  LogIn(3);
  EXPECT_TRUE(THotelSetupTX::SettingBool(hsAllowCommaInDebtorExport, 0, {}));
  EXPECT_TRUE(THotelSetupTX::SettingBool(hsAllowCommaInDebtorExportTextfields, 0, {}));
  EXPECT_TRUE(THotelSetupTX::SetSettingBool(hsAllowCommaInDebtorExport, false, 0, "", ""));
  EXPECT_FALSE(THotelSetupTX::SettingBool(hsAllowCommaInDebtorExportTextfields, 0, {}));
  EXPECT_FALSE(THotelSetupTX::SettingBool(hsAllowCommaInDebtorExport, 0, {}));
}

class SettingsSecretTest : public SettingsTest {
 protected:
  void Seed(testing::TDictionaryTables& ATables) override {
    ATables.Seed("HotelSetup", {"HotelSetUpNumber", "SEARCHKEY", "KeyValue"}, {{1, "Interface_ISP_DB_Password", "old"}});
  }
};

TEST_F(SettingsSecretTest, ASecretsValuesAreMaskedInBothLogTables) {
  ASSERT_TRUE(IsSecretSetting(hsInterface_ISP_DB_Password));
  LogIn(3);
  EXPECT_TRUE(THotelSetupTX::SetSetting(hsInterface_ISP_DB_Password, "new", 0, "", ""));
  EXPECT_TRUE(THotelSetupTX::SetSetting(hsInterface_ISP_DB_Password, "pin", 5, "", ""));
  EXPECT_EQ(Column("SELECT Text FROM LogMirvano ORDER BY LogNumber"),
            (std::vector<String>{"Hotel-setting \"Interface_ISP_DB_Password\" changed value from \"***\" to \"***\"",
                                 "Hotel-setting \"Interface_ISP_DB_Password\" changed value from \"***\" to \"***\""}));
  EXPECT_EQ(Column("SELECT OldKeyValue FROM HotelSetupLog"), (std::vector<String>{"***", "***"}));
  // The stored values themselves stay readable: the host reads them.
  EXPECT_EQ(Column("SELECT KeyValue FROM HotelSetup"), std::vector<String>{"new"});
  EXPECT_EQ(Column("SELECT KeyValue FROM HotelSetupValue"), std::vector<String>{"pin"});
}

TEST_F(SettingsTest, TypedWritesStoreTheirKindsText) {
  LogIn(3);
  EXPECT_TRUE(THotelSetupTX::SetSettingTime(hsArr24HoursStarts, EncodeTime(7, 5, 0, 0), 0, "", ""));
  EXPECT_TRUE(THotelSetupTX::SetSettingBool(hsAllowBillEdit, true, 0, "", ""));
  EXPECT_EQ(Column("SELECT KeyValue FROM HotelSetup ORDER BY HotelSetUpNumber"),
            (std::vector<String>{"07:05", "1"}));
  EXPECT_DOUBLE_EQ(static_cast<double>(THotelSetupTX::SettingTime(hsArr24HoursStarts, 0)),
                   static_cast<double>(EncodeTime(7, 5, 0, 0)));
  EXPECT_TRUE(THotelSetupTX::SettingBool(hsAllowBillEdit, 0, {}));
}

}  // namespace
}  // namespace mirvano
