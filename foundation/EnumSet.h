// A set of the values of an enumeration whose ordinals run from 0 to
// Count - 1 (at most 64): the counterpart of the sets of small enumerations
// that the framework's types use (bit n stands for the value with ordinal n).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace mirvano {

template <typename E, int Count>
class TEnumSet {
  static_assert(Count > 0 && Count <= 64, "a set holds at most 64 values");

 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E value : values) Include(value);
  }

  static constexpr TEnumSet FromBits(std::uint64_t bits) {
    TEnumSet set;
    set.FBits = bits & Mask();
    return set;
  }

  constexpr bool Contains(E value) const {
    const int n = static_cast<int>(value);
    return n >= 0 && n < Count && (FBits >> n) & 1u;
  }
  constexpr TEnumSet& Include(E value) {
    const int n = static_cast<int>(value);
    if (n >= 0 && n < Count) FBits |= std::uint64_t(1) << n;
    return *this;
  }
  constexpr TEnumSet& Exclude(E value) {
    const int n = static_cast<int>(value);
    if (n >= 0 && n < Count) FBits &= ~(std::uint64_t(1) << n);
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr std::uint64_t Bits() const { return FBits; }
  static constexpr int Size() { return Count; }

  friend constexpr TEnumSet operator+(TEnumSet a, TEnumSet b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TEnumSet operator-(TEnumSet a, TEnumSet b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TEnumSet operator*(TEnumSet a, TEnumSet b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.FBits == b.FBits; }

 private:
  static constexpr std::uint64_t Mask() { return Count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << Count) - 1; }
  std::uint64_t FBits = 0;
};

}  // namespace mirvano
