// Values, field types and errors of the database driver layer.
//
// The layer works on standard types only: texts are UTF-8, dates are day
// counts since 30 December 1899 with the time as fraction, and exact numbers
// (money, decimals) travel as canonical decimal text so that no value passes
// through a binary floating-point number on its way to or from the server.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/dataset/FieldTypes.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// The name of a field type as the dataset library spells it ("ftBlob").
const char* FieldTypeName(TFieldType AType);

// Isolation level of a driver transaction.
enum class TDbxIsolation { DirtyRead, ReadCommitted, RepeatableRead, Serializable };

// A calendar time stamp with milliseconds (the driver's SQL time stamp).
struct TSQLTimeStamp {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  int Fractions = 0;  // milliseconds
  bool operator==(const TSQLTimeStamp&) const = default;
};

// Day counts since 30 December 1899 (time as fraction) and calendar values.
double DbxEncodeDateTime(const TSQLTimeStamp& ts);
TSQLTimeStamp DbxDecodeDateTime(double value);  // rounded to the millisecond
// "YYYY-MM-DD HH:MM:SS.mmm"; parsing also accepts a date alone, "T" as
// separator, a time alone ("HH:MM[:SS[.fff]]", day 0) and 1-3 fraction digits.
std::string DbxDateTimeToIso(double value);
bool DbxTryIsoToDateTime(const std::string& text, double& value);

// Exact decimal numbers as text: "-123.4500". Canonical form: optional "-",
// digits without leading zeros (one "0" before the point), "." and the
// fraction digits when there are any.
bool DbxIsDecimalText(const std::string& text);
// Ten-thousandths (the money scale) as decimal text with four decimals.
std::string DbxRawCurrencyToText(int64_t raw);
// Decimal text to ten-thousandths, rounding further decimals half away from
// zero; false when the text is no number or out of range.
bool DbxTextToRawCurrency(const std::string& text, int64_t& raw);
// A decimal text (see DbxIsDecimalText) rounded half away from zero to
// `scale` decimals and written with exactly that many ("2.5" at 4 is
// "2.5000", "-0.00005" at 4 is "-0.0001"); canonical otherwise.
std::string DbxDecimalTextAtScale(const std::string& text, int scale);
// A binary floating-point number as decimal text of its first 15 significant
// digits (the precision a double holds for every decimal of that length, so
// 1.85175 stays 1.85175 and not 1.8517499...), then as DbxDecimalTextAtScale;
// a negative scale keeps the 15 digits without trailing zeros.
std::string DbxFloatToDecimalText(double value, int scale);

// The kind of a value as it travels between the query and the engine.
enum class TDbxKind { Null, Boolean, Integer, Float, Decimal, Text, Date, Time, DateTime, Bytes };

// One parameter or field value.
class TDbxValue {
 public:
  TDbxValue() = default;  // Null
  static TDbxValue Null() { return {}; }
  static TDbxValue FromBool(bool v);
  static TDbxValue FromInt(int64_t v);
  static TDbxValue FromFloat(double v);
  // The text must be a decimal number (see DbxIsDecimalText).
  static TDbxValue FromDecimal(const std::string& text);
  static TDbxValue FromText(std::string v);
  static TDbxValue FromDate(double v);      // the whole-day part is kept
  static TDbxValue FromTime(double v);      // the fraction is kept
  static TDbxValue FromDateTime(double v);  // day count with time fraction
  static TDbxValue FromBytes(std::string bytes);

  TDbxKind Kind() const { return FKind; }
  bool IsNull() const { return FKind == TDbxKind::Null; }

  // Conversions; a value that cannot be converted throws TDbxError.
  bool AsBool() const;
  int64_t AsInt() const;
  double AsFloat() const;
  std::string AsDecimalText() const;  // exact for Decimal, Integer and Text holding a number
  std::string AsText() const;         // the value as text; Null reads as ""
  double AsDateTime() const;
  const std::string& RawBytes() const { return FText; }

  bool operator==(const TDbxValue& other) const;

 private:
  TDbxKind FKind = TDbxKind::Null;
  // The number of a Boolean or Integer (FInt), of a Float, Date, Time or
  // DateTime (FFloat); Decimal, Text and Bytes keep theirs in FText.
  union {
    int64_t FInt = 0;
    double FFloat;
  };
  std::string FText;
};

// An error of the driver layer: the server's (or driver's) text, the
// SQLSTATE (five characters, empty when unknown) and the native error code.
class TDbxError : public Exception {
 public:
  explicit TDbxError(const std::string& message, std::string sqlState = "", int nativeError = 0)
      : Exception(message), FSQLState(std::move(sqlState)), FNativeError(nativeError) {}
  MIRVANO_CLASS_NAME(TDBXError)
  const std::string& SQLState() const { return FSQLState; }
  int NativeError() const { return FNativeError; }

 private:
  std::string FSQLState;
  int FNativeError;
};

}  // namespace mirvano
