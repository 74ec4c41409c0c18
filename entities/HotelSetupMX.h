// The settings model: the one place where a setting's value is decided (the
// cached value, a hotel's own value, the global value or the compiled
// default) and where a value is written with its change log.
//
// Reads go through one shared open settings query per connection, kept in
// the component pool under "HotelSetup"; the settings table holds the
// one-value cache of every setting (Cached, Loaded). Instances serve the
// settings screens: a master dataset of the settings with their page
// captions, the hotels' values and the change log of the current setting as
// details, and a free-text search.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "data/BaseMX.h"
#include "entities/HotelSetupFX.h"
#include "entities/HotelSetupTL.h"

namespace mirvano {

// Where the change log takes the logged-in user's number from: the login
// singleton fills it. It answers nothing while nobody is logged in; unset
// counts as nobody logged in.
using TLoggedInUserSource = std::function<std::optional<int>()>;
void SetLoggedInUserSource(TLoggedInUserSource ASource);

// Where a read with shoBreakOnFirstDiffDefault takes the hotels' customer
// numbers from, in the hotels' order; unset, from the customers' shared
// hotels (tests set their own list).
using THotelNumbersSource = std::function<std::vector<int>()>;
void SetHotelNumbersSource(THotelNumbersSource ASource);

class THotelSetupMX : public TBaseMX {
 public:
  explicit THotelSetupMX(TComponent* AOwner = nullptr);
  MIRVANO_CLASS_NAME(THotelSetupMX)

  // All settings rows with their page caption and per-hotel flag; follows
  // its row with the two details.
  TClientDataSet* GetMasterDataset() override;
  // The hotels' values of the settings.
  TClientDataSet* GetDetailDataset() override;
  // The change log of the settings.
  TClientDataSet* HotelSetupLogDataSet();
  bool GetModified() override { return false; }
  void ValidateRowData(TDataSet* /*DataSet*/) override {}
  bool ValidateData() override { return true; }
  // The model never writes its datasets: false.
  bool ApplyData() override { return false; }
  void DiscardData() override {}
  // Fills the master dataset with the settings whose key (ASearchKey), label
  // (ALabelName) or text (ATextValue) contains AString without regard to
  // case; with ASearchKey also the settings that only have a default,
  // numbered 9000 + their ordinal.
  void Search(const String& AString, bool ASearchKey, bool ALabelName, bool ATextValue);

  // The value of ASetting for a hotel (ACustomerNumber 1 or more) or the
  // global value (0 or -1). A hotel's read of a setting that is not kept per
  // hotel fails (Exception).
  static String GetSetting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet);
  // GetSetting read as a Boolean (an integer, 0 false, or True/False), else
  // the default read so, else false.
  static bool GetSettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet);
  // GetSetting read as an integer, else the default read so, else 0.
  static int GetSettingInt(TSetting ASetting, int ACustomerNumber);
  // GetSetting read as a number with the locale's decimal separator, else
  // the default read so, else 0.
  static double GetSettingFloat(TSetting ASetting, int ACustomerNumber);
  // Writes a value (global for ACustomerNumber 0 or less) and logs the change
  // on AState; true when done. Takes no transaction of its own. When it
  // fails the shared query is read again and the cache of the setting's key
  // cleared, so nothing that AState's rollback undoes is still answered.
  static bool SetSetting(TXState* AState, TSetting ASetting, const String& AKeyValue, int ACustomerNumber,
                         const String& ALabelName, const String& ATextValue);
  // Forgets what a failed write may have left in memory: reads the shared
  // query again and clears the cache of every setting with ASetting's key.
  static void DiscardWrite(TSetting ASetting);
  // Marks every setting as not cached and reads the shared query again.
  static void CacheClear();
  static TDateTime SystemDate() { return GetSystemDate(); }
  static TDateTime SystemDateTime() { return GetSystemDateTime(); }
  static void SystemDateReload() { THotelSetupFX::ReloadSystemDate(); }

 private:
  void MasterAfterScroll();
  THotelSetupFX* FHotelSetup = nullptr;
  THotelSetupValueXTabFX* FHotelSetupHotelDetail = nullptr;
  THotelSetupLogFX* FHotelSetupLogDetail = nullptr;
};

// The shared, open settings query of the current default state.
THotelSetupFX* SharedHotelSetup();
// Writes one change-log entry on AState and answers its log number. The old
// and new values of a secret setting are logged as "***".
int LogSettingChange(TXState* AState, int AHotelSetupNumber, const String& ANewValue, TSetting ASetting,
                     int ACustomerNumber);
// A hotel's value of ASetting: its own value, else the global stored value,
// else (no row) the default.
String ReadHotelSettingValue(int ACustomerNumber, TSetting ASetting);
// The cache writers: Store always caches AValue under ACustomerNumber;
// Update caches it and clears the cache of every other setting with the
// same key.
void StoreCachedSetting(int ACustomerNumber, TSetting ASetting, const String& AValue);
void UpdateCachedSetting(int ACustomerNumber, TSetting ASetting, const String& AValue);

namespace HotelSetupMX {
class TUnitController {
 public:
  // Forgets the shared query (it belongs to the object pool).
  static void Initialization();
  static void Finalization() {}
};
}  // namespace HotelSetupMX

}  // namespace mirvano
