/*
 * Builds and runs SQL queries over the Customer table through the TCustomerFX query object. The
 * Select* builders rewrite the object's select, where and order-by text, and a few methods read
 * the rows that are already open. The static helpers create a temporary query, set key properties,
 * open it and read one result; the query is freed when the helper returns. Hotel lookups share one
 * instance restricted to hotel rows, held in a file-level pointer that ResetSharedHotels and the
 * destructor clear. A second file-level pointer keeps one prepared bonus-payment query alive
 * between calls until unit finalization deletes it.
 */
#include "entities/CustomerFX.h"

#include <cstdint>
#include <memory>

#include "data/DataSetCL.h"
#include "data/MirvanoFX.h"
#include "data/PoolableComponent.h"
#include "data/StoredProcCL.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace CustomerFX {
// A resource string with its identifier and default text; GetMemberCardSiblings puts its loaded
// text in front of each sibling it lists.
const TResString rsCustomer = {"CustomerFX.Customer", "Customer"};
}  // namespace CustomerFX

namespace {

// The instance SharedHotels returned last; owned by the object pool.
TCustomerFX* gSharedHotelsInstance = nullptr;
// The prepared query of GetBonusPaymentNumber; owned by the unit.
TCustomerFX* gBonusPaymentQuery = nullptr;

// The last line of the LEFT JOIN to MailAddresses; callers append the default mail type number, so
// the join only takes addresses of that type.
const char* const kMailDefaultLine = "    MailAddresses.MailAddressType = ";

// A temporary query on the default state, freed on leaving the scope.
std::unique_ptr<TCustomerFX> Temporary() { return std::make_unique<TCustomerFX>(nullptr); }

// A temporary query opened by its key.
std::unique_ptr<TCustomerFX> OpenedByKey(int aCustomerNumber) {
  // The customer number is set before Open so the query opens for that key; callers then test
  // IsEmpty to tell a missing customer.
  auto q = Temporary();
  q->Properties()->SetCustomerNumber(aCustomerNumber);
  q->Open();
  return q;
}

// The comma-separated items of a text, each trimmed; none for an empty text.
std::vector<String> SplitCSV(const String& ACSV) {
  // Example: "1, 2,,3" yields "1", "2", "" and "3": an empty item between two commas is kept, and
  // a trailing comma yields a final empty item.
  std::vector<String> items;
  // Returns at once, because the loop would otherwise produce one empty item for an empty text.
  if (ACSV.empty()) return items;
  size_t start = 0;
  for (;;) {
    const size_t comma = ACSV.find(',', start);
    // When no comma remains, npos as the length takes the rest of the text.
    items.push_back(Trim(ACSV.substr(start, comma == String::npos ? String::npos : comma - start)));
    if (comma == String::npos) break;
    start = comma + 1;
  }
  return items;
}

// Takes the component pool's registrations of AComponent away.
void UnregisterComponent(TComponent* AComponent) {
  // With no collection there is nothing registered to remove.
  TComponentCollection* collection = ComponentCollection();
  if (collection == nullptr) return;
  // Counts down from the last index so that, if deleting an item shortens the collection, the
  // indices still to visit stay valid; every matching registration is deleted, not only the first.
  for (int i = collection->Count() - 1; i >= 0; --i) {
    auto* item = dynamic_cast<TComponentItem*>(collection->Items(i));
    if (item != nullptr && item->Component() == AComponent) delete item;
  }
}

// The integer that a string list item carries in its object pointer.
TObject* IntegerAsObject(int AValue) {
  // The int is widened to std::intptr_t before the reinterpret_cast, so the conversion goes
  // through an integer of pointer width; the pointer is never dereferenced here.
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(AValue));
}

}  // namespace

// ---- construction ---------------------------------------------------------------

TCustomerFX::TCustomerFX(TComponent* AOwner, TXState* AState) : TBaseCustomerFX(AOwner, AState) {
  // When the live table has no gift-token hotel id column, that attribute is deleted from the
  // table definition, so the definition matches the table it runs against.
  NameAfterClass();
  SetBoundParamNames("pInList", 0);
  const String column = MirvanoDef->Customer()->GlobalGiftTokenHotelId();
  if (!TTDataSet::CheckIfFieldExistsSQL(column, MirvanoDef->Customer()->TableName()))
    TableDef()->DeleteAttribute(column);
}

// Clears either file-level pointer that refers to this object, so neither keeps pointing at freed
// memory and the null checks in GetBonusPaymentNumber and ResetSharedHotels stay correct.
TCustomerFX::~TCustomerFX() {
  if (gSharedHotelsInstance == this) gSharedHotelsInstance = nullptr;
  if (gBonusPaymentQuery == this) gBonusPaymentQuery = nullptr;
}

// Appends "AND <column> IN (%s)", or NOT IN when negated, with the %s filled from BindIntegers on
// the CSV. Example: "SalesManNumber" with ANegate true gives "AND SalesManNumber NOT IN (%s)".
void TCustomerFX::AddIntegerInLine(const String& AColumn, const String& ACSV, bool ANegate) {
  SetBoundCondition("AND " + AColumn + (ANegate ? " NOT IN (%s)" : " IN (%s)"), BindIntegers(ACSV));
}

// ---- select builders ------------------------------------------------------------

void TCustomerFX::SelectWithGeographic() {
  // Custom select mode is set before the SELECT text is replaced. DISTINCT collapses the identical
  // rows the LEFT OUTER JOIN yields for a customer with several geographic rows, since the join
  // adds no columns of its own. The hint sits directly between names and keywords, so the text
  // relies on GetTableHintSQL supplying its own spaces.
  SetSelectMode(TSelectModeSet{smCustom});
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  SelectSQL().Add(
      "SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS CustomerGeographics "
      "FROM dbo.Customer" +
      hint + "LEFT OUTER JOIN dbo.CustomerGeographic" + hint +
      "ON Customer.CustomerNumber=CustomerGeographic.CustomerNumber");
}

// Adds only the IN condition and leaves the select text as it is.
void TCustomerFX::SelectGeographics(const String& Geographics) {
  AddIntegerInLine("GeographicNumber", Geographics, false);
}

// Hotel rows have a positive hotel number or the local-hotel flag set. ISNULL counts a null mark
// as not deleted. Both lines are appended without clearing, so they add to any where text already
// present.
void TCustomerFX::SelectHotelsOnly() {
  WhereSQL().Add("AND (HotelNumber>0 OR LocalHotel=1)");
  WhereSQL().Add("AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
}

// AFirstLine must end in an open column list with a trailing comma, because the next line starts
// with the Checked expression and the FROM clause.
void TCustomerFX::SelectHotelsChecked(const String& AFirstLine, const String& AHotelList) {
  SetSelectMode(TSelectModeSet{smCustom});
  SelectSQL().Clear();
  SelectSQL().Add(AFirstLine);
  // With a list, Checked is 1 where the SQL function reports the hotel in it; without a list every
  // row gets 0 and no value is bound.
  if (!AHotelList.empty()) {
    SelectSQL().Add("CASE WHEN dbo.IsHotelInHotelList(HotelNumber, " + BindValue(AHotelList) +
                    ") = 1 THEN 1 ELSE 0 END AS Checked FROM dbo.Customer" + GetTableHintSQL());
  } else {
    SelectSQL().Add("0 AS Checked FROM dbo.Customer" + GetTableHintSQL());
  }
  SelectHotelsOnly();
  SetOrderBySQL("ORDER By Customer.HotelNumber");
}

void TCustomerFX::SelectWithHotelsChecked(const String& AHotelList) {
  SelectHotelsChecked(
      "/*" + ClassName() + ".SelectWithHotelsChecked*/ SELECT HotelNumber, CustomerNumber, LastName AS Name,",
      AHotelList);
}

// Gives the same SQL as SelectWithHotelsChecked apart from the leading comment in the statement.
void TCustomerFX::SelectWithHotelsCheckedSortedByName(const String& AHotelList) {
  // Ordered by hotel number like the other: callers rely on that order.
  SelectHotelsChecked("SELECT HotelNumber, CustomerNumber, LastName AS Name,", AHotelList);
}

// Lists the customers on the CustomerLinkNumber side of links of the given type. FullName joins
// first and last name with a space, and null names count as empty.
void TCustomerFX::SelectLink(int aCustomerNumber, TCustomerLinkType aLinkType) {
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  SelectSQL().Add("/*" + ClassName() + ".SelectLink*/ SELECT Customer.CustomerNumber, " +
                  "(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + "
                  "CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName" +
                  " FROM dbo.Customer" + hint + "INNER JOIN dbo.CustomerLinks" + hint +
                  "ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber");
  WhereSQL().Clear();
  // A number of zero or less drops the owner filter, so every link of that type is listed.
  if (aCustomerNumber > 0) WhereSQL().Add("AND CustomerLinks.CustomerNumber=" + IntToStr(aCustomerNumber));
  WhereSQL().Add("AND CustomerLinks.LinkTypeNumber=" + IntToStr(static_cast<int>(aLinkType)));
  SetOrderBySQL("ORDER BY Customer.LastName");
}

// Builds a UNION of two halves over links of type 0: the first half gives the customers that n
// links to, the second the customers that link to n. Example: with n=42, a link 42→7 yields
// customer 7 with UPLINK 1, and a link 9→42 yields customer 9 with UPLINK 0. UNION also removes
// rows that appear in both halves.
void TCustomerFX::SelectLinkedCustomers(int aCustomerNumber) {
  const String n = IntToStr(aCustomerNumber);
  // Returns one half: columns, FROM, the given join, the type-0 filter, the key condition and the
  // deleted filter. n is captured by reference and lives until the method ends, after the last
  // call.
  auto select = [&n](const String& join, const String& key) {
    return std::vector<String>{
        "  CASE WHEN CustomerLinks.CustomerNumber = " + n + " THEN 1 ELSE 0 END UPLINK, ",
        "  RTRIM(LTRIM(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + "
        "CONVERT(VARCHAR, ISNULL(Customer.LastName, '')))) FullName, ",
        "  Customer.CustomerTypeNumber, ",
        "  Customer.CustomerNumber, ",
        "  Customer.Address1, ",
        "  Customer.ZipCodeOverWrite, ",
        "  Customer.CityOverWrite ",
        "FROM CustomerLinks WITH (NOLOCK) ",
        join,
        "WHERE CustomerLinks.LinkTypeNumber = 0 ",
        key,
        "  AND Customer.MarkAsDeleted = 0 "};
  };
  std::vector<String> lines{"SELECT "};
  for (const String& line :
       select("  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber ",
              "  AND CustomerLinks.CustomerNumber = " + n))
    lines.push_back(line);
  lines.push_back("UNION ");
  lines.push_back("SELECT ");
  for (const String& line :
       select("  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber ",
              "  AND CustomerLinks.CustomerLinkNumber = " + n))
    lines.push_back(line);
  String statement;
  // Joins the lines with CRLF into one string, which is then added to SelectSQL as a single line.
  for (size_t i = 0; i < lines.size(); ++i) statement += (i > 0 ? "\r\n" : "") + lines[i];
  SelectSQL().Clear();
  SelectSQL().Add(statement);
  SetOrderBySQL("ORDER BY Customer.CustomerNumber ");
}

// ISNULL maps a null hotel number to -1, so asking for -1 also matches customers that have no
// hotel number.
void TCustomerFX::SelectHotelNumberExists(int aHotelNumber) {
  SelectSQL().Clear();
  SelectSQL().Add("SELECT Customer.HotelNumber FROM dbo.Customer" + GetTableHintSQL());
  WhereSQL().Clear();
  WhereSQL().Add("AND IsNull(HotelNumber, -1) = " + IntToStr(aHotelNumber));
}

// Returns customers that aCustNo's customer-link rows point to (aCustNo on the CustomerNumber
// side), with an optional type filter.
void TCustomerFX::SelectCustomersLinkedToMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType) {
  SelectLinkedByFieldSet(aCustNo, clCustomerLink, false, aFieldSet, aCustType, {});
}

// Reverse direction: returns customers whose customer-link rows point to aCustNo.
void TCustomerFX::SelectCustomersLinkedToByMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType) {
  SelectLinkedByFieldSet(aCustNo, clCustomerLink, true, aFieldSet, aCustType, {});
}

void TCustomerFX::SelectMyContactPersons(int aCustNo, TCustomerFieldTypeSet aFieldSet,
                                         TCustomerSelectOptionSet aOptions) {
  // Returns the CustomerLinkNumber side of contact-person links owned by aCustNo, with no customer
  // type filter.
  SelectLinkedByFieldSet(aCustNo, clContactPerson, false, aFieldSet, ctNotDefined, aOptions);
}

void TCustomerFX::SelectCustomersWhereIAmContactPerson(int aCustNo, TCustomerFieldTypeSet aFieldSet) {
  // Returns customers that have aCustNo as a contact person, with no type filter and no options.
  SelectLinkedByFieldSet(aCustNo, clContactPerson, true, aFieldSet, ctNotDefined, {});
}

// Shared builder for the four link selects above; aReverse picks which link column is joined to
// Customer and which is matched against aCustNo.
void TCustomerFX::SelectLinkedByFieldSet(int aCustNo, TCustomerLinkType aLinkType, bool aReverse,
                                         TCustomerFieldTypeSet aFieldSet, TChosenType aCustType,
                                         TCustomerSelectOptionSet aOptions) {
  String columns;
  // cftAll takes every customer column plus the default mail address, and the other flags are then
  // ignored.
  if (aFieldSet.Contains(cftAll)) {
    columns = "Customer.*, MailAddresses.MailAddress ";
  } else {
    static const std::pair<TCustomerFieldType, const char*> kColumns[] = {
        {cftCustomerNumber, "Customer.CustomerNumber"},
        {cftPhoneNumber, "Customer.PhoneNumber"},
        {cftFaxNumber, "Customer.FaxNumber"},
        {cftEmail, "MailAddresses.MailAddress"},
        {cftFullName, "(LTRIM(IsNull(FirstName,'')+' '+IsNull(LastName,''))) AS FullName"},
        {cftFirstName, "Customer.FirstName"},
        {cftLastName, "Customer.LastName"},
        {cftCustomerType, "Customer.CustomerTypeNumber"},
        {cftTitle, "Customer.Title"},
        {cftCellPhoneNumber, "Customer.CellPhoneNumber"}};
    // Columns follow the order of kColumns, not the order of the set. Example: {cftLastName,
    // cftCustomerNumber} gives "Customer.CustomerNumber, Customer.LastName,MarkAsDeleted".
    for (const auto& [type, column] : kColumns) {
      if (!aFieldSet.Contains(type)) continue;
      if (!columns.empty()) columns += ", ";
      columns += column;
    }
    // MarkAsDeleted is added to every chosen column list, so callers can see deleted rows even
    // without csoExcludeDeleted.
    columns += ",MarkAsDeleted";
  }
  const String hint = GetTableHintSQL();
  TStringListFX& sql = SelectSQL();
  sql.Clear();
  sql.Add("SELECT " + columns + " FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ");
  sql.Add(" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND");
  sql.Add(kMailDefaultLine + IntToStr(static_cast<int>(maDefaultMail)));
  if (!aReverse) {
    // The following AND lines sit in SelectSQL after the JOIN, so they extend its ON clause; for
    // an inner join this filters the same as a where condition.
    sql.Add("  JOIN dbo.CustomerLinks" + hint + "ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber");
    if (aCustNo > 0) sql.Add("AND CustomerLinks.CustomerNumber=" + IntToStr(aCustNo));
  } else {
    sql.Add("  JOIN dbo.CustomerLinks" + hint + "ON CustomerLinks.CustomerNumber=Customer.CustomerNumber");
    if (aCustNo > 0) sql.Add("AND CustomerLinks.CustomerLinkNumber=" + IntToStr(aCustNo));
  }
  sql.Add("AND CustomerLinks.LinkTypeNumber=" + IntToStr(static_cast<int>(aLinkType)));
  // ctDummy and ctNotDefined both mean no customer type filter.
  if (aCustType != ctDummy && aCustType != ctNotDefined)
    sql.Add("AND Customer.CustomerTypeNumber=" + IntToStr(static_cast<int>(aCustType)));
  // Only with csoExcludeDeleted are deleted rows dropped; a null mark counts as not deleted.
  if (aOptions.Contains(csoExcludeDeleted)) sql.Add("AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
}

// Appends to SelectSQL and WhereSQL without clearing either, so it expects a query with no select
// text built yet.
void TCustomerFX::SelectForFollowupBox(int aFollowupNumber, int aCustomerNumber) {
  TStringListFX& sql = SelectSQL();
  sql.Add(
      "SELECT Customer.Customernumber, Customer.CustomerTypeNumber, "
      "RTRIM(LTRIM(ISNULL(Customer.FirstName, '') + ' '+ Customer.LastName)) AS FullName, ");
  sql.Add("  Customer.PhoneNumber, Customer.Address1, Customer.Address2, Customer.Address3, ");
  sql.Add("  RTRIM(LTRIM(Customer.ZipCodeOverwrite + ' '+ Customer.CityOverWrite)) AS PostBy, ");
  sql.Add("  Customer.PhoneNumber, MailAddresses.MailAddress EMail ");
  sql.Add("FROM Customer  WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ");
  sql.Add(" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND");
  sql.Add(kMailDefaultLine + IntToStr(static_cast<int>(maDefaultMail)));
  // A positive follow-up number wins, and the customer number is then ignored; when both are zero
  // or less, no row filter is added.
  if (aFollowupNumber > 0) {
    sql.Add(
        "  JOIN CustomerXTABFollowUP WITH (NOLOCK) on Customer.Customernumber = "
        "CustomerXTABFollowUP.Customernumber ");
    WhereSQL().Add("AND CustomerXTABFollowUP.FollowupNumber = " + IntToStr(aFollowupNumber));
  } else if (aCustomerNumber > 0) {
    WhereSQL().Add("AND Customer.CustomerNumber = " + IntToStr(aCustomerNumber));
  }
}

// The inner join gives one row per owned room, so a customer with three rooms appears three times.
void TCustomerFX::SelectOwnerCustomer(const String& ARoomNumbers, int aHotelNumber) {
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  SelectSQL().Add("SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer " + hint);
  SelectSQL().Add("INNER JOIN dbo.Rooms " + hint + " ON Rooms.CustomerNumber = Customer.CustomerNumber");
  WhereSQL().Clear();
  if (!ARoomNumbers.empty()) AddIntegerInLine("Rooms.Number", ARoomNumbers, false);
  // A negative hotel number lists every hotel, while 0 still filters on HotelNumber = 0.
  if (aHotelNumber >= 0) WhereSQL().Add("AND Rooms.HotelNumber = " + IntToStr(aHotelNumber));
  WhereSQL().Add("AND OwnerSettlementType > 0");
  SetOrderBySQL("ORDER BY Rooms.Number");
}

// An empty list adds no condition, so the count covers every customer whatever aNegate says.
void TCustomerFX::SelectCustomersByPersonelCount(const String& aPersonelNumbers, bool aNegate) {
  SelectSQL().Clear();
  SelectSQL().Add("Select count(CustomerNumber) as CustomerCount from dbo.Customer " + GetTableHintSQL());
  WhereSQL().Clear();
  if (!aPersonelNumbers.empty()) AddIntegerInLine("SalesManNumber", aPersonelNumbers, aNegate);
}

// Selects only the bonus payment column; the row is chosen by the customer number that
// GetBonusPaymentNumber sets in Properties.
void TCustomerFX::SelectBonusPayment() {
  SelectSQL().Clear();
  SelectSQL().Add("Select " + MirvanoDef->Customer()->BonusPaymentNumber() + " FROM " +
                  MirvanoDef->Customer()->TableName() + GetTableHintSQL());
}

// The SQL text must be created before it is prepared; GetBonusPaymentNumber then reopens the
// prepared statement with new customer numbers.
void TCustomerFX::SelectPrepared() {
  CreateSQL();
  PrepareStatement();
}

// ---- on the query ---------------------------------------------------------------------

bool TCustomerFX::LocateHotel(int aHotelNumber) {
  // Returns false without locating when there is no client dataset or it is closed; a successful
  // Locate moves the client's cursor to the hotel row.
  if (!HasClient() || !Client()->Active()) return false;
  return Client()->Locate("HotelNumber", Variant(aHotelNumber));
}

bool TCustomerFX::LocateByHotelCustomerNumber(int AHotelCustomerNumber) {
  // Works on the active dataset rather than the client, and returns false when nothing is active.
  if (!CurrentActive()) return false;
  return ActiveDataset().Locate("CustomerNumber", Variant(AHotelCustomerNumber));
}

// TOP 1 returns at most one row, even when several customers share the hotel number.
void TCustomerFX::OpenHotel(int aHotelNumber) {
  Close();
  SelectSQL().Clear();
  SelectSQL().Add("SELECT TOP 1 CustomerNumber, LastName, HotelNumber from dbo.Customer" + GetTableHintSQL() +
                  " WHERE HotelNumber = " + IntToStr(aHotelNumber));
  Open();
  // When nothing is found the query is closed and the properties are set to customer number -1 and
  // an empty last name, so later reads give those values.
  if (IsEmpty()) {
    Close();
    Properties()->SetCustomerNumber(-1);
    Properties()->SetLASTNAME(String());
  }
}

// A non-zero ASwitchFirstLastAttentionName swaps the name order, in both directions.
String TCustomerFX::GetFullName(int ASwitchFirstLastAttentionName) {
  const String lastName = Properties()->LASTNAME();
  const int type = Properties()->CustomerTypeNumber();
  // Only guests and contact persons with a positive customer number get a composed name; everyone
  // else gets the last name as stored.
  if (Properties()->CustomerNumber() < 1 || (type != ctGuest && type != ctContactPerson)) return lastName;
  const String firstName = Properties()->FIRSTNAME();
  // Without a first name, a last name holding a comma is turned around: with the switch set, "Doe,
  // Jane" becomes "Jane Doe" (Pos is 1-based, so the comma sits at index 4 and Copy from 5 takes "
  // Jane").
  if (firstName.empty()) {
    const int comma = Pos(",", lastName);
    if (ASwitchFirstLastAttentionName != 0 && comma > 0)
      return Trim(Copy(lastName, comma + 1)) + " " + Trim(Copy(lastName, 1, comma - 1));
    return lastName;
  }
  // With a first name, the switch gives "Doe, Jane", and otherwise "Jane Doe".
  if (ASwitchFirstLastAttentionName != 0) return lastName + ", " + firstName;
  return firstName + " " + lastName;
}

// Lookup reads the value without moving the client's cursor; a null or empty result gives -1.
int TCustomerFX::HotelNumberByCustomerNumber(int AHotelCustomerNumber) {
  const Variant v = Client()->Lookup("CustomerNumber", Variant(AHotelCustomerNumber), "HotelNumber");
  if (v.IsNull() || v.IsEmpty()) return -1;
  return v.AsInteger();
}

// Moves the cursor to the first row and leaves it at Eof; values are joined without quoting, so
// rows 3 and 5 give "3,5", and an empty dataset gives an empty string.
String TCustomerFX::GetAllAsCSV(const String& AFieldName) {
  TDataSet& ds = ActiveDataset();
  String result;
  bool first = true;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    if (!first) result += ",";
    result += ds.FieldByName(AFieldName).AsString();
    first = false;
  }
  return result;
}

// ---- shared hotels ----------------------------------------------------------------------

TCustomerFX* TCustomerFX::SharedHotels() {
  // The setup lambda restricts the shared query to hotel rows through SelectHotelsOnly.
  return SharedInstance(gSharedHotelsInstance, StaticClassName() + String(".SharedHotels"),
                        [](TCustomerFX& c) { c.SelectHotelsOnly(); });
}

void TCustomerFX::ResetSharedHotels() {
  TCustomerFX* instance = gSharedHotelsInstance;
  if (instance == nullptr) return;
  // The pointer is cleared before deletion, so the destructor finds nothing to clear and a later
  // SharedHotels call never gets this freed object.
  gSharedHotelsInstance = nullptr;
  // The registration goes with the instance: the pool must never hand out
  // a freed query.
  UnregisterComponent(instance);
  delete instance;
}

namespace {

// Locates AKeyField = AValue in the shared hotels and reads AResultField.
bool FromSharedHotels(const String& AKeyField, int AValue, const String& AResultField, int& AResult) {
  // Locate moves the cursor of the one shared client, so every caller of these lookups shares that
  // cursor position; AResult is -1 on a miss.
  TBasicClient* client = TCustomerFX::SharedHotels()->Client();
  if (client->Locate(AKeyField, Variant(AValue))) {
    AResult = client->FieldByName(AResultField).AsInteger();
    return true;
  }
  AResult = -1;
  return false;
}

}  // namespace

bool TCustomerFX::GetCustomerNumberFromHotelNumber(int aHotelNumber, int& CustomerNumber) {
  return FromSharedHotels("HotelNumber", aHotelNumber, "CustomerNumber", CustomerNumber);
}

bool TCustomerFX::GetHotelNumberFromCustomerNumber(int ACustomerHotelNumber, int& HotelNumber) {
  return FromSharedHotels("CustomerNumber", ACustomerHotelNumber, "HotelNumber", HotelNumber);
}

bool TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(int aHotelNumber, int& LocalGiftTokenNumber) {
  return FromSharedHotels("HotelNumber", aHotelNumber, MirvanoDef->Customer()->GlobalGiftTokenHotelId(),
                          LocalGiftTokenNumber);
}

bool TCustomerFX::GetDIBSHotelIDFromHotelNumber(int aHotelNumber, int& ADIBSHotelID) {
  return FromSharedHotels("HotelNumber", aHotelNumber, MirvanoDef->Customer()->DIBSHotelID(), ADIBSHotelID);
}

// Hotel numbers without a matching hotel customer are skipped, so the output keeps input order but
// can be shorter: "3,5" where only 5 is a hotel gives just that hotel's customer number.
String TCustomerFX::GetCustomerNumbersFromHotelNumbers(const String& AHotelNumbers) {
  String result;
  for (const String& item : SplitCSV(AHotelNumbers)) {
    int customerNumber = -1;
    // The same skip rule applies in both directions, here and in
    // GetHotelNumbersFromCustomerNumbers.
    if (!GetCustomerNumberFromHotelNumber(StrToInt(item), customerNumber)) continue;
    if (!result.empty()) result += ",";
    result += IntToStr(customerNumber);
  }
  return result;
}

String TCustomerFX::GetHotelNumbersFromCustomerNumbers(const String& ACustomerHotelNumberCSV) {
  String result;
  for (const String& item : SplitCSV(ACustomerHotelNumberCSV)) {
    int hotelNumber = -1;
    if (!GetHotelNumberFromCustomerNumber(StrToInt(item), hotelNumber)) continue;
    if (!result.empty()) result += ",";
    result += IntToStr(hotelNumber);
  }
  return result;
}

// Returns a new in-memory dataset with one row per shared hotel; the caller owns it, through
// AOwner if one is given.
TClientDataSet* TCustomerFX::CreateCheckedHotelDataset(TComponent* AOwner, const String& AHotelList) {
  TCustomerDef* def = MirvanoDef->Customer();
  // The Name field takes the size of LASTNAME's definition, so copied names fit.
  const int nameSize = def->Items(def->Exist(def->LASTNAME()))->FieldSize;
  auto* ds = new TClientDataSet(AOwner);
  try {
    ds->FieldDefs().Add("HotelNumber", ftInteger);
    ds->FieldDefs().Add("CustomerNumber", ftInteger);
    ds->FieldDefs().Add("Name", ftString, nameSize);
    ds->FieldDefs().Add("Checked", ftInteger);
    ds->CreateDataSet();
    // Open only runs if CreateDataSet left the dataset closed.
    if (!ds->Active()) ds->Open();
    // Commas around the list make the match exact: hotel 1 searches ",1," in ",11,2," and is not
    // found, while hotel 2 finds ",2,". The loop leaves the shared hotels' cursor at Eof.
    const String list = "," + AHotelList + ",";
    TBasicClient* hotels = SharedHotels()->Client();
    for (hotels->First(); !hotels->Eof(); hotels->Next()) {
      const int hotelNumber = hotels->FieldByName("HotelNumber").AsInteger();
      ds->Append();
      ds->FieldByName("HotelNumber").SetAsInteger(hotelNumber);
      ds->FieldByName("CustomerNumber").SetAsInteger(hotels->FieldByName("CustomerNumber").AsInteger());
      ds->FieldByName("Name").SetAsString(hotels->FieldByName(def->LASTNAME()).AsString());
      ds->FieldByName("Checked").SetAsInteger(Pos("," + IntToStr(hotelNumber) + ",", list) > 0 ? 1 : 0);
      ds->Post();
    }
  } catch (...) {
    delete ds;
    throw;
  }
  return ds;
}

// ---- class-level lookups -----------------------------------------------------------------

TChosenTypeSet TCustomerFX::CSV2CustomerTypeSet(const String& ACSVStr) {
  // Tests each decimal digit anywhere in the text, not each item: "1,12" yields types 1 and 2, and
  // "10" yields 1 and 0.
  TChosenTypeSet result;
  for (int digit = 0; digit <= 9; ++digit)
    if (ACSVStr.find(static_cast<char>('0' + digit)) != String::npos) result.Include(static_cast<TChosenType>(digit));
  return result;
}

// Trim removes the leading space left by an empty first name. With aExtended, 42 and "First Last"
// give "42: First Last"; on a miss the output string is cleared.
bool TCustomerFX::GetCustomerFullName(int aCustomerNumber, String& AFullName, bool aExtended) {
  auto q = OpenedByKey(aCustomerNumber);
  if (q->IsEmpty()) {
    AFullName.clear();
    return false;
  }
  const String name = Trim(q->Properties()->FIRSTNAME() + " " + q->Properties()->LASTNAME());
  AFullName = aExtended ? IntToStr(aCustomerNumber) + ": " + name : name;
  return true;
}

// Trim only touches the ends, so the number follows the last name with no space: "First Last(42)".
String TCustomerFX::GetCustomerRoomOwnerInfo(int aCustomerNumber) {
  auto q = OpenedByKey(aCustomerNumber);
  if (q->IsEmpty()) return String();
  return Trim(q->Properties()->FIRSTNAME() + " " + q->Properties()->LASTNAME() + "(" +
              IntToStr(aCustomerNumber) + ")");
}

// Numbers of zero or less are answered without a query.
bool TCustomerFX::Exists(int aCustomerNumber) {
  if (aCustomerNumber <= 0) return false;
  return !OpenedByKey(aCustomerNumber)->IsEmpty();
}

// Both the customer number and a mark-as-deleted value of 1 are set before Open, so a row comes
// back only for that customer with the mark at 1.
bool TCustomerFX::IsCustomerMarkedAsDeleted(int aCustomerNumber) {
  if (aCustomerNumber <= 0) return false;
  auto q = Temporary();
  q->Properties()->SetCustomerNumber(aCustomerNumber);
  q->Properties()->SetMARKASDELETED(1);
  q->Open();
  return !q->IsEmpty();
}

// Runs under the caller's state. Edit comes before the flag is set, so ExecSQL writes it as a
// change to the existing row.
void TCustomerFX::AlterStatus(TXState* aState, int aCustomerNumber, int aValue) {
  TCustomerFX q(nullptr, aState);
  q.Properties()->SetCustomerNumber(aCustomerNumber);
  q.Edit();
  q.Properties()->SetMARKASDELETED(aValue);
  q.ExecSQL(false, true);
}

bool TCustomerFX::HotelNumberExists(int aHotelNumber) {
  auto q = Temporary();
  q->SelectHotelNumberExists(aHotelNumber);
  q->Open();
  return !q->IsEmpty();
}

// Opens a one-row count query; an empty list counts every customer.
int TCustomerFX::CustomersByPersonelCount(const String& aPersonelNumbers, bool aNegate) {
  auto q = Temporary();
  q->SelectCustomersByPersonelCount(aPersonelNumbers, aNegate);
  q->Open();
  return q->FieldByName("CustomerCount").AsInteger();
}

// Both numbers are formatted in with %d, so only integers reach the SQL text.
TCustomerPhoneNumbers TCustomerFX::GetReservationAddressPhoneNumber(int ReferenceNumber, int GuestNumber) {
  TExtQuery q(nullptr);
  q.SQL().SetText(Format(
      "SELECT ReservationAddress.Cell, ReservationAddress.Phone FROM Reservations WITH (NOLOCK) INNER JOIN "
      "ReservationAddressXTab WITH (NOLOCK) ON (Reservations.ReferenceNumber = "
      "ReservationAddressXTab.ReferenceNumber) AND (Reservations.GuestNumber = ReservationAddressXTab.GuestNumber) "
      "INNER JOIN ReservationAddress WITH (NOLOCK) ON ReservationAddress.AddressNumber = "
      "ReservationAddressXTab.AddressNumber WHERE (Reservations.ReferenceNumber = %d) AND "
      "(Reservations.GuestNumber = %d) AND (ReservationAddressXTab.AddressTypeNumber = 1)",
      {ReferenceNumber, GuestNumber}));
  q.Open();
  TCustomerPhoneNumbers result;
  // With no matching address, both fields keep their default values.
  if (!q.IsEmpty()) {
    result.Phone = q.FieldByName("Phone").AsString();
    result.Cell = q.FieldByName("Cell").AsString();
  }
  return result;
}

// A missing customer gives false; otherwise InvoiceFee must be exactly 1.
bool TCustomerFX::InvoiceFeeOn(int aCustomerNumber) {
  auto q = OpenedByKey(aCustomerNumber);
  return !q->IsEmpty() && q->Properties()->InvoiceFee() == 1;
}

// Loads every hotel row under the caller's state, clears its hotel number, and clears LocalHotel
// only where it is set.
void TCustomerFX::ResetAllHotels(TXState* aState) {
  TCustomerFX q(nullptr, aState);
  q.SelectHotelsOnly();
  TBasicClient* client = q.Client();
  client->Open();
  const String hotelNumber = MirvanoDef->Customer()->HotelNumber();
  const String localHotel = MirvanoDef->Customer()->LocalHotel();
  client->First();
  while (!client->Eof()) {
    client->Edit();
    client->FieldByName(hotelNumber).Clear();
    // After both clears, a later SelectHotelsOnly query returns none of these rows.
    if (client->FieldByName(localHotel).AsBoolean()) client->FieldByName(localHotel).Clear();
    client->Next();
  }
  // The loop only changes the client's rows; ApplyUpdates afterwards writes them back.
  client->ApplyUpdates(0);
}

// Clears the list first, then adds one item per hotel with text "first, last" and the hotel number
// carried in the object pointer; an empty result leaves the list empty.
void TCustomerFX::HotelsOnlyAsStrings(TStrings* HotelList) {
  HotelList->Clear();
  auto q = Temporary();
  q->SelectHotelsOnly();
  q->Open();
  for (; !q->Eof(); q->Next())
    HotelList->AddObject(q->Properties()->FIRSTNAME() + ", " + q->Properties()->LASTNAME(),
                         IntegerAsObject(q->Properties()->HotelNumber()));
}

// The first call builds, filters and prepares one query and keeps it in gBonusPaymentQuery. Later
// calls close it, set the new number and reopen the same prepared statement.
int TCustomerFX::GetBonusPaymentNumber(int aCustomerNumber, int /*aHotelNumber*/) {
  if (gBonusPaymentQuery != nullptr) {
    gBonusPaymentQuery->Close();
  } else {
    // The unique_ptr frees the new query if setup throws; release hands it to the file pointer
    // only once it is prepared.
    auto q = std::make_unique<TCustomerFX>(nullptr);
    q->SelectBonusPayment();
    q->Properties()->SetCustomerNumber(aCustomerNumber);
    q->SelectPrepared();
    gBonusPaymentQuery = q.release();
  }
  gBonusPaymentQuery->Properties()->SetCustomerNumber(aCustomerNumber);
  gBonusPaymentQuery->Open();
  // Returns 0 for an unknown customer or when the result lacks the bonus column.
  if (gBonusPaymentQuery->IsEmpty()) return 0;
  if (!gBonusPaymentQuery->FieldExist(MirvanoDef->Customer()->BonusPaymentNumber())) return 0;
  return gBonusPaymentQuery->Properties()->BonusPaymentNumber();
}

// Filters on the local-hotel flag and uses the first row; first and last names are joined with no
// separator.
String TCustomerFX::GetLocalHotelName() {
  auto q = Temporary();
  q->Properties()->SetLocalHotel(true);
  q->Open();
  if (q->IsEmpty()) return String();
  return Trim(q->Properties()->FIRSTNAME() + q->Properties()->LASTNAME());
}

// The last name is bound as a parameter, not pasted into the SQL. Returns 0 when nothing matches,
// and the first row's number when several do.
int TCustomerFX::GetHotelNumberFromLastName(const String& ALastName) {
  TExtSQLQuery q(nullptr);
  q.SQL().Add("SELECT HotelNumber");
  q.SQL().Add("FROM Customer WITH (NOLOCK)");
  q.SQL().Add("WHERE LastName = :pLastName");
  q.SQL().Add("AND CustomerTypeNumber = 7");
  // Binding by name requires the ":pLastName" marker added above.
  q.ParamByName("pLastName").SetAsString(ALastName);
  q.Open();
  return q.IsEmpty() ? 0 : q.FieldByName("HotelNumber").AsInteger();
}

// Counts the customer's attachments in one file group.
bool TCustomerFX::CustomerHasSignatureFile(int aCustomerNumber) {
  TExtSQLQuery q(nullptr);
  q.SQL().Add("SELECT COUNT(*)");
  q.SQL().Add("FROM Attachment WITH (NOLOCK)");
  q.SQL().Add(
      "INNER JOIN CustomerAttachmentXTab WITH (NOLOCK) ON Attachment.AttachmentNumber = "
      "CustomerAttachmentXTab.AttachmentNumber");
  q.SQL().Add("WHERE CustomerAttachmentXTab.CustomerNumber = :pCustomerNumber");
  q.SQL().Add("  AND Attachment.FileGroup = :pFileGroup");
  q.ParamByName("pCustomerNumber").SetAsInteger(aCustomerNumber);
  q.ParamByName("pFileGroup").SetAsInteger(7);  // signature files
  q.Open();
  // COUNT(*) returns one row even for no matches; the IsEmpty check only guards reading Fields(0).
  return !q.IsEmpty() && q.Fields(0).AsInteger() > 0;
}

// ccnHotelNumber selects by hotel number, and any other value by customer number. A missing
// customer gives clActiveCaption; otherwise the stored colour setting is cast to TColor.
TColor TCustomerFX::CustomerColor(int ANumber, TCustomerColorNumber ACustomerColorNumber) {
  auto q = Temporary();
  if (ACustomerColorNumber == ccnHotelNumber)
    q->Properties()->SetHotelNumber(ANumber);
  else
    q->Properties()->SetCustomerNumber(ANumber);
  q->Open();
  if (q->IsEmpty()) return clActiveCaption;
  return static_cast<TColor>(q->Properties()->ColourSetting());
}

// Reads the three result columns by name from the current row of a delete procedure's dataset;
// both delete methods use it.
void TCustomerFX::ReadDeleteInfo(TDataSet& ADataSet, TDeleteInfo& AInfo) {
  AInfo.Deleted = ADataSet.FieldByName("Deleted").AsInteger();
  AInfo.TotalRowsAffected = ADataSet.FieldByName("TotalRowsAffected").AsInteger();
  AInfo.TimeSpent = ADataSet.FieldByName("TimeSpent").AsDateTime();
}

void TCustomerFX::CopyAttachments(TXState* aState, int aBaseCustomer, int aTargetCustomer) {
  // ExecProc is used because this procedure's result is not read.
  TExtStoredProc sp(nullptr, "CopyAttachments", aState, true);
  sp.ParamByName("@OldCustomerNumber").SetAsInteger(aBaseCustomer);
  sp.ParamByName("@NewCustomerNumber").SetAsInteger(aTargetCustomer);
  sp.ExecProc();
}

// Open rather than ExecProc, because the procedure's result row is read through ReadDeleteInfo.
TDeleteInfo TCustomerFX::DeleteOldCustomers(TXState* aState, TProgramPart DeletedBy) {
  TDeleteInfo result;
  TExtStoredProc sp(nullptr, "DeleteOldCustomers", aState, true);
  sp.ParamByName("@DeletedFrom").SetAsInteger(static_cast<int>(DeletedBy));
  sp.Open();
  ReadDeleteInfo(sp, result);
  return result;
}

// Runs the procedure only when it exists in the database; otherwise the result keeps its default
// values.
TDeleteInfo TCustomerFX::DeleteInvalidCustomers(TXState* aState) {
  TDeleteInfo result;
  TXState* state = aState;
  // Without a caller state, one is obtained here and dropped here on every path; a caller's state
  // is never dropped.
  const bool ownState = aState == nullptr;
  if (ownState) state = TXState::Get("TCustomerFX.DeleteInvalidCustomers", nullptr, true, false);
  bool success = false;
  try {
    if (TStoredProcCL::StoredProcExists(state, "DeleteInvalidCustomers")) {
      TExtStoredProc sp(nullptr, "DeleteInvalidCustomers", state, true);
      sp.Open();
      ReadDeleteInfo(sp, result);
      success = true;
    }
  } catch (...) {
    if (ownState) TXState::Drop(state, false, false);
    throw;
  }
  // Drop gets true only when the procedure existed and ran; the exception path above always passes
  // false and rethrows.
  if (ownState) TXState::Drop(state, success, false);
  return result;
}

// Any exception, and any type number outside ctDummy..ctNotDefined, yields ctNotDefined.
TChosenType TCustomerFX::GetChosenType(int ANumber) {
  try {
    auto q = OpenedByKey(ANumber);
    const int type = q->Properties()->CustomerTypeNumber();
    // The range check means only values inside the enum's span are cast to TChosenType.
    if (type < ctDummy || type > ctNotDefined) return ctNotDefined;
    return static_cast<TChosenType>(type);
  } catch (...) {
    return ctNotDefined;
  }
}

bool TCustomerFX::GetPDFConversion(int ANumber) { return OpenedByKey(ANumber)->Properties()->PDFConversion(); }

// A missing customer gives false; otherwise a change is allowed for non-hotel customers (hotel
// number 0 or less), or for any customer under a master login.
bool TCustomerFX::AllowChangeOfStatus(int ANumber, bool IsMasterLogin) {
  auto q = OpenedByKey(ANumber);
  if (q->IsEmpty()) return false;
  return q->Properties()->HotelNumber() <= 0 || IsMasterLogin;
}

// Lists customers other than aID that have aValue1 as member card number, then those with aValue2
// when given. Returns null when none match; otherwise the caller owns the list.
TStringList* TCustomerFX::GetMemberCardSiblings(int aID, const String& aValue1, const String& aValue2) {
  std::unique_ptr<TStringList> result;
  auto q = Temporary();
  auto addRows = [&] {
    for (; !q->Eof(); q->Next()) {
      const int number = q->Properties()->CustomerNumber();
      // The customer itself is skipped, and the list is only created once a sibling is found.
      if (number == aID) continue;
      if (!result) result = std::make_unique<TStringList>();
      result->Add(LoadResString(CustomerFX::rsCustomer) + " " + IntToStr(number) + ", " +
                  Trim(q->Properties()->FIRSTNAME() + " " + q->Properties()->LASTNAME()));
    }
  };
  q->Properties()->SetMemberCardNumber(aValue1);
  q->Open();
  addRows();
  if (!aValue2.empty()) {
    q->Close();
    q->Properties()->SetMemberCardNumber(aValue2);
    q->Open();
    addRows();
  }
  q->Close();
  // Releasing hands ownership to the caller; the null case passes through unchanged.
  return result.release();
}

// Returns the sum of two counts over type-0 links to non-deleted customers, links from the number
// plus links to it: 2 outgoing and 1 incoming give 3, and a customer linked both ways counts
// twice.
int TCustomerFX::LinkNumber(int aCustomerNumber) {
  const String n = IntToStr(aCustomerNumber);
  auto q = Temporary();
  TStringListFX& sql = q->SelectSQL();
  // Line breaks come from the spaces inside each line; the two subqueries are summed and read back
  // as the single column NUMBER.
  for (const String& line : {String("SELECT "), String(" (SELECT COUNT (*) "),
                             String("  FROM CustomerLinks WITH (NOLOCK) "),
                             String("    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = "
                                    "CustomerLinks.CustomerLinkNumber "),
                             String("  WHERE CustomerLinks.LinkTypeNumber = 0 "),
                             "    AND CustomerLinks.CustomerNumber = " + n,
                             String("    AND Customer.MarkAsDeleted = 0) + "), String(" (SELECT COUNT (*) "),
                             String("  FROM CustomerLinks WITH (NOLOCK) "),
                             String("    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = "
                                    "CustomerLinks.CustomerNumber "),
                             String("  WHERE CustomerLinks.LinkTypeNumber = 0 "),
                             "    AND CustomerLinks.CustomerLinkNumber = " + n,
                             String("    AND Customer.MarkAsDeleted = 0) NUMBER ")})
    sql.Add(line);
  q->Open();
  return q->Fields(0).AsInteger();
}

int TCustomerFX::GetCompanyLinkNumber(int aCustomerNumber) {
  return OpenedByKey(aCustomerNumber)->Properties()->CompanyLinkNumber();
}

// Sets the named field and the customer type as filters on a temporary query and opens its client.
// Returns the first row's customer number, or -1 when nothing matches.
int TCustomerFX::CustomerNumberByCriterion(const String& AField, const String& AValue, TChosenType ACustomerType) {
  auto q = Temporary();
  q->SetAsString(AField, AValue);
  q->Properties()->SetCustomerTypeNumber(static_cast<int>(ACustomerType));
  q->Client()->Open();
  if (q->Client()->IsEmpty()) return -1;
  q->Client()->First();
  return q->Client()->FieldByName(MirvanoDef->Customer()->CustomerNumber()).AsInteger();
}

// The CVR and phone variants trim their input; the member card variant passes the number as given.
int TCustomerFX::GetCustomerNumberFromCVRNumber(const String& ACVRNumber, TChosenType ACustomerType) {
  return CustomerNumberByCriterion(MirvanoDef->Customer()->COMPANYNUMBER(), Trim(ACVRNumber), ACustomerType);
}

int TCustomerFX::GetCustomerNumberFromPhoneNumber(const String& APhonenumber, TChosenType ACustomerType) {
  return CustomerNumberByCriterion(MirvanoDef->Customer()->PHONENUMBER(), Trim(APhonenumber), ACustomerType);
}

int TCustomerFX::GetCustomerNumberFromMemberCardNumber(const String& ANumber, TChosenType ACustomerType) {
  return CustomerNumberByCriterion(MirvanoDef->Customer()->MemberCardNumber(), ANumber, ACustomerType);
}

void TCustomerFX::GetSegmentAndPOS(int aCustomerNumber, int& ASegment, int& APOS) {
  auto q = OpenedByKey(aCustomerNumber);
  ASegment = q->Properties()->SegmentNumber();
  APOS = q->Properties()->PointOfSaleNumber();
}

// Returns the last name of the first customer with that hotel number, or an empty string when
// there is none.
String TCustomerFX::GetHotelNameFromHotelNumber(int AHotelNumber) {
  auto q = Temporary();
  q->Properties()->SetHotelNumber(AHotelNumber);
  q->Client()->Open();
  if (q->Client()->IsEmpty()) return String();
  q->Client()->First();
  return q->Client()->FieldByName(MirvanoDef->Customer()->LASTNAME()).AsString();
}

// ---- unit ---------------------------------------------------------------------------------

namespace CustomerFX {

// Both file pointers start empty when the unit loads.
void TUnitController::Initialization() {
  gSharedHotelsInstance = nullptr;
  gBonusPaymentQuery = nullptr;
}

// Only the bonus query is deleted here; the shared hotels instance is left to the pool.
void TUnitController::Finalization() {
  delete gBonusPaymentQuery;
  gBonusPaymentQuery = nullptr;
}

}  // namespace CustomerFX

}  // namespace mirvano
