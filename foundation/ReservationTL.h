// Reservation types and the display formats of amounts.
#pragma once

#include "foundation/EnumSet.h"

namespace mirvano {

enum TSmokerStatus { ssNotSmoker, ssSmoker, ssUnknown };

enum TReservationStatus {
  rsConfirmed,
  rsProvisional,
  rsGuaranteed,
  rsWaitinglist,
  rsTentative,
  rsInhouse,
  rsOutOfHouse,
  rsCancelled,
  rsNoShow
};
using TReservationStatusSet = TEnumSet<TReservationStatus, 9>;

enum TReservationType { rtSingle, rtGroup, rtWalkIn, rtConference, rtMeeting, rtDayRoom, rtOther1, rtOther2, rtNone };
using TReservationTypeSet = TEnumSet<TReservationType, 9>;

// The three kinds of objects that carry reservation-related settings.
inline constexpr const char* ReservationObjectNames[3] = {"HotelSetup", "Customer", "Product"};

// Display format of money amounts.
inline constexpr const char* MoneyDisplayFormat = "#,##0.00";
// Display format of whole numbers (the integral part of prices).
inline constexpr const char* WholeNumberDisplayFormat = "#,##0";

}  // namespace mirvano
