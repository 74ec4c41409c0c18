// TString: dates, times and amounts typed by a user; numbers and prices for
// display.
#include "foundation/ReservationTL.h"
#include "foundation/StringCL.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"

namespace mirvano {

namespace {

// The Danish format settings, from fixed values so that they do not depend on
// a locale installed on the machine.
const TFormatSettings& DanishFormatSettings() {
  // Built once, on the first call; every later call returns the same object, so changing it would
  // change every later fallback read.
  static const TFormatSettings settings = [] {
    TFormatSettings fs = InvariantFormatSettings();
    fs.CurrencyString = "kr.";
    fs.CurrencyFormat = 2;   // "kr. 1"
    fs.NegCurrFormat = 12;   // "kr. -1"
    fs.ThousandSeparator = u'.';
    fs.DecimalSeparator = u',';
    fs.CurrencyDecimals = 2;
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u';';
    fs.ShortDateFormat = "dd-MM-yyyy";
    fs.LongDateFormat = "d. MMMM yyyy";
    fs.TimeAMString = "";
    fs.TimePMString = "";
    fs.ShortTimeFormat = "HH:mm";
    fs.LongTimeFormat = "HH:mm:ss";
    return fs;
  }();
  return settings;
}

// The exact currency parser with the decimal separator of the settings comes first. When that
// fails, the text is read as a float with the same settings and converted. A conversion that
// throws, such as an amount too large for Currency, answers false instead of failing.
bool TryStrToCurrWith(const String& text, Currency& value, const TFormatSettings& settings) {
  if (Currency::TryParse(text, value, settings.DecimalSeparator)) return true;
  long double number;
  if (!TryStrToFloat(text, number, settings)) return false;
  try {
    value = Currency::FromLongDouble(number);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// A part of a typed date read as a whole number (0 when it is not one). The
// parts are 16-bit unsigned values: a number outside 0 to 65535 raises the
// range error.
int DatePart(const String& text, int index, int count) {
  // A part that is not a number counts as 0, which no date accepts as a day or month. "99999"
  // throws instead.
  const int value = StrToIntDef(Copy(text, index, count), 0);
  if (value < 0 || value > 65535) throw ERangeError("Range check error");
  return value;
}

// Reads a typed date of 1, 2, 4, 6, 8 or 10 characters; false when it makes
// no date.
bool ReadShortTypedDate(TDateTime ASystemDate, const String& text, TDateTime& date) {
  const TFormatSettings& locale = FormatSettings();
  const String separator = SeparatorText(locale.DateSeparator);
  int year, month, day;
  // Year and month of ASystemDate fill in the parts a short text leaves out.
  DecodeDate(ASystemDate, year, month, day);
  switch (Length(text)) {
    case 1:
    case 2:
      // Only a day: "7" becomes day 7 of the month and year of ASystemDate. Copy with count 2 also
      // takes a single character.
      return TryEncodeDate(year, month, DatePart(text, 1, 2), date);
    case 4:
      // Two pairs plus the system year, read in the order of the locale's date format. "0312"
      // becomes "03-12-" and the year when the separator is "-".
      return TryStrToDate(Copy(text, 1, 2) + separator + Copy(text, 3, 2) + separator + IntToStr(year), date,
                          locale);
    case 6:
      // Day, month and a two-digit year, always in the 2000s: "150324" gives 2024-03-15.
      return TryEncodeDate(DatePart("20" + Copy(text, 5, 2), 1, 4), DatePart(text, 3, 2), DatePart(text, 1, 2),
                            date);
    case 8: {
      // First year, month and day, then day, month and year. "15032024" fails the first read,
      // because month "20" is invalid, and gives 2024-03-15 on the second.
      if (TryEncodeDate(DatePart(text, 1, 4), DatePart(text, 5, 2), DatePart(text, 7, 2), date)) return true;
      if (TryEncodeDate(DatePart(text, 5, 4), DatePart(text, 3, 2), DatePart(text, 1, 2), date)) return true;
      // Day, month and a two-digit year with separators, whatever the order
      // of the locale; read with a copy of the settings.
      TFormatSettings dayFirst = locale;
      dayFirst.ShortDateFormat = "dd" + separator + "mm" + separator + "yy";
      return TryStrToDate(text, date, dayFirst);
    }
    case 10:
      // Separators at positions 3 and 6 are skipped, whatever they are: "15.03.2024" gives
      // 2024-03-15. Then year first, as in "2024-03-15".
      if (TryEncodeDate(DatePart(text, 7, 4), DatePart(text, 4, 2), DatePart(text, 1, 2), date)) return true;
      return TryEncodeDate(DatePart(text, 1, 4), DatePart(text, 6, 2), DatePart(text, 9, 2), date);
    default:
      return false;
  }
}

}  // namespace

Currency TString::ToCurrDef(const String& AString, Currency ADefault) {
  const String text = Trim(AString);
  if (text.empty()) return ADefault;
  // Only the process decimal separator survives, so grouping marks drop out. With a decimal comma,
  // "1.234,50 kr" keeps "1234,50".
  const char32_t decimal = FormatSettings().DecimalSeparator;
  String kept;
  for (char32_t c : Utf8ToUtf32(text))
    if (c == U'-' || (c >= U'0' && c <= U'9') || c == decimal) AppendUtf8(kept, c);
  Currency value;
  if (TryStrToCurrWith(kept, value, FormatSettings())) return value;
  if (TryStrToCurrWith(kept, value, DanishFormatSettings())) return value;
  return ADefault;
}

Currency TString::ToCurr(const String& AString) { return ToCurrDef(AString, Currency()); }

TDateTime TString::ToDateTime(const String& ADate) {
  if (ADate.empty()) return 0;
  try {
    // QualifyDateTime can throw, for instance the range error of a date part or StrToDateTime on
    // text it produced. It also changes the process time formats through QualifyTime.
    const String qualified = QualifyDateTime(ADate);
    if (qualified.empty()) return 0;
    return StrToDateTime(qualified);
  } catch (const Exception&) {
    // Read as it stands; a text that does not read either is 0, as for any
    // other unreadable text.
    TDateTime date;
    return TryStrToDateTime(ADate, date) ? date : 0;
  }
}

TDateTime TString::ToTime(const String& ADate) {
  if (ADate.empty()) return -1.0;
  TDateTime time;
  // QualifyTime calls back into ToTime for texts of 3, 4 and 6 characters. Each call hands it a
  // longer text, so the recursion ends. "930" becomes "9:30", and "093015" becomes "09:30:15".
  return TryStrToTime(QualifyTime(ADate), time) ? time : -1.0;
}

String TString::QualifyDate(TDateTime ASystemDate, const String& ADate, const String& ResultFormat) {
  const String text = Trim(ADate);
  TDateTime date = 0;
  // The text is first read as the locale reads a date. Only when that fails is it tried as a short
  // typed form.
  if (!TryStrToDate(text, date) && !ReadShortTypedDate(ASystemDate, text, date)) return String();
  // A date value of 0 counts as no date.
  if (date == 0) return String();
  return FormatDateTime(ResultFormat.empty() ? FormatSettings().ShortDateFormat : ResultFormat, date);
}

String TString::QualifyTime(const String& ATime) {
  // A reference to the process settings, not a copy: the format changes below stay after the call.
  TFormatSettings& locale = FormatSettings();
  const String separator = SeparatorText(locale.TimeSeparator);
  // Comma, full stop and colon all become the locale separator, so "9.30" and "9,30" read like
  // "9:30" when that separator is ":".
  String text = Trim(StringReplace(ATime, ",", separator, rfReplaceAll));
  text = StringReplace(text, ".", separator, rfReplaceAll);
  text = StringReplace(text, ":", separator, rfReplaceAll);
  const String hoursMinutes = "hh" + separator + "nn";
  const String hoursMinutesSeconds = hoursMinutes + separator + "ss";
  TDateTime time = -1.0;
  // The length after the separators are replaced picks the form. "1430" (case 4) is tried as it
  // stands, then as "14:30".
  switch (Length(text)) {
    case 1:
    case 2: {
      const int hours = StrToIntDef(text, 0);
      // Hours outside 0 to 23, such as "25", leave time at -1.0 and so give an empty result.
      if (hours >= 0 && hours <= 23) time = EncodeTime(hours, 0, 0, 0);
      break;
    }
    case 3:
      time = ToTime(Copy(text, 1, 1) + separator + Copy(text, 2));
      break;
    case 4:
      if (!TryStrToTime(text, time)) time = ToTime(Copy(text, 1, 2) + separator + Copy(text, 3));
      break;
    case 5:
      locale.ShortTimeFormat = hoursMinutes;
      if (!TryStrToTime(text, time)) time = -1.0;
      break;
    case 6:
      locale.ShortTimeFormat = hoursMinutesSeconds;
      time = ToTime(Copy(text, 1, 2) + separator + Copy(text, 3, 2) + separator + Copy(text, 5));
      break;
    case 8:
      locale.ShortTimeFormat = hoursMinutesSeconds;
      if (!TryStrToTime(text, time)) time = -1.0;
      break;
    default:
      break;
  }
  // Covers every failed case, including the -1.0 that ToTime answers.
  if (time < 0) return String();
  // Every later display of a long time in the process shows hours and
  // minutes only.
  locale.LongTimeFormat = hoursMinutes;
  return FormatDateTime(locale.LongTimeFormat, time);
}

String TString::QualifyYear(const String& AYear) {
  // A text that is not a number gives -1 and matches no range. So do 0 and 100 to 999: all of them
  // answer empty.
  const int year = StrToIntDef(AYear, -1);
  if (year >= 1000 && year <= 9999) return IntToStr(year);
  if (year >= 51 && year <= 99) return IntToStr(year + 1900);
  if (year >= 1 && year <= 50) return IntToStr(year + 2000);
  return String();
}

String TString::QualifyDateTime(const String& ADateTime) {
  String datePart = ADateTime;
  String timePart;
  // Splits at the first blank. The substring after it starts with that blank, which Trim removes.
  const std::size_t blank = ADateTime.find(' ');
  if (blank != String::npos) {
    datePart = Trim(ADateTime.substr(0, blank));
    timePart = Trim(ADateTime.substr(blank));
  }
  // With no blank, timePart is empty and QualifyTime answers empty. The outer Trim then drops the
  // lone joining blank. "15032024 1430" gives the date, a blank and "14:30".
  const String date = QualifyDate(Now(), datePart, String());
  return Trim(date + " " + QualifyTime(timePart));
}

String TString::FormatNumber(int ANumber, int ADigits) {
  const String text = IntToStr(ANumber);
  const int length = Length(text);
  // FormatNumber(42, 6) gives "000042". A text already ADigits long or longer is returned
  // unchanged.
  return length >= ADigits ? text : StringOfChar(U'0', ADigits - length) + text;
}

String TString::FormatReferenceNumber(int ANumber) { return FormatNumber(ANumber, 6); }

String TString::FormatGuestNumber(int ANumber) { return FormatNumber(ANumber, 3); }

String TString::FormatCompleteNumber(int AReferenceNumber, int AGuestNumber, bool AFullLength, char32_t AChar) {
  String result = FormatReferenceNumber(AReferenceNumber);
  // A guest number of 0 or below adds no separator and no guest digits.
  if (AGuestNumber > 0)
    result += CharToUtf8(AChar) + FormatGuestNumber(AGuestNumber);
  else if (AFullLength)
    result += "    ";
  return result;
}

String TString::FormatPrice(std::uint8_t NumberOfDecimalsInPrices, Currency Value) {
  String pattern = WholeNumberDisplayFormat;
  // Two decimals append ".00" to the pattern. 0 keeps the whole-number pattern, so the amount is
  // shown without decimals.
  if (NumberOfDecimalsInPrices > 0) pattern += "." + String(NumberOfDecimalsInPrices, '0');
  return FormatCurr(pattern, Value);
}

// The precision of "%.*d" is a minimum digit count: LeadingZeros(4, -42) gives "-0042".
String TString::LeadingZeros(int NumDigit, int Value) { return Format("%.*d", {NumDigit, Value}); }

String TString::VXIntToStrNoZero(int I) { return I == 0 ? String() : IntToStr(I); }

void TString::ExtractCurrencyNumberAndCurrencyCode(const String& AStr, Currency& ACurrencyValue,
                                                   String& ACurrencyCode) {
  if (Trim(AStr).empty()) return;
  // Outputs are reset only after the blank-text check, so a blank text leaves the caller's values
  // as they were.
  ACurrencyValue = Currency();
  ACurrencyCode.clear();
  const std::u32string text = Utf8ToUtf32(AStr);
  String number;
  std::size_t i = 0;
  // The number ends at the first character that is not a digit, comma, hyphen or full stop. An
  // ordinary blank ends it too, so "1 234,50" with a plain blank keeps only "1" as the amount.
  for (; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == 0xA0) continue;  // the no-break blank that groups thousands
    if (c != U',' && c != U'-' && c != U'.' && !(c >= U'0' && c <= U'9')) break;
    AppendUtf8(number, c);
  }
  // All blanks inside the code are dropped: "D K K" gives "DKK".
  ACurrencyCode = StringReplace(Trim(Utf32ToUtf8(text.substr(i))), " ", "", rfReplaceAll);
  // Read with the process settings and the Danish fallback. An amount that neither reads gives the
  // default of ToCurr.
  if (!number.empty()) ACurrencyValue = ToCurr(number);
}

}  // namespace mirvano
