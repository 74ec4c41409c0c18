/*
 * Reads and writes hotel settings and their per-hotel values, change logs and defaults mirror
 * through database query entities, and supplies the business date. THotelSetupFX reads a setting
 * by locating its search key in its open client dataset, and writes one with an UPDATE on a
 * temporary query, re-reading the table and falling back to an INSERT, then mirrors the values
 * into the client. Two globals are shared by the file: the cached business date, cleared by the
 * constructor, ReloadSystemDate and ShutDown, and one lock query made by the first active Lock
 * call, rebound to each caller's state and freed by ShutDown. The other classes each run one
 * statement on a temporary query bound to the caller's state.
 */
#include "entities/HotelSetupFX.h"

#include <cmath>
#include <memory>

#include "data/DataClasses.h"
#include "data/MirvanoFX.h"
#include "entities/HotelSetupKL.h"
#include "foundation/StringCL.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace {

// The business date, 0 while not loaded.
TDateTime gSystemDate = 0;
// The query that holds the update lock of Lock; none until the first lock.
THotelSetupFX* gLockQuery = nullptr;

// ASetting indexes the settings table directly, so it must be a valid ordinal of it.
String SearchKeyOf(TSetting ASetting) { return Setting[ASetting].SearchKey; }

// Runs the write statement prepared on AQuery and answers the rows changed.
int ExecWrite(TExtQuery& AQuery) { return AQuery.ExecSQL(false, true); }

// Runs the INSERT prepared on AQuery and answers the identity it made.
int ExecInsert(TExtQuery& AQuery) {
  // The identity is fetched before Reset; on any failure the query is still reset and the
  // exception passes on unchanged.
  try {
    AQuery.ExecSQL(false, false);
    int identity = 0;
    AQuery.GetIdentity(identity);
    AQuery.Reset();
    return identity;
  } catch (...) {
    AQuery.Reset();
    throw;
  }
}

}  // namespace

// ---- THotelSetupFX ----

THotelSetupFX::THotelSetupFX(TComponent* AOwner, TXState* AState) : TBaseHotelSetupFX(AOwner, AState) {
  NameAfterClass();
  // Every construction forgets the cached date, so the next GetSystemDate reads System again.
  gSystemDate = 0;
  TSelectModeSet mode = SelectMode();
  mode.Include(smAuto);
  SetSelectMode(mode);
  auto pageName = std::make_unique<TEditStringField>(25);
  pageName->SetFieldName("PageName");
  Client()->AddField(std::move(pageName));
}

String THotelSetupFX::Setting(TSetting ASetting) {
  const String key = SearchKeyOf(ASetting);
  // Qualified because inside this method the bare name Setting means the method itself, not the
  // settings table.
  const String& defaultValue = mirvano::Setting[ASetting].Default;
  TBasicClient* client = Client();
  if (!client->Active())
    throw Exception(ClassName() + ".Setting: Error getting setting '" + key + "'\rHotelSetup-component is not active!");
  // A search runs only when the current row is not already this key, so reading the same setting
  // twice costs no Locate.
  if (client->IsEmpty() || !SameText(client->FieldByName("SEARCHKEY").AsString(), key)) {
    try {
      // An index or field order chosen by someone else is left in place; only a client without one
      // gets bySEARCHKEY.
      if (client->IndexName().empty() && client->IndexFieldNames().empty()) {
        const String indexName = "bySEARCHKEY";
        bool made = false;
        for (const TIndexDef& index : client->IndexDefs()) made = made || SameText(index.Name, indexName);
        // The index outlives a reopening of the client; it is made once.
        if (!made) {
          // When the unique index cannot be added, a non-unique one with the same name and case
          // rule takes its place.
          try {
            client->AddIndex(indexName, "SEARCHKEY", ixUnique | ixCaseInsensitive);
          } catch (const Exception&) {
            client->AddIndex(indexName, "SEARCHKEY", ixCaseInsensitive);
          }
        }
        client->SetIndexName(indexName);
      }
      // No row returns the default straight away, even when that default is empty.
      if (!client->Locate("SEARCHKEY", Variant(key), loCaseInsensitive)) return defaultValue;
    } catch (const Exception& E) {
      // Any failure while indexing or searching is raised again with the key added and the
      // original message kept.
      throw Exception(ClassName() + ".Setting: Error by locating searchkey '" + key + "'\r" + E.Message());
    }
  }
  String result = client->FieldByName("KeyValue").AsString();
  // A stored "" with default "Hotel" gives "Hotel"; a stored "0" stays "0", since only empty
  // counts as missing.
  if (result.empty() && !defaultValue.empty()) result = defaultValue;
  return result;
}

int THotelSetupFX::UpdateRow(const String& AKey, const String& AKeyValue, const String& LabelName,
                             const String& TextValue, TXState* AState) {
  // A separate query on AState, so the write leaves this object's select and client dataset
  // untouched.
  THotelSetupFX query(nullptr, AState);
  query.Properties()->SetSEARCHKEY(AKey);
  query.Edit();
  query.Properties()->SetKeyValue(AKeyValue);
  query.Properties()->SetLabelName(LabelName);
  query.Properties()->SetTextValue(TextValue);
  return ExecWrite(query);
}

void THotelSetupFX::SetSetting(TSetting ASetting, const String& AKeyValue, const String& LabelName,
                               const String& TextValue, TXState* AState) {
  const String key = SearchKeyOf(ASetting);
  TBasicClient* client = Client();
  if (!client->Active())
    throw Exception(ClassName() + ".SetSetting: Error writing setting '" + key +
                    "'\rHotelSetup-component is not active!");
  // A row that the client shows but the table no longer holds (or that
  // another process inserted since the client was read) is found again by
  // re-reading the table; a row that is still missing is inserted.
  bool written = client->Locate("SEARCHKEY", Variant(key), loCaseInsensitive) &&
                 UpdateRow(key, AKeyValue, LabelName, TextValue, AState) > 0;
  // Both the failed Locate and an UPDATE of 0 rows end here.
  if (!written) {
    // The client is closed and reopened so it shows the table as it is now; the entity itself is
    // closed as well.
    client->Close();
    Close();
    client->Open();
    if (client->Locate("SEARCHKEY", Variant(key), loCaseInsensitive))
      written = UpdateRow(key, AKeyValue, LabelName, TextValue, AState) > 0;
  }
  // On success Locate left the client on the key's row, so that row is edited; otherwise a new
  // client row is appended.
  if (written) {
    client->Edit();
  } else {
    int identity = 0;
    {
      THotelSetupFX query(nullptr, AState);
      query.Insert();
      query.Properties()->SetSEARCHKEY(key);
      query.Properties()->SetKeyValue(AKeyValue);
      query.Properties()->SetLabelName(LabelName);
      query.Properties()->SetTextValue(TextValue);
      // The temporary query is freed at the end of this block, before the client is touched.
      identity = ExecInsert(query);
    }
    client->Append();
    client->FieldByName("SEARCHKEY").SetAsString(key);
    // The identity from the INSERT keeps the client row's number equal to the table's.
    client->FieldByName("HotelSetUpNumber").SetAsInteger(identity);
  }
  client->FieldByName("KeyValue").SetAsString(AKeyValue);
  client->FieldByName("LabelName").SetAsString(LabelName);
  client->FieldByName("TextValue").SetAsString(TextValue);
  // Posts into the client only; the table was already written above.
  client->Post();
}

void THotelSetupFX::SelectForHotelSetupReport(bool AOnlyPublic) {
  TSelectModeSet mode = SelectMode();
  mode.Include(smAuto);
  SetSelectMode(mode);
  SelectSQL().SetText(
      "/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH "
      "(NOLOCK)");
  // Cleared first so repeated calls do not pile up conditions.
  WhereSQL().Clear();
  if (AOnlyPublic) {
    WhereSQL().Add("AND NOT (LabelName is NULL) AND (LabelName <> '')");
    WhereSQL().Add("AND ((UserGroup = 2) OR (UserGroup = 3) OR (UserGroup = 4))");
  }
  // Registers the computed PerHotel column in the table definition and marks it as not original.
  const int i = TableDef()->Add("PerHotel", ftBoolean, 0, false, true, false, 0, 0, "", "", "", "");
  TableDef()->Items(i)->Original = false;
  MarkSqlChanged();
}

void THotelSetupFX::SelectSystemDateTime() {
  SelectSQL().SetText("/*" + ClassName() + ".GetSystemDateTime*/ SELECT getdate()");
}

void THotelSetupFX::ReloadSystemDate() { gSystemDate = 0; }

void THotelSetupFX::UpdatePageName(TClientDataSet* AHotelSetupDateSet, TTabPageNameSet ADeleteTab) {
  // Controls are disabled so bound controls are not refreshed for every row edited.
  AHotelSetupDateSet->DisableControls();
  try {
    if (AHotelSetupDateSet->Active()) {
      AHotelSetupDateSet->First();
      while (!AHotelSetupDateSet->Eof()) {
        const String key = AHotelSetupDateSet->FieldByName("SEARCHKEY").AsString();
        const TTabPageName page = GetPageName(key);
        const bool perHotel = GetPerHotel(key);
        if (ADeleteTab.Contains(page)) {
          AHotelSetupDateSet->Delete();
          // After Delete the cursor already stands on the following row, so Next is skipped; two
          // deletable rows in a row are both removed.
          continue;
        }
        AHotelSetupDateSet->Edit();
        AHotelSetupDateSet->FieldByName("PageName").SetAsString(TabPageCaptions[page]);
        AHotelSetupDateSet->FieldByName("PerHotel").SetAsBoolean(perHotel);
        AHotelSetupDateSet->Post();
        AHotelSetupDateSet->Next();
      }
    }
  } catch (...) {
    AHotelSetupDateSet->EnableControls();
    // The index is set only after all edits: with PageName indexed during the loop, editing a
    // caption would move rows under the cursor.
    AHotelSetupDateSet->SetIndexFieldNames("PageName");
    throw;
  }
  AHotelSetupDateSet->EnableControls();
  AHotelSetupDateSet->SetIndexFieldNames("PageName");
}

bool THotelSetupFX::Lock(TXState* State, bool Active, TSetting ASetting) {
  if (gLockQuery == nullptr) {
    // Releasing with no lock query has nothing to release and creates none.
    if (!Active) return true;
    gLockQuery = new THotelSetupFX(nullptr, State);
    gLockQuery->SetTraceEnabled(true);
  }
  // Closing ends any lock held by the previous open, both before a new lock and on release.
  gLockQuery->Close();
  if (!Active) return true;
  // The state given now, not the one of an earlier call: that one may since
  // have been given back, handed to another caller or freed.
  gLockQuery->SetState(State);
  gLockQuery->Properties()->SetSEARCHKEY(SearchKeyOf(ASetting));
  // Opens with the row-lock hint; the result of Open is the answer.
  return gLockQuery->Open(TSQLTableHintSet{sthRowLock});
}

TDbProcess* THotelSetupFX::GetSetupLockTrace() {
  if (gLockQuery == nullptr) return nullptr;
  // Found by name among the lock query's children, so every call returns the same object once
  // made.
  auto* trace = static_cast<TDbProcess*>(gLockQuery->FindComponent("SetupLockTrace"));
  if (trace == nullptr) {
    // Owned by the lock query and so freed with it in ShutDown.
    trace = new TDbProcess(gLockQuery, gLockQuery->State());
    trace->SetName("SetupLockTrace");
  }
  // Closed before rebinding so it keeps nothing read on the earlier state.
  if (trace->State() != gLockQuery->State()) {
    trace->Close();
    trace->SetState(gLockQuery->State());
  }
  return trace;
}

TTabPageName THotelSetupFX::GetPageName(const String& ASearchkey) {
  // The "hs" prefix is added here, so callers pass the bare key such as "HotelName".
  const std::optional<TSetting> s = SettingByName("hs" + ASearchkey);
  return s ? mirvano::Setting[*s].Tab : tpnNotShown;
}

bool THotelSetupFX::GetPerHotel(const String& ASearchkey) {
  const std::optional<TSetting> s = SettingByName("hs" + ASearchkey);
  return s ? mirvano::Setting[*s].PH : false;
}

// ---- business date ----

TDateTime GetSystemDate() {
  // 0 marks "not loaded"; a loaded date is kept until ReloadSystemDate, a construction or
  // ShutDown.
  if (gSystemDate == 0) {
    try {
      TExtQuery query(nullptr);
      query.SetReconnectEnabled(false);
      query.SetTableDef(MirvanoDef->TableByName("System"));
      query.Open();
      // An empty table or a zero date is handled like a failed read: the catch below uses the
      // machine's date.
      if (query.IsEmpty()) throw Exception("no business date");
      // Whole days: the date as the table holds it, without a time of day.
      gSystemDate = std::trunc(static_cast<double>(TString::ToDateTime(query.GetAsString("SYSTEMDATE"))));
      if (gSystemDate == 0) throw Exception("no business date");
    } catch (...) {
      // Today's date, whole days like the stored one, so that the server's
      // time of day can be added to it.
      gSystemDate = Date();
    }
  }
  return gSystemDate;
}

// Each call asks the server again; only the date part is cached.
TDateTime GetSystemDateTime() {
  TExtSQLQuery query(nullptr);
  query.SQL().Add("/*" + query.ClassName() + ".GetSystemDateTime*/ SELECT getdate()");
  query.Open();
  const double now = static_cast<double>(query.Fields(0).AsDateTime());
  // With now = 41702.75 the fraction 0.75 is added to a business date of 41701, giving 41701.75.
  return GetSystemDate() + (now - std::trunc(now));
}

// ---- THotelSetupValueFX ----

THotelSetupValueFX::THotelSetupValueFX(TComponent* AOwner, TXState* AState) : TBaseHotelSetupValueFX(AOwner, AState) {
  NameAfterClass();
}

bool THotelSetupValueFX::GetValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, String& Value) {
  THotelSetupValueFX query(nullptr, AState);
  query.SetTableDef(nullptr);  // the statement below as it stands
  // A customer number of 0 or less reads the global row; otherwise the hotel's value through the
  // link table.
  if (ACustomerNumber <= 0)
    query.SQL().SetText("/*" + query.ClassName() +
                        ".GetValue*/SELECT KeyValue FROM HotelSetup  WITH (NOLOCK) WHERE HotelSetUpNumber=" +
                        IntToStr(AHotelSetupNumber));
  else
    query.SQL().SetText("/*" + query.ClassName() +
                        ".GetValue*/SELECT KeyValue FROM HotelSetupValue  WITH (NOLOCK) INNER JOIN "
                        "HotelSetupValueXTab  WITH (NOLOCK) ON PK_ValueNumber=FK_ValueNumber AND HotelSetupNumber=" +
                        IntToStr(AHotelSetupNumber) + " AND CustomerNumber=" + IntToStr(ACustomerNumber));
  query.Open();
  // Value is written only when a row was found.
  if (query.ActiveDataset().IsEmpty()) return false;
  Value = query.ActiveDataset().Fields(0).AsString();
  return true;
}

bool THotelSetupValueFX::GetValueNumber(TXState* AState, int AHotelSetupNumber, int ACustomerNumber,
                                        int& ValueNumber) {
  THotelSetupValueFX query(nullptr, AState);
  query.SetTableDef(nullptr);  // the statement below as it stands
  // No global branch here: every customer number, 0 included, is searched in the link table.
  query.SQL().SetText("/*" + query.ClassName() +
                      ".GetValueNumber*/SELECT PK_ValueNumber FROM HotelSetupValue  WITH (NOLOCK) INNER JOIN "
                      "HotelSetupValueXTab  WITH (NOLOCK) ON PK_ValueNumber=FK_ValueNumber AND HotelSetupNumber=" +
                      IntToStr(AHotelSetupNumber) + " AND CustomerNumber=" + IntToStr(ACustomerNumber));
  query.Open();
  if (query.ActiveDataset().IsEmpty()) return false;
  ValueNumber = query.ActiveDataset().Fields(0).AsInteger();
  return true;
}

int THotelSetupValueFX::AppendValue(TXState* AState, const String& AKeyValue) {
  THotelSetupValueFX query(nullptr, AState);
  query.Insert();
  query.Properties()->SetKeyValue(AKeyValue);
  return ExecInsert(query);
}

bool THotelSetupValueFX::EditValue(TXState* AState, int AValueNumber, const String& AKeyValue) {
  THotelSetupValueFX query(nullptr, AState);
  // The primary key set before Edit picks the row the UPDATE changes.
  query.Properties()->SetPK_ValueNumber(AValueNumber);
  query.Edit();
  query.Properties()->SetKeyValue(AKeyValue);
  return ExecWrite(query) > 0;
}

// ---- THotelSetupValueXTabFX ----

THotelSetupValueXTabFX::THotelSetupValueXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetupValueXTabFX(AOwner, AState) {
  NameAfterClass();
}

void THotelSetupValueXTabFX::AppendValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber,
                                         int AValueNumber) {
  THotelSetupValueXTabFX query(nullptr, AState);
  query.Insert();
  query.Properties()->SetHotelSetupNumber(AHotelSetupNumber);
  query.Properties()->SetCustomerNumber(ACustomerNumber);
  query.Properties()->SetFK_ValueNumber(AValueNumber);
  // The count of rows changed is not used.
  ExecWrite(query);
}

void THotelSetupValueXTabFX::SelectForHotelSearchDetail() {
  SelectSQL().Clear();
  SelectSQL().Add("/*THotelSetupFX.SelectForHotelSearchDetail*/SELECT HotelSetupValue.KeyValue, Customer.LastName, "
                  "HotelSetup.HotelSetupNumber");
  SelectSQL().Add("FROM HotelSetupValueXTab WITH (NOLOCK)");
  SelectSQL().Add(
      "INNER JOIN HotelSetupValue WITH (NOLOCK) ON HotelSetupValue.PK_ValueNumber = HotelSetupValueXTab.FK_ValueNumber");
  SelectSQL().Add(
      "INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupValueXTab.HotelSetupNumber");
  SelectSQL().Add(
      "INNER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupValueXTab.CustomerNumber");
  // Rows are ordered by the hotel's number, not by setting.
  SetOrderBySQL("ORDER BY Customer.HotelNumber");
}

// ---- THotelSetupLogFX ----

THotelSetupLogFX::THotelSetupLogFX(TComponent* AOwner, TXState* AState) : TBaseHotelSetupLogFX(AOwner, AState) {
  NameAfterClass();
}

void THotelSetupLogFX::Log(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int ALogNumber,
                           const String& AKeyValue) {
  // Only negative numbers are skipped; 0 is logged.
  if (AHotelSetupNumber < 0) return;
  THotelSetupLogFX query(nullptr, AState);
  query.Insert();
  query.Properties()->SetHotelSetupNumber(AHotelSetupNumber);
  query.Properties()->SetCustomerNumber(ACustomerNumber);
  query.Properties()->SetLogNumber(ALogNumber);
  // AKeyValue is stored as OldKeyValue.
  query.Properties()->SetOldKeyValue(AKeyValue);
  ExecWrite(query);
}

void THotelSetupLogFX::SelectForHotelSearchLog() {
  SelectSQL().Clear();
  SelectSQL().Add("/*THotelSetupLogFX.SelectForHotelSearchLog*/SELECT LogMirvano.DateStamp, Personel.UserIdCode, "
                  "LogMirvano.Text, Customer.LastName, HotelSetup.HotelSetupNumber");
  SelectSQL().Add("FROM LogMirvano  WITH (NOLOCK)");
  SelectSQL().Add("INNER JOIN HotelSetupLog  WITH (NOLOCK) ON HotelSetupLog.LogNumber = LogMirvano.LogNumber");
  SelectSQL().Add("INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupLog.HotelSetupNumber");
  SelectSQL().Add("INNER JOIN Personel WITH (NOLOCK) ON Personel.UserIdNumber = LogMirvano.UserIdNumber");
  // Outer join, so a change whose CustomerNumber matches no customer is still listed, with an
  // empty LastName.
  SelectSQL().Add(
      "LEFT OUTER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupLog.CustomerNumber");
}

// ---- TLogMirvanoFX ----

TLogMirvanoFX::TLogMirvanoFX(TComponent* AOwner, TXState* AState) : TBaseLogMirvanoFX(AOwner, AState) {
  NameAfterClass();
}

int TLogMirvanoFX::Log(TXState* AState, TDateTime ADateTime, int AUserIDNumber, const String& AText) {
  TLogMirvanoFX query(nullptr, AState);
  query.Insert();
  query.Properties()->SetDateStamp(ADateTime);
  query.Properties()->SetUserIdNumber(AUserIDNumber);
  query.Properties()->SetText(AText);
  // The identity of the new row, its LogNumber.
  return ExecInsert(query);
}

// ---- THotelSetup_DefaultValuesFX ----

THotelSetup_DefaultValuesFX::THotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetup_DefaultValuesFX(AOwner, AState) {
  SetName("HotelSetup_DefaultValues");
}

void THotelSetup_DefaultValuesFX::StoreDefaultValues() {
  TXState* state = TXState::Get("StoreHotelSetup_DefaultValues", nullptr, true, false);
  try {
    String stored;
    {
      THotelSetup_DefaultValuesFX table(nullptr, state);
      // Ordered by Number so the stored text lines up with the compiled text built from ordinal 1
      // upwards.
      table.SetOrderBySQL("ORDER BY Number");
      table.Open();
      TDataSet& rows = table.ActiveDataset();
      for (rows.First(); !rows.Eof(); rows.Next())
        stored += IntToStr(rows.FieldByName("Number").AsInteger()) + rows.FieldByName("SearchKey").AsString() +
                  rows.FieldByName("DefaultValue").AsString();
    }
    String compiled;
    // Ordinal 0 is skipped, so the mirror holds SettingCount - 1 rows.
    for (int i = 1; i < SettingCount; ++i) {
      const auto s = static_cast<TSetting>(i);
      // Copy from position 3 drops the first two characters, so "hsHotelName" with default "Hotel"
      // adds i followed by "HotelNameHotel".
      compiled += IntToStr(i) + Copy(SettingName(s), 3) + Setting[s].Default;
    }
    // Any difference rewrites the whole table: every row is deleted, then every setting is
    // inserted again.
    if (stored != compiled) {
      {
        TExtSQLQuery del(nullptr, state);
        del.SQL().Add("DELETE FROM HotelSetup_DefaultValues");
        del.ExecSQL();
      }
      THotelSetup_DefaultValuesFX table(nullptr, state);
      for (int i = 1; i < SettingCount; ++i) {
        const auto s = static_cast<TSetting>(i);
        table.Insert();
        table.Properties()->SetNumber(i);
        table.Properties()->SetSearchKey(Copy(SettingName(s), 3));
        table.Properties()->SetDefaultValue(Setting[s].Default);
        ExecWrite(table);
      }
    }
  } catch (...) {
    // Failure drops the state without committing and passes the exception on.
    TXState::Drop(state, false, false);
    throw;
  }
  // Success drops the state with commit.
  TXState::Drop(state, true, false);
}

namespace HotelSetupFX {

void ShutDown() {
  // Deleting the lock query also frees the lock trace it owns; the next active Lock makes a new
  // one.
  delete gLockQuery;
  gLockQuery = nullptr;
  gSystemDate = 0;
}

}  // namespace HotelSetupFX

}  // namespace mirvano
