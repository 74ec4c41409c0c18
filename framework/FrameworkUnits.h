// The framework's composition root: the one list of every unit of the
// framework, in start order. A unit starts after the units it uses; the
// shut-downs run in reverse. Tests start and stop the units through the same
// list.
#pragma once

#include <vector>

#include "foundation/UnitList.h"

namespace mirvano {

// The framework's units in start order.
const std::vector<TUnitEntry>& FrameworkUnits();

// Runs the start-ups of the framework's units. Calls nest: only the outermost
// StartUnits runs the start-ups, only the matching last StopUnits the
// shut-downs.
void StartUnits();
void StopUnits();
bool UnitsStarted();

}  // namespace mirvano
