// Language switching: the shared list of caption reloaders, each of which
// reads the resource strings of one caption unit again when the host has
// switched its language (platform/rtl/ResStrings.h), and the captions of the
// translation types.
#pragma once

#include "data/DataClasses.h"
#include "foundation/UnitController.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// Captions of the translation types 0 to 9.
inline constexpr const char* TranslationTypeCaptions[10] = {
    "Undefined", "Wares", "Products", "Room subtypes", "Halls", "Table setups", "Hall types", "Countries",
    "Currencies", "Product Group"};

// Base of the caption reloaders.
class TRessourceArrayHandler : public TObject {
 public:
  MIRVANO_CLASS_NAME(TRessourceArrayHandler)
  // Loads the caption arrays of one unit again from their resource strings.
  virtual void ReloadCaptions() = 0;
};

// The list of reloaders; it owns and frees them.
class TRessourceHandlerList : public TObjectListOf<TRessourceArrayHandler> {
 public:
  TRessourceHandlerList() : TObjectListOf<TRessourceArrayHandler>(true) {}
  MIRVANO_CLASS_NAME(TRessourceHandlerList)

  // The shared list: created empty on the first call.
  static TRessourceHandlerList* Shared();
  // Calls ReloadCaptions of every handler in the shared list, in the order of
  // registration; nothing when no shared list exists.
  static void ChangeLanguage();
  // Whether the shared list exists (without creating it).
  static bool HasShared();
};

namespace TranslationTL {
class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(0, 0);
  // Sets the shared list to none.
  static void Initialization();
  // Takes the shared list out of the unit and frees it with its handlers.
  static void Finalization();
};
}  // namespace TranslationTL

}  // namespace mirvano
