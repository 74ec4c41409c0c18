// The personnel entities for real on the embedded engine: the login select by
// name, the search, the lookups of the shared instance, the writes of the
// last ware group and the department lists of a user.
#include <gtest/gtest.h>

#include <algorithm>

#include "entities/EmbeddedEntities_testutil.h"
#include "entities/HotelSetupTX.h"
#include "entities/HotelSetup_testutil.h"
#include "entities/PersonnelFX.h"

namespace mirvano {
namespace {

// Runs each test on the embedded engine's tables as SeedTables leaves them: user 1 active with
// hall 50 and ware group 3, user 2 inactive, user 3 of type 4 without departments, user 4 linked
// only to department 12 of hotel 2.
class EmbeddedPersonnelTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    Tables->Create({"Personel", "PersonelDepartmentsXtab", "Departments"});
    Tables->Seed("Personel",
                 {"UserIDNumber", "UserIDCode", "FirstName", "LastName", "UserTypeNumber", "ActivePerson",
                  "MarkAsDeleted", "FK_HallNumber", "LastWareGroupNumber"},
                 {{1, "anna", "Anna", "Berg", 1, true, false, 50, 3},
                  {2, "bo", "Bo", "Berglund", 1, false, false, Variant::Null(), 4},
                  {3, "night", "Night", "Run", 4, true, false, Variant::Null(), 0},
                  {4, "annika", "Annika", "Dahl", 1, true, false, Variant::Null(), 0}});
    // Department 13 is the only deleted one; 10 and 11 belong to hotel 1, 12 and 13 to hotel 2,
    // and DepartmentNumber is text, as GetDepartmentNumbers reads it.
    Tables->Seed("Departments", {"PK_Department", "DepartmentNumber", "HotelNumber", "MarkAsDeleted"},
                 {{10, "1", 1, false}, {11, "3", 1, false}, {12, "A", 2, false}, {13, "B", 2, true}});
    Tables->Seed("PersonelDepartmentsXtab", {"UserIDNumber", "FK_Department"},
                 {{1, 10}, {1, 11}, {1, 12}, {1, 13}, {4, 12}, {2, 10}});
  }
  // Rewinds with First, so it reads every row however far the query was moved, keeping the order
  // the query returns.
  static std::vector<int> Users(TExtQuery& q) {
    std::vector<int> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("UserIDNumber").AsInteger());
    return out;
  }
};

TEST_F(EmbeddedPersonnelTest, LoginByNameMatchesWhateverTheCase) {
  TPersonnelFX q(nullptr);
  // The code "anna" matches "ANNA" once upper-cased; hotel 2 holds her departments 12 and 13, and
  // the expected single row requires the deleted 13 to add none.
  q.SelectUserForLogin("ANNA", 2);
  q.Open();
  EXPECT_EQ(Users(q), std::vector<int>{1});
  q.Close();
  TPersonnelFX other(nullptr);
  // Hotel -1 leaves the hotel unrestricted, so the empty result comes from ActivePerson alone.
  other.SelectUserForLogin("bo", -1);  // inactive
  other.Open();
  EXPECT_TRUE(other.IsEmpty());
}

TEST_F(EmbeddedPersonnelTest, SearchByPrefixWithoutAsterisksAndByHotel) {
  TPersonnelFX q(nullptr);
  // "*Ann*" becomes the prefix "Ann": Anna and Annika match, while an empty hotel list and empty
  // last name and code restrict nothing.
  q.SelectForSearch("", false, "*Ann*", "", "", "");
  q.Open();
  std::vector<int> found = Users(q);
  // Sorted because the test relies on no row order from the search.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int>{1, 4}));
  q.Close();
  TPersonnelFX h(nullptr);
  // Hotel 1 reaches users 1 and 2 through departments 10 and 11; the expectation of one row per
  // user holds although user 1 has two departments there.
  h.SelectForSearch("1", true, "", "Berg", "", "");
  h.Open();
  found = Users(h);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int>{1, 2}));  // Berg and Berglund, the inactive one too
}

TEST_F(EmbeddedPersonnelTest, StaticLookupsAndWrites) {
  // User 3 is the only seeded user of the night type; no seeded user has the day type, hence -1.
  EXPECT_EQ(TPersonnelFX::UserIdNumberByType(utAutoNight), 3);
  EXPECT_EQ(TPersonnelFX::UserIdNumberByType(utAutoDay), -1);
  EXPECT_EQ(TPersonnelFX::UserIDCodeNumber(4), "annika");
  EXPECT_EQ(TPersonnelFX::UserIDCodeNumber(99), "");
  EXPECT_EQ(TPersonnelFX::GetPersonnelFullname(50), "Anna Berg");
  EXPECT_EQ(TPersonnelFX::GetPersonnelFullname(51), " ");
  // User 2 is inactive, so the existence check ignores ActivePerson.
  EXPECT_TRUE(TPersonnelFX::ExistsUserIDNumber(2));
  EXPECT_FALSE(TPersonnelFX::ExistsUserIDNumber(9));
  // The write on the test state is seen by the next read, 17 replacing the seeded 4; user 1 keeps
  // 3 and unknown user 9 gives -1.
  TPersonnelFX::SetLastWareGroupUsed(State.get(), 2, 17);
  EXPECT_EQ(TPersonnelFX::GetLastWareGroupUsed(2), 17);
  EXPECT_EQ(TPersonnelFX::GetLastWareGroupUsed(1), 3);
  EXPECT_EQ(TPersonnelFX::GetLastWareGroupUsed(9), -1);
}

TEST_F(EmbeddedPersonnelTest, DepartmentsOfAUser) {
  String numbers;
  // User 1's departments "1", "3" and "A" are appended in that order; "B" drops out with deleted
  // department 13.
  EXPECT_TRUE(TPersonelDepartmentsXtabFX::GetDepartmentNumbers(1, numbers));
  EXPECT_EQ(numbers, "13A");  // B is deleted
  String none;
  // User 3 has no links, so the result is false and the string stays untouched.
  EXPECT_FALSE(TPersonelDepartmentsXtabFX::GetDepartmentNumbers(3, none));
  EXPECT_EQ(none, "");
  // The department key comes first, the user second: 12 is linked to user 4, 10 is not.
  EXPECT_TRUE(TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(12, 4));
  EXPECT_FALSE(TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(10, 4));
  // A null connection uses the default state and 0 accepts any department; user 3 has none.
  EXPECT_TRUE(TPersonelDepartmentsXtabFX::Exists(nullptr, 4, 0));
  EXPECT_FALSE(TPersonelDepartmentsXtabFX::Exists(nullptr, 3, 0));
}

// On the settings tables, with the writes of the settings facade.
class EmbeddedReportAutomationUsersTest : public testing::SettingsTablesTest {
 protected:
  // Adds day user 5 of type 3 next to night user 3 of type 4, so both CASE branches have a row to
  // act on.
  void Seed(testing::TDictionaryTables& ATables) override {
    ATables.Seed("Personel", {"UserIDNumber", "UserIDCode", "FirstName", "LastName", "UserTypeNumber"},
                 {{1, "anna", "Anna", "Berg", 1},
                  {2, "bo", "Bo", "Berglund", 1},
                  {3, "night", "Night", "Run", 4},
                  {4, "annika", "Annika", "Dahl", 1},
                  {5, "day", "Day", "Run", 3}});
  }
};

TEST_F(EmbeddedReportAutomationUsersTest, ReportAutomationUsersShowTheConfiguredNames) {
  LogIn(1);
  ASSERT_TRUE(THotelSetupTX::SetSetting(hsReportAutomationUserName1, "Night's run", 0, "", ""));
  ASSERT_TRUE(THotelSetupTX::SetSetting(hsReportAutomationUserName2, "Day run", 0, "", ""));
  TPersonnelFX q(nullptr);
  // Types 1 and 4 give the IN (1,4) line and leave day user 5 out of the result.
  q.SelectForReportAutomationSetup(TPersonelTypeSet{utOrdinary, utAutoNight});
  // Builds the statement text and binds the parameters without opening, so lines and parameters
  // can be checked first.
  q.CreateSQL();
  const String hint = q.GetTableHintSQL();
  std::vector<String> lines;
  for (int i = 0; i < q.SelectSQL().Count(); ++i) lines.push_back(q.SelectSQL()[i]);
  // One header line, three CASE blocks of five lines each for the code and the two names, and the
  // FROM line: 1 + 15 + 1 = 17.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "/*TPersonnelFX.SelectForReportAutomationSetup*/SELECT");
  EXPECT_EQ(lines[1], "'UserIdCode' = CASE");
  EXPECT_EQ(lines[4], "    ELSE UserIdCode");
  EXPECT_EQ(lines[5], "  END,");
  EXPECT_EQ(lines[6], "'FirstName' = CASE");
  EXPECT_EQ(lines[15], "  END, *");
  EXPECT_EQ(lines[16], "FROM Personel" + hint);
  // The type restriction sits in the assembled statement, not in the select part.
  EXPECT_NE(q.SQL().Text().find("UserTypeNumber IN (1,4)"), String::npos);
  // The day user (3) shows the second name, the night user (4) the first;
  // the names travel as parameters, never in the text.
  EXPECT_EQ(lines[2], "    WHEN UserTypeNumber = 3 THEN :pPersonnel1");
  // Each CASE block takes two parameters, day then night, so pPersonnel1 and pPersonnel2 carry
  // setting 2 and setting 1.
  EXPECT_EQ(lines[3], "    WHEN UserTypeNumber = 4 THEN :pPersonnel2");
  EXPECT_EQ(q.Params().FindParam("pPersonnel1")->AsString(), "Day run");
  EXPECT_EQ(q.Params().FindParam("pPersonnel2")->AsString(), "Night's run");
  // pPersonnel6 is the night branch of the third block, the last name column, again with setting
  // 1.
  EXPECT_EQ(q.Params().FindParam("pPersonnel6")->AsString(), "Night's run");
  // The apostrophe of "Night's run" never reaches the text, as the value is only bound.
  EXPECT_EQ(q.SQL().Text().find("run"), String::npos);

  // Run: the ordinary users show their own names, the night user the
  // configured one in all three columns; the day user is not of the types.
  q.Open();
  // Fields 0 to 2 are the three CASE columns; UserIDNumber comes from the trailing asterisk and
  // stays the user's own.
  std::vector<String> rows;
  for (q.First(); !q.Eof(); q.Next())
    rows.push_back(q.Fields(0).AsString() + "|" + q.Fields(1).AsString() + "|" + q.Fields(2).AsString() + "|" +
                   q.FieldByName("UserIDNumber").AsString());
  // Sorted because the select has no ORDER BY.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<String>{"Night's run|Night's run|Night's run|3", "anna|Anna|Berg|1",
                                       "annika|Annika|Dahl|4", "bo|Bo|Berglund|2"}));
}

}  // namespace
}  // namespace mirvano
