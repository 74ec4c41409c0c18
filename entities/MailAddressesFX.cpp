/*
 * Each method builds a short-lived query of this class, sets its criteria through Properties() and
 * opens its client dataset, reading fields by the names MirvanoDef gives. Save reads the stored
 * row with one query, then edits, deletes or inserts through a second query run by ExecSQL. The
 * two lookups by address share a helper that filters on the default kind.
 */
#include "entities/MailAddressesFX.h"

#include "data/MirvanoFX.h"

namespace mirvano {

namespace {

// The default-address query: criteria MailAddress = AEmailAddress and
// MailAddressType = maDefaultMail, its client dataset open.
void OpenDefaultAddress(TMailAddressesFX& AQuery, const String& AEmailAddress) {
  AQuery.Properties()->SetMailAddress(AEmailAddress);
  AQuery.Properties()->SetMailAddressType(maDefaultMail);
  AQuery.Client()->Open();
}

}  // namespace

TMailAddressesFX::TMailAddressesFX(TComponent* AOwner, TXState* AState) : TBaseMailAddressesFX(AOwner, AState) {
  NameAfterClass();
}

void TMailAddressesFX::Save(TXState* aState, int aCustomerNumber, TMailAddressType aMailAddressType,
                            const String& aContents) {
  bool stored = false;
  String current;
  {
    // Scoped, so the reading query is freed before the writing one is built.
    TMailAddressesFX query(nullptr, aState);
    query.Properties()->SetCustomerNumber(aCustomerNumber);
    query.Properties()->SetMailAddressType(aMailAddressType);
    TBasicClient* client = query.Client();
    client->Open();
    // True even when the stored address is empty; that row is then updated rather than duplicated.
    stored = !client->IsEmpty();
    if (stored) current = client->FieldByName(MirvanoDef->MailAddresses()->MailAddress()).AsString();
  }
  // Example: no row and empty aContents, or a row with an empty address and empty aContents, both
  // return here without writing.
  if (current.empty() && aContents.empty()) return;

  TMailAddressesFX query(nullptr, aState);
  if (stored && !aContents.empty()) {
    // A stored row of that kind is updated, also when its address is empty:
    // a second row of the same kind could hide the new address.
    query.Properties()->SetCustomerNumber(aCustomerNumber);
    query.Properties()->SetMailAddressType(aMailAddressType);
    // The row is picked by customer and kind before Edit; only the address is set afterwards.
    query.Edit();
    query.Properties()->SetMailAddress(aContents);
  } else if (stored) {
    query.Properties()->SetCustomerNumber(aCustomerNumber);
    query.Properties()->SetMailAddressType(aMailAddressType);
    query.Delete();
  } else {
    query.Insert();
    query.Properties()->SetCustomerNumber(aCustomerNumber);
    query.Properties()->SetMailAddressType(aMailAddressType);
    query.Properties()->SetMailAddress(aContents);
  }
  query.ExecSQL(false, true);
}

String TMailAddressesFX::GetMailAddress(int aCustomerNumber, TMailAddressType aMailAddressType) {
  TMailAddressesFX query(nullptr);
  // Only the customer is filtered, so one open serves both the requested kind and the default
  // fall-back via Locate.
  query.Properties()->SetCustomerNumber(aCustomerNumber);
  TBasicClient* client = query.Client();
  client->Open();
  const String& type = MirvanoDef->MailAddresses()->MailAddressType();
  const String& address = MirvanoDef->MailAddresses()->MailAddress();
  if (client->Locate(type, Variant(static_cast<int>(aMailAddressType)))) return client->FieldByName(address).AsString();
  if (client->Locate(type, Variant(static_cast<int>(maDefaultMail)))) return client->FieldByName(address).AsString();
  return String();
}

bool TMailAddressesFX::CheckEmailAddressExists(const String& AEmailAddress) {
  TMailAddressesFX query(nullptr);
  OpenDefaultAddress(query, AEmailAddress);
  return !query.Client()->IsEmpty();
}

int TMailAddressesFX::GetCustomerNumberFromEmailAddress(const String& AEmailAddress) {
  TMailAddressesFX query(nullptr);
  OpenDefaultAddress(query, AEmailAddress);
  TBasicClient* client = query.Client();
  if (client->IsEmpty()) return -1;
  // When several customers share the default address, the first row's customer is returned.
  client->First();
  return client->FieldByName(MirvanoDef->MailAddresses()->CustomerNumber()).AsInteger();
}

}  // namespace mirvano
