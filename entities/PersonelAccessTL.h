// The modules a user logs in to: the launcher's module list, which is also
// the list of the launcher's access functions.
#pragma once

#include <cstdint>

namespace mirvano {

// The module of a login. The ordinals are the function numbers of the
// launcher's access area (ppSelector). afExecDummy marks a system login,
// which tests no access right (its password is tested as any other).
enum TSelectorAreaFunctions : std::uint8_t {
  afExecBooking,
  afExecCashier,
  afExecMarketing,
  afExecManagement,
  afExecHotelSetUp,
  afExecReports,
  afExecNightAudit,
  afExecNewVersion,
  afExecDummy
};
inline constexpr int SelectorAreaFunctionCount = 9;

}  // namespace mirvano
