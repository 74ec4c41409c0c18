// Base object, base exception and the plain text and integer routines that
// every unit of the system relies on.
//
// Text is UTF-8 throughout (`String`). The routines in this header that work
// on single bytes (UpperCase, LowerCase, SameText, CompareText) treat only the
// ASCII letters as letters, as the originals do; the Ansi* forms know the
// letters of Latin-1, Latin Extended-A, Greek and Cyrillic as well.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace mirvano {

using String = std::string;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;

// Root of every class whose run-time class name is shown in a message.
class TObject {
 public:
  virtual ~TObject();
  // The run-time class name ("TObject" here); each class that is named in a
  // message answers its own.
  virtual String ClassName() const;
};

// Declares ClassName() for a class in its body: MIRVANO_CLASS_NAME(TFoo).
// StaticClassName() answers the same name where a class is named without an
// object of it (a class passed as a template argument).
#define MIRVANO_CLASS_NAME(Name)                                  \
  static ::mirvano::String StaticClassName() { return #Name; }    \
  ::mirvano::String ClassName() const override { return #Name; }

// The base exception. Message() is what() as a String; handlers that add
// context rewrite it with SetMessage() and throw the same object again.
class Exception : public TObject, public std::exception {
 public:
  explicit Exception(String message = String());
  ~Exception() override;

  const String& Message() const { return message_; }
  void SetMessage(const String& message) { message_ = message; }
  const char* what() const noexcept override { return message_.c_str(); }
  String ClassName() const override;

 private:
  String message_;
};

// Declares an error kind derived from `Base` with the base's constructors.
#define MIRVANO_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {                  \
   public:                                    \
    using Base::Base;                         \
    MIRVANO_CLASS_NAME(Name)                  \
  }

MIRVANO_DECLARE_EXCEPTION(ERangeError, Exception);    // "Range check error"
MIRVANO_DECLARE_EXCEPTION(EConvertError, Exception);  // bad text or format
MIRVANO_DECLARE_EXCEPTION(EAbstractError, Exception); // "Abstract Error"
MIRVANO_DECLARE_EXCEPTION(EIntOverflow, Exception);   // "Integer overflow"
MIRVANO_DECLARE_EXCEPTION(EListError, Exception);     // list index out of bounds
MIRVANO_DECLARE_EXCEPTION(EInvalidOp, Exception);     // invalid operation
MIRVANO_DECLARE_EXCEPTION(EVariantError, Exception);  // invalid variant use
MIRVANO_DECLARE_EXCEPTION(EInvalidCast, Exception);   // "Invalid class typecast"

// Raises EAbstractError "Abstract Error": the stand-in for calling an
// operation that has no implementation in the class of the object.
[[noreturn]] void AbstractError();

// --- integers ---------------------------------------------------------------

String IntToStr(Int64 value);
// Decimal, or hexadecimal after "$", "0x" or "0X"; an optional sign; blanks
// before the number are allowed, nothing after it. Out-of-range values and
// other text raise EConvertError "'<text>' is not a valid integer value".
int StrToInt(const String& text);
Int64 StrToInt64(const String& text);
bool TryStrToInt(const String& text, int& value);
bool TryStrToInt64(const String& text, Int64& value);
int StrToIntDef(const String& text, int defaultValue);
Int64 StrToInt64Def(const String& text, Int64 defaultValue);
// Upper-case hexadecimal, at least `digits` digits (zero-padded). Negative
// values show their two's complement (32 bits when they fit in an int).
String IntToHex(Int64 value, int digits);

// --- text ---------------------------------------------------------------------

// Remove characters up to and including the blank (control characters too).
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);

String UpperCase(const String& s);  // ASCII letters only
String LowerCase(const String& s);  // ASCII letters only
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
char32_t UnicodeUpper(char32_t c);
char32_t UnicodeLower(char32_t c);

// Compare ignoring the case of ASCII letters; CompareText answers <0, 0, >0.
bool SameText(const String& a, const String& b);
int CompareText(const String& a, const String& b);
// Ordinal comparison, case-sensitive.
int CompareStr(const String& a, const String& b);
bool SameStr(const String& a, const String& b);
// Compare ignoring case of every letter the Ansi* routines know.
bool AnsiSameText(const String& a, const String& b);
int AnsiCompareText(const String& a, const String& b);
int AnsiCompareStr(const String& a, const String& b);

// Encloses `s` in single quotes, doubling each single quote inside.
String QuotedStr(const String& s);
// Encloses `s` in `quote`, doubling each `quote` inside.
String AnsiQuotedStr(const String& s, char quote);
// Removes one level of `quote` quoting from the front of `s`; text that does
// not start with `quote` comes back unchanged.
String AnsiDequotedStr(const String& s, char quote);

enum TReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
constexpr TReplaceFlags operator|(TReplaceFlags a, TReplaceFlags b) {
  return static_cast<TReplaceFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// Replaces the first (or, with rfReplaceAll, every) occurrence of `oldPattern`.
// rfIgnoreCase ignores the case of every letter AnsiUpperCase knows.
String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags = rfNone);

// Line break of the system's texts.
inline constexpr const char* sLineBreak = "\r\n";

}  // namespace mirvano
