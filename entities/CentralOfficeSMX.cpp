/*
 * Reads central-office settings. Each flag passes its setting and the customer number to
 * THotelSetupTX. The booking type is read as an integer and falls back to cotNone when it is out
 * of range. HotelNumberLocal uses the booking type first and then looks up the hotel marked
 * LocalHotel in the shared hotel list.
 */
#include "entities/CentralOfficeSMX.h"

#include "entities/CustomerFX.h"
#include "entities/HotelSetupTX.h"

namespace mirvano {

bool TCentralOfficeSMX::BookkeepingPerHotel(int ACustomerNumber) {
  return THotelSetupTX::SettingBool(hsBookkeepingPerHotel, ACustomerNumber, {});
}

bool TCentralOfficeSMX::CentralBookingRefreshPlansOnActivate(int ACustomerNumber) {
  return THotelSetupTX::SettingBool(hsCentralBookingRefreshPlansOnActivate, ACustomerNumber, {});
}

bool TCentralOfficeSMX::CentralOfficeSeperateResSeries(int ACustomerNumber) {
  return THotelSetupTX::SettingBool(hsCentralOfficeSeperateResSeries, ACustomerNumber, {});
}

bool TCentralOfficeSMX::ExportOnDomino(int ACustomerNumber) {
  return THotelSetupTX::SettingBool(hsExportOnDomino, ACustomerNumber, {});
}

TCentralOfficeType TCentralOfficeSMX::CentralBookingType() {
  const int ordinal = THotelSetupTX::SettingInt(hsCentralBookingType, 0);
  // A stored ordinal below cotNone or above cotMPMS falls back to cotNone instead of being cast to
  // an undefined enum value.
  if (ordinal < cotNone || ordinal > cotMPMS) return cotNone;
  return static_cast<TCentralOfficeType>(ordinal);
}

int TCentralOfficeSMX::HotelNumberLocal() {
  // Only the cotMPMS booking type has a local hotel number; every other type returns 0.
  if (CentralBookingType() != cotMPMS) return 0;
  const Variant number = TCustomerFX::SharedHotels()->Client()->Lookup("LocalHotel", Variant(true), "HotelNumber");
  // When no hotel has LocalHotel set to true, the lookup gives Null or Empty, and the result is 0.
  if (VarIsNull(number) || VarIsEmpty(number)) return 0;
  return number.AsInteger();
}

}  // namespace mirvano
