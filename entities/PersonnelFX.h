// The staff: the entities of table Personel and of the link table
// PersonelDepartmentsXtab (the departments a user may log in to).
//
// A select operation only prepares the query (select part, condition lines,
// ORDER BY); the caller opens it. Every value a caller gives that is a text
// or a list goes into the statement as a parameter, bound at every build.
// No password is ever part of a statement or a message: the master login is
// compared through PersonelKL (configured, case-insensitive, constant time).
#pragma once

#include "entities/BasePersonelDepartmentsXtabFX.h"
#include "entities/BasePersonelFX.h"
#include "entities/PersonelKL.h"
#include "entities/PersonelTL.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

class TSQLConnection;

class TPersonnelFX : public TBasePersonelFX {
 public:
  explicit TPersonnelFX(TComponent* AOwner, TXState* AState = nullptr);
  ~TPersonnelFX() override;
  MIRVANO_CLASS_NAME(TPersonnelFX)

  // ---- select operations (none opens the query) ----
  // The active users with their departments (inner joins), ordered by code;
  // for cotMPMS only the departments of the hotel; with a non-empty set only
  // those user types.
  void SelectPersonelForLogin(int AHotelNumber, TCentralOfficeType ACentralBookingType,
                              TPersonelTypeSet APersonelTypeSet);
  // The active users with their departments (outer joins).
  void SelectUserForLogin();
  // ... of the user with that code (compared upper-cased, a parameter), in
  // the hotel when AHotelNumber >= 0.
  void SelectUserForLogin(const String& AUserName, int AHotelNumber);
  // ... of the user with that number, in one of the hotels of the
  // comma-separated list when it is not empty (each item a number, bound as
  // a parameter; an item that is not one raises EConvertError).
  void SelectUserForLogin(int AUserIDNumber, const String& AHotelNumberCSV);
  void SelectUserForLogin(int AUserIDNumber, int AHotelNumber);
  // The users of the department given by the parameter PK_Department (an
  // attribute copied from FK_HallNumber); rebuilds the SQL.
  void SelectPersonelByDepartment();
  void SelectPersonelByDepartment(int ADepartmentNumber);
  // Unless UpgradeOnly the select part is replaced; then, when the list is
  // not empty, the department keys are restricted to it (parameters).
  void SelectPersonelByDepartment(const String& ADepartmentListCSV, bool UpgradeOnly);
  void SelectPersonelByHotel(int AHotelNumber);
  void SelectPersonelByCategoryGroup(const String& ACategoryGroupCSV);
  void SelectUserForLetter(int aLogin);
  void SelectPersonelByPKDepartmentStr(const String& APKDepartmentStr, TPersonelTypeSet AUserTypeSet,
                                       bool AOnlyActive);
  // The hotel's own user (type 7) of the hotel; AUserIDNumber does not
  // restrict the result.
  void SelectDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber);
  // Users whose first name, last name and code begin with the given texts
  // (asterisks removed; each a parameter), in the hotels of AHotels when not
  // empty; only active ones unless AShowInactive. VisibleFields takes no
  // part.
  void SelectForSearch(const String& AHotels, bool AShowInactive, String AFirstName, String ALastName,
                       String AUserID, const String& VisibleFields);
  // All columns of Personel, with the code and names of the two report
  // automation users (types 3 and 4) taken from their settings (parameters);
  // with a non-empty set only those user types.
  void SelectForReportAutomationSetup(TPersonelTypeSet APersonelTypeSet);

  // ---- condition lines ----
  void SelectByPersonelTypeSet(TPersonelTypeSet APersonelTypeSet);
  void SelectOnlyActive(bool AOrderBy);
  void SelectOnlyActiveForUserChange();
  void ExcludeAutoDayNight();
  void SelectTreaters();

  // ---- class-level operations ----
  static TMasterLoginState MasterLoginCheck(const String& AUserName, const String& APassword);
  static bool IsMasterLogin(const String& AUserName, const String& APassword);
  // The open shared instance (all rows of Personel) on the default state.
  static TPersonnelFX* Shared();
  // The first user of that type in the shared instance; -1 when none.
  static int UserIdNumberByType(TUserType AUserType);
  // The code of the user in the shared instance; empty when none.
  static String UserIDCodeNumber(int UserIDNumber);
  static int GetDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber);
  static int GetLastWareGroupUsed(int AUserIDNumber);
  static void SetLastWareGroupUsed(TXState* AState, int AUserIDNumber, int AWareGroupNumber);
  static void SetLanguageID(TXState* AState, int AUserIDNumber, int ALanguageID);
  static bool ExistsUserIDNumber(int AUserIDNumber);
  // "First Last" of the user of the hall; a single blank when none.
  static String GetPersonnelFullname(int AHallID);
  static String GetPersonnelFullnameFromConferenceTypeNumber(int AConferenceTypeNumber);

 private:
  // Empties the condition lines (their parameters go with them).
  void ClearWhere();
};

// Historic spelling of the class name.
using TPersonelFX = TPersonnelFX;

class TPersonelDepartmentsXtabFX : public TBasePersonelDepartmentsXtabFX {
 public:
  explicit TPersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TPersonelDepartmentsXtabFX)

  // The department numbers of the user's active departments, appended
  // without separator; True when there was one.
  static bool GetDepartmentNumbers(int AUserIDNumber, String& DepartmentNumbers);
  // The hotel numbers of the user's departments ("," separated); of all
  // users for a master.
  static String GetHotelNumbersFromUserIDNumber(int AUserIDNumber, bool IsKorvamekMaster);
  static bool DepartmentBelongsToUser(int APK_DepartmentNumber, int APK_UserIDNumber);
  // On AConnection when given (else the default state); the department only
  // when APK_Department > 0.
  static bool Exists(TSQLConnection* ASQLConnection, int AUserIDNumber, int APK_Department);
};

namespace PersonnelFX {
class TUnitController {
 public:
  // Forgets the remembered shared instance.
  static void Initialization();
  static void Finalization() {}
};
}  // namespace PersonnelFX

}  // namespace mirvano
