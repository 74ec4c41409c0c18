/*
 * Implements the column facade of the card cross tables and their base entity. The facade finds
 * the owner's key column names once, from the query's table definition, and then reads and writes
 * them by name on the owning query. The entity makes its facade on first use. OpenByCardString
 * builds and opens a select that joins the card and its types, and FindByCardStringOn opens a
 * given instance that way and reads the first row through the facade. PrimaryKeySet and both
 * OpenByPrimaryKey overloads raise an abstract error unless a subclass overrides them.
 */
#include "entities/BaseCardXTabFX.h"

namespace mirvano {

namespace {
// The columns that every card cross table has.
const char* const kFK_Card = "FK_Card";
const char* const kLogNumberCreate = "LogNumberCreate";
const char* const kLogNumberDelete = "LogNumberDelete";
const char* const kType = "Type";
}  // namespace

// ---- TCardXTabAccess -------------------------------------------------------------

TCardXTabAccess::TCardXTabAccess(TExtQuery* Owner) : TTableAccess(Owner) {
  // Without a table definition both key names stay empty unless ChangePrimaryKeyNames sets them
  // later.
  if (Owner->TableDef() == nullptr) return;
  int found = 0;
  for (const TAttribute* a : *Owner->TableDef()) {
    // SameText makes the FK_Card test case-insensitive; columns not marked as keys or not Original
    // are skipped. Example: key columns FK_Card, PK_Owner, PK_Room give the first name PK_Owner
    // and the second PK_Room.
    if (!a->KeyField || !a->Original || SameText(a->FieldName, kFK_Card)) continue;
    (found == 0 ? FPrimaryKeyFirst : FPrimaryKeySecond) = a->FieldName;
    // A third key column is never looked at.
    if (++found == 2) break;
  }
}

// From here on, PrimaryKey and SetPrimaryKey use these names instead of the ones found in the
// constructor.
void TCardXTabAccess::ChangePrimaryKeyNames(const String& APrimaryKeyFirst, const String& APrimaryKeySecond) {
  FPrimaryKeyFirst = APrimaryKeyFirst;
  FPrimaryKeySecond = APrimaryKeySecond;
}

int TCardXTabAccess::FK_Card() const { return FExtQuery->GetAsInteger(kFK_Card); }
void TCardXTabAccess::SetFK_Card(int Value) { FExtQuery->SetAsInteger(kFK_Card, Value); }
int TCardXTabAccess::LogNumberCreate() const { return FExtQuery->GetAsInteger(kLogNumberCreate); }
void TCardXTabAccess::SetLogNumberCreate(int Value) { FExtQuery->SetAsInteger(kLogNumberCreate, Value); }
int TCardXTabAccess::LogNumberDelete() const { return FExtQuery->GetAsInteger(kLogNumberDelete); }
void TCardXTabAccess::SetLogNumberDelete(int Value) { FExtQuery->SetAsInteger(kLogNumberDelete, Value); }
// The integer is cast without a range check; only OpenByCardString's select gives a Type column.
TCardType TCardXTabAccess::Type() const { return static_cast<TCardType>(FExtQuery->GetAsInteger(kType)); }

// Ix only selects which stored name is read, so pkSecond on a one-column key reads the empty
// second name.
int TCardXTabAccess::PrimaryKey(TPrimaryKey Ix) const { return FExtQuery->GetAsInteger(PrimaryKeyName(Ix)); }
void TCardXTabAccess::SetPrimaryKey(TPrimaryKey Ix, int Value) { FExtQuery->SetAsInteger(PrimaryKeyName(Ix), Value); }

// ---- TBaseCardXTabFX -------------------------------------------------------------

TBaseCardXTabFX::TBaseCardXTabFX(TComponent* AOwner, TXState* AState) : TExtQuery(AOwner, AState) {
  NameAfterClass();
}

// The facade keeps a pointer to this query, so it is destroyed here, before the query's own parts.
TBaseCardXTabFX::~TBaseCardXTabFX() { FProperties.reset(); }

TCardXTabAccess* TBaseCardXTabFX::Properties() {
  // The facade is made once and returned on each later call, so name changes made through
  // ChangePrimaryKeyNames persist.
  if (!FProperties) FProperties = std::make_unique<TCardXTabAccess>(this);
  return FProperties.get();
}

void TBaseCardXTabFX::ClearSelect() { ClearSQL(false); }

TCardXTabPrimaryKeySet TBaseCardXTabFX::PrimaryKeySet() const { AbstractError(); }

void TBaseCardXTabFX::OpenByPrimaryKey(TClientDataSet* /*AClientDataset*/) { AbstractError(); }

void TBaseCardXTabFX::OpenByPrimaryKey(const TCardXTabPrimaryKeys& /*APrimaryKeys*/) { AbstractError(); }

void TBaseCardXTabFX::OpenByCardString(const String& CardString) {
  // The table name comes from the definition, so without one there is nothing to select from.
  if (TableDef() == nullptr) AbstractError();
  // The client is closed before the SQL is rebuilt, so the new text is what Open runs.
  if (Client()->Active()) Client()->Close();
  ClearSelect();
  // The card's data and its types are in other tables: the select joins them.
  const String hint = GetTableHintSQL();
  // The LEFT JOINs keep links of cards without a type, with Type null. A card with several types
  // gives one row per type.
  SelectSQL().Add("/*" + ClassName() + ".OpenByCardString*/ SELECT X.*,Card.CardString,CT.Type FROM " +
                  TableDef()->TableName() + " X" + hint + "INNER JOIN Card" + hint +
                  " ON X.FK_Card=Card.PK_Card LEFT JOIN CardTypeXTab CTX" + hint +
                  " ON Card.PK_Card=CTX.FK_Card LEFT JOIN CardType CT" + hint + " ON CTX.FK_CardType=CT.PK_CardType");
  // Bound by the query, so that a recovery's rebuild keeps the value.
  WhereSQL().Add("AND Card.CardString = " + BindValue(CardString));
  Client()->Open();
}

bool TBaseCardXTabFX::FindByCardStringOn(std::unique_ptr<TBaseCardXTabFX> AInstance, const String& CardString,
                                         int& APrimaryKey1, int& APrimaryKey2, TCardType& ACardType) {
  // The outputs are reset before the query runs, so a false return, or an exception from the open,
  // leaves them at -1, -1 and ctUnknown.
  APrimaryKey1 = -1;
  APrimaryKey2 = -1;
  ACardType = ctUnknown;
  AInstance->OpenByCardString(CardString);
  if (AInstance->Client()->IsEmpty()) return false;
  TCardXTabAccess* p = AInstance->Properties();
  // Only the current first row is read; further rows, such as a card's other types, are ignored.
  APrimaryKey1 = p->PrimaryKey(pkFirst);
  // Asks the subclass; on the base class this raises the abstract error.
  if (AInstance->PrimaryKeySet() == pksTwo) APrimaryKey2 = p->PrimaryKey(pkSecond);
  ACardType = p->Type();
  return true;
}

}  // namespace mirvano
