// Support unit of the export: the daily log of failures, the decimal rounding
// of the export's amounts and the small text, date and number tools with which
// the writers build their fixed-width fields.
//
// Texts are UTF-8 and their positions and lengths count characters (UTF-16
// code units), except where a tool is said to work on 8-bit strings.
#pragma once

#include <cstdint>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

// --- decimal rounding ---------------------------------------------------------

// `value` brought to `digits` decimals: in 80-bit extended precision the value
// is multiplied by 10^digits, brought to the nearest integer (an exact half to
// the even one) with the floating-point unit set to nearest for that step, and
// multiplied by 10^-digits. The unit's former setting is restored.
long double DecimalRound(long double value, int digits);
// `value` brought to the nearest integer, an exact half to the even one, with
// the floating-point unit set to nearest for that step.
long double RoundToNearest(long double value);

// --- daily log ----------------------------------------------------------------

// Days of logs that LogExportMessage keeps.
inline constexpr int kKeptLogDays = 360;
// The oldest day (counted back from today) that a purge looks at.
inline constexpr int kPurgeHorizonDays = 720;

// Writes `msg` to the export's daily log: AppendDailyLogLine with the current
// folder followed by "Logs", the host program's base name and 360 kept days.
// Never fails towards its caller.
void LogExportMessage(const String& msg) noexcept;

// Appends one log line for `msg` to the day's file named after `name` in
// `folder` (see DailyLogFolder for an empty folder or one without a
// delimiter). When the day's file cannot be opened for appending, the old logs
// are purged and the file is created anew. A line that cannot be written is
// lost without a word.
void AppendDailyLogLine(const String& folder, const String& name, const String& msg,
                        int keepDays) noexcept;

// Deletes the logs of the days keepDays + 1 to 720 back from today: for each
// day the base name folder/YYYYMMDD.name with the endings none, ".RS232",
// ".Service", ".TCP", ".Debug" and ".WakeUp", each alone and followed by
// ".Txt". Nothing happens for keepDays 0 or above 719. Answers false when a
// deletion failed, which ends the purge.
bool PurgeOldDailyLogs(const String& folder, const String& name, int keepDays);

// The folder a log line goes to: "<delim>Logs" for an empty folder (the root
// of the current drive), the current folder followed by "Logs" for a folder
// without any delimiter, otherwise `folder` itself.
String DailyLogFolder(const String& folder);
// folder/YYYYMMDD.name.Txt for the day of `moment`.
String DailyLogFileName(const String& folder, const String& name, TDateTime moment);
// The message as a log line shows it: split at its first ":" into the part
// before it, a TAB and the rest beginning with the ":" itself; control
// characters other than TAB escaped.
String SplitLogMessage(const String& msg);
// The whole line for `text` written at `moment`, without the line end:
// "- ", the time in the locale's long time format, ",", the milliseconds
// without leading zeros, TAB, the split message.
String DailyLogLine(TDateTime moment, const String& msg);

// --- text, date and number tools -----------------------------------------------

// True when `dir` names an existing folder (a link to a folder counts).
bool FolderExists(const String& dir);
// Creates `dir` with every missing parent; the outcome is not reported.
void ForceFolder(const String& dir);
// An 8-bit string of `count` copies of `c`, at most 255; empty for count <= 0.
std::string FillChars(char c, int count);
// The characters of `s` from position `from` to `to`, both included; `to`
// beyond the end counts as the end, `from` below 1 as 1.
String CopyRange(const String& s, int from, int to);
// The first `n` characters of `s` (all of a shorter `s`; empty for n <= 0).
String LeftChars(const String& s, int n);
// The last `n` characters of `s` (all of a shorter `s`; empty for n <= 0).
String RightChars(const String& s, int n);
// `s` without any character equal to `c`; unchanged unless `c` is exactly one
// character.
String RemoveChar(const String& s, const String& c);
// `text` with every occurrence of `search` replaced by `replacement`, left to
// right, not overlapping, the inserted text not searched again. With
// `ignoreCase` the locale's upper-case forms are compared and the unmatched
// parts keep their own case. An empty `search` changes nothing.
String ReplaceAll(const String& search, const String& replacement, const String& text,
                  bool ignoreCase);
// Every character below 32 but TAB replaced by "[", its code as two digits
// and "]".
String EscapeControlChars(const String& s);
// The file name part of `path` up to, not including, its first ".".
String ExeBaseName(const String& path);
// `date` plus `days` whole days; when that has no valid result, logs
// "Error in AddDate : " and the reason and answers -1.0.
TDateTime AddDays(std::int32_t days, TDateTime date);
// True when the day of `date` is the last day of its month.
bool IsLastDayOfMonth(TDateTime date);
// The integer `v`, with a null value taken as 0.
std::int64_t NullToZero(const Variant& v);
// The empty text for a null database value, otherwise the value as text.
String VariantText(const Variant& v);
// The VAT part of a gross amount in percent of the gross,
// rate / (1 + rate / 100), brought to `digits` decimals.
double VatShareOfGross(std::int32_t rate, std::uint8_t digits);
// Waits up to `ms` milliseconds in passes of 10 ms while the calling thread's
// messages are handled: at most ms / 10 passes.
void WaitMs(std::int32_t ms);

}  // namespace mirvano
