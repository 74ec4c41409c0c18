#include "entities/LoginSMX.h"

#include <cmath>

#include "data/DataComponents.h"
#include "data/DataSetCL.h"
#include "data/MirvanoFX.h"
#include "entities/PersonnelLogInfoFX.h"
#include "entities/CardFX.h"
#include "entities/CashBoxFX.h"
#include "entities/CashBoxPersonelXTabFX.h"
#include "entities/CardTL.h"
#include "entities/CentralOfficeSMX.h"
#include "entities/CustomerFX.h"
#include "entities/DepartmentFX.h"
#include "entities/HotelSMX.h"
#include "entities/HotelSetupMX.h"
#include "entities/HotelSetupTX.h"
#include "entities/LoginParams.h"
#include "entities/LoginSMXCreation.h"
#include "entities/NotificationSMX.h"
#include "entities/PersonelAccessFX.h"
#include "entities/PersonnelCardXTabFX.h"
#include "entities/PersonnelFX.h"
#include "entities/ProjectCodesFX.h"
#include "entities/TerminalFX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/FileLog.h"
#include "foundation/Win32CL.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Process.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace {

TLoginSMX* gInstance = nullptr;
bool gFinalizing = false;
LoginSMX::TStateObserver* gLoginObserver = nullptr;
// The cash-box queries of GetCashBox: the workstation's and the user's.
TCashBoxFX* gTerminalCashBox = nullptr;
TCashBoxPersonelXTabFX* gUserCashBox = nullptr;

// The program part that PersonnelLogInfo rows carry (the night audit).
constexpr int kPersonnelLogInfoProgramPart = ppNightAudit;

const TResString kSystemInfoText{"LoginSMX.SystemInfoText", "%0:s %1:s kl. %2:s"};

// Columns of the personnel list (the staff row joined with its department).
constexpr const char* kUserIDCode = "UserIDCode";
constexpr const char* kUserIDNumber = "UserIDNumber";
constexpr const char* kPasswd = "PASSWD";
constexpr const char* kPK_Department = "PK_Department";
constexpr const char* kUserTypeNumber = "UserTypeNumber";

// One row of the personnel list as the check reads it.
struct TPersonnelRow {
  int UserIDNumber = 0;
  int UserTypeNumber = 0;
  TDateTime DateOfPassword = 0;
  int PasswordExpireAfter = 0;
  String Passwd;
};

TPersonnelRow ReadRow(TDataSet& ADataSet) {
  TPersonnelRow row;
  row.UserIDNumber = ADataSet.FieldByName(kUserIDNumber).AsInteger();
  row.UserTypeNumber = ADataSet.FieldByName(kUserTypeNumber).AsInteger();
  row.DateOfPassword = ADataSet.FieldByName("DateOfPassword").AsDateTime();
  row.PasswordExpireAfter = ADataSet.FieldByName("PasswordExpireAfter").AsInteger();
  row.Passwd = ADataSet.FieldByName(kPasswd).AsString();
  return row;
}

bool SameUserName(const String& A, const String& B) { return AnsiUpperCase(A) == AnsiUpperCase(B); }

// The PersonnelLogInfo statements run on the named state of their own,
// committed on success and rolled back (and passed on) on failure.
template <typename F>
void OnPersonnelLogInfoState(F AWork) {
  TXState* state = TXState::Get(PersonnelLogInfoStateName, nullptr, true, true);
  try {
    AWork(state);
  } catch (...) {
    TXState::Drop(state, false, false);
    throw;
  }
  TXState::Drop(state, true, false);
}

}  // namespace

// ---- lifecycle ----------------------------------------------------------------

TLoginSMX::TLoginSMX() : TComponent(nullptr), FLoginInfo(std::make_unique<TLoginInfoClass>(true)) {
  if (FLoginInfo->Terminal().empty()) FLoginInfo->SetTerminal(TWin32CL::GetTerminal(String()));
  Logout(false);
}

TLoginSMX::~TLoginSMX() = default;

TLoginSMX* TLoginSMX::NewInstance() {
  if (gInstance == nullptr) gInstance = new TLoginSMX();
  return gInstance;
}

void TLoginSMX::FreeInstance() {
  if (!gFinalizing)
    throw Exception(Format("%s: Don't Free the %s Singleton. It'll be Freed automatically!",
                           {ClassName(), ClassName()}));
  if (gInstance == this) gInstance = nullptr;
  delete this;
}

TLoginSMX* GetLoginSMX() {
  if (gInstance == nullptr && !LoginSMXCreationBlocked) TLoginSMX::NewInstance();
  return gInstance;
}

// ---- guarded properties ----------------------------------------------------------

template <typename F>
auto TLoginSMX::Guarded(const char* AMessage, F AValue) -> decltype(AValue()) {
  std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
  if (FLoginState != lsLoggedIn) throw Exception(AMessage);
  return AValue();
}

int TLoginSMX::UserIDNumber() {
  return Guarded("TLoginSMX.GetUserIDNumber: Trying to read UserID number while not logged in.",
                 [this] { return FLoginInfo->UserId(); });
}

String TLoginSMX::UserName() {
  return Guarded("TLoginSMX.GetUserName: Trying to read username while not logged in.",
                 [this] { return FLoginInfo->UserLogin(); });
}

int TLoginSMX::CashDesk() {
  return Guarded("TLoginSMX.GetCashDesk: Trying to read CashDesk number while not logged in.",
                 [this] { return FLoginInfo->CashDeskId(); });
}

String TLoginSMX::CashDeskName() {
  // No cash desk (as after every logout): empty, whoever is logged in.
  {
    std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
    if (FLoginInfo->CashDeskId() < 0) return String();
  }
  return Guarded("TLoginSMX.GetCashDeskName: Trying to read CashDesk name while not logged in.", [this] {
    if (FLoginInfo->CashDeskId() < 0) return String();
    const Variant name = TCashBoxFX::Shared()->Client()->Lookup(MirvanoDef->CashBox()->PK_CashBox(),
                                                                 Variant(FLoginInfo->CashDeskId()),
                                                                 MirvanoDef->CashBox()->Name());
    return name.IsNull() ? String() : name.AsString();
  });
}

String TLoginSMX::Password() {
  return Guarded("TLoginSMX.GetPassword: Trying to read user password while not logged in.",
                 [this] { return FLoginInfo->UserPassword(); });
}

TUserGroup TLoginSMX::UserGroup() {
  return Guarded("TLoginSMX.GetUserGroup: Trying to read user group while not logged in.",
                 [this] { return FLoginInfo->UserGroup(); });
}

TUserType TLoginSMX::UserType() {
  return Guarded("Trying to read user type while not logged in.", [this] { return FLoginInfo->UserType(); });
}

String TLoginSMX::Firstname() {
  return Guarded("Trying to read user firstname while not logged in.",
                 [this] { return FLoginInfo->UserFirstName(); });
}

String TLoginSMX::Lastname() {
  return Guarded("TLoginSMX.GetLastName: Trying to read user lastname while not logged in.",
                 [this] { return FLoginInfo->UserLastName(); });
}

String TLoginSMX::FullName() {
  return Guarded("Trying to read user fullname while not logged in.",
                 [this] { return FLoginInfo->UserFirstName() + " " + FLoginInfo->UserLastName(); });
}

String TLoginSMX::DepartmentName() {
  return Guarded("Trying to read department name while not logged in.",
                 [this] { return FLoginInfo->DepartmentName(); });
}

int TLoginSMX::PK_Department() {
  return Guarded("TLoginSMX.GetPK_Department: Trying to read PK_Department while not logged in.",
                 [this] { return FLoginInfo->DepartmentId(); });
}

int TLoginSMX::HotelNumber() {
  return Guarded("Trying to read hotel number while not logged in.", [this] { return FLoginInfo->HotelNumber(); });
}

int TLoginSMX::HotelCustomerNumber() {
  return Guarded("Trying to read hotel customer number while not logged in.",
                 [this] { return FLoginInfo->HotelId(); });
}

String TLoginSMX::HotelName() {
  return Guarded("Trying to read hotel name while not logged in.", [this] { return FLoginInfo->HotelName(); });
}

TDateTime TLoginSMX::Expires() {
  return Guarded("Trying to read password expiry date while not logged in.",
                 [this] { return FLoginInfo->Expires(); });
}

int TLoginSMX::ExpiresIn() {
  return Guarded("Trying to read password expiry in days while not logged in.",
                 [this] { return FLoginInfo->ExpiresIn(); });
}

int TLoginSMX::PreferredLanguageID() {
  return Guarded("TLoginSMX.GetPreferredLanguageID: Trying to read PreferredLanguageID while not logged in.",
                 [this] { return FLoginInfo->PreferredLanguageId(); });
}

TSelectorAreaFunctions TLoginSMX::Area() {
  return Guarded("TLoginSMX.GetArea: Trying to read Area while not logged in.",
                 [this] { return FLoginInfo->Area(); });
}

int TLoginSMX::LocalGiftTokenHotelId() {
  return Guarded("Trying to read LocalGiftTokenHotelId while not logged in.",
                 [this] { return FLoginInfo->LocalGiftTokenHotelId(); });
}

std::optional<int> TLoginSMX::LoggedInUserIDNumber() {
  std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
  if (FLoginState != lsLoggedIn) return std::nullopt;
  return FLoginInfo->UserId();
}

// ---- unguarded properties --------------------------------------------------------

char32_t TLoginSMX::DepartmentNumber() {
  return TDepartmentFX::Shared()->DepartmentNumberById(FLoginInfo->DepartmentId());
}

bool TLoginSMX::UseQuickLogin() {
  try {
    return TDepartmentFX::UseQuickLogin(FDepartmentIDForLogin);
  } catch (const std::exception&) {
    return THotelSetupTX::SettingBool(hsUseQuickLogin, 0, {});
  }
}

bool TLoginSMX::UseQuickUserChange() {
  try {
    return TDepartmentFX::QuickUserChange(FDepartmentIDForLogin);
  } catch (const std::exception&) {
    return THotelSetupTX::SettingBool(hsQuickUserChange, 0, {});
  }
}

bool TLoginSMX::UseForceOperatorUponFunctions() {
  try {
    return TDepartmentFX::ForceUponOperator(FDepartmentIDForLogin);
  } catch (const std::exception&) {
    return THotelSetupTX::SettingBool(hsForceOnCashierID, 0, {});
  }
}

bool TLoginSMX::UseOneClickPosting() {
  try {
    return TDepartmentFX::UseOneClickPosting(FDepartmentIDForLogin);
  } catch (const std::exception&) {
    return THotelSetupTX::SettingBool(hsOneClickPosting, 0, {});
  }
}

bool TLoginSMX::LocateLoggedInUser() {
  if (!FPersonnel || !FPersonnel->HasClient() || !FPersonnel->Client()->Active()) return false;
  return FPersonnel->Client()->Locate(kUserIDNumber, Variant(FLoginInfo->UserId()));
}

bool TLoginSMX::EnableTimeRegistration() {
  if (FLoginInfo->IsMasterLogin()) return false;
  if (!LocateLoggedInUser()) return false;
  return FPersonnel->Client()->FieldByName("EnableTimeRegistration").AsBoolean();
}

void TLoginSMX::SetLoggedInProjectNumberPK(int AValue) {
  FLoggedProjectNumberPK = AValue;
  if (AValue == 0) return;
  TBasicClient* projects = TProjectCodesFX::Shared()->Client();
  const auto* p = MirvanoDef->ProjectCodes();
  if (projects->Locate(p->PK_ProjectCode(), Variant(AValue)))
    FLoggedInProjectColor = static_cast<std::uint32_t>(projects->FieldByName(p->Color()).AsInteger());
}

// ---- the check ----------------------------------------------------------------

TPersonnelFX& TLoginSMX::ReadPersonnel() {
  if (!FPersonnel) {
    FPersonnel = std::make_unique<TPersonnelFX>(nullptr);
    FPersonnel->SelectUserForLogin();
  }
  // Read again at every check: a user deactivated or a password changed
  // since the last check counts at once.
  TBasicClient* client = FPersonnel->Client();
  if (client->Active()) client->Close();
  if (FPersonnel->Active()) FPersonnel->Close();
  client->Open();
  return *FPersonnel;
}

bool TLoginSMX::PasswordExpired(TDateTime ADateOfPassword, int APasswordExpireAfter, bool AIsMaster, bool AStore) {
  if (AIsMaster) return false;
  int days = THotelSetupTX::SettingInt(hsDefaultPasswordExpireAfter, 0);
  if (days <= 0) return false;
  if (APasswordExpireAfter > 0) days = APasswordExpireAfter;
  const TDateTime expiry = ADateOfPassword + days;
  const TDateTime systemDate = THotelSetupTX::SystemDateGet();
  const int daysLeft = static_cast<int>(std::trunc(expiry - systemDate));
  const bool expired = std::floor(systemDate) > std::floor(expiry);
  if (AStore) {
    FLoginInfo->SetExpires(expiry);
    FLoginInfo->SetExpiresIn(daysLeft);
  }
  return expired;
}

TLoginError TLoginSMX::CanLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                                int APK_Department, int AHotelNumber) {
  LogEnterMethod(LogSink, "TLoginSMX.CanLogin");
  TLoginError result = erNone;
  try {
    result = DoCanLogin(AModule, AUserName, APassword, APK_Department, AHotelNumber);
  } catch (const std::exception& E) {
    // The message of a database failure holds no password: none is ever part
    // of a statement; masked all the same.
    const auto* mirvanoError = dynamic_cast<const Exception*>(&E);
    const String message = mirvanoError != nullptr ? mirvanoError->Message() : String(E.what());
    LogMethodParams(LogSink, letError, "TLoginSMX.CanLogin", MaskPasswords(message),
                    "UserID;PK_Department;HotelNumber", {AUserName, APK_Department, AHotelNumber}, ppsBasic);
    result = erUnspecifiedError;
  }
  LogExitMethod(LogSink);
  return result;
}

TLoginError TLoginSMX::DoCanLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                                  int APK_Department, int AHotelNumber) {
  TPersonnelFX& personnel = ReadPersonnel();
  TBasicClient& list = *personnel.Client();
  if (AUserName.empty()) return erInvalidLogin;
  const bool isMaster = IsMasterUserName(AUserName);

  if (isMaster || AModule == afExecDummy) {
    // The master or a system login: the user by name in any department.
    bool userFound = false;
    for (list.First(); !list.Eof(); list.Next())
      if (SameUserName(list.FieldByName(kUserIDCode).AsString(), AUserName)) {
        userFound = true;
        break;
      }
    // A master without a row of its own takes the list's first row.
    if (!userFound) list.First();
    bool departmentFound = false;
    {
      TBasicClient* departments = TDepartmentFX::Shared()->Client();
      const auto* d = MirvanoDef->Departments();
      if (AHotelNumber != -1)
        departmentFound = departments->Locate(d->PK_Department() + ";" + d->HotelNumber(),
                                              std::vector<Variant>{Variant(APK_Department), Variant(AHotelNumber)});
      else
        departmentFound = departments->Locate(d->PK_Department(), Variant(APK_Department));
    }
    if ((!userFound || !departmentFound) && !isMaster) return erInvalidLogin;
    // The password always counts: the master password for the master name,
    // the user's stored one for a system login.
    if (isMaster) return MasterLoginCheck(AUserName, APassword) == mlsFullMatch ? erNone : erInvalidLogin;
    const TPersonnelRow row = ReadRow(list);
    if (!SameSecretText(row.Passwd, APassword)) return erInvalidLogin;
    if (row.UserTypeNumber < utSystem && PasswordExpired(row.DateOfPassword, row.PasswordExpireAfter, false, false))
      return erPasswordExpired;
    return erNone;  // a system login tests no right
  }

  // The master user name as a password is refused as such, whether or not
  // the user exists, so that the answer tells nothing about the account.
  if (IsMasterUserName(APassword)) return erMasterPasswordRequired;
  bool found = false;
  for (list.First(); !list.Eof(); list.Next())
    if (SameUserName(list.FieldByName(kUserIDCode).AsString(), AUserName) &&
        !list.FieldByName(kPK_Department).IsNull() && list.FieldByName(kPK_Department).AsInteger() == APK_Department) {
      found = true;
      break;
    }
  if (!found) return erInvalidLogin;
  const TPersonnelRow row = ReadRow(list);
  // The password first: only who knows it learns that it has expired.
  if (!SameSecretText(row.Passwd, APassword)) return erInvalidLogin;
  if (row.UserTypeNumber < utSystem && PasswordExpired(row.DateOfPassword, row.PasswordExpireAfter, false, false))
    return erPasswordExpired;
  // The candidate's rights in an instance of their own: the shared one keeps
  // the logged-in user's.
  TPersonelAccessFX access(nullptr);
  access.LoadAccessForUser(row.UserIDNumber);
  if (access.HasAccess(static_cast<int>(AModule), ppSelector) == alNoAccess) return erNoAccess;
  return erNone;
}

// ---- login and logout ---------------------------------------------------------

TLoginError TLoginSMX::Login(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                             int APK_Department, int AHotelNumber, int AProjectID, bool ConfirmLogin) {
  return DoLogin(AModule, AUserName, APassword, APK_Department, AHotelNumber, AProjectID, ConfirmLogin, false);
}

namespace {
TConstArray LoginTraceValues(const TLoginInfoClass& AInfo) {
  return {AInfo.UserLogin(), AInfo.DepartmentId(), AInfo.DepartmentName(),
          AInfo.HotelId(),   AInfo.HotelNumber(),  AInfo.HotelName()};
}
constexpr const char* kLoginTraceNames = "UserId;DepartmentId;Department;HCN;HotelNumber;Hotel";
}  // namespace

TLoginError TLoginSMX::DoLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                               int APK_Department, int AHotelNumber, int AProjectID, bool ConfirmLogin,
                               bool AByCard) {
  LogEnterMethod(LogSink, "TLoginSMX.Login");
  struct TExit {
    ~TExit() { LogExitMethod(LogSink); }
  } exitTrace;
  const bool wasLoggedIn = FLoginState == lsLoggedIn;
  TLoginError result = CanLogin(AModule, AUserName, APassword, APK_Department, AHotelNumber);
  if (ConfirmLogin) result = erInvalidLogin;
  if (result != erNone) {
    GetNotificationSMX()->DoNotify(this, ntLoginFailed, nullptr);
    LogParams(LogSink, letInfo, "Login failed", kLoginTraceNames, LoginTraceValues(*FLoginInfo), ppsBasic);
    return result;
  }

  // The new user's hotels are read again on first need.
  FHotelList.reset();
  FLoginInfo->SetArea(AModule);
  TBasicClient& row = *FPersonnel->Client();  // the row the check found
  FLoginInfo->SetUserId(row.FieldByName(kUserIDNumber).AsInteger());
  FLoginInfo->SetUserLogin(row.FieldByName(kUserIDCode).AsString());
  FLoginInfo->SetUserPassword(APassword);
  FLoginInfo->SetUserGroup(static_cast<TUserGroup>(row.FieldByName("UserGroup").AsInteger()));
  FLoginInfo->SetUserType(static_cast<TUserType>(row.FieldByName(kUserTypeNumber).AsInteger()));
  FLoginInfo->SetUserFirstName(row.FieldByName("FirstName").AsString());
  FLoginInfo->SetUserLastName(row.FieldByName("LastName").AsString());
  FLoginInfo->SetPreferredLanguageId(row.FieldByName("LanguageIDPrefered").AsInteger());

  FLoginInfo->SetProjectID(AProjectID);
  SetLoggedInProjectNumberPK(AProjectID);
  LogSetUserNumber(LogSink, FLoginInfo->UserId());

  const bool isMasterLogin = TPersonnelFX::IsMasterLogin(AUserName, APassword);
  FLoginInfo->SetIsMasterLogin(isMasterLogin);

  if (isMasterLogin || AModule == afExecDummy) {
    FLoginInfo->SetDepartmentId(APK_Department);
    TBasicClient* departments = TDepartmentFX::Shared()->Client();
    departments->First();
    const auto* d = MirvanoDef->Departments();
    departments->Locate(d->PK_Department(), Variant(APK_Department));
    FLoginInfo->SetDepartmentName(departments->FieldByName(d->Name()).AsString());
    FLoginInfo->SetHotelNumber(AHotelNumber < 0 ? 0 : AHotelNumber);
  } else {
    FLoginInfo->SetDepartmentId(row.FieldByName(kPK_Department).AsInteger());
    FLoginInfo->SetDepartmentName(row.FieldByName("Name").AsString());
    FLoginInfo->SetHotelNumber(row.FieldByName("HotelNumber").AsInteger());
  }

  int hotelId = -1;
  TCustomerFX::GetCustomerNumberFromHotelNumber(FLoginInfo->HotelNumber(), hotelId);
  FLoginInfo->SetHotelId(hotelId);
  FLoginInfo->SetHotelName(THotelSMX::HotelName(FLoginInfo->HotelNumber(), false));

  int giftTokenHotel = -1;
  if (TTDataSet::CheckIfFieldExistsSQL("GlobalGiftTokenHotelId", "Customer"))
    TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(FLoginInfo->HotelNumber(), giftTokenHotel);
  FLoginInfo->SetLocalGiftTokenHotelId(giftTokenHotel);

  TPersonelAccessFX::Shared()->LoadAccessForUser(FLoginInfo->UserId());

  if (isMasterLogin) {
    FLoginInfo->SetUserGroup(ugKorvamek);
    FLoginInfo->SetUserType(utSystem);
  }

  if (FLoginInfo->Old()->UserId() > 0)
    ChangePersonnelLogInfo(FLoginInfo->Old()->UserId(), FLoginInfo->UserId(), CurrentProcessId(),
                           TWin32CL::GetCompName());

  FLoginState = lsLoggedIn;
  // Only a password the user typed is remembered (not a system user's stored
  // one, not a card's), and never the master login: without a row of its own
  // it stands on another user's row, whose code SaveLoginInfo would not know
  // from a user's.
  if (!isMasterLogin && TLoginParams::IsRememberedLogin(AModule, AByCard))
    SaveLoginInfo(FLoginInfo->UserPassword(), FLoginInfo->UserLogin(), FLoginInfo->DepartmentId(),
                  FLoginInfo->HotelNumber());

  if (wasLoggedIn) {
    GetNotificationSMX()->DoNotify(this, ntUserChange, nullptr);
    LogParams(LogSink, letInfo, "User changed successfully from:", kLoginTraceNames,
              LoginTraceValues(*FLoginInfo->Old()), ppsBasic);
    LogParams(LogSink, letInfo, "User changed successfully to:", kLoginTraceNames, LoginTraceValues(*FLoginInfo),
              ppsBasic);
  } else {
    GetNotificationSMX()->DoNotify(this, ntLogin, nullptr);
    LogParams(LogSink, letInfo, "Login completed", kLoginTraceNames, LoginTraceValues(*FLoginInfo), ppsBasic);
  }
  return erNone;
}

void TLoginSMX::ResetValues() {
  TLoginInfoClass& i = *FLoginInfo;
  i.SetUserId(-1);
  i.SetCashDeskId(-1);
  i.SetUserLogin(String());
  i.SetUserPassword(String());
  i.SetUserFirstName(String());
  i.SetUserLastName(String());
  i.SetDepartmentName(String());
  i.SetHotelName(String());
  i.SetUserGroup(ugNone);
  i.SetUserType(utNotDefined);
  i.SetDepartmentId(-1);
  i.SetHotelNumber(-1);
  i.SetHotelId(-1);
  i.SetIsMasterLogin(false);
  i.SetExpires(0);
  i.SetExpiresIn(999);
  i.SetPreferredLanguageId(9);
}

void TLoginSMX::Logout(bool isChangingUser) {
  TLoginState oldState;
  {
    std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
    oldState = FLoginState;
    FLoginState = isChangingUser ? lsLoggedIn : lsNotLoggedIn;
    ResetValues();
    // The next user does not inherit this user's hotels.
    FHotelList.reset();
  }
  if (oldState == lsLoggedIn) GetNotificationSMX()->DoNotify(this, ntLogout, nullptr);
}

TLoginError TLoginSMX::SystemLogin(TUserType AUserType, int AHotelNumber) {
  if (AUserType == utOrdinary) return erInvalidLogin;
  String code;
  String password;
  {
    TPersonnelFX q(nullptr);
    q.Properties()->SetUserTypeNumber(AUserType);
    q.Properties()->SetActivePerson(1);
    q.Open();
    if (q.IsEmpty()) return erUnspecifiedError;
    q.First();
    code = q.Properties()->UserIDCode();
    password = q.Properties()->PASSWD();
  }
  const int department = TDepartmentFX::GetDefaultAutoChargeDepartment(AHotelNumber, true);
  return DoLogin(afExecDummy, code, password, department, AHotelNumber, -1, false, false);
}

TLoginError TLoginSMX::LoginViaCard(TSelectorAreaFunctions AModule, const String& ALoginCardCode) {
  int department = -1;
  int hotel = -1;
  if (FLoginState == lsLoggedIn) {
    department = PK_Department();
    hotel = HotelNumber();
  } else {
    String password;
    String user;
    GetLastLoginInfo(password, user, department, hotel);
  }
  // An empty code would find a card without data.
  if (ALoginCardCode.empty()) return erInvalidLogin;
  int pkCard = 0;
  if (!TCardFX::CardExist(ALoginCardCode, pkCard)) return erInvalidLogin;
  String code;
  String password;
  if (!TPersonnelCardXTabFX::GetUserInfoFromCard(pkCard, ctLogin, code, password)) return erInvalidLogin;
  return DoLogin(AModule, code, password, department, hotel, -1, false, true);
}

String TLoginSMX::GetUserNameFromPassword(TSelectorAreaFunctions /*AModule*/, const String& /*AUserIDCode*/,
                                          const String& APassword, int APK_Department, int AHotelNumber) {
  std::unique_ptr<TPersonnelFX> own;
  TPersonnelFX* list = FPersonnel.get();
  if (FLoginState != lsLoggedIn || FLoginInfo->IsMasterLogin() || list == nullptr) {
    own = std::make_unique<TPersonnelFX>(nullptr);
    own->SelectPersonelForLogin(AHotelNumber, TCentralOfficeSMX::CentralBookingType(), {});
    list = own.get();
  }
  TBasicClient& client = *list->Client();
  if (!client.Active()) client.Open();
  // Compared in code, row by row: the password never becomes filter text.
  const int keep = client.IsEmpty() ? 0 : client.RecNo();
  int matches = 0;
  String result;
  for (client.First(); !client.Eof(); client.Next()) {
    const TField& department = client.FieldByName(kPK_Department);
    if (department.IsNull() || department.AsInteger() != APK_Department) continue;
    if (!SameSecretText(client.FieldByName(kPasswd).AsString(), APassword)) continue;
    ++matches;
    result = client.FieldByName(kUserIDCode).AsString();
  }
  if (keep > 0) client.SetRecNo(keep);
  return matches == 1 ? result : String();
}

TLoginError TLoginSMX::LoginViaParams(TSelectorAreaFunctions AModule) {
  TLoginInfo info;
  if (!NewLoginParameterFormat()) return erUnspecifiedError;
  std::exception_ptr failure;
  try {
    ExtractCommandLineParams(info);
  } catch (...) {
    failure = std::current_exception();
  }
  FDepartmentIDForLogin = info.DepartmentId;
  if (!info.Terminal.empty()) FLoginInfo->SetTerminal(info.Terminal);
  FLoginInfo->SetNoPicture(info.NoPicture);
  FLoginInfo->SetWebupdate(info.Webupdate);
  const TLoginError result = Login(AModule, info.UserLogin, info.UserPassword, info.DepartmentId, info.HotelNumber,
                                   info.ProjectID, ParamCount() == 0);
  if (failure) std::rethrow_exception(failure);
  return result;
}

namespace {
// The terminal of the remembered login: the singleton's.
String LoginTerminal() {
  TLoginSMX* login = GetLoginSMX();
  return login != nullptr ? login->Terminal() : TWin32CL::GetTerminal(String());
}
}  // namespace

bool TLoginSMX::NewLoginParameterFormat() { return TLoginParams::NewLoginParameterFormat(); }

bool TLoginSMX::ExtractCommandLineParams(TLoginInfo& LoginInfo) {
  return TLoginParams::ExtractCommandLineParams(LoginTerminal(), LoginInfo);
}

String TLoginSMX::BuildParamList(const String& AUser, const String& APassword, int APK_Department, int AHotelNumber,
                                 const String& ATerminal, int AProjectID) {
  return TLoginParams::BuildParamList(AUser, APassword, APK_Department, AHotelNumber, ATerminal, AProjectID);
}

void TLoginSMX::GetLastLoginInfo(String& APassword, String& AUserName, int& APK_Department, int& AHotelNumber) {
  TLoginParams::GetLastLoginInfo(LoginTerminal(), APassword, AUserName, APK_Department, AHotelNumber);
}

void TLoginSMX::SaveLoginInfo(const String& APassword, const String& AUserName, int APK_Department,
                              int AHotelNumber) {
  TLoginParams::SaveLoginInfo(LoginTerminal(), APassword, AUserName, APK_Department, AHotelNumber);
}

// ---- cash boxes ---------------------------------------------------------------

namespace {
// Closes the client and the query, so that criteria can be set.
void CloseForCriteria(TExtQuery& AQuery) {
  if (AQuery.HasClient() && AQuery.Client()->Active()) AQuery.Client()->Close();
  if (AQuery.Active()) AQuery.Close();
}
}  // namespace

int TLoginSMX::GetCashBox(int AUserIdNumber, const String& ATerminal) {
  TTerminalFX* terminals = TTerminalFX::Shared();
  if (terminals->FindName(ATerminal)) {
    const TField& fkCashBox = terminals->Client()->FieldByName(MirvanoDef->Terminals()->FK_CashBox());
    const int cashBox = fkCashBox.IsNull() ? -1 : fkCashBox.AsInteger();
    if (cashBox >= 0) {
      TBasicClient* boxes = TCashBoxFX::Shared()->Client();
      const auto* c = MirvanoDef->CashBox();
      if (boxes->Locate(c->PK_CashBox(), Variant(cashBox))) {
        const TField& deleted = boxes->FieldByName(c->MarkAsDeleted());
        if (deleted.IsNull() || deleted.AsFloat() == 0) {
          if (gTerminalCashBox == nullptr) {
            gTerminalCashBox = new TCashBoxFX(nullptr);
            gTerminalCashBox->SelectForEditList();
          }
          CloseForCriteria(*gTerminalCashBox);
          gTerminalCashBox->SetAsInteger(c->PK_CashBox(), cashBox);
          gTerminalCashBox->Client()->Open();
          return cashBox;
        }
      }
    }
  }
  const auto* x = MirvanoDef->CashBoxPersonelXTab();
  if (gUserCashBox == nullptr) {
    gUserCashBox = new TCashBoxPersonelXTabFX(nullptr);
    gUserCashBox->SelectWithCashboxInfo();
  }
  CloseForCriteria(*gUserCashBox);
  gUserCashBox->SetAsInteger(x->FK_Personel(), AUserIdNumber);
  gUserCashBox->SetAsInteger(MirvanoDef->CashBox()->FK_Department(), FLoginInfo->DepartmentId());
  TBasicClient* client = gUserCashBox->Client();
  client->Open();
  if (client->RecordCount() != 1) return -1;
  client->First();
  return client->FieldByName(x->FK_CashBox()).AsInteger();
}

TClientDataSet* TLoginSMX::CashBoxCD() {
  if (gTerminalCashBox == nullptr && gUserCashBox == nullptr) GetCashBox(FLoginInfo->UserId(), Terminal());
  if (gTerminalCashBox != nullptr) return gTerminalCashBox->Client();
  return gUserCashBox != nullptr ? gUserCashBox->Client() : nullptr;
}

// ---- other operations ---------------------------------------------------------

TAccessLevel TLoginSMX::HasAccess(TSelectorAreaFunctions AArea, int AFunction) {
  if (FLoginState != lsLoggedIn) return alNoAccess;
  TPersonelAccessFX* access = TPersonelAccessFX::Shared();
  access->LoadAccessForUser(FLoginInfo->UserId());
  return access->HasAccess(AFunction, AArea);
}

bool TLoginSMX::CanUserLoginAtHotel(int AHotelCustomerNumber) {
  if (!FHotelList && FLoginState == lsLoggedIn) {
    auto list = std::make_unique<TStringList>();
    list->Delimiter = ',';
    list->SetDelimitedText(
        TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(UserIDNumber(), IsMasterLogin()));
    FHotelList = std::move(list);
  }
  if (!FHotelList) return false;
  const int hotelNumber = TCustomerFX::SharedHotels()->HotelNumberByCustomerNumber(AHotelCustomerNumber);
  return FHotelList->IndexOf(IntToStr(hotelNumber)) >= 0;
}

bool TLoginSMX::ChangePassword(TXState* AState, int AUserIdNumber, const String& ANewPassword) {
  const int length = Length(ANewPassword);
  if (length < THotelSetupTX::SettingInt(hsMinimumPasswordLength, 0)) return false;
  // A password equal to the master user name could never log in.
  if (IsMasterUserName(ANewPassword)) return false;
  TPersonnelFX q(nullptr, AState);
  TBasicClient& client = *q.Client();
  client.Open();
  // Longer than the column, it would be cut or refused by the server.
  if (length > client.FieldByName(kPasswd).Size()) return false;
  if (!client.Locate(kUserIDNumber, Variant(AUserIdNumber))) return false;
  client.Edit();
  client.FieldByName(kPasswd).SetAsString(ANewPassword);
  client.FieldByName("DateOfPassword").SetAsDateTime(THotelSetupTX::SystemDateGet());
  client.Post();
  return client.ExtApplyUpdates();
}

bool TLoginSMX::ChangePassword(TXState* AState, const String& ANewPassword) {
  const int user = UserIDNumber();
  if (!ChangePassword(AState, user, ANewPassword)) return false;
  FLoginInfo->SetUserPassword(ANewPassword);
  // The expiry of the new password: set today, with the user's own period.
  const int expireAfter =
      LocateLoggedInUser() ? FPersonnel->Client()->FieldByName("PasswordExpireAfter").AsInteger() : 0;
  PasswordExpired(THotelSetupTX::SystemDateGet(), expireAfter, FLoginInfo->IsMasterLogin(), true);
  return true;
}

TSelectorAreaFunctions TLoginSMX::ProgramPartToSelectorArea(TProgramPart AModule) {
  switch (AModule) {
    case ppMarketing: return afExecMarketing;
    case ppReception: return afExecBooking;
    case ppCashier: return afExecCashier;
    case ppHotelSetup: return afExecHotelSetUp;
    case ppManagement: return afExecManagement;
    case ppReports: return afExecReports;
    case ppWebUpdate: return afExecNewVersion;
    case ppNightAudit:
    case ppNightAuditStub: return afExecNightAudit;
    default: return afExecDummy;
  }
}

String TLoginSMX::GetSystemInfoText() {
  TLoginSMX* login = GetLoginSMX();
  String name;
  if (login == nullptr)
    throw Exception("TLoginSMX.GetUserName: Trying to read username while not logged in.");
  const TUserType type = login->UserType();
  if (type == utAutoDay)
    name = THotelSetupTX::Setting(hsReportAutomationUserName2, 0, {});
  else if (type == utAutoNight)
    name = THotelSetupTX::Setting(hsReportAutomationUserName1, 0, {});
  else
    name = login->UserName();
  return Format(LoadResString(kSystemInfoText), {name, FormatDateTime(DateFormatShort, THotelSetupTX::SystemDateGet()),
                                                 FormatDateTime(TimeFormatShort, Now())});
}

// ---- PersonnelLogInfo -----------------------------------------------------------

bool TLoginSMX::CreatePersonnelLogInfo(int apid, int Aspid, const String& AComputerName) {
  const std::optional<int> user = LoggedInUserIDNumber();
  if (!user || UserType() != utOrdinary) return false;
  TPersonnelLogInfoFX q(nullptr);
  q.Insert();
  q.Properties()->Setspid(Aspid);
  q.Properties()->Setpid(apid);
  q.Properties()->SetFK_UserIdNumber(*user);
  q.Properties()->SetFK_CashBox(CashDesk());
  q.Properties()->SetProgramPart(kPersonnelLogInfoProgramPart);
  q.Properties()->SetTerminalName(AComputerName);
  q.Properties()->SetCreateDate(Now());
  TXState* state = TXState::Get(PersonnelLogInfoStateName, nullptr, true, true);
  q.SetState(state);
  try {
    q.ExecSQL(false, true);
  } catch (...) {
    TXState::Drop(state, false, false);
    throw;
  }
  TXState::Drop(state, true, false);
  return true;
}

bool TLoginSMX::DeletePersonnelLogInfo(int apid, const String& AComputerName) {
  OnPersonnelLogInfoState([&](TXState* AState) {
    TExtSQLQuery q(nullptr, AState);
    q.SQL().Add("/*" + ClassName() +
                ".DeletePersonnelLogInfo*/DELETE FROM PersonnelLogInfo WHERE pid = :pid AND TerminalName = :TerminalName");
    q.ParamByName("pid").SetAsInteger(apid);
    q.ParamByName("TerminalName").SetAsString(AComputerName);
    q.ExecSQL();
  });
  return true;
}

bool TLoginSMX::ChangePersonnelLogInfo(int AOldUserIdNumber, int ANewUserIdNumber, int apid,
                                       const String& AComputerName) {
  if (FLoginState != lsLoggedIn || UserType() != utOrdinary) return true;
  OnPersonnelLogInfoState([&](TXState* AState) {
    TExtSQLQuery q(nullptr, AState);
    q.SQL().Add("/*" + ClassName() +
                ".ChangePersonnelLogInfo*/UPDATE PersonnelLogInfo SET FK_UserIdNumber = :NewUserIdNumber "
                "WHERE pid = :pid AND TerminalName = :TerminalName AND FK_UserIdNumber = :OldUserIdNumber");
    q.ParamByName("NewUserIdNumber").SetAsInteger(ANewUserIdNumber);
    q.ParamByName("pid").SetAsInteger(apid);
    q.ParamByName("TerminalName").SetAsString(AComputerName);
    q.ParamByName("OldUserIdNumber").SetAsInteger(AOldUserIdNumber);
    q.ExecSQL();
  });
  return true;
}

// ---- the login observer and the unit ----------------------------------------------

namespace LoginSMX {

void TStateObserver::Update(int Msg, void* Data) {
  TMirvanoObserver::Update(Msg, Data);
  if (Msg == bmStateConnected) {
    auto* state = static_cast<TDbState*>(Data);
    if (state == nullptr || state->GetTitle() == PersonnelLogInfoStateName) return;
    TLoginSMX* login = GetLoginSMX();
    if (login == nullptr) return;
    // Rows are written for an ordinary user only: the server process id is
    // asked for (a statement) only then.
    if (!login->LoggedInUserIDNumber() || login->UserType() != utOrdinary) return;
    login->CreatePersonnelLogInfo(CurrentProcessId(), state->GetSPID(), TWin32CL::GetCompName());
  } else if (Msg == bmStatePoolDestroyed) {
    TLoginSMX* login = GetLoginSMX();
    if (login == nullptr) return;
    login->DeletePersonnelLogInfo(CurrentProcessId(), TWin32CL::GetCompName());
  }
}

void TUnitController::Initialization() {
  gFinalizing = false;
  gInstance = nullptr;
  gTerminalCashBox = nullptr;
  gUserCashBox = nullptr;
  gLoginObserver = new TStateObserver();
  SetLoggedInUserSource([]() -> std::optional<int> {
    TLoginSMX* login = GetLoginSMX();
    return login != nullptr ? login->LoggedInUserIDNumber() : std::nullopt;
  });
}

void TUnitController::Finalization() {
  SetLoggedInUserSource(nullptr);
  delete gLoginObserver;
  gLoginObserver = nullptr;
  delete gTerminalCashBox;
  gTerminalCashBox = nullptr;
  delete gUserCashBox;
  gUserCashBox = nullptr;
  gFinalizing = true;
  if (gInstance != nullptr) gInstance->FreeInstance();
  gInstance = nullptr;
}

}  // namespace LoginSMX

}  // namespace mirvano
