// Countries, currency rates and mail addresses for real on the embedded
// engine, on tables made from the dictionary.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "data/DictionaryTables_testutil.h"
#include "data/PoolableComponent.h"
#include "data/PoolableState.h"
#include "entities/CountryFX.h"
#include "entities/MailAddressesFX.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/EmbeddedEngine.h"

namespace mirvano {
namespace {

Currency Rate(int64_t ATenThousandths) { return Currency::FromRaw(ATenThousandths); }

// The default state (read-only) and a writable named state on one embedded
// database with the tables of countries, rates and mail addresses.
class EmbeddedCountryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    // The tables are made before the units start.
    testing::TDictionaryTables tables(Folder.File("hotel.db"));
    tables.Create({"Countries", "CurrencyRate", "CountryCurrencyXTab", "Country", "MailAddresses", "Translation",
                   "Products"});
    tables.Seed("Countries",
                {"CountryNumber", "CountryCode", "CountryName", "CurrencyCode", "CurrencyProduct", "SortNumber",
                 "MarkAsDeleted"},
                {{3, "S", "Sweden", "SEK", Rate(10000), 2, false},
                 {5, "GB", "Britain", "GBP", Rate(135000), 1, false},
                 {7, "D", "Germany", "EUR", Rate(114500), 2, false},
                 {9, "I", "Italy", "EUR", Rate(114500), 3, true}});
    // Germany's currency (number 70) changed its rate on 1 March and on
    // 1 June; Britain's currency has no rates.
    tables.Seed("Country", {"PK_Country", "FK_OldCountry"}, {{70, 7}, {50, 5}});
    tables.Seed("CountryCurrencyXTab", {"FK_Currency"}, {{70}, {50}});
    tables.Seed("CurrencyRate", {"FK_Currency", "FK_Log", "DateStamp", "Product"},
                {{70, 11, Variant::FromDateTime(EncodeDate(2026, 3, 1)), Rate(110000)},
                 {70, 12, Variant::FromDateTime(EncodeDate(2026, 6, 1)), Rate(112500)}});
    tables.Seed("Products", {"ProductNumber"}, {{100}, {101}});
    tables.Seed("Translation", {"CountryNumber", "Type", "ObjectNumber"},
                {{7, 2, 100}, {3, 2, 101}, {7, 2, 101}, {9, 2, 100}, {5, 4, 100}});
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    StartUnits();
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    Default = TXState::GetDefaultState();
  }
  void TearDown() override {
    if (Default != nullptr) StopUnits();
  }

  static std::vector<int> Numbers(TCountryFX& AQuery) {
    std::vector<int> out;
    TBasicClient* client = AQuery.Client();
    for (client->First(); !client->Eof(); client->Next()) out.push_back(client->FieldByName("CountryNumber").AsInteger());
    return out;
  }

  TUnitsStopped Stopped;
  testing::TTempFolder Folder;
  TXState* Default = nullptr;
};

// The prepared rate query: the newest rate dated not later than the day.
TEST_F(EmbeddedCountryTest, RateValidAtADate) {
  struct TCase {
    const char* Name;
    int Country;
    TDateTime Date;
    Currency Expected;
  } const cases[] = {
      {"before both changes", 7, EncodeDate(2026, 2, 28), Rate(0)},
      {"on the first change", 7, EncodeDate(2026, 3, 1), Rate(110000)},
      {"between the changes", 7, EncodeDate(2026, 4, 15), Rate(110000)},
      {"after the second change", 7, EncodeDate(2026, 7, 1), Rate(112500)},
      {"a currency without rates", 5, EncodeDate(2026, 7, 1), Rate(0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(c.Country, c.Date), c.Expected);
  }
}

TEST_F(EmbeddedCountryTest, RatesFromTheSharedList) {
  EXPECT_EQ(TCountryFX::GetCurrencyLatest(Default, 5), Rate(135000));
  EXPECT_EQ(TCountryFX::GetCurrencyLatest(Default, 42), Rate(1000000));  // no such country: 100.0000
  EXPECT_EQ(TCountryFX::GetCurrencyFromCurrencyCode("gbp"), Rate(135000));
  EXPECT_EQ(TCountryFX::GetCurrencyFromCurrencyCode("XXX"), Rate(1000000));
  EXPECT_EQ(TCountryFX::GetCountryIDFromCurrencyCode("sek"), 3);
  EXPECT_EQ(TCountryFX::GetCountryIDFromCurrencyCode("XXX"), 0);
}

TEST_F(EmbeddedCountryTest, LookupsByNumberAndCode) {
  EXPECT_EQ(TCountryFX::CountryCode(7), "D");
  EXPECT_EQ(TCountryFX::CountryNumber("GB"), 5);
  EXPECT_EQ(TCountryFX::CurrencyCode(3), "SEK");
  EXPECT_EQ(TCountryFX::CountryName(9), "Italy");
  EXPECT_EQ(TCountryFX::CountryCode(42), "");
  EXPECT_EQ(TCountryFX::CountryNumber("XX"), 0);
  EXPECT_EQ(TCountryFX::CurrencyCode(42), "");
  EXPECT_EQ(TCountryFX::CountryName(42), "");
}

// The shared lists are made once per connection, sorted and selected as
// their keys say, and registered in the component pool.
TEST_F(EmbeddedCountryTest, SharedListsPerConnection) {
  TCountryFX* all = TCountryFX::Shared();
  EXPECT_EQ(all->Owner(), Pool());
  EXPECT_EQ(all->State(), Default);
  EXPECT_EQ(Numbers(*all), (std::vector<int>{5, 7, 3, 9}));
  EXPECT_EQ(TCountryFX::Shared(), all);
  EXPECT_EQ(Numbers(*TCountryFX::SharedActive()), (std::vector<int>{5, 7, 3}));
  EXPECT_EQ(Numbers(*TCountryFX::SharedByCode()), (std::vector<int>{7, 5, 9, 3}));
  EXPECT_EQ(all->GetCSVKeys(), "5,7,3,9");
  EXPECT_EQ(ComponentCollection()->Count(), 3);
  EXPECT_EQ(TCountryFX::SharedByCode(), TCountryFX::SharedByCode());
  EXPECT_EQ(ComponentCollection()->Count(), 3);
}

TEST_F(EmbeddedCountryTest, SelectWithCSVChoosesTheListedCountries) {
  TCountryFX q(nullptr);
  q.SelectWithCSV("3,7,9");
  q.Client()->Open();
  EXPECT_EQ(Numbers(q), (std::vector<int>{7, 3}));  // Italy is deleted; by name
  EXPECT_EQ(q.GetCSVKeys(), "7,3");

  TCountryFX none(nullptr);
  none.SelectWithCSV("");
  none.Client()->Open();
  EXPECT_EQ(none.GetCSVKeys(), "");
}

TEST_F(EmbeddedCountryTest, CountriesWithProductTranslations) {
  const String keys = TCountryFX::GetCSVKeysForProducts(Default);
  std::vector<String> got;
  for (const String& k : {String("3"), String("7")})
    if (("," + keys + ",").find("," + k + ",") != String::npos) got.push_back(k);
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(keys.size(), 3u) << keys;  // each country once, without the deleted one
}

// Mail addresses written on a named state and read on the default state.
TEST_F(EmbeddedCountryTest, MailAddressesAreSavedAndReadByKind) {
  TXState* writer = TXState::Get("MailAddresses");
  TMailAddressesFX::Save(writer, 16, maDefaultMail, "desk@alba.example");
  TMailAddressesFX::Save(writer, 16, maInvoiceMail, "bills@alba.example");
  TMailAddressesFX::Save(writer, 17, maInvoiceMail, "bills@berg.example");
  EXPECT_EQ(TMailAddressesFX::GetMailAddress(16, maInvoiceMail), "bills@alba.example");
  EXPECT_EQ(TMailAddressesFX::GetMailAddress(16, maVoucherMail), "desk@alba.example");  // the default
  EXPECT_EQ(TMailAddressesFX::GetMailAddress(17, maVoucherMail), "");
  EXPECT_EQ(TMailAddressesFX::GetMailAddress(18, maDefaultMail), "");

  // Changed, then removed with an empty text; removing again writes nothing.
  TMailAddressesFX::Save(writer, 16, maInvoiceMail, "ledger@alba.example");
  EXPECT_EQ(TMailAddressesFX::GetMailAddress(16, maInvoiceMail), "ledger@alba.example");
  TMailAddressesFX::Save(writer, 16, maInvoiceMail, "");
  EXPECT_EQ(TMailAddressesFX::GetMailAddress(16, maInvoiceMail), "desk@alba.example");
  TMailAddressesFX::Save(writer, 16, maInvoiceMail, "");

  // Only default addresses identify a customer.
  EXPECT_TRUE(TMailAddressesFX::CheckEmailAddressExists("desk@alba.example"));
  EXPECT_EQ(TMailAddressesFX::GetCustomerNumberFromEmailAddress("desk@alba.example"), 16);
  EXPECT_FALSE(TMailAddressesFX::CheckEmailAddressExists("bills@berg.example"));
  EXPECT_EQ(TMailAddressesFX::GetCustomerNumberFromEmailAddress("bills@berg.example"), -1);
  TXState::Drop(writer, true);
}

// A stored row of a kind whose address is empty is filled in, not joined by
// a second row that the reading might pass over.
TEST_F(EmbeddedCountryTest, AnEmptyStoredAddressIsFilledIn) {
  {
    testing::TDictionaryTables tables(Folder.File("hotel.db"));
    tables.Seed("MailAddresses", {"CustomerNumber", "MailAddressType", "MailAddress"}, {{16, 2, ""}});
  }
  TXState* writer = TXState::Get("MailAddresses");
  TMailAddressesFX::Save(writer, 16, maInvoiceMail, "bills@alba.example");
  TXState::Drop(writer, true);
  EXPECT_EQ(TMailAddressesFX::GetMailAddress(16, maInvoiceMail), "bills@alba.example");
  TMailAddressesFX rows(nullptr);
  rows.Properties()->SetCustomerNumber(16);
  rows.Client()->Open();
  EXPECT_EQ(rows.Client()->RecordCount(), 1);
}

}  // namespace
}  // namespace mirvano
