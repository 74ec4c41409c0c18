// Money: a signed 64-bit count of ten-thousandths. Arithmetic stays in
// integers; conversions to and from floating point go through long double
// (the 80-bit format) and round half to even, as the platform's FPU does.
#pragma once

#include <compare>
#include <cstdint>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

struct Currency {
  constexpr Currency() = default;
  // Whole units: Currency(5) is 5.0000.
  constexpr explicit Currency(int units) : raw_(static_cast<std::int64_t>(units) * 10000) {}

  static constexpr Currency FromRaw(std::int64_t raw) {
    Currency c;
    c.raw_ = raw;
    return c;
  }
  constexpr std::int64_t Raw() const { return raw_; }

  // Rounds half to even to the nearest ten-thousandth; values out of range
  // raise EInvalidOp "Invalid floating point operation".
  static Currency FromLongDouble(long double value);
  long double ToLongDouble() const { return static_cast<long double>(raw_) / 10000.0L; }

  // Decimal text: blanks around, an optional sign, digits, and at most four
  // decimals after `decimalSeparator` (a '.' is always accepted too).
  static bool TryParse(const String& text, Currency& out, char32_t decimalSeparator = U'.');
  // As TryParse; bad text raises EConvertError
  // "'<text>' is not a valid floating point value".
  static Currency Parse(const String& text, char32_t decimalSeparator = U'.');

  // Overflow raises EIntOverflow "Integer overflow".
  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator-() const;
  Currency operator*(std::int64_t factor) const;
  // Product rounded half to even to ten-thousandths.
  Currency operator*(Currency other) const;
  Currency& operator+=(Currency other) { return *this = *this + other; }
  Currency& operator-=(Currency other) { return *this = *this - other; }

  constexpr auto operator<=>(const Currency&) const = default;

 private:
  std::int64_t raw_ = 0;
};

// Decimal text with the format settings' decimal separator: no thousands
// separators, no trailing zeros ("12.5", "-3", "0.0001").
String CurrToStr(Currency value);
// The exact decimal digits with '.' as separator and always four decimals
// ("-12.3400"), for code that needs the invariant form.
String CurrToInvariantStr(Currency value);

}  // namespace mirvano
