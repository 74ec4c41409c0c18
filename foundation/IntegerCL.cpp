/*
 * Converts a variant to an integer with a fallback, and clamps negative integers to zero.
 */
#include "foundation/IntegerCL.h"

namespace mirvano {

int TInteger::VarToIntDef(const Variant& AValue, int ADefaultValue) {
  if (AValue.IsNull()) return ADefaultValue;
  if (AValue.IsStr() && AValue.AsString().empty()) return ADefaultValue;
  try {
    return AValue.AsInteger();
  } catch (...) {
    return ADefaultValue;
  }
}

int TInteger::NegAsZero(int AValue) { return AValue < 0 ? 0 : AValue; }

}  // namespace mirvano
