// The settings table: one row per setting, indexed by TSetting, with the
// captions of the setup pages and of the setting kinds.
//
// Start-up builds the table from the compiled catalogue, loads the defaults
// that are resource strings, checks and completes the table (search keys,
// Loaded) and builds the remaining defaults. From then on only Cached and
// Loaded change (the settings model writes them).
#pragma once

#include <span>

#include "entities/HotelSetupTL.h"
#include "platform/rtl/ResStrings.h"

namespace mirvano {

// Captions of the setup pages. The captions of tpnPictures and tpnPackets
// show each other's word, as the setup screens have always shown them.
inline constexpr const char* TabPageCaptions[TabPageCount] = {"Arrangement",
                                                              "Automization",
                                                              "Bill",
                                                              "Bonus Points",
                                                              "Booking",
                                                              "Cashier",
                                                              "Central Office",
                                                              "Check In",
                                                              "Cleaning",
                                                              "Commissions",
                                                              "Customer File",
                                                              "DatabaseClean",
                                                              "Distributor",
                                                              "Domino",
                                                              "Economy",
                                                              "Course",
                                                              "EMail",
                                                              "File Locations",
                                                              "Halls",
                                                              "Hall Scheduler",
                                                              "Header Names",
                                                              "InterFace",
                                                              "Letters",
                                                              "Maintenance",
                                                              "Misc",
                                                              "Name & Address",
                                                              "Name List",
                                                              "Night Audit",
                                                              "Online",
                                                              "Orderbo. & Budget",
                                                              "Owner",
                                                              "Packets",
                                                              "Pictures",
                                                              "Products",
                                                              "Rates",
                                                              "Report & List Design",
                                                              "Reservation Status",
                                                              "Room Assignment",
                                                              "Room Booking",
                                                              "SMS",
                                                              "Statistic",
                                                              "Stock",
                                                              "Table booking",
                                                              "Terminal",
                                                              "ToDo Rules",
                                                              "ToDo Setup",
                                                              "Yield",
                                                              "NotShown"};

// Captions of the setting kinds (skDateTimeYYYYMMDD's has three Y's).
inline constexpr const char* SettingKindCaptions[SettingKindCount] = {
    "Unknown", "String", "Boolean", "Integer", "Time", "Color", "Float", "DateTime", "DateTimeYYYMMDD"};

// The settings table, indexed by TSetting: Setting[hsHotelName].SearchKey.
// Filled by the unit's start-up; module-wide and unlocked.
extern TSettingRecord Setting[SettingCount];

// Captions of the house-owner filter, loaded from resource strings at
// start-up: "Unknown", "Only house owner", "Not house owner", "All".
extern String HouseOwnerFilterCaptions[4];

namespace HotelSetupKL {

// The default of hsHeaderNotesHeadline.
extern const TResString rsHeaderNotesHeadline;

// The texts of the start-up check's two messages.
inline constexpr const char* SettingTypeMismatchText = "HotelSetupKL (%s) <> HotelSetupTL (%s)";
inline constexpr const char* SettingTwiceText = "HotelSetupKL.initialization: A setting is present twice!";

// Checks and completes a settings table, row by row in index order:
// - a row whose SettingType is not its index shows the message
//   "HotelSetupKL (<name of SettingType>) <> HotelSetupTL (<name of the
//   index>)";
// - every row without a search key gets its setting's name without the first
//   two characters, and Loaded -1;
// - a row that has the SettingType of a later row, or whose (completed) key
//   equals a later row's key as it stands, both without surrounding blanks and
//   control characters and without regard to case, shows the message
//   "HotelSetupKL.initialization: A setting is present twice!", two carriage
//   returns, its key, " = " and the later row's key. A later row's key that is
//   still empty matches no key.
// Messages go to the message sink; the check never stops and leaves the rows
// as they are otherwise.
void CheckAndCompleteSettings(std::span<TSettingRecord> ATable);

// Builds the table from the catalogue, loads the resource-string defaults,
// checks and completes it, and builds the remaining defaults.
void StartUp();
// Releases the strings of the table and of the caption array.
void ShutDown();

}  // namespace HotelSetupKL

}  // namespace mirvano
