#include "platform/rtl/DateUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/rtl/Text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace mirvano {

namespace {

constexpr long long kMSecsPerDay = 86400000LL;

// Days from 1899-12-30 to the civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 25569: 1899-12-30 to 1970-01-01
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z -= 25569;
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long yy = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// Splits into whole days and milliseconds of the day.
void Split(TDateTime dt, long long& days, long long& msec) {
  if (dt >= 0) {
    long long total = std::llround(dt * static_cast<double>(kMSecsPerDay));
    days = total / kMSecsPerDay;
    msec = total % kMSecsPerDay;
  } else {
    double whole = std::trunc(dt);
    days = static_cast<long long>(whole);
    msec = std::llround(std::fabs(dt - whole) * static_cast<double>(kMSecsPerDay));
    if (msec >= kMSecsPerDay) msec = kMSecsPerDay - 1;
  }
}

std::function<TDateTime()>& Clock() {
  // Never destroyed, like the format settings: shut-downs may read the time.
  static auto* const clock = new std::function<TDateTime()>();
  return *clock;
}

TDateTime SystemNow() {
#ifdef _WIN32
  SYSTEMTIME st;
  GetLocalTime(&st);
  return EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
#else
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, static_cast<int>(ms % 1000));
#endif
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
    return false;
  out = static_cast<TDateTime>(DaysFromCivil(year, month, day));
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  out = static_cast<double>(hour * 3600000LL + min * 60000LL + sec * 1000LL + msec) /
        static_cast<double>(kMSecsPerDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime dt;
  if (!TryEncodeDate(year, month, day, dt)) throw EConvertError("Invalid argument to date encode");
  return dt;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime dt;
  if (!TryEncodeTime(hour, min, sec, msec, dt)) throw EConvertError("Invalid argument to time encode");
  return dt;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  TDateTime date = EncodeDate(year, month, day);
  TDateTime time = EncodeTime(hour, min, sec, msec);
  return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  long long days, msec;
  Split(dt, days, msec);
  CivilFromDays(days, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
  long long days, ms;
  Split(dt, days, ms);
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  DecodeDate(dt, year, month, day);
  DecodeTime(dt, hour, min, sec, msec);
}

int DayOfWeek(TDateTime dt) {
  long long days, ms;
  Split(dt, days, ms);
  // 1899-12-30 was a Saturday.
  long long r = (days + 6) % 7;
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

int DayOfTheWeek(TDateTime dt) {
  int d = DayOfWeek(dt);
  return d == 1 ? 7 : d - 1;
}

TDateTime DateOf(TDateTime dt) {
  long long days, ms;
  Split(dt, days, ms);
  return static_cast<TDateTime>(days);
}

TDateTime TimeOf(TDateTime dt) {
  long long days, ms;
  Split(dt, days, ms);
  return static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
}

namespace {
TDateTime Combine(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }
}  // namespace

TDateTime IncMonth(TDateTime dt, int months) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  long long total = static_cast<long long>(y) * 12 + (m - 1) + months;
  y = static_cast<int>(total / 12);
  m = static_cast<int>(total % 12) + 1;
  if (d > DaysInAMonth(y, m)) d = DaysInAMonth(y, m);
  return Combine(EncodeDate(y, m, d), TimeOf(dt));
}

TDateTime IncDay(TDateTime dt, int days) { return dt + days; }

TDateTime StartOfTheMonth(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

TDateTime StartOfTheDay(TDateTime dt) { return DateOf(dt); }

TDateTime EndOfTheDay(TDateTime dt) { return Combine(DateOf(dt), EncodeTime(23, 59, 59, 999)); }

int YearOf(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return y;
}

int MonthOf(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return m;
}

int DayOf(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return d;
}

void SetClock(std::function<TDateTime()> clock) { Clock() = std::move(clock); }

TDateTime Now() { return Clock() ? Clock()() : SystemNow(); }
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

// --- formatting -------------------------------------------------------------------------

namespace {

char Up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool StartsWithNoCase(const String& s, size_t at, const char* token) {
  for (size_t i = 0; token[i] != 0; ++i)
    if (at + i >= s.size() || Up(s[at + i]) != token[i]) return false;
  return true;
}

String Two(int v) { return v < 10 ? "0" + IntToStr(v) : IntToStr(v); }

class TDateFormatter {
 public:
  TDateFormatter(TDateTime dt, const TFormatSettings& fs) : fs_(fs) {
    DecodeDateTime(dt, year_, month_, day_, hour_, min_, sec_, msec_);
    dow_ = DayOfWeek(dt);
    hasTime_ = hour_ != 0 || min_ != 0 || sec_ != 0 || msec_ != 0;
  }

  void Append(const String& pattern, int depth = 0) {
    if (depth > 2) return;
    char lastToken = ' ';
    size_t i = 0;
    while (i < pattern.size()) {
      char c = pattern[i];
      char u = Up(c);
      if (c == '"' || c == '\'') {
        size_t end = pattern.find(c, i + 1);
        if (end == String::npos) end = pattern.size();
        out_.append(pattern, i + 1, end - i - 1);
        i = end + 1;
        continue;
      }
      size_t count = 1;
      auto run = [&](char letter) {
        count = 1;
        while (i + count < pattern.size() && Up(pattern[i + count]) == letter) ++count;
      };
      switch (u) {
        case 'Y':
          run('Y');
          out_ += count <= 2 ? Two(year_ % 100) : IntToStr(year_);
          break;
        case 'M':
          run('M');
          if (lastToken == 'H' && count <= 2) {
            out_ += count == 1 ? IntToStr(min_) : Two(min_);
          } else if (count == 1) {
            out_ += IntToStr(month_);
          } else if (count == 2) {
            out_ += Two(month_);
          } else if (count == 3) {
            out_ += fs_.ShortMonthNames[month_ - 1];
          } else {
            out_ += fs_.LongMonthNames[month_ - 1];
          }
          break;
        case 'D':
          run('D');
          if (count == 1) out_ += IntToStr(day_);
          else if (count == 2) out_ += Two(day_);
          else if (count == 3) out_ += fs_.ShortDayNames[dow_ - 1];
          else if (count == 4) out_ += fs_.LongDayNames[dow_ - 1];
          else if (count == 5) Append(fs_.ShortDateFormat, depth + 1);
          else Append(fs_.LongDateFormat, depth + 1);
          break;
        case 'H': {
          run('H');
          int h = hour_;
          if (TwelveHour(pattern, i + count)) {
            h %= 12;
            if (h == 0) h = 12;
          }
          out_ += count == 1 ? IntToStr(h) : Two(h);
          break;
        }
        case 'N':
          run('N');
          out_ += count == 1 ? IntToStr(min_) : Two(min_);
          break;
        case 'S':
          run('S');
          out_ += count == 1 ? IntToStr(sec_) : Two(sec_);
          break;
        case 'Z':
          run('Z');
          if (count == 1) {
            out_ += IntToStr(msec_);
          } else {
            String ms = IntToStr(msec_);
            while (ms.size() < 3) ms.insert(ms.begin(), '0');
            out_ += ms;
          }
          break;
        case 'T':
          run('T');
          Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, depth + 1);
          break;
        case 'C':
          Append(fs_.ShortDateFormat, depth + 1);
          if (hasTime_) {
            out_ += ' ';
            Append(fs_.LongTimeFormat, depth + 1);
          }
          break;
        case 'A':
          if (StartsWithNoCase(pattern, i, "AM/PM")) {
            String t = hour_ >= 12 ? pattern.substr(i + 3, 2) : pattern.substr(i, 2);
            out_ += t;
            count = 5;
          } else if (StartsWithNoCase(pattern, i, "A/P")) {
            out_ += hour_ >= 12 ? pattern[i + 2] : pattern[i];
            count = 3;
          } else if (StartsWithNoCase(pattern, i, "AMPM")) {
            out_ += hour_ >= 12 ? fs_.TimePMString : fs_.TimeAMString;
            count = 4;
          } else {
            out_ += c;
          }
          break;
        case '/':
          out_ += SeparatorText(fs_.DateSeparator);
          break;
        case ':':
          out_ += SeparatorText(fs_.TimeSeparator);
          break;
        default:
          out_ += c;
          break;
      }
      if (u == 'Y' || u == 'M' || u == 'D' || u == 'H' || u == 'N' || u == 'S' || u == 'Z' ||
          u == 'T' || u == 'C')
        lastToken = u;
      i += count;
    }
  }

  const String& Result() const { return out_; }

 private:
  // An am/pm marker ahead, before the next hour token, makes hours 12-hour.
  static bool TwelveHour(const String& pattern, size_t from) {
    char quote = 0;
    for (size_t i = from; i < pattern.size(); ++i) {
      char c = pattern[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      if (Up(c) == 'H') return false;
      if (StartsWithNoCase(pattern, i, "AM/PM") || StartsWithNoCase(pattern, i, "A/P") ||
          StartsWithNoCase(pattern, i, "AMPM"))
        return true;
    }
    return false;
  }

  const TFormatSettings& fs_;
  int year_, month_, day_, hour_, min_, sec_, msec_, dow_;
  bool hasTime_;
  String out_;
};

}  // namespace

String FormatDateTime(const String& pattern, TDateTime dt, const TFormatSettings& settings) {
  TDateFormatter f(dt, settings);
  f.Append(pattern.empty() ? String("c") : pattern);
  return f.Result();
}

String FormatDateTime(const String& pattern, TDateTime dt) {
  return FormatDateTime(pattern, dt, FormatSettings());
}

String DateToStr(TDateTime dt) { return FormatDateTime("ddddd", dt); }
String TimeToStr(TDateTime dt) { return FormatDateTime("tt", dt); }
String DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

// --- parsing -------------------------------------------------------------------------

namespace {

struct TScanner {
  const String& s;
  size_t pos = 0;
  void Blanks() {
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
  bool Number(int& value, int& digits) {
    Blanks();
    digits = 0;
    long long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 9) {
      v = v * 10 + (s[pos++] - '0');
      ++digits;
    }
    value = static_cast<int>(v);
    return digits > 0;
  }
  bool Char(const String& sep) {
    Blanks();
    if (s.compare(pos, sep.size(), sep) != 0) return false;
    pos += sep.size();
    return true;
  }
  bool AtEnd() {
    Blanks();
    return pos >= s.size();
  }
};

enum TDateOrder { doMDY, doDMY, doYMD };

TDateOrder OrderOf(const String& format) {
  for (char c : format) {
    char u = Up(c);
    if (u == 'Y') return doYMD;
    if (u == 'M') return doMDY;
    if (u == 'D') return doDMY;
  }
  return doMDY;
}

bool ScanDate(TScanner& sc, TDateTime& out, const TFormatSettings& fs) {
  const String sep = SeparatorText(fs.DateSeparator);
  int n1, n2, n3, l1, l2, l3 = 0;
  if (!sc.Number(n1, l1) || !sc.Char(sep) || !sc.Number(n2, l2)) return false;
  bool three = false;
  size_t save = sc.pos;
  if (sc.Char(sep)) {
    if (!sc.Number(n3, l3)) return false;
    three = true;
  } else {
    sc.pos = save;
  }
  int y, m, d, yearDigits;
  TDateOrder order = OrderOf(fs.ShortDateFormat);
  if (!three) {
    y = YearOf(Date());
    yearDigits = 4;
    if (order == doDMY) d = n1, m = n2;
    else m = n1, d = n2;
  } else {
    switch (order) {
      case doMDY: m = n1, d = n2, y = n3, yearDigits = l3; break;
      case doDMY: d = n1, m = n2, y = n3, yearDigits = l3; break;
      default: y = n1, m = n2, d = n3, yearDigits = l1; break;
    }
  }
  if (yearDigits <= 2 && y <= 99) {
    int base = YearOf(Date()) - fs.TwoDigitYearCenturyWindow;
    y += base / 100 * 100;
    if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
  }
  return TryEncodeDate(y, m, d, out);
}

bool ScanTime(TScanner& sc, TDateTime& out, const TFormatSettings& fs) {
  const String sep = SeparatorText(fs.TimeSeparator);
  int h, m = 0, s = 0, ms = 0, len;
  if (!sc.Number(h, len)) return false;
  if (sc.Char(sep)) {
    if (!sc.Number(m, len)) return false;
    if (sc.Char(sep)) {
      if (!sc.Number(s, len)) return false;
      if (sc.Char(SeparatorText(fs.DecimalSeparator)) || sc.Char(".")) {
        if (!sc.Number(ms, len)) return false;
      }
    }
  }
  sc.Blanks();
  auto marker = [&](const String& text) {
    if (text.empty() || !AnsiSameText(sc.s.substr(sc.pos, text.size()), text)) return false;
    sc.pos += text.size();
    return true;
  };
  int pm = -1;
  if (marker(fs.TimeAMString) || marker("AM") || marker("A")) pm = 0;
  else if (marker(fs.TimePMString) || marker("PM") || marker("P")) pm = 1;
  if (pm >= 0) {
    if (h == 0 || h > 12) return false;
    if (pm == 1 && h != 12) h += 12;
    if (pm == 0 && h == 12) h = 0;
  }
  return TryEncodeTime(h, m, s, ms, out);
}

}  // namespace

bool TryStrToDate(const String& text, TDateTime& out, const TFormatSettings& settings) {
  TScanner sc{text};
  TDateTime dt;
  if (!ScanDate(sc, dt, settings) || !sc.AtEnd()) return false;
  out = dt;
  return true;
}

bool TryStrToTime(const String& text, TDateTime& out, const TFormatSettings& settings) {
  TScanner sc{text};
  TDateTime dt;
  if (!ScanTime(sc, dt, settings) || !sc.AtEnd()) return false;
  out = dt;
  return true;
}

bool TryStrToDateTime(const String& text, TDateTime& out, const TFormatSettings& settings) {
  TScanner sc{text};
  TDateTime date;
  if (!ScanDate(sc, date, settings)) {
    return TryStrToTime(text, out, settings);
  }
  if (sc.AtEnd()) {
    out = date;
    return true;
  }
  TDateTime time;
  if (!ScanTime(sc, time, settings) || !sc.AtEnd()) return false;
  out = Combine(date, time);
  return true;
}

bool TryStrToDate(const String& text, TDateTime& out) { return TryStrToDate(text, out, FormatSettings()); }
bool TryStrToTime(const String& text, TDateTime& out) { return TryStrToTime(text, out, FormatSettings()); }
bool TryStrToDateTime(const String& text, TDateTime& out) {
  return TryStrToDateTime(text, out, FormatSettings());
}

TDateTime StrToDate(const String& text) {
  TDateTime dt;
  if (!TryStrToDate(text, dt)) throw EConvertError("'" + text + "' is not a valid date");
  return dt;
}

TDateTime StrToTime(const String& text) {
  TDateTime dt;
  if (!TryStrToTime(text, dt)) throw EConvertError("'" + text + "' is not a valid time");
  return dt;
}

TDateTime StrToDateTime(const String& text) {
  TDateTime dt;
  if (!TryStrToDateTime(text, dt)) throw EConvertError("'" + text + "' is not a valid date and time");
  return dt;
}

}  // namespace mirvano
