#include "platform/rtl/Currency.h"

#include <cmath>

#include "platform/rtl/Text.h"

namespace mirvano {

namespace {
[[noreturn]] void Overflow() { throw EIntOverflow("Integer overflow"); }
}  // namespace

Currency Currency::FromLongDouble(long double value) {
  long double scaled = value * 10000.0L;
  if (!(scaled > -9223372036854775808.0L && scaled < 9223372036854775808.0L))
    throw EInvalidOp("Invalid floating point operation");
  return FromRaw(std::llrintl(scaled));  // default rounding: half to even
}

bool Currency::TryParse(const String& text, Currency& out, char32_t decimalSeparator) {
  String s = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::uint64_t whole = 0;
  int wholeDigits = 0, fracDigits = 0;
  std::uint64_t frac = 0;
  bool inFraction = false;
  const String sep = CharToUtf8(decimalSeparator);
  while (i < s.size()) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (inFraction) {
        if (++fracDigits > 4) return false;
        frac = frac * 10 + (c - '0');
      } else {
        ++wholeDigits;
        if (whole > 922337203685477ULL) return false;
        whole = whole * 10 + (c - '0');
      }
      ++i;
    } else if (!inFraction && (c == '.' || s.compare(i, sep.size(), sep) == 0)) {
      inFraction = true;
      i += c == '.' ? 1 : sep.size();
    } else {
      return false;
    }
  }
  if (wholeDigits + fracDigits == 0) return false;
  while (fracDigits < 4) {
    frac *= 10;
    ++fracDigits;
  }
  std::uint64_t magnitude = whole * 10000 + frac;
  if (magnitude > (negative ? 9223372036854775808ULL : 9223372036854775807ULL)) return false;
  out = FromRaw(negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude));
  return true;
}

Currency Currency::Parse(const String& text, char32_t decimalSeparator) {
  Currency c;
  if (!TryParse(text, c, decimalSeparator))
    throw EConvertError("'" + text + "' is not a valid floating point value");
  return c;
}

Currency Currency::operator+(Currency other) const {
  std::int64_t r;
  if (__builtin_add_overflow(raw_, other.raw_, &r)) Overflow();
  return FromRaw(r);
}

Currency Currency::operator-(Currency other) const {
  std::int64_t r;
  if (__builtin_sub_overflow(raw_, other.raw_, &r)) Overflow();
  return FromRaw(r);
}

Currency Currency::operator-() const { return Currency() - *this; }

Currency Currency::operator*(std::int64_t factor) const {
  std::int64_t r;
  if (__builtin_mul_overflow(raw_, factor, &r)) Overflow();
  return FromRaw(r);
}

Currency Currency::operator*(Currency other) const {
  long double product = static_cast<long double>(raw_) * static_cast<long double>(other.raw_) / 10000.0L;
  if (!(product > -9223372036854775808.0L && product < 9223372036854775808.0L)) Overflow();
  return FromRaw(std::llrintl(product));
}

String CurrToInvariantStr(Currency value) {
  std::int64_t raw = value.Raw();
  std::uint64_t u = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
  String whole = IntToStr(static_cast<Int64>(u / 10000));
  String frac = IntToStr(static_cast<Int64>(u % 10000));
  while (frac.size() < 4) frac.insert(frac.begin(), '0');
  return (raw < 0 ? "-" : "") + whole + "." + frac;
}

}  // namespace mirvano
