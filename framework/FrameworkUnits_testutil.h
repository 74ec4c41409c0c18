// Test helper: brings the framework's units to a stopped state for the
// lifetime of the object, whatever started them before (the export library's
// load starts them in every test program), and restarts them afterwards.
#pragma once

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

}  // namespace mirvano
