/*
 * Handles the staff-to-cash-box assignment table. DeleteForPersonel runs a single DELETE on the
 * given state for one user, or nothing for a non-positive number. SelectWithCashboxInfo rewrites
 * the entity's table definition so its criteria refer to the aliases CPX and CB, writes the joined
 * select text, and builds the WHERE clause through CreateSQL. The caller then sets FK_Personel and
 * FK_Department before each Open.
 */
#include "entities/CashBoxPersonelXTabFX.h"

#include "data/MirvanoFX.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

TCashBoxPersonelXTabFX::TCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseCashBoxPersonelXTabFX(AOwner, AState) {
  NameAfterClass();
}

bool TCashBoxPersonelXTabFX::DeleteForPersonel(TXState* AXState, int AUserIdNumber) {
  // A non-positive number returns true without sending any statement.
  if (AUserIdNumber <= 0) return true;
  // The number is an integer: it goes into the text as its digits.
  TExtSQLQuery q(nullptr, AXState);
  q.SQL().Add("/*TCashBoxPersonelXTabFX.DeleteForPersonel*/DELETE CashBoxPersonelXTab WHERE FK_Personel = " +
              IntToStr(AUserIdNumber));
  q.ExecSQL();
  return true;
}

void TCashBoxPersonelXTabFX::SelectWithCashboxInfo() {
  const auto* x = MirvanoDef->CashBoxPersonelXTab();
  const String& department = MirvanoDef->CashBox()->FK_Department();
  // Prefixing every attribute with CPX makes criteria such as FK_Personel read CPX.FK_Personel in
  // the joined statement.
  TableDef()->PrefixAllAttr("CPX");
  // Adds, from the FK_CashBox item, an attribute named as CashBox's FK_Department, and the next
  // line gives it the CB prefix.
  TableDef()->Add(*TableDef()->Item(x->FK_CashBox()), department);
  TableDef()->Item(department)->FieldNamePrefix = "CB";
  SelectSQL().Clear();
  SelectSQL().Add("/*" + ClassName() + ".SelectWithCashboxInfo*/");
  SelectSQL().Add("select CPX.*, CB.Name, CB.Amount");
  SelectSQL().Add("from dbo.CashBoxPersonelXTab CPX with (NOLOCK)");
  SelectSQL().Add("  inner join dbo.CashBox CB with (NOLOCK) on CPX.FK_Cashbox = CB.PK_Cashbox");
  // Setting both criteria before CreateSQL makes the WHERE clause carry CPX.FK_Personel and
  // CB.FK_Department as two parameters.
  SetAsInteger(x->FK_Personel(), 0);
  SetAsInteger(department, 0);
  CreateSQL();
}

}  // namespace mirvano
