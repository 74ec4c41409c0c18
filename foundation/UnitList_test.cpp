/*
 * Runs a three-unit list through start and stop, recording each call, and checks that a throwing
 * shut-down is reported while the units ahead of it still stop.
 */
#include "foundation/UnitList.h"

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

namespace mirvano {
namespace {

std::vector<String> gCalls;

TEST(UnitListTest, StartsInOrderAndStopsInReversePastAFailure) {
  gCalls.clear();
  std::vector<std::pair<String, String>> failures;
  // The vector is reached through a static because only a lambda that captures nothing converts to
  // the function-pointer hook.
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
  // C has no start-up, so only A and B start; B's throw does not keep A from stopping.
  EXPECT_EQ(gCalls, (std::vector<String>{"start A", "start B", "stop C", "stop B", "stop A"}));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, "B");
  EXPECT_EQ(failures[0].second, "B failed");
}

}  // namespace
}  // namespace mirvano
