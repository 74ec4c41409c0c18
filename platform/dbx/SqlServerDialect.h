// Translation of the SQL Server statements that the system sends into the
// embedded engine's SQL. Every construct the embedded engine accepts is
// handled here, in one place:
//
//   table hints        WITH (NOLOCK), (NOLOCK), WITH (ROWLOCK, UPDLOCK) ...  removed;
//                      UPDLOCK, XLOCK, TABLOCKX mark the statement UpdateLock
//   schema             dbo.Table, [dbo].[Table]                            -> Table
//   session options    SET TRANSACTION ISOLATION LEVEL ..., SET LOCK_TIMEOUT n,
//                      SET NOCOUNT/ANSI_.../QUOTED_IDENTIFIER/... ON|OFF    -> session actions
//   server variables   @@trancount, @@spid, @@identity, @@rowcount,
//                      @@lock_timeout                                       -> engine functions
//   getdate()                                                               -> engine function
//   ISNULL(a, b)                                                            -> IFNULL(a, b), of a's type
//   SELECT TOP n / TOP (n) ...                                              -> ... LIMIT n of its own
//                      SELECT; a member of a UNION/EXCEPT/INTERSECT becomes
//                      SELECT * FROM (member LIMIT n), "(member)" SELECT * FROM (member)
//   + - * / %          by the operands' server types (literals, parameters,
//                      declared column types through the FROM aliases, casts,
//                      functions): numbers with SQLite's operators where they
//                      answer alike (a decimal divides as REAL), texts with ||,
//                      datetime +/- days, zero divisors and money products
//                      and quotients                                        -> mirvano_arith
//                      a quotient of decimals is cut to its type's scale    -> mirvano_arith(..., scale)
//   texts compared where neither side is a column, a text before IN, and the
//   results of UPPER, LOWER, LTRIM, RTRIM, TRIM, SUBSTRING, REPLACE         -> ... COLLATE NOCASE
//                      (the engine's NOCASE is the server's text comparison)
//   a CHAR(n) value joined, converted, passed to a text function, matched
//   by LIKE or given as a CASE result                                       -> mirvano_pad(x, n)
//   CONVERT(type, x), CAST(x AS type)                                       -> mirvano_cast
//   AVG of whole numbers                                                    -> CAST(AVG(x) AS INTEGER)
//   'Name' = expression in a select list                                    -> expression AS 'Name'
//   datetime compared with 'YYYYMMDD' / 'YYYY-MM-DD [time]'                 -> the ISO text with time
//   DELETE T WHERE ... (without FROM)                                       -> DELETE FROM T WHERE ...
//   SAVE TRAN[SACTION] name, ROLLBACK TRAN[SACTION] [name], BEGIN TRAN[SACTION],
//   COMMIT [TRAN[SACTION]], "IF (SELECT @@trancount) >= 1 <one of these>",
//   and the savepoint list's rollback batch                                -> transaction actions
//
// The engine functions (EmbeddedFunctions.h) apply the server's rules when
// the statement runs, SQL Server's LIKE among them. The translation tells
// the engine the server's types of the result's expression columns.
//
// The server's object catalogue (sysobjects, syscolumns) needs no translation:
// the embedded engine answers it from its own (see EmbeddedEngine.h).
//
// Anything else that is SQL Server's own (OPTION (...), EXEC, DBCC, DECLARE,
// other @@variables, local @variables, cross-database names "a..b" such as
// master..sysprocesses, temporary tables "#t", N'' literals, IF/WHILE batches,
// CONVERT with a style, CAST or CONVERT to a date, time or other type or of a
// date to a number, arithmetic on dates other than datetime +/- days,
// varchar - varchar, bitwise operators, an operand whose type is not known
// before the statement runs, a text compared with a datetime that is no date,
// DELETE with a second FROM, and the server's own functions the embedded
// engine does not share) fails with a TDbxError naming it.
#pragma once

#include <string>
#include <vector>

#include "platform/dataset/FieldTypes.h"

namespace mirvano {

class TDbxError;

// The type of a column or of an expression, as the engine describes it.
struct TEmbeddedColumnType {
  TFieldType DataType = ftUnknown;
  int Size = 0, Precision = 0, Scale = 0;
  // The decimals a decimal value is read with (rounded half away from zero,
  // as the server keeps it); -1: as the value stands.
  int Decimals = -1;
  bool Money = false;  // MONEY or SMALLMONEY
  // CHAR(n) or NCHAR(n): the value reads padded with blanks to Size
  // characters, as the server keeps it.
  bool Fixed = false;
};

// The engine's type of a declared column type ("VARCHAR(20) COLLATE NOCASE",
// "MONEY REAL", "DECIMAL REAL(19,4)", "CHAR(6)", ...); ftUnknown for none.
TEmbeddedColumnType EmbeddedDeclaredType(const char* declaration);

// The declared column types of the database, as the translation asks them.
class IEmbeddedSchema {
 public:
  virtual ~IEmbeddedSchema() = default;
  // The declared type of column `column` of table or view `table` (names
  // compare without regard to case); "" when there is no such column.
  virtual std::string DeclaredType(const std::string& table, const std::string& column) = 0;
};

struct TEmbeddedStatement {
  enum TKind {
    skSql,             // run Sql on the embedded engine
    skNoOp,            // a session option without effect here (Option names it)
    skIsolation,       // SET TRANSACTION ISOLATION LEVEL Option
    skLockTimeout,     // SET LOCK_TIMEOUT Value
    skBeginTran,       // BEGIN TRANSACTION [Name]
    skCommitTran,      // COMMIT TRANSACTION [Name]
    skRollbackTran,    // ROLLBACK TRANSACTION without a name
    skSavepoint,       // SAVE TRANSACTION Name
    skRollbackTo,      // ROLLBACK TRANSACTION Name: a savepoint's or the transaction's
  };
  TKind Kind = skSql;
  std::string Sql;
  std::string Name;    // savepoint or transaction name, as written
  std::string Option;  // option or isolation level, upper case
  long Value = 0;
  // "IF (SELECT @@trancount) >= 1 ...": only when a transaction is open.
  bool OnlyInTransaction = false;
  // The statement carried an update or exclusive lock hint (UPDLOCK, XLOCK,
  // TABLOCKX): inside a transaction it holds back other writers until the
  // transaction ends.
  bool UpdateLock = false;
  // The server's types of the result's expression columns (a column of a
  // table has its declared type): LeadingColumns from the first column on,
  // up to the first "*" of the select list; TrailingColumns from the last
  // column back, after the last "*". ftUnknown where the value decides.
  std::vector<TEmbeddedColumnType> LeadingColumns, TrailingColumns;
};

// Translates one statement; fails with TDbxError naming an unsupported
// construct. Without a schema, no column's type is known.
TEmbeddedStatement TranslateForEmbedded(const std::string& sql, IEmbeddedSchema* schema = nullptr);

// The error that refuses a construct: "The embedded database does not support
// the SQL Server construct <construct>" (SQLSTATE 42000).
TDbxError UnsupportedConstructError(const std::string& construct);

}  // namespace mirvano
