// Date and time format texts, taken from the locale settings once at
// start-up (later changes of the settings do not reach them), and the day and
// month names of the framework's own texts.
#pragma once

#include <cstdint>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

extern String DateFormatShort;         // the locale's short date format
extern String DateFormatDayMonth;      // "dd" + date separator + "mm"
extern String DateFormatDayMonthYear;  // DateFormatDayMonth + date separator + "yy"
extern String DateTimeFormatLong;      // DateFormatShort + " " + the locale's long time format
extern String DateTimeFormatShort;     // DateFormatShort + " " + TimeFormatShort
extern String TimeFormatShort;         // the locale's short time format

inline constexpr const char* DateFormatYYYYMMDD = "yyyymmdd";
inline constexpr const char* DateFormatDDMMYYYY = "ddmmyyyy";

// Monday first.
inline constexpr const char* DayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
inline constexpr const char* ShortDayNames[7] = {"Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat.", "Sun."};

// "January" to "December", loaded from the unit's resource texts at start-up.
extern String MonthNames[12];

extern std::uint16_t LocaleNumber;  // 1030 after start-up

namespace DateTimeKL {
void StartUp();
void ShutDown();
}  // namespace DateTimeKL

}  // namespace mirvano
