/*
 * Checks the compiled settings catalogue and the name lookups against fixed expectations: the
 * storage size of the enumerations, the counts of settings, per-hotel rows and secret rows, a
 * handful of individual rows, and that SettingName and SettingByName undo each other for every
 * setting.
 */
#include "entities/HotelSetupTL.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(HotelSetupTL, CatalogueCounts) {
  // Checked at compile time, so a wider enumeration stops the build before any test runs.
  static_assert(sizeof(TSetting) == 2 && sizeof(TSettingKind) == 1 && sizeof(TTabPageName) == 1);
  EXPECT_EQ(SettingCount, 1424);
  EXPECT_EQ(static_cast<int>(SettingLast), 1423);
  int perHotel = 0, secrets = 0;
  for (int i = 0; i < SettingCount; ++i) {
    const TSettingCatalogueRow& row = SettingCatalogue(static_cast<TSetting>(i));
    perHotel += row.PH;
    if (row.Secret) {
      ++secrets;
      // A secret row must compile with an empty default; the streamed name tells which setting
      // broke the rule.
      EXPECT_STREQ(row.Default, "") << SettingName(static_cast<TSetting>(i));
    }
  }
  EXPECT_EQ(perHotel, 119);
  EXPECT_EQ(secrets, 13);
  for (TSetting s : {hsPassword, hsOverbookingPassword, hsEniroSearch_PinCode, hsLemsupCprNrInterface_AccessCode,
                     hsInterface_ShortMessageServices_Password})
    EXPECT_TRUE(IsSecretSetting(s)) << SettingName(s);
  EXPECT_FALSE(IsSecretSetting(hsMinimumPasswordLength));

  const TSettingCatalogueRow& reserved = SettingCatalogue(hsDUMMYdoNOTuse);
  // The reserved first setting carries this sentence as its key, no kind and no default.
  EXPECT_STREQ(reserved.SearchKey, "DUMMY! USED FOR SETTINGS WHICH ARE NOT ADDED HERE YET!");
  EXPECT_EQ(reserved.Kind, skUnknown);
  EXPECT_STREQ(reserved.Default, "");
  // Rows as the settings table's definition gives them.
  EXPECT_EQ(SettingCatalogue(hsCashierDisabled).Tab, tpnCashier);
  EXPECT_STREQ(SettingCatalogue(hsCashierDisabled).SearchKey, "CashierDisabling");
  EXPECT_EQ(SettingCatalogue(haRealDeleteTransactionUserID).Kind, skInteger);
  EXPECT_STREQ(SettingCatalogue(haRealDeleteTransactionUserID).Default, "-1");
  EXPECT_EQ(SettingCatalogue(hsNoOfStars).Tab, tpnStatistic);
  EXPECT_TRUE(SettingCatalogue(hsNoOfStars).PH);
  EXPECT_STREQ(SettingCatalogue(hsNoOfStars).Default, "1");
  EXPECT_EQ(SettingCatalogue(hsPacketCalculationEnabled).Tab, tpnPackets);
  EXPECT_EQ(SettingCatalogue(hsDovrelDefaultResStatus).Tab, tpnResStatus);
}

TEST(HotelSetupTL, NamesInBothDirections) {
  EXPECT_EQ(SettingName(hsDUMMYdoNOTuse), "hsDUMMYdoNOTuse");
  EXPECT_EQ(SettingName(hsHotelName), "hsHotelName");
  EXPECT_EQ(SettingName(haRealDeleteTransactionUserID), "haRealDeleteTransactionUserID");
  // One past the last ordinal is no setting, so its name is its ordinal in decimal.
  EXPECT_EQ(SettingName(static_cast<TSetting>(SettingCount)), "1424");

  struct Case {
    const char* Name;
    std::optional<TSetting> Expected;
  } cases[] = {
      {"hsHotelName", hsHotelName},
      {"HSHOTELNAME", hsHotelName},
      {"hshotelname", hsHotelName},
      {"haRealDeleteTransactionUserID", haRealDeleteTransactionUserID},
      {"hsRealDeleteTransactionUserID", hsRealDeleteTransactionUserID},
      {"hsonlineAvailCalendarDepKlik", hsonlineAvailCalendarDepKlik},
      {"hsDUMMYdoNOTuse", hsDUMMYdoNOTuse},
      {"hsDovrelDefaultResStatus", hsDovrelDefaultResStatus},
      {"HotelName", std::nullopt},
      {"hsHotelName ", std::nullopt},
      {"hsCashierDisabling", std::nullopt},
      {"", std::nullopt},
      {"zz", std::nullopt},
  };
  // Matching ignores only case: the name without its prefix, a trailing space, a search key used
  // as a name ("hsCashierDisabling" is the key of hsCashierDisabled, not a name), the empty string
  // and an unknown name all answer none.
  for (const Case& c : cases) EXPECT_EQ(SettingByName(c.Name), c.Expected) << c.Name;

  // Every name finds its own value, also in upper case.
  for (int i = 0; i < SettingCount; ++i) {
    const TSetting s = static_cast<TSetting>(i);
    // ASSERT stops at the first ordinal whose round trip fails instead of reporting every one of
    // the 1424.
    ASSERT_EQ(SettingByName(SettingName(s)), s) << i;
    ASSERT_EQ(SettingByName(UpperCase(SettingName(s))), s) << i;
  }
}

}  // namespace
}  // namespace mirvano
