/*
 * Reads and writes hotel settings through one shared hotel-setup query per default state, and
 * caches each read in the Cached and Loaded fields of the settings table. GetSetting returns the
 * cached text when Loaded equals the requested customer; otherwise it reads either the global
 * value or a hotel's value, which falls back to the row's value and then to the compiled default.
 * SetSetting writes the row or a per-hotel value, logs the change with the old value, and only
 * then updates the cache. If the write throws, DiscardWrite invalidates every setting with the
 * same key and reloads the shared query. The instance side feeds a setup screen: the master rows
 * come from a search, and two detail datasets are filtered to the master's current row.
 */
#include "entities/HotelSetupMX.h"

#include <cmath>
#include <memory>

#include "data/MirvanoFX.h"
#include "data/PoolableComponent.h"
#include "entities/CustomerFX.h"
#include "entities/HotelSetupKL.h"
#include "foundation/Poolable.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace {

// Reused only while its state is the current default state.
THotelSetupFX* gSharedHotelSetup = nullptr;
// While this source is empty, reading the logged-in user throws; while the hotel-number source is
// empty, hotel numbers come from the shared hotels dataset.
TLoggedInUserSource gLoggedInUser;
THotelNumbersSource gHotelNumbers;

// The hotels' customer numbers, walking the shared hotels from the first row.
std::vector<int> SharedHotelCustomerNumbers() {
  // Walking from First to Eof moves the shared hotels' cursor.
  TBasicClient* hotels = TCustomerFX::SharedHotels()->Client();
  const String column = MirvanoDef->Customer()->CustomerNumber();
  std::vector<int> numbers;
  for (hotels->First(); !hotels->Eof(); hotels->Next()) numbers.push_back(hotels->FieldByName(column).AsInteger());
  return numbers;
}

const char* const SharedKey = "HotelSetup";
const char* const SecretMask = "***";

// Accepts any integer (non-zero is true) or True/False in any case; for example, "2" gives true.
// Any other text returns false and leaves AValue unchanged.
bool ReadBool(const String& AText, bool& AValue) {
  int n = 0;
  if (TryStrToInt(AText, n)) {
    AValue = n != 0;
    return true;
  }
  if (SameText(AText, "True") || SameText(AText, "False")) {
    AValue = SameText(AText, "True");
    return true;
  }
  return false;
}

// The logged-in user's number, as the login singleton answers it.
int LoggedInUserIDNumber() {
  // Throws both when no source is set and when the source answers no user.
  const std::optional<int> user = gLoggedInUser ? gLoggedInUser() : std::nullopt;
  if (!user) throw Exception("TLoginSMX.GetUserIDNumber: Trying to read UserID number while not logged in.");
  return *user;
}

}  // namespace

void SetLoggedInUserSource(TLoggedInUserSource ASource) { gLoggedInUser = std::move(ASource); }
void SetHotelNumbersSource(THotelNumbersSource ASource) { gHotelNumbers = std::move(ASource); }

// ---- module routines ----

THotelSetupFX* SharedHotelSetup() {
  TXState* state = TXState::GetDefaultState();
  THotelSetupFX* shared = gSharedHotelSetup;
  // On a state change the component is looked up in the collection under SharedKey, and it is
  // created, opened and registered there only when none is found.
  if (shared == nullptr || shared->State() != state) {
    shared = TXE5Fix::Get<THotelSetupFX>(ComponentCollection(), SharedKey, state);
    if (shared == nullptr) {
      shared = new THotelSetupFX(Pool(), state);
      shared->Client()->Open();
      TXE5Fix::Put(ComponentCollection(), SharedKey, shared, true);
    }
  }
  // A query that DiscardWrite closed is opened again here.
  if (!shared->Client()->Active()) shared->Client()->Open();
  gSharedHotelSetup = shared;
  return shared;
}

int LogSettingChange(TXState* AState, int AHotelSetupNumber, const String& ANewValue, TSetting ASetting,
                     int ACustomerNumber) {
  const int user = LoggedInUserIDNumber();
  // A user number of zero or below counts as not logged in.
  if (user <= 0) throw Exception(THotelSetupMX::StaticClassName() + String(".Log: No user is logged in!"));
  String oldValue;
  // The old value is the stored value for this row and customer, or "N/A" when there is none.
  if (!THotelSetupValueFX::GetValue(AState, AHotelSetupNumber, ACustomerNumber, oldValue)) oldValue = "N/A";
  SharedHotelSetup();
  const double now = static_cast<double>(Now());
  // Keeps the day of the system date and the time of day of the clock: with Now 45000.75 and a
  // system date of 45010.2, the stamp is 45010.75.
  const TDateTime stamp = std::trunc(static_cast<double>(GetSystemDate())) + (now - std::trunc(now));
  // A secret (a password, a PIN or an access code) never enters the log.
  const bool secret = IsSecretSetting(ASetting);
  const String loggedOld = secret ? String(SecretMask) : oldValue;
  const String loggedNew = secret ? String(SecretMask) : ANewValue;
  const String text = "Hotel-setting \"" + Setting[ASetting].SearchKey + "\" changed value from \"" + loggedOld +
                      "\" to \"" + loggedNew + "\"";
  // The general log receives the text; the hotel-setup log ties that log number to the row, the
  // customer and the old value.
  const int logNumber = TLogMirvanoFX::Log(AState, stamp, user, text);
  THotelSetupLogFX::Log(AState, AHotelSetupNumber, ACustomerNumber, logNumber, loggedOld);
  return logNumber;
}

String ReadHotelSettingValue(int ACustomerNumber, TSetting ASetting) {
  THotelSetupFX* shared = SharedHotelSetup();
  TBasicClient* client = shared->Client();
  // The row is located by key without regard to case. A stored per-hotel value wins, then the
  // row's KeyValue; when there is no row, or the query is closed, the compiled default is
  // returned.
  if (client->Active() && client->Locate("SEARCHKEY", Variant(Setting[ASetting].SearchKey), loCaseInsensitive)) {
    String value;
    if (THotelSetupValueFX::GetValue(TXState::GetDefaultState(), client->FieldByName("HotelSetUpNumber").AsInteger(),
                                     ACustomerNumber, value))
      return value;
    return client->FieldByName("KeyValue").AsString();
  }
  return Setting[ASetting].Default;
}

void StoreCachedSetting(int ACustomerNumber, TSetting ASetting, const String& AValue) {
  // Loaded names the customer that Cached belongs to, with 0 for the global value and -1 for
  // nothing cached.
  Setting[ASetting].Cached = AValue;
  Setting[ASetting].Loaded = ACustomerNumber;
}

void UpdateCachedSetting(int ACustomerNumber, TSetting ASetting, const String& AValue) {
  // Settings that share the key share the stored value: their cache is stale now.
  const String& key = Setting[ASetting].SearchKey;
  // SameText ignores case, so every other setting whose key differs only in case loses its cache
  // too.
  for (int i = 0; i < SettingCount; ++i)
    if (i != ASetting && SameText(Setting[i].SearchKey, key)) Setting[i].Loaded = -1;
  if (Setting[ASetting].Loaded == ACustomerNumber)
    Setting[ASetting].Cached = AValue;
  else
    StoreCachedSetting(ACustomerNumber, ASetting, AValue);
}

// ---- THotelSetupMX ----

THotelSetupMX::THotelSetupMX(TComponent* AOwner) : TBaseMX(AOwner) {}

String THotelSetupMX::GetSetting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
  TSettingRecord& r = Setting[ASetting];
  // A per-hotel read of a setting without PH throws before any cache is used.
  if (ACustomerNumber > 0 && !r.PH)
    throw Exception(StaticClassName() +
                    String(".GetSetting: Setting is called per hotel, but is not marked as a per hotel setting in "
                           "HotelSetupKL.Setting.SearchKey: ") +
                    r.SearchKey);
  // -1 and 0 both mean the global value, which is cached under 0.
  const int c = ACustomerNumber == -1 ? 0 : ACustomerNumber;
  if (r.Loaded == c) return r.Cached;
  if (c >= 1) {
    String result = ReadHotelSettingValue(c, ASetting);
    StoreCachedSetting(c, ASetting, result);
    return result;
  }
  // This option returns the first hotel value that differs from the default, otherwise the last
  // hotel's value, and an empty text when there are no hotels; it never caches. A global value
  // already cached is returned before this branch is reached.
  if (ASettingOptionSet.Contains(shoBreakOnFirstDiffDefault)) {
    String result;
    for (int hotel : gHotelNumbers ? gHotelNumbers() : SharedHotelCustomerNumbers()) {
      result = ReadHotelSettingValue(hotel, ASetting);
      if (result != r.Default) break;
    }
    return result;
  }
  String result = SharedHotelSetup()->Setting(ASetting);
  StoreCachedSetting(c, ASetting, result);
  return result;
}

bool THotelSetupMX::GetSettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
  bool value = false;
  // Stored text that is not a boolean falls back to the default: "yes" with default "1" gives
  // true.
  if (ReadBool(GetSetting(ASetting, ACustomerNumber, ASettingOptionSet), value)) return value;
  if (ReadBool(Setting[ASetting].Default, value)) return value;
  return false;
}

int THotelSetupMX::GetSettingInt(TSetting ASetting, int ACustomerNumber) {
  int value = 0;
  if (TryStrToInt(GetSetting(ASetting, ACustomerNumber, {}), value)) return value;
  if (TryStrToInt(Setting[ASetting].Default, value)) return value;
  return 0;
}

double THotelSetupMX::GetSettingFloat(TSetting ASetting, int ACustomerNumber) {
  double value = 0;
  if (TryStrToFloat(GetSetting(ASetting, ACustomerNumber, {}), value)) return value;
  if (TryStrToFloat(Setting[ASetting].Default, value)) return value;
  return 0;
}

bool THotelSetupMX::SetSetting(TXState* AState, TSetting ASetting, const String& AKeyValue, int ACustomerNumber,
                               const String& ALabelName, const String& ATextValue) {
  try {
    THotelSetupFX* shared = SharedHotelSetup();
    TBasicClient* client = shared->Client();
    const String& key = Setting[ASetting].SearchKey;
    // Whether the row exists is decided before anything is written, and the branches below depend
    // on it.
    const bool exists = client->Active() && client->Locate("SEARCHKEY", Variant(key), loCaseInsensitive);
    if (ACustomerNumber <= 0) {
      if (exists) {
        // Logging comes before the write, so the old value is read while the row is unchanged.
        LogSettingChange(AState, client->FieldByName("HotelSetUpNumber").AsInteger(), AKeyValue, ASetting, -1);
        shared->SetSetting(ASetting, AKeyValue, ALabelName, ATextValue, AState);
      } else {
        // The new row already holds the value, so the entry logs it as the
        // old value too.
        shared->SetSetting(ASetting, AKeyValue, ALabelName, ATextValue, AState);
        LogSettingChange(AState, client->FieldByName("HotelSetUpNumber").AsInteger(), AKeyValue, ASetting, -1);
      }
    } else {
      // A hotel's first value of a setting without a row: the row is made
      // with the compiled default as the global value, so that the other
      // hotels keep reading what they read before.
      if (!exists) shared->SetSetting(ASetting, Setting[ASetting].Default, String(), String(), AState);
      const int number = client->FieldByName("HotelSetUpNumber").AsInteger();
      LogSettingChange(AState, number, AKeyValue, ASetting, ACustomerNumber);
      int valueNumber = 0;
      // An existing value for this hotel is edited; otherwise a value is appended and linked to
      // the row and the hotel.
      if (THotelSetupValueFX::GetValueNumber(AState, number, ACustomerNumber, valueNumber)) {
        THotelSetupValueFX::EditValue(AState, valueNumber, AKeyValue);
      } else {
        valueNumber = THotelSetupValueFX::AppendValue(AState, AKeyValue);
        THotelSetupValueXTabFX::AppendValue(AState, number, ACustomerNumber, valueNumber);
      }
    }
  } catch (...) {
    // Any failure invalidates the cache for this key and reloads the query before the exception
    // goes on; the cache update below is skipped.
    DiscardWrite(ASetting);
    throw;
  }
  // The cache changes only after every write has succeeded.
  UpdateCachedSetting(ACustomerNumber, ASetting, AKeyValue);
  return true;
}

void THotelSetupMX::DiscardWrite(TSetting ASetting) {
  const String& key = Setting[ASetting].SearchKey;
  // Unlike UpdateCachedSetting, this also clears the written setting's own cache.
  for (int i = 0; i < SettingCount; ++i)
    if (SameText(Setting[i].SearchKey, key)) Setting[i].Loaded = -1;
  try {
    if (gSharedHotelSetup != nullptr) gSharedHotelSetup->ReloadDataset(-1, -1, false);
  } catch (const Exception&) {
    // The shared query is read again by the next use that finds it closed.
    if (gSharedHotelSetup != nullptr) gSharedHotelSetup->Client()->Close();
  }
}

void THotelSetupMX::CacheClear() {
  // Every cached value is dropped before the shared query is read again.
  for (int i = 0; i < SettingCount; ++i) Setting[i].Loaded = -1;
  SharedHotelSetup()->ReloadDataset(-1, -1, false);
}

// ---- instance side ----

TClientDataSet* THotelSetupMX::GetMasterDataset() {
  // Created on first use, owned by this module, and opened once.
  if (FHotelSetup == nullptr) {
    FHotelSetup = new THotelSetupFX(this);
    FHotelSetup->SelectForHotelSetupReport(false);
    FHotelSetup->Client()->Open();
    // Each scroll of the master filters both detail datasets to the new row.
    FHotelSetup->Client()->AfterScroll = [this](TObject*) { MasterAfterScroll(); };
  }
  THotelSetupFX::UpdatePageName(FHotelSetup->Client(), {});
  return FHotelSetup->Client();
}

TClientDataSet* THotelSetupMX::GetDetailDataset() {
  if (FHotelSetupHotelDetail == nullptr) {
    FHotelSetupHotelDetail = new THotelSetupValueXTabFX(this);
    FHotelSetupHotelDetail->SelectForHotelSearchDetail();
    FHotelSetupHotelDetail->Client()->Open();
  }
  return FHotelSetupHotelDetail->Client();
}

TClientDataSet* THotelSetupMX::HotelSetupLogDataSet() {
  if (FHotelSetupLogDetail == nullptr) {
    FHotelSetupLogDetail = new THotelSetupLogFX(this);
    FHotelSetupLogDetail->SelectForHotelSearchLog();
    FHotelSetupLogDetail->Client()->Open();
  }
  return FHotelSetupLogDetail->Client();
}

void THotelSetupMX::MasterAfterScroll() {
  // Nothing is filtered until all three datasets exist, nor while the shared query's controls are
  // disabled.
  if (FHotelSetup == nullptr || FHotelSetupHotelDetail == nullptr || FHotelSetupLogDetail == nullptr) return;
  if (gSharedHotelSetup != nullptr && gSharedHotelSetup->Client()->ControlsDisabled()) return;
  TClientDataSet* master = FHotelSetup->Client();
  for (TExtQuery* detail : {static_cast<TExtQuery*>(FHotelSetupHotelDetail), static_cast<TExtQuery*>(FHotelSetupLogDetail)}) {
    TClientDataSet* ds = detail->Client();
    // Controls are re-enabled on both the normal path and the throwing path.
    ds->DisableControls();
    try {
      if (ds->Active()) {
        ds->SetFiltered(false);
        // The detail rows are those of the master's current HotelSetUpNumber; a closed master gets
        // a fixed number in the filter instead.
        ds->SetFilter(master->Active()
                          ? "HotelSetUpNumber=" + IntToStr(master->FieldByName("HotelSetUpNumber").AsInteger())
                          : String("HotelSetUpNumber=-666"));
        ds->SetFiltered(true);
      }
    } catch (...) {
      ds->EnableControls();
      throw;
    }
    ds->EnableControls();
  }
}

void THotelSetupMX::Search(const String& AString, bool ASearchKey, bool ALabelName, bool ATextValue) {
  TClientDataSet* master = GetMasterDataset();
  // Each search rebuilds the master rows from nothing.
  master->EmptyDataSet();
  const String wanted = AnsiUpperCase(AString);
  // Matching is a substring test on upper-cased texts, so it ignores case.
  auto contains = [&wanted](const String& AText) { return Pos(wanted, AnsiUpperCase(AText)) > 0; };
  TBasicClient* source = SharedHotelSetup()->Client();
  for (source->First(); !source->Eof(); source->Next()) {
    const String key = source->FieldByName("SEARCHKEY").AsString();
    if (!((ASearchKey && contains(key)) || (ALabelName && contains(source->FieldByName("LabelName").AsString())) ||
          (ATextValue && contains(source->FieldByName("TextValue").AsString()))))
      continue;
    master->Append();
    for (const char* f : {"HotelSetUpNumber", "SEARCHKEY", "KeyValue", "LabelName", "TextValue", "UserGroup"})
      master->FieldByName(f).SetValue(source->FieldByName(f).Value());
    master->FieldByName("PageName").SetAsString(TabPageCaptions[THotelSetupFX::GetPageName(key)]);
    master->Post();
  }
  // Default rows are added only when searching by key.
  if (!ASearchKey) return;
  THotelSetup_DefaultValuesFX defaults(nullptr);
  defaults.Open();
  TDataSet& rows = defaults.ActiveDataset();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const String key = rows.FieldByName("SearchKey").AsString();
    // A key that the shared rows already put in the master is not added again.
    if (!contains(key) || master->Locate("SEARCHKEY", Variant(key), loCaseInsensitive)) continue;
    master->Append();
    master->FieldByName("HotelSetUpNumber").SetAsInteger(rows.FieldByName("Number").AsInteger() + 9000);
    master->FieldByName("SEARCHKEY").SetAsString(key);
    master->FieldByName("KeyValue").SetAsString(String());
    master->FieldByName("LabelName").SetAsString(String());
    master->FieldByName("TextValue").SetAsString(String());
    master->FieldByName("PageName").SetAsString(TabPageCaptions[THotelSetupFX::GetPageName(key)]);
    master->FieldByName("UserGroup").SetAsInteger(-1);
    master->Post();
  }
}

namespace HotelSetupMX {
// Drops the cached pointer, so the next SharedHotelSetup looks the component up again.
void TUnitController::Initialization() { gSharedHotelSetup = nullptr; }
}  // namespace HotelSetupMX

}  // namespace mirvano
