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
//   ISNULL(a, b)                                                            -> IFNULL(a, b)
//   SELECT TOP n / TOP (n) ...                                              -> ... LIMIT n
//   CONVERT(type, x)                                                        -> CAST(x AS type)
//   DELETE T WHERE ... (without FROM)                                       -> DELETE FROM T WHERE ...
//   SAVE TRAN[SACTION] name, ROLLBACK TRAN[SACTION] [name], BEGIN TRAN[SACTION],
//   COMMIT [TRAN[SACTION]], "IF (SELECT @@trancount) >= 1 <one of these>",
//   and the savepoint list's rollback batch                                -> transaction actions
//
// The server's object catalogue (sysobjects, syscolumns) needs no translation:
// the embedded engine answers it from its own (see EmbeddedEngine.h).
//
// Anything else that is SQL Server's own (OPTION (...), EXEC, DBCC, DECLARE,
// other @@variables, local @variables, cross-database names "a..b" such as
// master..sysprocesses, temporary tables "#t", N'' literals, IF/WHILE batches,
// string concatenation with +, CONVERT with a style, CAST or CONVERT to a date
// or time type, DELETE with a second FROM, and the server's own functions the
// embedded engine does not share) fails with a TDbxError naming it.
#pragma once

#include <string>

namespace mirvano {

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
};

// Translates one statement; fails with TDbxError naming an unsupported construct.
TEmbeddedStatement TranslateForEmbedded(const std::string& sql);

}  // namespace mirvano
