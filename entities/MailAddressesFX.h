// A customer's mail addresses by kind (table MailAddresses): saving one
// address (insert, update or delete as needed), reading one with a fall-back
// to the default address, and finding a customer by its default address.
//
// Database failures pass through unchanged; the queries are freed on the way
// out. A missing address is no failure.
#pragma once

#include "entities/BaseMailAddressesFX.h"
#include "foundation/CustomerTL.h"

namespace mirvano {

class TMailAddressesFX : public TBaseMailAddressesFX {
 public:
  // Bound to AState when given, otherwise to the default state; named after
  // its class.
  explicit TMailAddressesFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TMailAddressesFX)

  // Stores aContents as the customer's address of that kind, on aState: a
  // stored row of that kind is updated (also one whose address is empty, so
  // a customer keeps one row a kind), or deleted when aContents is empty
  // and the stored address is not; without a row a new one is inserted.
  // Nothing is written when both the stored address and aContents are empty.
  static void Save(TXState* aState, int aCustomerNumber, TMailAddressType aMailAddressType, const String& aContents);
  // The customer's address of that kind, else its default address (kind
  // maDefaultMail), else empty. On the default state.
  static String GetMailAddress(int aCustomerNumber, TMailAddressType aMailAddressType);
  // Whether some customer has AEmailAddress as its default address.
  static bool CheckEmailAddressExists(const String& AEmailAddress);
  // The customer whose default address is AEmailAddress; -1 when none.
  static int GetCustomerNumberFromEmailAddress(const String& AEmailAddress);
};

}  // namespace mirvano
