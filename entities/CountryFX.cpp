/*
 * Builds and runs the statements of the country entity. The selection methods write the select
 * part, the condition lines and the ORDER BY of a TCountryFX, and its client dataset then opens
 * them. Static helpers run one-off TExtSQLQuery statements for the translation country lists and
 * for dated rates, and the lookups by number or code open a temporary TCountryFX on the default
 * state. Rate and currency-code conversions locate a row in the open Shared list, so they share
 * its cursor with every other user of that list. Unit-level pointers hold the three shared lists
 * and one prepared rate query, which the unit controller clears at start and frees or forgets at
 * shutdown.
 */
#include "entities/CountryFX.h"

#include <memory>
#include <vector>

#include "data/MirvanoFX.h"
#include "data/PoolableComponent.h"
#include "foundation/Poolable.h"
#include "platform/dbx/DbxTypes.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {

// The last shared lists handed out (owned by the object pool) and the
// prepared currency-history query (owned by the unit).
TCountryFX* gShared = nullptr;
TCountryFX* gSharedActive = nullptr;
TCountryFX* gSharedByCode = nullptr;
// Unlike the three lists above, this one is made with no owner, so Finalization deletes it.
TCountryFX* gCurrencyHistory = nullptr;

// Rate answered when a country or currency code is not in the shared list.
const Currency NotFoundRate = Currency::FromRaw(1000000);

// The country numbers of a plain query on AXState over the translations of
// one kind of object: the statement's lines as given, then the CountryNumber
// of every row joined with ",".
String CountryNumbersOf(TXState* AXState, const std::vector<String>& ALines) {
  // A local query with no owner that sends its statement on AXState; it is freed when the function
  // returns, also when Open throws.
  TExtSQLQuery query(nullptr, AXState);
  // Each element becomes one line of the statement; the statement tests show every line ending in
  // CR LF.
  for (const String& line : ALines) query.SQL().Add(line);
  query.Open();
  String result;
  // Rows are read in the order the server returns them, so rows 7 then 3 give "7,3"; no rows give
  // empty text.
  for (; !query.Eof(); query.Next()) {
    if (!result.empty()) result += ",";
    result += IntToStr(query.FieldByName("CountryNumber").AsInteger());
  }
  return result;
}

// The lines of a translation-countries statement of operation AOperation
// (its comment), translation type AType and join line AJoin; AExtra goes
// after the join.
std::vector<String> TranslationLines(const String& AOperation, const String& AFromHint, int AType,
                                     const String& AJoin, const std::vector<String>& AExtra = {}) {
  // The order of the lines is: header with the operation as a comment, Translation join, type
  // condition, AJoin, AExtra, deleted filter. Each AND line follows a join, so it extends that
  // join's ON condition rather than a WHERE clause. DISTINCT lists a country once even when it has
  // several matching translations.
  std::vector<String> lines = {
      "/*" + TExtSQLQuery::StaticClassName() + "." + AOperation +
          "*/SELECT DISTINCT Countries.CountryNumber FROM Countries " + AFromHint,
      "INNER JOIN Translation WITH (NOLOCK) ON Translation.CountryNumber = Countries.CountryNumber",
      "AND Translation.Type =" + IntToStr(AType), AJoin};
  lines.insert(lines.end(), AExtra.begin(), AExtra.end());
  // Always the last line, so the Countries deletion filter closes the last join's condition.
  lines.push_back("AND Countries.MarkAsDeleted = 0");
  return lines;
}

// Has a leading blank, so after "FROM Countries " it gives two blanks before WITH, the exact text
// the statement tests expect for every translation list except the product-group one.
const char* const TwoBlanksHint = " WITH (NOLOCK)";
// Without the blank; only GetCSVKeysForProductGroup uses it, giving "Countries WITH (NOLOCK)".
const char* const OneBlankHint = "WITH (NOLOCK)";

// The first column of the first row as currency; 0 without rows.
Currency FirstRate(TDataSet& ADataSet) {
  // Eof right after Open means the result has no rows; that case answers 0, not NotFoundRate.
  if (ADataSet.Eof()) return Currency::FromRaw(0);
  return ADataSet.Fields(0).AsCurrency();
}

// Converts the date for SetAsSQLTimeStamp; both rate queries bind their date through it.
TSQLTimeStamp TimeStampOf(TDateTime ADateTime) { return DbxDecodeDateTime(ADateTime); }

// A shared list (see SharedInstance), sorted by ASortFields (sort numbers 1,
// 2, ...) and selected by ASelect when it is made.
template <class TSelect>
TCountryFX* SharedList(TCountryFX*& AReference, const String& AKey, const std::vector<String>& ASortFields,
                       TSelect ASelect) {
  // The lambda runs only when SharedInstance makes a new list; later calls get the existing list
  // unchanged, so sorting and selection happen once per list.
  return SharedInstance(AReference, AKey, [&](TCountryFX& c) {
    int sortNumber = 0;
    for (const String& field : ASortFields) {
      // A field missing from the table definition is skipped without using up a number, so the
      // sort numbers stay consecutive. Example for Shared: SortNumber gets 1 and CountryName 2, so
      // countries with equal SortNumber order by name (Germany before Sweden, both 2).
      const int at = c.TableDef()->Exist(field);
      if (at >= 0) c.TableDef()->Items(at)->SortNumber = ++sortNumber;
    }
    // Flags the statement as changed once the sort numbers are set, before ASelect writes its own
    // selection.
    c.MarkSqlChanged();
    ASelect(c);
  });
}

}  // namespace

TCountryFX::TCountryFX(TComponent* AOwner, TXState* AState) : TBaseCountriesFX(AOwner, AState) { NameAfterClass(); }

// ---- selections --------------------------------------------------------------

void TCountryFX::SelectOnlyActive() { WhereSQL().Add("AND MarkAsDeleted = 0"); }

// Replaces both the select and the condition lines, so calling it after other Select methods drops
// their conditions. Its tag reads SelectDefaultCountries, and the statement test matches that text
// exactly.
void TCountryFX::SelectActive() {
  SelectSQL().SetText("/*" + ClassName() + ".SelectDefaultCountries*/SELECT * FROM Countries  " + GetTableHintSQL());
  WhereSQL().Clear();
  WhereSQL().Add("AND MarkAsDeleted = 0");
}

void TCountryFX::SelectWithoutMemberOfEUMoney() { WhereSQL().Add("AND ISNULL(MemberOfEUMoney, 0) = 0"); }

void TCountryFX::SelectOnlyWithCurrencyCode() { WhereSQL().Add("AND ISNULL(CurrencyCode, '') <> ''"); }

void TCountryFX::SelectOnlyWithCurrencyProduct() { WhereSQL().Add("AND ISNULL(CurrencyProduct, 0) > 0"); }

void TCountryFX::SelectOrderBySortNumber() { SetOrderBySQL("ORDER BY SortNumber ASC"); }

// Only the select part changes; condition lines added earlier are not cleared.
void TCountryFX::SelectAllCountries() {
  SelectSQL().SetText("/*" + ClassName() +
                      ".SelectAllCountries*/ Select Countryname, CountryNumber from Countries WITH (NOLOCK)");
}

void TCountryFX::SelectWithCSV(const String& ACountryNumberCSV) {
  // Each item goes into the statement as the integer it reads as.
  String list;
  // Blank or whitespace-only input becomes -1, which the statement test expects as "IN (-1)".
  if (!Trim(ACountryNumberCSV).empty()) {
    size_t start = 0;
    for (;;) {
      const size_t comma = ACountryNumberCSV.find(',', start);
      // The item runs from start to the next comma, or to the end for the last item.
      const String item = ACountryNumberCSV.substr(start, comma == String::npos ? String::npos : comma - start);
      if (!list.empty()) list += ",";
      // StrToInt raises EConvertError for an item that does not read as an integer. The item is
      // then written back from the integer, so "3, 7" becomes "3,7".
      list += IntToStr(StrToInt(Trim(item)));
      if (comma == String::npos) break;
      start = comma + 1;
    }
  } else {
    list = "-1";
  }
  // The condition lines are cleared after the select is set, so filters added earlier do not
  // narrow the list.
  SelectSQL().SetText("/*" + ClassName() + ".SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries  " +
                      GetTableHintSQL());
  WhereSQL().Clear();
  WhereSQL().Add("AND MarkAsDeleted=0");
  WhereSQL().Add("AND CountryNumber IN (" + list + ")");
  SetOrderBySQL("ORDER BY CountryName");
}

void TCountryFX::SelectDefaultCountries() {
  SelectSQL().SetText("/*" + ClassName() +
                      ".SelectDefaultCountries*/SELECT CountryNumber, CountryName FROM Countries  " +
                      GetTableHintSQL());
  WhereSQL().Clear();
  WhereSQL().Add("AND MarkAsDeleted = 0");
  WhereSQL().Add("AND CountryCode IN ('GB','D','I')");
  SetOrderBySQL("ORDER BY CountryName");
}

void TCountryFX::SelectPayments() {
  // BeginUpdate and EndUpdate bracket the three lines so the select part changes as one; the
  // condition lines are left as they are.
  SelectSQL().BeginUpdate();
  SelectSQL().Clear();
  // No blank before the hint; the hint's own leading blank separates it, as the test's "Countries
  // WITH (NOLOCK) " shows.
  SelectSQL().Add("/*" + ClassName() + ".SelectPayments*/SELECT * FROM Countries" + GetTableHintSQL());
  SelectSQL().Add(
      "INNER JOIN Ware WITH (NOLOCK) ON Countries.CountryNumber=Ware.CountryNumber AND Ware.CountryNumber>0");
  SelectSQL().Add(
      "INNER JOIN WareGroups WITH (NOLOCK) ON Ware.WareGroupNumber=WareGroups.WareGroupNumber AND "
      "WareGroups.Payment=1/*wgtPayment*/");
  SelectSQL().EndUpdate();
}

// Walks the client from First to Eof, so the cursor ends past the last row and callers that need a
// current row must reposition. An inactive client answers empty text and is not opened.
String TCountryFX::GetCSVKeys() {
  TBasicClient* client = Client();
  String result;
  if (!client->Active()) return result;
  for (client->First(); !client->Eof(); client->Next()) {
    if (!result.empty()) result += ",";
    result += IntToStr(client->FieldByName(MirvanoDef->Countries()->CountryNumber()).AsInteger());
  }
  return result;
}

// ---- numbers of the countries with translations -------------------------------

String TCountryFX::GetCSVKeysForWareGroup(TXState* AXState, int AWareGroupNumber) {
  // The ware group number is formatted into the text as an integer; no parameter is bound.
  return CountryNumbersOf(
      AXState,
      TranslationLines("GetCSVKeysForWareGroup", TwoBlanksHint, 1,
                       "INNER JOIN Ware  WITH (NOLOCK) ON Ware.WareNumber = Translation.ObjectNumber AND "
                       "Ware.AllowFilterMirvanoOnline =1",
                       {"INNER JOIN WareGroups  WITH (NOLOCK) ON Ware.WareGroupNumber = WareGroups.WareGroupNumber",
                        "AND WareGroups.WareGroupNumber = " + IntToStr(AWareGroupNumber)}));
}

String TCountryFX::GetCSVKeysForProducts(TXState* AXState) {
  return CountryNumbersOf(
      AXState, TranslationLines("GetCSVKeysForProducts", TwoBlanksHint, 2,
                                "INNER JOIN Products  WITH (NOLOCK) ON Products.ProductNumber = Translation.ObjectNumber"));
}

String TCountryFX::GetCSVKeysForProductGroup(TXState* AXState) {
  return CountryNumbersOf(
      AXState,
      TranslationLines("GetCSVKeysForProductGroup", OneBlankHint, 9,
                       "INNER JOIN ProductGroup WITH (NOLOCK) ON ProductGroup.ProductGroupID = Translation.ObjectNumber"));
}

String TCountryFX::GetCSVKeysForRoomSubTypes(TXState* AXState) {
  return CountryNumbersOf(AXState,
                          TranslationLines("GetCSVKeysForRoomSubTypes", TwoBlanksHint, 3,
                                           "INNER JOIN RoomSubTypes  WITH (NOLOCK) ON RoomSubTypes.RoomSubTypeNumber = "
                                           "Translation.ObjectNumber"));
}

String TCountryFX::GetCSVKeysForHalls(TXState* AXState) {
  return CountryNumbersOf(AXState, TranslationLines("GetCSVKeysForHalls", TwoBlanksHint, 4,
                                                    "INNER JOIN ConferenceRooms  WITH (NOLOCK) ON "
                                                    "ConferenceRooms.ConferenceRoomNumber = Translation.ObjectNumber"));
}

String TCountryFX::GetCSVKeysForHallTypes(TXState* AXState) {
  return CountryNumbersOf(AXState,
                          TranslationLines("GetCSVKeysForHallTypes", TwoBlanksHint, 6,
                                           "INNER JOIN ConferenceRoomTypes  WITH (NOLOCK) ON "
                                           "ConferenceRoomTypes.ConferenceRoomTypeNumber = Translation.ObjectNumber"));
}

String TCountryFX::GetCSVKeysForTableSetups(TXState* AXState) {
  return CountryNumbersOf(AXState,
                          TranslationLines("GetCSVKeysForTableSetups", TwoBlanksHint, 5,
                                           "INNER JOIN ConferenceRoomTables  WITH (NOLOCK) ON "
                                           "ConferenceRoomTables.ConferenceRoomTableNumber = Translation.ObjectNumber"));
}

// ---- currency rates -------------------------------------------------------------

Currency TCountryFX::GetCurrencyLatest(TXState* /*AState*/, int ACountryNumber) {
  // Locate moves the current row of the shared list, which every other user of Shared then sees.
  TBasicClient* client = Shared()->Client();
  if (!client->Locate(MirvanoDef->Countries()->CountryNumber(), Variant(ACountryNumber))) return NotFoundRate;
  return client->FieldByName(MirvanoDef->Countries()->CurrencyProduct()).AsCurrency();
}

Currency TCountryFX::GetCurrencyWithHistory(TXState* AState, int ACountryNumber, TDateTime ADateStamp) {
  // Built on AState for each call and freed on return, unlike the prepared overload.
  TExtSQLQuery query(nullptr, AState);
  query.SQL().Add("/*" + query.ClassName() +
                  ".GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) "
                  "INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency");
  // Added only for a date above -1, so -1 skips it and a real date keeps it. The line lands right
  // after the CountryCurrencyXTab join, so it narrows that join's ON condition.
  if (ADateStamp > -1) query.SQL().Add("AND DateStamp<=:DateStamp");
  // The country number is written into the text, not bound. ORDER BY FK_Log DESC makes TOP 1 the
  // newest rate.
  query.SQL().Add("INNER JOIN Country WITH (NOLOCK) ON PK_Country=CountryCurrencyXTab.FK_Currency AND FK_OldCountry=" +
                  IntToStr(ACountryNumber) + "ORDER BY FK_Log DESC");
  // Bound only after the statement is complete and under the same condition as the date line, so
  // the parameter exists whenever it is set.
  if (ADateStamp > -1) query.ParamByName("DateStamp").SetAsSQLTimeStamp(TimeStampOf(ADateStamp));
  query.Open();
  return FirstRate(query);
}

Currency TCountryFX::GetCurrencyWithHistory(int ACountryNumber, TDateTime ADateStamp) {
  // First use creates the query on the default state of that moment; later calls reuse it even if
  // the default state has changed since.
  if (gCurrencyHistory == nullptr) {
    auto query = std::make_unique<TCountryFX>(nullptr, TXState::GetDefaultState());
    query->SelectSQL().SetText(
        "/*TCountryFX.GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK)"
        " INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency and "
        "DateStamp<=:DateStamp"
        " INNER JOIN Country WITH (NOLOCK)on PK_Country = CountryCurrencyXTab.FK_Currency and "
        "FK_OldCountry=:CountryNumber ORDER BY FK_Log DESC");
    // If CreateSQL or Prepare throws, unique_ptr frees the query and the pointer stays null, so
    // the next call tries again.
    query->CreateSQL();
    query->Prepare();
    // Ownership passes to the unit pointer, and Finalization deletes it.
    gCurrencyHistory = query.release();
  }
  // Closed before the parameters change, so the next Open reruns the query with the new values.
  gCurrencyHistory->Close();
  gCurrencyHistory->ParamByName("CountryNumber").SetAsInteger(ACountryNumber);
  // Bound on every call, so -1 here is compared as a date instead of dropping the date condition.
  gCurrencyHistory->ParamByName("DateStamp").SetAsSQLTimeStamp(TimeStampOf(ADateStamp));
  gCurrencyHistory->Open();
  return FirstRate(*gCurrencyHistory);
}

Currency TCountryFX::GetCurrencyFromCurrencyCode(const String& ACurrencyCode) {
  TBasicClient* client = Shared()->Client();
  // loCaseInsensitive lets "gbp" match GBP.
  if (!client->Locate(MirvanoDef->Countries()->CurrencyCode(), Variant(ACurrencyCode), loCaseInsensitive))
    return NotFoundRate;
  return client->FieldByName(MirvanoDef->Countries()->CurrencyProduct()).AsCurrency();
}

int TCountryFX::GetCountryIDFromCurrencyCode(const String& ACurrencyCode) {
  TBasicClient* client = Shared()->Client();
  // A miss answers 0, not the NotFoundRate of the rate lookups.
  if (!client->Locate(MirvanoDef->Countries()->CurrencyCode(), Variant(ACurrencyCode), loCaseInsensitive)) return 0;
  return client->FieldByName(MirvanoDef->Countries()->CountryNumber()).AsInteger();
}

// ---- lookups ----------------------------------------------------------------------

String TCountryFX::CountryCode(int aCountryNumber) {
  // A temporary query on the default state, freed on return; the number set on its properties
  // narrows it to that country.
  TCountryFX query(nullptr);
  query.Properties()->SetCountryNumber(aCountryNumber);
  TBasicClient* client = query.Client();
  client->Open();
  // Checks IsEmpty on the client where the other lookups check Eof after Open; both mean no row
  // matched.
  if (client->IsEmpty()) return String();
  return client->FieldByName("CountryCode").AsString();
}

int TCountryFX::CountryNumber(const String& ACountryCode) {
  TCountryFX query(nullptr);
  query.Properties()->SetCountryCode(ACountryCode);
  query.Open();
  // Eof right after Open means no row matched, and 0 is then the answer.
  return query.Eof() ? 0 : query.Properties()->CountryNumber();
}

String TCountryFX::CurrencyCode(int ACountryNumber) {
  TCountryFX query(nullptr);
  query.Properties()->SetCountryNumber(ACountryNumber);
  query.Open();
  return query.Eof() ? String() : query.Properties()->CurrencyCode();
}

String TCountryFX::CountryName(int ACountryNumber) {
  TCountryFX query(nullptr);
  query.Properties()->SetCountryNumber(ACountryNumber);
  query.Open();
  return query.Eof() ? String() : query.Properties()->CountryName();
}

// ---- shared lists -------------------------------------------------------------------

TCountryFX* TCountryFX::Shared() {
  // The empty selector keeps the default select, so deleted countries are included; the test data
  // gives 5,7,3,9.
  return SharedList(gShared, StaticClassName() + ".Shared",
                    {MirvanoDef->Countries()->SortNumber(), MirvanoDef->Countries()->CountryName()},
                    [](TCountryFX&) {});
}

TCountryFX* TCountryFX::SharedActive() {
  // SelectActive replaces the select and the condition lines but not the sort numbers set just
  // before it, so the order stays SortNumber, then name.
  return SharedList(gSharedActive, StaticClassName() + ".SharedActive",
                    {MirvanoDef->Countries()->SortNumber(), MirvanoDef->Countries()->CountryName()},
                    [](TCountryFX& AQuery) { AQuery.SelectActive(); });
}

TCountryFX* TCountryFX::SharedByCode() {
  // Sorted by code alone: D, GB, I, S gives 7,5,9,3.
  return SharedList(gSharedByCode, StaticClassName() + ".SharedByCode", {MirvanoDef->Countries()->CountryCode()},
                    [](TCountryFX&) {});
}

namespace CountryFX {

void TUnitController::Initialization() {
  // Cleared so that a restart of the units does not see pointers left from an earlier run.
  gShared = nullptr;
  gSharedActive = nullptr;
  gSharedByCode = nullptr;
  gCurrencyHistory = nullptr;
}

void TUnitController::Finalization() {
  // Only the prepared query is deleted; the list pointers are just cleared, because the object
  // pool owns and frees those lists.
  delete gCurrencyHistory;
  gCurrencyHistory = nullptr;
  gShared = nullptr;
  gSharedActive = nullptr;
  gSharedByCode = nullptr;
}

}  // namespace CountryFX

}  // namespace mirvano
