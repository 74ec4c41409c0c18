// A value of one of several types that keeps "unassigned" (Empty), Null and
// a typed value apart, with the platform's conversions between them.
#pragma once

#include <cstdint>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// Type codes of a variant, as the platform numbers them.
using TVarType = std::uint16_t;
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varUString = 0x0102;

// "Could not convert variant of type (%s) into type (%s)".
MIRVANO_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// "Arithmetic overflow occurred" for a value that does not fit.
MIRVANO_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(int v) : type_(varInteger), int_(v) {}
  Variant(std::int16_t v) : type_(varSmallint), int_(v) {}
  Variant(std::uint8_t v) : type_(varByte), int_(v) {}
  Variant(std::uint16_t v) : type_(varWord), int_(v) {}
  Variant(std::uint32_t v) : type_(varLongWord), int_(v) {}
  Variant(long v) : type_(sizeof(long) == 4 ? varInteger : varInt64), int_(v) {}
  Variant(unsigned long v)
      : type_(sizeof(unsigned long) == 4 ? varLongWord : varUInt64), int_(static_cast<Int64>(v)) {}
  Variant(long long v) : type_(varInt64), int_(v) {}
  Variant(unsigned long long v) : type_(varUInt64), int_(static_cast<Int64>(v)) {}
  Variant(bool v) : type_(varBoolean), int_(v ? 1 : 0) {}
  Variant(float v) : type_(varSingle), float_(v) {}
  Variant(double v) : type_(varDouble), float_(v) {}
  Variant(Currency v) : type_(varCurrency), int_(v.Raw()) {}
  Variant(const String& v) : type_(varUString), text_(v) {}
  Variant(String&& v) : type_(varUString), text_(std::move(v)) {}
  Variant(const char* v) : type_(varUString), text_(v == nullptr ? "" : v) {}

  static Variant Null();
  static Variant Unassigned() { return Variant(); }
  // A date-time value (type varDate), apart from a plain double.
  static Variant FromDateTime(TDateTime v);

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsNumeric() const;
  bool IsOrdinal() const;
  bool IsFloat() const { return type_ == varSingle || type_ == varDouble || type_ == varCurrency; }
  bool IsStr() const { return type_ == varUString; }

  // Conversions as the platform makes them: Empty gives 0, "" or False;
  // Null and text that does not read as the wanted type raise
  // EVariantTypeCastError; a value that does not fit raises
  // EVariantOverflowError. Floats go to integers rounded half to even;
  // True is -1 as an integer. Texts read by the format settings.
  int AsInteger() const;
  Int64 AsInt64() const;
  double AsDouble() const;
  long double AsExtended() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // Null raises; use VarToStr for the lenient form.
  String AsString() const;

  // Equality by value: numbers by value whatever their type, a text against a
  // number by the number the text reads as; Null equals Null only; Empty
  // equals Empty, 0 and "".
  bool operator==(const Variant& other) const;
  bool operator!=(const Variant& other) const { return !(*this == other); }
  // -1, 0, 1: Null and Empty sort first; texts compare case-sensitively.
  int Compare(const Variant& other) const;

 private:
  [[noreturn]] void CastError(TVarType to) const;
  TVarType type_ = varEmpty;
  Int64 int_ = 0;
  double float_ = 0;
  String text_;
};

// The name the platform gives a variant type ("Null", "Integer", ...).
String VarTypeAsText(TVarType type);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
// Null or Empty.
bool VarIsClear(const Variant& v);
TVarType VarType(const Variant& v);
// Text of the value; Null and Empty give "".
String VarToStr(const Variant& v);
String VarToStrDef(const Variant& v, const String& defaultValue);
TDateTime VarToDateTime(const Variant& v);
// The value converted to `type` (raising as the As* conversions do).
Variant VarAsType(const Variant& v, TVarType type);

}  // namespace mirvano
