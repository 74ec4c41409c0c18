/*
 * Builds the selects on Personel used for login, for staff lists by department, hotel or category
 * group, for search and for report setup, and offers static lookups and updates on personnel and
 * their department links. Each Select method rewrites SelectSQL, and most clear WhereSQL through
 * ClearWhere before adding AND-prefixed condition lines; the caller opens the query afterwards.
 * Helpers in the anonymous namespace supply the shared active-user conditions, the two department
 * joins and the type list. UserIdNumberByType and UserIDCodeNumber search the shared instance that
 * Shared returns, whose pointer the destructor and unit initialisation reset.
 * TPersonelDepartmentsXtabFX answers questions about a user's departments and hotels.
 */
#include "entities/PersonnelFX.h"

#include "entities/HotelSetupTX.h"

#include "data/DataComponents.h"
#include "data/MirvanoFX.h"
#include "data/PoolableComponent.h"
#include "foundation/Poolable.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {

// Set through Shared. The destructor of that instance clears it, and unit Initialization resets
// it.
TPersonnelFX* gSharedInstance = nullptr;  // owned by the pool object

// IsNull makes a null ActivePerson count as active and a null MarkAsDeleted count as not deleted.
// With the outer join, this also lets users without any department through.
const char* const ActiveUserLines[] = {"AND Isnull(Personel.ActivePerson,1) = 1",
                                       "AND IsNull(Personel.MarkAsDeleted,0) = 0",
                                       "AND IsNull(Departments.MarkAsDeleted,0) = 0"};
const char* const CodeOrder = "ORDER BY Personel.UserIdCode";

void AddActiveUserLines(TStringListFX& AWhere) {
  for (const char* line : ActiveUserLines) AWhere.Add(line);
}

// The two department join lines, inner or left outer.
void AddDepartmentJoins(TStringListFX& ASelect, const String& AHint, bool AOuter) {
  // The outer form keeps users who have no department link; the inner form drops them.
  const String join = AOuter ? "LEFT OUTER JOIN " : "INNER JOIN ";
  // The hint sits between the table name and ON with no added blanks, so it must supply the
  // spacing itself (" WITH (NOLOCK) " in the scripted test).
  ASelect.Add(join + "PersonelDepartmentsXtab" + AHint + "ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber");
  ASelect.Add(join + "Departments" + AHint + "ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department");
}

// The ordinals of the set's members ascending, joined by ",".
String TypeList(TPersonelTypeSet ASet) {
  String list;
  // Example: {utOrdinary, utAutoDay, utAutoNight} gives "1,3,4", and an empty set gives "".
  for (int i = 0; i < UserTypeCount; ++i)
    if (ASet.Contains(static_cast<TUserType>(i))) list += (list.empty() ? "" : ",") + IntToStr(i);
  return list;
}

String WithoutAsterisks(String AText) {
  // Example: "an*na*" becomes "anna"; callers then append "%" for a prefix match.
  std::erase(AText, '*');
  return AText;
}

// The first row's first and last name, joined by a blank.
String FullName(TExtSQLQuery& AQuery) {
  // Only the first row counts. With no row the result is a single blank, not an empty string.
  AQuery.Open();
  if (AQuery.IsEmpty()) return " ";
  return AQuery.FieldByName("FirstName").AsString() + " " + AQuery.FieldByName("LastName").AsString();
}

}  // namespace

// ---- TPersonnelFX ----------------------------------------------------------------

TPersonnelFX::TPersonnelFX(TComponent* AOwner, TXState* AState) : TBasePersonelFX(AOwner, AState) {
  NameAfterClass();
  SetBoundParamNames("pPersonnel", 1);
}

TPersonnelFX::~TPersonnelFX() {
  // Only the shared instance clears the pointer, so destroying any other instance leaves it in
  // place.
  if (gSharedInstance == this) gSharedInstance = nullptr;
}

void TPersonnelFX::ClearWhere() {
  // Marking the SQL as changed makes the next build use the cleared conditions.
  WhereSQL().Clear();
  MarkSqlChanged();
}

void TPersonnelFX::SelectPersonelForLogin(int AHotelNumber, TCentralOfficeType ACentralBookingType,
                                          TPersonelTypeSet APersonelTypeSet) {
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  // The hint follows "Personel" directly, so it supplies the separating blank.
  SelectSQL().Add("/*TPersonnelFX.SelectPersonelForLogin*/SELECT Personel.*, Departments.* FROM Personel" + hint);
  AddDepartmentJoins(SelectSQL(), hint, false);
  ClearWhere();
  AddActiveUserLines(WhereSQL());
  // The hotel filter applies only for cotMPMS; a department without a hotel compares as 0.
  if (ACentralBookingType == cotMPMS)
    WhereSQL().Add("AND IsNull(Departments.HotelNumber, 0) = " + IntToStr(AHotelNumber));
  // An empty type set adds no line, so users of every type are listed.
  SelectByPersonelTypeSet(APersonelTypeSet);
  SetOrderBySQL(CodeOrder);
}

// The name and number overloads start from this outer-join select and add their own conditions.
void TPersonnelFX::SelectUserForLogin() {
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.* FROM Personel" + hint);
  AddDepartmentJoins(SelectSQL(), hint, true);
  ClearWhere();
  AddActiveUserLines(WhereSQL());
}

void TPersonnelFX::SelectUserForLogin(const String& AUserName, int AHotelNumber) {
  SelectUserForLogin();
  // A negative hotel number adds no hotel filter. With the filter, users without a department drop
  // out, because their null HotelNumber never equals a number.
  if (AHotelNumber >= 0) WhereSQL().Add("AND Departments.HotelNumber = " + IntToStr(AHotelNumber));
  // Both the bound name and the column are upper-cased, so the match ignores case.
  SetBoundCondition("AND UPPER(Personel.UserIDCode) = %s", BindValue(AnsiUpperCase(AUserName)));
}

void TPersonnelFX::SelectUserForLogin(int AUserIDNumber, const String& AHotelNumberCSV) {
  const String hint = GetTableHintSQL();
  // A blank CSV adds no hotel condition; otherwise each number is bound.
  const String hotels = Trim(AHotelNumberCSV).empty() ? String() : BindIntegers(AHotelNumberCSV);
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.*  FROM Personel" + hint);
  AddDepartmentJoins(SelectSQL(), hint, true);
  ClearWhere();
  AddActiveUserLines(WhereSQL());
  if (!hotels.empty()) SetBoundCondition("AND Departments.HotelNumber IN (%s)", hotels);
  // The user number is written into the text, not bound.
  WhereSQL().Add("AND Personel.UserIDNumber = " + IntToStr(AUserIDNumber));
}

void TPersonnelFX::SelectUserForLogin(int AUserIDNumber, int AHotelNumber) {
  // Unlike the name overload, a negative hotel number is not skipped: -1 becomes the one-item list
  // "-1".
  SelectUserForLogin(AUserIDNumber, IntToStr(AHotelNumber));
}

void TPersonnelFX::SelectPersonelByDepartment() {
  // Adds, only when it is absent, a PK_Department item modelled on the FK_HallNumber item; the
  // join below takes :PK_Department as a parameter.
  if (TableDef()->Exist("PK_Department") < 0)
    TableDef()->Add(*TableDef()->Item(MirvanoDef->Personel()->FK_HallNumber()), "PK_Department");
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" +
                  GetTableHintSQL());
  SelectSQL().Add(
      "INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = "
      "Personel.UserIdNumber");
  SelectSQL().Add(
      "INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = :PK_Department AND "
      "Departments.PK_Department = PersonelDepartmentsXTab.FK_Department");
  SetOrderBySQL(CodeOrder);
  // The select is marked changed and generated right away.
  MarkSqlChanged();
  CreateSQL();
}

void TPersonnelFX::SelectPersonelByDepartment(int ADepartmentNumber) {
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" +
                  GetTableHintSQL());
  SelectSQL().Add(
      "INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = "
      "Personel.UserIdNumber");
  // The department number is inlined in the join; the where lines are left as they were.
  SelectSQL().Add("INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = " +
                  IntToStr(ADepartmentNumber) + " AND Departments.PK_Department = PersonelDepartmentsXTab.FK_Department");
  SetOrderBySQL(CodeOrder);
}

void TPersonnelFX::SelectPersonelByDepartment(const String& ADepartmentListCSV, bool UpgradeOnly) {
  const String keys = Trim(ADepartmentListCSV).empty() ? String() : BindIntegers(ADepartmentListCSV);
  const String hint = GetTableHintSQL();
  // With UpgradeOnly, the existing select is kept and only the key line is appended. That line
  // refers to alias d, so it depends on an earlier full build.
  if (!UpgradeOnly) {
    SelectSQL().Clear();
    SelectSQL().Add("/*TPersonelFX.SelectPersonelByDepartment*/");
    SelectSQL().Add("SELECT DISTINCT Personel.* FROM Personel" + hint);
    SelectSQL().Add("  INNER JOIN PersonelDepartmentsXtab pd" + hint + "ON pd.UserIDNumber = Personel.UserIDNumber");
    SelectSQL().Add("  INNER JOIN Departments d  WITH (NOLOCK) ON d.PK_Department = pd.FK_Department");
  }
  // This line extends the ON clause of the last join line, the Departments join, and does not go
  // into WhereSQL.
  if (!keys.empty()) SelectSQL().Add("  AND d.PK_Department IN (" + keys + ")");
  SetOrderBySQL(CodeOrder);
}

void TPersonnelFX::SelectPersonelByHotel(int AHotelNumber) {
  // Adds smCustom and keeps the other mode flags.
  TSelectModeSet mode = SelectMode();
  mode.Include(smCustom);
  SetSelectMode(mode);
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonelFX.SelectPersonelByHotel*/");
  SelectSQL().Add("SELECT DISTINCT Personel.* FROM Personel " + hint);
  SelectSQL().Add("  INNER JOIN PersonelDepartmentsXtab" + hint +
                  "ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber");
  SelectSQL().Add("  INNER JOIN Departments" + hint + "ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department");
  // The hotel test is part of the Departments join's ON clause and is written in as an integer.
  SelectSQL().Add("  AND Departments.HotelNumber =" + IntToStr(AHotelNumber));
  SetOrderBySQL(CodeOrder);
}

void TPersonnelFX::SelectPersonelByCategoryGroup(const String& ACategoryGroupCSV) {
  const String groups = BindIntegers(ACategoryGroupCSV);
  SelectSQL().Clear();
  SelectSQL().Add(
      "/*TPersonnelFX.SelectPersonelByCategoryGroup*/SELECT DISTINCT Personel.* FROM Personel  WITH (NOLOCK)");
  SelectSQL().Add(
      "INNER JOIN CategoryGroupPersonnelXTab cgp  WITH (NOLOCK) ON cgp.FK_UserIDNumber = Personel.UserIDNumber");
  // The category groups filter inside the join's ON clause, not through WhereSQL.
  SelectSQL().Add("  AND cgp.FK_CategoryGroupNumber IN (" + groups + ")");
  SetOrderBySQL(CodeOrder);
}

void TPersonnelFX::SelectUserForLetter(int aLogin) {
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonnelFX.SelectUserForLetter*/");
  SelectSQL().Add("SELECT Personel.*, Titles.* ");
  SelectSQL().Add("FROM Personel WITH (NOLOCK) ");
  SelectSQL().Add("  LEFT JOIN Titles WITH (NOLOCK) ON Titles.UserIdNumber = Personel.UserIdNumber ");
  // The user condition is written into the select itself, not into WhereSQL.
  SelectSQL().Add("WHERE Personel.UserIdNumber = " + IntToStr(aLogin));
}

void TPersonnelFX::SelectPersonelByPKDepartmentStr(const String& APKDepartmentStr, TPersonelTypeSet AUserTypeSet,
                                                   bool AOnlyActive) {
  const String keys = Trim(APKDepartmentStr).empty() ? String() : BindIntegers(APKDepartmentStr);
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonelFX.SelectPersonelByPKDepartmentStr*/SELECT DISTINCT Personel.* FROM Personel" + hint);
  AddDepartmentJoins(SelectSQL(), hint, false);
  ClearWhere();
  // SetBoundCondition puts the bound keys in place of %s.
  if (!keys.empty()) SetBoundCondition("AND Departments.PK_Department IN (%s)", keys);
  // A null ActivePerson counts as active.
  if (AOnlyActive) WhereSQL().Add("AND ISNULL(ActivePerson,1) = 1");
  SelectByPersonelTypeSet(AUserTypeSet);
  SetOrderBySQL(CodeOrder);
}

void TPersonnelFX::SelectDefaultUISettingUserId(int /*AUserIDNumber*/, int AHotelNumber) {
  const String hint = GetTableHintSQL();
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonnelFX.SelectDefaultUISettingUserId*/SELECT DISTINCT Personel.UserIdNumber FROM Personel" +
                  hint);
  SelectSQL().Add("INNER JOIN PersonelDepartmentsXtab " + hint +
                  " ON PersonelDepartmentsXtab.UserIdNumber = Personel.UserIdNumber");
  SelectSQL().Add("INNER JOIN Departments " + hint +
                  " ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department AND IsNull(HotelNumber, -1) = " +
                  IntToStr(AHotelNumber));
  ClearWhere();
  // Only users of type 7 count. The join treats a department without a hotel as hotel -1, so
  // AHotelNumber -1 selects those departments.
  WhereSQL().Add("AND UserTypeNumber = 7");
  AddActiveUserLines(WhereSQL());
}

void TPersonnelFX::SelectForSearch(const String& AHotels, bool AShowInactive, String AFirstName, String ALastName,
                                   String AUserID, const String& /*VisibleFields*/) {
  // After the asterisks are removed, each non-empty text becomes a prefix LIKE; for example, "an*"
  // is matched as "an%".
  AFirstName = WithoutAsterisks(AFirstName);
  ALastName = WithoutAsterisks(ALastName);
  AUserID = WithoutAsterisks(AUserID);
  const std::pair<const char*, const String*> texts[] = {
      {"FirstName", &AFirstName}, {"LastName", &ALastName}, {"UserIDCode", &AUserID}};
  // With hotels, the name conditions and the type-1 filter go into the department link join's ON
  // clause; without hotels, they go into a cleared WhereSQL. Either way only type 1 users remain.
  if (!AHotels.empty()) {
    const String hotels = BindIntegers(AHotels);
    SelectSQL().Clear();
    SelectSQL().Add("/*" + ClassName() + ".SelectForSearch*/ SELECT DISTINCT Personel.* FROM dbo.Personel" +
                    GetTableHintSQL());
    SelectSQL().Add(
        "INNER JOIN dbo.PersonelDepartmentsXtab WITH (NOLOCK) ON "
        "Personel.UserIDNumber=PersonelDepartmentsXtab.UserIDNumber AND UserTypeNumber=1");
    for (const auto& [column, text] : texts)
      if (!text->empty())
        SelectSQL().Add("  AND Personel." + String(column) + " LIKE " + BindValue(*text + "%"));
    SelectSQL().Add(
        "INNER JOIN dbo.Departments WITH (NOLOCK) ON Departments.PK_Department = "
        "PersonelDepartmentsXtab.FK_Department AND Departments.HotelNumber IN (" +
        hotels + ")");
  } else {
    ClearWhere();
    for (const auto& [column, text] : texts)
      if (!text->empty()) SetBoundCondition("AND Personel." + String(column) + " LIKE %s", BindValue(*text + "%"));
    WhereSQL().Add("AND UserTypeNumber=1");
  }
  // The active lines go to WhereSQL in both branches; only the branch without hotels cleared it
  // first.
  if (!AShowInactive) SelectOnlyActive(false);
}

void TPersonnelFX::SelectForReportAutomationSetup(TPersonelTypeSet APersonelTypeSet) {
  // The day user (type 3) shows the second name, the night user (type 4) the
  // first one.
  const String dayName = THotelSetupTX::Setting(hsReportAutomationUserName2, 0, {});
  const String nightName = THotelSetupTX::Setting(hsReportAutomationUserName1, 0, {});
  // The two names are read from the hotel setup before the select is built and are bound into each
  // CASE.
  SelectSQL().Clear();
  SelectSQL().Add("/*TPersonnelFX.SelectForReportAutomationSetup*/SELECT");
  // Each of the three columns is replaced by the setup name for types 3 and 4 and otherwise shows
  // its own value; for example, a type 3 user's UserIdCode shows dayName. The last closer "END, *"
  // then adds every column.
  const std::pair<const char*, const char*> columns[] = {
      {"UserIdCode", "  END,"}, {"FirstName", "  END,"}, {"LastName", "  END, *"}};
  for (const auto& [column, end] : columns) {
    SelectSQL().Add("'" + String(column) + "' = CASE");
    SelectSQL().Add("    WHEN UserTypeNumber = 3 THEN " + BindValue(dayName));
    SelectSQL().Add("    WHEN UserTypeNumber = 4 THEN " + BindValue(nightName));
    SelectSQL().Add("    ELSE " + String(column));
    SelectSQL().Add(end);
  }
  SelectSQL().Add("FROM Personel" + GetTableHintSQL());
  ClearWhere();
  SelectByPersonelTypeSet(APersonelTypeSet);
}

// ---- condition lines ----------------------------------------------------------------

void TPersonnelFX::SelectByPersonelTypeSet(TPersonelTypeSet APersonelTypeSet) {
  // Example: {utAutoDay, utAutoNight} adds "AND UserTypeNumber IN (3,4)".
  if (!APersonelTypeSet.Empty()) WhereSQL().Add("AND UserTypeNumber IN (" + TypeList(APersonelTypeSet) + ")");
}

void TPersonnelFX::SelectOnlyActive(bool AOrderBy) {
  WhereSQL().Add("AND IsNull(Personel.ActivePerson,1) = 1");
  WhereSQL().Add("AND IsNull(Personel.MarkAsDeleted,0) = 0");
  // The name ordering is added only on request.
  if (AOrderBy) SetOrderBySQL("ORDER BY Personel.FirstName, Personel.LastName");
}

void TPersonnelFX::SelectOnlyActiveForUserChange() {
  SelectOnlyActive(false);
  // After the active filter, only types 1 and 2 remain.
  WhereSQL().Add("AND (personel.UsertypeNumber = 1 or Personel.UsertypeNumber = 2)");
}

// Leaves out the automatic day (3) and night (4) users.
void TPersonnelFX::ExcludeAutoDayNight() { WhereSQL().Add("AND Personel.UserTypeNumber NOT IN (3,4)"); }

void TPersonnelFX::SelectTreaters() { WhereSQL().Add("AND Personel.FK_HallNumber IS NOT NULL"); }

// ---- class-level operations ---------------------------------------------------------

TMasterLoginState TPersonnelFX::MasterLoginCheck(const String& AUserName, const String& APassword) {
  return mirvano::MasterLoginCheck(AUserName, APassword);
}

bool TPersonnelFX::IsMasterLogin(const String& AUserName, const String& APassword) {
  // A match counts only when MasterLoginCheck reports mlsFullMatch.
  return MasterLoginCheck(AUserName, APassword) == mlsFullMatch;
}

TPersonnelFX* TPersonnelFX::Shared() {
  // The empty lambda means the shared instance gets no extra setup.
  return SharedInstance(gSharedInstance, StaticClassName() + String(".Shared"), [](TPersonnelFX&) {});
}

int TPersonnelFX::UserIdNumberByType(TUserType AUserType) {
  TBasicClient* client = Shared()->Client();
  const auto* p = MirvanoDef->Personel();
  // Searches the shared client's rows and moves its cursor to the first row of that type; the
  // result is -1 when there is none.
  if (!client->Locate(p->UserTypeNumber(), Variant(static_cast<int>(AUserType)))) return -1;
  return client->FieldByName(p->UserIDNumber()).AsInteger();
}

String TPersonnelFX::UserIDCodeNumber(int UserIDNumber) {
  TBasicClient* client = Shared()->Client();
  const auto* p = MirvanoDef->Personel();
  // Returns an empty string when no row holds the number.
  if (!client->Locate(p->UserIDNumber(), Variant(UserIDNumber))) return String();
  return client->FieldByName(p->UserIDCode()).AsString();
}

int TPersonnelFX::GetDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber) {
  TPersonnelFX q(nullptr);
  q.SelectDefaultUISettingUserId(AUserIDNumber, AHotelNumber);
  q.Open();
  // Reads the first row; the result is -1 when no user matches.
  if (q.IsEmpty()) return -1;
  return q.FieldByName(MirvanoDef->Personel()->UserIDNumber()).AsInteger();
}

int TPersonnelFX::GetLastWareGroupUsed(int AUserIDNumber) {
  TPersonnelFX q(nullptr);
  // The key set on Properties limits the open to that user's row; an empty result gives -1.
  q.Properties()->SetUserIDNumber(AUserIDNumber);
  q.Open();
  if (q.IsEmpty()) return -1;
  return q.Properties()->LastWareGroupNumber();
}

void TPersonnelFX::SetLastWareGroupUsed(TXState* AState, int AUserIDNumber, int AWareGroupNumber) {
  TPersonnelFX q(nullptr, AState);
  q.Properties()->SetUserIDNumber(AUserIDNumber);
  // Edit, set the field, then ExecSQL writes the changed field for that user on AState.
  q.Edit();
  q.Properties()->SetLastWareGroupNumber(AWareGroupNumber);
  q.ExecSQL(false, true);
}

void TPersonnelFX::SetLanguageID(TXState* AState, int AUserIDNumber, int ALanguageID) {
  TPersonnelFX q(nullptr, AState);
  q.Properties()->SetUserIDNumber(AUserIDNumber);
  q.Edit();
  q.Properties()->SetLanguageIDPrefered(ALanguageID);
  q.ExecSQL(false, true);
}

bool TPersonnelFX::ExistsUserIDNumber(int AUserIDNumber) {
  TExtSQLQuery q(nullptr);
  q.SQL().Add("/*" + q.ClassName() + ".ExistsUserIDCode*/");
  q.SQL().Add("SELECT COUNT(*) FROM Personel WITH (NOLOCK)");
  q.SQL().Add("WHERE UserIDNumber = :pUserIDNumber");
  q.ParamByName("pUserIDNumber").SetAsInteger(AUserIDNumber);
  q.Open();
  // COUNT(*) always returns one row, so the result is true for any count above 0.
  return q.Fields(0).AsInteger() > 0;
}

String TPersonnelFX::GetPersonnelFullname(int AHallID) {
  TExtSQLQuery q(nullptr);
  q.SQL().Add("/*" + q.ClassName() + ".GetPersonnelFullname*/");
  q.SQL().Add("SELECT FirstName, LastName FROM PERSONEL WITH (NOLOCK)");
  q.SQL().Add("WHERE FK_HallNumber = :pFK_HallNumber");
  q.ParamByName("pFK_HallNumber").SetAsInteger(AHallID);
  // FullName returns " " when no person has this hall number.
  return FullName(q);
}

String TPersonnelFX::GetPersonnelFullnameFromConferenceTypeNumber(int AConferenceTypeNumber) {
  TExtSQLQuery q(nullptr);
  q.SQL().Add("/*" + q.ClassName() + ".GetPersonnelFullnameFromConferenceTypeNumber*/");
  q.SQL().Add("SELECT FirstName, LastName FROM Personel WITH (NOLOCK)");
  q.SQL().Add(
      "INNER JOIN CONFERENCEROOMS WITH (NOLOCK) ON CONFERENCEROOMS.ConferenceRoomNumber = PERSONEL.FK_HallNumber");
  q.SQL().Add("WHERE CONFERENCEROOMS.ConferenceRoomTypeNumber = :pConferenceRoomTypeNumber");
  q.ParamByName("pConferenceRoomTypeNumber").SetAsInteger(AConferenceTypeNumber);
  return FullName(q);
}

// ---- TPersonelDepartmentsXtabFX ---------------------------------------------------

TPersonelDepartmentsXtabFX::TPersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState)
    : TBasePersonelDepartmentsXtabFX(AOwner, AState) {
  NameAfterClass();
}

bool TPersonelDepartmentsXtabFX::GetDepartmentNumbers(int AUserIDNumber, String& DepartmentNumbers) {
  const auto* d = MirvanoDef->Departments();
  const auto* x = MirvanoDef->PersonelDepartmentsXtab();
  const auto* p = MirvanoDef->Personel();
  TPersonelDepartmentsXtabFX q(nullptr);
  q.SelectSQL().Clear();
  q.SelectSQL().Add("SELECT D." + d->DepartmentNumber() + " FROM " + d->TableName() + " D  WITH (NOLOCK)");
  q.SelectSQL().Add("INNER JOIN " + x->TableName() + " PDX ON PDX." + x->FK_Department() + " = D." + d->PK_Department());
  q.SelectSQL().Add("INNER JOIN " + p->TableName() + " P ON P." + p->UserIDNumber() + " = PDX." + x->UserIDNumber());
  q.WhereSQL().Add("AND P." + p->UserIDNumber() + " = " + IntToStr(AUserIDNumber));
  q.WhereSQL().Add("AND IsNull(D." + d->MarkAsDeleted() + ", 0) = 0");
  q.MarkSqlChanged();
  q.Open();
  bool any = false;
  for (q.First(); !q.Eof(); q.Next()) {
    // Numbers are appended one after another, with no separator, onto whatever DepartmentNumbers
    // already holds; the result is true when at least one row was read.
    DepartmentNumbers += q.Fields(0).AsString();
    any = true;
  }
  return any;
}

String TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(int AUserIDNumber, bool IsKorvamekMaster) {
  TPersonelDepartmentsXtabFX q(nullptr);
  q.SelectSQL().Clear();
  // For IsKorvamekMaster the bound number is 0, and the "@UserIdNumber = 0 OR" test then covers
  // every user.
  q.SelectSQL().Add("/*" + q.ClassName() +
                    ".GetHotelNumbersFromUserIDNumber*/DECLARE @UserIdNumber INT SET @UserIdNumber = " +
                    q.BindNamedValue("UserIDNumber", IsKorvamekMaster ? 0 : AUserIDNumber));
  // Only customers of type 7 whose hotel matches a department of the user yield hotel numbers,
  // each at most once.
  q.SelectSQL().Add(
      "SELECT DISTINCT C.HotelNumber FROM Personel P WITH (NOLOCK) INNER JOIN PersonelDepartmentsXTab PDX WITH "
      "(NOLOCK) ON PDX.UserIDNumber = P.UserIDNumber AND (@UserIdNumber = 0 OR P.UserIdNumber = @UserIdNumber)INNER "
      "JOIN Departments D WITH (NOLOCK) ON D.PK_Department = PDX.FK_Department INNER JOIN Customer C WITH (NOLOCK) "
      "ON C.CustomerTypeNumber = 7 AND  C.HotelNumber = D.HotelNumber");
  q.MarkSqlChanged();
  q.CreateSQL();
  String result;
  try {
    q.Client()->Open();
    TBasicClient* client = q.Client();
    // Each number is followed by a comma; for example, hotels 1 and 2 give "1,2,", which the lines
    // below trim to "1,2".
    for (client->First(); !client->Eof(); client->Next()) result += client->FieldByName("HotelNumber").AsString() + ",";
  } catch (...) {
    if (!result.empty()) result.pop_back();
    throw;
  }
  // With no rows the result is "".
  if (!result.empty()) result.pop_back();
  return result;
}

bool TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(int APK_DepartmentNumber, int APK_UserIDNumber) {
  TPersonelDepartmentsXtabFX q(nullptr);
  q.Properties()->SetUserIDNumber(APK_UserIDNumber);
  q.Properties()->SetFK_Department(APK_DepartmentNumber);
  q.Open();
  // True when a link row exists for this user and department.
  return !q.IsEmpty();
}

bool TPersonelDepartmentsXtabFX::Exists(TSQLConnection* ASQLConnection, int AUserIDNumber, int APK_Department) {
  TPersonelDepartmentsXtabFX q(nullptr);
  // Without a connection, the query keeps its default one.
  if (ASQLConnection != nullptr) q.SetSQLConnection(ASQLConnection);
  q.Properties()->SetUserIDNumber(AUserIDNumber);
  // A department of 0 or less is not filtered on, so any link of the user counts.
  if (APK_Department > 0) q.Properties()->SetFK_Department(APK_Department);
  q.Open();
  return !q.IsEmpty();
}

// ---- unit ----------------------------------------------------------------------------

void PersonnelFX::TUnitController::Initialization() { gSharedInstance = nullptr; }

}  // namespace mirvano
