// Ware types and the credit-card prefix table.
#pragma once

#include <cstdint>

#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

enum TWareGroupType {
  wgtware,
  wgtpayment,
  wgtRooms,
  wgtHalls,
  wgtFee,
  wgtProvision,
  wgtSMS,
  wgtManualRooms,
  wgtManualHalls,
  wgtNotDefined
};

struct TCreditCardRecord {
  const char* Prefix;  // leading digits of the card number
  const char* Name;
};

// A ware with its group, price, stock and accounts.
struct TSubWareGroup {
  std::int32_t WareNumber = 0;
  std::int32_t WareGroupNumber = 0;
  std::int32_t WareGroupSortNumber = 0;
  TWareGroupType WareGroupPayment = wgtware;
  std::int32_t SortNumber = 0;
  String Text;
  Currency Price;
  bool Arrangement = false;
  double CurrentStock = 0;
  std::int32_t OrderAgainLevel = 0;
  std::int32_t NumberToBuy = 0;
  Currency LastBuyPrice;
  double AvanceProcent = 0;
  String Department;
  String DepartmentService;
  std::int32_t ResultAccountNumber = 0;
  std::int32_t BalanceAccountNumber = 0;
  std::int32_t stockAccountNumber = 0;
  std::int32_t CountryNumber = 0;
  bool AllowZeroPrice = false;
  double DiscountValue = 0;
};

// The tokens of a credit-card receipt text.
inline constexpr const char* CreditCardTextTokens[7] = {"CardTypeText", "CardNo",   "ExpireDate",       "ResearchNo",
                                                        "AuthStatus",   "AuthCode", "AccountCreditText"};

// The field names of the card data, in the order of CreditCardTextTokens.
inline constexpr const char* CreditCardFieldNames[7] = {
    "CardTypeText",        "CardNumberHotCopy", "ExpireDate",       "ResearchNumber",
    "AuthorizationStatus", "AuthorizationCode", "AccountCreditText"};

// Card names by number prefix, in the order in which the card check reads them.
inline constexpr int CreditCardPrefixCount = 30;
extern const TCreditCardRecord CreditCardPrefixTable[CreditCardPrefixCount];

// The unit's module-wide ware record; its start-up sets WareNumber to 0.
TSubWareGroup& SubWareGroup();

namespace WareTL {
void StartUp();
void ShutDown();
}  // namespace WareTL

}  // namespace mirvano
