// Dates and times as days since 30 December 1899, the time as the fraction
// of the day; encoding, decoding, arithmetic and their texts.
#pragma once

#include <functional>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

using TDateTime = double;

// Invalid parts raise EConvertError "Invalid argument to date encode" /
// "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);
// 1 = Monday ... 7 = Sunday.
int DayOfTheWeek(TDateTime dt);
// Moves by whole months; the day is cut to the length of the target month.
// The time of day is kept.
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime StartOfTheMonth(TDateTime dt);
// The last millisecond of the month.
TDateTime EndOfTheMonth(TDateTime dt);
TDateTime StartOfTheDay(TDateTime dt);
TDateTime EndOfTheDay(TDateTime dt);
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);

// The local date and time of the process clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Replaces the clock behind Now/Date/Time; an empty function restores the
// system clock.
void SetClock(std::function<TDateTime()> clock);

// Formats by the platform's tokens: c d dd ddd dddd ddddd dddddd m mm mmm
// mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm, "/" and ":" as the
// settings' separators, text in single or double quotes as it stands. An "m"
// right after an hour token is minutes.
String FormatDateTime(const String& pattern, TDateTime dt);
String FormatDateTime(const String& pattern, TDateTime dt, const TFormatSettings& settings);
String DateToStr(TDateTime dt);
String TimeToStr(TDateTime dt);
// Date and long time; the time is left out when it is midnight.
String DateTimeToStr(TDateTime dt);

// Parse by the settings' short date order and separators. A two-digit year
// falls in the century window; a missing year is the current one. Bad text
// raises EConvertError "'<text>' is not a valid date" (time: "... valid
// time", both: "... valid date and time").
TDateTime StrToDate(const String& text);
TDateTime StrToTime(const String& text);
TDateTime StrToDateTime(const String& text);
bool TryStrToDate(const String& text, TDateTime& out);
bool TryStrToTime(const String& text, TDateTime& out);
bool TryStrToDateTime(const String& text, TDateTime& out);
bool TryStrToDate(const String& text, TDateTime& out, const TFormatSettings& settings);
bool TryStrToTime(const String& text, TDateTime& out, const TFormatSettings& settings);
bool TryStrToDateTime(const String& text, TDateTime& out, const TFormatSettings& settings);

}  // namespace mirvano
