#include "entities/TranslationTL.h"

namespace mirvano {

namespace {
TRessourceHandlerList* gShared = nullptr;
}  // namespace

TRessourceHandlerList* TRessourceHandlerList::Shared() {
  if (gShared == nullptr) gShared = new TRessourceHandlerList;
  return gShared;
}

bool TRessourceHandlerList::HasShared() { return gShared != nullptr; }

void TRessourceHandlerList::ChangeLanguage() {
  if (gShared == nullptr) return;
  for (TRessourceArrayHandler* handler : *gShared) handler->ReloadCaptions();
}

namespace TranslationTL {
void TUnitController::Initialization() { gShared = nullptr; }
void TUnitController::Finalization() {
  TRessourceHandlerList* list = gShared;
  gShared = nullptr;
  delete list;
}
}  // namespace TranslationTL

}  // namespace mirvano
