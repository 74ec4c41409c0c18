// Text built from a pattern and an argument array, and the number texts of
// the platform (FloatToStr, FormatFloat, CurrToStr, StrToFloat).
//
// Format is built here directive by directive from the argument values; no
// argument text is ever read as a pattern, so a "%" inside an argument is
// harmless.
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

// The platform's tags of a variable argument, by number.
enum TVarRecType : int {
  vtInteger = 0,
  vtBoolean = 1,
  vtChar = 2,
  vtExtended = 3,
  vtString = 4,
  vtPointer = 5,
  vtPChar = 6,
  vtObject = 7,
  vtClass = 8,
  vtWideChar = 9,
  vtPWideChar = 10,
  vtAnsiString = 11,
  vtCurrency = 12,
  vtVariant = 13,
  vtInterface = 14,
  vtWideString = 15,
  vtInt64 = 16,
  vtUnicodeString = 17,
};

// One argument of Format or of a parameter list: a tag and a value. Texts are
// held by value, so a TVarRec stays valid after the caller's variables are
// gone; objects and pointers are held by address.
class TVarRec {
 public:
  TVarRec() : type_(vtPointer) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> &&
             !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
  TVarRec(T v) {
    if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
      type_ = vtInteger;
      int_ = v;
    } else if constexpr (std::is_unsigned_v<T> && sizeof(T) < 4) {
      type_ = vtInteger;
      int_ = v;
    } else if constexpr (std::is_signed_v<T> || sizeof(T) == 4) {
      type_ = vtInt64;
      int_ = static_cast<Int64>(v);
    } else {
      type_ = vtInt64;
      int_ = static_cast<Int64>(v);
      unsigned_ = true;
    }
  }
  TVarRec(bool v) : type_(vtBoolean), int_(v) {}
  TVarRec(char v) : type_(vtChar), int_(static_cast<unsigned char>(v)) {}
  TVarRec(char16_t v) : type_(vtWideChar), int_(v) {}
  TVarRec(char32_t v) : type_(vtWideChar), int_(v) {}
  TVarRec(float v) : type_(vtExtended), float_(v) {}
  TVarRec(double v) : type_(vtExtended), float_(v) {}
  TVarRec(long double v) : type_(vtExtended), float_(v) {}
  TVarRec(Currency v) : type_(vtCurrency), int_(v.Raw()) {}
  TVarRec(const String& v) : type_(vtUnicodeString), text_(v) {}
  TVarRec(String&& v) : type_(vtUnicodeString), text_(std::move(v)) {}
  // A C string; null reads as an empty text.
  TVarRec(const char* v) : type_(vtPChar), text_(v == nullptr ? "" : v) {}
  TVarRec(const TObject* v) : type_(vtObject), pointer_(v) {}
  TVarRec(const void* v) : type_(vtPointer), pointer_(v) {}
  TVarRec(std::nullptr_t) : type_(vtPointer) {}
  // A copy of the variant (vtVariant).
  TVarRec(const Variant& v) : type_(vtVariant), variant_(std::make_shared<const Variant>(v)) {}

  TVarRecType VType() const { return type_; }
  bool IsInteger() const { return type_ == vtInteger || type_ == vtInt64; }
  bool IsText() const {
    return type_ == vtUnicodeString || type_ == vtPChar || type_ == vtChar ||
           type_ == vtWideChar || type_ == vtString || type_ == vtAnsiString ||
           type_ == vtWideString || type_ == vtPWideChar;
  }
  // The integer of vtInteger, vtInt64, vtBoolean, vtChar and vtWideChar.
  Int64 AsInt64() const { return int_; }
  // vtInt64 values made from an unsigned 64-bit integer.
  bool IsUnsigned() const { return unsigned_; }
  long double AsExtended() const { return float_; }
  Currency AsCurrency() const { return Currency::FromRaw(int_); }
  bool AsBoolean() const { return int_ != 0; }
  // The text of text kinds (a character as one-character text).
  String AsText() const;
  const void* AsPointer() const { return pointer_; }
  const TObject* AsObject() const { return static_cast<const TObject*>(pointer_); }
  // The variant of vtVariant (Empty for other kinds).
  const Variant& AsVariant() const;

  // A text value with an explicit text tag (vtString for a short string).
  static TVarRec Text(TVarRecType type, String text);

 private:
  TVarRecType type_;
  Int64 int_ = 0;
  bool unsigned_ = false;
  long double float_ = 0;
  const void* pointer_ = nullptr;
  String text_;
  std::shared_ptr<const Variant> variant_;
};

using TVarRecs = std::vector<TVarRec>;

// Builds text from `pattern`: "%" [index ":"] ["-"] [width] ["." precision]
// type, with the types d u x e f g n m p s (either case), "*" for index,
// width or precision taken from the arguments, and "%%" for a percent sign.
// A variant argument serves "s" through VarToStr, the integer types when it
// holds an integer and the float types when it holds a number.
// A directive that does not fit its argument raises EConvertError
// "Format '<pattern>' invalid or incompatible with argument"; a missing
// argument raises EConvertError "No argument for format '<pattern>'".
String Format(const String& pattern, std::initializer_list<TVarRec> args);
String Format(const String& pattern, const std::vector<TVarRec>& args);
String Format(const String& pattern, const std::vector<TVarRec>& args,
              const TFormatSettings& settings);
String Format(const String& pattern, const TVarRec* args, size_t count,
              const TFormatSettings& settings);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Shortest text with up to 15 significant digits ("1.5", "1E20", "0.0001").
String FloatToStr(long double value);
String FloatToStr(long double value, const TFormatSettings& settings);
String FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
String FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& settings);
// Pattern of "0" and "#" placeholders, "." for the decimal separator, ","
// for thousands, "E+00" for an exponent, quoted literals, and up to three
// sections for positive;negative;zero values.
String FormatFloat(const String& pattern, long double value);
String FormatFloat(const String& pattern, long double value, const TFormatSettings& settings);
String FormatCurr(const String& pattern, Currency value);
String CurrToStr(Currency value, const TFormatSettings& settings);
String CurrToStrF(Currency value, TFloatFormat format, int digits);
String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);

// Decimal text with the settings' decimal separator and an optional exponent;
// blanks around are allowed. StrToFloat raises EConvertError
// "'<text>' is not a valid floating point value".
bool TryStrToFloat(const String& text, long double& value);
bool TryStrToFloat(const String& text, long double& value, const TFormatSettings& settings);
bool TryStrToFloat(const String& text, double& value);
long double StrToFloat(const String& text);
long double StrToFloat(const String& text, const TFormatSettings& settings);
long double StrToFloatDef(const String& text, long double defaultValue);
bool TryStrToCurr(const String& text, Currency& value);
Currency StrToCurr(const String& text);

}  // namespace mirvano
