/*
 * Provides department data access built on TBaseDepartmentsFX. It composes SELECT and WHERE text
 * for several department views, re-applies a hotel-number restriction each time the dataset opens,
 * and reads department numbers. Those are single characters whose order comes from
 * DepartmentChars. A lazily made clone cursor is used for filtered counting, renumbering and
 * finding the next free department number. Class-level helpers look up values on two process-wide
 * instances: a pooled one that holds only active departments and one that also holds disabled
 * departments. Other helpers run short parameterized queries. Initialization and Finalization
 * manage the two instance pointers.
 */
#include "entities/DepartmentFX.h"

#include <algorithm>
#include <memory>

#include "data/MirvanoFX.h"
#include "data/PoolableComponent.h"
#include "foundation/Poolable.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace {

// Returned by Shared; Finalization only clears this pointer and leaves deletion to the pool.
TDepartmentFX* gSharedDepartmentsInstance = nullptr;   // owned by the pool object
// Returned by SharedInclDisabled, created on first use and deleted in Finalization.
TDepartmentFX* gSharedInclDisabledInstance = nullptr;  // owned by the unit

const char* const RangeErrorText = "Range check error";
// The condition that HotelNumbers sets at an opening.
const char* const HotelNumbersCondition = "AND Departments.HotelNumber IN (%s)";

// The items of a comma-separated list as the string lists read comma text.
std::vector<String> CommaItems(const String& AText) {
  // Relies on the string list's comma-text rules, so quoting and spaces are handled as that class
  // handles them.
  TStringList list;
  list.SetCommaText(AText);
  std::vector<String> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

// The position 1..35 of a character in DepartmentChars; 0 when it is none.
int DepartmentCharPos(char32_t C) {
  // Linear scan over the DepartmentChars characters; the 1-based result lets 0 mean "not a
  // department character".
  for (int i = 0; i < DepartmentCharCount; ++i)
    if (static_cast<char32_t>(DepartmentChars[i]) == C) return i + 1;
  return 0;
}

// CharAt is 1-based; an empty text yields U'\0', which callers treat as "no department number".
char32_t FirstChar(const String& AText) { return AText.empty() ? U'\0' : CharAt(AText, 1); }

}  // namespace

// Names the instance after its class and registers "pHotelNumber" as a bound parameter name.
TDepartmentFX::TDepartmentFX(TComponent* AOwner, TXState* AState) : TBaseDepartmentsFX(AOwner, AState) {
  NameAfterClass();
  SetBoundParamNames("pHotelNumber", 1);
}

// The clone is owned here, as Clone releases it from its unique_ptr into FClone.
TDepartmentFX::~TDepartmentFX() {
  delete FClone;
  FClone = nullptr;
}

// ---- select builders ------------------------------------------------------------

void TDepartmentFX::SelectOnlyActive() { WhereSQL().Add("AND IsNull(Departments.MarkAsDeleted, 0) = 0"); }

// The value "-1" skips the hotel filter and sorts by hotel and then by department number. Any
// other non-empty list adds one OR term per item and sorts by department number only. Each item
// passes through StrToIntDef, so "2,x" becomes "Departments.HotelNumber =2 OR
// Departments.HotelNumber =-1". The SELECT's Checked column is always 0.
void TDepartmentFX::SelectWithHotels(const String& AhotelNumberList, bool AOnlyActive) {
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  SelectSQL().Add(
      "SELECT CAST(0 AS BIT) AS Checked, Departments.*, CustomerNumber, Customer.LastName AS HotelName FROM "
      "Departments" +
      hint);
  SelectSQL().Add("  LEFT JOIN Customer" + hint + " ON Departments.HotelNumber = Customer.HotelNumber");
  // Discards earlier WHERE conditions so that only the ones added below apply.
  ClearWhereSQL();
  if (AOnlyActive) {
    SelectOnlyActive();
    WhereSQL().Add("AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
  }
  if (!AhotelNumberList.empty() && AhotelNumberList != "-1") {
    const std::vector<String> items = CommaItems(AhotelNumberList);
    WhereSQL().Add(" AND (");
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) WhereSQL().Add(" OR ");
      WhereSQL().Add("Departments.HotelNumber =" + IntToStr(StrToIntDef(items[i], -1)));
    }
    WhereSQL().Add(")");
  }
  // Added in every case, so departments appear only for customers with a positive hotel number or
  // a local hotel flag.
  WhereSQL().Add("AND (Customer.HotelNumber>0 OR Customer.LocalHotel=1)");
  const bool byHotel = AhotelNumberList == "-1";
  TableDef()->Item(MirvanoDef->Departments()->HotelNumber())->SortNumber = byHotel ? 1 : 0;
  TableDef()->Item(MirvanoDef->Departments()->DepartmentNumber())->SortNumber = byHotel ? 2 : 1;
  // The sort numbers and the changed SELECT take effect only after the SQL is marked changed.
  MarkSqlChanged();
}

// TOP 1 combined with the descending order gives the row with the highest department number.
void TDepartmentFX::SelectLast() {
  SelectSQL().Clear();
  SelectSQL().Add("SELECT TOP 1 * FROM " + TableDef()->TableName() + GetTableHintSQL());
  SetOrderBySQL("ORDER BY Departments.DepartmentNumber DESC");
}

// The leading SQL comment labels the statement; the column list has only the key, name and hotel
// number.
void TDepartmentFX::SelectLoginDepartments() {
  SelectSQL().Clear();
  SelectSQL().Add("/*TDepartmentFX.SelectLoginDepartments*/");
  SelectSQL().Add("SELECT PK_Department, Name, HotelNumber FROM Departments" + GetTableHintSQL());
  SelectOnlyActive();
}

void TDepartmentFX::SelectUserRelated(int AUserNumber) {
  SelectSQL().Clear();
  SelectSQL().Add("SELECT * FROM Departments" + GetTableHintSQL());
  SelectSQL().Add(
      "INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON Departments.PK_Department = "
      "PersonelDepartmentsXTab.FK_Department");
  SelectSQL().Add("AND PersonelDepartmentsXTab.UserIDNumber = " + IntToStr(AUserNumber));
}

// Adds to the existing WHERE text instead of clearing it, so it narrows whatever selection is
// already set up.
void TDepartmentFX::SelectWithUserIdNumber(int APK_UserIdNumber) {
  WhereSQL().Add("AND PK_Department IN (SELECT FK_Department FROM PersonelDepartmentsXtab WITH (NOLOCK) WHERE UserIdNumber=" +
                 IntToStr(APK_UserIdNumber) + ")");
}

// Also appends, like SelectWithUserIdNumber; only links of Type 1 in the cross table count.
void TDepartmentFX::SelectWithWareDepartments(int AWareNumber) {
  WhereSQL().Add(
      "AND PK_Department IN (SELECT FK_Department FROM WareDepartmentsXtab WITH (NOLOCK) WHERE Type = 1 AND "
      "WareNumber=" +
      IntToStr(AWareNumber) + ")");
}

// The hotel list goes through BindIntegers instead of being placed in the text directly. The join
// keeps only customers that are not deleted and have CustomerTypeNumber 7.
void TDepartmentFX::SelectWithChecked(const String& AHotelCSV) {
  const String hotels = BindIntegers(AHotelCSV);
  SelectSQL().Clear();
  SelectSQL().Add(
      "/*TWareGroupsDepartmentsXtabFX.SelectForDepartmentSelect*/SELECT CAST(0 AS Bit) AS Selected, PK_Department,");
  SelectSQL().Add("DepartmentNumber, Name, Customer.LastName AS HotelName");
  SelectSQL().Add("FROM Departments WITH (NOLOCK)");
  SelectSQL().Add("INNER JOIN Customer WITH (NOLOCK) ON Customer.HotelNumber = Departments.HotelNumber");
  SelectSQL().Add("  AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
  SelectSQL().Add("  AND Customer.CustomerTypeNUmber = 7");
  ClearWhereSQL();
  WhereSQL().Add("AND Departments.HotelNumber IN (" + hotels + ")");
}

void TDepartmentFX::OrderByDepartmentNumber(bool Value) {
  // False sets an empty ORDER BY.
  SetOrderBySQL(Value ? "ORDER BY " + MirvanoDef->Departments()->DepartmentNumber() : String());
}

void TDepartmentFX::ClearWhereSQL() { WhereSQL().Clear(); }

void TDepartmentFX::SetActive(bool Value) {
  // The restriction of the current HotelNumbers replaces the one of an
  // earlier opening (added again, a changed list would end as the
  // intersection of the old and the new one).
  if (Value && !Active()) {
    if (FHotelNumbers.empty())
      RemoveBoundCondition(HotelNumbersCondition);
    else
      SetBoundCondition(HotelNumbersCondition, BindIntegers(FHotelNumbers));
  }
  TBaseDepartmentsFX::SetActive(Value);
}

// ---- properties ---------------------------------------------------------------

String TDepartmentFX::All() {
  // Computed on the first call while a dataset is active and then cached. An empty result stays
  // uncached, so later calls repeat the walk. Walking the dataset moves its cursor to the end.
  if (FAll.empty() && CurrentActive()) {
    TDataSet& ds = ActiveDataset();
    String all;
    for (ds.First(); !ds.Eof(); ds.Next()) all += ds.FieldByName(MirvanoDef->Departments()->DepartmentNumber()).AsString();
    FAll = AnsiUpperCase(all);
  }
  return FAll;
}

// Any character up to and including a space, and DEL (0x7F), is reported as U'\0'.
char32_t TDepartmentFX::DepartmentNumber() {
  const char32_t c = FirstChar(Properties()->DepartmentNumber());
  return c <= U' ' || c == 0x7F ? U'\0' : c;
}

void TDepartmentFX::SetDepartmentNumber(char32_t Value) { Properties()->SetDepartmentNumber(CharToUtf8(Value)); }

// Created once with this as owner and kept for later calls; filters set by MatchCount stay on it.
TClientDataSet* TDepartmentFX::Clone() {
  if (FClone == nullptr) {
    auto clone = std::make_unique<TClientDataSet>(this);
    clone->CloneCursor(Client(), true, true);
    FClone = clone.release();
  }
  return FClone;
}

// Parses a comma list of folio type numbers and returns an empty set when the field is missing.
// Non-numeric items and values of 0 or less are skipped; a value of FolioTypeCount or more throws
// ERangeError. For example, "1,,3" gives {1, 3}. An empty text yields one empty item, which is
// skipped.
TFolioTypeSet TDepartmentFX::BillPrintCorrOnlyTypeSet() {
  TFolioTypeSet result;
  const String& field = MirvanoDef->Departments()->BillPrintCorrOnlyTypes();
  if (!FieldExist(field)) return result;
  const String text = GetAsString(field);
  size_t pos = 0;
  // The <= condition lets a trailing empty item after a final comma be read before the loop
  // breaks.
  while (pos <= text.size()) {
    const size_t comma = text.find(',', pos);
    const String item = text.substr(pos, comma == String::npos ? String::npos : comma - pos);
    int n = 0;
    if (TryStrToInt(item, n) && n > 0) {
      if (n >= FolioTypeCount) throw ERangeError(RangeErrorText);
      result.Include(static_cast<TFolioType>(n));
    }
    if (comma == String::npos) break;
    pos = comma + 1;
  }
  return result;
}

// ---- operations ---------------------------------------------------------------

int TDepartmentFX::MatchCount(const String& FieldName, int KeyValue) {
  // Leaves the clone filtered on FieldName = KeyValue, so later walks of the clone see only the
  // matching rows.
  TClientDataSet* clone = Clone();
  clone->SetFiltered(false);
  clone->SetFilter(FieldName + " = " + IntToStr(KeyValue));
  clone->SetFiltered(true);
  return clone->RecordCount();
}

// For each hotel in the given dataset that has departments, numbers that hotel's departments 1, 2,
// 3 and so on into SortNumber, following the clone's order under the filter MatchCount sets.
void TDepartmentFX::RefreshOrder(TDataSet* SharedHotelsDataset) {
  const String& hotelField = MirvanoDef->Departments()->HotelNumber();
  const String& sortField = MirvanoDef->Departments()->SortNumber();
  for (SharedHotelsDataset->First(); !SharedHotelsDataset->Eof(); SharedHotelsDataset->Next()) {
    const int hotel = SharedHotelsDataset->FieldByName(hotelField).AsInteger();
    if (MatchCount(hotelField, hotel) <= 0) continue;
    TClientDataSet* clone = Clone();
    int number = 0;
    for (clone->First(); !clone->Eof(); clone->Next()) {
      clone->Edit();
      clone->FieldByName(sortField).SetAsInteger(++number);
    }
  }
}

char32_t TDepartmentFX::GetNextValid(int LastHotelNumber) {
  const String& hotelField = MirvanoDef->Departments()->HotelNumber();
  TBasicClient* client = Client();
  const bool editing = client->State() == dsEdit || client->State() == dsInsert;
  // While a record is being edited or inserted and its hotel number is still null, LastHotelNumber
  // stands in for it.
  const int hotel = editing && GetIsNull(hotelField) ? LastHotelNumber : GetAsInteger(hotelField);

  // The hotel's highest department number, by its place in the alphabet.
  MatchCount(hotelField, hotel);
  TClientDataSet* clone = Clone();
  bool any = false;
  int highest = 0;
  char32_t highestChar = U'\0';
  for (clone->First(); !clone->Eof(); clone->Next()) {
    const char32_t c = FirstChar(clone->FieldByName(MirvanoDef->Departments()->DepartmentNumber()).AsString());
    if (c == U'\0') continue;
    any = true;
    const int pos = DepartmentCharPos(c);
    if (pos > highest) {
      highest = pos;
      highestChar = c;
    }
  }
  // Returns '1' when the hotel has no department numbers and '0' when none of them is in
  // DepartmentChars. It throws when the highest one is the last character. Otherwise it returns
  // the character after the highest one: if the highest is at position 3 (DepartmentChars[2]), the
  // result is DepartmentChars[3].
  if (!any) return U'1';
  if (highest == 0) return U'0';
  if (highest == DepartmentCharCount)
    throw Exception("TDepartmentFX.GetNextValid (Current department = " + CharToUtf8(highestChar) + ")\r" +
                    RangeErrorText);
  return static_cast<char32_t>(DepartmentChars[highest]);
}

bool TDepartmentFX::FindName(const String& Value) {
  // Searches by name ignoring case and calls the dataset's own Locate, not the client's as the
  // other Find methods do.
  return TDataSet::Locate(MirvanoDef->Departments()->Name(), Variant(Value), loCaseInsensitive);
}

bool TDepartmentFX::FindDepartmentNumber(char32_t Value) {
  return Client()->Locate(MirvanoDef->Departments()->DepartmentNumber(), Variant(CharToUtf8(Value)), loCaseInsensitive);
}

bool TDepartmentFX::FindPKDepartmentNumber(int Value) {
  return Client()->Locate(MirvanoDef->Departments()->PK_Department(), Variant(Value));
}

// Returns false without searching when there is no client or the client is closed; otherwise it
// locates on hotel and key together.
bool TDepartmentFX::FindByHotel(int AHotelNumber, int APkDepartment) {
  if (!HasClient() || !Client()->Active()) return false;
  const String keys =
      Format("%s;%s", {MirvanoDef->Departments()->HotelNumber(), MirvanoDef->Departments()->PK_Department()});
  return Client()->Locate(keys, std::vector<Variant>{Variant(AHotelNumber), Variant(APkDepartment)});
}

Variant TDepartmentFX::GetFieldValue(int ADepartmentId, const String& AFieldName) {
  // Returns Null when no dataset is active; otherwise the lookup does not move the dataset's
  // cursor.
  if (!CurrentActive()) return Variant::Null();
  return ActiveDataset().Lookup(MirvanoDef->Departments()->PK_Department(), Variant(ADepartmentId), AFieldName);
}

// Reopens the dataset with the department number as its property and reads the first row's key.
// The dataset is left closed on both success and exception, and APK_Department is unchanged when
// nothing is found.
bool TDepartmentFX::GetPK_Department(char32_t ADepartmentNumber, int& APK_Department) {
  bool found = false;
  Close();
  try {
    Properties()->SetDepartmentNumber(CharToUtf8(ADepartmentNumber));
    Open();
    if (!TDataSet::IsEmpty()) {
      APK_Department = FieldByName(MirvanoDef->Departments()->PK_Department()).AsInteger();
      found = true;
    }
  } catch (...) {
    Close();
    throw;
  }
  Close();
  return found;
}

String TDepartmentFX::GetDepartmentList() {
  if (!CurrentActive()) return String();
  TDataSet& ds = ActiveDataset();
  // A bookmark is taken only when the active dataset is another object, and the position is
  // restored after the walk if the bookmark is still valid.
  const bool onClient = &ds != static_cast<TDataSet*>(this);
  const TBookmark here = onClient ? ds.GetBookmark() : TBookmark();
  String list;
  for (ds.First(); !ds.Eof(); ds.Next()) list += ds.FieldByName(MirvanoDef->Departments()->DepartmentNumber()).AsString();
  if (here && ds.BookmarkValid(here)) ds.GotoBookmark(here);
  return list;
}

// Uses the pooled active-only instance, so a disabled department gives U'\0' just as an unknown id
// does.
char32_t TDepartmentFX::DepartmentNumberById(int ADepartmentId) {
  const Variant v = Shared()->Client()->Lookup(MirvanoDef->Departments()->PK_Department(), Variant(ADepartmentId),
                                               MirvanoDef->Departments()->DepartmentNumber());
  if (v.IsNull() || v.IsEmpty()) return U'\0';
  return FirstChar(VarToStr(v));
}

// ---- class-level operations -----------------------------------------------------

TDepartmentFX* TDepartmentFX::Shared() {
  // The setup lambda restricts the pooled instance to active departments.
  return SharedInstance(gSharedDepartmentsInstance, StaticClassName() + String(".Shared"),
                        [](TDepartmentFX& d) { d.SelectOnlyActive(); });
}

TDepartmentFX* TDepartmentFX::SharedInclDisabled() {
  if (gSharedInclDisabledInstance == nullptr) {
    // No SelectOnlyActive here, so disabled departments are included; the client is opened once
    // and never refreshed here.
    auto instance = std::make_unique<TDepartmentFX>(nullptr);
    instance->Client()->Open();
    gSharedInclDisabledInstance = instance.release();
  }
  return gSharedInclDisabledInstance;
}

String TDepartmentFX::DepartmentStr() { return DepartmentChars; }

// Maps each key in the list to DepartmentChars[n - 1], so "1,3" yields the first and third
// characters. Any value outside 1..DepartmentCharCount throws ERangeError.
String TDepartmentFX::DepartmentStrList(const String& APK_Departments) {
  const std::vector<String> items = CommaItems(APK_Departments);
  String result;
  for (const String& item : items) {
    const int n = StrToInt(item);
    if (n < 1 || n > DepartmentCharCount) throw ERangeError(RangeErrorText);
    result += DepartmentChars[n - 1];
  }
  return result;
}

// A text longer than one character is invalid, and an empty one throws. A non-empty
// AValidDepartments decides by substring position; otherwise membership in DepartmentChars
// decides.
bool TDepartmentFX::Validate(const String& AValue, const String& AValidDepartments) {
  if (Length(AValue) > 1) return false;
  if (AValue.empty()) throw ERangeError(RangeErrorText);
  if (!AValidDepartments.empty()) return Pos(AValue, AValidDepartments) > 0;
  return DepartmentCharPos(FirstChar(AValue)) > 0;
}

// Uppercases both strings, keeps only the characters that pass Validate, and writes the kept text
// back into Departments. The result describes only the last character: 2 means not in the valid
// list, 0 means kept and 1 means rejected. An empty Departments gives -1.
int TDepartmentFX::ValidateStr(String& Departments, String AValidDepartments) {
  int result = -1;
  AValidDepartments = AnsiUpperCase(AValidDepartments);
  Departments = AnsiUpperCase(Departments);
  String kept;
  for (char32_t c : Utf8ToUtf32(Departments)) {
    const String ch = CharToUtf8(c);
    if (!AValidDepartments.empty() && Pos(ch, AValidDepartments) == 0) {
      result = 2;
    } else if (Validate(ch, AValidDepartments)) {
      kept += ch;
      result = 0;
    } else {
      result = 1;
    }
  }
  if (kept != Departments) Departments = kept;
  return result;
}

bool TDepartmentFX::IsDepartmentInHotel(const String& ADepartmentNumber, int AHotelNumber) {
  // A standalone query; a row whose HotelNumber is NULL also counts as belonging to the hotel.
  TExtSQLQuery q(nullptr);
  q.SQL().Add("SELECT Count(*) FROM Departments WITH (NOLOCK)");
  q.SQL().Add(
      "WHERE Departmentnumber = :pDepartmentnumber AND ((HotelNumber = :pHotelNumber) OR (HotelNumber IS NULL))");
  q.ParamByName("pDepartmentNumber").SetAsString(ADepartmentNumber);
  q.ParamByName("pHotelNumber").SetAsInteger(AHotelNumber);
  q.Open();
  return q.Fields(0).AsInteger() > 0;
}

namespace {

// Appends the key of one department number (empty when no row) to AResult,
// after a "," when AResult holds something.
void AppendFirstKey(TExtSQLQuery& AQuery, String& AResult) {
  // A comma is added whenever AResult already holds text, before the row is checked. Key 5
  // followed by a missing row gives "5,", while a missing row followed by 5 gives "5".
  AQuery.Open();
  if (!Trim(AResult).empty()) AResult += ",";
  if (!AQuery.IsEmpty()) AResult += AQuery.Fields(0).AsString();
  AQuery.Close();
}

// One statement serves every lookup; callers then set only the parameters per character.
void SetPKDepartmentSQL(TExtSQLQuery& AQuery, bool AWithHotel) {
  AQuery.SQL().Add("/*" + AQuery.ClassName() +
                   ".PKDepartmentStrList*/ SELECT PK_Department FROM Departments WITH (NOLOCK)");
  AQuery.SQL().Add(AWithHotel ? "WHERE DepartmentNumber = :pDepartmentNumber AND HotelNumber = :pHotelNumber"
                              : "WHERE DepartmentNumber = :pDepartmentNumber");
}

}  // namespace

// Runs one query per character of ADepartments and collects the keys in that order.
String TDepartmentFX::PKDepartmentStrList(const String& ADepartments) {
  String result;
  TExtSQLQuery q(nullptr);
  SetPKDepartmentSQL(q, false);
  for (char32_t c : Utf8ToUtf32(ADepartments)) {
    q.ParamByName("pDepartmentNumber").SetAsString(CharToUtf8(c));
    AppendFirstKey(q, result);
  }
  return result;
}

// Builds a fresh query per hotel and looks up every character for each one, so keys of all hotels
// end up in one list, grouped by hotel.
String TDepartmentFX::PKDepartmentStrList(const String& ADepartments, const String& AHotelCSV) {
  String result;
  const std::vector<String> hotels = CommaItems(AHotelCSV);
  for (const String& hotel : hotels) {
    TExtSQLQuery q(nullptr);
    SetPKDepartmentSQL(q, true);
    for (char32_t c : Utf8ToUtf32(ADepartments)) {
      q.ParamByName("pDepartmentNumber").SetAsString(CharToUtf8(c));
      q.ParamByName("pHotelNumber").SetAsInteger(StrToInt(hotel));
      AppendFirstKey(q, result);
    }
  }
  return result;
}

// A negative hotel number means any hotel. On success the shared client's current record moves to
// the match; the result is 0 when no match is found.
int TDepartmentFX::DepartmentNumberToPK_Department(const String& ADepartmentNumber, int AHotelNumber) {
  TBasicClient* client = Shared()->Client();
  const auto* d = MirvanoDef->Departments();
  const bool found =
      AHotelNumber < 0
          ? client->Locate(d->DepartmentNumber(), Variant(ADepartmentNumber))
          : client->Locate(Format("%s;%s", {d->DepartmentNumber(), d->HotelNumber()}),
                           std::vector<Variant>{Variant(ADepartmentNumber), Variant(AHotelNumber)});
  return found ? client->FieldByName(d->PK_Department()).AsInteger() : 0;
}

// Like DepartmentNumberToPK_Department in reverse; returns an empty string when nothing matches.
String TDepartmentFX::PK_DepartmentToDepartmentNumber(int APK_Department, int AHotelNumber) {
  TBasicClient* client = Shared()->Client();
  const auto* d = MirvanoDef->Departments();
  const bool found = AHotelNumber < 0
                         ? client->Locate(d->PK_Department(), Variant(APK_Department))
                         : client->Locate(Format("%s;%s", {d->PK_Department(), d->HotelNumber()}),
                                          std::vector<Variant>{Variant(APK_Department), Variant(AHotelNumber)});
  return found ? client->FieldByName(d->DepartmentNumber()).AsString() : String();
}

// Returns the shared client's field at the located record, or null when the key is absent. The
// pointer reads the current record, so another Locate on the shared client changes what it
// reports.
TField* TDepartmentFX::SharedField(int APK_Department, const String& AFieldName) {
  TBasicClient* client = Shared()->Client();
  if (!client->Locate(MirvanoDef->Departments()->PK_Department(), Variant(APK_Department))) return nullptr;
  return &client->FieldByName(AFieldName);
}

// An unknown department reports false, as do the other flag helpers below.
bool TDepartmentFX::ForceUponOperator(int aDepartmentNumber) {
  const TField* f = SharedField(aDepartmentNumber, MirvanoDef->Departments()->ForceOnCashierID());
  return f != nullptr && f->AsBoolean();
}

bool TDepartmentFX::UseOneClickPosting(int aDepartmentID) {
  const TField* f = SharedField(aDepartmentID, MirvanoDef->Departments()->OneClickPosting());
  return f != nullptr && f->AsBoolean();
}

bool TDepartmentFX::UseQuickLogin(int aDepartmentNumber) {
  const TField* f = SharedField(aDepartmentNumber, MirvanoDef->Departments()->UseQuickLogin());
  return f != nullptr && f->AsBoolean();
}

bool TDepartmentFX::QuickUserChange(int aDepartmentNumber) {
  const TField* f = SharedField(aDepartmentNumber, MirvanoDef->Departments()->QuickUserChange());
  return f != nullptr && f->AsBoolean();
}

// Returns -1 when the department is not in the shared instance.
int TDepartmentFX::TransferWareID(int aDepartmentNumber) {
  const TField* f = SharedField(aDepartmentNumber, MirvanoDef->Departments()->TransferID());
  return f != nullptr ? f->AsInteger() : -1;
}

// Returns the lowest-numbered active autocharge department. The hotel filter depends on the flag:
// with AWorkAsUsual false or a positive hotel, that hotel only. With AWorkAsUsual and hotel 0,
// hotel 0 or a NULL hotel. With AWorkAsUsual and a negative hotel, no hotel filter at all. The
// result is -1 when nothing matches.
int TDepartmentFX::GetDefaultAutoChargeDepartment(int AHotelNumber, bool AWorkAsUsual) {
  TDepartmentFX q(nullptr);
  const auto* d = MirvanoDef->Departments();
  q.TableDef()->Item(d->DepartmentNumber())->SortNumber = 1;
  q.MarkSqlChanged();
  q.SelectOnlyActive();
  if (!AWorkAsUsual || AHotelNumber > 0) {
    q.Properties()->SetHotelNumber(AHotelNumber);
  } else if (AHotelNumber == 0) {
    q.Properties()->SetHotelNumber(0);
    q.SetAsNULL(d->HotelNumber(), niwOR);
  }
  q.Properties()->SetAutocharge(true);
  q.Client()->Open();
  if (q.Client()->IsEmpty()) return -1;
  q.Client()->First();
  return q.Client()->FieldByName(d->PK_Department()).AsInteger();
}

// ADefaultPayment is -1 unless the department exists and its DefaultPayment is positive. A null
// connection keeps the instance's default connection.
bool TDepartmentFX::GetDefaultPayment(TSQLConnection* AConnection, int APK_Department, int& ADefaultPayment) {
  ADefaultPayment = -1;
  TDepartmentFX q(nullptr);
  if (AConnection != nullptr) q.SetSQLConnection(AConnection);
  q.Properties()->SetPK_Department(APK_Department);
  q.Open();
  if (q.IsEmpty()) return false;
  const int payment = q.Properties()->DefaultPayment();
  if (payment <= 0) return false;
  ADefaultPayment = payment;
  return true;
}

// ---- unit ----------------------------------------------------------------------

namespace DepartmentFX {

// Starts the unit with no shared instances, so both are made on first use.
void Initialization() {
  gSharedDepartmentsInstance = nullptr;
  gSharedInclDisabledInstance = nullptr;
}

// Only the instance-including-disabled one is deleted here; the pooled pointer is just dropped.
void Finalization() {
  delete gSharedInclDisabledInstance;
  gSharedInclDisabledInstance = nullptr;
  // The shared instance goes with the pool object that owns it.
  gSharedDepartmentsInstance = nullptr;
}

}  // namespace DepartmentFX

}  // namespace mirvano
