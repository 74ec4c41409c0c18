// The embedded engine's promise, construct by construct: a statement it
// accepts answers what SQL Server answers (rows, types, rounding), anything
// else fails with an error that names the construct. Each row is a statement
// with the server's answer, written from SQL Server's documented behaviour,
// or the error it gives.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/DbxTypes.h"
#include "platform/dbx/EmbeddedEngine.h"

namespace mirvano {
namespace {

// A statement's rows as text: columns joined by "|", rows by ";", Null as
// NULL; booleans read "True"/"False", decimals with their decimals, dates as
// ISO texts.
std::string RowsText(const TDbxResult& r) {
  std::string out;
  for (const auto& row : r.Rows) {
    if (!out.empty()) out += ";";
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += "|";
      out += row[c].IsNull() ? "NULL" : row[c].AsText();
    }
  }
  return out;
}

struct TConstruct {
  const char* Sql;
  // The rows, or "error: " and the text the failure holds.
  std::string Expected;
  std::vector<TDbxValue> Params = {};
  const char* SqlState = nullptr;  // of a failure, when it matters
  int Native = 0;
};

// The refusal of a construct.
std::string Refused(const std::string& construct) {
  return "error: The embedded database does not support the SQL Server construct " + construct;
}

class EmbeddedConstructsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    std::fclose(std::fopen(Folder.File("hotel.db").c_str(), "w"));
    TDbxParams params;
    params.SetValue("Database", Folder.File("hotel.db"));
    Engine = ConnectEmbedded(params, TDbxConnectContext{});
    // The declared types of the tables made from the data dictionary.
    Run("CREATE TABLE Person (Id INT NOT NULL PRIMARY KEY, FirstName VARCHAR(30) COLLATE NOCASE,"
        " LastName VARCHAR(30) COLLATE NOCASE, Born DATETIME, Zip VARCHAR(10) COLLATE NOCASE)");
    // Amount and Price as the dictionary makes them; Plain as a money column
    // of a table made otherwise (SQLite keeps its whole values as integers).
    Run("CREATE TABLE Money (Id INT NOT NULL PRIMARY KEY, Amount MONEY REAL, Price DECIMAL REAL(19,4), Plain MONEY)");
    // Texts with trailing blanks, as callers may have typed them, and CHAR
    // columns, their values stored padded or not.
    Run("CREATE TABLE Tag (Id INT NOT NULL PRIMARY KEY, Name VARCHAR(10) COLLATE NOCASE, Code CHAR(6) COLLATE NOCASE,"
        " Wide NCHAR(4) COLLATE NOCASE)");
    Run("CREATE INDEX TagName ON Tag (Name)");

    double now = 0;
    ASSERT_TRUE(DbxTryIsoToDateTime(Run("SELECT getdate()").Rows[0][0].AsText(), now));
    const auto person = Engine->Prepare("INSERT INTO Person VALUES (?, ?, ?, ?, ?)");
    const TDbxValue none = TDbxValue::Null();
    auto text = [](const char* s) { return TDbxValue::FromText(s); };
    person->Execute({TDbxValue::FromInt(1), text("Anna"), text("Berg"), TDbxValue::FromDateTime(now - 0.5), none});
    person->Execute({TDbxValue::FromInt(2), text("Erik"), text("Ek"), TDbxValue::FromDateTime(now - 2), text("12345")});
    person->Execute({TDbxValue::FromInt(3), text("Åsa"), text("Öberg"), none, text("1")});
    person->Execute({TDbxValue::FromInt(4), text("Bo"), text("Lind"),
                     TDbxValue::FromDateTime(DbxEncodeDateTime({2001, 1, 1, 9, 5, 0, 0})), none});
    // Money bound as the system binds currency: decimal text with four decimals.
    const auto money = Engine->Prepare("INSERT INTO Money VALUES (?, ?, ?, ?)");
    auto amount = [](const char* s) { return TDbxValue::FromDecimal(s); };
    money->Execute({TDbxValue::FromInt(1), amount("10.0000"), amount("12.5000"), amount("10.0000")});
    money->Execute({TDbxValue::FromInt(2), amount("2.5000"), amount("0.1000"), amount("2.5000")});
    money->Execute({TDbxValue::FromInt(3), amount("-7.1000"), amount("3.0000"), amount("-7.1000")});
    money->Execute({TDbxValue::FromInt(4), amount("0.2000"), none, amount("0.2000")});
    const auto tag = Engine->Prepare("INSERT INTO Tag VALUES (?, ?, ?, ?)");
    tag->Execute({TDbxValue::FromInt(1), text("Berg  "), text("ab"), text("x")});
    tag->Execute({TDbxValue::FromInt(2), text("berg"), text("ab    "), none});
    tag->Execute({TDbxValue::FromInt(3), text("Ek"), none, text("yz")});
    tag->Execute({TDbxValue::FromInt(4), text("Ek "), text("c"), text("yz  ")});
  }

  TDbxResult Run(const std::string& sql, const std::vector<TDbxValue>& params = {}) {
    return Engine->Prepare(sql)->Execute(params);
  }

  testing::TTempFolder Folder;
  std::unique_ptr<IDbxConnection> Engine;
};

TEST_F(EmbeddedConstructsTest, AnswersAsTheServerOrRefusesByName) {
  const TConstruct cases[] = {
      // SELECT TOP n belongs to its own SELECT, also in a UNION; a closing
      // ORDER BY orders the whole compound.
      {"SELECT TOP 2 LastName FROM Person WHERE Id <= 2 UNION ALL SELECT FirstName FROM Person WHERE Id <= 2 ORDER BY 1",
       "Anna;Berg;Ek;Erik"},
      {"SELECT COUNT(*) FROM (SELECT TOP 1 Id FROM Person UNION ALL SELECT Id FROM Person) AS x", "5"},
      {"SELECT Id FROM Person WHERE Id < 3 UNION ALL SELECT TOP 1 Id FROM Person WHERE Id = 4 ORDER BY Id DESC",
       "4;2;1"},
      {"(SELECT TOP 1 Id FROM Person ORDER BY Id DESC) UNION ALL (SELECT TOP 1 Id FROM Person ORDER BY Id) ORDER BY 1",
       "1;4"},
      {"SELECT TOP 1 LastName FROM Person WHERE Id = 1 UNION SELECT LastName FROM Person WHERE Id = 1", "Berg"},
      {"SELECT TOP 2 Id FROM Person ORDER BY Id DESC", "4;3"},
      {"SELECT Id FROM Person WHERE Id IN (SELECT TOP (1) Id FROM Person ORDER BY Id)", "1"},

      // + joins texts, adds numbers; the server's precedence.
      {"SELECT FirstName + LastName FROM Person WHERE Id = 1", "AnnaBerg"},
      {"SELECT RTRIM(LTRIM(ISNULL(FirstName, '') + ' ' + LastName)) AS FullName FROM Person WHERE Id = 3", "Åsa Öberg"},
      {"SELECT (CONVERT(VARCHAR, ISNULL(Person.FirstName, '')) + ' ' + CONVERT(VARCHAR, ISNULL(Person.LastName, '')))"
       " AS FullName FROM dbo.Person WHERE Id = 2",
       "Erik Ek"},
      {"SELECT p.FirstName + Zip FROM Person p WHERE p.Id = 1", "NULL"},
      {"SELECT COUNT(*) FROM Person WHERE FirstName + LastName = 'annaBERG'", "1"},
      {"SELECT Id + Id * 2, Id - Id - 1, -Id * 2 + 10, (Id + 1) * 2 FROM Person WHERE Id = 3", "9|-1|4|8"},
      {"SELECT Zip + 1 FROM Person WHERE Id = 2", "12346"},
      {"SELECT LastName + 1 FROM Person WHERE Id = 1",
       "error: Conversion failed when converting the varchar value 'Berg' to data type int.", {}, "22018", 245},
      {"SELECT COUNT(*) FROM Person WHERE LastName LIKE '%' + ? + '%'", "2", {TDbxValue::FromText("ER")}},
      {"SELECT ? + LastName, ? + Id, -? FROM Person WHERE Id = 4", "xLind|5|-2.5",
       {TDbxValue::FromText("x"), TDbxValue::FromInt(1), TDbxValue::FromFloat(2.5)}},
      {"SELECT -? FROM Person WHERE Id = 4", "error: Operand data type varchar is invalid for minus operator.",
       {TDbxValue::FromText("x")}},
      {"SELECT FirstName - LastName FROM Person", Refused("varchar - varchar")},
      {"SELECT x.a + 1 FROM (SELECT FirstName AS a FROM Person) x", "error: + on an operand of unknown type (x.a)"},

      // CAST and CONVERT by the server's rules.
      {"SELECT CONVERT(BIT, 10), CAST(0 AS BIT), CAST('true' AS BIT), CAST(NULL AS BIT)", "True|False|True|NULL"},
      {"SELECT *, CONVERT(BIT, 0) AS PerHotel FROM Person WHERE Id = 4", "4|Bo|Lind|2001-01-01 09:05:00.000|NULL|False"},
      {"SELECT CONVERT(VARCHAR(2), 'Berg'), CAST(FirstName AS VARCHAR(2)), CAST('ab' AS CHAR(4)) + '|' FROM Person"
       " WHERE Id = 3",
       "Be|Ås|ab  |"},
      {"SELECT CAST('abcdefghijklmnopqrstuvwxyz0123456789' AS VARCHAR)", "abcdefghijklmnopqrstuvwxyz0123"},
      {"SELECT CAST(123 AS VARCHAR(2)), CAST(Id AS VARCHAR(5)) FROM Person WHERE Id = 4", "*|4"},
      {"SELECT CONVERT(INT, 'Berg')", "error: Conversion failed when converting the varchar value 'Berg' to data type int.",
       {}, "22018", 245},
      {"SELECT CAST(' 42 ' AS INT), CAST(2.7 AS INT), CAST(-2.7 AS INT), CAST('' AS INT)", "42|2|-2|0"},
      {"SELECT CAST(Amount AS INT), CAST(Price AS INT) FROM Money WHERE Id = 2", "3|0"},  // money rounds, decimals cut
      {"SELECT CAST(3000000000 AS INT)", "error: Arithmetic overflow error converting expression to data type int.",
       {}, "22003", 8115},
      {"SELECT CAST(2.345 AS DECIMAL(5,2)), CAST(-2.345 AS DECIMAL(5,2)), CAST('1.005' AS DECIMAL(4,2))",
       "2.35|-2.35|1.01"},
      {"SELECT CAST(10.3496847 AS MONEY), CAST(7 AS DECIMAL)", "10.3497|7"},
      {"SELECT CAST(123.4 AS DECIMAL(3,1))", "error: Arithmetic overflow error converting numeric to data type numeric.",
       {}, "22003", 8115},
      {"SELECT CAST('1e3' AS FLOAT), CAST(1 AS FLOAT) / 4", "1000|0.25"},
      {"SELECT CAST(Amount AS VARCHAR), CAST(Price AS VARCHAR(20)) FROM Money WHERE Id = 2", "2.50|0.1000"},
      {"SELECT CONVERT(VARCHAR(20), Born) FROM Person WHERE Id = 4", "Jan  1 2001  9:05AM"},
      {"SELECT CAST(? AS INT), CAST(? AS INT)", "12|10", {TDbxValue::FromText("12"), TDbxValue::FromDecimal("10.5000")}},
      {"SELECT CAST(Born AS DATE) FROM Person", Refused("CAST AS DATE")},
      {"SELECT CONVERT(CHAR(8), Born, 112) FROM Person", Refused("CONVERT() with a style")},
      {"SELECT CAST(Born AS INT) FROM Person", Refused("CAST of datetime to INT")},

      // LIKE: wildcards, sets, ranges, escapes; letters A to Z without
      // regard to case; the value's trailing blanks ignored.
      {"SELECT LastName FROM Person WHERE LastName LIKE '[BE]%' ORDER BY LastName", "Berg;Ek"},
      {"SELECT LastName FROM Person WHERE LastName LIKE '[^BE]%' ORDER BY LastName", "Lind;Öberg"},
      {"SELECT LastName FROM Person WHERE LastName LIKE '[a-f]%' ORDER BY LastName", "Berg;Ek"},
      {"SELECT COUNT(*) FROM Person WHERE LastName NOT LIKE 'b%'", "3"},
      {"SELECT CASE WHEN '50%' LIKE '50[%]' THEN 1 ELSE 0 END, CASE WHEN '50x' LIKE '50[%]' THEN 1 ELSE 0 END,"
       " CASE WHEN 'a_b' LIKE 'a[_]b' THEN 1 ELSE 0 END, CASE WHEN 'axb' LIKE 'a[_]b' THEN 1 ELSE 0 END",
       "1|0|1|0"},
      {"SELECT CASE WHEN '10%' LIKE '10!%' ESCAPE '!' THEN 1 ELSE 0 END,"
       " CASE WHEN '10x' LIKE '10!%' ESCAPE '!' THEN 1 ELSE 0 END, CASE WHEN FirstName LIKE '_sa' THEN 1 ELSE 0 END"
       " FROM Person WHERE Id = 3",
       "1|0|1"},
      {"SELECT CASE WHEN 'BERG' LIKE 'berg' THEN 1 ELSE 0 END, CASE WHEN 'abc  ' LIKE 'abc' THEN 1 ELSE 0 END,"
       " CASE WHEN 'abc' LIKE 'abc ' THEN 1 ELSE 0 END, CASE WHEN Zip LIKE '%' THEN 1 WHEN NOT Zip LIKE '%' THEN 0"
       " ELSE 2 END FROM Person WHERE Id = 1",
       "1|1|0|2"},
      {"SELECT COUNT(*) FROM Person WHERE LastName LIKE 'B%' ESCAPE 'ab'",
       "error: The invalid escape character \"ab\" was specified in a LIKE predicate."},
      {"SELECT COUNT(*) FROM sysobjects WHERE name LIKE 'Pers_n' AND xtype = 'U'", "1"},
      // The same statement again with another pattern, and the card lookup's
      // shape: a pattern joined around a parameter, with an escape.
      {"SELECT COUNT(*) FROM Person WHERE LastName LIKE ?", "1", {TDbxValue::FromText("b%")}},
      {"SELECT COUNT(*) FROM Person WHERE LastName LIKE ?", "2", {TDbxValue::FromText("%G")}},
      {"SELECT LastName FROM Person WHERE '^' + Zip + '?x' LIKE '%^' + ? + '?%' ESCAPE '\\' ORDER BY 1", "Öberg",
       {TDbxValue::FromText("1")}},
      {"SELECT COUNT(*) FROM Person WHERE '50%' + Zip LIKE '%' + ? + '1' ESCAPE '\\'", "1",
       {TDbxValue::FromText("\\%")}},

      // A datetime moves by days (fractions are the time of day), compared as
      // the ISO texts the dates are kept in.
      {"SELECT COUNT(*) FROM Person WHERE Born > getdate() - 1", "1"},
      {"SELECT COUNT(*) FROM Person WHERE Born + 1 > GETDATE()", "1"},
      {"SELECT Born + 1, Born - 0.5, 2 + Born FROM Person WHERE Id = 4",
       "2001-01-02 09:05:00.000|2000-12-31 21:05:00.000|2001-01-03 09:05:00.000"},
      {"SELECT Id FROM Person WHERE Born >= '20010101' AND Born < '2001-01-01 09:05:00.010' OR Born = '2001-01-01 9:05'",
       "4"},
      {"SELECT COUNT(*) FROM Person WHERE Born BETWEEN '2001-01-01' AND '2001-01-01 09:05'", "1"},
      {"SELECT COUNT(*) FROM Person WHERE Born > 'yesterday'", Refused("comparison of a datetime with the text 'yesterday'")},
      {"SELECT Born * 2 FROM Person", Refused("datetime * int")},
      {"SELECT Born - Born FROM Person", Refused("datetime - datetime")},
      {"SELECT 1 - Born FROM Person", Refused("int - datetime")},

      // Money and decimals keep their fraction; whole numbers divide whole;
      // sums and averages of the server's types.
      {"SELECT Amount, Amount / 4, Plain / 4, Price / 4 FROM Money WHERE Id = 1", "10.0000|2.5000|2.5000|3.125000000000000"},
      {"SELECT Amount * 3, Price * 2, Price + 1, Amount - 0.5 FROM Money WHERE Id = 2", "7.5000|0.2000|1.1000|2.0000"},
      {"SELECT SUM(Amount), AVG(Amount), SUM(Price), AVG(Price), SUM(Id), AVG(Id) FROM Money",
       "5.6000|1.4000|15.6000|5.200000|10|2"},
      {"SELECT 7 / 2, -7 / 2, 7 % 3, -7 % 3, 7 / 2.0", "3|-3|1|-1|3.500000"},
      {"SELECT Amount / (Id - Id) FROM Money", "error: Divide by zero error encountered.", {}, "22012", 8134},
      {"SELECT Id / 0 FROM Person", "error: Divide by zero error encountered.", {}, "22012", 8134},

      // Texts compare as the server compares them: the shorter one as if
      // padded with blanks, so trailing blanks never count, in every
      // comparison, grouping and ordering; values stay as they were stored.
      {"SELECT Id FROM Tag WHERE Name = 'Berg' ORDER BY Id", "1;2"},
      {"SELECT Id FROM Tag WHERE Name = ? ORDER BY Id", "1;2", {TDbxValue::FromText("BERG   ")}},
      {"SELECT Id FROM Tag WHERE 'ek' = Name ORDER BY Id", "3;4"},
      {"SELECT COUNT(*) FROM Tag WHERE Name <> 'berg '", "2"},
      {"SELECT COUNT(*) FROM Tag WHERE Name < 'Berg'", "0"},
      {"SELECT COUNT(*) FROM Tag WHERE Name <= 'berg'", "2"},
      {"SELECT COUNT(*) FROM Tag WHERE Name > ?", "2", {TDbxValue::FromText("Berg ")}},
      {"SELECT COUNT(*) FROM Tag WHERE Name >= 'EK'", "2"},
      {"SELECT Id FROM Tag WHERE Name IN ('berg ', 'x') ORDER BY Id", "1;2"},
      {"SELECT Id FROM Tag WHERE Name IN (?, ?) ORDER BY Id", "3;4", {TDbxValue::FromText("EK  "), TDbxValue::FromText("x")}},
      {"SELECT Id FROM Tag WHERE Name BETWEEN 'berg' AND 'berg' ORDER BY Id", "1;2"},
      {"SELECT COUNT(*) FROM Tag WHERE UPPER(Name) = 'BERG' OR LTRIM(Name) IN ('ek')", "4"},
      {"SELECT CASE WHEN 'a' = 'A  ' THEN 1 ELSE 0 END, CASE WHEN ? = 'a' THEN 1 ELSE 0 END,"
       " CASE WHEN 'a' IN ('b', 'a ') THEN 1 ELSE 0 END",
       "1|1|1", {TDbxValue::FromText("a ")}},
      {"SELECT COUNT(*) FROM Tag GROUP BY Name ORDER BY 1", "2;2"},
      {"SELECT COUNT(*), COUNT(DISTINCT Name) FROM (SELECT DISTINCT Name FROM Tag) x", "2|2"},
      {"SELECT COUNT(*) FROM Tag WHERE Name = (SELECT MIN(Name) FROM Tag) OR Name = (SELECT MAX(Name) FROM Tag)", "4"},
      {"SELECT Id FROM Tag ORDER BY Name, Id DESC", "2;1;4;3"},
      {"SELECT COUNT(*) FROM (SELECT Name FROM Tag UNION SELECT Name FROM Tag) x", "2"},
      {"SELECT Id FROM Tag WHERE Name LIKE 'Ek ' OR Name LIKE 'berg' ORDER BY Id", "1;2;4"},  // blanks of a pattern count
      {"SELECT '[' + Name + ']' FROM Tag WHERE Id = 1", "[Berg  ]"},

      // CHAR(n) and NCHAR(n) values read padded to n, however they were
      // stored, and keep their blanks wherever they are used.
      {"SELECT Code, Wide FROM Tag WHERE Id IN (1, 2) ORDER BY Id", "ab    |x   ;ab    |NULL"},
      {"SELECT Code + '|', Wide + '|', CAST(Code AS VARCHAR(10)) + '|', UPPER(Code) + '|' FROM Tag WHERE Id = 1",
       "ab    ||x   ||ab    ||AB    |"},
      {"SELECT ISNULL(Code, ''), ISNULL(Code, '') + '|', CAST(Code AS CHAR(8)) FROM Tag WHERE Id = 3", "      |      ||NULL"},
      {"SELECT Id FROM Tag WHERE Code = 'ab' ORDER BY Id", "1;2"},
      {"SELECT Id FROM Tag WHERE Code = ? OR Code LIKE 'c  %' ORDER BY Id", "1;2;4", {TDbxValue::FromText("AB ")}},
      {"SELECT Code, COUNT(*) FROM Tag WHERE Code IS NOT NULL GROUP BY Code ORDER BY Code", "ab    |2;c     |1"},
      {"SELECT MAX(Code) + '|', MIN(Wide) FROM Tag", "c     ||x   "},
      {"SELECT CASE WHEN Id = 4 THEN Code ELSE 'zz' END, CASE WHEN Id = 4 THEN Code ELSE 'zz' END + '|' FROM Tag"
       " WHERE Id >= 3 ORDER BY Id",
       "zz|zz|;c     |c     |"},

      // A quotient of decimals is cut toward zero to its type's scale, and
      // the cut value is what the statement computes with; money is cut to
      // four decimals (its products round).
      {"SELECT 2.0 / 3, -2.0 / 3, 2.0 / -3, 0.3 / 0.1", "0.666666666666|-0.666666666666|-0.666666666666|3.000000"},
      {"SELECT 2.0 / 3 * 3, CAST(2 AS DECIMAL(38,0)) / 3, CAST(-2 AS DECIMAL(38,0)) / 3",
       "1.999999999998|0.666666|-0.666666"},
      {"SELECT Price / 8, Price / (Id + 1), 2.0 / CAST(3 AS DECIMAL(13,0)) FROM Money WHERE Id = 2",
       "0.012500000000000|0.033333333333333|0.666666666666666"},
      {"SELECT ? / 3, Price / ? FROM Money WHERE Id = 2", "0.666666666666|0.033333333333333",
       {TDbxValue::FromDecimal("2.0"), TDbxValue::FromInt(3)}},
      {"SELECT (Price + ?) / 2 FROM Money", Refused("quotient of a decimal whose precision is not known"),
       {TDbxValue::FromDecimal("1.5")}},
      {"SELECT CAST(2 AS MONEY) / 3, CAST(-2 AS MONEY) / 3, CAST(1 AS MONEY) / CAST(18.4172 AS MONEY),"
       " CAST(18.4172 AS MONEY) * CAST(1.1562 AS MONEY)",
       "0.6666|-0.6666|0.0542|21.2940"},
      {"SELECT CAST(100 AS MONEY) / CAST(339 AS MONEY) * CAST(10000 AS MONEY), Amount / 3 FROM Money WHERE Id = 2",
       "2949.0000|0.8333"},

      // The other translated constructs.
      {"SELECT COUNT(*) FROM dbo.Person WITH (NOLOCK) WHERE Id > 1", "3"},
      {"SELECT COUNT(*) FROM Person (NOLOCK)", "4"},
      {"SELECT COUNT(*) FROM Person WITH (UPDLOCK, ROWLOCK) WHERE Id = 1", "1"},
      {"SET NOCOUNT ON", ""},
      {"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", ""},
      {"SELECT @@trancount, @@lock_timeout", "0|-1"},
      {"SELECT ISNULL(Zip, 'none'), ISNULL(Id, 0) FROM Person WHERE Id = 1", "none|1"},
      {"SELECT COUNT(*) FROM Person WHERE ISNULL(LastName, '') = 'BERG'", "1"},
      {"SELECT Id FROM Person WHERE Id=2ORDER BY Id", "2"},
      {"SELECT 'Name' = FirstName + ' ' + LastName, [Key] = Id FROM Person WHERE Id = 1 UNION ALL"
       " SELECT Short = LastName, Id FROM Person WHERE Id = 2",
       "Anna Berg|1;Ek|2"},
      {"DELETE Money WHERE Id = 99", ""},
      {"BEGIN TRANSACTION", ""},
      {"SELECT @@trancount", "1"},
      {"COMMIT TRANSACTION", ""},

      // Refused by name.
      {"EXEC GetNextNumber 1", Refused("EXEC")},
      {"DBCC INPUTBUFFER (52)", Refused("DBCC")},
      {"DECLARE @x INT", Refused("DECLARE")},
      {"IF 1=1 SELECT 1", Refused("IF")},
      {"SELECT @x", Refused("local variable @x")},
      {"SELECT @@VERSION", Refused("@@VERSION")},
      {"SELECT * FROM master..sysprocesses", Refused("cross-database name master..sysprocesses")},
      {"SELECT * INTO #t FROM Person", Refused("temporary table #t")},
      {"SELECT N'x'", Refused("N'' literal")},
      {"DELETE Person FROM Person INNER JOIN Money ON Person.Id = Money.Id",
       Refused("DELETE with a second FROM")},
      {"SELECT * FROM Person OPTION (FAST 1)", Refused("OPTION")},
      {"SELECT TOP 10 PERCENT * FROM Person", Refused("TOP 10 PERCENT")},
      {"SELECT TOP 1 WITH TIES * FROM Person ORDER BY Id", Refused("TOP 1 WITH")},
      {"SELECT * FROM Person WITH (INDEX(IX))", Refused("table hint INDEX")},
      {"SELECT CHARINDEX('a', LastName) FROM Person", Refused("CHARINDEX()")},
      {"SELECT Id & 1 FROM Person", Refused("bitwise operator &")},
  };
  for (const TConstruct& c : cases) {
    SCOPED_TRACE(c.Sql);
    const std::string& expected = c.Expected;
    try {
      const std::string rows = RowsText(Run(c.Sql, c.Params));
      if (expected.rfind("error: ", 0) == 0)
        ADD_FAILURE() << "accepted, giving \"" << rows << "\"";
      else
        EXPECT_EQ(rows, expected);
    } catch (const TDbxError& e) {
      if (expected.rfind("error: ", 0) != 0) {
        ADD_FAILURE() << "failed: " << e.what();
        continue;
      }
      EXPECT_NE(std::string(e.what()).find(expected.substr(7)), std::string::npos) << e.what();
      if (c.SqlState != nullptr) {
        EXPECT_EQ(e.SQLState(), c.SqlState) << e.what();
      }
      if (c.Native != 0) {
        EXPECT_EQ(e.NativeError(), c.Native) << e.what();
      }
    }
  }
}

// A unique key holds texts as the server compares them: "a" and "a " are
// one key, whatever their case.
TEST_F(EmbeddedConstructsTest, UniqueKeyRefusesATextThatDiffersOnlyInTrailingBlanks) {
  Run("CREATE TABLE Code (Code VARCHAR(10) COLLATE NOCASE NOT NULL PRIMARY KEY)");
  const auto insert = Engine->Prepare("INSERT INTO Code VALUES (?)");
  insert->Execute({TDbxValue::FromText("a")});
  for (const char* duplicate : {"a ", "A", "A   "}) {
    SCOPED_TRACE(duplicate);
    try {
      insert->Execute({TDbxValue::FromText(duplicate)});
      ADD_FAILURE() << "accepted";
    } catch (const TDbxError& e) {
      EXPECT_EQ(e.SQLState(), "23000") << e.what();
    }
  }
  insert->Execute({TDbxValue::FromText("a!")});
  EXPECT_EQ(RowsText(Run("SELECT '[' + Code + ']' FROM Code ORDER BY Code")), "[a];[a!]");
}

// A lookup by an indexed text column, by literal or parameter, still uses
// the index.
TEST_F(EmbeddedConstructsTest, LookupByAnIndexedTextUsesTheIndex) {
  for (const char* sql : {"EXPLAIN QUERY PLAN SELECT Id FROM Tag WHERE Name = 'Berg'",
                          "EXPLAIN QUERY PLAN SELECT Id FROM Tag WHERE Name = ?"}) {
    SCOPED_TRACE(sql);
    const std::vector<TDbxValue> params =
        std::string(sql).back() == '?' ? std::vector<TDbxValue>{TDbxValue::FromText("Berg ")} : std::vector<TDbxValue>{};
    const std::string plan = RowsText(Run(sql, params));
    EXPECT_NE(plan.find("USING INDEX TagName (Name=?)"), std::string::npos) << plan;
  }
}

// The file stays a plain SQLite database: a program without the engine's
// comparison reads and queries its tables. There trailing blanks count, and
// an index orders texts that differ only in them as the engine does, so a
// lookup of such a text reads the table itself (NOT INDEXED).
TEST_F(EmbeddedConstructsTest, PlainSqliteReadsAndQueriesTheFile) {
  Engine.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(Folder.File("hotel.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string rows;
  const auto collect = [](void* out, int n, char** values, char**) {
    auto& text = *static_cast<std::string*>(out);
    for (int i = 0; i < n; ++i) text += std::string(i > 0 ? "|" : (text.empty() ? "" : ";")) + (values[i] ? values[i] : "NULL");
    return 0;
  };
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, "SELECT Id, Code FROM Tag NOT INDEXED WHERE Name = 'Berg  ' OR Name = 'ek' ORDER BY Id", collect,
                         &rows, &error),
            SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  EXPECT_EQ(rows, "1|ab;3|NULL");
}

}  // namespace
}  // namespace mirvano
