#include "framework/FrameworkUnits.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "framework/FrameworkUnits_testutil.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {
namespace {

TEST(FrameworkUnitsTest, FrameworkUnitsKeepTheirOrder) {
  std::vector<String> names;
  for (const TUnitEntry& unit : FrameworkUnits()) names.push_back(unit.Name);
  auto at = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  // The log unit starts before the pool, the pool before the broadcaster.
  EXPECT_LT(at("FileLog"), at("Poolable"));
  EXPECT_LT(at("Poolable"), at("MirvanoBroadcaster"));
  EXPECT_LT(at("MirvanoBroadcaster"), static_cast<long>(names.size()));
  TUnitsStopped stopped;
  StartUnits();
  StartUnits();
  EXPECT_TRUE(UnitsStarted());
  StopUnits();
  EXPECT_TRUE(UnitsStarted());  // nested calls: only the outermost stops
  StopUnits();
  EXPECT_FALSE(UnitsStarted());
}

}  // namespace
}  // namespace mirvano
