// Start and stop of a list of units.
//
// C++ does not promise an order for static constructors across files, so no
// unit creates module-wide state in one. Instead every unit with module-wide
// state has an entry in an explicit list (the framework's own list stands in
// framework/FrameworkUnits): its start-up runs at library load, in list order,
// and its shut-down at unload, in reverse order.
#pragma once

#include <string>
#include <vector>

namespace mirvano {

struct TUnitEntry {
  const char* Name;
  void (*StartUp)();   // may be null: the unit has nothing to start
  void (*ShutDown)();  // may be null: the unit has nothing to free
};

// Runs the start-ups of `units` in order.
void StartUnitList(const std::vector<TUnitEntry>& units);
// Runs the shut-downs in reverse order. A shut-down that fails ends that unit's
// shut-down only; the failure is reported through `OnShutDownFailure` (when
// set) and the remaining units still shut down.
void StopUnitList(const std::vector<TUnitEntry>& units);

// Receives the unit name and message of a failed shut-down; null drops them.
extern void (*OnShutDownFailure)(const std::string& unit, const std::string& message);

}  // namespace mirvano
