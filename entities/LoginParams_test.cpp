// The login command line and the remembered login.
#include "entities/LoginParams.h"

#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "data/DbAdaptDBX.h"
#include "data/DbUser.h"
#include "entities/PersonelKL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/os/CommandLine.h"
#include "platform/os/ScopedEnv_testutil.h"

namespace mirvano {
namespace {

using testing::TScopedEnv;
using testing::TTempFolder;

// A default state on database "HotelDb", a registry store of the test's own
// and a command line set by the test; the installation's master login is
// KORVAMEK (from the connection file in MIRVANO_HOME).
class LoginParamsTest : public ::testing::Test {
 protected:
  // The connection file is written before the units start, so their startup reads the master login
  // from it. The state source and the registry store are set last, so every TLoginParams call in a
  // test sees this state's database and the test's own store.
  void SetUp() override {
    WriteConnectionFile("[Login]\nMasterUserName=KORVAMEK\nMasterPassword=MUSTO\n");
    StartUnits();
    State = std::make_unique<TMSQLConnection>(nullptr);
    auto* user = new TDbUser(&Users);
    user->Params()->SetValues("Database", "[HotelDb]");
    State->SetDbUser(user);
    SetDefaultStateSource([this] { return static_cast<TXState*>(State.get()); });
    SetRegistryStore(Store);
  }
  void TearDown() override {
    // Undone in reverse order, and the command line is reset to nullopt so the next test does not
    // see this test's parameters.
    SetCommandLineParams(std::nullopt);
    SetRegistryStore(nullptr);
    SetDefaultStateSource(nullptr);
    State.reset();
  }
  // Replaces the whole file: the fixed database section followed by the given login section.
  void WriteConnectionFile(const String& ALogin) {
    std::ofstream(Home.File("UserId.Sys"), std::ios::trunc)
        << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n\n" << ALogin;
  }
  void Remember(const String& ATerminal, const String& APassword, const String& AUser, int ADepartment, int AHotel) {
    TLoginParams::SaveLoginInfo(ATerminal, APassword, AUser, ADepartment, AHotel);
  }
  bool KeyExists(const String& ATerminal) {
    return Store->KeyExists(TRegRoot::CurrentUser, TLoginParams::LastLoginKey(ATerminal));
  }

  TUnitsStopped Stopped;
  // Home is declared before Env, so its path exists when Env sets MIRVANO_HOME. Store starts as a
  // memory store that RememberedLogin may replace before SetUp hands it over.
  TTempFolder Home;
  TScopedEnv Env{"MIRVANO_HOME", Home.Path().c_str()};
  TDbUserCollection Users;
  std::unique_ptr<TMSQLConnection> State;
  std::shared_ptr<TRegistryStore> Store = std::make_shared<TMemoryRegistryStore>();
};

TEST_F(LoginParamsTest, CommandLineOverRememberedLogin) {
  Remember("WS1", "rpw", "anna", 12, 3);
  struct TCase {
    const char* what;
    std::vector<String> params;
    bool result;
    String user, password, terminal;
    int department, hotel, project;
    bool noPicture = false, webupdate = false;
  };
  // Every case runs against the login remembered for WS1. "/Userx:U2" shows the name matched as a
  // prefix and x taken as the separator, leaving ":U2". "-user=u2" shows that sign, case and
  // separator are free. A blank first parameter keeps the switch form but sets the answer false
  // until "/Hotel:5" sets it back. A signless first parameter answers false before anything is
  // read, so every field keeps its cleared value.
  const TCase cases[] = {
      {"no parameters: the remembered login", {}, true, "ANNA", "rpw", "", 12, 3, 0},
      {"user and password, the rest remembered", {"/User:u1", "/Password:pw"}, true, "U1", "pw", "", 12, 3, 0},
      {"terminal upper-cased", {"-Terminal:ws7"}, true, "ANNA", "rpw", "WS7", 12, 3, 0},
      {"x is the separator", {"/Userx:U2"}, true, ":U2", "rpw", "", 12, 3, 0},
      {"empty value keeps the remembered", {"/User:", "/Password:"}, true, "ANNA", "rpw", "", 12, 3, 0},
      {"later switches override", {"/User:u1", "-user=u2"}, true, "U2", "rpw", "", 12, 3, 0},
      {"numbers that are none", {"/Department:x", "/Hotel:7", "/Project:abc"}, true, "ANNA", "rpw", "", -1, 7, 0},
      {"project", {"/PROJECT:42"}, true, "ANNA", "rpw", "", 12, 3, 42},
      {"switches without a value", {"/nopic", "-WEBUPDATE", "/help"}, true, "ANNA", "rpw", "", 12, 3, 0, true, true},
      {"quoted value comes unquoted", {"/Password:\"a b\""}, true, "ANNA", "a b", "", 12, 3, 0},
      {"unknown switch skipped", {"/Bogus:1"}, true, "ANNA", "rpw", "", 12, 3, 0},
      {"last parameter without a sign", {"/User:u1", "plain"}, false, "U1", "rpw", "", 12, 3, 0},
      {"blank first parameter", {" ", "/Hotel:5"}, true, "ANNA", "rpw", "", 12, 5, 0},
      {"first parameter without a sign: not switch form", {"report.txt", "/User:u1"}, false, "", "", "", 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SetCommandLineParams(c.params);
    TLoginInfo info;
    // No parameter touches this field, so its reset to empty shows that the record is cleared on
    // every call, even when the answer is false.
    info.UserFirstName = "stale";
    EXPECT_EQ(TLoginParams::ExtractCommandLineParams("WS1", info), c.result) << c.what;
    EXPECT_EQ(info.UserLogin, c.user) << c.what;
    EXPECT_EQ(info.UserPassword, c.password) << c.what;
    EXPECT_EQ(info.Terminal, c.terminal) << c.what;
    EXPECT_EQ(info.DepartmentId, c.department) << c.what;
    EXPECT_EQ(info.HotelNumber, c.hotel) << c.what;
    EXPECT_EQ(info.ProjectID, c.project) << c.what;
    EXPECT_EQ(info.NoPicture, c.noPicture) << c.what;
    EXPECT_EQ(info.Webupdate, c.webupdate) << c.what;
    EXPECT_EQ(info.UserFirstName, "") << c.what;
  }

  // Nothing remembered for this terminal: -1 for department and hotel.
  SetCommandLineParams(std::vector<String>{"/User:u1"});
  TLoginInfo info;
  // Nothing is remembered for WS9, so the -1 defaults come through and the password stays empty.
  TLoginParams::ExtractCommandLineParams("WS9", info);
  EXPECT_EQ(info.UserPassword, "");
  EXPECT_EQ(info.DepartmentId, -1);
  EXPECT_EQ(info.HotelNumber, -1);

  // Scheduled run: blank is 0, a date and time is read, anything else fails.
  SetCommandLineParams(std::vector<String>{"/RunScheduled:  "});
  // Two blanks trim to nothing, which gives the zero date.
  TLoginParams::ExtractCommandLineParams("WS1", info);
  EXPECT_EQ(info.RunScheduled, 0);
  const TDateTime when = EncodeDate(2026, 12, 16) + EncodeTime(14, 30, 0, 0);
  // DateTimeToStr writes the locale format that StrToDateTime reads. The tolerance of 1e-6 days is
  // under a tenth of a second.
  SetCommandLineParams(std::vector<String>{"/RunScheduled:" + DateTimeToStr(when)});
  TLoginParams::ExtractCommandLineParams("WS1", info);
  EXPECT_NEAR(info.RunScheduled, when, 1e-6);
  SetCommandLineParams(std::vector<String>{"/RunScheduled:tomorrow"});
  // The conversion error passes out of ExtractCommandLineParams uncaught.
  EXPECT_THROW(TLoginParams::ExtractCommandLineParams("WS1", info), EConvertError);
}

TEST_F(LoginParamsTest, NewLoginParameterFormat) {
  // Only the first parameter decides: "file.txt" makes the line non-switch even though a switch
  // follows it.
  const std::pair<std::vector<String>, bool> cases[] = {
      {{}, true}, {{"  "}, true}, {{"/User:u"}, true}, {{"-Hotel:1"}, true}, {{"file.txt", "/User:u"}, false}};
  for (const auto& [params, expected] : cases) {
    SetCommandLineParams(params);
    EXPECT_EQ(TLoginParams::NewLoginParameterFormat(), expected) << (params.empty() ? "" : params[0]);
  }
}

TEST_F(LoginParamsTest, BuildParamListQuotesBlanksAndRefusesQuotesAndControls) {
  EXPECT_EQ(TLoginParams::BuildParamList("U1", "pw", 12, 3, "", 0),
            "/User:U1 /Password:pw /Department:12 /Hotel:3 /Project:0");
  EXPECT_EQ(TLoginParams::BuildParamList("U1", "p w", 12, 3, "WS7", 4),
            "/User:U1 /Password:\"p w\" /Department:12 /Hotel:3 /Project:4 /Terminal:WS7");

  // What it writes reads back as the same values, the blank included: a
  // value cannot add a switch.
  const String line = TLoginParams::BuildParamList("u1", "x /Hotel:99 -User:boss", 12, 3, "ws 7", 4);
  // The password carries text that looks like switches, but quoting keeps it one parameter after
  // SplitCommandLine, so Hotel stays 3. The lower-case user and terminal come back upper-cased
  // because the reading side converts them; BuildParamList does not.
  SetCommandLineParams(SplitCommandLine(line));
  TLoginInfo info;
  TLoginParams::ExtractCommandLineParams("WS1", info);
  EXPECT_EQ(info.UserLogin, "U1");
  EXPECT_EQ(info.UserPassword, "x /Hotel:99 -User:boss");
  EXPECT_EQ(info.HotelNumber, 3);
  EXPECT_EQ(info.Terminal, "WS 7");
  EXPECT_EQ(info.ProjectID, 4);

  const struct {
    String user, password, terminal;
  } refused[] = {{"U1", "se\"cret", ""}, {"U1", "se\ncret", ""}, {"U\"1", "secret", ""}, {"U1", "secret", "ws\t7"}};
  for (const auto& r : refused) {
    try {
      TLoginParams::BuildParamList(r.user, r.password, 1, 1, r.terminal, 0);
      ADD_FAILURE() << "accepted " << r.user << " " << r.terminal;
    } catch (const EMirvanoException& e) {
      EXPECT_NE(e.Message().find("holds a double quote or a control character"), String::npos) << e.Message();
      EXPECT_EQ(e.Message().find("cret"), String::npos) << e.Message();
    }
  }
}

TEST_F(LoginParamsTest, MasterNameIsNeverRemembered) {
  // The store is still empty at each pass, so any key found could only come from this call.
  for (const String name : {"KORVAMEK", "korvamek", " KorvaMek "}) {
    Remember("WS1", "MUSTO", name, 1, 1);
    EXPECT_FALSE(KeyExists("WS1")) << name;
  }
  // A master login remembered before keeps being read; a user is remembered.
  Remember("WS1", "pw", "ANNA", 1, 1);
  EXPECT_TRUE(KeyExists("WS1"));

  // Without a master login in the configuration the name is a user's like
  // any other.
  WriteConnectionFile("[Login]\n");
  PersonelKL::StartUp();  // reads the connection file again
  // A separate terminal keeps this key apart from WS1's, which already exists.
  Remember("WS2", "pw", "KORVAMEK", 1, 1);
  EXPECT_TRUE(KeyExists("WS2"));
}

TEST(LoginParams, OnlyTypedPasswordsAreRemembered) {
  // The check depends only on its arguments, so this test needs no fixture. Only afExecDummy or a
  // card login answers false.
  EXPECT_TRUE(TLoginParams::IsRememberedLogin(afExecBooking, false));
  EXPECT_TRUE(TLoginParams::IsRememberedLogin(afExecNightAudit, false));
  EXPECT_FALSE(TLoginParams::IsRememberedLogin(afExecDummy, false));  // system login
  EXPECT_FALSE(TLoginParams::IsRememberedLogin(afExecCashier, true));  // card login
}

// The remembered login on the memory store and on the file store, which
// only the user can read.
class RememberedLogin : public LoginParamsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // The file store must be chosen before the base SetUp hands Store to SetRegistryStore. Its
    // folder lies two levels below Home, so the mode checks at the end see folders made by the
    // save.
    if (GetParam()) Store = std::make_shared<TFileRegistryStore>(Home.File("reg/sub"));
    LoginParamsTest::SetUp();
  }
};

TEST_P(RememberedLogin, RoundTripPerDatabaseAndTerminal) {
  String password = "keep", user = "keep";
  int department = 7, hotel = 8;
  TLoginParams::GetLastLoginInfo("WS1", password, user, department, hotel);  // no key: unchanged
  EXPECT_EQ(password + user + IntToStr(department) + IntToStr(hotel), "keepkeep78");

#ifndef _WIN32
  const mode_t oldMask = umask(0);  // the modes must not depend on the umask
#endif
  // The password mixes a blank, a semicolon and a non-ASCII letter, to show that protection and
  // storage keep it intact.
  Remember("WS1", "p w;ö", "anna", 12, 3);
#ifndef _WIN32
  umask(oldMask);
#endif
  EXPECT_EQ(TLoginParams::LastLoginKey("WS1"), "Software\\Mirvano\\HotelDb\\WS1");
  TLoginParams::GetLastLoginInfo("WS1", password, user, department, hotel);
  EXPECT_EQ(password, "p w;ö");
  EXPECT_EQ(user, "anna");
  EXPECT_EQ(department, 12);
  EXPECT_EQ(hotel, 3);

  // The terminal that a -Terminal switch set keys the next login.
  SetCommandLineParams(std::vector<String>{"-Terminal:ws7", "/Password:other"});
  TLoginInfo info;
  // The call reads WS1, so the remembered "anna" comes in upper-cased, while the switch moves the
  // terminal to WS7 for the save that follows.
  TLoginParams::ExtractCommandLineParams("WS1", info);
  EXPECT_EQ(info.UserLogin, "ANNA");
  Remember(info.Terminal, info.UserPassword, info.UserLogin, 5, 6);
  TLoginParams::GetLastLoginInfo("WS7", password, user, department, hotel);
  EXPECT_EQ(password + " " + user + " " + IntToStr(department), "other ANNA 5");
  TLoginParams::GetLastLoginInfo("WS1", password, user, department, hotel);
  // WS1 still holds the login as it was saved, in lower case, untouched by the WS7 save.
  EXPECT_EQ(user, "anna");

  // A value of the wrong kind or a missing one reads as -1 or empty.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TLoginParams::LastLoginKey("WS1"), false));
    reg.WriteString("LastHotelNumber", "3");
    reg.DeleteValue("LastPassword");
  }
  // The text stored where an integer is expected makes ReadInteger fail, giving -1. The deleted
  // password reads as empty, and the untouched department still reads 12.
  TLoginParams::GetLastLoginInfo("WS1", password, user, department, hotel);
  EXPECT_EQ(hotel, -1);
  EXPECT_EQ(password, "");
  EXPECT_EQ(department, 12);

#ifndef _WIN32
  if (GetParam()) {
    struct stat st {};
    ASSERT_EQ(stat(Home.File("reg").c_str(), &st), 0);
    // The folder above the store's own, the store folder and the file holding the CurrentUser root
    // are each checked. Masking with 0777 drops the file-type bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(Home.File("reg/sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(Home.File("reg/sub/HKEY_CURRENT_USER.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
#endif
}

// false runs the tests on the memory store, true on the file store, and the lambda names the
// instances Memory and File.
INSTANTIATE_TEST_SUITE_P(Stores, RememberedLogin, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

}  // namespace
}  // namespace mirvano
