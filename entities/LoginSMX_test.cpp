// The login singleton for real on the embedded engine: staff, departments,
// rights, cards, settings and PersonnelLogInfo made from the dictionary, the
// master login from the connection file, the framework's units and pool
// started on them.
#include "entities/LoginSMX.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "data/DictionaryTables_testutil.h"
#include "data/DbAdaptDBX.h"
#include "data/PoolableState.h"
#include "entities/CardTL.h"
#include "entities/CustomerFX.h"
#include "entities/HotelSMX.h"
#include "entities/HotelSetupTX.h"
#include "entities/LoginSMXCreation.h"
#include "entities/NotificationSMX.h"
#include "entities/PersonelAccessFX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/FileLog.h"
#include "foundation/Win32CL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/EmbeddedEngine.h"
#include "platform/dbx/ScriptedServer_testutil.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Process.h"
#include "platform/registry/Registry.h"
#include "platform/os/ScopedEnv_testutil.h"

namespace mirvano {
namespace {

using testing::TDictionaryTables;
using testing::TScopedEnv;
using testing::TTempFolder;

// Records the login events it hears.
class TEventLog : public TObject, public INotificationSubscriber {
 public:
  MIRVANO_CLASS_NAME(TEventLog)
  TNotificationSet GetNotifications() override { return FNotifications; }
  void SetNotifications(TNotificationSet Value) override { FNotifications = Value; }
  void HandleNotification(TObject*, TNotificationType NotifyEvent, bool&, void*) override {
    Events.push_back(NotifyEvent);
  }
  std::vector<TNotificationType> Events;

 private:
  TNotificationSet FNotifications;
};

// Keeps every trace as text: method names, lines, parameter names and values.
class TTextSink : public TLogSink {
 public:
  MIRVANO_CLASS_NAME(TTextSink)
  void Post(TLogEntryType, int, std::unique_ptr<TLogMessage> Message) override {
    if (auto* lines = dynamic_cast<TStringListLog*>(Message.get())) Text += lines->StringList.Text();
    if (auto* params = dynamic_cast<TParameterList*>(Message.get())) {
      Text += params->Text + "\n";
      for (const String& name : params->ParamNameArray) Text += name + ";";
      for (const TVarRec& value : params->ConstArray) Text += value.AsText() + ";";
      Text += "\n";
    }
  }
  String Text;
};

class LoginTest : public ::testing::Test {
 protected:
  static constexpr const char* kConnection = "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
  static constexpr const char* kMasterLogin = "\n[Login]\nMasterUserName=KORVAMEK\nMasterPassword=MUSTO\n";

  void SetUp() override {
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    {
      TDictionaryTables tables(Folder.File("hotel.db"));
      tables.Create({"HotelSetup", "HotelSetupValue", "HotelSetupValueXTab", "HotelSetupLog",
                     "HotelSetup_DefaultValues", "LogMirvano", "System", "Personel", "PersonelDepartmentsXtab",
                     "Departments", "PersonelAccess", "Customer", "Card", "CardType", "CardTypeXTab",
                     "PersonnelCardXTab", "PersonnelLogInfo", "Terminals", "CashBox", "CashBoxPersonelXTab",
                     "ProjectCodes"});
      Seed(tables);
    }
    WriteConnectionFile(true);
    SetRegistryStore(Registry);
    SetCommandLineParams(std::vector<std::string>{});
    StartUnits();
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    GetNotificationSMX()->Add(&Events, TNotificationSet{ntLogin, ntLogout, ntUserChange, ntLoginFailed});
  }
  void TearDown() override {
    LogSink = nullptr;
    StopUnits();
    SetCommandLineParams(std::nullopt);
    SetRegistryStore(nullptr);
  }

  static void Seed(TDictionaryTables& T) {
    T.Seed("System", {"Number", "SYSTEMDATE"}, {{1, "20240301"}});
    T.Seed("HotelSetup", {"HotelSetUpNumber", "SEARCHKEY", "KeyValue"},
           {{1, "DefaultPasswordExpireAfter", "90"}, {2, "MinimumPasswordLength", "4"}});
    T.Seed("Customer", {"CustomerNumber", "HotelNumber", "LASTNAME"}, {{100, 1, "Hotel One"}, {200, 2, "Hotel Two"}});
    T.Seed("Departments", {"PK_Department", "DepartmentNumber", "HotelNumber", "Name", "MarkAsDeleted", "Autocharge"},
           {{10, "1", 1, "Reception", false, true}, {11, "2", 1, "Bar", false, false}, {20, "1", 2, "Front", false, true}});
    // The system date is 2024-03-01; 45000 is 2023-03-15 (expired after 90
    // days), 45340 is 2024-02-18 (not expired).
    T.Seed("Personel",
           {"UserIDNumber", "UserIDCode", "PASSWD", "FirstName", "LastName", "UserTypeNumber", "UserGroup",
            "ActivePerson", "MarkAsDeleted", "DateOfPassword", "PasswordExpireAfter", "LanguageIDPrefered",
            "EnableTimeRegistration"},
           {{1, "anna", "Secret1", "Anna", "Berg", 1, 4, 1, 0, 45340, 0, 2, true},
            {2, "bo", "it's", "Bo", "Ek", 1, 4, 1, 0, 45340, 0, 0, false},
            {3, "old", "Old1", "Olle", "Gran", 1, 4, 1, 0, 45000, 0, 0, false},
            {4, "night", "Night1", "Night", "Run", 4, 4, 1, 0, 45000, 0, 0, false},
            {5, "noright", "NoR1", "Nils", "Ro", 1, 4, 1, 0, 45340, 0, 0, false},
            {6, "dup1", "Same1", "D", "One", 1, 4, 1, 0, 45340, 0, 0, false},
            {7, "dup2", "Same1", "D", "Two", 1, 4, 1, 0, 45340, 0, 0, false},
            {8, "sys", "Sys1", "Sys", "Tem", 2, 4, 1, 0, 45000, 0, 0, false},
            {9, "carl", "Card1", "Carl", "Kort", 1, 4, 1, 0, 45340, 0, 0, false}});
    T.Seed("PersonelDepartmentsXtab", {"UserIDNumber", "FK_Department"},
           {{1, 10}, {1, 20}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 11}, {7, 11}, {8, 10}, {9, 10}});
    // Area ppSelector, function afExecCashier: no access (2) for noright.
    T.Seed("PersonelAccess", {"UserIdNumber", "AreaNumber", "AreaFunctionNumber", "Access"},
           {{5, static_cast<int>(ppSelector), static_cast<int>(afExecCashier), 2}});
    T.Seed("Card", {"PK_Card", "CardString", "LogNumber"}, {{30, "CARD-9", 1}});
    T.Seed("CardType", {"PK_CardType", "Type", "Enabled", "Name"}, {{1, static_cast<int>(ctLogin), true, "Login"}});
    T.Seed("CardTypeXTab", {"FK_Card", "FK_CardType"}, {{30, 1}});
    T.Seed("PersonnelCardXTab", {"UserIDNumber", "FK_Card", "LogNumberCreate"}, {{9, 30, 1}});
    // Cash boxes: WS1 has box 41, WS2 a deleted one; anna has box 42 in
    // department 10 and boxes 42 and 43 in department 11.
    T.Seed("CashBox", {"PK_CashBox", "Name", "FK_Department", "MarkAsDeleted"},
           {{41, "Desk one", 10, Variant::Null()}, {42, "Bar box", 10, Variant::Null()},
            {43, "Bar two", 11, Variant::Null()}, {44, "Old", 10, 45000}, {45, "Bar three", 11, Variant::Null()}});
    T.Seed("Terminals", {"TerminalNumber", "Name", "FK_CashBox"}, {{1, "WS1", 41}, {2, "WS2", 44}});
    T.Seed("CashBoxPersonelXTab", {"FK_CashBox", "FK_Personel"}, {{42, 1}, {43, 1}, {45, 1}});
    T.Seed("ProjectCodes", {"PK_ProjectCode", "Name", "Number", "Color"}, {{5, "Spring", "P5", 255}});
  }

  void WriteConnectionFile(bool AWithMasterLogin) {
    std::ofstream(Folder.File("UserId.Sys")) << kConnection << (AWithMasterLogin ? kMasterLogin : "");
    if (UnitsStarted()) PersonelKL::StartUp();  // the master login is read again on next use
  }

  // Runs a statement on a named state of the test's own, committed.
  void Exec(const String& ASQL) {
    TXState* state = TXState::Get("LoginTest.Exec");
    {
      TExtSQLQuery q(nullptr, state);
      q.SQL().Add(ASQL);
      q.ExecSQL();
    }
    TXState::Drop(state, true);
  }
  // The first column of the first row of ASQL, on the default state.
  int Number(const String& ASQL) {
    TExtSQLQuery q(nullptr, TXState::GetDefaultState());
    q.SQL().Add(ASQL);
    q.Open();
    return q.Fields(0).AsInteger();
  }

  TLoginSMX& L() { return *GetLoginSMX(); }
  // The remembered login of the singleton's terminal: user, department.
  std::pair<String, int> Remembered() {
    String password;
    String user;
    int department = -1;
    int hotel = -1;
    TLoginSMX::GetLastLoginInfo(password, user, department, hotel);
    return {user, department};
  }

  TUnitsStopped Stopped;
  TTempFolder Folder;
  TScopedEnv Env{"MIRVANO_HOME", Folder.Path().c_str()};
  TEventLog Events;
  std::shared_ptr<TRegistryStore> Registry = std::make_shared<TMemoryRegistryStore>();
};

TEST_F(LoginTest, GuardedGettersRaiseWhileLoggedOut) {
  TLoginSMX& l = L();
  ASSERT_EQ(l.LoginState(), lsNotLoggedIn);
  // The logout left no cash desk: its name is empty without the login test.
  EXPECT_EQ(l.CashDeskName(), "");
  // With a cash desk, the name is guarded like the rest.
  l.UpdateCashDeskId(41);
  const struct {
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {[&] { l.UserIDNumber(); }, "TLoginSMX.GetUserIDNumber: Trying to read UserID number while not logged in."},
      {[&] { l.UserName(); }, "TLoginSMX.GetUserName: Trying to read username while not logged in."},
      {[&] { l.CashDesk(); }, "TLoginSMX.GetCashDesk: Trying to read CashDesk number while not logged in."},
      {[&] { l.CashDeskName(); }, "TLoginSMX.GetCashDeskName: Trying to read CashDesk name while not logged in."},
      {[&] { l.Password(); }, "TLoginSMX.GetPassword: Trying to read user password while not logged in."},
      {[&] { l.UserGroup(); }, "TLoginSMX.GetUserGroup: Trying to read user group while not logged in."},
      {[&] { l.UserType(); }, "Trying to read user type while not logged in."},
      {[&] { l.Firstname(); }, "Trying to read user firstname while not logged in."},
      {[&] { l.Lastname(); }, "TLoginSMX.GetLastName: Trying to read user lastname while not logged in."},
      {[&] { l.FullName(); }, "Trying to read user fullname while not logged in."},
      {[&] { l.DepartmentName(); }, "Trying to read department name while not logged in."},
      {[&] { l.PK_Department(); }, "TLoginSMX.GetPK_Department: Trying to read PK_Department while not logged in."},
      {[&] { l.HotelNumber(); }, "Trying to read hotel number while not logged in."},
      {[&] { l.HotelCustomerNumber(); }, "Trying to read hotel customer number while not logged in."},
      {[&] { l.HotelName(); }, "Trying to read hotel name while not logged in."},
      {[&] { l.Expires(); }, "Trying to read password expiry date while not logged in."},
      {[&] { l.ExpiresIn(); }, "Trying to read password expiry in days while not logged in."},
      {[&] { l.PreferredLanguageID(); },
       "TLoginSMX.GetPreferredLanguageID: Trying to read PreferredLanguageID while not logged in."},
      {[&] { l.Area(); }, "TLoginSMX.GetArea: Trying to read Area while not logged in."},
      {[&] { l.LocalGiftTokenHotelId(); }, "Trying to read LocalGiftTokenHotelId while not logged in."},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "no exception: " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(l.HasAccess(afExecBooking, 0), alNoAccess);
  EXPECT_FALSE(l.CanUserLoginAtHotel(100));
  // The lock is released after each refusal: the logout takes it.
  l.Logout(false);
}

TEST_F(LoginTest, TheSingletonRefusesToBeFreedFromOutside) {
  TLoginSMX* l = GetLoginSMX();
  try {
    l->FreeInstance();
    ADD_FAILURE() << "freed";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TLoginSMX: Don't Free the TLoginSMX Singleton. It'll be Freed automatically!");
  }
  EXPECT_EQ(GetLoginSMX(), l);
  EXPECT_FALSE(l->Terminal().empty());
  LoginSMXCreationBlocked = true;
  StopUnits();  // frees the singleton
  StartUnits();
  LoginSMXCreationBlocked = true;
  EXPECT_EQ(GetLoginSMX(), nullptr);
  LoginSMXCreationBlocked = false;
  EXPECT_NE(GetLoginSMX(), nullptr);
}

TEST_F(LoginTest, AnOrdinaryLoginTakesOverTheUserAndItsDepartment) {
  EXPECT_EQ(L().Login(afExecBooking, "ANNA", "secret1", 20, -1, 0, false), erNone);
  TLoginSMX& l = L();
  EXPECT_EQ(l.LoginState(), lsLoggedIn);
  EXPECT_EQ(l.UserIDNumber(), 1);
  EXPECT_EQ(l.UserName(), "anna");
  EXPECT_EQ(l.FullName(), "Anna Berg");
  EXPECT_EQ(l.PK_Department(), 20);
  EXPECT_EQ(l.DepartmentName(), "Front");
  EXPECT_EQ(l.HotelNumber(), 2);
  EXPECT_EQ(l.HotelCustomerNumber(), 200);
  EXPECT_EQ(l.HotelName(), THotelSMX::HotelName(2, false));
  EXPECT_EQ(l.UserType(), utOrdinary);
  EXPECT_EQ(l.UserGroup(), ugUser);
  EXPECT_EQ(l.PreferredLanguageID(), 2);
  EXPECT_EQ(l.Area(), afExecBooking);
  EXPECT_FALSE(l.IsMasterLogin());
  EXPECT_TRUE(l.EnableTimeRegistration());
  EXPECT_EQ(Events.Events, std::vector<TNotificationType>{ntLogin});
  // The shared rights are the logged-in user's.
  EXPECT_EQ(TPersonelAccessFX::Shared()->UserIDNumber(), 1);
  EXPECT_EQ(l.HasAccess(afExecBooking, 3), alReadWrite);
  // Another user's check loads that user's rights elsewhere.
  EXPECT_EQ(l.CanLogin(afExecCashier, "noright", "NoR1", 10, -1), erNoAccess);
  EXPECT_EQ(TPersonelAccessFX::Shared()->UserIDNumber(), 1);
}

TEST(LoginSMX, ProgramPartToSelectorArea) {
  const std::pair<TProgramPart, TSelectorAreaFunctions> cases[] = {
      {ppMarketing, afExecMarketing},   {ppReception, afExecBooking},     {ppCashier, afExecCashier},
      {ppHotelSetup, afExecHotelSetUp}, {ppManagement, afExecManagement}, {ppReports, afExecReports},
      {ppWebUpdate, afExecNewVersion},  {ppNightAudit, afExecNightAudit}, {ppNightAuditStub, afExecNightAudit},
      {ppSelector, afExecDummy}};
  for (const auto& [part, area] : cases) EXPECT_EQ(TLoginSMX::ProgramPartToSelectorArea(part), area) << part;
}

TEST_F(LoginTest, DepartmentOptionsOfTheLoginDepartment) {
  Exec("UPDATE Departments SET UseQuickLogin = 1, OneClickPosting = 1 WHERE PK_Department = 11");
  TLoginSMX& l = L();
  l.SetDepartmentIDForLogin(11);
  EXPECT_TRUE(l.UseQuickLogin());
  EXPECT_TRUE(l.UseOneClickPosting());
  EXPECT_FALSE(l.UseQuickUserChange());
  l.SetDepartmentIDForLogin(10);
  EXPECT_FALSE(l.UseQuickLogin());
}

TEST_F(LoginTest, EveryRefusal) {
  const struct {
    const char* what;
    TSelectorAreaFunctions module;
    const char* user;
    const char* password;
    int department;
    TLoginError expected;
  } cases[] = {
      {"wrong password", afExecBooking, "anna", "Secret2", 10, erInvalidLogin},
      {"unknown user", afExecBooking, "nobody", "Secret1", 10, erInvalidLogin},
      {"not the user's department", afExecBooking, "anna", "Secret1", 11, erInvalidLogin},
      {"empty user name", afExecBooking, "", "", 10, erInvalidLogin},
      {"expired, right password", afExecBooking, "old", "Old1", 10, erPasswordExpired},
      {"expired, wrong password", afExecBooking, "old", "wrong", 10, erInvalidLogin},
      {"no right to the module", afExecCashier, "noright", "NoR1", 10, erNoAccess},
      {"master name as password", afExecBooking, "anna", "korvamek", 10, erMasterPasswordRequired},
      {"master name as password, unknown user", afExecBooking, "nobody", "Korvamek", 10, erMasterPasswordRequired},
      {"master name, wrong password", afExecBooking, "KORVAMEK", "Secret1", 10, erInvalidLogin},
      {"system login, wrong password", afExecDummy, "anna", "wrong", 10, erInvalidLogin},
      {"system login, unknown user", afExecDummy, "nobody", "Secret1", 10, erInvalidLogin},
      {"system login, unknown department", afExecDummy, "anna", "Secret1", 99, erInvalidLogin},
      {"system login, expired", afExecDummy, "old", "Old1", 10, erPasswordExpired},
  };
  for (const auto& c : cases) {
    Events.Events.clear();
    EXPECT_EQ(L().Login(c.module, c.user, c.password, c.department, -1, 0, false), c.expected) << c.what;
    EXPECT_EQ(L().LoginState(), lsNotLoggedIn) << c.what;
    EXPECT_EQ(Events.Events, std::vector<TNotificationType>{ntLoginFailed}) << c.what;
  }
  // Allowed for comparison: the module with the right, a system user's old
  // password, the system login with the stored password.
  EXPECT_EQ(L().CanLogin(afExecBooking, "noright", "NoR1", 10, -1), erNone);
  EXPECT_EQ(L().CanLogin(afExecBooking, "sys", "SYS1", 10, -1), erNone);
  EXPECT_EQ(L().CanLogin(afExecDummy, "anna", "secret1", 10, 1), erNone);
  EXPECT_EQ(L().CanLogin(afExecDummy, "anna", "secret1", 10, 2), erInvalidLogin);  // department of another hotel
  // A confirmed login is refused whatever the check says.
  EXPECT_EQ(L().Login(afExecBooking, "anna", "Secret1", 10, -1, 0, true), erInvalidLogin);
}

TEST_F(LoginTest, MasterLoginFromTheConnectionFileAndWithoutIt) {
  // No Personel row of that name, any department, no right tested.
  EXPECT_EQ(L().Login(afExecCashier, "korvamek", "Musto", 11, 1, 0, false), erNone);
  TLoginSMX& l = L();
  EXPECT_TRUE(l.IsMasterLogin());
  EXPECT_TRUE(l.IsKorvamekLogin());
  EXPECT_EQ(l.UserGroup(), ugKorvamek);
  EXPECT_EQ(l.UserType(), utSystem);
  EXPECT_EQ(l.PK_Department(), 11);
  EXPECT_EQ(l.DepartmentName(), "Bar");
  EXPECT_EQ(l.HotelNumber(), 1);
  EXPECT_FALSE(l.EnableTimeRegistration());
  // Never remembered, also not under the name of the row it took.
  String password = "x";
  String user = "x";
  int department = 0;
  int hotel = 0;
  TLoginSMX::GetLastLoginInfo(password, user, department, hotel);
  EXPECT_EQ(user + "/" + password, "x/x");
  // A master without a row of its own takes the list's first row, whatever
  // an earlier search left.
  const int first = l.UserIDNumber();
  EXPECT_EQ(first, 1);  // the list's first row (the engine returns the staff in key order)
  l.Logout(false);
  EXPECT_EQ(l.CanLogin(afExecBooking, "dup2", "Same1", 11, -1), erNone);
  EXPECT_EQ(l.Login(afExecBooking, "KORVAMEK", "MUSTO", 10, -1, 0, false), erNone);
  EXPECT_EQ(l.UserIDNumber(), first);
  EXPECT_EQ(l.HotelNumber(), 0);
  l.Logout(false);

  WriteConnectionFile(false);
  EXPECT_EQ(l.Login(afExecCashier, "KORVAMEK", "MUSTO", 10, -1, 0, false), erInvalidLogin);
  EXPECT_EQ(l.CanLogin(afExecDummy, "KORVAMEK", "MUSTO", 10, -1), erInvalidLogin);
}

TEST_F(LoginTest, SystemLoginComparesTheStoredPassword) {
  EXPECT_EQ(L().SystemLogin(utOrdinary, 1), erInvalidLogin);
  EXPECT_EQ(L().SystemLogin(utAutoDay, 1), erUnspecifiedError);
  EXPECT_EQ(L().SystemLogin(utAutoNight, 1), erNone);
  TLoginSMX& l = L();
  EXPECT_EQ(l.UserName(), "night");
  EXPECT_EQ(l.UserType(), utAutoNight);
  EXPECT_EQ(l.PK_Department(), 10);  // the hotel's auto-charge department
  EXPECT_EQ(l.Area(), afExecDummy);
  // The automation user's configured name; the night user's is the first.
  EXPECT_EQ(TLoginSMX::GetSystemInfoText().rfind(
                "Report automation 1 " + FormatDateTime(DateFormatShort, THotelSetupTX::SystemDateGet()) + " kl. ", 0),
            0u)
      << TLoginSMX::GetSystemInfoText();
  // Its password was not typed: nothing remembered.
  EXPECT_EQ(Remembered(), std::make_pair(String(), -1));
  // A changed stored password counts at the next system login.
  l.Logout(false);
  Exec("UPDATE Personel SET PASSWD = 'Night2' WHERE UserIDNumber = 4");
  EXPECT_EQ(l.SystemLogin(utAutoNight, 1), erNone);
  EXPECT_EQ(l.CanLogin(afExecDummy, "night", "Night1", 10, -1), erInvalidLogin);
}

TEST_F(LoginTest, TheListIsReadAgainAtEveryCheck) {
  TLoginSMX& l = L();
  EXPECT_EQ(l.CanLogin(afExecBooking, "anna", "Secret1", 10, -1), erNone);
  Exec("UPDATE Personel SET ActivePerson = 0 WHERE UserIDNumber = 1");
  EXPECT_EQ(l.CanLogin(afExecBooking, "anna", "Secret1", 10, -1), erInvalidLogin);
  EXPECT_EQ(l.CanLogin(afExecDummy, "anna", "Secret1", 10, -1), erInvalidLogin);
}

TEST_F(LoginTest, PasswordsWithQuotesAndFilterShapes) {
  TLoginSMX& l = L();
  EXPECT_EQ(l.Login(afExecBooking, "bo", "it's", 10, -1, 0, false), erNone);
  EXPECT_EQ(l.GetUserNameFromPassword(afExecBooking, "", "it's", 10, -1), "bo");
  EXPECT_EQ(l.GetUserNameFromPassword(afExecBooking, "", "IT'S", 10, -1), "bo");
  // Shaped like a filter condition: matches no row.
  EXPECT_EQ(l.GetUserNameFromPassword(afExecBooking, "", "x' OR 'x'='x", 10, -1), "");
  EXPECT_EQ(l.GetUserNameFromPassword(afExecBooking, "", "*", 10, -1), "");
  EXPECT_EQ(l.CanLogin(afExecBooking, "bo", "x' OR 'x'='x", 10, -1), erInvalidLogin);
  // Two users of the department share the password: nobody.
  EXPECT_EQ(l.GetUserNameFromPassword(afExecBooking, "", "Same1", 11, -1), "");
  EXPECT_EQ(l.GetUserNameFromPassword(afExecBooking, "", "Secret1", 10, -1), "anna");
  // The lookup leaves the logged-in user's row where it was.
  EXPECT_FALSE(l.EnableTimeRegistration());
  l.Logout(false);
  // Logged out, a list of its own (active users of the hotel's departments).
  EXPECT_EQ(l.GetUserNameFromPassword(afExecBooking, "", "NoR1", 10, 1), "noright");
}

TEST_F(LoginTest, LoginByCard) {
  TLoginSMX& l = L();
  EXPECT_EQ(l.LoginViaCard(afExecBooking, "%"), erInvalidLogin);
  EXPECT_EQ(l.LoginViaCard(afExecBooking, ""), erInvalidLogin);
  EXPECT_EQ(l.LoginViaCard(afExecBooking, "CARD-"), erInvalidLogin);
  // Logged out and nothing remembered: department -1 finds no row.
  EXPECT_EQ(l.LoginViaCard(afExecBooking, "CARD-9"), erInvalidLogin);
  ASSERT_EQ(l.Login(afExecBooking, "anna", "Secret1", 10, -1, 0, false), erNone);
  EXPECT_EQ(Remembered(), std::make_pair(String("anna"), 10));
  EXPECT_EQ(l.LoginViaCard(afExecBooking, "CARD-9"), erNone);
  EXPECT_EQ(l.UserName(), "carl");
  EXPECT_EQ(l.PK_Department(), 10);
  // Logged out, the remembered department serves; a card login is not
  // remembered.
  l.Logout(false);
  EXPECT_EQ(l.LoginViaCard(afExecBooking, "CARD-9"), erNone);
  EXPECT_EQ(Remembered(), std::make_pair(String("anna"), 10));
}

TEST_F(LoginTest, ChangeOfUserAndLogout) {
  TLoginSMX& l = L();
  ASSERT_EQ(l.Login(afExecBooking, "anna", "Secret1", 20, -1, 0, false), erNone);
  // This process's row for anna moves to bo with the change of user.
  Exec(Format("INSERT INTO PersonnelLogInfo (pid, spid, FK_UserIdNumber, FK_CashBox, ProgramPart, TerminalName) "
              "VALUES (%d, 1, 1, -1, 12, '%s')",
              {CurrentProcessId(), TWin32CL::GetCompName()}));
  const int annasRows = Number("SELECT COUNT(*) FROM PersonnelLogInfo WHERE FK_UserIdNumber = 1");
  EXPECT_GE(annasRows, 1);
  Events.Events.clear();
  ASSERT_EQ(l.Login(afExecBooking, "bo", "IT'S", 10, -1, 0, false), erNone);
  EXPECT_EQ(Events.Events, std::vector<TNotificationType>{ntUserChange});
  EXPECT_EQ(l.LoginInfo().Old()->UserLogin(), "anna");
  EXPECT_EQ(l.LoginInfo().Old()->DepartmentId(), 20);
  EXPECT_EQ(l.UserName(), "bo");
  EXPECT_EQ(Number("SELECT COUNT(*) FROM PersonnelLogInfo WHERE FK_UserIdNumber = 2"), annasRows);
  EXPECT_EQ(Number("SELECT COUNT(*) FROM PersonnelLogInfo WHERE FK_UserIdNumber = 1"), 0);

  Events.Events.clear();
  l.Logout(true);
  EXPECT_EQ(l.LoginState(), lsLoggedIn);
  EXPECT_EQ(l.UserIDNumber(), -1);
  EXPECT_EQ(l.ExpiresIn(), 999);
  EXPECT_EQ(l.PreferredLanguageID(), 9);
  l.Logout(false);
  EXPECT_EQ(l.LoginState(), lsNotLoggedIn);
  l.Logout(false);
  EXPECT_EQ(Events.Events, (std::vector<TNotificationType>{ntLogout, ntLogout}));
}

TEST_F(LoginTest, ChangePassword) {
  TLoginSMX& l = L();
  ASSERT_EQ(l.Login(afExecBooking, "anna", "Secret1", 10, -1, 0, false), erNone);
  TXState* state = TXState::Get("LoginTest.ChangePassword");
  EXPECT_FALSE(l.ChangePassword(state, "abc"));          // shorter than the setting
  EXPECT_FALSE(l.ChangePassword(state, "abcdefghijk"));  // longer than the column
  EXPECT_FALSE(l.ChangePassword(state, "Korvamek"));     // could never log in
  EXPECT_FALSE(TLoginSMX::ChangePassword(state, 99, "abcd"));
  EXPECT_TRUE(l.ChangePassword(state, "abcdefghij"));
  TXState::Drop(state, true);
  EXPECT_EQ(l.Password(), "abcdefghij");
  EXPECT_EQ(l.ExpiresIn(), 90);
  EXPECT_EQ(l.CanLogin(afExecBooking, "anna", "Secret1", 10, -1), erInvalidLogin);
  EXPECT_EQ(l.CanLogin(afExecBooking, "anna", "ABCDEFGHIJ", 10, -1), erNone);
}

TEST_F(LoginTest, NoPasswordInAnyTrace) {
  TTextSink sink;
  TLogWriter writer;
  sink.Writer = &writer;
  LogSink = &sink;
  L().Login(afExecBooking, "anna", "Secret1", 10, -1, 0, false);
  EXPECT_EQ(writer.UserNumber, 1);  // the sink stamps the logged-in user's number
  L().Login(afExecBooking, "anna", "Secret9", 10, -1, 0, false);
  L().Login(afExecBooking, "old", "Old1", 10, -1, 0, false);
  L().Login(afExecBooking, "KORVAMEK", "MUSTO", 10, -1, 0, false);
  L().SystemLogin(utAutoNight, 1);
  L().LoginViaCard(afExecBooking, "CARD-9");
  LogSink = nullptr;
  EXPECT_NE(sink.Text.find("Login completed"), String::npos);
  EXPECT_NE(sink.Text.find("Login failed"), String::npos);
  EXPECT_NE(sink.Text.find("User changed successfully to:"), String::npos);
  for (const char* secret : {"Secret1", "Secret9", "Old1", "MUSTO", "Night1", "Card1", "CARD-9"})
    EXPECT_EQ(sink.Text.find(secret), String::npos) << secret << " in:\n" << sink.Text;
}

TEST_F(LoginTest, LoginFromTheCommandLine) {
  TLoginSMX& l = L();
  ASSERT_EQ(l.Login(afExecBooking, "bo", "it's", 10, -1, 0, false), erNone);
  l.Logout(false);
  const struct {
    const char* what;
    std::vector<std::string> params;
    TLoginError expected;
    const char* user;  // logged in afterwards; null: nobody
  } cases[] = {
      {"user and password, department remembered", {"/User:anna", "/Password:Secret1"}, erNone, "anna"},
      {"an empty user switch keeps the remembered user", {"/User:", "-password:it's"}, erNone, "bo"},
      {"all switches", {"-user:anna", "/Password:Secret1", "/Department:20", "/Hotel:2", "/Project:5"}, erNone, "anna"},
      {"wrong password", {"/User:anna", "/Password:nope"}, erInvalidLogin, nullptr},
      {"no parameters: confirmed, so refused", {}, erInvalidLogin, nullptr},
      {"not in switch form", {"file.txt", "/User:anna", "/Password:Secret1"}, erUnspecifiedError, nullptr},
  };
  for (const auto& c : cases) {
    Registry = std::make_shared<TMemoryRegistryStore>();
    SetRegistryStore(Registry);
    TLoginSMX::SaveLoginInfo("it's", "bo", 10, -1);
    SetCommandLineParams(c.params);
    Events.Events.clear();
    EXPECT_EQ(l.LoginViaParams(afExecBooking), c.expected) << c.what;
    if (c.user != nullptr) {
      EXPECT_EQ(l.UserName(), c.user) << c.what;
      EXPECT_EQ(Remembered().first, c.user) << c.what;
    } else {
      EXPECT_EQ(l.LoginState(), lsNotLoggedIn) << c.what;
      // Refused logins are not remembered; a command line that is not in
      // switch form attempts none.
      EXPECT_EQ(Remembered().first, "bo") << c.what;
      EXPECT_EQ(Events.Events.size(), c.expected == erUnspecifiedError ? 0u : 1u) << c.what;
    }
    l.Logout(false);
  }
  // The last full case: department, hotel and project taken over.
  SetCommandLineParams(std::vector<std::string>{"-user:anna", "/Password:Secret1", "/Department:20", "/Hotel:2",
                                                "/Project:5", "-Terminal:ws7", "/Nopic"});
  ASSERT_EQ(l.LoginViaParams(afExecBooking), erNone);
  EXPECT_EQ(l.PK_Department(), 20);
  EXPECT_EQ(l.HotelNumber(), 2);
  EXPECT_EQ(l.LoggedInProjectNumberPK(), 5);
  EXPECT_EQ(l.LoggedInProjectColor(), 255u);
  EXPECT_EQ(l.Terminal(), "WS7");
  EXPECT_TRUE(l.NoPicture());
  // Remembered under the new terminal.
  EXPECT_EQ(Remembered(), std::make_pair(String("anna"), 20));
}

TEST_F(LoginTest, CashBoxOfTheWorkstationOrOfTheUser) {
  TLoginSMX& l = L();
  ASSERT_EQ(l.Login(afExecBooking, "anna", "Secret1", 10, -1, 0, false), erNone);
  EXPECT_EQ(l.GetCashBox(1, "ws1"), 41);
  EXPECT_EQ(l.CashBoxCD()->FieldByName("Name").AsString(), "Desk one");
  // A deleted workstation box, or no workstation: the user's one box of
  // the department.
  EXPECT_EQ(l.GetCashBox(1, "WS2"), 42);
  EXPECT_EQ(l.GetCashBox(1, "WS9"), 42);
  EXPECT_EQ(l.GetCashBox(2, "WS9"), -1);
  l.UpdateCashDeskId(42);
  EXPECT_EQ(l.CashDesk(), 42);
  EXPECT_EQ(l.CashDeskName(), "Bar box");
  // Two boxes in department 11: none.
  ASSERT_EQ(l.Login(afExecBooking, "anna", "Secret1", 20, -1, 0, false), erNone);
  EXPECT_EQ(l.GetCashBox(1, "WS9"), -1);
  l.UpdateCashDeskId(-1);
  EXPECT_EQ(l.CashDeskName(), "");
}

TEST_F(LoginTest, TheSettingsChangeLogTakesTheLoggedInUser) {
  EXPECT_THROW(THotelSetupTX::SetSettingInt(hsMinimumPasswordLength, 5, 0, "", ""), Exception);
  ASSERT_EQ(L().Login(afExecBooking, "anna", "Secret1", 10, -1, 0, false), erNone);
  EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsMinimumPasswordLength, 5, 0, "", ""));
  EXPECT_EQ(Number("SELECT MAX(UserIdNumber) FROM LogMirvano"), 1);
}

// The user's hotels come from a statement the embedded engine refuses (a
// variable): while the test asks, a scripted server is the default state and
// answers the hotels of whichever user is asked for with the rows given.
class TScriptedHotels {
 public:
  TScriptedHotels(std::vector<int> AHotelNumbers) {
    std::vector<std::vector<TDbxValue>> hotels;
    for (int h : AHotelNumbers) hotels.push_back({TDbxValue::FromInt(h)});
    Server.On("Customer", testing::TScriptedServer::Table({{"CustomerNumber", ftInteger}, {"HotelNumber", ftInteger}},
                                                          {{TDbxValue::FromInt(100), TDbxValue::FromInt(1)},
                                                           {TDbxValue::FromInt(200), TDbxValue::FromInt(2)}}));
    // The latest matching rule wins: the hotels' statement also names Customer.
    Server.On("GetHotelNumbersFromUserIDNumber", testing::TScriptedServer::Table({{"HotelNumber", ftInteger}}, hotels));
    State = std::make_unique<TMSQLConnection>(nullptr);
    TStringList params;
    params.SetValues("HostName", Server.HostName());
    State->SetupConnection("ReadOnlyState", &params, true, 0);
    State->SetConnected(true);
    SetDefaultStateSource([this] { return State.get(); });
  }
  ~TScriptedHotels() { PoolableState::StartUp(); }  // the pool's default state again
  int HotelQueries() const {
    int n = 0;
    for (const auto& call : Server.Calls()) n += call.Sql.find("GetHotelNumbersFromUserIDNumber") != std::string::npos;
    return n;
  }

  testing::TScriptedServer Server;
  std::unique_ptr<TMSQLConnection> State;
};

TEST_F(LoginTest, TheHotelListIsTheLoggedInUsersOnly) {
  TLoginSMX& l = L();
  ASSERT_EQ(l.Login(afExecBooking, "anna", "Secret1", 20, -1, 0, false), erNone);
  {
    TScriptedHotels hotels({1, 2});
    EXPECT_TRUE(l.CanUserLoginAtHotel(200));
    EXPECT_TRUE(l.CanUserLoginAtHotel(100));
    EXPECT_FALSE(l.CanUserLoginAtHotel(300));
    EXPECT_EQ(hotels.HotelQueries(), 1);  // read once for the user
  }
  // A change of user reads the new user's hotels.
  ASSERT_EQ(l.Login(afExecBooking, "bo", "it's", 10, -1, 0, false), erNone);
  {
    TScriptedHotels hotels({1});
    EXPECT_FALSE(l.CanUserLoginAtHotel(200));
    EXPECT_TRUE(l.CanUserLoginAtHotel(100));
    EXPECT_EQ(hotels.HotelQueries(), 1);
  }
  // Logged out: no list, no hotel.
  l.Logout(false);
  {
    TScriptedHotels hotels({1, 2});
    EXPECT_FALSE(l.CanUserLoginAtHotel(100));
    EXPECT_EQ(hotels.HotelQueries(), 0);
  }
}

// The login observer on the state pool's events.
TEST_F(LoginTest, ObserverRecordsConnectionsOfAnOrdinaryUserOnly) {
  const String rows = Format("SELECT COUNT(*) FROM PersonnelLogInfo WHERE pid = %d", {CurrentProcessId()});
  // New connections while logged out and while a system user is logged in:
  // nothing written. The states are held, so that each request needs a new
  // connection.
  TXState* first = TXState::Get("LoginTest.First");
  ASSERT_EQ(L().SystemLogin(utAutoNight, 1), erNone);
  TXState* second = TXState::Get("LoginTest.Second");
  EXPECT_EQ(Number(rows), 0);

  ASSERT_EQ(L().Login(afExecBooking, "anna", "Secret1", 10, -1, 0, false), erNone);
  TXState* third = TXState::Get("LoginTest.Third");
  const int spid = third->SPID();
  // One row, for the new state only (not for the state the row is written
  // through).
  EXPECT_EQ(Number(rows), 1);
  EXPECT_EQ(Number(rows + Format(" AND spid = %d AND FK_UserIdNumber = 1 AND ProgramPart = 12", {spid})), 1);
  EXPECT_EQ(Number(rows + " AND TerminalName = '" + TWin32CL::GetCompName() + "'"), 1);
  for (TXState* state : {first, second, third}) TXState::Drop(state, true);
  // A state taken again is no new connection.
  TXState::Drop(TXState::Get("LoginTest.Fourth"), true);
  EXPECT_EQ(Number(rows), 1);

  // Message 42 deletes this process's rows on this computer, whoever is
  // logged in.
  Exec("INSERT INTO PersonnelLogInfo (pid, spid, FK_UserIdNumber, ProgramPart, TerminalName) VALUES (1, 1, 1, 12, 'elsewhere')");
  L().Logout(false);
  GlobalBroadcaster()->Notify(bmStatePoolDestroyed, StateCollection());
  EXPECT_EQ(Number(rows), 0);
  EXPECT_EQ(Number("SELECT COUNT(*) FROM PersonnelLogInfo"), 1);
}

TEST_F(LoginTest, AFailedPersonnelLogInfoWriteIsRolledBackAndPassedOn) {
  ASSERT_EQ(L().Login(afExecBooking, "anna", "Secret1", 10, -1, 0, false), erNone);
  Exec("DROP TABLE PersonnelLogInfo");
  EXPECT_THROW(L().DeletePersonnelLogInfo(CurrentProcessId(), "here"), std::exception);
  EXPECT_THROW(L().CreatePersonnelLogInfo(CurrentProcessId(), 1, "here"), std::exception);
  // The named state was given back without a transaction left open.
  TXState* state = TXState::Get(PersonnelLogInfoStateName, nullptr, false, true);
  EXPECT_FALSE(state->InTransaction());
  TXState::Drop(state, false, false);
}

}  // namespace
}  // namespace mirvano
