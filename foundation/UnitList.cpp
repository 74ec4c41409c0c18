/*
 * Runs unit start-ups front to back and shut-downs back to front, so each unit stops before the
 * units listed ahead of it. A failure is caught for each unit and passed to the optional reporter.
 */
#include "foundation/UnitList.h"

#include <exception>

namespace mirvano {

void (*OnShutDownFailure)(const std::string& unit, const std::string& message) = nullptr;

namespace {

void ReportShutDownFailure(const char* unit, const std::string& message) {
  if (OnShutDownFailure == nullptr) return;
  try {
    OnShutDownFailure(unit, message);
  } catch (...) {
    // A failing reporter must not stop the remaining shut-downs.
  }
}

}  // namespace

void StartUnitList(const std::vector<TUnitEntry>& units) {
  for (const TUnitEntry& unit : units)
    if (unit.StartUp != nullptr) unit.StartUp();
}

void StopUnitList(const std::vector<TUnitEntry>& units) {
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    if (it->ShutDown == nullptr) continue;
    try {
      it->ShutDown();
    } catch (const std::exception& e) {
      // The message of a standard exception is reported; any other thrown value reports a fixed
      // text.
      ReportShutDownFailure(it->Name, e.what());
    } catch (...) {
      ReportShutDownFailure(it->Name, "unknown failure");
    }
  }
}

}  // namespace mirvano
