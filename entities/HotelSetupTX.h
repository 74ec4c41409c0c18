// The typed settings facade through which the system reads and writes hotel
// settings: a getter and a setter per kind of setting (each refuses a setting
// of another kind), the text in which each kind is stored, and a transaction
// of its own around every write.
//
// Stored texts: Boolean "0"/"1"; integer in decimal; time "hh:nn" with the
// locale's time separator; float in its shortest text with the locale's
// decimal separator; date-time in DateTimeFormatLong; date "yyyymmdd".
// ACustomerNumber is a hotel's customer number, or 0 or -1 for the global
// value.
#pragma once

#include "entities/HotelSetupTL.h"
#include "platform/components/Components.h"
#include "platform/rtl/DateUtils.h"

namespace mirvano {

class THotelSetupTX : public TComponent {
 public:
  // Named after its class.
  explicit THotelSetupTX(TComponent* AOwner = nullptr);
  MIRVANO_CLASS_NAME(THotelSetupTX)

  // The raw text of any setting; no kind check.
  static String Setting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet);
  // The typed reads. Each fails (Exception) for a setting of another kind,
  // before anything is read; none fails on an unreadable stored text.
  static bool SettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet);
  static int SettingInt(TSetting ASetting, int ACustomerNumber);
  static double SettingFloat(TSetting ASetting, int ACustomerNumber);
  // The stored time of day; 0 for a text that is no time.
  static TDateTime SettingTime(TSetting ASetting, int ACustomerNumber);
  // The stored date-time; 0 for an empty or unreadable text.
  static TDateTime SettingDateTime(TSetting ASetting, int ACustomerNumber);
  static TDateTime SettingDateTimeYYYYMMDD(TSetting ASetting, int ACustomerNumber);

  // Writes the text unchanged (no kind check) with its change log on a named
  // state of its own ("THotelSetupTX.SetSetting"), committed only when the
  // write succeeds; a failure rolls everything of this call back and passes
  // on. True when written.
  static bool SetSetting(TSetting ASetting, const String& AKeyValue, int ACustomerNumber, const String& ALabelName,
                         const String& ATextValue);
  // The typed writes: kind check, the value in the kind's text, SetSetting.
  static bool SetSettingBool(TSetting ASetting, bool AKeyValue, int ACustomerNumber, const String& ALabelName,
                             const String& ATextValue);
  static bool SetSettingInt(TSetting ASetting, int AKeyValue, int ACustomerNumber, const String& ALabelName,
                            const String& ATextValue);
  static bool SetSettingTime(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber, const String& ALabelName,
                             const String& ATextValue);
  static bool SetSettingFloat(TSetting ASetting, double AKeyValue, int ACustomerNumber, const String& ALabelName,
                              const String& ATextValue);
  static bool SetSettingDateTime(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                 const String& ALabelName, const String& ATextValue);
  static bool SetSettingDateTimeYYYYMMDD(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                         const String& ALabelName, const String& ATextValue);

  static TDateTime SystemDateGet();
  static TDateTime SystemDateTimeGet();
  static void SystemDateReload();
  static void CacheClear();
};

}  // namespace mirvano
