// Cards: the rows of table Card, each the data a card reader delivers for one
// card (CardString). A card number is part of that data; a card is found by
// its number in the card strings of the kind the readers deliver.
#pragma once

#include "entities/BaseCardFX.h"

namespace mirvano {

class TCardFX : public TBaseCardFX {
 public:
  explicit TCardFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TCardFX)

  // Inserts a card on aState; answers its new PK_Card (0 when the server
  // returned no identity).
  static int CardAdd(TXState* aState, const String& aCardString, int aLogNumber);
  // The key of the card whose data is aCardString; False and PK_Card 0 when
  // there is none.
  static bool CardExist(const String& aCardString, int& PK_Card);
  // Replaces the data of card PK_Card on aState.
  static void CardUpdate(TXState* aState, int PK_Card, const String& aCardString);
  // The data of card PK_Card; False (CardString empty) when there is none.
  static bool GetCardString(int PK_Card, String& CardString);
  // The data of the newest card (highest LogNumber) that holds the card
  // number aCardNo after "^" or after "& ", followed by "?", in a card string
  // that begins and ends with a blank and holds "tpbc". The number is matched
  // as it stands: "%", "_" and "[" in it are no wildcards. False (CardString
  // empty) when there is none, and for an empty number.
  static bool GetCardStringByCardNo(const String& aCardNo, String& CardString);

  // aCardNo with every character that a LIKE pattern reads as a wildcard
  // ("%", "_", "[") or as the escape character ("\") escaped by "\".
  static String EscapeLikeText(const String& aCardNo);
};

}  // namespace mirvano
