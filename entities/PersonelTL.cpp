/*
 * Builds the record's optional twin and lets SetOld replace it, freeing the former twin unless it
 * is the same.
 */
#include "entities/PersonelTL.h"

namespace mirvano {

TLoginInfoClass::TLoginInfoClass(bool WithOld) {
  if (WithOld) FOld = std::make_unique<TLoginInfoClass>(false);
}

TLoginInfoClass::~TLoginInfoClass() = default;

void TLoginInfoClass::SetOld(TLoginInfoClass* AOld) {
  if (AOld != FOld.get()) FOld.reset(AOld);
}

}  // namespace mirvano
