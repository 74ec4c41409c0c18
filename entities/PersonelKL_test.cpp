// The personnel constants and the master login from the connection file.
#include "entities/PersonelKL.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "data/DbUser.h"
#include "entities/Captions_testutil.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/os/ScopedEnv_testutil.h"

namespace mirvano {
namespace {

using testing::TScopedEnv;
using testing::TTempFolder;

// Both switch tables must hold ten entries, and a name and description at the same index must
// belong together.
TEST(PersonelKL, LoginSwitchesAndUserGroups) {
  ASSERT_EQ(std::size(LoginParamNames), 10u);
  ASSERT_EQ(std::size(LoginParamDescriptions), 10u);
  const struct {
    int index;
    const char* name;
    const char* description;
  } cases[] = {
      {0, "Help", "Shows supported parameters"},
      {2, "Password", "User login password"},
      {5, "Nopic", "Reduce used graphics"},
      {6, "Terminal", "Overrides the actual terminal name"},
      {7, "WebUpdate", "Selector started by webupdate"},
      {9, "Project", "Logged in with a project"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(LoginParamNames[c.index], c.name) << c.index;
    EXPECT_STREQ(LoginParamDescriptions[c.index], c.description) << c.index;
  }
  EXPECT_STREQ(UserGroupNames[ugNone], "<None>");
  EXPECT_STREQ(UserGroupNames[ugKorvamek], "Korvamek");
  EXPECT_STREQ(UserGroupNames[ugUser], "User");
}

// The language scope overrides only caption 13 and lives only while the units start, yet column 13
// keeps "Mobil" afterwards, because captions are loaded once at start-up.
TEST(PersonelKL, StaffGridColumnsAreFilledAtStartUpAndReleasedAtShutDown) {
  TUnitsStopped stopped;
  {
    TLanguageScope language(std::map<String, String>{{"PersonelKL.PersonelGridColumns.13", "Mobil"}});
    StartUnits();
  }
  const struct {
    int index;
    const char* fieldName;
    const char* caption;
    int width;
  } cases[] = {
      {0, "UserIDCode", "User ID", -1},
      {2, "LastName", "Last name", 128},
      {9, "EmploymentDate", "Employmentdate", -1},
      {13, "MobilePhoneNumber", "Mobil", 64},
      {19, "ActivePerson", "Active", 64},
      {23, "WorkDayEnd", "Workday end", -1},
  };
  for (const auto& c : cases) {
    const TColumnProperty& column = PersonelGridColumns[c.index];
    EXPECT_EQ(column.FieldName, c.fieldName) << c.index;
    EXPECT_EQ(column.Caption, c.caption) << c.index;
    EXPECT_EQ(column.Width, c.width) << c.index;
  }
  // Each column gets a field name and a caption; every other property keeps the default from
  // StartUp's reset.
  for (const TColumnProperty& column : PersonelGridColumns) {
    EXPECT_FALSE(column.FieldName.empty());
    EXPECT_FALSE(column.Caption.empty());
    EXPECT_EQ(column.Field, "");
    EXPECT_FALSE(column.LockedWidth);
    EXPECT_FALSE(column.LookUp);
    EXPECT_EQ(column.LookUpForreignKey, "");
    // Only the last name sorts.
    EXPECT_EQ(column.SortOrder, column.FieldName == "LastName" ? sortAscending : sortNone) << column.FieldName;
  }
  // Stopping the units runs ShutDown, which empties the columns' texts.
  StopUnits();
  EXPECT_TRUE(PersonelGridColumns[0].FieldName.empty());
  EXPECT_TRUE(PersonelGridColumns[13].Caption.empty());
}

// Case never matters. A longer or empty name is no match, and a matching name with any other
// password, empty included, gives only mlsUserNameMatch.
TEST(MasterLogin, ComparesNameAndPasswordWithoutRegardToCase) {
  const TMasterLoginSetting setting{"KORVAMEK", "MUSTO"};
  const struct {
    const char* user;
    const char* password;
    TMasterLoginState expected;
  } cases[] = {
      {"KORVAMEK", "MUSTO", mlsFullMatch},
      {"korvamek", "musto", mlsFullMatch},
      {"KorVaMek", "mUsTo", mlsFullMatch},
      {"korvamek", "MUST", mlsUserNameMatch},
      {"korvamek", "MUSTOO", mlsUserNameMatch},
      {"korvamek", "", mlsUserNameMatch},
      {"korvamekk", "MUSTO", mlsNoMatch},
      {"", "MUSTO", mlsNoMatch},
      {"anna", "MUSTO", mlsNoMatch},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MasterLoginCheck(setting, c.user, c.password), c.expected) << c.user << " / " << c.password;

  // Letters beyond ASCII compare without regard to case too.
  const TMasterLoginSetting nordic{"ÖVERSTE", "SKÅL"};
  // Mixed-case input matches upper-case values; one differing letter in the password leaves only
  // the name match.
  EXPECT_EQ(MasterLoginCheck(nordic, "översTe", "skål"), mlsFullMatch);
  EXPECT_EQ(MasterLoginCheck(nordic, "översTe", "skal"), mlsUserNameMatch);
}

// An empty setting and both half-filled ones fail Exists, so nothing matches them.
TEST(MasterLogin, WithoutASettingNothingMatches) {
  for (const TMasterLoginSetting& setting :
       {TMasterLoginSetting{}, TMasterLoginSetting{"KORVAMEK", ""}, TMasterLoginSetting{"", "MUSTO"}}) {
    EXPECT_FALSE(setting.Exists());
    EXPECT_EQ(MasterLoginCheck(setting, "KORVAMEK", "MUSTO"), mlsNoMatch);
    // Even an empty name and password do not match, because Exists is tested before any
    // comparison.
    EXPECT_EQ(MasterLoginCheck(setting, "", ""), mlsNoMatch);
  }
}

TEST(SameSecretText, EqualOnlyWithTheSameLettersAndLength) {
  EXPECT_TRUE(SameSecretText("", ""));
  EXPECT_TRUE(SameSecretText("aBc", "AbC"));
  EXPECT_FALSE(SameSecretText("abc", "abd"));
  EXPECT_FALSE(SameSecretText("abc", ""));
  EXPECT_FALSE(SameSecretText("", "abc"));
  // The four-byte text differs from "abc" only in length plus a zero byte, so length alone must
  // make them unequal.
  EXPECT_FALSE(SameSecretText(String("abc\0", 4), "abc"));
}

// The installation's master login comes from section [Login] of the
// connection file that the search finds (here in MIRVANO_HOME).
class MasterLoginSetting_ : public ::testing::Test {
 protected:
  // Writes the file into the temporary home folder, replacing any earlier one.
  void WriteConnectionFile(const std::string& text) { std::ofstream(Home.File("UserId.Sys")) << text; }
  // Starts the units again: the next use reads the connection file again.
  void Reread() {
    // Stops first when the units run, so StartUnits always begins from stopped units and the cache
    // is dropped.
    if (UnitsStarted()) StopUnits();
    StartUnits();
  }

  TUnitsStopped Stopped;
  TTempFolder Home;
  // Declared after Home because it reads Home's path on construction; it is destroyed before the
  // folder is.
  TScopedEnv Env{"MIRVANO_HOME", Home.Path().c_str()};
};

// The first read fixes the setting; the checks below compare without regard to case.
TEST_F(MasterLoginSetting_, IsReadFromTheConnectionFileOnce) {
  WriteConnectionFile(
      "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n\n[Login]\nMasterUserName=KORVAMEK\n"
      "MasterPassword=MUSTO\n");
  Reread();
  EXPECT_TRUE(MasterLoginSetting().Exists());
  EXPECT_EQ(MasterUserName(), "KORVAMEK");
  EXPECT_EQ(MasterLoginCheck("korvamek", "Musto"), mlsFullMatch);
  EXPECT_EQ(MasterLoginCheck("KORVAMEK", "wrong"), mlsUserNameMatch);
  EXPECT_EQ(MasterLoginCheck("anna", "MUSTO"), mlsNoMatch);
  EXPECT_TRUE(IsMasterUserName("Korvamek"));
  EXPECT_FALSE(IsMasterUserName("Korvame"));

  // Read once: a changed file counts only after the unit starts again.
  WriteConnectionFile("[Login]\nMasterUserName=OTHER\nMasterPassword=SECRET\n");
  // The file now holds other values, but the cached setting is still the first one.
  EXPECT_EQ(MasterLoginCheck("KORVAMEK", "MUSTO"), mlsFullMatch);
  Reread();
  // After the units restart, the new file replaces the cached setting, so the old login no longer
  // matches.
  EXPECT_EQ(MasterLoginCheck("KORVAMEK", "MUSTO"), mlsNoMatch);
  EXPECT_EQ(MasterLoginCheck("other", "secret"), mlsFullMatch);
}

// Each case lacks a file, the section or one key, or has an empty key, and each must leave no
// master login.
TEST_F(MasterLoginSetting_, WithoutTheKeysThereIsNoMasterLogin) {
  const struct {
    const char* what;
    const char* file;  // null: no connection file
  } cases[] = {
      {"no connection file", nullptr},
      {"no [Login] section", "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n"},
      {"no password", "[Login]\nMasterUserName=KORVAMEK\n"},
      {"empty password", "[Login]\nMasterUserName=KORVAMEK\nMasterPassword=\n"},
      {"no name", "[Login]\nMasterPassword=MUSTO\n"},
  };
  for (const auto& c : cases) {
    // Each case starts without a file; removing a file that does not exist has no effect on the
    // test.
    std::remove(Home.File("UserId.Sys").c_str());
    if (c.file != nullptr) WriteConnectionFile(c.file);
    Reread();
    EXPECT_FALSE(MasterLoginSetting().Exists()) << c.what;
    EXPECT_EQ(MasterUserName(), "") << c.what;
    EXPECT_EQ(MasterLoginCheck("KORVAMEK", "MUSTO"), mlsNoMatch) << c.what;
    EXPECT_EQ(MasterLoginCheck("", ""), mlsNoMatch) << c.what;
    EXPECT_FALSE(IsMasterUserName("KORVAMEK")) << c.what;
    // An empty text does not match the empty name of a missing setting.
    EXPECT_FALSE(IsMasterUserName("")) << c.what;
  }
}

// The file lacks DatabaseName but has complete [Login] keys.
TEST_F(MasterLoginSetting_, NoMasterSecretInTheConnectionFileFailure) {
  // The connection file lacks the database: the reader's message shows what
  // it found, never the master login's values.
  WriteConnectionFile("[Database]\nServerName=(embedded)\n\n[Login]\nMasterUserName=KORVAMEK\nMasterPassword=MUSTO\n");
  TDbUserCollection list;
  try {
    // Create must refuse the incomplete file with an Exception whose message shows neither master
    // value.
    TDbUserSys::Create(&list, "", ptNormal);
    // Reached only when Create does not throw.
    ADD_FAILURE() << "an incomplete connection file is refused";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("Required UserId.Sys information is missing"), String::npos) << e.Message();
    EXPECT_EQ(e.Message().find("MUSTO"), String::npos) << e.Message();
    EXPECT_EQ(e.Message().find("KORVAMEK"), String::npos) << e.Message();
  }
  // The same file still yields the master login, since MasterLoginSetting reads only [Login] and
  // needs no database keys.
  Reread();
  EXPECT_EQ(MasterLoginCheck("KORVAMEK", "MUSTO"), mlsFullMatch);
}

}  // namespace
}  // namespace mirvano
