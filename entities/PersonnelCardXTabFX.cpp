/*
 * Reads and writes the rows of PersonnelCardXTab, which link a user to a card. Reads go through
 * StaffCardSelect, one join that keeps only links whose LogNumberDelete is null and card types
 * that are enabled; OpenByPrimaryKey runs it on this object's client, GetUserInfoFromCard on a
 * fresh query. The static add, delete and lookup helpers each build a temporary instance keyed by
 * user and/or card and open its client. FirstActiveLink then leaves the cursor on the first active
 * row, and the helpers act on that row. Adding reuses an existing row, even a deleted one, rather
 * than inserting a second row for the same pair.
 */
#include "entities/PersonnelCardXTabFX.h"

#include "data/MirvanoFX.h"

namespace mirvano {

TPersonnelCardXTabFX::TPersonnelCardXTabFX(TComponent* AOwner, TXState* AState) : TBaseCardXTabFX(AOwner, AState) {
  NameAfterClass();
  SetTableDef(MirvanoDef->PersonnelCardXTab());
}

String TPersonnelCardXTabFX::StaffCardSelect(const String& AColumns) {
  const String hint = GetTableHintSQL();
  // The comment tag names OpenByPrimaryKey even when GetUserInfoFromCard builds the select.
  // AColumns is followed directly by "FROM", so callers end it with a blank. The hint goes after
  // every table name.
  return "/*" + ClassName() + ".OpenByPrimaryKey*/ SELECT " + AColumns + "FROM Personel P " + hint +
         "INNER JOIN PersonnelCardXTab PCX " + hint +
         " ON P.UserIDNumber=PCX.UserIDNumber AND PCX.LogNumberDelete IS NULL " + "INNER JOIN Card " + hint +
         " ON PCX.FK_Card=Card.PK_Card " + "INNER JOIN CardTypeXTab CTX " + hint + " ON Card.PK_Card=CTX.FK_Card " +
         "INNER JOIN CardType CT " + hint + " ON CTX.FK_CardType=CT.PK_CardType AND CT.Enabled=1";
}

void TPersonnelCardXTabFX::OpenByPrimaryKey(TClientDataSet* AClientDataset) {
  // Closing first lets the rebuilt select take effect on the next Open.
  if (Client()->Active()) Client()->Close();
  ClearSelect();
  SelectSQL().Add(StaffCardSelect("PCX.*,P.UserIDCode,P.Passwd,Card.CardString,CT.Type "));
  String users;
  // Walks the caller's rows, which leaves that dataset at Eof, and binds the first field of each
  // row as an integer. For example, rows 2 and 3 give two bound values joined by a comma.
  if (AClientDataset != nullptr && AClientDataset->Active())
    for (AClientDataset->First(); !AClientDataset->Eof(); AClientDataset->Next())
      users += (users.empty() ? "" : ",") + BindValue(AClientDataset->Fields(0).AsInteger());
  // With no user numbers, no condition is added, so every active link is opened.
  if (!users.empty()) WhereSQL().Add("AND P.UserIDNumber IN (" + users + ")");
  Client()->Open();
}

bool TPersonnelCardXTabFX::FindByCardString(const String& CardString, int& APrimaryKey1, int& APrimaryKey2,
                                            TCardType& ACardType) {
  // A fresh, ownerless instance is handed to FindByCardStringOn, which takes ownership through the
  // unique_ptr.
  return FindByCardStringOn(std::make_unique<TPersonnelCardXTabFX>(nullptr), CardString, APrimaryKey1, APrimaryKey2,
                            ACardType);
}

bool TPersonnelCardXTabFX::GetUserInfoFromCard(int FK_Card, TCardType ACardType, String& AUserIDCode,
                                               String& APassword) {
  // The outputs are cleared up front, so a False return leaves both of them empty.
  AUserIDCode.clear();
  APassword.clear();
  TPersonnelCardXTabFX q(nullptr);
  q.ClearSelect();
  q.SelectSQL().Add(q.StaffCardSelect("P.UserIDCode,P.Passwd "));
  // The where lines are rebuilt from scratch. The card number and the card type's ordinal are
  // written into the text as integers, not bound.
  q.WhereSQL().Clear();
  q.WhereSQL().Add("AND PCX." + MirvanoDef->PersonnelCardXTab()->FK_Card() + " = " + IntToStr(FK_Card));
  q.WhereSQL().Add("AND CT." + MirvanoDef->CardType()->Type_() + " = " + IntToStr(static_cast<int>(ACardType)));
  q.Open();
  if (q.Eof()) return false;
  AUserIDCode = q.GetAsString(MirvanoDef->Personel()->UserIDCode());
  APassword = q.GetAsString(MirvanoDef->Personel()->PASSWD());
  return true;
}

bool TPersonnelCardXTabFX::FirstActiveLink() {
  TBasicClient* client = Client();
  const String deleted = MirvanoDef->PersonnelCardXTab()->LogNumberDelete();
  // Scans from the first row and stops on the first row whose LogNumberDelete is null. The cursor
  // stays there, so callers read that row's fields next.
  for (client->First(); !client->Eof(); client->Next())
    if (client->FieldByName(deleted).IsNull()) return true;
  return false;
}

void TPersonnelCardXTabFX::PersonnelCardAdd(TXState* AState, int AUserIDNumber, int FK_Card, int LogNumberAdd) {
  const TPersonnelCardXTabDef* def = MirvanoDef->PersonnelCardXTab();
  TPersonnelCardXTabFX q(nullptr, AState);
  // Setting both key values limits the open to rows of this user and card, deleted rows included.
  q.SetAsInteger(def->UserIDNumber(), AUserIDNumber);
  q.SetAsInteger(def->FK_Card(), FK_Card);
  TBasicClient* client = q.Client();
  client->Open();
  // An existing row, active or deleted, is reused: its create number is replaced and its delete
  // number cleared. Only the row under the cursor is edited, and the update is applied at once.
  if (!client->IsEmpty()) {
    client->Edit();
    client->FieldByName(def->LogNumberCreate()).SetAsInteger(LogNumberAdd);
    client->FieldByName(def->LogNumberDelete()).Clear();
    client->Post();
    client->ExtApplyUpdates();
    return;
  }
  // No row exists for the pair, so a parameterised insert of the three columns follows;
  // LogNumberDelete is not among the inserted columns.
  client->Close();
  TExtSQLQuery insert(nullptr, AState);
  insert.SQL().Add("INSERT INTO " + q.TableDef()->TableName() + " (" + def->UserIDNumber() + "," + def->FK_Card() +
                   "," + def->LogNumberCreate() + ") VALUES (:" + def->UserIDNumber() + ",:" + def->FK_Card() + ",:" +
                   def->LogNumberCreate() + ")");
  insert.ParamByName(def->UserIDNumber()).SetAsInteger(AUserIDNumber);
  insert.ParamByName(def->FK_Card()).SetAsInteger(FK_Card);
  insert.ParamByName(def->LogNumberCreate()).SetAsInteger(LogNumberAdd);
  insert.ExecSQL(false);
}

void TPersonnelCardXTabFX::PersonnelCardDelete(TXState* AState, int AUserIDNumber, int FK_Card, int LogNumberDelete) {
  const TPersonnelCardXTabDef* def = MirvanoDef->PersonnelCardXTab();
  TPersonnelCardXTabFX q(nullptr, AState);
  q.SetAsInteger(def->UserIDNumber(), AUserIDNumber);
  q.SetAsInteger(def->FK_Card(), FK_Card);
  q.Client()->Open();
  // There is nothing to do when the link is already deleted or absent.
  if (!q.FirstActiveLink()) return;
  TBasicClient* client = q.Client();
  client->Edit();
  client->FieldByName(def->LogNumberDelete()).SetAsInteger(LogNumberDelete);
  client->Post();
  client->ExtApplyUpdates();
}

bool TPersonnelCardXTabFX::PersonnelCardExists(int AUserIDNumber, int& FK_Card) {
  const TPersonnelCardXTabDef* def = MirvanoDef->PersonnelCardXTab();
  TPersonnelCardXTabFX q(nullptr);
  q.SetAsInteger(def->UserIDNumber(), AUserIDNumber);
  q.Client()->Open();
  if (!q.FirstActiveLink()) return false;
  // The value comes from the row on which FirstActiveLink stopped.
  FK_Card = q.Client()->FieldByName(def->FK_Card()).AsInteger();
  return true;
}

bool TPersonnelCardXTabFX::PersonnelCardAssigned(int FK_Card, int& UserIDNumber) {
  const TPersonnelCardXTabDef* def = MirvanoDef->PersonnelCardXTab();
  TPersonnelCardXTabFX q(nullptr);
  q.SetAsInteger(def->FK_Card(), FK_Card);
  q.Client()->Open();
  if (!q.FirstActiveLink()) return false;
  UserIDNumber = q.Client()->FieldByName(def->UserIDNumber()).AsInteger();
  return true;
}

}  // namespace mirvano
