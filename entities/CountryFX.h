// Countries with their currencies: the usual selections of the table
// Countries, the numbers of the countries for which translations of wares,
// products, halls and other objects exist, conversions between country
// numbers, codes and currency codes, currency rates (the current one and the
// one valid at a date), and three shared open country lists per connection.
//
// Database failures pass through unchanged; the temporary queries are freed
// on the way out. A missing country or currency code is no failure.
#pragma once

#include "data/DataComponents.h"
#include "entities/BaseCountriesFX.h"
#include "foundation/UnitController.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

namespace mirvano {

class TCountryFX : public TBaseCountriesFX {
 public:
  // Bound to AState when given, otherwise to the default state; named after
  // its class.
  explicit TCountryFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TCountryFX)

  // ---- selections (select part, condition lines, ORDER BY) -----------------

  // Adds "AND MarkAsDeleted = 0".
  void SelectOnlyActive();
  // Every country not marked deleted: own select, the condition lines
  // replaced by "AND MarkAsDeleted = 0".
  void SelectActive();
  // Adds "AND ISNULL(MemberOfEUMoney, 0) = 0".
  void SelectWithoutMemberOfEUMoney();
  // Adds "AND ISNULL(CurrencyCode, '') <> ''".
  void SelectOnlyWithCurrencyCode();
  // Adds "AND ISNULL(CurrencyProduct, 0) > 0".
  void SelectOnlyWithCurrencyProduct();
  // ORDER BY SortNumber ASC.
  void SelectOrderBySortNumber();
  // Name and number of every country.
  void SelectAllCountries();
  // Number and name of the countries of ACountryNumberCSV (numbers separated
  // by ","), when not deleted, ordered by name. An empty list selects
  // nothing; every item must be a decimal integer (EConvertError otherwise),
  // so the list never reaches the statement as it came.
  void SelectWithCSV(const String& ACountryNumberCSV);
  // Number and name of the default countries (codes GB, D, I), when not
  // deleted, ordered by name.
  void SelectDefaultCountries();
  // The countries that wares of payment ware groups are booked in.
  void SelectPayments();

  // CountryNumber of every row of the open client dataset, from its first
  // row, joined with ","; empty without rows.
  String GetCSVKeys();

  // ---- numbers of the countries with translations ---------------------------
  // Each runs one plain query on AXState and answers the CountryNumber of
  // every row, in the order returned, joined with ","; empty without rows.

  // Translations (type 1) of the wares of a ware group shown online.
  static String GetCSVKeysForWareGroup(TXState* AXState, int AWareGroupNumber);
  static String GetCSVKeysForProducts(TXState* AXState);       // type 2
  static String GetCSVKeysForProductGroup(TXState* AXState);   // type 9
  static String GetCSVKeysForRoomSubTypes(TXState* AXState);   // type 3
  static String GetCSVKeysForHalls(TXState* AXState);          // type 4
  static String GetCSVKeysForHallTypes(TXState* AXState);      // type 6
  // Type 5, the translation type of table setups.
  static String GetCSVKeysForTableSetups(TXState* AXState);

  // ---- currency rates ---------------------------------------------------------

  // The country's CurrencyProduct in Shared; 100.0000 when no country has that
  // number. AState is not used.
  static Currency GetCurrencyLatest(TXState* AState, int ACountryNumber);
  // The newest rate (highest FK_Log) of the country's currency dated not later
  // than ADateStamp, or the newest rate at all when ADateStamp is -1 or less;
  // 0 when there is none. One plain query on AState.
  static Currency GetCurrencyWithHistory(TXState* AState, int ACountryNumber, TDateTime ADateStamp);
  // The same through the unit's prepared query (made on first use on the
  // default state of that moment and kept until the unit shuts down); the
  // date is always applied here.
  static Currency GetCurrencyWithHistory(int ACountryNumber, TDateTime ADateStamp);
  // CurrencyProduct of the country with that currency code (without regard
  // to case) in Shared; 100.0000 when none.
  static Currency GetCurrencyFromCurrencyCode(const String& ACurrencyCode);
  // CountryNumber of the country with that currency code (without regard to
  // case) in Shared; 0 when none.
  static int GetCountryIDFromCurrencyCode(const String& ACurrencyCode);

  // ---- lookups on the default state (empty text or 0 when no row matches) ----

  static String CountryCode(int aCountryNumber);
  static int CountryNumber(const String& ACountryCode);
  static String CurrencyCode(int ACountryNumber);
  static String CountryName(int ACountryNumber);

  // ---- shared open lists on the current default state -----------------------
  // Made on first use with the object pool as owner and registered in the
  // component pool (not shared) under the class name + ".Shared",
  // ".SharedActive", ".SharedByCode"; their client datasets are open.

  // All countries by SortNumber, then CountryName.
  static TCountryFX* Shared();
  // The countries not marked deleted, by SortNumber, then CountryName.
  static TCountryFX* SharedActive();
  // All countries by CountryCode.
  static TCountryFX* SharedByCode();
};

namespace CountryFX {
class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(0, 0);
  // No shared list and no currency-history query.
  static void Initialization();
  // Frees the currency-history query and forgets the shared lists (the
  // object pool owns and frees those).
  static void Finalization();
};
}  // namespace CountryFX

}  // namespace mirvano
