// The access rights of one user: the rows of table PersonelAccess, one per
// program area and function of that area, each with an access level.
//
// An instance holds the rights of at most one user at a time. The login keeps
// the rights of the logged-in user in the shared instance, which other code
// reads; a check of someone else's rights (a user who asks to log in) loads
// them into an instance of its own, so the shared one is never replaced by
// the rights of a user who has not logged in.
//
// A function without a row, or with a row whose level is null, may be read
// and written.
#pragma once

#include "entities/BasePersonelAccessFX.h"
#include "entities/PersonelAccessKL.h"
#include "foundation/CustomerTL.h"
#include "foundation/SystemTL.h"
#include "foundation/UnitController.h"

namespace mirvano {

class TPersonelAccessFX : public TBasePersonelAccessFX {
 public:
  // No rights loaded (UserIDNumber -1).
  explicit TPersonelAccessFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TPersonelAccessFX)

  // Makes the client dataset hold every row of AUserIDNumber. When that
  // user's rows are loaded already (the client open), only moves the client
  // to its first row: the rows are not read again. Database failures pass on.
  void LoadAccessForUser(int AUserIDNumber);
  // The loaded user's level for function AAreaFunctionNumber of area
  // AAreaNumber; alReadWrite when there is no row or its level is null.
  // Raises EMirvanoException when no rights are loaded (client closed).
  TAccessLevel HasAccess(int AAreaFunctionNumber, TProgramPart AAreaNumber);
  // The same for the program area of a module.
  TAccessLevel HasAccess(int AAreaFunctionNumber, TSelectorAreaFunctions AAreaNumber);
  // Puts the select of the highest function number of one user's area into
  // the query (it is not opened); the result column is MaxAreaNumber.
  void SelectMaxAreaFunctionNumber(int AAreaNumber, int AUserID);
  // The user whose rights are loaded; -1 when none.
  int UserIDNumber() const { return FUserIDNumber; }

  // The name of a function of an area (see AreaFunctionName).
  static String GetAreaFunctionName(int AAreaFunctionNumber, TProgramPart AAreaNumber);
  // The shared instance: the rights of the logged-in user. Made on the
  // first call, without owner, on the default state; freed at shut-down.
  static TPersonelAccessFX* Shared();
  // Whether the shared instance exists (without making it).
  static bool HasShared();
  static TProgramPart SelectorAreaToProgramPart(TSelectorAreaFunctions AArea);
  static TSelectorAreaFunctions ProgramPartToSelectorArea(TProgramPart AArea);
  // The shared instance's level for the Marketing function that guards the
  // form of customer type aGuestType (CustomerFormFunctionNumber).
  static TAccessLevel CheckAccessCustomerForm(TChosenType aGuestType);

 private:
  int FUserIDNumber = -1;
};

namespace PersonelAccessFX {
class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(0, 0);
  // No shared instance.
  static void Initialization();
  // Frees the shared instance, when there is one, and forgets it.
  static void Finalization();
};
}  // namespace PersonelAccessFX

}  // namespace mirvano
