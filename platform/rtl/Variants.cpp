/*
 * Implements the conversions of Variant, whose type_ selects where the value lives: ordinals,
 * booleans, currency (raw ten-thousandths) and the UInt64 bit pattern in int_; single, double and
 * date in float_; text in text_. Each As* method switches on type_ and converts. It raises
 * EVariantTypeCastError through CastError when it cannot, and EVariantOverflowError when the
 * result does not fit. Null raises in every As* method. Compare orders Null before Empty before
 * any value, and VarAsType rebuilds a Variant from the matching As* call.
 */
#include "platform/rtl/Variants.h"

#include <cmath>

#include "platform/rtl/Format.h"

namespace mirvano {

String VarTypeAsText(TVarType type) {
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varBoolean: return "Boolean";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    // varLongWord is shown as "Cardinal" in messages.
    case varLongWord: return "Cardinal";
    case varInt64: return "Int64";
    case varUInt64: return "UInt64";
    case varUString: return "UnicodeString";
    default: return "Unknown";
  }
}

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::FromDateTime(TDateTime dt) {
  Variant v;
  v.type_ = varDate;
  v.float_ = dt;
  return v;
}

bool Variant::IsOrdinal() const {
  switch (type_) {
    case varSmallint: case varInteger: case varBoolean: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64: case varUInt64:
      return true;
    default:
      return false;
  }
}

bool Variant::IsNumeric() const { return IsOrdinal() || IsFloat(); }

// CastError always throws, so the switch cases that call it never fall through to the next case.
void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(type_) +
                              ") into type (" + VarTypeAsText(to) + ")");
}

namespace {
[[noreturn]] void Overflow() { throw EVariantOverflowError("Arithmetic overflow occurred"); }

bool TextToBool(const String& s, bool& out) {
  // "True" and "False" match regardless of ASCII case. Any other number is true when nonzero, so
  // "0.0" reads as false.
  if (SameText(s, "True")) return out = true, true;
  if (SameText(s, "False")) return out = false, true;
  long double v;
  if (TryStrToFloat(s, v)) return out = v != 0, true;
  return false;
}
}  // namespace

Int64 Variant::AsInt64() const {
  switch (type_) {
    case varEmpty: return 0;
    // A true Boolean reads as -1 when taken as a number.
    case varBoolean: return int_ != 0 ? -1 : 0;
    case varUInt64:
      // A bit pattern with the top bit set, such as 2^63, is negative in int_ and does not fit in
      // Int64.
      if (int_ < 0) Overflow();
      return int_;
    case varSingle: case varDouble: case varDate: {
      // The negated test also catches NaN. llrint rounds in the current rounding mode, which by
      // default sends halves to even, so 2.5 gives 2.
      if (!(std::fabs(float_) < 9.2233720368547758e18)) Overflow();
      return std::llrint(float_);
    }
    case varCurrency: {
      // ten-thousandths to whole units, halves to even
      Int64 q = int_ / 10000, r = int_ % 10000;
      // Worked example: raw 25000 gives q 2 and r 5000; q is even, so it stays 2. Raw 35000
      // becomes 4. Raw -25000 gives r -5000 under C++ truncation and stays -2.
      if (r > 5000 || (r == 5000 && (q & 1))) ++q;
      if (r < -5000 || (r == -5000 && (q & 1))) --q;
      return q;
    }
    case varUString: {
      Int64 v;
      // Integer text is tried first, after trimming. Otherwise, float text that fits in Int64 is
      // rounded to an integer.
      if (TryStrToInt64(Trim(text_), v)) return v;
      long double f;
      if (TryStrToFloat(text_, f) && std::fabs(f) < 9.2233720368547758e18L) return std::llrint(static_cast<double>(f));
      CastError(varInt64);
    }
    case varNull: CastError(varInt64);
    default:
      if (IsOrdinal()) return int_;
      CastError(varInt64);
  }
}

int Variant::AsInteger() const {
  if (type_ == varNull) CastError(varInteger);
  // A text cast failure is raised again naming Integer as the target. Overflow errors pass through
  // unchanged.
  if (type_ == varUString) {
    try {
      Int64 v = AsInt64();
      if (v < INT32_MIN || v > INT32_MAX) Overflow();
      return static_cast<int>(v);
    } catch (const EVariantTypeCastError&) {
      CastError(varInteger);
    }
  }
  Int64 v = AsInt64();
  // Values outside 32 bits, such as 3000000000, raise overflow instead of being cut.
  if (v < INT32_MIN || v > INT32_MAX) Overflow();
  return static_cast<int>(v);
}

long double Variant::AsExtended() const {
  switch (type_) {
    case varEmpty: return 0;
    case varNull: CastError(varDouble);
    case varBoolean: return int_ != 0 ? -1 : 0;
    case varSingle: case varDouble: case varDate: return float_;
    case varCurrency: return Currency::FromRaw(int_).ToLongDouble();
    // int_ is read as unsigned, so a bit pattern above INT64_MAX keeps its positive value.
    case varUInt64: return static_cast<long double>(static_cast<UInt64>(int_));
    case varUString: {
      long double v;
      if (TryStrToFloat(text_, v)) return v;
      CastError(varDouble);
    }
    default:
      if (IsOrdinal()) return static_cast<long double>(int_);
      CastError(varDouble);
  }
}

double Variant::AsDouble() const { return static_cast<double>(AsExtended()); }

Currency Variant::AsCurrency() const {
  switch (type_) {
    case varCurrency: return Currency::FromRaw(int_);
    case varNull: CastError(varCurrency);
    case varUString: {
      Currency c;
      if (TryStrToCurr(text_, c)) return c;
      CastError(varCurrency);
    }
    default:
      if (IsOrdinal()) {
        Int64 v = AsInt64();
        // The bound is checked before multiplying, so v * 10000 cannot overflow Int64.
        if (v > INT64_MAX / 10000 || v < INT64_MIN / 10000) Overflow();
        return Currency::FromRaw(v * 10000);
      }
      try {
        return Currency::FromLongDouble(AsExtended());
      } catch (const EInvalidOp&) {
        Overflow();
      }
  }
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case varEmpty: return false;
    case varNull: CastError(varBoolean);
    case varSingle: case varDouble: case varDate: return float_ != 0;
    case varCurrency: return int_ != 0;
    case varUString: {
      bool b;
      if (TextToBool(text_, b)) return b;
      CastError(varBoolean);
    }
    default:
      if (IsOrdinal()) return int_ != 0;
      CastError(varBoolean);
  }
}

TDateTime Variant::AsDateTime() const {
  switch (type_) {
    case varNull: CastError(varDate);
    case varUString: {
      TDateTime dt;
      // Date-time text is tried first, then a plain number. Every other type goes through
      // AsDouble, so Empty gives 0.
      if (TryStrToDateTime(text_, dt)) return dt;
      long double v;
      if (TryStrToFloat(text_, v)) return static_cast<TDateTime>(v);
      CastError(varDate);
    }
    default:
      return AsDouble();
  }
}

String Variant::AsString() const {
  switch (type_) {
    case varEmpty: return String();
    case varNull: CastError(varUString);
    case varBoolean: return int_ != 0 ? "True" : "False";
    case varSingle: case varDouble: return FloatToStr(float_);
    case varDate: return DateTimeToStr(float_);
    case varCurrency: return CurrToStr(Currency::FromRaw(int_));
    // The UInt64 bit pattern is printed as unsigned, so it never shows a minus sign.
    case varUInt64: return std::to_string(static_cast<UInt64>(int_));
    case varUString: return text_;
    default:
      if (IsOrdinal()) return IntToStr(int_);
      CastError(varUString);
  }
}

int Variant::Compare(const Variant& other) const {
  // Rank 0 is Null, 1 is Empty and 2 is any value. Two Nulls or two Empties compare equal.
  auto rank = [](const Variant& v) { return v.IsNull() ? 0 : (v.IsEmpty() ? 1 : 2); };
  int ra = rank(*this), rb = rank(other);
  if (ra != 2 || rb != 2) {
    // Worked example: Empty against Variant(5) compares 0 with 5 and answers -1. Against text,
    // Empty compares as "".
    if ((ra == 2 || rb == 2) && ra != 0 && rb != 0) {
      // Empty against a value reads as 0 or "".
      const Variant& value = ra == 2 ? *this : other;
      Variant zero = value.IsStr() ? Variant(String()) : Variant(0);
      return ra == 2 ? Compare(zero) : zero.Compare(other);
    }
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
  }
  if (IsStr() && other.IsStr()) return CompareStr(text_, other.text_);
  // Text against a number compares numerically when the text parses: "10" against 9 gives 1.
  // Otherwise both sides are compared as strings: "abc" against 9 compares "abc" with "9".
  if (IsStr() || other.IsStr()) {
    long double a, b;
    bool okA = IsStr() ? TryStrToFloat(text_, a) : (a = AsExtended(), true);
    bool okB = other.IsStr() ? TryStrToFloat(other.text_, b) : (b = other.AsExtended(), true);
    if (!okA || !okB) return CompareStr(AsString(), other.AsString());
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // Booleans compare by their stored int_ rather than the -1 that AsInt64 gives. UInt64 is left to
  // the long double path because its bit pattern may be negative.
  if (IsOrdinal() && other.IsOrdinal() && type_ != varUInt64 && other.type_ != varUInt64) {
    Int64 a = AsInt64(), b = other.AsInt64();
    if (type_ == varBoolean) a = int_;
    if (other.type_ == varBoolean) b = other.int_;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // Two currencies compare their exact raw values without going through long double.
  if (type_ == varCurrency && other.type_ == varCurrency)
    return int_ < other.int_ ? -1 : (int_ > other.int_ ? 1 : 0);
  long double a = AsExtended(), b = other.AsExtended();
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool Variant::operator==(const Variant& other) const {
  // Null equals only Null, so Null against Empty is unequal even though Compare orders them.
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  return Compare(other) == 0;
}

bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsClear(const Variant& v) { return v.IsNull() || v.IsEmpty(); }
TVarType VarType(const Variant& v) { return v.VarType(); }

String VarToStr(const Variant& v) { return VarToStrDef(v, String()); }

String VarToStrDef(const Variant& v, const String& defaultValue) {
  // Null and Empty both give the default, so this never raises the cast error AsString raises on
  // Null.
  return VarIsClear(v) ? defaultValue : v.AsString();
}

TDateTime VarToDateTime(const Variant& v) { return v.AsDateTime(); }

Variant VarAsType(const Variant& v, TVarType type) {
  switch (type) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    // All small integer kinds share AsInteger's 32-bit range check, while varLongWord shares the
    // Int64 path. varUInt64 and unknown types fall to the default and raise a cast error.
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
      return Variant(v.AsInteger());
    case varLongWord: case varInt64: return Variant(static_cast<long long>(v.AsInt64()));
    case varSingle: case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant::FromDateTime(v.AsDateTime());
    case varBoolean: return Variant(v.AsBoolean());
    case varUString: return Variant(v.AsString());
    default: throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(v.VarType()) +
                                         ") into type (" + VarTypeAsText(type) + ")");
  }
}

}  // namespace mirvano
