#include "platform/dbx/DbxTypes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace mirvano {

namespace {

const char* const kFieldTypeNames[] = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
    "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
    "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
    "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
    "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
    "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte",
    "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
    "ftSingle"};

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochShift = -25569;
constexpr int64_t kMsPerDay = 86400000;

bool ParseDigits(const std::string& s, size_t& pos, size_t count, int& out) {
  if (pos + count > s.size()) return false;
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += count;
  out = v;
  return true;
}

}  // namespace

const char* FieldTypeName(TFieldType AType) {
  const size_t i = static_cast<size_t>(AType);
  return i < sizeof(kFieldTypeNames) / sizeof(kFieldTypeNames[0]) ? kFieldTypeNames[i] : "ftUnknown";
}

double DbxEncodeDateTime(const TSQLTimeStamp& ts) {
  const int64_t days = DaysFromCivil(ts.Year, static_cast<unsigned>(ts.Month), static_cast<unsigned>(ts.Day)) - kEpochShift;
  const int64_t ms = ((static_cast<int64_t>(ts.Hour) * 60 + ts.Minute) * 60 + ts.Second) * 1000 + ts.Fractions;
  const double fraction = static_cast<double>(ms) / kMsPerDay;
  // Before the epoch the fraction counts away from zero (day -1.25 is
  // 29 December 1899, 06:00).
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

TSQLTimeStamp DbxDecodeDateTime(double value) {
  TSQLTimeStamp ts;
  double whole = std::trunc(value);
  int64_t ms = std::llround(std::fabs(value - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {  // rounding reached the next day
    ms -= kMsPerDay;
    whole += value >= 0 ? 1 : -1;
  }
  CivilFromDays(static_cast<int64_t>(whole) + kEpochShift, ts.Year, ts.Month, ts.Day);
  ts.Fractions = static_cast<int>(ms % 1000);
  ms /= 1000;
  ts.Second = static_cast<int>(ms % 60);
  ms /= 60;
  ts.Minute = static_cast<int>(ms % 60);
  ts.Hour = static_cast<int>(ms / 60);
  return ts;
}

std::string DbxDateTimeToIso(double value) {
  const TSQLTimeStamp ts = DbxDecodeDateTime(value);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", ts.Year, ts.Month, ts.Day,
                ts.Hour, ts.Minute, ts.Second, ts.Fractions);
  return buf;
}

bool DbxTryIsoToDateTime(const std::string& text, double& value) {
  TSQLTimeStamp ts{1899, 12, 30, 0, 0, 0, 0};
  size_t pos = 0;
  const bool hasDate = text.size() >= 10 && text[4] == '-' && text[7] == '-';
  if (hasDate) {
    if (!ParseDigits(text, pos, 4, ts.Year) || text[pos++] != '-' || !ParseDigits(text, pos, 2, ts.Month) ||
        text[pos++] != '-' || !ParseDigits(text, pos, 2, ts.Day))
      return false;
    if (ts.Month < 1 || ts.Month > 12 || ts.Day < 1 || ts.Day > 31) return false;
    int y, m, d;
    CivilFromDays(DaysFromCivil(ts.Year, static_cast<unsigned>(ts.Month), static_cast<unsigned>(ts.Day)), y, m, d);
    if (d != ts.Day) return false;  // 31 April and the like
    if (pos == text.size()) {
      value = DbxEncodeDateTime(ts);
      return true;
    }
    if (text[pos] != ' ' && text[pos] != 'T') return false;
    ++pos;
  }
  if (!ParseDigits(text, pos, 2, ts.Hour) || pos >= text.size() || text[pos++] != ':' ||
      !ParseDigits(text, pos, 2, ts.Minute))
    return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ParseDigits(text, pos, 2, ts.Second)) return false;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      size_t digits = 0;
      int frac = 0;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (digits < 3) frac = frac * 10 + (text[pos] - '0');
        ++digits;
        ++pos;
      }
      if (digits == 0) return false;
      for (size_t i = digits; i < 3; ++i) frac *= 10;
      ts.Fractions = frac;
    }
  }
  if (pos != text.size() || ts.Hour > 23 || ts.Minute > 59 || ts.Second > 59) return false;
  value = DbxEncodeDateTime(ts);
  return true;
}

bool DbxIsDecimalText(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0, point = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      ++digits;
    else if (text[i] == '.' && point == 0)
      ++point;
    else
      return false;
  }
  return digits > 0;
}

namespace {
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal text is canonical already (the usual case for the texts
// that values read back from a database).
bool IsCanonicalDecimal(const std::string& t) {
  const size_t n = t.size();
  size_t i = n > 0 && t[0] == '-' ? 1 : 0;
  const size_t start = i;
  while (i < n && IsDecimalDigit(t[i])) ++i;
  if (i == start || (t[start] == '0' && i - start > 1)) return false;
  bool nonZero = t[start] != '0';
  if (i < n) {
    if (t[i] != '.') return false;
    const size_t fraction = ++i;
    for (; i < n && IsDecimalDigit(t[i]); ++i) nonZero = nonZero || t[i] != '0';
    if (i == fraction || i != n) return false;
  }
  return start == 0 || nonZero;
}

// Canonical decimal text of a decimal text (see the header).
std::string CanonicalDecimal(const std::string& text) {
  if (IsCanonicalDecimal(text)) return text;
  bool negative = false;
  size_t i = 0;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    ++i;
  }
  std::string intPart, fracPart;
  const size_t point = text.find('.', i);
  intPart = text.substr(i, point == std::string::npos ? std::string::npos : point - i);
  if (point != std::string::npos) fracPart = text.substr(point + 1);
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  std::string out = intPart;
  if (!fracPart.empty()) out += "." + fracPart;
  if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
  return out;
}
}  // namespace

std::string DbxRawCurrencyToText(int64_t raw) {
  const bool negative = raw < 0;
  // Work in unsigned so that the smallest value negates safely.
  uint64_t u = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "", static_cast<unsigned long long>(u / 10000),
                static_cast<unsigned long long>(u % 10000));
  return buf;
}

bool DbxTextToRawCurrency(const std::string& text, int64_t& raw) {
  if (!DbxIsDecimalText(text)) return false;
  const std::string c = CanonicalDecimal(text);
  const bool negative = c[0] == '-';
  const std::string body = negative ? c.substr(1) : c;
  const size_t point = body.find('.');
  const std::string intPart = body.substr(0, point);
  std::string frac = point == std::string::npos ? "" : body.substr(point + 1);
  bool roundUp = frac.size() > 4 && frac[4] >= '5';
  frac.resize(4, '0');
  if (intPart.size() > 15) return false;
  uint64_t u = std::strtoull(intPart.c_str(), nullptr, 10) * 10000 + std::strtoull(frac.c_str(), nullptr, 10);
  if (roundUp) ++u;
  const uint64_t limit = negative ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1
                                  : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (u > limit) return false;
  raw = negative ? static_cast<int64_t>(0 - u) : static_cast<int64_t>(u);
  return true;
}

std::string DbxDecimalTextAtScale(const std::string& text, int scale) {
  const std::string c = CanonicalDecimal(text);
  const bool negative = c[0] == '-';
  const std::string body = negative ? c.substr(1) : c;
  const size_t point = body.find('.');
  std::string digits = body.substr(0, point);  // the whole part, then the kept decimals
  const std::string frac = point == std::string::npos ? "" : body.substr(point + 1);
  const size_t keep = scale > 0 ? static_cast<size_t>(scale) : 0;
  digits += frac.substr(0, std::min(keep, frac.size()));
  digits.append(keep - std::min(keep, frac.size()), '0');
  if (frac.size() > keep && frac[keep] >= '5') {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  std::string out = digits.substr(0, digits.size() - keep);
  if (keep > 0) out += "." + digits.substr(digits.size() - keep);
  return CanonicalDecimal(negative ? "-" + out : out);
}

std::string DbxFloatToDecimalText(double value, int scale) {
  if (!std::isfinite(value)) throw TDbxError("The number is not finite");
  // d.dddddddddddddde+X: 15 significant digits and the exponent.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const std::string s = buf;
  const bool negative = s[0] == '-';
  const size_t m = negative ? 1 : 0;
  const size_t e = s.find('e');
  std::string digits = s.substr(m, 1) + s.substr(m + 2, e - m - 2);
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string plain;
  if (exponent >= 14) {
    plain = digits + std::string(static_cast<size_t>(exponent - 14), '0');
  } else if (exponent >= 0) {
    plain = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
  } else {
    plain = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  if (negative) plain.insert(plain.begin(), '-');
  if (scale >= 0) return DbxDecimalTextAtScale(plain, scale);
  if (plain.find('.') != std::string::npos) {
    while (plain.back() == '0') plain.pop_back();
    if (plain.back() == '.') plain.pop_back();
  }
  return CanonicalDecimal(plain);
}

TDbxValue TDbxValue::FromBool(bool v) {
  TDbxValue r;
  r.FKind = TDbxKind::Boolean;
  r.FInt = v ? 1 : 0;
  return r;
}
TDbxValue TDbxValue::FromInt(int64_t v) {
  TDbxValue r;
  r.FKind = TDbxKind::Integer;
  r.FInt = v;
  return r;
}
TDbxValue TDbxValue::FromFloat(double v) {
  TDbxValue r;
  r.FKind = TDbxKind::Float;
  r.FFloat = v;
  return r;
}
TDbxValue TDbxValue::FromDecimal(const std::string& text) {
  if (!DbxIsDecimalText(text)) throw TDbxError("'" + text + "' is not a valid BCD value");
  TDbxValue r;
  r.FKind = TDbxKind::Decimal;
  r.FText = CanonicalDecimal(text);
  return r;
}
TDbxValue TDbxValue::FromText(std::string v) {
  TDbxValue r;
  r.FKind = TDbxKind::Text;
  r.FText = std::move(v);
  return r;
}
TDbxValue TDbxValue::FromDate(double v) {
  TDbxValue r;
  r.FKind = TDbxKind::Date;
  r.FFloat = std::trunc(v);
  return r;
}
TDbxValue TDbxValue::FromTime(double v) {
  TDbxValue r;
  r.FKind = TDbxKind::Time;
  r.FFloat = std::fabs(v - std::trunc(v));
  return r;
}
TDbxValue TDbxValue::FromDateTime(double v) {
  TDbxValue r;
  r.FKind = TDbxKind::DateTime;
  r.FFloat = v;
  return r;
}
TDbxValue TDbxValue::FromBytes(std::string bytes) {
  TDbxValue r;
  r.FKind = TDbxKind::Bytes;
  r.FText = std::move(bytes);
  return r;
}

namespace {
[[noreturn]] void ConversionError(const char* to, const std::string& text) {
  throw TDbxError("Could not convert '" + text + "' to " + to);
}
}  // namespace

bool TDbxValue::AsBool() const {
  switch (FKind) {
    case TDbxKind::Null: return false;
    case TDbxKind::Boolean:
    case TDbxKind::Integer: return FInt != 0;
    case TDbxKind::Float: return FFloat != 0;
    case TDbxKind::Decimal: return FText.find_first_not_of("-0.") != std::string::npos;
    case TDbxKind::Text:
      if (FText == "1" || FText == "True" || FText == "true" || FText == "TRUE") return true;
      if (FText == "0" || FText == "False" || FText == "false" || FText == "FALSE") return false;
      break;
    default: break;
  }
  ConversionError("Boolean", AsText());
}

int64_t TDbxValue::AsInt() const {
  switch (FKind) {
    case TDbxKind::Null: return 0;
    case TDbxKind::Boolean:
    case TDbxKind::Integer: return FInt;
    case TDbxKind::Float:
    case TDbxKind::Date:
    case TDbxKind::Time:
    case TDbxKind::DateTime:
      if (std::isfinite(FFloat) && std::fabs(FFloat) < 9.2e18) return std::llround(FFloat);
      break;
    case TDbxKind::Decimal:
    case TDbxKind::Text: {
      int64_t raw;
      if (DbxTextToRawCurrency(FText, raw)) {
        // Round half away from zero to a whole number.
        const int64_t whole = raw / 10000, rest = raw % 10000;
        return rest >= 5000 ? whole + 1 : rest <= -5000 ? whole - 1 : whole;
      }
      if (!FText.empty() && FText.find_first_not_of("-0123456789") == std::string::npos) {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(FText.c_str(), &end, 10);
        if (errno == 0 && *end == '\0') return v;
      }
      break;
    }
    default: break;
  }
  ConversionError("Integer", AsText());
}

double TDbxValue::AsFloat() const {
  switch (FKind) {
    case TDbxKind::Null: return 0;
    case TDbxKind::Boolean:
    case TDbxKind::Integer: return static_cast<double>(FInt);
    case TDbxKind::Float:
    case TDbxKind::Date:
    case TDbxKind::Time:
    case TDbxKind::DateTime: return FFloat;
    case TDbxKind::Decimal:
    case TDbxKind::Text:
      if (DbxIsDecimalText(FText)) return std::strtod(FText.c_str(), nullptr);
      break;
    default: break;
  }
  ConversionError("Float", AsText());
}

std::string TDbxValue::AsDecimalText() const {
  switch (FKind) {
    case TDbxKind::Null: return "0";
    case TDbxKind::Boolean:
    case TDbxKind::Integer: return std::to_string(FInt);
    case TDbxKind::Decimal: return FText;
    case TDbxKind::Text:
      if (DbxIsDecimalText(FText)) return CanonicalDecimal(FText);
      break;
    case TDbxKind::Float: {
      if (!std::isfinite(FFloat)) break;
      // The shortest text that reads back as the same double.
      char buf[64];
      for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, FFloat);
        if (std::strtod(buf, nullptr) == FFloat) break;
      }
      std::string s = buf;
      if (s.find_first_of("eE") != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.17f", FFloat);
        s = buf;
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
      }
      return CanonicalDecimal(s);
    }
    default: break;
  }
  ConversionError("BCD", AsText());
}

std::string TDbxValue::AsText() const {
  switch (FKind) {
    case TDbxKind::Null: return "";
    case TDbxKind::Boolean: return FInt ? "True" : "False";
    case TDbxKind::Integer: return std::to_string(FInt);
    case TDbxKind::Float: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", FFloat);
      return buf;
    }
    case TDbxKind::Decimal:
    case TDbxKind::Text:
    case TDbxKind::Bytes: return FText;
    case TDbxKind::Date: return DbxDateTimeToIso(FFloat).substr(0, 10);
    case TDbxKind::Time: return DbxDateTimeToIso(FFloat).substr(11);
    case TDbxKind::DateTime: return DbxDateTimeToIso(FFloat);
  }
  return "";
}

double TDbxValue::AsDateTime() const {
  switch (FKind) {
    case TDbxKind::Null: return 0;
    case TDbxKind::Date:
    case TDbxKind::Time:
    case TDbxKind::DateTime:
    case TDbxKind::Float: return FFloat;
    case TDbxKind::Integer: return static_cast<double>(FInt);
    case TDbxKind::Text: {
      double v;
      if (DbxTryIsoToDateTime(FText, v)) return v;
      break;
    }
    default: break;
  }
  ConversionError("DateTime", AsText());
}

bool TDbxValue::operator==(const TDbxValue& other) const {
  if (FKind != other.FKind) return false;
  switch (FKind) {
    case TDbxKind::Null: return true;
    case TDbxKind::Boolean:
    case TDbxKind::Integer: return FInt == other.FInt;
    case TDbxKind::Float:
    case TDbxKind::Date:
    case TDbxKind::Time:
    case TDbxKind::DateTime: return FFloat == other.FFloat || (std::isnan(FFloat) && std::isnan(other.FFloat));
    case TDbxKind::Decimal:
    case TDbxKind::Text:
    case TDbxKind::Bytes: return FText == other.FText;
  }
  return false;
}

}  // namespace mirvano
