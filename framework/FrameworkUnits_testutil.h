// Test helper: brings the framework's units to a stopped state for the
// lifetime of the object, whatever started them before (the export library's
// load starts them in every test program), and restarts them afterwards.
#pragma once

#include <string>

#include "framework/FrameworkUnits.h"

namespace mirvano {

class TUnitsStopped {
 public:
  TUnitsStopped() {
    while (UnitsStarted()) {
      StopUnits();
      ++starts_;
    }
  }
  ~TUnitsStopped() {
    while (UnitsStarted()) StopUnits();
    for (int i = 0; i < starts_; ++i) StartUnits();
  }
  TUnitsStopped(const TUnitsStopped&) = delete;
  TUnitsStopped& operator=(const TUnitsStopped&) = delete;

 private:
  int starts_ = 0;
};

// Keeps the framework's units started for the lifetime of the object, so that
// an observer can attach to the broadcaster even after an earlier test in the
// same process has shut the units down.
class TUnitsRunning {
 public:
  TUnitsRunning() { StartUnits(); }
  ~TUnitsRunning() { StopUnits(); }
  TUnitsRunning(const TUnitsRunning&) = delete;
  TUnitsRunning& operator=(const TUnitsRunning&) = delete;
};

// Shuts one started unit of the framework down (found by name) for the
// lifetime of the object and starts it again afterwards; for tests whose
// database lacks what that unit's observer writes.
class TUnitPaused {
 public:
  explicit TUnitPaused(const char* AName) {
    for (const TUnitEntry& unit : FrameworkUnits())
      if (std::string(unit.Name) == AName) entry_ = &unit;
    if (entry_ != nullptr && entry_->ShutDown != nullptr) entry_->ShutDown();
  }
  ~TUnitPaused() {
    if (entry_ != nullptr && entry_->StartUp != nullptr) entry_->StartUp();
  }
  TUnitPaused(const TUnitPaused&) = delete;
  TUnitPaused& operator=(const TUnitPaused&) = delete;

 private:
  const TUnitEntry* entry_ = nullptr;
};

}  // namespace mirvano
