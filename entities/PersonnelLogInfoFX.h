// The connections of logged-in programs: the entity of table
// PersonnelLogInfo, one row per database connection that an ordinary user's
// program holds (process id, server process id, user, cash desk, program
// part, computer name, time written).
#pragma once

#include "entities/BasePersonnelLogInfoFX.h"

namespace mirvano {

class TPersonnelLogInfoFX : public TBasePersonnelLogInfoFX {
 public:
  // Bound to AState when given, otherwise to the default state; named after
  // its class.
  explicit TPersonnelLogInfoFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TPersonnelLogInfoFX)

  // Deletes every row of PersonnelLogInfo on AXState; the read-only state is
  // refused. Failures pass on.
  static void DeleteAll(TXState* AXState);
};

}  // namespace mirvano
