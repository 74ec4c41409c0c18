#include "export/FinancialExportCompDBX.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "platform/os/FileSystem.h"
#include "platform/os/Process.h"
#include "platform/rtl/FilePaths.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/MessagePump.h"

namespace mirvano {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the export's rounding needs the 80-bit extended format");

// --- decimal rounding ---------------------------------------------------------

namespace {

// 10^d and 10^-d as extended constants; beyond the table they are computed.
long double PowerOfTen(int d) {
  static constexpr long double kTable[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                           1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                           1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
  if (d >= 0 && d < static_cast<int>(std::size(kTable))) return kTable[d];
  return std::pow(10.0L, static_cast<long double>(d));
}

long double NegativePowerOfTen(int d) {
  static constexpr long double kTable[] = {1e0L,   1e-1L,  1e-2L,  1e-3L,  1e-4L,
                                           1e-5L,  1e-6L,  1e-7L,  1e-8L,  1e-9L,
                                           1e-10L, 1e-11L, 1e-12L, 1e-13L, 1e-14L,
                                           1e-15L, 1e-16L, 1e-17L, 1e-18L};
  if (d >= 0 && d < static_cast<int>(std::size(kTable))) return kTable[d];
  return std::pow(10.0L, -static_cast<long double>(d));
}

#if defined(__i386__) || defined(__x86_64__)
// x87 control word for the rounding: the caller's exception masks, 64-bit
// precision, rounding to nearest.
unsigned short NearestControlWord(unsigned short saved) {
  return static_cast<unsigned short>((saved & ~0x0F00u) | 0x0300u);
}
#endif

}  // namespace

long double DecimalRound(long double value, int digits) {
  long double up = PowerOfTen(digits);
  long double down = NegativePowerOfTen(digits);
#if defined(__i386__) || defined(__x86_64__)
  unsigned short saved = 0;
  __asm__ volatile("fnstcw %0" : "=m"(saved));
  unsigned short work = NearestControlWord(saved);
  long double r = value;
  // Scale, round and scale back in one block, so that all three steps run
  // under the nearest setting; the caller's setting is restored after. Loading
  // the control word stalls the unit, so it is only loaded when it differs.
  if (work == saved) {
    __asm__ volatile(
        "fldt %[up]\n\t"
        "fmulp\n\t"
        "frndint\n\t"
        "fldt %[down]\n\t"
        "fmulp"
        : "+t"(r)
        : [up] "m"(up), [down] "m"(down));
  } else {
    __asm__ volatile(
        "fldcw %[work]\n\t"
        "fldt %[up]\n\t"
        "fmulp\n\t"
        "frndint\n\t"
        "fldt %[down]\n\t"
        "fmulp\n\t"
        "fldcw %[saved]"
        : "+t"(r)
        : [work] "m"(work), [saved] "m"(saved), [up] "m"(up), [down] "m"(down));
  }
  return r;
#else
  const int savedMode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long double r = std::nearbyint(value * up) * down;
  std::fesetround(savedMode);
  return r;
#endif
}

long double RoundToNearest(long double value) {
#if defined(__i386__) || defined(__x86_64__)
  unsigned short saved = 0;
  __asm__ volatile("fnstcw %0" : "=m"(saved));
  unsigned short work = NearestControlWord(saved);
  long double r = value;
  if (work == saved) {
    __asm__ volatile("frndint" : "+t"(r));
  } else {
    __asm__ volatile(
        "fldcw %[work]\n\t"
        "frndint\n\t"
        "fldcw %[saved]"
        : "+t"(r)
        : [work] "m"(work), [saved] "m"(saved));
  }
  return r;
#else
  const int savedMode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long double r = std::nearbyint(value);
  std::fesetround(savedMode);
  return r;
#endif
}

// --- daily log ----------------------------------------------------------------

namespace {

const String kDelim(1, PathDelim);

String YearMonthDay(TDateTime moment) { return FormatDateTime("yyyymmdd", moment); }

// Opens the day's file for appending, creating it empty first when it does
// not exist; kInvalidHandle when either step fails.
THandle OpenDayFile(const String& fileName) {
  if (!FileExists(fileName)) {
    const THandle created = FileCreate(fileName);
    if (created == kInvalidHandle) return kInvalidHandle;
    FileClose(created);
  }
  return FileOpenAppend(fileName);
}

}  // namespace

String DailyLogFolder(const String& folder) {
  if (folder.empty()) return kDelim + "Logs";
  if (folder.find(PathDelim) == String::npos) return GetCurrentDir() + kDelim + "Logs";
  return folder;
}

String DailyLogFileName(const String& folder, const String& name, TDateTime moment) {
  return folder + kDelim + YearMonthDay(moment) + "." + name + ".Txt";
}

String SplitLogMessage(const String& msg) {
  // The rest begins at the ":" itself, so that every character is written once.
  const size_t colon = msg.find(':');
  if (colon == String::npos) return EscapeControlChars(msg);
  return EscapeControlChars(msg.substr(0, colon)) + "\t" + EscapeControlChars(msg.substr(colon));
}

String DailyLogLine(TDateTime moment, const String& msg) {
  const String time = FormatDateTime(FormatSettings().LongTimeFormat, moment);
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  DecodeTime(moment, hour, minute, second, millisecond);
  return "- " + time + "," + IntToStr(millisecond) + "\t" + SplitLogMessage(msg);
}

void AppendDailyLogLine(const String& folder, const String& name, const String& msg,
                        int keepDays) noexcept {
  try {
    const String dir = DailyLogFolder(folder);
    if (!FolderExists(dir)) ForceFolder(dir);
    const TDateTime moment = Now();
    const String fileName = DailyLogFileName(dir, name, moment);
    const std::string line = Utf8ToAnsi(DailyLogLine(moment, msg)) + "\r\n";
    THandle h = OpenDayFile(fileName);
    if (h == kInvalidHandle) {
      // The day's file cannot be opened: make room and start it anew.
      if (!PurgeOldDailyLogs(dir, name, keepDays)) return;
      h = FileCreate(fileName);
      if (h == kInvalidHandle) return;
    }
    // A line that cannot be written is lost; the lines of the day already in
    // the file stay.
    FileWriteAll(h, line.data(), line.size());
    FileClose(h);
  } catch (...) {
    // The log writer reports nothing: the line is lost.
  }
}

bool PurgeOldDailyLogs(const String& folder, const String& name, int keepDays) {
  if (keepDays == 0 || keepDays + 1 > kPurgeHorizonDays) return true;
  static const char* const kEndings[] = {"", ".RS232", ".Service", ".TCP", ".Debug", ".WakeUp"};
  const TDateTime now = Now();
  for (int day = keepDays + 1; day <= kPurgeHorizonDays; ++day) {
    const String base = folder + kDelim + YearMonthDay(now - day) + "." + name;
    for (const char* ending : kEndings) {
      for (const String& candidate : {base + ending, base + ending + ".Txt"}) {
        if (FileExists(candidate) && !RemoveFile(candidate)) return false;
      }
    }
  }
  return true;
}

void LogExportMessage(const String& msg) noexcept {
  try {
    AppendDailyLogLine(GetCurrentDir() + kDelim + "Logs", ExeBaseName(HostProgramFileName()), msg,
                       kKeptLogDays);
  } catch (...) {
    // Nothing reaches the caller.
  }
}

// --- text, date and number tools -----------------------------------------------

bool FolderExists(const String& dir) { return DirectoryExists(dir); }

void ForceFolder(const String& dir) { ForceDirectories(dir); }

std::string FillChars(char c, int count) {
  if (count <= 0) return std::string();
  return std::string(static_cast<size_t>(count > 255 ? 255 : count), c);
}

String CopyRange(const String& s, int from, int to) {
  if (from < 1) from = 1;
  if (to < from) return String();
  return Copy(s, from, to - from + 1);
}

String LeftChars(const String& s, int n) { return n <= 0 ? String() : LeftStr(s, n); }

String RightChars(const String& s, int n) { return n <= 0 ? String() : RightStr(s, n); }

String RemoveChar(const String& s, const String& c) {
  if (Length(c) != 1) return s;
  String out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t hit = s.find(c, pos);
    if (hit == String::npos) {
      out.append(s, pos, String::npos);
      break;
    }
    out.append(s, pos, hit - pos);
    pos = hit + c.size();
  }
  return out;
}

String ReplaceAll(const String& search, const String& replacement, const String& text,
                  bool ignoreCase) {
  if (search.empty()) return text;
  if (!ignoreCase) {
    String out;
    size_t pos = 0;
    for (;;) {
      const size_t hit = text.find(search, pos);
      if (hit == String::npos) break;
      out.append(text, pos, hit - pos);
      out += replacement;
      pos = hit + search.size();
    }
    out.append(text, pos, String::npos);
    return out;
  }
  // Compare character by character in upper case; copy the unmatched
  // characters as they are.
  const std::u32string chars = Utf8ToUtf32(text);
  std::u32string upperText(chars);
  for (char32_t& c : upperText) c = UnicodeUpper(c);
  std::u32string upperSearch = Utf8ToUtf32(search);
  for (char32_t& c : upperSearch) c = UnicodeUpper(c);
  const std::u32string replaced = Utf8ToUtf32(replacement);
  std::u32string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = upperText.find(upperSearch, pos);
    if (hit == std::u32string::npos) break;
    out.append(chars, pos, hit - pos);
    out += replaced;
    pos = hit + upperSearch.size();
  }
  out.append(chars, pos, std::u32string::npos);
  return Utf32ToUtf8(out);
}

String EscapeControlChars(const String& s) {
  // Bytes below 32 are whole characters in UTF-8; every other byte is copied.
  static const char kDigits[] = "0123456789";
  String out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 32 || b == 9) {
      out += ch;
    } else {
      out += '[';
      out += kDigits[b / 10];
      out += kDigits[b % 10];
      out += ']';
    }
  }
  return out;
}

String ExeBaseName(const String& path) {
  const String fileName = ExtractFileName(path);
  return fileName.substr(0, fileName.find('.'));
}

TDateTime AddDays(std::int32_t days, TDateTime date) {
  const long double sum = static_cast<long double>(date) + static_cast<double>(days);
  const double result = static_cast<double>(sum);
  if (std::isnan(result)) {
    LogExportMessage("Error in AddDate : Invalid floating point operation");
    return -1.0;
  }
  if (std::isinf(result)) {
    LogExportMessage("Error in AddDate : Floating point overflow");
    return -1.0;
  }
  return result;
}

bool IsLastDayOfMonth(TDateTime date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return day == DaysInAMonth(year, month);
}

std::int64_t NullToZero(const Variant& v) { return v.IsNull() ? 0 : v.AsInt64(); }

String VariantText(const Variant& v) { return v.IsNull() ? String() : VarToStr(v); }

double VatShareOfGross(std::int32_t rate, std::uint8_t digits) {
  const long double divisor = static_cast<long double>(rate) / 100.0L + 1.0L;
  if (divisor == 0.0L) throw Exception("Floating point division by zero");
  const double share = static_cast<double>(static_cast<long double>(rate) / divisor);
  return static_cast<double>(DecimalRound(share, digits));
}

void WaitMs(std::int32_t ms) {
  const auto timeOfDayMs = [] {
    const TDateTime now = Now();
    return static_cast<long long>(
        std::llround((static_cast<long double>(now) - std::floor(static_cast<long double>(now))) *
                     86400000.0L));
  };
  const long long start = timeOfDayMs();
  const int passes = ms / 10;
  for (int pass = 0; pass < passes; ++pass) {
    ProcessMessages();
    if (timeOfDayMs() - start >= ms) return;
    SleepMs(10);
  }
}

}  // namespace mirvano
