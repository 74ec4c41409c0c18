/*
 * Checks TranslateForEmbedded against fixed statements: each supported construct must come back as
 * exact skSql text, session and transaction statements must become the matching kinds with their
 * Name, Option, Value and OnlyInTransaction, and every refused construct must throw a TDbxError
 * whose message names it. The construct cases go through Translate, which supplies a small fixed
 * schema so that column types (and therefore arithmetic, CHAR padding and collation choices) are
 * known. The session and transaction cases call TranslateForEmbedded with no schema, because none
 * of those statements depends on a column's type.
 */
#include "platform/dbx/SqlServerDialect.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/dbx/DbxTypes.h"

namespace mirvano {
namespace {

// One row of a table-driven test. Expected is either the exact translated SQL or, in the refusal
// cases, a piece of text the error message must contain.
struct SqlCase {
  const char* Input;
  const char* Expected;
};

// The declared types of the tables the cases name.
class TTestSchema : public IEmbeddedSchema {
 public:
  // Builds the lookup key "TABLE.COLUMN" by upper-casing ASCII letters only, so Customer and
  // FirstName become "CUSTOMER.FIRSTNAME" and the lookup ignores case, as IEmbeddedSchema
  // requires. Any table or column not in the map returns "", which the translation reads as "no
  // such column", so that operand's type stays unknown.
  std::string DeclaredType(const std::string& table, const std::string& column) override {
    // The column types named in the cases. T.M and T.P use the engine's declaration forms ("MONEY
    // REAL", "DECIMAL REAL(19,4)") so that the money and decimal rules are exercised.
    static const std::map<std::string, std::string> types = {
        {"T.A", "INT"},          {"T.B", "INT"},           {"T.C", "INT"},
        {"T.D", "VARCHAR(10)"},  {"T.K", "INT"},           {"T.M", "MONEY REAL"},
        {"T.P", "DECIMAL REAL(19,4)"}, {"T.BORN", "DATETIME"}, {"U.B", "INT"},
        {"CUSTOMER.FIRSTNAME", "VARCHAR(30)"}, {"CUSTOMER.LASTNAME", "VARCHAR(30)"}};
    std::string key;
    // Only 'a' to 'z' are shifted. Every other character, the '.' separator among them, is copied
    // unchanged.
    for (char c : table + "." + column) key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const auto found = types.find(key);
    return found == types.end() ? "" : found->second;
  }
};

// Creates a fresh schema for each call. The schema only needs to live for the duration of
// TranslateForEmbedded, since the returned statement holds plain values.
TEmbeddedStatement Translate(const std::string& sql) {
  TTestSchema schema;
  return TranslateForEmbedded(sql, &schema);
}

// Each translated construct, one row each.
TEST(SqlServerDialect, TranslatesEachConstruct) {
  // The expected strings are compared exactly, blanks included. A removed hint or origin comment
  // leaves its surrounding spaces behind; for example "Customer WITH (NOLOCK) WHERE" becomes
  // "Customer   WHERE". A change in how removals handle whitespace therefore breaks many rows at
  // once.
  const SqlCase cases[] = {
      // table hints
      {"SELECT * FROM Customer WITH (NOLOCK) WHERE A=?", "SELECT * FROM Customer   WHERE A=?"},
      {"SELECT * FROM Customer (NOLOCK)", "SELECT * FROM Customer  "},
      {"DELETE FROM T WITH (ROWLOCK) WHERE K=?", "DELETE FROM T   WHERE K=?"},
      {"SELECT * FROM T WITH (NOLOCK, READPAST) ", "SELECT * FROM T  "},
      {"SELECT * FROM T with(rowlock,updlock)", "SELECT * FROM T  "},
      // schema
      {"SELECT * FROM dbo.Customer", "SELECT * FROM Customer"},
      {"SELECT dbo.Customer.Name FROM [dbo].[Customer]", "SELECT Customer.Name FROM [Customer]"},
      // server variables and functions
      {"SELECT @@trancount", "SELECT mirvano_trancount()"},
      {"SELECT @@spid", "SELECT mirvano_spid()"},
      {"SELECT @@Identity", "SELECT mirvano_identity()"},
      {"SELECT @@rowcount", "SELECT mirvano_rowcount()"},
      {" SELECT getdate()", " SELECT mirvano_getdate()"},
      {"SELECT ISNULL(A, 0) FROM T", "SELECT IFNULL(A, 0) FROM T"},
      // TOP n
      {"SELECT TOP 1 * FROM T ORDER BY A", "SELECT * FROM T ORDER BY A LIMIT 1"},
      {"SELECT DISTINCT TOP (5) A FROM T;", "SELECT DISTINCT A FROM T LIMIT 5"},
      {"SELECT A FROM T WHERE B IN (SELECT TOP 2 B FROM U)", "SELECT A FROM T WHERE B IN (SELECT B FROM U LIMIT 2)"},
      // TOP in a member of a compound: that member's limit
      {"SELECT TOP 1 A FROM T UNION ALL SELECT B FROM U ORDER BY 1",
       "SELECT * FROM (SELECT A FROM T  LIMIT 1) UNION ALL SELECT B FROM U ORDER BY 1"},
      {"(SELECT TOP 1 A FROM T ORDER BY A) UNION (SELECT B FROM U)",
       "SELECT * FROM (SELECT A FROM T ORDER BY A LIMIT 1) UNION SELECT * FROM (SELECT B FROM U)"},
      // CONVERT without a style and CAST: the engine's conversion (operand
      // kind int 256, varchar 576; targets bit 0, int 3, decimal 5, varchar 11)
      {"SELECT *, CONVERT(BIT, 0) AS PerHotel FROM T", "SELECT *, mirvano_cast(0, 256, 0, 0, 0) AS PerHotel FROM T"},
      {"SELECT CONVERT(VARCHAR(20), ISNULL(D, '')) FROM T",
       "SELECT mirvano_cast(IFNULL(D, '') COLLATE NOCASE, 576, 11, 20, 0) COLLATE NOCASE FROM T"},
      {"SELECT convert(decimal(9,2), CONVERT(int, A)) FROM T",
       "SELECT mirvano_cast(mirvano_cast(A, 256, 3, 0, 0), 256, 5, 9, 2) FROM T"},
      // + - * / % by the operands' types: SQLite's operator where it answers
      // as the server, texts joined, dates and zero divisors by the engine
      {"SELECT A + 1, B+C, -A * 2, A % 2, A / 2, P * 2 FROM T WHERE D = '+'",
       "SELECT A + 1, B+C, -A * 2, A % 2, A / 2, P * 2 FROM T WHERE D = '+'"},
      {"SELECT FirstName + ' ' + LastName FROM Customer",
       "SELECT ((FirstName || ' ') COLLATE NOCASE || LastName) COLLATE NOCASE FROM Customer"},
      // A decimal quotient is cut to its scale (DECIMAL(19,4) / INT: 15).
      {"SELECT P / 4, A / B FROM T", "SELECT mirvano_arith(3, P, 19909, 4, 256, 15), mirvano_arith(3, A, 256, B, 256) FROM T"},
      {"SELECT x.A FROM T x WHERE x.Born > getdate() - 1",
       "SELECT x.A FROM T x WHERE x.Born > mirvano_arith(1, mirvano_getdate(), 640, 1, 256)"},
      {"SELECT D + ? FROM T", "SELECT mirvano_arith(0, D, 576, ?, 100001) FROM T"},
      {"SELECT AVG(A) FROM T", "SELECT CAST(AVG(A) AS INTEGER) FROM T"},
      // the server's column alias
      {"SELECT 'Name' = D, K FROM T", "SELECT D AS 'Name', K FROM T"},
      // DELETE without FROM
      {"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo", "  DELETE FROM PersonnelLogInfo"},
      {"DELETE dbo.CashBoxPersonelXTab WHERE FK_Personel = 5", "DELETE FROM CashBoxPersonelXTab WHERE FK_Personel = 5"},
      {"DELETE T WHERE K IN (SELECT K FROM U)", "DELETE FROM T WHERE K IN (SELECT K FROM U)"},
      // hints in the write statements the queries build
      {"INSERT INTO dbo.T WITH (ROWLOCK) (C,B,A) VALUES (:C,:B,:A)", "INSERT INTO T   (C,B,A) VALUES (:C,:B,:A)"},
      {"UPDATE dbo.T WITH (ROWLOCK) SET A=:A WHERE dbo.T.K=:K", "UPDATE T   SET A=:A WHERE T.K=:K"},
      // a number written against the next word
      {"SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK)on K=F AND FK_OldCountry=5ORDER BY FK_Log DESC",
       "SELECT Product FROM CurrencyRate  on K=F AND FK_OldCountry=5 ORDER BY FK_Log DESC LIMIT 1"},
      {"SELECT 1e5, 2.5E-3, 0x1F, 3AS x FROM T", "SELECT 1e5, 2.5E-3, 0x1F, 3 AS x FROM T"},
      // origin comments go, texts stay untouched
      {"/*TX.Get*/SELECT 'dbo.x WITH (NOLOCK) @@spid' FROM T", " SELECT 'dbo.x WITH (NOLOCK) @@spid' FROM T"},
      {"SELECT CASE WHEN A=1 THEN 'a' ELSE 'b' END FROM T", "SELECT CASE WHEN A=1 THEN 'a' ELSE 'b' END FROM T"},
  };
  // Every row must produce an skSql statement. Streaming c.Input into each expectation makes a
  // failure report name the statement that failed.
  for (const SqlCase& c : cases) {
    const TEmbeddedStatement s = Translate(c.Input);
    EXPECT_EQ(s.Kind, TEmbeddedStatement::skSql) << c.Input;
    EXPECT_EQ(s.Sql, c.Expected) << c.Input;
  }
}

// These calls pass no schema. They show that a leading origin comment does not stop a SET
// statement from being recognised, that a negative LOCK_TIMEOUT keeps its sign in Value, and that
// an option with no effect reports its name in Option.
TEST(SqlServerDialect, SessionOptionsBecomeSessionActions) {
  TEmbeddedStatement s =
      TranslateForEmbedded("/*TMSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
  EXPECT_EQ(s.Kind, TEmbeddedStatement::skIsolation);
  EXPECT_EQ(s.Option, "READ UNCOMMITTED");

  s = TranslateForEmbedded("/*TMSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000");
  EXPECT_EQ(s.Kind, TEmbeddedStatement::skLockTimeout);
  EXPECT_EQ(s.Value, 2000);
  EXPECT_EQ(TranslateForEmbedded("SET LOCK_TIMEOUT -1").Value, -1);

  s = TranslateForEmbedded("SET NOCOUNT ON");
  EXPECT_EQ(s.Kind, TEmbeddedStatement::skNoOp);
  EXPECT_EQ(s.Option, "NOCOUNT");
}

// The "IF (SELECT @@trancount) >= 1" prefix is what sets OnlyInTransaction. The same savepoint
// written without the prefix leaves the flag false. A ROLLBACK with no name gives skRollbackTran
// rather than skRollbackTo.
TEST(SqlServerDialect, TransactionStatementsAndTheRollbackBatch) {
  TEmbeddedStatement s =
      TranslateForEmbedded("/*TMDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");
  EXPECT_EQ(s.Kind, TEmbeddedStatement::skSavepoint);
  EXPECT_EQ(s.Name, "Level0");
  EXPECT_TRUE(s.OnlyInTransaction);

  s = TranslateForEmbedded("SAVE TRAN sp1");
  EXPECT_EQ(s.Kind, TEmbeddedStatement::skSavepoint);
  EXPECT_FALSE(s.OnlyInTransaction);

  s = TranslateForEmbedded("ROLLBACK TRANSACTION sp1");
  EXPECT_EQ(s.Kind, TEmbeddedStatement::skRollbackTo);
  EXPECT_EQ(s.Name, "sp1");
  EXPECT_EQ(TranslateForEmbedded("ROLLBACK").Kind, TEmbeddedStatement::skRollbackTran);
  EXPECT_EQ(TranslateForEmbedded("BEGIN TRANSACTION").Kind, TEmbeddedStatement::skBeginTran);
  EXPECT_EQ(TranslateForEmbedded("COMMIT TRAN").Kind, TEmbeddedStatement::skCommitTran);

  // The lines are separated by \r, and the batch contains DECLARE, local variables, @@version and
  // CHARINDEX, each of which is refused on its own. Taken as a whole, the batch must still be
  // recognised as a single rollback to Level1 that runs only inside a transaction.
  const std::string batch =
      "/* TMDbxNestedTransaction.Rollback*/DECLARE @Version VARCHAR(60), @IX INT\r"
      "SELECT @Version = @@version\r"
      "SELECT @IX =CHARINDEX('2000', @Version)\r"
      "IF @IX = 0\r"
      "BEGIN\r"
      "  IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction Level1\r"
      "END\r"
      "  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction Level1";
  s = TranslateForEmbedded(batch);
  EXPECT_EQ(s.Kind, TEmbeddedStatement::skRollbackTo);
  EXPECT_EQ(s.Name, "Level1");
  EXPECT_TRUE(s.OnlyInTransaction);

  // A batch that rolls back to two different names is not the list's batch.
  std::string mixed = batch;
  // Swaps the final "Level1" for "Level0", so the batch's two rollbacks now name different
  // savepoints. That batch must be refused rather than treated as a rollback to either name.
  mixed.replace(mixed.rfind("Level1"), 6, "Level0");
  EXPECT_THROW(TranslateForEmbedded(mixed), TDbxError);
}

// Each row's second field is a substring the TDbxError message must contain, for example
// "CHARINDEX()" or "+ on an operand of unknown type (x.c)". This ties each refusal to the
// construct it names.
TEST(SqlServerDialect, OtherServerConstructsFailNamingThem) {
  const SqlCase cases[] = {
      {"SELECT * FROM T OPTION (FAST 10)", "OPTION"},
      {"EXEC GetNextNumber 1", "EXEC"},
      {"SELECT * FROM master..sysprocesses WHERE spid=1", "master..sysprocesses"},
      {"DBCC INPUTBUFFER (52)", "DBCC"},
      {"SELECT @@version", "@@version"},
      {"SELECT @x", "@x"},
      {"SELECT * INTO #tmp FROM T", "#tmp"},
      {"SELECT N'abc'", "N''"},
      {"SELECT CHARINDEX('a', B) FROM T", "CHARINDEX()"},
      {"SELECT CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate FROM T", "CONVERT() with a style"},
      {"SELECT * FROM T WHERE D BETWEEN CONVERT(DATETIME, '20240101') AND GETDATE()", "CONVERT() to DATETIME"},
      {"SELECT CAST(A AS date) FROM T", "CAST AS DATE"},
      {"DELETE T FROM T INNER JOIN U ON T.K = U.K", "DELETE with a second FROM"},
      {"SELECT LTRIM(RTRIM(hostname)) FROM master..sysprocesses WITH (NOLOCK)", "master..sysprocesses"},
      {"SET IMPLICIT_TRANSACTIONS ON", "IMPLICIT_TRANSACTIONS"},
      {"SET TRANSACTION ISOLATION LEVEL CHAOS", "CHAOS"},
      {"IF 1=1 SELECT 1", "IF"},
      {"SELECT TOP 10 PERCENT * FROM T", "PERCENT"},
      {"SELECT * FROM T WITH (INDEX(IX_T))", "INDEX"},
      {"SELECT A & 1 FROM T", "bitwise operator &"},
      {"SELECT Born * 2 FROM T", "datetime * int"},
      {"SELECT D - D FROM T", "varchar - varchar"},
      {"SELECT x.c + 1 FROM (SELECT A AS c FROM T) x", "+ on an operand of unknown type (x.c)"},
      {"SELECT CAST(Born AS INT) FROM T", "CAST of datetime to INT"},
      {"SELECT CAST(A AS VARBINARY(4)) FROM T", "CAST AS VARBINARY"},
  };
  // A statement that translates without throwing records a failure and the loop moves on to the
  // next row. Only TDbxError is caught here; any other exception leaves the test.
  for (const SqlCase& c : cases) {
    try {
      Translate(c.Input);
      ADD_FAILURE() << "accepted: " << c.Input;
    } catch (const TDbxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << c.Input << " -> " << e.what();
    }
  }
}

}  // namespace
}  // namespace mirvano
