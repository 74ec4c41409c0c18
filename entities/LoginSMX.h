// The login singleton: the one object per process that knows who is logged
// in. It checks a user name and password against the staff table, enforces
// the module right and the password expiry, logs a user in (by password, by
// login card, as a system user), logs out, changes the password, and answers
// the rest of the system's questions about the current user, department,
// hotel, cash desk and project.
//
// Every getter of a user attribute takes the singleton's lock and raises
// while nobody is logged in. The writers (CanLogin, Login, ChangePassword,
// ...) take no lock: the singleton is driven by the one thread that does the
// login.
//
// Passwords: compared with the stored ones (column PASSWD) and with the
// master login without regard to case and in constant time (SameSecretText);
// never put into a statement, a filter, a trace, a log line or a message. A
// system login (afExecDummy) skips only the rights test: its password is
// compared as every other (the user's stored one, the master password for the
// master name). The password is tested before the expiry is reported, and the
// expiry is judged for the user being tried.
//
// The unit also holds the login observer: on the global broadcaster it keeps
// table PersonnelLogInfo up to date, one row per database connection of an
// ordinary user's process.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "entities/PersonelKL.h"
#include "entities/PersonelTL.h"
#include "foundation/MirvanoBroadcaster.h"
#include "foundation/SystemTL.h"
#include "foundation/UnitController.h"
#include "platform/components/Components.h"
#include "platform/rtl/Classes.h"

namespace mirvano {

class TPersonnelFX;
class TXState;
class TClientDataSet;

// The well-known named state through which every write to PersonnelLogInfo
// runs.
inline constexpr const char* PersonnelLogInfoStateName = "PersonnelLogInfo_SaveToDb";

class TLoginSMX : public TComponent {
 public:
  MIRVANO_CLASS_NAME(TLoginSMX)

  // ---- lifecycle ----
  // The one instance: on the first call creates it, logged out, with the
  // workstation's name as Terminal; every call answers that object.
  static TLoginSMX* NewInstance();
  // Before the unit's shut-down raises Exception "TLoginSMX: Don't Free the
  // TLoginSMX Singleton. It'll be Freed automatically!" and frees nothing.
  // During shut-down frees the singleton and forgets it.
  void FreeInstance();

  // ---- login ----
  // The check alone; changes nothing of the login. Never raises: a failure
  // answers erUnspecifiedError (traced at error level without the password).
  // The personnel list is read again at every check.
  TLoginError CanLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                       int APK_Department, int AHotelNumber);
  // The check, then the user taken over (erNone), with the notifications
  // ntLogin, ntUserChange or ntLoginFailed. With ConfirmLogin the answer is
  // erInvalidLogin whatever the check said. A successful login is
  // remembered for the next start (the password typed), a master login
  // never.
  TLoginError Login(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                    int APK_Department, int AHotelNumber, int AProjectID, bool ConfirmLogin);
  // Logs in the first active user of type AUserType with that user's stored
  // password, in the hotel's default auto-charge department; not remembered.
  // utOrdinary: erInvalidLogin; no such user: erUnspecifiedError.
  TLoginError SystemLogin(TUserType AUserType, int AHotelNumber);
  // Logs in the user of a login card, in the current department and hotel
  // (or the remembered ones, -1 each when none); not remembered. No card, an
  // empty card code or no user: erInvalidLogin.
  TLoginError LoginViaCard(TSelectorAreaFunctions AModule, const String& ALoginCardCode);
  // The login of a program started with switches: the switches (over the
  // remembered login, see TLoginParams) give user, password, department,
  // hotel and project, and Terminal, NoPicture and WebUpdate; the department
  // is also the one of the department options. Without any parameter the
  // login is confirmed and so refused (erInvalidLogin); a first parameter
  // without a switch sign answers erUnspecifiedError without a login. A
  // failure reading the switches passes on after the login attempt.
  TLoginError LoginViaParams(TSelectorAreaFunctions AModule);
  // Resets the user (LoginState lsLoggedIn when isChangingUser, else
  // lsNotLoggedIn) under the lock; sends ntLogout when somebody was logged
  // in. Also forgets the hotel list of CanUserLoginAtHotel.
  void Logout(bool isChangingUser);
  // The login code of the one active user of the department whose stored
  // password is APassword (compared in code, row by row); empty when none or
  // more than one. AModule and AUserIDCode do not change the result.
  String GetUserNameFromPassword(TSelectorAreaFunctions AModule, const String& AUserIDCode,
                                 const String& APassword, int APK_Department, int AHotelNumber);

  // ---- other operations ----
  // alNoAccess while nobody is logged in; else the logged-in user's level
  // for function AFunction of the module's area (rights in the shared
  // access-rights instance; a function without a right is read-write).
  TAccessLevel HasAccess(TSelectorAreaFunctions AArea, int AFunction);
  // Whether the logged-in user may log in at the hotel of that customer
  // number (the user's departments' hotels; every hotel for a master). The
  // list is built on first need and forgotten at every login and logout.
  bool CanUserLoginAtHotel(int AHotelCustomerNumber);
  // Sets PASSWD of user AUserIdNumber to ANewPassword and DateOfPassword to
  // the hotel's system date, on AState. False when the password is shorter
  // than hsMinimumPasswordLength, longer than the column, equal to the master
  // user name (it could never log in), or the user is not found.
  static bool ChangePassword(TXState* AState, int AUserIdNumber, const String& ANewPassword);
  // The same for the logged-in user; on success also the user's password and
  // the new expiry (Expires, ExpiresIn).
  bool ChangePassword(TXState* AState, const String& ANewPassword);
  void SetDepartmentIDForLogin(int aDepartmentID) { FDepartmentIDForLogin = aDepartmentID; }
  void UpdateCashDeskId(int ACashDeskId) { FLoginInfo->SetCashDeskId(ACashDeskId); }
  // The module of a program part: ppMarketing afExecMarketing, ppReception
  // afExecBooking, ppCashier afExecCashier, ppHotelSetup afExecHotelSetUp,
  // ppManagement afExecManagement, ppReports afExecReports, ppWebUpdate
  // afExecNewVersion, both night-audit parts afExecNightAudit, every other
  // part afExecDummy.
  static TSelectorAreaFunctions ProgramPartToSelectorArea(TProgramPart AModule);
  // "<name> <system date> kl. <time>": the name is the report-automation
  // user's configured name for the automation users, else the user name
  // (raises while nobody is logged in).
  static String GetSystemInfoText();

  // The cash desk of the workstation ATerminal when it has an active one;
  // otherwise the user's one cash box of the login department; -1 when the
  // user has none or several. Keeps the query it read for CashBoxCD.
  int GetCashBox(int AUserIdNumber, const String& ATerminal);
  // The cash boxes last read by GetCashBox (read for the logged-in user and
  // Terminal when never read): the workstation's when it has one.
  TClientDataSet* CashBoxCD();

  // ---- the command line and the remembered login (TLoginParams with this
  // singleton's Terminal) ----
  static bool NewLoginParameterFormat();
  static bool ExtractCommandLineParams(TLoginInfo& LoginInfo);
  static String BuildParamList(const String& AUser, const String& APassword, int APK_Department, int AHotelNumber,
                               const String& ATerminal, int AProjectID);
  static void GetLastLoginInfo(String& APassword, String& AUserName, int& APK_Department, int& AHotelNumber);
  static void SaveLoginInfo(const String& APassword, const String& AUserName, int APK_Department,
                            int AHotelNumber);

  // ---- PersonnelLogInfo (through the named state
  // "PersonnelLogInfo_SaveToDb", committed on success, rolled back and
  // passed on on failure) ----
  // One row for the logged-in user (ProgramPart 12); False without writing
  // unless an ordinary user is logged in.
  bool CreatePersonnelLogInfo(int apid, int Aspid, const String& AComputerName);
  // Deletes the rows of the process on the computer; True.
  bool DeletePersonnelLogInfo(int apid, const String& AComputerName);
  // Moves the rows of the process on the computer from the old user to the
  // new one while an ordinary user is logged in; True.
  bool ChangePersonnelLogInfo(int AOldUserIdNumber, int ANewUserIdNumber, int apid, const String& AComputerName);

  // ---- guarded properties: raise while nobody is logged in ----
  int UserIDNumber();
  String UserName();
  int CashDesk();
  // The name of cash box CashDesk in the shared cash-box list; empty when
  // not found or when CashDesk < 0.
  String CashDeskName();
  String Password();
  TUserGroup UserGroup();
  TUserType UserType();
  String Firstname();
  String Lastname();
  String FullName();
  String DepartmentName();
  int PK_Department();
  int HotelNumber();
  int HotelCustomerNumber();
  String HotelName();
  TDateTime Expires();
  int ExpiresIn();
  int PreferredLanguageID();
  TSelectorAreaFunctions Area();
  int LocalGiftTokenHotelId();

  // ---- unguarded properties ----
  TLoginState LoginState() const { return FLoginState; }
  String Terminal() const { return FLoginInfo->Terminal(); }
  void SetTerminal(const String& AValue) { FLoginInfo->SetTerminal(AValue); }
  bool NoPicture() const { return FLoginInfo->NoPicture(); }
  void SetNoPicture(bool AValue) { FLoginInfo->SetNoPicture(AValue); }
  bool WebUpdate() const { return FLoginInfo->Webupdate(); }
  void SetWebUpdate(bool AValue) { FLoginInfo->SetWebupdate(AValue); }
  bool IsMasterLogin() const { return FLoginInfo->IsMasterLogin(); }
  // Logged in with the master login.
  bool IsKorvamekLogin() const { return FLoginState == lsLoggedIn && FLoginInfo->IsMasterLogin(); }
  // The one-character number of the login department; 0 when unknown.
  char32_t DepartmentNumber();
  // The department option of the department chosen for the login; the hotel
  // setting when reading the department fails.
  bool UseQuickLogin();
  bool UseQuickUserChange();
  bool UseForceOperatorUponFunctions();
  bool UseOneClickPosting();
  // The logged-in user's EnableTimeRegistration; False for a master login or
  // while the personnel list is not open.
  bool EnableTimeRegistration();
  std::uint32_t LoggedInProjectColor() const { return FLoggedInProjectColor; }
  void SetLoggedInProjectColor(std::uint32_t AValue) { FLoggedInProjectColor = AValue; }
  int LoggedInProjectNumberPK() const { return FLoggedProjectNumberPK; }
  // Stores the key; when it is not 0 and the shared project-code list has
  // it, its colour becomes LoggedInProjectColor.
  void SetLoggedInProjectNumberPK(int AValue);
  // The login information with its twin (the values before the last change).
  const TLoginInfoClass& LoginInfo() const { return *FLoginInfo; }

  // The logged-in user's number; none while nobody is logged in. Never
  // raises (the settings change log asks it).
  std::optional<int> LoggedInUserIDNumber();

 private:
  TLoginSMX();
  ~TLoginSMX() override;
  TLoginSMX(const TLoginSMX&) = delete;
  TLoginSMX& operator=(const TLoginSMX&) = delete;

  TLoginError DoCanLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                         int APK_Department, int AHotelNumber);
  TLoginError DoLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                      int APK_Department, int AHotelNumber, int AProjectID, bool ConfirmLogin, bool AByCard);
  // The personnel list, read again from the database.
  TPersonnelFX& ReadPersonnel();
  // Whether a password set on ADateOfPassword has expired (per-user
  // APasswordExpireAfter over the hotel setting); never for a master. With
  // AStore Expires and ExpiresIn are set.
  bool PasswordExpired(TDateTime ADateOfPassword, int APasswordExpireAfter, bool AIsMaster, bool AStore);
  // The value of the guarded getters: under the lock, raising AMessage
  // while nobody is logged in.
  template <typename F>
  auto Guarded(const char* AMessage, F AValue) -> decltype(AValue());
  void ResetValues();
  // Moves the personnel list to the logged-in user's row; false when absent.
  bool LocateLoggedInUser();

  TLoginState FLoginState = lsNotLoggedIn;
  std::unique_ptr<TLoginInfoClass> FLoginInfo;
  std::unique_ptr<TPersonnelFX> FPersonnel;
  std::recursive_mutex FCriticalSection;
  int FDepartmentIDForLogin = 0;
  std::uint32_t FLoggedInProjectColor = 0;
  int FLoggedProjectNumberPK = 0;
  std::unique_ptr<TStringList> FHotelList;
};

// The singleton; created, logged out, when there is none and creation is not
// blocked (LoginSMXCreationBlocked). Null only while creation is blocked.
TLoginSMX* GetLoginSMX();

namespace LoginSMX {

// The login observer: message 41 (a new named state) writes a
// PersonnelLogInfo row for it unless the state is the one the rows are
// written through; message 42 (the state pool goes) deletes this process's
// rows on this computer.
class TStateObserver : public TMirvanoObserver {
 public:
  MIRVANO_CLASS_NAME(TStateObserver)
  void Update(int Msg, void* Data) override;
};

class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(0, 0);
  // No singleton; creates the login observer; makes the singleton the
  // settings change log's source of the logged-in user.
  static void Initialization();
  // Frees the observer and the cash-box queries, then the singleton.
  static void Finalization();
};

}  // namespace LoginSMX

}  // namespace mirvano
