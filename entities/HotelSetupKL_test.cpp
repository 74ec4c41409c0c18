/*
 * Tests the settings table that start-up builds, its resource-string defaults under a loaded
 * language, the fixed captions, and CheckAndCompleteSettings on small hand-built tables. In each
 * test a TCollectedMessages in scope gathers the message texts, and the test compares them with
 * the expected list. Start-up runs through StartUnits and StopUnits, so the table is checked as
 * the running program sees it and again after it is emptied.
 */
#include "entities/HotelSetupKL.h"

#include <vector>

#include <gtest/gtest.h>

#include "entities/Captions_testutil.h"
#include "entities/CustomerKL.h"
#include "foundation/FileCL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/os/FileSystem.h"

namespace mirvano {
namespace {

// The exact text of a duplicate report, built the same way as the check builds it: the earlier
// row's key first, then the later row's key.
String Twice(const String& AKey, const String& ALaterKey) {
  return String(HotelSetupKL::SettingTwiceText) + "\r\r" + AKey + " = " + ALaterKey;
}

TEST(HotelSetupKL, StartUpCompletesTheTableWithoutMessages) {
  TUnitsStopped stopped;
  TCollectedMessages messages;
  StartUnits();
  // The streamed text is evaluated only when the expectation fails, so front() is read only when
  // there is at least one message.
  EXPECT_TRUE(messages.Texts.empty()) << messages.Texts.front();
  for (int i = 0; i < SettingCount; ++i) {
    const TSettingRecord& row = Setting[i];
    // Every row stands at the index of its own type, so start-up shows no mismatch message.
    ASSERT_EQ(row.SettingType, i);
    ASSERT_FALSE(row.SearchKey.empty()) << i;
    // The check sets Loaded to -1 on every row, and nothing has been cached yet.
    ASSERT_EQ(row.Loaded, -1) << i;
    ASSERT_TRUE(row.Cached.empty()) << i;
    ASSERT_FALSE(row.AG) << i;
  }
  EXPECT_EQ(Setting[hsHotelName].SearchKey, "HotelName");
  EXPECT_EQ(Setting[hsHotelName].Tab, tpnNameAddress);
  // Two settings end with the same key here without a message, because a row is compared only with
  // later rows' keys as they came, and a key that is still empty matches none.
  EXPECT_EQ(Setting[haRealDeleteTransactionUserID].SearchKey, "RealDeleteTransactionUserID");
  EXPECT_EQ(Setting[hsRealDeleteTransactionUserID].SearchKey, "RealDeleteTransactionUserID");
  EXPECT_EQ(Setting[hsAllowCommaInDebtorExport].SearchKey, "AllowCommaInDebtorExportTextfields");
  EXPECT_EQ(Setting[hsAllowCommaInDebtorExportTextfields].SearchKey, "AllowCommaInDebtorExportTextfields");
  // An explicit catalogue key keeps its own form, dots included, rather than the setting's name.
  EXPECT_EQ(Setting[hsCCILocalSiteNo].SearchKey, "Interface.CreditCard.LocalSiteNo");
  EXPECT_TRUE(Setting[hsJournalNo].PH);
  // Each credit-card token is wrapped in brackets and joined to the next by one blank.
  EXPECT_EQ(Setting[hsCCITransactionTextSetup].Default,
            "[CardTypeText] [CardNo] [ExpireDate] [ResearchNo] [AuthStatus] [AuthCode] [AccountCreditText]");
  // The expected folders are built the same way StartUp builds them.
  const String programFiles = TFileCL::SHSpecialFolder(38);
  EXPECT_EQ(Setting[hsInterface_ISP_DB_LocalFolder].Default,
            programFiles + PathDelim + "FirstSpot" + PathDelim + "DataSource");
  EXPECT_EQ(Setting[hsInterface_ISP_DB_PWD_EncryptorPath].Default,
            programFiles + PathDelim + "FirstSpot" + PathDelim + "Dispatcher");
  // With no language loaded, resource defaults keep their base texts.
  EXPECT_EQ(Setting[hsHeaderNotesHeadline].Default, "Note Headline");
  EXPECT_EQ(Setting[hsHeaderCompanyConcern].Default, "Company Corp.");
  EXPECT_EQ(HouseOwnerFilterCaptions[1], "Only house owner");
  // StopUnits empties the table and the captions again.
  StopUnits();
  EXPECT_TRUE(Setting[hsHotelName].SearchKey.empty());
  EXPECT_TRUE(HouseOwnerFilterCaptions[1].empty());
}

TEST(HotelSetupKL, ResourceDefaultsFollowTheLanguageLoadedAtStartUp) {
  // The compiled catalogue holds each resource string's base text.
  for (const TSettingResourceDefault& d : SettingResourceDefaults())
    EXPECT_STREQ(SettingCatalogue(d.Setting).Default, d.Resource->Default) << SettingName(d.Setting);
  // Adding a resource-backed default changes this count.
  EXPECT_EQ(SettingResourceDefaults().size(), 13u);

  TUnitsStopped stopped;
  // Two texts belong to the customer unit, one is this unit's headline default and one is a filter
  // caption.
  TLanguageScope language({{"CustomerKL.HeaderGuest", "Gäst"},
                           {"CustomerKL.HeaderSegments", "Segmentet"},
                           {"HotelSetupKL.HeaderNotesHeadline", "Rubrik"},
                           {"HotelSetupKL.HouseOwnerFilterCaptions.3", "Alla"}});
  StartUnits();
  EXPECT_EQ(Setting[hsHeaderGuest].Default, "Gäst");
  EXPECT_EQ(Setting[hsHeaderSegments].Default, "Segmentet");
  // The customer grid column and the setting default read the same resource string, so both show
  // the replaced text.
  EXPECT_EQ(CustomerGridColumns[30].Caption, "Segmentet");  // the same resource string
  EXPECT_EQ(Setting[hsHeaderNotesHeadline].Default, "Rubrik");
  // This text is not in the language, so its base text stays.
  EXPECT_EQ(Setting[hsHeaderAgent].Default, "Agent");
  EXPECT_EQ(HouseOwnerFilterCaptions[3], "Alla");
  StopUnits();
}

TEST(HotelSetupKL, Captions) {
  // The captions of these two pages are swapped, as the header describes.
  EXPECT_STREQ(TabPageCaptions[tpnPictures], "Packets");
  EXPECT_STREQ(TabPageCaptions[tpnPackets], "Pictures");
  EXPECT_STREQ(TabPageCaptions[tpnEvents], "Course");
  EXPECT_STREQ(TabPageCaptions[tpnNotShown], "NotShown");
  EXPECT_STREQ(SettingKindCaptions[skDateTimeYYYYMMDD], "DateTimeYYYMMDD");
  EXPECT_STREQ(SettingKindCaptions[skBoolean], "Boolean");
}

// A small table: SettingType and search key of each row.
struct TRowSpec {
  int Type;
  const char* Key;
};

std::vector<TSettingRecord> MakeTable(std::initializer_list<TRowSpec> ARows) {
  std::vector<TSettingRecord> table;
  for (const TRowSpec& r : ARows) {
    TSettingRecord row;
    row.SettingType = static_cast<TSetting>(r.Type);
    row.SearchKey = r.Key;
    // Rows start with Loaded 7, so the check's reset to -1 is visible.
    row.Loaded = 7;
    table.push_back(row);
  }
  return table;
}

// In the same-setting case, rows 1 and 2 share a type and row 2 sits at index 2 with the wrong
// type; row 1 is reported against row 2's key, which is still empty at that point.
TEST(HotelSetupKL, CheckReportsBrokenTablesAndGoesOn) {
  // Rows 0..5 of the enumeration: hsDUMMYdoNOTuse, hsChargePacketDepartmentEnabled,
  // hsPostProductUsePacketDepartment, hsArrDisabling, hsArr24HoursStarts, hsExtrasEnabled.
  struct Case {
    const char* Name;
    std::vector<TSettingRecord> Table;
    std::vector<String> Expected;
  } cases[] = {
      {"type differs from index",
       MakeTable({{0, ""}, {1, ""}, {5, ""}, {3, ""}}),
       {"HotelSetupKL (hsExtrasEnabled) <> HotelSetupTL (hsPostProductUsePacketDepartment)"}},
      {"type outside the enumeration", MakeTable({{0, ""}, {3000, "X"}}), {"HotelSetupKL (3000) <> HotelSetupTL (hsChargePacketDepartmentEnabled)"}},
      {"explicit keys equal without case and surrounding blanks",
       MakeTable({{0, "Alpha"}, {1, " ALPHA\t"}, {2, ""}}),
       {Twice("Alpha", " ALPHA\t")}},
      {"later explicit key equals an earlier completed key",
       MakeTable({{0, "x"}, {1, ""}, {2, "chargepacketdepartmentenabled"}}),
       {Twice("ChargePacketDepartmentEnabled", "chargepacketdepartmentenabled")}},
      {"a later key still empty matches no key",
       MakeTable({{0, "x"}, {1, "PostProductUsePacketDepartment"}, {2, ""}}),
       {}},
      {"the last two rows are compared", MakeTable({{0, "a"}, {1, "b"}, {2, "c"}, {3, "C "}}), {Twice("c", "C ")}},
      {"the same setting twice",
       MakeTable({{0, ""}, {1, ""}, {1, ""}}),
       {"HotelSetupKL (hsChargePacketDepartmentEnabled) <> HotelSetupTL (hsPostProductUsePacketDepartment)",
        Twice("ChargePacketDepartmentEnabled", "")}},
      {"every pair is reported",
       MakeTable({{0, "k"}, {1, "K"}, {2, "k "}}),
       {Twice("k", "K"), Twice("k", "k "), Twice("K", "k ")}},
  };
  for (Case& c : cases) {
    TCollectedMessages messages;
    // The vector converts to the span, and its rows are completed in place.
    HotelSetupKL::CheckAndCompleteSettings(c.Table);
    EXPECT_EQ(messages.Texts, c.Expected) << c.Name;
    for (const TSettingRecord& row : c.Table) {
      EXPECT_FALSE(row.SearchKey.empty()) << c.Name;
      EXPECT_EQ(row.Loaded, -1) << c.Name;
    }
  }
  // Completion takes the name of the row's own setting.
  std::vector<TSettingRecord> table = MakeTable({{0, ""}, {5, ""}});
  TCollectedMessages messages;
  HotelSetupKL::CheckAndCompleteSettings(table);
  EXPECT_EQ(table[0].SearchKey, "DUMMYdoNOTuse");
  EXPECT_EQ(table[1].SearchKey, "ExtrasEnabled");
}

}  // namespace
}  // namespace mirvano
