// The personnel entities on the scripted server: the exact select parts and
// condition lines, the parameters that carry what a caller gives, and the
// statements the embedded engine refuses.
#include "entities/PersonnelFX.h"

#include <gtest/gtest.h>

#include "data/ScriptedStates_testutil.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// Runs against the scripted server; Lines copies a string list so a whole select part or set of
// condition lines compares in one expectation.
class PersonnelFXTest : public testing::TScriptedStatesTest {
 protected:
  static std::vector<String> Lines(TStringListFX& AList) {
    std::vector<String> out;
    for (int i = 0; i < AList.Count(); ++i) out.push_back(AList[i]);
    return out;
  }
  TUnitsRunning Units;
};

TEST_F(PersonnelFXTest, LoginSelectWritesHotelAndTypeLinesOnlyWhenAsked) {
  TPersonnelFX q(nullptr, Writable.get());
  // The expected texts embed the hint as the entity reports it, so they hold whatever its value.
  const String hint = q.GetTableHintSQL();
  q.SelectPersonelForLogin(12, cotMPMS, TPersonelTypeSet{utOrdinary, utSystem});
  EXPECT_EQ(Lines(q.SelectSQL()),
            (std::vector<String>{
                "/*TPersonnelFX.SelectPersonelForLogin*/SELECT Personel.*, Departments.* FROM Personel" + hint,
                "INNER JOIN PersonelDepartmentsXtab" + hint +
                    "ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
                "INNER JOIN Departments" + hint + "ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department"}));
  // Three fixed lines, then the hotel line because the office type is cotMPMS and the type line
  // because the set is not empty; utOrdinary and utSystem map to 1 and 2.
  EXPECT_EQ(Lines(q.WhereSQL()), (std::vector<String>{"AND Isnull(Personel.ActivePerson,1) = 1",
                                                      "AND IsNull(Personel.MarkAsDeleted,0) = 0",
                                                      "AND IsNull(Departments.MarkAsDeleted,0) = 0",
                                                      "AND IsNull(Departments.HotelNumber, 0) = 12",
                                                      "AND UserTypeNumber IN (1,2)"}));
  EXPECT_EQ(q.OrderBySQL(), "ORDER BY Personel.UserIdCode");
  // Another office type and an empty set: neither line; earlier lines go.
  q.SelectPersonelForLogin(12, static_cast<TCentralOfficeType>(0), TPersonelTypeSet{});
  // Three, not five plus three: each select rebuilds the condition lines instead of appending to
  // the previous call's.
  EXPECT_EQ(q.WhereSQL().Count(), 3);
}

TEST_F(PersonnelFXTest, UserNameAndHotelListsTravelAsParameters) {
  TPersonnelFX q(nullptr, Writable.get());
  // Hotel -1 adds no hotel line; the name is bound upper-cased as pPersonnel1, so neither spelling
  // appears in the text.
  q.SelectUserForLogin("o'Neil", -1);
  q.CreateSQL();
  const String sql = q.SQL().Text();
  EXPECT_EQ(sql.find("o'Neil"), String::npos);
  EXPECT_EQ(sql.find("O'NEIL"), String::npos);
  EXPECT_NE(sql.find("LEFT OUTER JOIN Departments"), String::npos);
  EXPECT_EQ(sql.find("Departments.HotelNumber ="), String::npos);
  ASSERT_NE(q.Params().FindParam("pPersonnel1"), nullptr);
  EXPECT_EQ(q.Params().FindParam("pPersonnel1")->AsString(), "O'NEIL");

  TPersonnelFX n(nullptr, Writable.get());
  n.SelectUserForLogin(5, -1);  // the integer hotel -1 is required as given
  // Index 3 follows the three fixed condition lines; the hotel travels as a parameter while the
  // user number is written as an integer literal.
  EXPECT_EQ(n.WhereSQL()[3], "AND Departments.HotelNumber IN (:pPersonnel1)");
  EXPECT_EQ(n.WhereSQL()[4], "AND Personel.UserIDNumber = 5");
  // Two spaces stand before FROM in this select part.
  EXPECT_NE(n.SelectSQL()[0].find("SELECT Personel.*, Departments.*  FROM Personel"), String::npos);
  // The item "x" is not a number, so the list is refused before any statement is built.
  EXPECT_THROW(n.SelectUserForLogin(5, String("1,x")), EConvertError);
}

TEST_F(PersonnelFXTest, FixedSelectTexts) {
  TPersonnelFX q(nullptr, Writable.get());
  // The whole text is fixed with CRLF line ends, literal NOLOCK hints and the login number written
  // in.
  q.SelectUserForLetter(7);
  EXPECT_EQ(q.SelectSQL().Text(),
            "/*TPersonnelFX.SelectUserForLetter*/\r\nSELECT Personel.*, Titles.* \r\nFROM Personel WITH (NOLOCK) \r\n"
            "  LEFT JOIN Titles WITH (NOLOCK) ON Titles.UserIdNumber = Personel.UserIdNumber \r\n"
            "WHERE Personel.UserIdNumber = 7\r\n");
  q.SelectPersonelByDepartment(String("4,9"), false);
  // The tag line carries the historic class spelling; the list "4,9" gives one parameter per item.
  EXPECT_EQ(q.SelectSQL()[0], "/*TPersonelFX.SelectPersonelByDepartment*/");
  EXPECT_EQ(q.SelectSQL()[4], "  AND d.PK_Department IN (:pPersonnel1,:pPersonnel2)");
  TPersonnelFX d(nullptr, Writable.get());
  d.SelectDefaultUISettingUserId(99, 3);
  // User number 99 appears nowhere; only hotel 3 and type 7 shape the statement.
  EXPECT_NE(d.SelectSQL()[2].find("AND IsNull(HotelNumber, -1) = 3"), String::npos);
  EXPECT_EQ(d.WhereSQL()[0], "AND UserTypeNumber = 7");
}

TEST_F(PersonnelFXTest, HotelsOfAUserBindTheUserAndDropTheLastComma) {
  // Scripts two hotel rows for every statement containing the tag; the default state source sends
  // the static calls to the writable state.
  Server.On("GetHotelNumbersFromUserIDNumber",
            TScriptedServer::Table({{"HotelNumber", ftInteger}}, {{TDbxValue::FromInt(1)}, {TDbxValue::FromInt(4)}}));
  SetDefaultStateSource([this] { return Writable.get(); });
  // Rows 1 and 4 give "1,4" with the trailing comma removed; for a master the result is the same
  // here because the script answers both calls alike.
  EXPECT_EQ(TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(17, false), "1,4");
  EXPECT_EQ(TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(17, true), "1,4");
  std::vector<int64_t> sent;
  for (const auto& call : Server.Calls())
    if (call.Sql.find("GetHotelNumbersFromUserIDNumber") != std::string::npos) {
      EXPECT_NE(call.Sql.find("@UserIdNumber = ?"), std::string::npos) << call.Sql;
      // No space between the parenthesis and INNER JOIN: the test pins the exact concatenation.
      EXPECT_NE(call.Sql.find("P.UserIdNumber = @UserIdNumber)INNER JOIN"), std::string::npos);
      ASSERT_EQ(call.Params.size(), 1u);
      sent.push_back(call.Params[0].AsInt());
    }
  // The user number is bound as 17 for an ordinary call and as 0 for a master.
  EXPECT_EQ(sent, (std::vector<int64_t>{17, 0}));
}

TEST_F(PersonnelFXTest, ExistsUserIDNumberCountsWithAParameter) {
  // A scalar 1 from the count makes the check true; the statement carries the tag ExistsUserIDCode
  // despite the method's name.
  Server.On("ExistsUserIDCode", TScriptedServer::Scalar("", TDbxValue::FromInt(1)));
  EXPECT_TRUE(TPersonnelFX::ExistsUserIDNumber(31));
  const auto& call = Server.Calls().back();
  EXPECT_NE(call.Sql.find("/*TExtSQLQuery.ExistsUserIDCode*/"), std::string::npos);
  EXPECT_NE(call.Sql.find("WHERE UserIDNumber = ?"), std::string::npos);
  ASSERT_EQ(call.Params.size(), 1u);
  EXPECT_EQ(call.Params[0].AsInt(), 31);
}

}  // namespace
}  // namespace mirvano
