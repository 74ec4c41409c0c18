// The vocabulary of the login: the login enumerations, the set of user
// types, the record that a login command line fills, and the class that
// carries everything known about the logged-in user.
#pragma once

#include <cstdint>
#include <memory>

#include "entities/PersonelAccessTL.h"
#include "foundation/EnumSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// Whether a user is logged in.
enum TLoginState : std::uint8_t { lsNotLoggedIn, lsLoggedIn };

// The result of a login check: allowed; no such user or department, wrong
// password or login refused; no right to start the module; password
// expired; the check itself failed; the password given equals the master
// user name.
enum TLoginError : std::uint8_t {
  erNone,
  erInvalidLogin,
  erNoAccess,
  erPasswordExpired,
  erUnspecifiedError,
  erMasterPasswordRequired
};

// The user's group (column UserGroup of Personel); a master login always
// gets ugKorvamek.
enum TUserGroup : std::uint8_t { ugNone, ugKorvamek, ugSupervisor, ugPowerUser, ugUser };
inline constexpr int UserGroupCount = 5;

// The user's type (column UserTypeNumber of Personel): 1 an ordinary user,
// 2 a system user (a master login always gets it), 3 and 4 the day and night
// report-automation users, 5 the online-service user, 6 the user of the
// outside reservation source, 7 the hotel's own user (default UI settings),
// 8 the channel-booking user.
enum TUserType : std::uint8_t {
  utNotDefined,
  utOrdinary,
  utSystem,
  utAutoDay,
  utAutoNight,
  utMirvanoOnline,
  utDovrel,
  utHotel,
  utChannelBooking
};
inline constexpr int UserTypeCount = 9;

// The result of comparing a user name and password with the master login.
enum TMasterLoginState : std::uint8_t { mlsNoMatch, mlsUserNameMatch, mlsFullMatch };

// A set of user types (bit n = ordinal n; the members fit in 16 bits).
using TPersonelTypeSet = TEnumSet<TUserType, UserTypeCount>;

// What a login command line supplies.
struct TLoginInfo {
  std::int32_t UserID = 0;
  String UserLogin;
  String UserFirstName;
  String UserLastName;
  String UserPassword;
  std::int32_t DepartmentId = 0;
  std::int32_t HotelNumber = 0;
  std::int32_t ProjectID = 0;
  String Terminal;
  bool NoPicture = false;
  bool Webupdate = false;
  TDateTime RunScheduled = 0;
};

// Everything known about the logged-in user, optionally with a twin that
// keeps the previous value of every property, so that a change of user can
// be reported from and to.
//
// Each Set* below (except SetProjectID and SetLocalGiftTokenHotelId) first
// stores the property's current value into the twin, when there is one, and
// then the new value; it copies also when the value does not change, so after
// any setter the twin holds the value from just before that call.
class TLoginInfoClass : public TObject {
 public:
  // An empty record (numbers 0, texts empty, Booleans false). With WithOld it
  // also creates the twin, itself without a twin.
  explicit TLoginInfoClass(bool WithOld);
  ~TLoginInfoClass() override;
  MIRVANO_CLASS_NAME(TLoginInfoClass)
  TLoginInfoClass(const TLoginInfoClass&) = delete;
  TLoginInfoClass& operator=(const TLoginInfoClass&) = delete;

  // The twin holding the previous values; null when there is none.
  TLoginInfoClass* Old() const { return FOld.get(); }
  // Replaces the twin: the record takes AOld over and frees the former one.
  void SetOld(TLoginInfoClass* AOld);

  // Personel.UserIDNumber of the user.
  std::int32_t UserId() const { return FUserId; }
  void SetUserId(std::int32_t AValue) { Assign(&TLoginInfoClass::FUserId, AValue); }
  // The user's login code (UserIDCode).
  const String& UserLogin() const { return FUserLogin; }
  void SetUserLogin(const String& AValue) { Assign(&TLoginInfoClass::FUserLogin, AValue); }
  const String& UserFirstName() const { return FUserFirstName; }
  void SetUserFirstName(const String& AValue) { Assign(&TLoginInfoClass::FUserFirstName, AValue); }
  const String& UserLastName() const { return FUserLastName; }
  void SetUserLastName(const String& AValue) { Assign(&TLoginInfoClass::FUserLastName, AValue); }
  // The password given at login.
  const String& UserPassword() const { return FUserPassword; }
  void SetUserPassword(const String& AValue) { Assign(&TLoginInfoClass::FUserPassword, AValue); }
  TUserGroup UserGroup() const { return FUserGroup; }
  void SetUserGroup(TUserGroup AValue) { Assign(&TLoginInfoClass::FUserGroup, AValue); }
  TUserType UserType() const { return FUserType; }
  void SetUserType(TUserType AValue) { Assign(&TLoginInfoClass::FUserType, AValue); }
  // PK_Department of the login department, and its name.
  std::int32_t DepartmentId() const { return FDepartmentId; }
  void SetDepartmentId(std::int32_t AValue) { Assign(&TLoginInfoClass::FDepartmentId, AValue); }
  const String& DepartmentName() const { return FDepartmentName; }
  void SetDepartmentName(const String& AValue) { Assign(&TLoginInfoClass::FDepartmentName, AValue); }
  // The hotel's customer number.
  std::int32_t HotelId() const { return FHotelId; }
  void SetHotelId(std::int32_t AValue) { Assign(&TLoginInfoClass::FHotelId, AValue); }
  std::int32_t HotelNumber() const { return FHotelNumber; }
  void SetHotelNumber(std::int32_t AValue) { Assign(&TLoginInfoClass::FHotelNumber, AValue); }
  const String& HotelName() const { return FHotelName; }
  void SetHotelName(const String& AValue) { Assign(&TLoginInfoClass::FHotelName, AValue); }
  // When the password expires, and the whole days until then.
  TDateTime Expires() const { return FExpires; }
  void SetExpires(TDateTime AValue) { Assign(&TLoginInfoClass::FExpires, AValue); }
  std::int32_t ExpiresIn() const { return FExpiresIn; }
  void SetExpiresIn(std::int32_t AValue) { Assign(&TLoginInfoClass::FExpiresIn, AValue); }
  // The workstation's name.
  const String& Terminal() const { return FTerminal; }
  void SetTerminal(const String& AValue) { Assign(&TLoginInfoClass::FTerminal, AValue); }
  // The program runs with reduced graphics.
  bool NoPicture() const { return FNoPicture; }
  void SetNoPicture(bool AValue) { Assign(&TLoginInfoClass::FNoPicture, AValue); }
  // The program was started by the web update.
  bool Webupdate() const { return FWebupdate; }
  void SetWebupdate(bool AValue) { Assign(&TLoginInfoClass::FWebupdate, AValue); }
  TDateTime RunScheduled() const { return FRunScheduled; }
  void SetRunScheduled(TDateTime AValue) { Assign(&TLoginInfoClass::FRunScheduled, AValue); }
  // The login was the master login.
  bool IsMasterLogin() const { return FIsMasterLogin; }
  void SetIsMasterLogin(bool AValue) { Assign(&TLoginInfoClass::FIsMasterLogin, AValue); }
  std::int32_t PreferredLanguageId() const { return FPreferredLanguageId; }
  void SetPreferredLanguageId(std::int32_t AValue) { Assign(&TLoginInfoClass::FPreferredLanguageId, AValue); }
  // The cash desk (PK_CashBox) in use.
  std::int32_t CashDeskId() const { return FCashDeskId; }
  void SetCashDeskId(std::int32_t AValue) { Assign(&TLoginInfoClass::FCashDeskId, AValue); }
  // The module of the login.
  TSelectorAreaFunctions Area() const { return FArea; }
  void SetArea(TSelectorAreaFunctions AValue) { Assign(&TLoginInfoClass::FArea, AValue); }

  // Plain properties: the twin keeps no previous value of these.
  std::int32_t ProjectID() const { return FProjectID; }
  void SetProjectID(std::int32_t AValue) { FProjectID = AValue; }
  // The hotel whose local gift tokens apply.
  std::int32_t LocalGiftTokenHotelId() const { return FLocalGiftTokenHotelId; }
  void SetLocalGiftTokenHotelId(std::int32_t AValue) { FLocalGiftTokenHotelId = AValue; }

 private:
  // The copying setter: the current value to the twin, then the new value.
  template <typename T>
  void Assign(T TLoginInfoClass::*AField, const T& AValue) {
    if (FOld) (*FOld).*AField = this->*AField;
    this->*AField = AValue;
  }

  std::unique_ptr<TLoginInfoClass> FOld;
  std::int32_t FUserId = 0;
  String FUserLogin;
  String FUserFirstName;
  String FUserLastName;
  String FUserPassword;
  TUserGroup FUserGroup = ugNone;
  TUserType FUserType = utNotDefined;
  std::int32_t FDepartmentId = 0;
  String FDepartmentName;
  std::int32_t FHotelId = 0;
  std::int32_t FHotelNumber = 0;
  String FHotelName;
  TDateTime FExpires = 0;
  std::int32_t FExpiresIn = 0;
  String FTerminal;
  bool FNoPicture = false;
  bool FWebupdate = false;
  TDateTime FRunScheduled = 0;
  bool FIsMasterLogin = false;
  std::int32_t FPreferredLanguageId = 0;
  std::int32_t FCashDeskId = 0;
  TSelectorAreaFunctions FArea = afExecBooking;
  std::int32_t FProjectID = 0;
  std::int32_t FLocalGiftTokenHotelId = 0;
};

}  // namespace mirvano
