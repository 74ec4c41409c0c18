// Staff cards: the links of table PersonnelCardXTab between a user
// (UserIDNumber) and a card (FK_Card). A link is active while its
// LogNumberDelete is null; a deleted link is kept and reactivated when the
// card is given to the same user again.
#pragma once

#include "entities/BaseCardXTabFX.h"

namespace mirvano {

class TPersonnelCardXTabFX : public TBaseCardXTabFX {
 public:
  // Bound to the dictionary's definition of PersonnelCardXTab.
  explicit TPersonnelCardXTabFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TPersonnelCardXTabFX)

  // The owner key is the user number alone.
  TCardXTabPrimaryKeySet PrimaryKeySet() const override { return pksOne; }
  // Opens the active links of the users whose numbers are the first field of
  // the rows of AClientDataset, each with the user's UserIDCode and Passwd,
  // the card's CardString and the Type of every enabled card type of the
  // card. Without rows (or without AClientDataset) opens every active link.
  void OpenByPrimaryKey(TClientDataSet* AClientDataset) override;
  using TBaseCardXTabFX::OpenByPrimaryKey;

  // The first link of the card CardString: APrimaryKey1 its user number,
  // ACardType the kind of a type of the card. See FindByCardStringOn.
  static bool FindByCardString(const String& CardString, int& APrimaryKey1, int& APrimaryKey2, TCardType& ACardType);
  // The login code and stored password of the user whose active link holds
  // card FK_Card with an enabled card type of kind ACardType; both empty and
  // False when there is none.
  static bool GetUserInfoFromCard(int FK_Card, TCardType ACardType, String& AUserIDCode, String& APassword);
  // Activates the link of user and card on AState: a link that exists (also
  // a deleted one) gets LogNumberCreate LogNumberAdd and LogNumberDelete
  // null; otherwise a new link is inserted.
  static void PersonnelCardAdd(TXState* AState, int AUserIDNumber, int FK_Card, int LogNumberAdd);
  // Deactivates the active link of user and card on AState (LogNumberDelete
  // := LogNumberDelete); nothing when there is no active link.
  static void PersonnelCardDelete(TXState* AState, int AUserIDNumber, int FK_Card, int LogNumberDelete);
  // The card of the user's first active link; False (FK_Card unchanged)
  // when the user has none.
  static bool PersonnelCardExists(int AUserIDNumber, int& FK_Card);
  // The user of the card's first active link; False (UserIDNumber
  // unchanged) when the card has none.
  static bool PersonnelCardAssigned(int FK_Card, int& UserIDNumber);

 private:
  // The select of the active staff card links with the column list AColumns.
  String StaffCardSelect(const String& AColumns);
  // Moves the open client to its first active link; False when none.
  bool FirstActiveLink();
};

}  // namespace mirvano
