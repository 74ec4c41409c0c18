// The one explicit list of the framework's units, in start order.
//
// C++ does not promise an order for static constructors across files, so no
// unit creates module-wide state in one. Instead every unit with module-wide
// state has an entry here: its start-up runs at library load, in list order,
// and its shut-down at unload, in reverse order. Tests start and stop the
// units through the same list.
#pragma once

#include <string>
#include <vector>

namespace mirvano {

struct TUnitEntry {
  const char* Name;
  void (*StartUp)();   // may be null: the unit has nothing to start
  void (*ShutDown)();  // may be null: the unit has nothing to free
};

// The framework's units in start order.
const std::vector<TUnitEntry>& FrameworkUnits();

// Runs the start-ups of `units` in order. Calls nest: only the outermost
// StartUnits of the framework list runs the start-ups.
void StartUnits();
// Runs the shut-downs in reverse order. A shut-down that fails ends that unit's
// shut-down only; the failure is reported through `OnShutDownFailure` (when
// set) and the remaining units still shut down.
void StopUnits();
bool UnitsStarted();

// Runs the given list directly (used by the export library for its own units).
void StartUnitList(const std::vector<TUnitEntry>& units);
void StopUnitList(const std::vector<TUnitEntry>& units);

// Receives the unit name and message of a failed shut-down; null drops them.
extern void (*OnShutDownFailure)(const std::string& unit, const std::string& message);

}  // namespace mirvano
