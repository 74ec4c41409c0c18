/*
 * Implements the typed settings facade over THotelSetupMX. Each typed call first checks the
 * setting's kind in the settings table, then reads through the model's static getters or turns its
 * value into the kind's text and hands it to SetSetting. SetSetting opens a state of its own, lets
 * the model write and log on it, commits only on a true answer and otherwise rolls back.
 * System-date and cache calls are plain forwards to the model.
 */
#include "entities/HotelSetupTX.h"

#include "entities/HotelSetupKL.h"
#include "entities/HotelSetupMX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/StringCL.h"
#include "platform/rtl/Format.h"

namespace mirvano {

namespace {

// Refuses a setting that is not of the accessor's kind.
void CheckKind(TSetting ASetting, TSettingKind AKind) {
  // The message names the requested kind, not the setting's: SettingInt on the Boolean
  // hsAllowBillEdit fails with "HotelSetupTX.SettingInteger: ... SearchKey: AllowBillEdit ...".
  if (Setting[ASetting].Kind == AKind) return;
  throw Exception(String("HotelSetupTX.Setting") + SettingKindCaptions[AKind] +
                  ": SettingKind is not correct for HotelSetupKL.Setting.SearchKey: " + Setting[ASetting].SearchKey +
                  " or developer is using wrong Setting function!");
}

}  // namespace

THotelSetupTX::THotelSetupTX(TComponent* AOwner) : TComponent(AOwner) { SetName(ClassName()); }

String THotelSetupTX::Setting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
  return THotelSetupMX::GetSetting(ASetting, ACustomerNumber, ASettingOptionSet);
}

bool THotelSetupTX::SettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
  CheckKind(ASetting, skBoolean);
  return THotelSetupMX::GetSettingBool(ASetting, ACustomerNumber, ASettingOptionSet);
}

int THotelSetupTX::SettingInt(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, skInteger);
  return THotelSetupMX::GetSettingInt(ASetting, ACustomerNumber);
}

double THotelSetupTX::SettingFloat(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, skFloat);
  return THotelSetupMX::GetSettingFloat(ASetting, ACustomerNumber);
}

TDateTime THotelSetupTX::SettingTime(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, skTime);
  TDateTime value = 0;
  // Resetting to 0 on failure keeps the answer 0 for an unreadable text, whatever the failed parse
  // left in value.
  if (!TryStrToTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber, {}), value)) value = 0;
  return value;
}

TDateTime THotelSetupTX::SettingDateTime(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, skDateTime);
  return TString::ToDateTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber, {}));
}

TDateTime THotelSetupTX::SettingDateTimeYYYYMMDD(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, skDateTimeYYYYMMDD);
  return TString::ToDateTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber, {}));
}

bool THotelSetupTX::SetSetting(TSetting ASetting, const String& AKeyValue, int ACustomerNumber,
                               const String& ALabelName, const String& ATextValue) {
  // The state is named "THotelSetupTX.SetSetting"; the model takes no transaction of its own, so
  // this state is the only one the write and its log entry run on.
  TXState* state = TXState::Get(StaticClassName() + String(".SetSetting"), nullptr, true, false);
  bool result = false;
  try {
    result = THotelSetupMX::SetSetting(state, ASetting, AKeyValue, ACustomerNumber, ALabelName, ATextValue);
  } catch (...) {
    // The rollback comes before DiscardWrite, so the shared query's re-read sees the rows as they
    // stand after the rollback; a failed first write of hsFinancialYearEnd then reads the default
    // 12 again.
    TXState::Drop(state, false, false);
    // The rollback has undone what the shared query may have read before it.
    THotelSetupMX::DiscardWrite(ASetting);
    // The caller receives the model's own exception, such as the not-logged-in message.
    throw;
  }
  // A false answer without an exception is also rolled back, but DiscardWrite is not called on
  // this path.
  TXState::Drop(state, result, false);
  return result;
}

bool THotelSetupTX::SetSettingBool(TSetting ASetting, bool AKeyValue, int ACustomerNumber, const String& ALabelName,
                                   const String& ATextValue) {
  CheckKind(ASetting, skBoolean);
  // Booleans are stored as "1" or "0", which GetSettingBool reads back as integers.
  return SetSetting(ASetting, AKeyValue ? "1" : "0", ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingInt(TSetting ASetting, int AKeyValue, int ACustomerNumber, const String& ALabelName,
                                  const String& ATextValue) {
  CheckKind(ASetting, skInteger);
  return SetSetting(ASetting, IntToStr(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingTime(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                   const String& ALabelName, const String& ATextValue) {
  CheckKind(ASetting, skTime);
  // Minutes only: 7:05 is stored as "07:05" and any seconds are dropped.
  return SetSetting(ASetting, FormatDateTime("hh:nn", AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingFloat(TSetting ASetting, double AKeyValue, int ACustomerNumber,
                                    const String& ALabelName, const String& ATextValue) {
  CheckKind(ASetting, skFloat);
  // FloatToStr uses the locale's decimal separator, the one GetSettingFloat expects when reading.
  return SetSetting(ASetting, FloatToStr(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingDateTime(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                       const String& ALabelName, const String& ATextValue) {
  CheckKind(ASetting, skDateTime);
  // Stored in the long date-time format and read back by TString::ToDateTime.
  return SetSetting(ASetting, FormatDateTime(DateTimeFormatLong, AKeyValue), ACustomerNumber, ALabelName,
                    ATextValue);
}

bool THotelSetupTX::SetSettingDateTimeYYYYMMDD(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                               const String& ALabelName, const String& ATextValue) {
  CheckKind(ASetting, skDateTimeYYYYMMDD);
  // Only the date is stored; the time of day in AKeyValue is dropped.
  return SetSetting(ASetting, FormatDateTime(DateFormatYYYYMMDD, AKeyValue), ACustomerNumber, ALabelName,
                    ATextValue);
}

// These four calls go straight to the model with no kind check or state.
TDateTime THotelSetupTX::SystemDateGet() { return THotelSetupMX::SystemDate(); }
TDateTime THotelSetupTX::SystemDateTimeGet() { return THotelSetupMX::SystemDateTime(); }
void THotelSetupTX::SystemDateReload() { THotelSetupMX::SystemDateReload(); }
void THotelSetupTX::CacheClear() { THotelSetupMX::CacheClear(); }

}  // namespace mirvano
