// The kinds of card. Column CardType.Type holds the ordinal.
#pragma once

#include <cstdint>

namespace mirvano {

enum TCardType : std::uint8_t {
  ctUnknown,
  ctVing,
  ctBonus,
  ctSocialSecurity,
  ctLogin,
  ctVIApaymentAdult,
  ctVIApaymentChild,
  ctSCCCampingCard,
  ctGiftCertificate,
  ctChargeCard,
  ctCustomerCard,
  ctCorvaPlumexReward,
  ctSovelkant
};
inline constexpr int CardTypeCount = 13;

}  // namespace mirvano
