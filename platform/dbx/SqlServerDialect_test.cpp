#include "platform/dbx/SqlServerDialect.h"

#include <gtest/gtest.h>

#include "platform/dbx/DbxTypes.h"

namespace mirvano {
namespace {

struct SqlCase {
  const char* Input;
  const char* Expected;
};

// Each translated construct, one row each.
TEST(SqlServerDialect, TranslatesEachConstruct) {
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
      // CONVERT without a style is a CAST
      {"SELECT *, CONVERT(BIT, 0) AS PerHotel FROM T", "SELECT *, CAST(0 AS BIT) AS PerHotel FROM T"},
      {"SELECT CONVERT(VARCHAR(20), ISNULL(A, '')) FROM T", "SELECT CAST(IFNULL(A, '') AS VARCHAR(20)) FROM T"},
      {"SELECT convert(decimal(9,2), CONVERT(int, A)) FROM T", "SELECT CAST(CAST(A AS int) AS decimal(9,2)) FROM T"},
      {"SELECT CAST(0 AS BIT) AS Checked FROM T", "SELECT CAST(0 AS BIT) AS Checked FROM T"},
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
      {"SELECT A + 1, B+C FROM T WHERE D = '+'", "SELECT A + 1, B+C FROM T WHERE D = '+'"},
  };
  for (const SqlCase& c : cases) {
    const TEmbeddedStatement s = TranslateForEmbedded(c.Input);
    EXPECT_EQ(s.Kind, TEmbeddedStatement::skSql) << c.Input;
    EXPECT_EQ(s.Sql, c.Expected) << c.Input;
  }
}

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
  mixed.replace(mixed.rfind("Level1"), 6, "Level0");
  EXPECT_THROW(TranslateForEmbedded(mixed), TDbxError);
}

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
      {"SELECT RTRIM(ISNULL(FirstName, '') + ' '+ LastName) FROM Customer", "string concatenation with +"},
      {"SELECT Zip +'-' FROM Customer", "string concatenation with +"},
  };
  for (const SqlCase& c : cases) {
    try {
      TranslateForEmbedded(c.Input);
      ADD_FAILURE() << "accepted: " << c.Input;
    } catch (const TDbxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << c.Input << " -> " << e.what();
    }
  }
}

}  // namespace
}  // namespace mirvano
