// Types of the hotel settings: the settings enumeration TSetting (generated
// from the settings catalogue tools/settings.tsv), the kinds of setting
// values, the pages of the setup screens, one row of the settings table, and
// the run-time names of the settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "entities/HotelSetupSettings.h"
#include "foundation/EnumSet.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// How the value text of a setting is read.
enum TSettingKind : std::uint8_t {
  skUnknown,
  skString,
  skBoolean,
  skInteger,
  skTime,
  skColor,
  skFloat,
  skDateTime,
  skDateTimeYYYYMMDD
};
inline constexpr int SettingKindCount = 9;

// The pages of the setup screens; tpnNotShown is the page of a key that
// belongs to no setting.
enum TTabPageName : std::uint8_t {
  tpnArrangement,
  tpnAutomization,
  tpnBill,
  tpnBonusPoints,
  tpnBooking,
  tpnCashier,
  tpnCentralOffice,
  tpnCheckIn,
  tpnCleaning,
  tpnCommissions,
  tpnCustomerFile,
  tpnDatabaseClean,
  tpnDistributor,
  tpnDomino,
  tpnEconomy,
  tpnEvents,
  tpnEmail,
  tpnFileLocation,
  tpnHalls,
  tpnHallScheduler,
  tpnHeaderNames,
  tpnInterface,
  tpnLetters,
  tpnMaintenence,
  tpnMisc,
  tpnNameAddress,
  tpnNameList,
  tpnNightAudit,
  tpnOnline,
  tpnOrderBookAndBudget,
  tpnOwner,
  tpnPictures,
  tpnPackets,
  tpnProducts,
  tpnRates,
  tpnReport,
  tpnResStatus,
  tpnRoomAssign,
  tpnRoomBooking,
  tpnSMS,
  tpnStatistic,
  tpnStock,
  tpnTableBooking,
  tpnTerminal,
  tpnToDoRules,
  tpnTodoSetup,
  tpnYield,
  tpnNotShown
};
inline constexpr int TabPageCount = 48;
using TTabPageNameSet = TEnumSet<TTabPageName, TabPageCount>;

// Options of the settings model.
enum TSettingOption { shoBreakOnFirstDiffDefault };
using TSettingOptionSet = TEnumSet<TSettingOption, 1>;

// One row of the settings table.
struct TSettingRecord {
  TTabPageName Tab = tpnArrangement;
  String SearchKey;  // key in the settings tables of the database
  String Default;    // default text; empty: no default
  String Cached;     // the cached value
  TSetting SettingType = hsDUMMYdoNOTuse;  // the setting of this row
  TSettingKind Kind = skUnknown;
  bool PH = false;  // may carry a value per hotel
  bool AG = false;
  std::int32_t Loaded = -1;  // whose value Cached holds: a hotel's customer number, 0 global, -1 none
};

// The name of a setting ("hsHotelName"); a value outside the enumeration
// answers its ordinal in decimal.
String SettingName(TSetting ASetting);
// The setting of a name, compared without regard to case; none for a name
// that is no setting's.
std::optional<TSetting> SettingByName(const String& AName);

// Where the default of a catalogue row comes from.
enum TSettingDefaultSource : std::uint8_t {
  sdsText,      // Default as compiled
  sdsResource,  // a resource string, loaded at start-up (Default is its base text)
  sdsBuilt      // built by the settings table's start-up
};

// One row of the compiled settings catalogue.
struct TSettingCatalogueRow {
  TTabPageName Tab;
  TSettingKind Kind;
  bool PH;
  bool Secret;  // holds a password, PIN code or access code
  TSettingDefaultSource Source;
  const char* SearchKey;  // null: the key is the name without its first two characters
  const char* Default;
};

// The catalogue row of a setting.
const TSettingCatalogueRow& SettingCatalogue(TSetting ASetting);
inline bool IsSecretSetting(TSetting ASetting) { return SettingCatalogue(ASetting).Secret; }

// A setting whose default is a resource string, with that resource string.
struct TSettingResourceDefault {
  TSetting Setting;
  const TResString* Resource;
};
std::span<const TSettingResourceDefault> SettingResourceDefaults();

}  // namespace mirvano
