// The assignment of cash boxes to staff members: the entity of table
// CashBoxPersonelXTab (FK_CashBox and FK_Personel, a user's UserIDNumber,
// together the key).
#pragma once

#include "entities/BaseCashBoxPersonelXTabFX.h"

namespace mirvano {

class TCashBoxPersonelXTabFX : public TBaseCashBoxPersonelXTabFX {
 public:
  explicit TCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TCashBoxPersonelXTabFX)

  // Removes every cash-box assignment of the user on AXState (a writable
  // state) when AUserIdNumber > 0; otherwise runs nothing. True; a failure
  // raises.
  static bool DeleteForPersonel(TXState* AXState, int AUserIdNumber);

  // A user's cash boxes with the cash box's Name and Amount: the columns of
  // this table under the alias CPX joined with CashBox as CB. The criteria
  // FK_Personel (CPX) and FK_Department (of the cash box, CB) are parameters
  // of the WHERE clause, and the statement is built now: the caller prepares
  // it once and sets the two criteria before each opening.
  void SelectWithCashboxInfo();
};

}  // namespace mirvano
