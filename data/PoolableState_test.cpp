#include "data/PoolableState.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TDbState* FakeState(int& storage) { return reinterpret_cast<TDbState*>(&storage); }

TEST(HostStateTest, HandlesRoundTripAndDieWithTheirState) {
  int a = 0, b = 0;
  TDbState* first = FakeState(a);
  TDbState* second = FakeState(b);
  EXPECT_EQ(HostStateOf(nullptr), 0u);
  EXPECT_EQ(StateOfHostState(0), nullptr);

  const THostState h1 = HostStateOf(first);
  const THostState h2 = HostStateOf(second);
  EXPECT_NE(h1, 0u);
  EXPECT_NE(h1, h2);
  EXPECT_EQ(HostStateOf(first), h1);  // stable while the state lives
  EXPECT_EQ(StateOfHostState(h1), first);
  EXPECT_EQ(StateOfHostState(h2), second);

  ReleaseHostState(first);
  ReleaseHostState(second);
  ReleaseHostState(second);  // twice is harmless
  if (sizeof(void*) > sizeof(THostState)) {
    // A stale value from the host reaches nothing.
    EXPECT_EQ(StateOfHostState(h1), nullptr);
    EXPECT_EQ(StateOfHostState(h2), nullptr);
    EXPECT_EQ(StateOfHostState(0x7FFFFFFFu), nullptr);
    EXPECT_EQ(HostStateCount(), 0);
    // A state registered again gets a fresh handle.
    EXPECT_NE(HostStateOf(first), h1);
    ReleaseHostState(first);
  }
}

}  // namespace
}  // namespace mirvano
