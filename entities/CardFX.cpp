/*
 * Reads and writes rows of table Card through short-lived TCardFX queries: each static helper
 * builds its own instance, sets properties as values or criteria, then executes or opens it.
 * Writes run on the caller's transaction state and reads on the default one. The search by number
 * binds an escaped copy of the number into LIKE patterns and takes the first row of a newest-first
 * order.
 */
#include "entities/CardFX.h"

#include "data/MirvanoFX.h"

namespace mirvano {

TCardFX::TCardFX(TComponent* AOwner, TXState* AState) : TBaseCardFX(AOwner, AState) { NameAfterClass(); }

int TCardFX::CardAdd(TXState* aState, const String& aCardString, int aLogNumber) {
  TCardFX q(nullptr, aState);
  q.Insert();
  q.Properties()->SetCardString(aCardString);
  q.Properties()->SetLogNumber(aLogNumber);
  q.ExecSQL(false, true);
  int identity = 0;
  if (!q.GetIdentity(identity)) return 0;
  return identity;
}

bool TCardFX::CardExist(const String& aCardString, int& PK_Card) {
  TCardFX q(nullptr);
  q.Properties()->SetCardString(aCardString);
  q.Open();
  if (q.Eof()) {
    PK_Card = 0;
    return false;
  }
  PK_Card = q.Properties()->PK_Card();
  return true;
}

void TCardFX::CardUpdate(TXState* aState, int PK_Card, const String& aCardString) {
  TCardFX q(nullptr, aState);
  q.Properties()->SetPK_Card(PK_Card);
  q.Edit();
  q.Properties()->SetCardString(aCardString);
  q.ExecSQL(false, true);
}

bool TCardFX::GetCardString(int PK_Card, String& CardString) {
  CardString.clear();
  TCardFX q(nullptr);
  q.Properties()->SetPK_Card(PK_Card);
  q.Open();
  if (q.Eof()) return false;
  CardString = q.Properties()->CardString();
  return true;
}

String TCardFX::EscapeLikeText(const String& aCardNo) {
  String out;
  for (char c : aCardNo) {
    // Example: "47%1" becomes "47\%1", so with ESCAPE '\' the pattern matches only a literal
    // percent sign.
    if (c == '%' || c == '_' || c == '[' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool TCardFX::GetCardStringByCardNo(const String& aCardNo, String& CardString) {
  CardString.clear();
  // An empty number would make the patterns match any card.
  if (aCardNo.empty()) return false;
  TCardFX q(nullptr);
  // The number is bound by the query (once for each pattern), so that a
  // rebuild of the statement keeps it.
  const String first = q.BindValue(EscapeLikeText(aCardNo));
  const String second = q.BindValue(EscapeLikeText(aCardNo));
  q.SelectSQL().Add("SELECT CardString FROM dbo.Card WITH (NOLOCK)");
  // With 4711 the first pattern matches " ^4711? tpbc " and the second " ;x & 4711? tpbc "; "471"
  // matches neither, because "?" must follow the number directly.
  q.WhereSQL().Add("AND (CardString LIKE '%^' + " + first + " + '?% ' ESCAPE '\\' OR CardString LIKE ' %& ' + " +
                   second + " + '?% ' ESCAPE '\\') AND (CardString LIKE ' %tpbc% ' OR CardString LIKE ' %TPBC% ')");
  // Newest first, so the single row read below is the one with the highest LogNumber.
  q.SetOrderBySQL("order by LogNumber desc");
  q.Open();
  if (q.Eof()) return false;
  CardString = q.FieldByName("CardString").AsString();
  return true;
}

}  // namespace mirvano
