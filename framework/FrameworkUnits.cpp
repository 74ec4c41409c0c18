#include "framework/FrameworkUnits.h"

#include "foundation/ColorCL.h"
#include "foundation/DateTimeKL.h"
#include "foundation/FileCL.h"
#include "foundation/FileLog.h"
#include "foundation/MirvanoBroadcaster.h"
#include "foundation/Poolable.h"
#include "foundation/SystemKL.h"
#include "foundation/WareTL.h"
#include "data/DataComponents.h"
#include "data/DataSetCL.h"
#include "data/DbAdaptDBX.h"
#include "data/MirvanoFX.h"
#include "data/PoolableState.h"
#include "entities/CashBoxFX.h"
#include "entities/CountryFX.h"
#include "entities/CustomerFX.h"
#include "entities/DepartmentFX.h"
#include "entities/CustomerKL.h"
#include "entities/FolioKL.h"
#include "entities/HotelSetupFX.h"
#include "entities/IdentityFX.h"
#include "entities/ProjectCodesFX.h"
#include "entities/HotelSetupKL.h"
#include "entities/HotelSetupMX.h"
#include "entities/PersonnelFX.h"
#include "entities/PersonelKL.h"
#include "entities/ReportAutomationKL.h"
#include "entities/TranslationTL.h"
#include "entities/LoginSMXCreation.h"
#include "entities/NotificationSMX.h"
#include "entities/PersonelAccessFX.h"
#include "entities/TerminalFX.h"

namespace mirvano {

namespace {
int gStartCount = 0;
}  // namespace

const std::vector<TUnitEntry>& FrameworkUnits() {
  // Units are added here in the order in which they use each other. The list
  // is never destroyed: the shut-downs run from library unload, which may come
  // after the static objects of this library are gone.
  static const std::vector<TUnitEntry>* const units = new std::vector<TUnitEntry>{
      // The constant units come first: the units below read their tables.
      {"DateTimeKL", DateTimeKL::StartUp, DateTimeKL::ShutDown},
      {"WareTL", WareTL::StartUp, WareTL::ShutDown},
      {"SystemKL", SystemKL::StartUp, SystemKL::ShutDown},
      // The tool units use only the platform.
      {"FileCL", FileCL::StartUp, FileCL::ShutDown},
      // Reads the display's metrics.
      {"ColorCL", ColorCL::StartUp, nullptr},
      {"FileLog", &FileLog::TUnitController::Initialization, &FileLog::TUnitController::Finalization},
      {"Poolable", &Poolable::TUnitController::Initialization, &Poolable::TUnitController::Finalization},
      {"MirvanoBroadcaster", &MirvanoBroadcaster::TUnitController::Initialization,
       &MirvanoBroadcaster::TUnitController::Finalization},
      {"MirvanoFX", &MirvanoFX::StartUp, &MirvanoFX::ShutDown},
      // The caption units read column names from the dictionary; the settings
      // table takes defaults from the customer captions.
      {"ReportAutomationKL", &ReportAutomationKL::StartUp, &ReportAutomationKL::ShutDown},
      {"CustomerKL", &CustomerKL::StartUp, &CustomerKL::ShutDown},
      {"TranslationTL", &TranslationTL::TUnitController::Initialization,
       &TranslationTL::TUnitController::Finalization},
      {"DataSetCL", &DataSetCL::StartUp, &DataSetCL::ShutDown},
      {"FolioKL", &FolioKL::StartUp, &FolioKL::ShutDown},
      {"PersonelKL", &PersonelKL::StartUp, &PersonelKL::ShutDown},
      {"HotelSetupKL", &HotelSetupKL::StartUp, &HotelSetupKL::ShutDown},
      {"DbAdaptDBX", &DbAdaptDBX::Initialization, &DbAdaptDBX::Finalization},
      {"PoolableState", &PoolableState::StartUp, nullptr},
      {"DataComponents", &DataComponents::Initialization, &DataComponents::Finalization},
      // The entity units, in the order of their unit controllers.
      {"CustomerFX", &CustomerFX::TUnitController::Initialization, &CustomerFX::TUnitController::Finalization},
      {"HotelSetupFX", nullptr, &HotelSetupFX::ShutDown},
      {"HotelSetupMX", &HotelSetupMX::TUnitController::Initialization, &HotelSetupMX::TUnitController::Finalization},
      {"PersonnelFX", &PersonnelFX::TUnitController::Initialization, &PersonnelFX::TUnitController::Finalization},
      {"PersonelAccessFX", &PersonelAccessFX::TUnitController::Initialization,
       &PersonelAccessFX::TUnitController::Finalization},
      {"DepartmentFX", &DepartmentFX::Initialization, &DepartmentFX::Finalization},
      {"CashBoxFX", &CashBoxFX::TUnitController::Initialization, &CashBoxFX::TUnitController::Finalization},
      // Reads Terminals for the reconnect decision; shuts down before the
      // broadcaster and the state pool it works with.
      {"TerminalFX", &TerminalFX::TUnitController::Initialization, &TerminalFX::TUnitController::Finalization},
      {"IdentityFX", &IdentityFX::TUnitController::Initialization, &IdentityFX::TUnitController::Finalization},
      {"ProjectCodesFX", &ProjectCodesFX::TUnitController::Initialization,
       &ProjectCodesFX::TUnitController::Finalization},
      {"CountryFX", &CountryFX::TUnitController::Initialization, &CountryFX::TUnitController::Finalization},
      {"LoginSMXCreation", &LoginSMXCreation::StartUp, nullptr},
      {"NotificationSMX", &NotificationSMX::StartUp, &NotificationSMX::ShutDown},
  };
  return *units;
}

void StartUnits() {
  if (gStartCount++ == 0) StartUnitList(FrameworkUnits());
}

void StopUnits() {
  if (gStartCount == 0) return;
  if (--gStartCount == 0) StopUnitList(FrameworkUnits());
}

bool UnitsStarted() { return gStartCount > 0; }

}  // namespace mirvano
