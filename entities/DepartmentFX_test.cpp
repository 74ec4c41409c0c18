// The departments entity: the numbering alphabet and validation, and the exact
// statements on the scripted server.
#include "entities/DepartmentFX.h"

#include <gtest/gtest.h>

#include "data/ScriptedStates_testutil.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

TEST(DepartmentNumbers, AlphabetAndPositions) {
  EXPECT_EQ(TDepartmentFX::DepartmentStr(), "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Positions 1, 10 and 35 are the characters 1, A and Z.
  EXPECT_EQ(TDepartmentFX::DepartmentStrList("1,10,35"), "1AZ");
  EXPECT_EQ(TDepartmentFX::DepartmentStrList(""), "");
  // 36 is past the last position, and 0 is before the first.
  EXPECT_THROW(TDepartmentFX::DepartmentStrList("1,36"), ERangeError);
  EXPECT_THROW(TDepartmentFX::DepartmentStrList("0"), ERangeError);
  // "A" is not a number, so it raises a conversion error rather than a range error.
  EXPECT_THROW(TDepartmentFX::DepartmentStrList("1,A"), EConvertError);
}

TEST(DepartmentNumbers, Validate) {
  const struct {
    const char* Value;
    const char* Valid;
    bool Expected;
  } cases[] = {
      {"12", "", false}, {"a", "", false}, {"A", "", true},  {"0", "", false},
      {"Z", "", true},   {"7", "17", true}, {"2", "17", false}, {"\xC3\x85", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TDepartmentFX::Validate(c.Value, c.Valid), c.Expected) << c.Value;
  // An empty value raises instead of answering False.
  EXPECT_THROW(TDepartmentFX::Validate("", ""), ERangeError);
}

TEST(DepartmentNumbers, ValidateStrKeepsTheValidCharactersAndAnswersTheLast) {
  const struct {
    const char* Departments;
    const char* Valid;
    const char* Kept;
    int Result;
  } cases[] = {
      {"1X", "1", "1", 2}, {"X1", "1", "1", 0},  {"a0b", "", "AB", 0}, {"ab0", "", "AB", 1},
      {"", "", "", -1},    {"a", "a1", "A", 0}, {"\xC3\xA5" "1", "", "1", 0},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh copy, because ValidateStr rewrites its argument.
    String departments = c.Departments;
    EXPECT_EQ(TDepartmentFX::ValidateStr(departments, c.Valid), c.Result) << c.Departments;
    EXPECT_EQ(departments, c.Kept) << c.Departments;
  }
}

class DepartmentStatementTest : public testing::TScriptedStatesTest {
 protected:
  void SetUp() override {
    TScriptedStatesTest::SetUp();
    // Every statement on Departments gets an empty one-column table, so opening succeeds and the
    // server records the statement and parameters.
    Server.On("Departments", testing::TScriptedServer::Table({{"PK_Department", ftInteger}}, {}));
  }
  // The statement of the last call that is not a transaction call.
  std::string LastStatement() const { return Server.Calls().back().Sql; }

  TUnitsRunning Units;
};

TEST_F(DepartmentStatementTest, SelectWithHotels) {
  TDepartmentFX d(nullptr, Writable.get());
  // "x" turns into the -1 item of the OR list, and only-active adds the MarkAsDeleted line.
  d.SelectWithHotels("1,x", true);
  d.Open();
  EXPECT_EQ(LastStatement(),
            "SELECT CAST(0 AS BIT) AS Checked, Departments.*, CustomerNumber, Customer.LastName AS HotelName FROM "
            "Departments WITH (NOLOCK) \r\n"
            "  LEFT JOIN Customer WITH (NOLOCK)  ON Departments.HotelNumber = Customer.HotelNumber\r\n"
            "WHERE IsNull(Departments.MarkAsDeleted, 0) = 0\r\n"
            "AND ISNULL(Customer.MarkAsDeleted, 0) = 0\r\n"
            " AND (\r\n"
            "Departments.HotelNumber =1\r\n"
            " OR \r\n"
            "Departments.HotelNumber =-1\r\n"
            ")\r\n"
            "AND (Customer.HotelNumber>0 OR Customer.LocalHotel=1)\r\n"
            "ORDER BY dbo.Departments.DepartmentNumber\r\n");
  d.Close();
  // With "-1", no hotel condition or active condition is added, and the order goes by hotel number
  // first.
  d.SelectWithHotels("-1", false);
  d.Open();
  EXPECT_EQ(LastStatement(),
            "SELECT CAST(0 AS BIT) AS Checked, Departments.*, CustomerNumber, Customer.LastName AS HotelName FROM "
            "Departments WITH (NOLOCK) \r\n"
            "  LEFT JOIN Customer WITH (NOLOCK)  ON Departments.HotelNumber = Customer.HotelNumber\r\n"
            "WHERE (Customer.HotelNumber>0 OR Customer.LocalHotel=1)\r\n"
            "ORDER BY dbo.Departments.HotelNumber,dbo.Departments.DepartmentNumber\r\n");
}

TEST_F(DepartmentStatementTest, BuildersOfTheLoginUsersAndWares) {
  const struct {
    std::function<void(TDepartmentFX&)> Build;
    const char* Expected;
  } cases[] = {
      {[](TDepartmentFX& d) { d.SelectLast(); },
       "SELECT TOP 1 * FROM Departments WITH (NOLOCK) \r\nORDER BY Departments.DepartmentNumber DESC\r\n"},
      {[](TDepartmentFX& d) { d.SelectLoginDepartments(); },
       "/*TDepartmentFX.SelectLoginDepartments*/\r\n"
       "SELECT PK_Department, Name, HotelNumber FROM Departments WITH (NOLOCK) \r\n"
       "WHERE IsNull(Departments.MarkAsDeleted, 0) = 0\r\n"},
      {[](TDepartmentFX& d) { d.SelectUserRelated(40); },
       "SELECT * FROM Departments WITH (NOLOCK) \r\n"
       "INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON Departments.PK_Department = "
       "PersonelDepartmentsXTab.FK_Department\r\n"
       "AND PersonelDepartmentsXTab.UserIDNumber = 40\r\n"},
      {[](TDepartmentFX& d) {
         d.SelectOnlyActive();
         d.SelectWithUserIdNumber(41);
         d.SelectWithWareDepartments(1200);
         d.OrderByDepartmentNumber(true);
       },
       "/*TDepartmentFX.CreateSQL*/ SELECT * FROM dbo.Departments WITH (NOLOCK) \r\n"
       "WHERE IsNull(Departments.MarkAsDeleted, 0) = 0\r\n"
       "AND PK_Department IN (SELECT FK_Department FROM PersonelDepartmentsXtab WITH (NOLOCK) WHERE "
       "UserIdNumber=41)\r\n"
       "AND PK_Department IN (SELECT FK_Department FROM WareDepartmentsXtab WITH (NOLOCK) WHERE Type = 1 AND "
       "WareNumber=1200)\r\n"
       "ORDER BY DepartmentNumber\r\n"},
  };
  for (const auto& c : cases) {
    TDepartmentFX d(nullptr, Writable.get());
    c.Build(d);
    d.Open();
    EXPECT_EQ(LastStatement(), c.Expected);
  }
}

TEST_F(DepartmentStatementTest, HotelListsAreBoundAsIntegerParameters) {
  TDepartmentFX d(nullptr, Writable.get());
  // The hotels go in as integer parameters behind placeholders, never as text spliced into the
  // SQL.
  d.SelectWithChecked("3,4");
  d.Open();
  EXPECT_EQ(LastStatement(),
            "/*TWareGroupsDepartmentsXtabFX.SelectForDepartmentSelect*/SELECT CAST(0 AS Bit) AS Selected, "
            "PK_Department,\r\n"
            "DepartmentNumber, Name, Customer.LastName AS HotelName\r\n"
            "FROM Departments WITH (NOLOCK)\r\n"
            "INNER JOIN Customer WITH (NOLOCK) ON Customer.HotelNumber = Departments.HotelNumber\r\n"
            "  AND ISNULL(Customer.MarkAsDeleted, 0) = 0\r\n"
            "  AND Customer.CustomerTypeNUmber = 7\r\n"
            "WHERE Departments.HotelNumber IN (?,?)\r\n");
  EXPECT_EQ(Server.Calls().back().Params, (std::vector<TDbxValue>{TDbxValue::FromInt(3), TDbxValue::FromInt(4)}));
  d.Close();

  // The hotel restriction joins the conditions; a new one replaces the
  // restriction of the earlier opening instead of adding to it.
  d.SetHotelNumbers("5");
  d.Open();
  // The HotelNumbers line adds its own placeholder, and its value follows the two from
  // SelectWithChecked.
  EXPECT_EQ(Server.Calls().back().Params,
            (std::vector<TDbxValue>{TDbxValue::FromInt(3), TDbxValue::FromInt(4), TDbxValue::FromInt(5)}));
  EXPECT_NE(LastStatement().find("WHERE Departments.HotelNumber IN (?,?)\r\nAND Departments.HotelNumber IN (?)\r\n"),
            std::string::npos);
  d.Close();
  d.SetHotelNumbers("6");
  d.Open();
  // 6 takes the place of 5, and the statement still holds a single extra line.
  EXPECT_EQ(Server.Calls().back().Params,
            (std::vector<TDbxValue>{TDbxValue::FromInt(3), TDbxValue::FromInt(4), TDbxValue::FromInt(6)}));
  EXPECT_NE(LastStatement().find("WHERE Departments.HotelNumber IN (?,?)\r\nAND Departments.HotelNumber IN (?)\r\n"),
            std::string::npos);

  // A list item that is not a number never reaches the statement.
  TDepartmentFX bad(nullptr, Writable.get());
  // SelectWithChecked raises while it builds, whereas HotelNumbers are converted only when the
  // entity opens.
  EXPECT_THROW(bad.SelectWithChecked("1) OR (1=1"), EConvertError);
  bad.SetHotelNumbers("1;DROP TABLE Departments");
  EXPECT_THROW(bad.Open(), EConvertError);
}

TEST_F(DepartmentStatementTest, PlainQueries) {
  // The scripted count answers 1, which makes IsDepartmentInHotel True.
  Server.On("SELECT Count(*)", testing::TScriptedServer::Scalar("", TDbxValue::FromInt(1)));
  EXPECT_TRUE(TDepartmentFX::IsDepartmentInHotel("A", 3));
  EXPECT_EQ(LastStatement(),
            "SELECT Count(*) FROM Departments WITH (NOLOCK)\r\n"
            "WHERE Departmentnumber = ? AND ((HotelNumber = ?) OR (HotelNumber IS NULL))\r\n");
  EXPECT_EQ(Server.Calls().back().Params, (std::vector<TDbxValue>{TDbxValue::FromText("A"), TDbxValue::FromInt(3)}));

  Server.ClearCalls();
  Server.On("PKDepartmentStrList", testing::TScriptedServer::Scalar("PK_Department", TDbxValue::FromInt(8)));
  // Each character is looked up in hotel 3, and each lookup answers 8.
  EXPECT_EQ(TDepartmentFX::PKDepartmentStrList("AB", "3"), "8,8");
  // One statement runs per character, so the second call is the one for B.
  ASSERT_EQ(Server.Calls().size(), 2u);
  EXPECT_EQ(Server.Calls()[1].Sql,
            "/*TExtSQLQuery.PKDepartmentStrList*/ SELECT PK_Department FROM Departments WITH (NOLOCK)\r\n"
            "WHERE DepartmentNumber = ? AND HotelNumber = ?\r\n");
  EXPECT_EQ(Server.Calls()[1].Params, (std::vector<TDbxValue>{TDbxValue::FromText("B"), TDbxValue::FromInt(3)}));
  // The hotel list item "x" is not a number.
  EXPECT_THROW(TDepartmentFX::PKDepartmentStrList("A", "x"), EConvertError);
}

}  // namespace
}  // namespace mirvano
