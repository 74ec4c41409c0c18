// How the installation is tied to a central office or chain: the central
// office settings, the kind of link, and the local hotel's number in the
// multi-hotel mode (cotMPMS). Read through the typed settings facade; nothing
// is cached here.
#pragma once

#include "foundation/SystemTL.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

class TCentralOfficeSMX : public TObject {
 public:
  // The four central office switches. They are global settings: they answer
  // for ACustomerNumber 0 or -1 and fail (the settings model's per-hotel
  // message) for a customer number above 0.
  static bool BookkeepingPerHotel(int ACustomerNumber);
  static bool CentralBookingRefreshPlansOnActivate(int ACustomerNumber);
  static bool CentralOfficeSeperateResSeries(int ACustomerNumber);
  static bool ExportOnDomino(int ACustomerNumber);
  // The setting hsCentralBookingType taken as the ordinal; a stored number
  // that is no kind of link reads as cotNone.
  static TCentralOfficeType CentralBookingType();
  // 0 unless in the multi-hotel mode; there, the HotelNumber of the shared
  // hotels' row marked LocalHotel, 0 when no row is or its number is null.
  static int HotelNumberLocal();
};

}  // namespace mirvano
