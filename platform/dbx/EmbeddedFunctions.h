// SQL Server's own semantics as functions of the embedded engine: the
// functions that the translation (SqlServerDialect) writes into a statement
// where SQLite's operators would answer otherwise than the server.
//
//   x LIKE p [ESCAPE e]        like(p, x [, e]) replaces SQLite's LIKE: "%", "_",
//                              "[abc]", "[^abc]", "[a-f]", "[%]" and "[_]" for
//                              the wildcard characters themselves, ESCAPE;
//                              letters A to Z compare without regard to case
//                              (as COLLATE NOCASE, the engine's text
//                              comparison); trailing blanks of x are ignored;
//                              Null when an operand is Null.
//   CAST/CONVERT               mirvano_cast(x, kind, target, length, scale)
//   + - * / %, unary -         mirvano_arith(op, a, akind, b, bkind [, scale]),
//                              where the operands' types decide what the
//                              operator does (dates move by days, texts join)
//                              or a divisor may be zero; a quotient of money
//                              is cut toward zero to four decimals, one of
//                              decimals to `scale`, its type's scale
//   CHAR(n), NCHAR(n) values   mirvano_pad(x, n): x with blanks up to n characters
//   text comparison            the collation NOCASE, which the tables' text
//                              columns declare, is replaced by the server's
//                              comparison: letters A to Z without regard to
//                              case, the shorter text compared as if padded
//                              with blanks (trailing blanks never count)
//
// Each operand comes with its kind (a SqlKindCode): the type class the
// translation knows, or a statement parameter by its position, whose kind is
// that of the value bound to it, or a value that decides by itself (the result
// of one of these functions). Failures are the server's errors (text,
// SQLSTATE, native code), handed to the running statement's state.
#pragma once

#include <string>

struct sqlite3;

namespace mirvano {

class TDbxError;
class TDbxValue;

// Type classes of operands, as SQL Server's data types group them.
enum class TSqlKind : int {
  Unknown,  // not known before the statement runs: refused where it matters
  Dynamic,  // the value decides (a parameter, or the result of an engine function)
  Null,     // the literal NULL
  Bit,
  Int,      // int, smallint, tinyint
  BigInt,
  Money,    // money, smallmoney
  Decimal,  // decimal, numeric (with a scale, or -1 when it is not known)
  Float,    // float, real
  Text,     // char, varchar, nchar, nvarchar, text
  Date,     // datetime, date, time (ISO texts here); the scale tells which
  Binary,
};

// The scale of a Date kind: datetime (and smalldatetime) is -1.
constexpr int kSqlDateOnly = 1;
constexpr int kSqlTimeOnly = 2;

// Numbers: bit to float; whole numbers: bit, int and bigint.
constexpr bool IsNumericSqlKind(TSqlKind kind) { return kind >= TSqlKind::Bit && kind <= TSqlKind::Float; }
constexpr bool IsWholeSqlKind(TSqlKind kind) { return kind >= TSqlKind::Bit && kind <= TSqlKind::BigInt; }

// The server's name of a kind as its messages write it ("numeric" for a
// decimal; "varchar" for a text and for a kind without a type of its own);
// `scale` tells a date's sort.
const char* SqlKindName(TSqlKind kind, int scale = -1);

// The code of an operand kind as the functions take it (a decimal's with its
// precision and scale); SqlParameterKindCode
// is the code of statement parameter `position` (1-based, in text order).
int SqlKindCode(TSqlKind kind, int scale = -1, int precision = 0);
int SqlParameterKindCode(int position);

// Operators of mirvano_arith; Negate (unary minus) takes no second operand.
enum class TSqlArith : int { Add, Subtract, Multiply, Divide, Modulo, Negate };

// The precision and scale a bit, whole number or money takes part with in
// decimal arithmetic (bit 1,0; int 10,0; bigint 19,0; money 19,4); false
// for another kind.
bool SqlDecimalShape(TSqlKind kind, int& precision, int& scale);

// The server's precision and scale of `op` on decimals (p1,s1) and (p2,s2),
// at most 38 digits (the scale then brought down by the server's rules).
void SqlDecimalResult(TSqlArith op, int p1, int s1, int p2, int s2, int& precision, int& scale);

// A CHAR(n) value as the server keeps it: `text` with blanks up to `length`
// characters (mirvano_pad, and a CHAR(n) column as it reads).
void PadToLength(std::string& text, int length);

// Targets of mirvano_cast.
enum class TSqlCastTarget : int {
  Bit, TinyInt, SmallInt, Int, BigInt, Decimal, Money, SmallMoney, Float, Real, Char, VarChar, NChar, NVarChar
};

// What the functions need of the statement that runs them.
class IEmbeddedRunState {
 public:
  virtual ~IEmbeddedRunState() = default;
  // The value bound to parameter `position` (1-based) of the running
  // statement; nullptr when there is none.
  virtual const TDbxValue* Parameter(int position) const = 0;
  // Keeps the server's error that a function raised; the statement then
  // fails with it.
  virtual void Raise(const TDbxError& error) = 0;
};

// Registers the functions and the collation above on the connection.
void RegisterSqlServerFunctions(sqlite3* db, IEmbeddedRunState& state);

}  // namespace mirvano
