// The process-wide locale settings used by number, money and date texts.
//
// FormatSettings() is filled once from the process locale on first use (on
// Linux from the locale that the environment names, without changing the
// C library's own locale; on Windows from the user's locale). Tests pin their
// own settings with TPinnedFormatSettings.
#pragma once

#include "platform/rtl/SysUtils.h"

namespace mirvano {

struct TFormatSettings {
  String CurrencyString;
  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  unsigned char CurrencyFormat = 0;
  // 0 "($1)" ... 15 "(1 $)", as the platform numbers them
  unsigned char NegCurrFormat = 0;
  char16_t ThousandSeparator = u',';
  char16_t DecimalSeparator = u'.';
  unsigned char CurrencyDecimals = 2;
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  char16_t ListSeparator = u',';
  String ShortDateFormat;
  String LongDateFormat;
  String TimeAMString;
  String TimePMString;
  String ShortTimeFormat;
  String LongTimeFormat;
  String ShortMonthNames[12];
  String LongMonthNames[12];
  String ShortDayNames[7];  // Sunday first
  String LongDayNames[7];   // Sunday first
  unsigned short TwoDigitYearCenturyWindow = 50;
};

// The settings in force for the process.
TFormatSettings& FormatSettings();
// Replaces the process settings.
void PinFormatSettings(const TFormatSettings& settings);
// Reads the settings again from the process locale.
TFormatSettings LocaleFormatSettings();
// The platform's defaults: '.' decimal, ',' thousands, "MM/dd/yyyy",
// "HH:mm:ss", English names.
TFormatSettings InvariantFormatSettings();

// Pins the given settings for its lifetime and restores the former ones.
class TPinnedFormatSettings {
 public:
  explicit TPinnedFormatSettings(const TFormatSettings& settings);
  ~TPinnedFormatSettings();
  TPinnedFormatSettings(const TPinnedFormatSettings&) = delete;
  TPinnedFormatSettings& operator=(const TPinnedFormatSettings&) = delete;

 private:
  TFormatSettings saved_;
};

// Separator characters as UTF-8 text.
String SeparatorText(char16_t c);

}  // namespace mirvano
