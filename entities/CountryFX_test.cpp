// The statements of the country entity on the scripted server: the
// selections, the country-number lists and the rate query on a state, each
// with its exact text and parameters.
#include "entities/CountryFX.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/ScriptedStates_testutil.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTypes.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// Each test runs on the scripted server through the fixture's Writable state; the server records
// every statement sent together with its parameters.
class CountryStatementTest : public testing::TScriptedStatesTest {
 protected:
  // Keeps only the recorded calls whose text contains AFragment, so other statements sent during a
  // test are not counted.
  std::vector<TScriptedServer::TCall> Sent(const String& AFragment) const {
    std::vector<TScriptedServer::TCall> out;
    for (const auto& c : Server.Calls())
      if (c.Sql.find(AFragment) != String::npos) out.push_back(c);
    return out;
  }

  // Started before SetUp, so that the fixture's default state stands.
  TUnitsRunning Units;
};

// Each case builds a fresh query on Writable, applies its selection and compares the text
// CreateSQL produces; every line ends in CR LF.
TEST_F(CountryStatementTest, SelectionsBuildTheirStatements) {
  struct TCase {
    const char* Name;
    std::function<void(TCountryFX&)> Select;
    const char* Sql;
  };
  const TCase cases[] = {
      {"SelectActive", [](TCountryFX& q) { q.SelectActive(); },
       "/*TCountryFX.SelectDefaultCountries*/SELECT * FROM Countries   WITH (NOLOCK) \r\n"
       "WHERE MarkAsDeleted = 0\r\n"},
      {"filters on the default select",
       [](TCountryFX& q) {
         // Without a select method the default select is used; the leading AND of its first
         // condition line turns into WHERE, as the expected text shows.
         q.SelectOnlyActive();
         q.SelectWithoutMemberOfEUMoney();
         q.SelectOnlyWithCurrencyCode();
         q.SelectOnlyWithCurrencyProduct();
         q.SelectOrderBySortNumber();
       },
       "/*TCountryFX.CreateSQL*/ SELECT * FROM dbo.Countries WITH (NOLOCK) \r\n"
       "WHERE MarkAsDeleted = 0\r\n"
       "AND ISNULL(MemberOfEUMoney, 0) = 0\r\n"
       "AND ISNULL(CurrencyCode, '') <> ''\r\n"
       "AND ISNULL(CurrencyProduct, 0) > 0\r\n"
       "ORDER BY SortNumber ASC\r\n"},
      {"SelectAllCountries", [](TCountryFX& q) { q.SelectAllCountries(); },
       "/*TCountryFX.SelectAllCountries*/ Select Countryname, CountryNumber from Countries WITH (NOLOCK)\r\n"},
      {"SelectWithCSV", [](TCountryFX& q) { q.SelectWithCSV("3, 7"); },
       "/*TCountryFX.SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries   WITH (NOLOCK) \r\n"
       "WHERE MarkAsDeleted=0\r\n"
       "AND CountryNumber IN (3,7)\r\n"
       "ORDER BY CountryName\r\n"},
      {"SelectWithCSV of nothing", [](TCountryFX& q) { q.SelectWithCSV(""); },
       "/*TCountryFX.SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries   WITH (NOLOCK) \r\n"
       "WHERE MarkAsDeleted=0\r\n"
       "AND CountryNumber IN (-1)\r\n"
       "ORDER BY CountryName\r\n"},
      {"SelectDefaultCountries", [](TCountryFX& q) { q.SelectDefaultCountries(); },
       "/*TCountryFX.SelectDefaultCountries*/SELECT CountryNumber, CountryName FROM Countries   WITH (NOLOCK) \r\n"
       "WHERE MarkAsDeleted = 0\r\n"
       "AND CountryCode IN ('GB','D','I')\r\n"
       "ORDER BY CountryName\r\n"},
      {"SelectPayments", [](TCountryFX& q) { q.SelectPayments(); },
       "/*TCountryFX.SelectPayments*/SELECT * FROM Countries WITH (NOLOCK) \r\n"
       "INNER JOIN Ware WITH (NOLOCK) ON Countries.CountryNumber=Ware.CountryNumber AND Ware.CountryNumber>0\r\n"
       "INNER JOIN WareGroups WITH (NOLOCK) ON Ware.WareGroupNumber=WareGroups.WareGroupNumber AND "
       "WareGroups.Payment=1/*wgtPayment*/\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh query per case, so the selections of one case cannot leak into the next.
    TCountryFX q(nullptr, Writable.get());
    c.Select(q);
    q.CreateSQL();
    EXPECT_EQ(q.SQL().Text(), c.Sql);
  }
}

// The list of country numbers reaches the statement only as integers.
TEST_F(CountryStatementTest, SelectWithCSVRefusesAnItemThatIsNoNumber) {
  TCountryFX q(nullptr, Writable.get());
  // The text after 7 does not read as an integer, so SelectWithCSV raises before it touches the
  // statement.
  EXPECT_THROW(q.SelectWithCSV("3,7) OR (1=1"), EConvertError);
}

TEST_F(CountryStatementTest, CountryNumberListsOfTranslations) {
  // The head shared by most cases: the two blanks before WITH come from the hint constant, and %s
  // is replaced by the operation name.
  const String head = "/*TExtSQLQuery.%s*/SELECT DISTINCT Countries.CountryNumber FROM Countries  WITH (NOLOCK)\r\n"
                      "INNER JOIN Translation WITH (NOLOCK) ON Translation.CountryNumber = Countries.CountryNumber\r\n";
  const String tail = "AND Countries.MarkAsDeleted = 0\r\n";
  struct TCase {
    const char* Name;
    std::function<String(TXState*)> Run;
    String Sql;
  };
  auto headOf = [&](const char* name) { return StringReplace(head, "%s", name, rfReplaceAll); };
  // The product-group case spells out its head, because its hint has only one blank.
  const TCase cases[] = {
      {"GetCSVKeysForWareGroup", [](TXState* s) { return TCountryFX::GetCSVKeysForWareGroup(s, 12); },
       headOf("GetCSVKeysForWareGroup") + "AND Translation.Type =1\r\n" +
           "INNER JOIN Ware  WITH (NOLOCK) ON Ware.WareNumber = Translation.ObjectNumber AND "
           "Ware.AllowFilterMirvanoOnline =1\r\n"
           "INNER JOIN WareGroups  WITH (NOLOCK) ON Ware.WareGroupNumber = WareGroups.WareGroupNumber\r\n"
           "AND WareGroups.WareGroupNumber = 12\r\n" + tail},
      {"GetCSVKeysForProducts", TCountryFX::GetCSVKeysForProducts,
       headOf("GetCSVKeysForProducts") + "AND Translation.Type =2\r\n" +
           "INNER JOIN Products  WITH (NOLOCK) ON Products.ProductNumber = Translation.ObjectNumber\r\n" + tail},
      {"GetCSVKeysForProductGroup", TCountryFX::GetCSVKeysForProductGroup,
       "/*TExtSQLQuery.GetCSVKeysForProductGroup*/SELECT DISTINCT Countries.CountryNumber FROM Countries WITH "
       "(NOLOCK)\r\n"
       "INNER JOIN Translation WITH (NOLOCK) ON Translation.CountryNumber = Countries.CountryNumber\r\n"
       "AND Translation.Type =9\r\n"
       "INNER JOIN ProductGroup WITH (NOLOCK) ON ProductGroup.ProductGroupID = Translation.ObjectNumber\r\n" +
           tail},
      {"GetCSVKeysForRoomSubTypes", TCountryFX::GetCSVKeysForRoomSubTypes,
       headOf("GetCSVKeysForRoomSubTypes") + "AND Translation.Type =3\r\n" +
           "INNER JOIN RoomSubTypes  WITH (NOLOCK) ON RoomSubTypes.RoomSubTypeNumber = Translation.ObjectNumber\r\n" +
           tail},
      {"GetCSVKeysForHalls", TCountryFX::GetCSVKeysForHalls,
       headOf("GetCSVKeysForHalls") + "AND Translation.Type =4\r\n" +
           "INNER JOIN ConferenceRooms  WITH (NOLOCK) ON ConferenceRooms.ConferenceRoomNumber = "
           "Translation.ObjectNumber\r\n" + tail},
      {"GetCSVKeysForHallTypes", TCountryFX::GetCSVKeysForHallTypes,
       headOf("GetCSVKeysForHallTypes") + "AND Translation.Type =6\r\n" +
           "INNER JOIN ConferenceRoomTypes  WITH (NOLOCK) ON ConferenceRoomTypes.ConferenceRoomTypeNumber = "
           "Translation.ObjectNumber\r\n" + tail},
      // Table setups are translation type 5, as the translation-type captions number them.
      {"GetCSVKeysForTableSetups", TCountryFX::GetCSVKeysForTableSetups,
       headOf("GetCSVKeysForTableSetups") + "AND Translation.Type =5\r\n" +
           "INNER JOIN ConferenceRoomTables  WITH (NOLOCK) ON ConferenceRoomTables.ConferenceRoomTableNumber = "
           "Translation.ObjectNumber\r\n" + tail},
  };
  // Every translation statement is answered with rows 7 then 3, so each case must answer "7,3" in
  // that order.
  Server.On("SELECT DISTINCT Countries.CountryNumber",
            TScriptedServer::Table({{"CountryNumber", ftInteger}}, {{TDbxValue::FromInt(7)}, {TDbxValue::FromInt(3)}}));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared per case, so Sent sees only this case's statement.
    Server.ClearCalls();
    EXPECT_EQ(c.Run(Writable.get()), "7,3");
    const auto sent = Sent("SELECT DISTINCT");
    // Exactly one statement per call.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Sql, c.Sql);
    // Numbers such as ware group 12 are written into the text, so no parameters are bound.
    EXPECT_TRUE(sent[0].Params.empty());
  }
  // With no rows, the list is empty text.
  Server.On("SELECT DISTINCT Countries.CountryNumber", TScriptedServer::Table({{"CountryNumber", ftInteger}}, {}));
  EXPECT_EQ(TCountryFX::GetCSVKeysForHalls(Writable.get()), "");
}

// The rate query on a state: the date line and its parameter only for a
// date above -1; the country number is written straight before ORDER.
TEST_F(CountryStatementTest, RateOnAStateAppliesTheDateWhenGiven) {
  const String first =
      "/*TExtSQLQuery.GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) "
      "INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency\r\n";
  // The country number 46 is written straight before ORDER BY, matching the text the state
  // overload builds.
  const String last =
      "INNER JOIN Country WITH (NOLOCK) ON PK_Country=CountryCurrencyXTab.FK_Currency AND FK_OldCountry=46ORDER BY "
      "FK_Log DESC\r\n";
  // The scripted value 1.2345 comes back as raw currency 12345, in ten-thousandths.
  Server.On("FROM CurrencyRate", TScriptedServer::Scalar("Product", TDbxValue::FromDecimal("1.2345"), ftCurrency));
  // Half a day is added so the check also shows the time of day passing unchanged into the
  // parameter.
  const TDateTime date = EncodeDate(2026, 3, 1) + 0.5;
  EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(Writable.get(), 46, date), Currency::FromRaw(12345));
  // -1 leaves out the date line and its parameter, and the same rate still comes back.
  EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(Writable.get(), 46, -1), Currency::FromRaw(12345));
  const auto sent = Sent("FROM CurrencyRate");
  ASSERT_EQ(sent.size(), 2u);
  // The named parameter :DateStamp reaches the server as a "?" placeholder.
  EXPECT_EQ(sent[0].Sql, first + "AND DateStamp<=?\r\n" + last);
  ASSERT_EQ(sent[0].Params.size(), 1u);
  EXPECT_DOUBLE_EQ(sent[0].Params[0].AsDateTime(), date);
  EXPECT_EQ(sent[1].Sql, first + last);
  EXPECT_TRUE(sent[1].Params.empty());

  // An empty result answers 0, not the 100.0000 of a missed shared-list lookup.
  Server.On("FROM CurrencyRate", TScriptedServer::Table({{"Product", ftCurrency}}, {}));
  EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(Writable.get(), 46, -1), Currency::FromRaw(0));
}

}  // namespace
}  // namespace mirvano
