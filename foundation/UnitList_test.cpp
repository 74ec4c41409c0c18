#include "foundation/UnitList.h"

#include <algorithm>

#include "foundation/UnitList_testutil.h"

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

namespace mirvano {
namespace {

std::vector<String> gCalls;

TEST(UnitListTest, StartsInOrderAndStopsInReversePastAFailure) {
  gCalls.clear();
  std::vector<std::pair<String, String>> failures;
  static std::vector<std::pair<String, String>>* sink;
  sink = &failures;
  OnShutDownFailure = [](const std::string& unit, const std::string& message) { sink->emplace_back(unit, message); };
  const std::vector<TUnitEntry> units = {
      {"A", [] { gCalls.push_back("start A"); }, [] { gCalls.push_back("stop A"); }},
      {"B", [] { gCalls.push_back("start B"); },
       [] {
         gCalls.push_back("stop B");
         throw Exception("B failed");
       }},
      {"C", nullptr, [] { gCalls.push_back("stop C"); }},
  };
  StartUnitList(units);
  StopUnitList(units);
  OnShutDownFailure = nullptr;
  EXPECT_EQ(gCalls, (std::vector<String>{"start A", "start B", "stop C", "stop B", "stop A"}));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, "B");
  EXPECT_EQ(failures[0].second, "B failed");
}

TEST(UnitListTest, FrameworkUnitsKeepTheirOrder) {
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
