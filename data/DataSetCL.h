// The special leading entries of a list built from a dataset: each kind has
// a value (stored with the entry) and a text.
#pragma once

#include <iterator>

#include "foundation/EnumSet.h"

namespace mirvano {

enum TExtQueryAsStringsType { eqastNone, eqastEmpty, eqastDefault, eqastAll };
using TExtQueryAsStringsTypes = TEnumSet<TExtQueryAsStringsType, 4>;

// -1, -2, -3, -4.
inline constexpr int ExtQueryAsStringsValues[] = {-1, -2, -3, -4};
// "<None>" for the first three, "<All>".
inline constexpr const char* ExtQueryAsStringsTexts[] = {"<None>", "<None>", "<None>", "<All>"};
static_assert(std::size(ExtQueryAsStringsValues) == eqastAll + 1);
static_assert(std::size(ExtQueryAsStringsTexts) == eqastAll + 1);

}  // namespace mirvano
