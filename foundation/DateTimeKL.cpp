/*
 * StartUp fills the date and time format texts from the locale settings read once at that moment,
 * copies the month names from kMonthNames and sets LocaleNumber; ShutDown empties the texts and
 * names again. These are plain globals, so they are empty until StartUp runs.
 */
#include "foundation/DateTimeKL.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"

namespace mirvano {

String DateFormatShort;
String DateFormatDayMonth;
String DateFormatDayMonthYear;
String DateTimeFormatLong;
String DateTimeFormatShort;
String TimeFormatShort;
String MonthNames[12];
std::uint16_t LocaleNumber = 0;

namespace {
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
}  // namespace

namespace DateTimeKL {

void StartUp() {
  for (int i = 0; i < 12; ++i) MonthNames[i] = kMonthNames[i];
  LocaleNumber = 1030;
  const TFormatSettings& locale = FormatSettings();
  const String separator = SeparatorText(locale.DateSeparator);
  DateFormatShort = locale.ShortDateFormat;
  // With separator "-", this gives "dd-mm", and the next line gives "dd-mm-yy".
  DateFormatDayMonth = Format("dd%smm", {separator});
  DateFormatDayMonthYear = DateFormatDayMonth + separator + "yy";
  DateTimeFormatLong = DateFormatShort + " " + locale.LongTimeFormat;
  TimeFormatShort = locale.ShortTimeFormat;
  DateTimeFormatShort = DateFormatShort + " " + TimeFormatShort;
}

void ShutDown() {
  for (String& name : MonthNames) name.clear();
  DateFormatShort.clear();
  DateFormatDayMonth.clear();
  DateFormatDayMonthYear.clear();
  DateTimeFormatLong.clear();
  DateTimeFormatShort.clear();
  TimeFormatShort.clear();
}

}  // namespace DateTimeKL

}  // namespace mirvano
