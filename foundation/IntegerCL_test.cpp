/*
 * Table checks of TInteger's conversion with fallback and of its clamp at zero; each failing case
 * reports its name.
 */
#include "foundation/IntegerCL.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(IntegerCL, VarToIntDef) {
  struct TCase {
    const char* Name;
    Variant Value;
    int Expected;
  } cases[] = {
      {"text 12", Variant("12"), 12},
      {"text -3", Variant(" -3"), -3},
      {"text 1x", Variant("1x"), -9},
      {"empty text", Variant(""), -9},
      {"null", Variant::Null(), -9},
      {"unassigned", Variant::Unassigned(), 0},  // neither null nor text: converts to 0
      {"integer", Variant(42), 42},
      {"double", Variant(2.5), 2},               // rounded half to even
      {"too large", Variant(static_cast<long long>(1) << 40), -9},
      {"boolean", Variant(true), -1},            // True is -1 as an integer
  };
  for (const TCase& c : cases) EXPECT_EQ(TInteger::VarToIntDef(c.Value, -9), c.Expected) << c.Name;
}

TEST(IntegerCL, NegAsZero) {
  // The int extremes show that clamping neither overflows nor changes large values.
  const int cases[][2] = {{-5, 0}, {0, 0}, {7, 7}, {-2147483647 - 1, 0}, {2147483647, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(TInteger::NegAsZero(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace mirvano
