// How a dataset provider uses a field when it writes changes back: in the
// SET list of an UPDATE, in the WHERE clause that finds the row, as part of
// the key, or hidden from the client.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace mirvano {

enum TProviderFlag : unsigned char { pfInUpdate, pfInWhere, pfInKey, pfHidden };

// A set of provider flags; bit n stands for the flag with ordinal n.
class TProviderFlags {
 public:
  constexpr TProviderFlags() = default;
  constexpr TProviderFlags(std::initializer_list<TProviderFlag> flags) {
    for (TProviderFlag f : flags) FBits |= static_cast<std::uint8_t>(1u << f);
  }
  constexpr bool Contains(TProviderFlag f) const { return (FBits >> f) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr std::uint8_t Bits() const { return FBits; }
  constexpr bool operator==(const TProviderFlags&) const = default;

 private:
  std::uint8_t FBits = 0;
};

}  // namespace mirvano
