/*
 * Entity of table PersonnelLogInfo: the constructor names each instance after its class, and
 * DeleteAll empties the table through a local query on the given state.
 */
#include "entities/PersonnelLogInfoFX.h"

namespace mirvano {

TPersonnelLogInfoFX::TPersonnelLogInfoFX(TComponent* AOwner, TXState* AState)
    : TBasePersonnelLogInfoFX(AOwner, AState) {
  NameAfterClass();
}

void TPersonnelLogInfoFX::DeleteAll(TXState* AXState) {
  TExtQuery query(nullptr, AXState);
  query.SQL().Add("/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo");
  query.ExecSQL(false, true);
}

}  // namespace mirvano
