// Customer types.
#pragma once

#include "foundation/EnumSet.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// Ten values with ordinals 0 to 9, which matches TChosenTypeSet's count of 10; a value added here
// needs a larger count, or TEnumSet's Include and Contains ignore it.
enum TChosenType {
  ctDummy,
  ctGuest,
  ctCompany,
  ctAgency,
  ctCompanyCorp,
  ctAgencyCorp,
  ctAgent,
  ctSalesChannel,
  ctContactPerson,
  ctNotDefined
};
using TChosenTypeSet = TEnumSet<TChosenType, 10>;

// Eleven values, matching the count of 11 in TCustomerFieldTypeSet; cftAll has ordinal 0 and so is
// bit 0 of such a set.
enum TCustomerFieldType {
  cftAll,
  cftCustomerNumber,
  cftFullName,
  cftPhoneNumber,
  cftFaxNumber,
  cftEmail,
  cftFirstName,
  cftLastName,
  cftCustomerType,
  cftTitle,
  cftCellPhoneNumber
};
using TCustomerFieldTypeSet = TEnumSet<TCustomerFieldType, 11>;

// One value, so TCustomerSelectOptionSet uses only bit 0.
enum TCustomerSelectOption { csoExcludeDeleted };
using TCustomerSelectOptionSet = TEnumSet<TCustomerSelectOption, 1>;

enum TCustomerLinkType { clCustomerLink, clContactPerson };

enum TMailAddressType {
  maDefaultMail,
  maPrivateMail,
  maInvoiceMail,
  maVoucherMail,
  maDirectMail,
  maConfirmationMail,
  maAutoMail1,
  maAutoMail2
};

enum TCustomerColorNumber { ccnHotelNumber, ccnCustomerNumber };

struct TCustomerPhoneNumbers {
  String Phone;
  String Cell;
};

}  // namespace mirvano
