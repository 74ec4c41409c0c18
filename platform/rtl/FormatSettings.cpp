/*
 * Builds the settings that number, money and date texts use. Every build starts from fixed English
 * defaults, then overlays what the user's locale supplies: on Windows from GetLocaleInfoW,
 * elsewhere from nl_langinfo_l on a locale object made from the environment, with the C library's
 * date and time patterns rewritten into this platform's pattern letters. FormatSettings() creates
 * one shared copy on its first call. PinFormatSettings overwrites that copy in place.
 * TPinnedFormatSettings saves the copy and puts it back later, so nested pins must end in reverse
 * order.
 */
#include "platform/rtl/FormatSettings.h"

#include "platform/rtl/Text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace mirvano {

String SeparatorText(char16_t c) { return CharToUtf8(c); }

TFormatSettings InvariantFormatSettings() {
  static const char* const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const longMonths[12] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  static const char* const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const longDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  // Fields not set below keep the struct's own defaults; the locale readers below start from this
  // result and overwrite only what they find.
  TFormatSettings fs;
  fs.CurrencyString = "\xC2\xA4";
  fs.CurrencyFormat = 0;
  fs.NegCurrFormat = 0;
  fs.ThousandSeparator = u',';
  fs.DecimalSeparator = u'.';
  fs.CurrencyDecimals = 2;
  fs.DateSeparator = u'/';
  fs.TimeSeparator = u':';
  fs.ListSeparator = u',';
  fs.ShortDateFormat = "MM/dd/yyyy";
  fs.LongDateFormat = "dddd, dd MMMMM yyyy";
  fs.TimeAMString = "AM";
  fs.TimePMString = "PM";
  fs.ShortTimeFormat = "HH:mm";
  fs.LongTimeFormat = "HH:mm:ss";
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = shortMonths[i];
    fs.LongMonthNames[i] = longMonths[i];
  }
  for (int i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = shortDays[i];
    fs.LongDayNames[i] = longDays[i];
  }
  fs.TwoDigitYearCenturyWindow = 50;
  return fs;
}

namespace {

// The first character of `s` as one UTF-16 unit, or `fallback` when empty or
// outside the Basic Multilingual Plane.
char16_t FirstChar(const String& s, char16_t fallback) {
  // Decodes the whole first code point, not just its first byte. A character above U+FFFF cannot
  // fit one char16_t, so the fallback is used instead.
  if (s.empty()) return fallback;
  size_t pos = 0;
  char32_t c = DecodeUtf8(s, pos);
  return c < 0x10000 ? static_cast<char16_t>(c) : fallback;
}

#ifndef _WIN32
// Turns a C library date or time pattern ("%d.%m.%Y") into the platform's
// ("dd.mm.yyyy"); sets the separator from the first literal between fields.
String FromStrftime(const String& pattern, char16_t* separator, bool time) {
  String out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // A literal character, or a lone '%' at the end. Text before the first field is copied as is,
    // because out is still empty.
    if (c != '%' || i + 1 >= pattern.size()) {
      // The first literal after a field becomes the separator: all its UTF-8 bytes are decoded,
      // "/" or ":" is written in its place, and i moves to its last byte. For "%d.%m.%Y": "dd",
      // then '.' is recorded and "/" is written, then "MM", then the second '.' matches at the
      // next branch, then "yyyy". The result is "dd/MM/yyyy" with separator '.'.
      if (separator != nullptr && *separator == 0 && !out.empty()) {
        size_t pos = i;
        char32_t cp = DecodeUtf8(pattern, pos);
        if (cp < 0x10000) *separator = static_cast<char16_t>(cp);
        out += time ? ":" : "/";
        i = pos - 1;
        continue;
      }
      // This compares one byte, so only a one-byte separator is replaced again when it repeats.
      if (separator != nullptr && !out.empty() && CharToUtf8(*separator) == String(1, c)) {
        out += time ? ":" : "/";
        continue;
      }
      out += c;
      continue;
    }
    char f = pattern[++i];
    // The E and O modifiers only choose alternative digits or eras, so the letter after them is
    // read as the plain directive.
    if (f == 'E' || f == 'O') {
      if (i + 1 >= pattern.size()) break;
      f = pattern[++i];
    }
    switch (f) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'b': case 'h': out += "MMM"; break;
      case 'B': out += "MMMM"; break;
      case 'y': out += "yy"; break;
      case 'Y': out += "yyyy"; break;
      case 'a': out += "ddd"; break;
      case 'A': out += "dddd"; break;
      case 'H': out += "HH"; break;
      case 'I': out += "hh"; break;
      case 'M': out += "nn"; break;
      case 'S': out += "ss"; break;
      case 'p': out += "AMPM"; break;
      // Compound directives set the separator only if no literal has set it yet. Directives not
      // listed here are dropped.
      case 'D': out += "MM/dd/yy"; if (separator && !*separator) *separator = u'/'; break;
      case 'T': out += "HH:nn:ss"; if (separator && !*separator) *separator = u':'; break;
      case 'R': out += "HH:nn"; if (separator && !*separator) *separator = u':'; break;
      case 'r': out += "hh:nn:ss AMPM"; if (separator && !*separator) *separator = u':'; break;
      case 'F': out += "yyyy-MM-dd"; if (separator && !*separator) *separator = u'-'; break;
      case '%': out += '%'; break;
      default: break;
    }
  }
  return out;
}
#endif

}  // namespace

TFormatSettings LocaleFormatSettings() {
  TFormatSettings fs = InvariantFormatSettings();
#ifdef _WIN32
  LCID lcid = LOCALE_USER_DEFAULT;
  auto info = [lcid](LCTYPE type) -> String {
    wchar_t buf[128];
    // The count includes the terminating null, so 0 (failure) and 1 (an empty value) both give an
    // empty text, and n - 1 drops the null.
    int n = GetLocaleInfoW(lcid, type, buf, 128);
    if (n <= 1) return String();
    std::u16string u(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(n - 1));
    return Utf16ToUtf8(u);
  };
  auto number = [&](LCTYPE type, int fallback) {
    String s = info(type);
    return s.empty() ? fallback : StrToIntDef(s, fallback);
  };
  fs.CurrencyString = info(LOCALE_SCURRENCY);
  fs.CurrencyFormat = static_cast<unsigned char>(number(LOCALE_ICURRENCY, 0));
  fs.NegCurrFormat = static_cast<unsigned char>(number(LOCALE_INEGCURR, 0));
  fs.ThousandSeparator = FirstChar(info(LOCALE_STHOUSAND), u',');
  fs.DecimalSeparator = FirstChar(info(LOCALE_SDECIMAL), u'.');
  fs.CurrencyDecimals = static_cast<unsigned char>(number(LOCALE_ICURRDIGITS, 2));
  fs.DateSeparator = FirstChar(info(LOCALE_SDATE), u'/');
  fs.TimeSeparator = FirstChar(info(LOCALE_STIME), u':');
  fs.ListSeparator = FirstChar(info(LOCALE_SLIST), u',');
  String sd = info(LOCALE_SSHORTDATE);
  if (!sd.empty()) fs.ShortDateFormat = sd;
  String ld = info(LOCALE_SLONGDATE);
  if (!ld.empty()) fs.LongDateFormat = ld;
  fs.TimeAMString = info(LOCALE_S1159);
  fs.TimePMString = info(LOCALE_S2359);
  String lt = info(LOCALE_STIMEFORMAT);
  // The locale writes the am/pm marker "tt" (or "t"); the formats here write
  // "AMPM".
  if (lt.find("tt") != String::npos)
    lt = StringReplace(lt, "tt", "AMPM", rfReplaceAll);
  else if (lt.find('t') != String::npos)
    lt = StringReplace(lt, "t", "AMPM", rfReplaceAll);
  // The short form drops the last field, so "HH:mm:ss" gives "HH:mm". A pattern without ':' is
  // used whole.
  if (!lt.empty()) {
    fs.LongTimeFormat = lt;
    size_t cut = lt.rfind(':');
    fs.ShortTimeFormat = cut == String::npos ? lt : lt.substr(0, cut);
  }
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = info(LOCALE_SABBREVMONTHNAME1 + i);
    fs.LongMonthNames[i] = info(LOCALE_SMONTHNAME1 + i);
  }
  // Slot 0 (Sunday) maps to locale day 6, the seventh name; slot 1 (Monday) maps to day 0.
  for (int i = 0; i < 7; ++i) {
    int day = (i + 6) % 7;  // the locale counts from Monday
    fs.ShortDayNames[i] = info(LOCALE_SABBREVDAYNAME1 + day);
    fs.LongDayNames[i] = info(LOCALE_SDAYNAME1 + day);
  }
#else
  // The empty name reads the locale from the environment into a separate object. If it cannot be
  // made, the invariant settings are returned.
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return fs;
  auto info = [loc](nl_item item) { return String(nl_langinfo_l(item, loc)); };
  fs.DecimalSeparator = FirstChar(info(RADIXCHAR), u'.');
  String thousands = info(THOUSEP);
  // With no thousands separator, the fallback is chosen to differ from the decimal separator, so a
  // ',' decimal gets '.'.
  fs.ThousandSeparator = FirstChar(thousands, fs.DecimalSeparator == u',' ? u'.' : u',');
  String currency = info(CRNCYSTR);
  if (!currency.empty()) {
    // "-" before: symbol precedes; "+": follows; ".": replaces the radix.
    char where = currency[0];
    fs.CurrencyString = currency.substr(1);
    // Only the position marker was present, so the invariant symbol is kept.
    if (fs.CurrencyString.empty()) fs.CurrencyString = InvariantFormatSettings().CurrencyString;
    const bool blank = *nl_langinfo_l(__P_SEP_BY_SPACE, loc) == 1;
    // Symbol position plus spacing: '+' with a space gives 3 ("1 $"). A '.' marker counts as
    // preceding.
    fs.CurrencyFormat = static_cast<unsigned char>((where == '+' ? 1 : 0) + (blank ? 2 : 0));
    fs.NegCurrFormat = where == '+' ? (blank ? 8 : 5) : (blank ? 9 : 1);
  }
  // The local digit count overrides the international one. Values outside 0..9, such as the
  // CHAR_MAX the C library uses for "not available", keep the default of 2.
  int digits = static_cast<signed char>(*nl_langinfo_l(__INT_FRAC_DIGITS, loc));
  char* fracDigits = nl_langinfo_l(__FRAC_DIGITS, loc);
  if (fracDigits != nullptr) digits = static_cast<signed char>(*fracDigits);
  if (digits >= 0 && digits <= 9) fs.CurrencyDecimals = static_cast<unsigned char>(digits);
  char16_t dateSep = 0, timeSep = 0;
  String sd = FromStrftime(info(D_FMT), &dateSep, false);
  if (!sd.empty()) {
    fs.ShortDateFormat = sd;
    if (dateSep != 0) fs.DateSeparator = dateSep;
    // Four-digit years in the short form, as the platform's locales show them.
    if (sd.find("yyyy") == String::npos) {
      // Only the first "yy" is widened: "dd/MM/yy" becomes "dd/MM/yyyy".
      size_t y = sd.find("yy");
      if (y != String::npos) fs.ShortDateFormat = sd.substr(0, y) + "yyyy" + sd.substr(y + 2);
    }
  }
  String lt = FromStrftime(info(T_FMT), &timeSep, true);
  if (!lt.empty()) {
    fs.LongTimeFormat = lt;
    if (timeSep != 0) fs.TimeSeparator = timeSep;
    // "HH:nn:ss" becomes "HH:nn". A pattern with no ":ss" is used whole.
    size_t cut = lt.rfind(":ss");
    fs.ShortTimeFormat = cut == String::npos ? lt : lt.substr(0, cut) + lt.substr(cut + 3);
  }
  fs.TimeAMString = info(AM_STR);
  fs.TimePMString = info(PM_STR);
  // A ',' decimal would clash with a ',' list separator, so ';' is used then.
  fs.ListSeparator = fs.DecimalSeparator == u',' ? u';' : u',';
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = info(ABMON_1 + i);
    fs.LongMonthNames[i] = info(MON_1 + i);
  }
  for (int i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = info(ABDAY_1 + i);
    fs.LongDayNames[i] = info(DAY_1 + i);
  }
  // Freed only after every nl_langinfo_l result has been copied into a String, since those results
  // belong to the locale object.
  freelocale(loc);
#endif
  return fs;
}

// The locale is read only on the first call. The reference is mutable and shared, so any change
// made through it is seen by every later caller.
TFormatSettings& FormatSettings() {
  // Never destroyed: unit shut-downs may format texts at library unload,
  // after the static objects are gone.
  static TFormatSettings* const settings = new TFormatSettings(LocaleFormatSettings());
  return *settings;
}

void PinFormatSettings(const TFormatSettings& settings) { FormatSettings() = settings; }

// saved_ is copied before the pin overwrites the shared settings, and the destructor writes it
// back. If an inner pin outlives an outer one, that outer pin's restore is itself overwritten by
// an older snapshot.
TPinnedFormatSettings::TPinnedFormatSettings(const TFormatSettings& settings)
    : saved_(FormatSettings()) {
  PinFormatSettings(settings);
}

TPinnedFormatSettings::~TPinnedFormatSettings() { PinFormatSettings(saved_); }

}  // namespace mirvano
