/*
 * Gives an embedded SQLite engine SQL Server's rules for casts, arithmetic, LIKE, CHAR padding and
 * text comparison. The translator packs each operand's server kind into an integer code
 * (SqlKindCode), and the registered functions receive those codes beside the values. Resolve turns
 * a code back into a TOperand, either from the code itself, from the run state's parameter, or
 * from the engine value's type and subtype. Server errors are thrown as TDbxError, handed to the
 * run state by Guarded, and reported to SQLite as the function's error. Exact, date and money
 * results carry a subtype so a later call can tell them apart. Without SQLite in the build,
 * registration does nothing.
 */
#include "platform/dbx/EmbeddedFunctions.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace mirvano {

namespace {
// (precision * kinds + kind) * slots + scale + 1; the precision of a decimal only.
constexpr int kScaleSlots = 64;
// Decoding in Resolve gives back the same kind, precision and scale only while scale + 1 stays
// below 64 and the kind's value below 16.
constexpr int kKindSlots = 16;
constexpr int kParameterBase = 100000;  // + the parameter's position
}  // namespace

// Only a decimal with a scale keeps its precision, so other kinds encode precision 0.
// Decimal(10,2) gives (10 * 16 + k) * 64 + 3, where k is the kind's value, and a scale of -1 takes
// slot 0, which Resolve reads back as -1. Even at precision 38 the code is at most (38 * 16 + 15)
// * 64 + 64 = 39936, below kParameterBase.
int SqlKindCode(TSqlKind kind, int scale, int precision) {
  const int digits = kind == TSqlKind::Decimal && scale >= 0 ? precision : 0;
  return (digits * kKindSlots + static_cast<int>(kind)) * kScaleSlots + (scale < 0 ? 0 : scale + 1);
}

// Any code of kParameterBase or more is read by Resolve as a parameter, so position 3 travels as
// 100003.
int SqlParameterKindCode(int position) { return kParameterBase + position; }

// For a date kind the scale slot chooses between date, time and datetime. Text, Null and every
// kind not listed fall to "varchar".
const char* SqlKindName(TSqlKind kind, int scale) {
  switch (kind) {
    case TSqlKind::Bit: return "bit";
    case TSqlKind::Int: return "int";
    case TSqlKind::BigInt: return "bigint";
    case TSqlKind::Money: return "money";
    case TSqlKind::Decimal: return "numeric";
    case TSqlKind::Float: return "float";
    case TSqlKind::Date: return scale == kSqlDateOnly ? "date" : scale == kSqlTimeOnly ? "time" : "datetime";
    case TSqlKind::Binary: return "varbinary";
    default: return "varchar";
  }
}

// The shortfall is measured with Length, so a length of zero or less, or a text already that long,
// leaves the text as it is.
void PadToLength(std::string& text, int length) {
  const int missing = length - Length(text);
  if (missing > 0) text.append(static_cast<size_t>(missing), ' ');
}

// Gives the precision and scale that these kinds take when they meet a decimal. For any other kind
// it returns false and leaves both outputs untouched.
bool SqlDecimalShape(TSqlKind kind, int& precision, int& scale) {
  switch (kind) {
    case TSqlKind::Bit: precision = 1, scale = 0; return true;
    case TSqlKind::Int: precision = 10, scale = 0; return true;
    case TSqlKind::BigInt: precision = 19, scale = 0; return true;
    case TSqlKind::Money: precision = 19, scale = 4; return true;
    default: return false;
  }
}

// Decimal(10,2) + decimal(5,4) gives scale 4 and precision max(8, 1) + 4 + 1 = 13. Decimal(10,2) /
// decimal(5,4) gives scale max(6, 2 + 5 + 1) = 8 and precision 10 - 2 + 4 + 8 = 20.
void SqlDecimalResult(TSqlArith op, int p1, int s1, int p2, int s2, int& precision, int& scale) {
  int p = 0, s = 0;
  switch (op) {
    case TSqlArith::Add:
    case TSqlArith::Subtract:
      s = std::max(s1, s2);
      p = std::max(p1 - s1, p2 - s2) + s + 1;
      // Past 38 digits the scale gives way so the integral digits fit. Decimal(38,20) +
      // decimal(30,0): s = 20 and p = 30 + 20 + 1 = 51, so s becomes max(0, 38 - 30) = 8.
      if (p > 38) s = std::max(0, 38 - std::max(p1 - s1, p2 - s2));
      break;
    case TSqlArith::Multiply:
    case TSqlArith::Divide: {
      s = op == TSqlArith::Multiply ? s1 + s2 : std::max(6, s1 + p2 + 1);
      p = op == TSqlArith::Multiply ? p1 + p2 + 1 : p1 - s1 + s2 + s;
      const int integral = p - s;
      // Decimal(20,4) * decimal(20,4): s = 8, p = 41 and integral = 33. That is above 32, so the
      // scale drops to min(8, 6) = 6.
      if (p > 38) s = integral <= 32 ? std::min(s, 38 - integral) : std::min(s, 6);
      break;
    }
    case TSqlArith::Modulo:
      s = std::max(s1, s2);
      p = std::min(p1 - s1, p2 - s2) + s;
      break;
    case TSqlArith::Negate:  // of one operand: its own type
      s = s1;
      p = p1;
      break;
  }
  // Only the precision is capped here; the scale has already been reduced in the cases above.
  precision = std::min(p, 38);
  scale = s;
}

}  // namespace mirvano

#ifdef MIRVANO_HAVE_SQLITE

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbx/DbxTypes.h"
#include "platform/dbx/SqlServerDialect.h"
#include "platform/rtl/Text.h"

#ifndef SQLITE_RESULT_SUBTYPE  // SQLite before 3.45 needs no flag to set a subtype
// The flag is OR-ed into the typed registration flags, so a zero leaves them unchanged.
#define SQLITE_RESULT_SUBTYPE 0
#endif

namespace mirvano {

namespace {

// Subtypes that mark the engine functions' results, so that a function given
// another's result knows a date text from a text and money from a float.
constexpr unsigned kDateSubtype = 'D';
constexpr unsigned kMoneySubtype = 'M';
constexpr unsigned kDecimalSubtype = 'N';

// Date kinds carry what sort of date they are in the scale slot.
constexpr int kDateTime = -1, kDateOnly = kSqlDateOnly, kTimeOnly = kSqlTimeOnly;

// Valid only for functions registered with the run state as user data. Pad is registered with
// none, so it must never call this.
IEmbeddedRunState& State(sqlite3_context* ctx) { return *static_cast<IEmbeddedRunState*>(sqlite3_user_data(ctx)); }

// The SQLSTATE and the native error number travel with the text, as the server reports them.
TDbxError ServerError(const std::string& text, const char* sqlState, int native) {
  return TDbxError(text, sqlState, native);
}

// Message 8115 with SQLSTATE 22003, naming the source kind and the target type.
TDbxError Overflow(const std::string& from, const std::string& to) {
  return ServerError("Arithmetic overflow error converting " + from + " to data type " + to + ".", "22003", 8115);
}

// An operand with the kind it has for the server.
struct TOperand {
  // Dynamic means the kind was not known at translation; Resolve always replaces it before
  // returning.
  TSqlKind Kind = TSqlKind::Dynamic;
  int Scale = -1;  // decimals of a decimal; the sort of a date
  // The digits of a decimal (of a parameter those of its value, as the
  // driver declares it to the server); 0 where they are not known.
  int Precision = 0;
  // A parameter or an engine function's result: its type was not known when
  // the statement was translated.
  bool Runtime = false;
  // Borrowed from the function's argument array, so it is valid only during that call.
  sqlite3_value* Value = nullptr;
  // Tests the value that arrived, not the kind. A Null kind comes from the statement, while a NULL
  // value can arrive under any kind.
  bool IsNull() const { return sqlite3_value_type(Value) == SQLITE_NULL; }
  std::string Text() const {
    const unsigned char* t = sqlite3_value_text(Value);
    // The bytes are read after the text, so the length is that of the UTF-8 form just produced. A
    // NULL value gives an empty string.
    return t == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(t), sqlite3_value_bytes(Value));
  }
  double Float() const { return sqlite3_value_double(Value); }
  int64_t Integer() const { return sqlite3_value_int64(Value); }
};

// The server's name of an operand's kind, as its messages write it.
const char* KindName(const TOperand& o) { return SqlKindName(o.Kind, o.Scale); }

// Example: code 100003 reads parameter 3 from the run state, and a parameter the state returns as
// null falls through to the engine value with Runtime set. A code below kParameterBase is split
// back into kind, precision and scale. Whenever the kind ends up Dynamic, the engine value's own
// type and subtype decide it.
TOperand Resolve(sqlite3_context* ctx, sqlite3_value* value, int code) {
  TOperand o;
  o.Value = value;
  o.Runtime = code >= kParameterBase;
  if (code >= kParameterBase) {
    if (const TDbxValue* p = State(ctx).Parameter(code - kParameterBase)) {
      switch (p->Kind()) {
        case TDbxKind::Null: o.Kind = TSqlKind::Null; break;
        case TDbxKind::Boolean: o.Kind = TSqlKind::Bit; break;
        case TDbxKind::Integer:
          // An integer parameter counts as int when it fits 32 bits and as bigint otherwise, as
          // the driver would declare it.
          o.Kind = p->AsInt() >= INT32_MIN && p->AsInt() <= INT32_MAX ? TSqlKind::Int : TSqlKind::BigInt;
          break;
        case TDbxKind::Float: o.Kind = TSqlKind::Float; break;
        case TDbxKind::Decimal: {
          o.Kind = TSqlKind::Decimal;
          const std::string text = p->AsDecimalText();
          const size_t point = text.find('.');
          o.Scale = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
          // Example: "-12.345" has its point at 3, so scale is 3, whole digits are 3 - 1 = 2 and
          // precision is 5. "0.5" counts its leading zero and gives precision 2.
          const size_t whole = (point == std::string::npos ? text.size() : point) - (text[0] == '-' ? 1 : 0);
          o.Precision = std::max(static_cast<int>(whole) + o.Scale, 1);
          break;
        }
        case TDbxKind::Text: o.Kind = TSqlKind::Text; break;
        case TDbxKind::Date: o.Kind = TSqlKind::Date, o.Scale = kDateOnly; break;
        case TDbxKind::Time: o.Kind = TSqlKind::Date, o.Scale = kTimeOnly; break;
        // A datetime keeps Scale -1, which is kDateTime.
        case TDbxKind::DateTime: o.Kind = TSqlKind::Date; break;
        case TDbxKind::Bytes: o.Kind = TSqlKind::Binary; break;
      }
      return o;
    }
  } else {
    // Reverses SqlKindCode: code / 64 % 16 is the kind, code / 1024 is the precision, and code %
    // 64 - 1 is the scale.
    o.Kind = static_cast<TSqlKind>(code / kScaleSlots % kKindSlots);
    o.Precision = code / kScaleSlots / kKindSlots;
    o.Scale = code % kScaleSlots - 1;
  }
  // A kind fixed by the code is final. Only a Dynamic code reaches the value-based guess below,
  // and that guess marks the operand Runtime.
  if (o.Kind != TSqlKind::Dynamic) return o;
  o.Runtime = true;
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: o.Kind = TSqlKind::Null; break;
    case SQLITE_INTEGER: {
      const int64_t v = sqlite3_value_int64(value);
      o.Kind = v >= INT32_MIN && v <= INT32_MAX ? TSqlKind::Int : TSqlKind::BigInt;
      break;
    }
    case SQLITE_FLOAT:
      // A float carrying the money or decimal subtype came from ResultNumber, and it gets its
      // exact kind back here. Precision and scale are not recovered by this.
      o.Kind = sqlite3_value_subtype(value) == kMoneySubtype     ? TSqlKind::Money
               : sqlite3_value_subtype(value) == kDecimalSubtype ? TSqlKind::Decimal
                                                                 : TSqlKind::Float;
      break;
    case SQLITE_TEXT: o.Kind = sqlite3_value_subtype(value) == kDateSubtype ? TSqlKind::Date : TSqlKind::Text; break;
    // Anything else, which here is a blob, is treated as binary.
    default: o.Kind = TSqlKind::Binary; break;
  }
  return o;
}

// ---- Texts to numbers, by the server's rules -------------------------------

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole-number text: blanks around, a sign, digits; blanks alone are 0.
// False when it is none; `overflow` when it does not fit 64 bits.
bool ParseWholeText(std::string_view s, int64_t& out, bool& overflow) {
  s = TrimBlanks(s);
  overflow = false;
  out = 0;
  if (s.empty()) return true;
  const bool negative = s.front() == '-';
  if (s.front() == '-' || s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    // The test guarantees v * 10 + 9 still fits. Once overflow is set, v may wrap, but its value
    // is then never used.
    if (v > (UINT64_MAX - 9) / 10) overflow = true;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (overflow || v > limit) {
    overflow = true;
    return true;
  }
  out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

// Exact-number text: blanks around, a sign, digits with a decimal point;
// as canonical decimal text. Money texts may also hold "$" and thousands'
// commas.
bool ParseExactText(std::string_view s, bool money, std::string& out) {
  s = TrimBlanks(s);
  std::string digits;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    if (s.front() == '-') digits += '-';
    s.remove_prefix(1);
  }
  if (money && !s.empty() && s.front() == '$') s.remove_prefix(1);
  bool point = false, any = false;
  for (char c : s) {
    if (IsDigit(c)) {
      digits += c;
      any = true;
    } else if (c == '.' && !point) {
      digits += c;
      point = true;
    } else if (!(money && c == ',' && !point)) {
      return false;
    }
  }
  if (!any) return false;
  out = digits;
  return DbxIsDecimalText(out);
}

// Approximate-number text: blanks around, a sign, digits, a point, an
// exponent; blanks alone are 0.
bool ParseFloatText(std::string_view s, double& out) {
  s = TrimBlanks(s);
  out = 0;
  if (s.empty()) return true;
  const std::string text(s);
  // Filtering characters first keeps strtod from accepting leading whitespace, "inf", "nan" or
  // hexadecimal forms.
  for (char c : text)
    if (!IsDigit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod must use up the whole text, and a result that overflows to infinity, as "1e999" does,
  // is refused.
  return end == text.c_str() + text.size() && std::isfinite(out);
}

// The text operand as a number of kind `to` (the other operand's kind, which
// has the higher precedence on the server).
TOperand TextAsNumber(const TOperand& text, TSqlKind to, double& asFloat, int64_t& asWhole) {
  const std::string s = text.Text();
  TOperand result = text;
  result.Kind = to;
  if (IsWholeSqlKind(to)) {
    bool overflow = false;
    if (!ParseWholeText(s, asWhole, overflow))
      throw ServerError("Conversion failed when converting the varchar value '" + s + "' to data type int.", "22018",
                        245);
    if (overflow || (to != TSqlKind::BigInt && (asWhole < INT32_MIN || asWhole > INT32_MAX)))
      throw ServerError("The conversion of the varchar value '" + s + "' overflowed an int column.", "22003", 248);
    asFloat = static_cast<double>(asWhole);
  } else if (to == TSqlKind::Float) {
    if (!ParseFloatText(s, asFloat)) throw ServerError("Error converting data type varchar to float.", "22018", 8114);
  } else {
    std::string exact;
    if (!ParseExactText(s, to == TSqlKind::Money, exact)) {
      if (to == TSqlKind::Money)
        throw ServerError("Cannot convert a char value to money. The char value has incorrect syntax.", "22018", 235);
      throw ServerError("Error converting data type varchar to numeric.", "22018", 8114);
    }
    asFloat = std::strtod(exact.c_str(), nullptr);
  }
  return result;
}

// ---- Dates ------------------------------------------------------------------

// Day counts have the time as a fraction that counts away from zero before
// the epoch (see DbxEncodeDateTime); arithmetic needs the plain time line.
double LinearDays(double value) {
  const double day = std::trunc(value);
  return day + std::fabs(value - day);
}
double FromLinearDays(double linear) {
  const double day = std::floor(linear);
  const double fraction = linear - day;
  return day >= 0 ? day + fraction : day - fraction;
}

// Dates travel between functions as ISO text. Text that does not parse raises the server's
// conversion error 241.
double DateValue(const TOperand& o) {
  double v = 0;
  if (!DbxTryIsoToDateTime(o.Text(), v))
    throw ServerError("Conversion failed when converting date and/or time from character string.", "22007", 241);
  return v;
}

// CONVERT's default style for a date: "Jan  1 2024 12:00AM" for datetime,
// "2024-01-01" for date, "10:05:00.1230000" for time.
std::string DateDefaultStyle(const TOperand& o) {
  const TSQLTimeStamp t = DbxDecodeDateTime(DateValue(o));
  char buf[48];
  if (o.Scale == kDateOnly) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
  } else if (o.Scale == kTimeOnly) {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d0000", t.Hour, t.Minute, t.Second, t.Fractions);
  } else {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int hour12 = t.Hour % 12 == 0 ? 12 : t.Hour % 12;
    std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", months[t.Month - 1], t.Day, t.Year, hour12, t.Minute,
                  t.Hour < 12 ? "AM" : "PM");
  }
  return buf;
}

// ---- Results ----------------------------------------------------------------

void ResultText(sqlite3_context* ctx, const std::string& text, unsigned subtype = 0) {
  // SQLITE_TRANSIENT makes SQLite copy the text, because the string is gone once the caller
  // returns. A subtype of 0 means none is set.
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (subtype != 0) sqlite3_result_subtype(ctx, subtype);
}

// Exact kinds travel as doubles. The subtype is what lets Resolve read them back as money or
// decimal instead of float.
void ResultNumber(sqlite3_context* ctx, TSqlKind kind, double value) {
  sqlite3_result_double(ctx, value);
  if (kind == TSqlKind::Money) sqlite3_result_subtype(ctx, kMoneySubtype);
  if (kind == TSqlKind::Decimal) sqlite3_result_subtype(ctx, kDecimalSubtype);
}

// Rounds by writing the value as decimal text at the given scale and reading it back, so the
// rounding rule is DbxFloatToDecimalText's.
double RoundedTo(double value, int scale) { return std::strtod(DbxFloatToDecimalText(value, scale).c_str(), nullptr); }

// A number as the decimal it stands for (the 15 significant digits the
// engine keeps): Mantissa * 10^Exponent.
struct TDecimalParts {
  bool Negative = false;
  uint64_t Mantissa = 0;
  int Exponent = 0;
};

// Example: if the text is "0.3", the digits are "03", the exponent is -1 and the mantissa is 3.
// "1200" has its trailing zeros stripped into mantissa 12 and exponent 2. Zero keeps the single
// digit "0", so its mantissa is 0.
TDecimalParts DecimalParts(double value) {
  const std::string text = DbxFloatToDecimalText(value, -1);
  TDecimalParts out;
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  out.Negative = text[0] == '-';
  const size_t point = text.find('.');
  if (point != std::string::npos) out.Exponent = -static_cast<int>(text.size() - point - 1);
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++out.Exponent;
  }
  out.Mantissa = std::strtoull(digits.c_str(), nullptr, 10);
  return out;
}

// a / b cut toward zero to `scale` decimals, as the server cuts a quotient:
// the operands taken as the decimals they stand for and divided digit by
// digit, so that 0.3 / 0.1 is 3 and 2.0 / 3 is 0.666...6, never ...7.
double CutQuotient(double a, double b, int scale) {
  // Traces: 0.3 / 0.1 at scale 0 gives k = 0 and digits "3". 2.0 / 3 at scale 6 gives "0" plus six
  // long-division digits, "0666666", and the point is placed to give 0.666666. A zero operand
  // falls back to plain division.
  const TDecimalParts x = DecimalParts(a), y = DecimalParts(b);
  if (x.Mantissa == 0 || y.Mantissa == 0) return a / b;
  // a / b * 10^scale = (x.Mantissa / y.Mantissa) * 10^k; cut to a whole number.
  const int k = x.Exponent - y.Exponent + scale;
  // 64 is well past the 15 digits a double keeps.
  if (k > 64) return a / b;  // a quotient so large that no kept digit is cut
  std::string digits = std::to_string(x.Mantissa / y.Mantissa);
  uint64_t rest = x.Mantissa % y.Mantissa;  // below 10^15: rest * 10 fits
  for (int i = 0; i < k; ++i) {
    rest *= 10;
    digits += static_cast<char>('0' + rest / y.Mantissa);
    rest %= y.Mantissa;
  }
  // A negative k drops -k trailing digits. Dividing 0.5 by 300 at scale 0 gives k = -3, and "1"
  // shrinks to "", which strtod reads as 0.
  if (k < 0) digits.resize(digits.size() > static_cast<size_t>(-k) ? digits.size() - static_cast<size_t>(-k) : 0);
  if (scale > 0) {
    // Zeros are added in front so a digit stands before the point: "5" at scale 2 becomes "005"
    // and then "0.05".
    if (digits.size() <= static_cast<size_t>(scale)) digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
  }
  const double cut = std::strtod(digits.c_str(), nullptr);
  if (cut == 0) return 0.0;  // no negative zero
  return x.Negative != y.Negative ? -cut : cut;
}

// Runs a function body; a server error it raises becomes the statement's.
template <typename F>
void Guarded(sqlite3_context* ctx, F&& body) {
  try {
    body();
  } catch (const TDbxError& e) {
    State(ctx).Raise(e);
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// ---- CAST and CONVERT -------------------------------------------------------

const char* TargetName(TSqlCastTarget t) {
  static const char* const names[] = {"bit",   "tinyint", "smallint",   "int",   "bigint", "numeric", "money",
                                      "smallmoney", "float", "real", "char", "varchar", "nchar", "nvarchar"};
  return names[static_cast<int>(t)];
}

// Text: bigint reports 8114 for both bad syntax and overflow, while smaller targets report 245 for
// bad syntax and 248 for overflow. Examples: money 2.5 rounds to 3 and -2.5 rounds to -3, while
// decimal 2.5 is cut to 2.
void CastToWhole(sqlite3_context* ctx, const TOperand& x, TSqlCastTarget target) {
  int64_t lo = INT64_MIN, hi = INT64_MAX;
  if (target == TSqlCastTarget::Int) lo = INT32_MIN, hi = INT32_MAX;
  if (target == TSqlCastTarget::SmallInt) lo = -32768, hi = 32767;
  if (target == TSqlCastTarget::TinyInt) lo = 0, hi = 255;
  const std::string name = TargetName(target);
  int64_t v = 0;
  if (x.Kind == TSqlKind::Text) {
    const std::string s = x.Text();
    bool overflow = false;
    const bool ok = ParseWholeText(s, v, overflow);
    if (target == TSqlCastTarget::BigInt && (!ok || overflow))
      throw ServerError("Error converting data type varchar to bigint.", "22018", 8114);
    if (!ok)
      throw ServerError("Conversion failed when converting the varchar value '" + s + "' to data type " + name + ".",
                        "22018", 245);
    if (overflow || v < lo || v > hi)
      throw ServerError("The conversion of the varchar value '" + s + "' overflowed " +
                            (target == TSqlCastTarget::Int ? std::string("an int") : "a " + name) + " column.",
                        "22003", 248);
  } else if (IsWholeSqlKind(x.Kind)) {
    v = x.Integer();
    if (v < lo || v > hi) throw Overflow("expression", name);
  } else {
    // Money rounds to a whole number; decimals and floats are cut.
    const double d = x.Kind == TSqlKind::Money ? std::round(x.Float()) : std::trunc(x.Float());
    // 2^63 as a double passes the upper bound for bigint yet does not fit int64, hence the extra
    // test. A NaN fails the first comparison.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d >= 9.2233720368547758e18)
      throw Overflow("expression", name);
    v = static_cast<int64_t>(d);
  }
  sqlite3_result_int64(ctx, v);
}

// For numeric, `precision` is the cast's length argument; money always has scale 4.
void CastToExact(sqlite3_context* ctx, const TOperand& x, TSqlCastTarget target, int precision, int scale) {
  const bool money = target == TSqlCastTarget::Money || target == TSqlCastTarget::SmallMoney;
  if (money) scale = 4;
  std::string text;
  if (x.Kind == TSqlKind::Text) {
    if (!ParseExactText(x.Text(), money, text)) {
      if (money)
        throw ServerError("Cannot convert a char value to money. The char value has incorrect syntax.", "22018", 235);
      throw ServerError("Error converting data type varchar to numeric.", "22018", 8114);
    }
    text = DbxDecimalTextAtScale(text, scale);
  } else if (IsWholeSqlKind(x.Kind)) {
    text = DbxDecimalTextAtScale(std::to_string(x.Integer()), scale);
  } else {
    text = DbxFloatToDecimalText(x.Float(), scale);
  }
  const std::string target_name = money ? TargetName(target) : "numeric";
  const std::string from = KindName(x);
  if (money) {
    int64_t raw = 0;
    // The bound is applied to DbxTextToRawCurrency's raw value, and a text that function refuses
    // counts as an overflow too.
    const int64_t limit = target == TSqlCastTarget::SmallMoney ? 2147483647 : INT64_MAX;
    if (!DbxTextToRawCurrency(text, raw) || raw > limit || raw < -limit - 1)
      throw Overflow(x.Kind == TSqlKind::Text ? "varchar" : "expression", target_name);
  } else {
    const size_t start = text[0] == '-' ? 1 : 0;
    const size_t whole = text.find('.') == std::string::npos ? text.size() - start : text.find('.') - start;
    // A whole part of "0" counts as no digits, so "0.25" fits numeric(2,2). Numeric(5,2) of 1234.5
    // gives "1234.50", whose 4 whole digits exceed 5 - 2 = 3.
    const int digits = text.compare(start, whole, "0") == 0 ? 0 : static_cast<int>(whole);
    if (digits > precision - scale) throw Overflow(from, target_name);
  }
  ResultNumber(ctx, money ? TSqlKind::Money : TSqlKind::Decimal, std::strtod(text.c_str(), nullptr));
}

void CastToFloat(sqlite3_context* ctx, const TOperand& x, TSqlCastTarget target) {
  double v = 0;
  if (x.Kind == TSqlKind::Text) {
    if (!ParseFloatText(x.Text(), v))
      throw ServerError(std::string("Error converting data type varchar to ") + TargetName(target) + ".", "22018",
                        8114);
  } else {
    v = IsWholeSqlKind(x.Kind) ? static_cast<double>(x.Integer()) : x.Float();
  }
  // Real narrows through float, so the result holds only single precision.
  if (target == TSqlCastTarget::Real) v = static_cast<double>(static_cast<float>(v));
  sqlite3_result_double(ctx, v);
}

// A float as CONVERT writes it by default: at most six digits, in scientific
// notation with a three-digit exponent when that is shorter.
std::string FloatDefaultStyle(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  std::string s = buf;
  const size_t e = s.find('e');
  if (e != std::string::npos) {
    std::string digits = s.substr(e + 2);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    s = s.substr(0, e + 2) + digits;
  }
  return s;
}

// A length of -1 (MAX) neither cuts nor pads. When the text is too long, texts and dates are cut
// and whole numbers become "*" unless the target is national; everything else raises an overflow.
// CAST(12345 AS char(3)) gives "*", which is then padded to "*  ".
void CastToText(sqlite3_context* ctx, const TOperand& x, TSqlCastTarget target, int length) {
  const bool fixed = target == TSqlCastTarget::Char || target == TSqlCastTarget::NChar;
  const bool national = target == TSqlCastTarget::NChar || target == TSqlCastTarget::NVarChar;
  std::string text;
  bool cut = false;  // too long: cut (texts and dates), else "*" or an error
  switch (x.Kind) {
    case TSqlKind::Text: text = x.Text(), cut = true; break;
    case TSqlKind::Date: text = DateDefaultStyle(x), cut = true; break;
    case TSqlKind::Bit:
    case TSqlKind::Int:
    case TSqlKind::BigInt: text = std::to_string(x.Integer()); break;
    case TSqlKind::Money: text = DbxFloatToDecimalText(x.Float(), 2); break;
    case TSqlKind::Decimal: text = DbxFloatToDecimalText(x.Float(), x.Scale); break;
    case TSqlKind::Float: text = FloatDefaultStyle(x.Float()); break;
    default: throw UnsupportedConstructError(std::string("CAST of ") + KindName(x) + " to " + TargetName(target));
  }
  if (length >= 0 && Length(text) > length) {
    if (cut)
      text = LeftStr(text, length);
    else if (IsWholeSqlKind(x.Kind) && !national)
      text = "*";
    else
      throw Overflow(IsWholeSqlKind(x.Kind) ? "expression" : KindName(x),
                     TargetName(target));
  }
  if (fixed && length > Length(text)) text.append(static_cast<size_t>(length - Length(text)), ' ');
  ResultText(ctx, text);
}

// mirvano_cast(x, kind, target, length, scale): CAST(x AS target(length,
// scale)); a length of -1 is MAX.
void Cast(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guarded(ctx, [&] {
    const TOperand x = Resolve(ctx, argv[0], sqlite3_value_int(argv[1]));
    const auto target = static_cast<TSqlCastTarget>(sqlite3_value_int(argv[2]));
    const int length = sqlite3_value_int(argv[3]);
    const int scale = sqlite3_value_int(argv[4]);
    // Binary operands, and dates sent to targets ordered before Char, are refused before the NULL
    // test, so the refusal does not depend on the value.
    if (x.Kind == TSqlKind::Binary || (x.Kind == TSqlKind::Date && target < TSqlCastTarget::Char))
      throw UnsupportedConstructError(std::string("CAST of ") + KindName(x) + " to " + TargetName(target));
    // Either a NULL value or a Null kind gives NULL for any target that got past the check above.
    if (x.IsNull() || x.Kind == TSqlKind::Null) {
      sqlite3_result_null(ctx);
      return;
    }
    switch (target) {
      case TSqlCastTarget::Bit: {
        bool on = false;
        if (x.Kind == TSqlKind::Text) {
          const std::string s = x.Text();
          // After trimming, "true" and "false" are accepted in any case, and any whole-number text
          // is 1 when nonzero or too large. " 2 " gives 1, while blank text is refused because t
          // is empty.
          std::string t(TrimBlanks(s));
          for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          int64_t v = 0;
          bool overflow = false;
          if (t == "TRUE" || t == "FALSE")
            on = t == "TRUE";
          else if (ParseWholeText(t, v, overflow) && !t.empty())
            on = overflow || v != 0;
          else
            throw ServerError("Conversion failed when converting the varchar value '" + s + "' to data type bit.",
                              "22018", 245);
        } else {
          on = IsWholeSqlKind(x.Kind) ? x.Integer() != 0 : x.Float() != 0;
        }
        sqlite3_result_int(ctx, on ? 1 : 0);
        break;
      }
      case TSqlCastTarget::TinyInt:
      case TSqlCastTarget::SmallInt:
      case TSqlCastTarget::Int:
      case TSqlCastTarget::BigInt: CastToWhole(ctx, x, target); break;
      case TSqlCastTarget::Decimal:
      case TSqlCastTarget::Money:
      // For decimal, the length argument carries the precision.
      case TSqlCastTarget::SmallMoney: CastToExact(ctx, x, target, length, scale); break;
      case TSqlCastTarget::Float:
      case TSqlCastTarget::Real: CastToFloat(ctx, x, target); break;
      default: CastToText(ctx, x, target, length); break;
    }
  });
}

// ---- Arithmetic -------------------------------------------------------------

const char* OperatorName(TSqlArith op) {
  static const char* const names[] = {"add", "subtract", "multiply", "divide", "modulo", "minus"};
  return names[static_cast<int>(op)];
}
const char* OperatorSign(TSqlArith op) {
  static const char* const signs[] = {"+", "-", "*", "/", "%", "-"};
  return signs[static_cast<int>(op)];
}

// Declared ahead because Negate uses it before its definition.
[[noreturn]] void InvalidOperand(const TOperand& o, TSqlArith op);

// Unary minus: of a number, of its kind.
void Negate(sqlite3_context* ctx, const TOperand& a) {
  if (a.Kind == TSqlKind::Null || a.IsNull()) {
    sqlite3_result_null(ctx);
    return;
  }
  if (!IsNumericSqlKind(a.Kind)) InvalidOperand(a, TSqlArith::Negate);
  if (IsWholeSqlKind(a.Kind)) {
    const int64_t v = a.Integer();
    if (v == INT64_MIN || (a.Kind != TSqlKind::BigInt && -v > INT32_MAX))
      throw Overflow("expression", a.Kind == TSqlKind::BigInt ? "bigint" : "int");
    sqlite3_result_int64(ctx, -v);
    return;
  }
  ResultNumber(ctx, a.Kind, -a.Float());
}

// The kind of a numeric result: the operand of the higher precedence (float,
// decimal, money, bigint, int; bit counts as int); money divided by money
// stays money.
TSqlKind NumericResult(TSqlKind a, TSqlKind b) {
  for (TSqlKind k : {TSqlKind::Float, TSqlKind::Decimal, TSqlKind::Money, TSqlKind::BigInt})
    if (a == k || b == k) return k;
  return TSqlKind::Int;
}

[[noreturn]] void InvalidOperand(const TOperand& o, TSqlArith op) {
  throw ServerError(std::string("Operand data type ") + KindName(o) + " is invalid for " + OperatorName(op) +
                        " operator.",
                    "22018", 8117);
}

[[noreturn]] void UnsupportedOperands(const TOperand& a, TSqlArith op, const TOperand& b) {
  throw UnsupportedConstructError(std::string(KindName(a)) + " " + OperatorSign(op) + " " + KindName(b));
}

// The scale of a quotient of decimals that a parameter or an engine
// function's result takes part in, by the server's rule; refused where a
// decimal's precision is not known.
int RuntimeQuotientScale(const TOperand& a, const TOperand& b) {
  int p1 = 0, s1 = 0, p2 = 0, s2 = 0;
  auto shape = [](const TOperand& o, int& p, int& s) {
    if (SqlDecimalShape(o.Kind, p, s)) return true;
    p = o.Precision, s = o.Scale;
    return o.Kind == TSqlKind::Decimal && o.Precision > 0 && o.Scale >= 0;
  };
  if (!shape(a, p1, s1) || !shape(b, p2, s2))
    throw UnsupportedConstructError("quotient of a decimal whose precision is not known before the statement runs");
  int p = 0, s = 0;
  SqlDecimalResult(TSqlArith::Divide, p1, s1, p2, s2, p, s);
  return s;
}

// Arguments: operator, first operand, its code, second operand, its code, and optionally the scale
// the statement gives a decimal quotient. Negation reads only the first operand and its code.
void Arith(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guarded(ctx, [&] {
    const auto op = static_cast<TSqlArith>(sqlite3_value_int(argv[0]));
    TOperand a = Resolve(ctx, argv[1], sqlite3_value_int(argv[2]));
    if (op == TSqlArith::Negate) {
      Negate(ctx, a);
      return;
    }
    TOperand b = Resolve(ctx, argv[3], sqlite3_value_int(argv[4]));
    if (a.Kind == TSqlKind::Binary || b.Kind == TSqlKind::Binary) UnsupportedOperands(a, op, b);
    // Texts and dates test their operator and kinds before honouring a NULL, so a type error wins
    // over a NULL operand.
    const bool isNull = a.Kind == TSqlKind::Null || b.Kind == TSqlKind::Null || a.IsNull() || b.IsNull();

    // Texts: joined by +, else numbers of the other operand's kind.
    if (a.Kind == TSqlKind::Text && b.Kind == TSqlKind::Text) {
      if (op != TSqlArith::Add) InvalidOperand(a, op);
      if (isNull)
        sqlite3_result_null(ctx);
      else
        ResultText(ctx, a.Text() + b.Text());
      return;
    }
    // Dates: a datetime moves by a number of days (the fraction is the time
    // of day); nothing else is done with dates here.
    if (a.Kind == TSqlKind::Date || b.Kind == TSqlKind::Date) {
      const bool dateFirst = a.Kind == TSqlKind::Date;
      const TOperand& date = dateFirst ? a : b;
      const TOperand& days = dateFirst ? b : a;
      if (op != TSqlArith::Add && op != TSqlArith::Subtract) InvalidOperand(date, op);
      // Only a datetime moves by days; a date or time meeting a number is a type clash, 206.
      if (date.Scale != kDateTime && IsNumericSqlKind(days.Kind))
        throw ServerError(std::string("Operand type clash: ") + KindName(date) + " is incompatible with " +
                              KindName(days),
                          "22018", 206);
      // The day count must be a number or a Null kind, and it may only be added on either side or
      // subtracted from the date. Number minus date, and a date with text or another date, are
      // refused.
      const bool ok = (IsNumericSqlKind(days.Kind) || days.Kind == TSqlKind::Null) &&
                      (dateFirst || op == TSqlArith::Add);
      if (!ok) UnsupportedOperands(a, op, b);
      if (isNull) {
        sqlite3_result_null(ctx);
        return;
      }
      const double n = IsWholeSqlKind(days.Kind) ? static_cast<double>(days.Integer()) : days.Float();
      // Example: a datetime at midnight plus 1.5 gives noon of the next day. The sum is taken on
      // the plain time line so that days before the epoch move the same way.
      const double linear = LinearDays(DateValue(date)) + (op == TSqlArith::Subtract ? -n : n);
      ResultText(ctx, DbxDateTimeToIso(FromLinearDays(linear)), kDateSubtype);
      return;
    }
    if (isNull) {
      sqlite3_result_null(ctx);
      return;
    }
    double fa = 0, fb = 0;
    int64_t ia = 0, ib = 0;
    // A text takes the other operand's kind, which is never text here, since two texts were
    // answered above. Its exact value is kept in ia or fa.
    if (a.Kind == TSqlKind::Text) a = TextAsNumber(a, b.Kind, fa, ia);
    else if (IsWholeSqlKind(a.Kind)) ia = a.Integer(), fa = static_cast<double>(ia);
    else fa = a.Float();
    if (b.Kind == TSqlKind::Text) b = TextAsNumber(b, a.Kind, fb, ib);
    else if (IsWholeSqlKind(b.Kind)) ib = b.Integer(), fb = static_cast<double>(ib);
    else fb = b.Float();

    const TSqlKind kind = NumericResult(a.Kind, b.Kind);
    // fb is set for every kind, including text converted to a whole number, so this one test
    // covers both division and modulo.
    if ((op == TSqlArith::Divide || op == TSqlArith::Modulo) && fb == 0)
      throw ServerError("Divide by zero error encountered.", "22012", 8134);
    if (IsWholeSqlKind(kind)) {
      int64_t r = 0;
      bool overflow = false;
      switch (op) {
        case TSqlArith::Add: overflow = __builtin_add_overflow(ia, ib, &r); break;
        case TSqlArith::Subtract: overflow = __builtin_sub_overflow(ia, ib, &r); break;
        case TSqlArith::Multiply: overflow = __builtin_mul_overflow(ia, ib, &r); break;
        case TSqlArith::Divide:
          overflow = ia == INT64_MIN && ib == -1;
          r = overflow ? 0 : ia / ib;
          break;
        // ib == -1 always leaves no remainder, and answering 0 directly avoids INT64_MIN % -1.
        case TSqlArith::Modulo: r = ib == -1 ? 0 : ia % ib; break;
        case TSqlArith::Negate: break;  // one operand: answered above
      }
      // The builtins catch 64-bit overflow, and an int result must also fit 32 bits.
      if (overflow || (kind == TSqlKind::Int && (r < INT32_MIN || r > INT32_MAX)))
        throw Overflow("expression", kind == TSqlKind::Int ? "int" : "bigint");
      sqlite3_result_int64(ctx, r);
      return;
    }
    if (op == TSqlArith::Modulo && kind == TSqlKind::Float)
      throw ServerError(std::string("The data types ") + KindName(a) + " and " + KindName(b) +
                            " are incompatible in the modulo operator.",
                        "22018", 402);
    double r = 0;
    switch (op) {
      case TSqlArith::Add: r = fa + fb; break;
      case TSqlArith::Subtract: r = fa - fb; break;
      case TSqlArith::Multiply: r = fa * fb; break;
      case TSqlArith::Divide: r = fa / fb; break;
      case TSqlArith::Modulo: r = std::fmod(fa, fb); break;
      case TSqlArith::Negate: break;  // one operand: answered above
    }
    // An infinite or NaN result counts as an overflow of the result's type.
    if (!std::isfinite(r)) throw Overflow("expression", kind == TSqlKind::Float ? "float" : "numeric");
    // Money keeps four decimals: a product rounds to them, a quotient is cut
    // to them; a decimal quotient is cut to its type's scale when the
    // statement gives it.
    if (kind == TSqlKind::Money && op == TSqlArith::Multiply) r = RoundedTo(r, 4);
    // The cut uses the original operands, so money 10 / money 3 gives 3.3333.
    if (kind == TSqlKind::Money && op == TSqlArith::Divide) r = CutQuotient(fa, fb, 4);
    if (kind == TSqlKind::Decimal && op == TSqlArith::Divide) {
      // A scale from the statement is taken first; otherwise, if a runtime operand is involved,
      // the server's rule supplies one. With neither, the quotient stays uncut.
      int scale = argc > 5 ? sqlite3_value_int(argv[5]) : -1;
      if (scale < 0 && (a.Runtime || b.Runtime)) scale = RuntimeQuotientScale(a, b);
      if (scale >= 0) r = CutQuotient(fa, fb, scale);
    }
    ResultNumber(ctx, kind, r);
  });
}

// ---- LIKE -------------------------------------------------------------------

char32_t FoldAscii(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Any is handled by MatchLike itself, so Matches reports false for it.
struct TLikeElement {
  enum TKind { Any, One, Char, Set } Kind = Char;
  char32_t Value = 0;                                   // Char
  bool Negated = false;                                 // Set
  std::vector<std::pair<char32_t, char32_t>> Ranges;    // Set
  bool Matches(char32_t c) const {
    switch (Kind) {
      case One: return true;
      case Char: return FoldAscii(c) == FoldAscii(Value);
      case Set: {
        // The character, its upper case and its lower case are each tried against the ranges, so
        // [a-c] matches 'B'. Only ASCII letters fold.
        const char32_t lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        bool in = false;
        for (const auto& r : Ranges)
          in = in || (c >= r.first && c <= r.second) || (FoldAscii(c) >= r.first && FoldAscii(c) <= r.second) ||
               (lower >= r.first && lower <= r.second);
        return in != Negated;
      }
      default: return false;
    }
  }
};

// A compiled pattern; an unclosed "[" matches nothing.
struct TLikePattern {
  std::vector<TLikeElement> Elements;
  bool Valid = true;
  int64_t Escape = -1;
};

// An escape followed by a character makes that character literal; an escape at the end is read as
// an ordinary pattern character. Runs of '%' collapse to one Any. Escaped characters are skipped
// while looking for ']', so an escaped ']' does not close a set.
TLikePattern CompileLike(const std::u32string& p, int64_t escape) {
  TLikePattern out;
  out.Escape = escape;
  for (size_t i = 0; i < p.size(); ++i) {
    TLikeElement e;
    const char32_t c = p[i];
    if (escape >= 0 && c == static_cast<char32_t>(escape) && i + 1 < p.size()) {
      e.Value = p[++i];
    } else if (c == '%') {
      if (!out.Elements.empty() && out.Elements.back().Kind == TLikeElement::Any) continue;
      e.Kind = TLikeElement::Any;
    } else if (c == '_') {
      e.Kind = TLikeElement::One;
    } else if (c == '[') {
      size_t close = i + 1;
      while (close < p.size() && p[close] != ']') close += (escape >= 0 && p[close] == static_cast<char32_t>(escape)) ? 2 : 1;
      if (close >= p.size()) {
        out.Valid = false;
        return out;
      }
      e.Kind = TLikeElement::Set;
      size_t k = i + 1;
      // '^' negates only when something follows it inside the brackets, so "[^]" is a set holding
      // '^'.
      if (k < close && p[k] == '^' && k + 1 < close) {
        e.Negated = true;
        ++k;
      }
      while (k < close) {
        char32_t first = p[k];
        if (escape >= 0 && first == static_cast<char32_t>(escape) && k + 1 < close) first = p[++k];
        // "a-c" is a range, while a '-' with no character after it inside the set is taken
        // literally.
        if (k + 2 < close && p[k + 1] == '-') {
          e.Ranges.emplace_back(first, p[k + 2]);
          k += 3;
        } else {
          e.Ranges.emplace_back(first, first);
          ++k;
        }
      }
      i = close;
    } else {
      e.Value = c;
    }
    out.Elements.push_back(std::move(e));
  }
  return out;
}

bool OnlyBlanks(const std::u32string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] != ' ') return false;
  return true;
}

// Matches with backtracking to the last "%"; the value's trailing blanks need
// no part of the pattern, as on the server.
bool MatchLike(const TLikePattern& pattern, const std::u32string& value) {
  if (!pattern.Valid) return false;
  const auto& el = pattern.Elements;
  size_t p = 0, v = 0, star = std::u32string::npos, starV = 0;
  for (;;) {
    if (p == el.size() && OnlyBlanks(value, v)) return true;
    if (p < el.size() && el[p].Kind == TLikeElement::Any) {
      star = p++;
      starV = v;
      continue;
    }
    if (v < value.size() && p < el.size() && el[p].Matches(value[v])) {
      ++p, ++v;
      continue;
    }
    // Fails when there is no '%' to retry from, or when the '%' has already absorbed every
    // character.
    if (star == std::u32string::npos || starV >= value.size()) return false;
    p = star + 1;
    v = ++starV;
  }
}

void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guarded(ctx, [&] {
    // For X LIKE Y SQLite passes the pattern first and the value second. A NULL in any argument
    // gives NULL.
    for (int i = 0; i < argc; ++i)
      if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
      }
    int64_t escape = -1;
    if (argc == 3) {
      const std::u32string e = Utf8ToUtf32(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
      // The escape must be exactly one character, or error 506 is raised.
      if (e.size() != 1)
        throw ServerError("The invalid escape character \"" + Utf32ToUtf8(e) + "\" was specified in a LIKE predicate.",
                          "22019", 506);
      escape = e[0];
    }
    // The compiled pattern stays with the pattern argument while it is the same.
    auto* pattern = static_cast<TLikePattern*>(sqlite3_get_auxdata(ctx, 0));
    // SQLite keeps the compiled pattern as aux data while the pattern argument stays the same. A
    // changed escape forces a recompile.
    if (pattern == nullptr || pattern->Escape != escape) {
      pattern = new TLikePattern(
          CompileLike(Utf8ToUtf32(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))), escape));
      sqlite3_set_auxdata(ctx, 0, pattern, [](void* p) { delete static_cast<TLikePattern*>(p); });
      // sqlite3_set_auxdata may already have destroyed the object, so it is fetched again and a
      // null result counts as out of memory.
      pattern = static_cast<TLikePattern*>(sqlite3_get_auxdata(ctx, 0));
      if (pattern == nullptr) throw TDbxError("Out of memory", "HY001", 0);
    }
    const unsigned char* text = sqlite3_value_text(argv[1]);
    sqlite3_result_int(ctx, MatchLike(*pattern, Utf8ToUtf32(reinterpret_cast<const char*>(text))) ? 1 : 0);
  });
}

// ---- CHAR(n) -----------------------------------------------------------------

// mirvano_pad(x, n): x with blanks up to n characters, as the server keeps a
// CHAR(n) value.
void Pad(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const unsigned char* data = sqlite3_value_text(argv[0]);
  std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(sqlite3_value_bytes(argv[0])));
  PadToLength(text, sqlite3_value_int(argv[1]));
  ResultText(ctx, text);
}

// ---- Text comparison ----------------------------------------------------------

// The server's comparison of texts: letters A to Z without regard to case
// (as SQLite's NOCASE folds them), and the shorter text compared as if it
// were padded with blanks, so that trailing blanks never count: "Berg" and
// "Berg  " are equal, "Berg\t" sorts before "Berg".
int CompareTexts(void*, int n1, const void* v1, int n2, const void* v2) {
  const auto* a = static_cast<const unsigned char*>(v1);
  const auto* b = static_cast<const unsigned char*>(v2);
  const int common = n1 < n2 ? n1 : n2;
  for (int i = 0; i < common; ++i) {
    int x = a[i], y = b[i];
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return x - y;
  }
  // The rest of the longer text against blanks.
  const unsigned char* rest = n1 > n2 ? a : b;
  const int sign = n1 > n2 ? 1 : -1;
  for (int i = common; i < (n1 > n2 ? n1 : n2); ++i)
    if (rest[i] != ' ') return rest[i] < ' ' ? -sign : sign;
  return 0;
}

}  // namespace

// The state pointer becomes user data, so it must stay alive while the connection runs these
// functions. SQLITE_SUBTYPE lets the typed functions read their arguments' subtypes. The like and
// NOCASE registrations replace SQLite's own for this connection.
void RegisterSqlServerFunctions(sqlite3* db, IEmbeddedRunState& state) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  const int typed = flags | SQLITE_SUBTYPE | SQLITE_RESULT_SUBTYPE;
  sqlite3_create_function_v2(db, "like", 2, flags, &state, Like, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "like", 3, flags, &state, Like, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "mirvano_cast", 5, typed, &state, Cast, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "mirvano_arith", 5, typed, &state, Arith, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "mirvano_arith", 6, typed, &state, Arith, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "mirvano_pad", 2, flags, nullptr, Pad, nullptr, nullptr, nullptr);
  sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, CompareTexts, nullptr);
}

}  // namespace mirvano

#else  // no embedded engine in this build

namespace mirvano {
// Keeps the same entry point, but registers nothing.
void RegisterSqlServerFunctions(sqlite3*, IEmbeddedRunState&) {}
}  // namespace mirvano

#endif
