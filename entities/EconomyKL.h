// Captions of the economy side: payment types, economy customer types, the key
// fields and references of the economy export, the economy systems and the
// kinds of amount. Constant texts indexed from 0; the payment types are the
// ordinals that Transactions.Payment holds.
#pragma once

#include <cstddef>

namespace mirvano {

inline constexpr const char* PaymentTypeCaptions[21] = {
    "NotDefined",       "Ledger",           "Voucher",           "Cash",
    "CreditCard",       "Transfer",         "Currency",          "Other",
    "SMS",              "Cash+",            "Checkin deposit",   "Wanted deposit",
    "Received deposit", "Expenses",         "Creditor",          "Gift Cert. Redeem",
    "Gift Cert. Cancel", "Gift Cert. Issue", "Mirvano Payment Card", "Acc. Receivable",
    "No credit"};

inline constexpr const char* EconomyCustomerTypeCaptions[5] = {"NotDefined", "Guest", "Company", "Agent", "Agency"};

inline constexpr const char* KeyFieldCaptions[4] = {"None", "PhoneNumber", "CustomerNumber",
                                                    "Phone- and customerNumber"};

inline constexpr const char* ReferenceCaptions[5] = {"None", "Phone", "Customer", "Phone and customer",
                                                     "Customer name"};

inline constexpr const char* VoucherReferenceCaptions[6] = {"None",    "Phone",  "Customer", "Phone and customer",
                                                            "Voucher", "Customer name"};

// The economy systems and site variants that export modules exist for.
inline constexpr const char* EconomySystemCaptions[28] = {
    "None",
    "Molnvarde Tornsund",
    "Molnvarde Tornsund, site 2",
    "General ledger file",
    "General ledger file, site 2",
    "Fixed-width ledger file",
    "Semicolon ledger file",
    "Comma ledger file",
    "Tab ledger file",
    "XML ledger file",
    "Invoice file",
    "Invoice file, site 2",
    "Debtor file",
    "Creditor file",
    "Cash book file",
    "Daily sales file",
    "Daily sales file, site 2",
    "Monthly ledger file",
    "Central office ledger",
    "Central office ledger, site 2",
    "Chain ledger",
    "Chain ledger, site 2",
    "Franchise ledger",
    "Restaurant ledger",
    "Conference ledger",
    "Payroll file",
    "Statistics file",
    "Custom export"};

inline constexpr const char* AmountKindCaptions[2] = {"Money", "%"};

inline constexpr const char* CountryCaptions[2] = {"Denmark", "Norway"};

namespace EconomyKL {
// True when every entry of the array is given (an initializer list shorter
// than the array leaves null entries at its end).
template <std::size_t N>
constexpr bool Complete(const char* const (&ACaptions)[N]) {
  for (const char* caption : ACaptions)
    if (caption == nullptr) return false;
  return true;
}
static_assert(Complete(PaymentTypeCaptions) && Complete(EconomyCustomerTypeCaptions) && Complete(KeyFieldCaptions) &&
              Complete(ReferenceCaptions) && Complete(VoucherReferenceCaptions) && Complete(EconomySystemCaptions) &&
              Complete(AmountKindCaptions) && Complete(CountryCaptions));
}  // namespace EconomyKL

}  // namespace mirvano
