// Integer tools.
#pragma once

#include "foundation/BaseCL.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

class TInteger : public TBaseCL {
 public:
  TInteger() = delete;

  // ADefaultValue when AValue is null or an empty text; otherwise AValue as an
  // integer, ADefaultValue when it cannot be converted. An unassigned value
  // converts to 0.
  static int VarToIntDef(const Variant& AValue, int ADefaultValue);
  // 0 for a negative AValue, otherwise AValue.
  static int NegAsZero(int AValue);
};

}  // namespace mirvano
