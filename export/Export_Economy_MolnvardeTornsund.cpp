// Library entry of the export library: loading starts the framework's units
// and then the export module's own; unloading stops them in reverse order.
// The library has no body of its own; its face is the eighteen routines of
// MolnvardeTornsund and the .def file beside this one.
#include "export/MolnvardeTornsund.h"
#include "framework/FrameworkUnits.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

void LoadUnits() noexcept {
  try {
    mirvano::StartUnits();
    mirvano::StartUnitList(mirvano::ExportUnits());
  } catch (...) {
    // A start-up failure must not take the host down with it.
  }
}

void UnloadUnits() noexcept {
  try {
    mirvano::StopUnitList(mirvano::ExportUnits());
    mirvano::StopUnits();
  } catch (...) {
  }
}

}  // namespace

#ifdef _WIN32

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      LoadUnits();
      break;
    case DLL_PROCESS_DETACH:
      UnloadUnits();
      break;
    default:
      break;
  }
  return TRUE;
}

#else

// The unload is registered after the load has built the unit lists, so that
// it runs (at unload or at the end of the process) before their static
// objects are freed.
__attribute__((constructor)) static void ExportLibraryLoad() {
  LoadUnits();
  std::atexit(UnloadUnits);
}

#endif
