// Captions of folios: folio types, the messages of the folio functions and
// the layout of the folio grid. The messages and the column captions are
// resource strings ("FolioKL.FolioMessages.<index>",
// "FolioKL.FolioGridColumns.<index>") that a change of language reloads
// through the unit's handler in the shared handler list (TranslationTL).
#pragma once

#include "entities/TranslationTL.h"
#include "foundation/SystemTL.h"

namespace mirvano {

enum TFolioType { ftNotDefined, ftSales, ftInvoice, ftRoom, ftHall, ftTable, ftMain };
inline constexpr int FolioTypeCount = 7;

inline constexpr const char* FolioTypeCaptions[FolioTypeCount] = {"None", "Sales", "Invoice", "Room",
                                                                  "Hall", "Table", "Main"};

inline constexpr int FolioMessageCount = 73;
extern String FolioMessages[FolioMessageCount];

// The columns of the folio grid; field names and captions are filled at
// start-up.
inline constexpr int FolioGridColumnCount = 26;
extern TColumnProperty FolioGridColumns[FolioGridColumnCount];

// Reloads the folio messages and the captions of the folio grid.
class TFolioRAH : public TRessourceArrayHandler {
 public:
  MIRVANO_CLASS_NAME(TFolioRAH)
  void ReloadCaptions() override;
};

namespace FolioKL {
// Loads the messages and the column captions, registers a TFolioRAH in the
// shared handler list and sets the columns' field names (the dictionary's
// names: after the data dictionary's start-up).
void StartUp();
void ShutDown();  // releases the arrays
}  // namespace FolioKL

}  // namespace mirvano
