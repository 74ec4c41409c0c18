// The storage entities of the hotel settings: the global values (HotelSetup),
// the values per hotel (HotelSetupValue linked by HotelSetupValueXTab), the
// change log (HotelSetupLog with the general log LogMirvano) and the mirror of
// the compiled defaults (HotelSetup_DefaultValues); and the business date of
// the table System.
//
// The settings model is the only user of these classes; it decides when a
// hotel's value is used and in which order a change is written and logged.
// Every write runs on the state the caller gives (the read-only default state
// refuses it); the temporary queries are freed before an operation returns.
#pragma once

#include "data/DBProcess.h"
#include "data/DataComponents.h"
#include "entities/BaseHotelSetupFX.h"
#include "entities/BaseHotelSetupLogFX.h"
#include "entities/BaseHotelSetupValueFX.h"
#include "entities/BaseHotelSetupValueXTabFX.h"
#include "entities/BaseHotelSetup_DefaultValuesFX.h"
#include "entities/BaseLogMirvanoFX.h"
#include "entities/HotelSetupTL.h"
#include "platform/rtl/DateUtils.h"

namespace mirvano {

class THotelSetupFX : public TBaseHotelSetupFX {
 public:
  // Binds HotelSetup, resets the cached business date, adds smAuto to the
  // select mode and gives the client dataset the editable text field
  // "PageName" (25 characters), which holds a row's page caption.
  explicit THotelSetupFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(THotelSetupFX)

  // Not used by any operation of the system.
  int UserGroup() const { return FUserGroup; }
  void SetUserGroup(int AValue) { FUserGroup = AValue; }

  // The value of ASetting in the open client dataset: the row's KeyValue, or
  // the setting's default when it has no row or its stored value is empty.
  // Fails (Exception) when the client dataset is not open or the search
  // fails.
  String Setting(TSetting ASetting);
  // Writes the global row of ASetting through AState (UPDATE of the row of
  // its key, or INSERT when the table has none, also after re-reading it)
  // and mirrors the values in the client dataset as a local change, which
  // is left on that row. An UPDATE that changes no row re-reads the table
  // and inserts the row when it is gone. Fails (Exception) when the client
  // dataset is not open.
  void SetSetting(TSetting ASetting, const String& AKeyValue, const String& LabelName, const String& TextValue,
                  TXState* AState);
  // The select of the settings screens: every row with a Boolean column
  // PerHotel (always 0 here); with AOnlyPublic only labelled rows of user
  // groups 2 to 4.
  void SelectForHotelSetupReport(bool AOnlyPublic);
  // The select text "/*<class>.GetSystemDateTime*/ SELECT getdate()".
  void SelectSystemDateTime();
  // Does nothing.
  void LimitedSelect() {}

  // The next GetSystemDate reads the business date again.
  static void ReloadSystemDate();
  // Fills "PageName" (the page caption) and "PerHotel" of every row of
  // AHotelSetupDateSet, deleting the rows whose page is in ADeleteTab; the
  // dataset ends indexed on "PageName".
  static void UpdatePageName(TClientDataSet* AHotelSetupDateSet, TTabPageNameSet ADeleteTab);
  // Active: takes the update lock on ASetting's row on State (true when the
  // lock was taken); otherwise releases a lock taken before (true). The lock
  // query is bound to the state given on every call.
  static bool Lock(TXState* State, bool Active, TSetting ASetting);
  // The lock trace of the lock query: a process query on the lock query's
  // state (owned by the lock query, bound anew on every call), with which a
  // caller finds what blocks a lock; null when no lock query exists.
  static TDbProcess* GetSetupLockTrace();
  // The page and the per-hotel flag of the setting named "hs" + ASearchkey
  // (without regard to case); tpnNotShown and false for no such setting.
  static TTabPageName GetPageName(const String& ASearchkey);
  static bool GetPerHotel(const String& ASearchkey);

 private:
  // Runs the UPDATE of ASetting's row on a temporary query; the rows changed.
  int UpdateRow(const String& AKey, const String& AKeyValue, const String& LabelName, const String& TextValue,
                TXState* AState);
  int FUserGroup = 0;
};

// The business date (whole days), read from System once and cached; the
// machine's date when it cannot be read.
TDateTime GetSystemDate();
// The business date plus the database server's time of day.
TDateTime GetSystemDateTime();

class THotelSetupValueFX : public TBaseHotelSetupValueFX {
 public:
  explicit THotelSetupValueFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(THotelSetupValueFX)

  // The global value (ACustomerNumber 0 or less) or the hotel's value of the
  // HotelSetup row AHotelSetupNumber; false (Value unchanged) when none.
  static bool GetValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, String& Value);
  // The number of the hotel's value row; false when none.
  static bool GetValueNumber(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int& ValueNumber);
  // Inserts a value row; answers its number.
  static int AppendValue(TXState* AState, const String& AKeyValue);
  // Changes a value row; false when no row changed.
  static bool EditValue(TXState* AState, int AValueNumber, const String& AKeyValue);
};

class THotelSetupValueXTabFX : public TBaseHotelSetupValueXTabFX {
 public:
  explicit THotelSetupValueXTabFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(THotelSetupValueXTabFX)

  // Links a value row to a setting's row and a hotel.
  static void AppendValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int AValueNumber);
  // The select of the hotels' values of all settings with the hotel's name.
  void SelectForHotelSearchDetail();
};

class THotelSetupLogFX : public TBaseHotelSetupLogFX {
 public:
  explicit THotelSetupLogFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(THotelSetupLogFX)

  // Inserts a setup-log row; nothing for a negative AHotelSetupNumber.
  static void Log(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int ALogNumber,
                  const String& AKeyValue);
  // The select of every logged change with its time, user, text and hotel.
  void SelectForHotelSearchLog();
};

class TLogMirvanoFX : public TBaseLogMirvanoFX {
 public:
  explicit TLogMirvanoFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TLogMirvanoFX)

  // Inserts a log row; answers its LogNumber.
  static int Log(TXState* AState, TDateTime ADateTime, int AUserIDNumber, const String& AText);
};

class THotelSetup_DefaultValuesFX : public TBaseHotelSetup_DefaultValuesFX {
 public:
  // Named "HotelSetup_DefaultValues".
  explicit THotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(THotelSetup_DefaultValuesFX)

  // Brings the table in step with the settings table (every setting from
  // ordinal 1: its ordinal, its name without "hs" and its default) on the
  // named state "StoreHotelSetup_DefaultValues": rewrites every row when
  // anything differs, writes nothing otherwise. Rolls back and passes the
  // error on when anything fails.
  static void StoreDefaultValues();
};

namespace HotelSetupFX {
// Frees the lock query (releasing its lock) and forgets the business date.
void ShutDown();
}  // namespace HotelSetupFX

}  // namespace mirvano
