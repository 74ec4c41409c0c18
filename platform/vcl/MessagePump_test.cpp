/*
 * Tests that ProcessMessages handles only messages queued on the calling thread before the call. A
 * message queued while another runs waits for the next call, and a message queued by another
 * thread waits for that thread to pump.
 */
#include "platform/vcl/MessagePump.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace mirvano {
namespace {

TEST(MessagePump, HandlesThePendingMessagesOfTheCallingThreadOnly) {
  std::vector<int> handled;
  QueueThreadMessage([&] { handled.push_back(1); });
  QueueThreadMessage([&] {
    handled.push_back(2);
    QueueThreadMessage([&] { handled.push_back(3); });  // waits for the next call
  });
  // `posted` makes sure the other thread has queued before the main thread pumps. `checked` holds
  // that thread's pump back until the main checks are done.
  std::promise<void> posted, checked;
  int otherHandled = -1;
  std::thread other([&] {
    QueueThreadMessage([&] { handled.push_back(99); });
    posted.set_value();
    checked.get_future().wait();
    otherHandled = ProcessMessages();
  });
  posted.get_future().wait();
  // Two messages, not three: the one queued by message 2 is left for the next call.
  EXPECT_EQ(ProcessMessages(), 2);
  EXPECT_EQ(handled, (std::vector<int>{1, 2}));
  EXPECT_EQ(ProcessMessages(), 1);
  EXPECT_EQ(handled, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ProcessMessages(), 0);
  checked.set_value();
  other.join();
  // The other thread handled only its own message, and it ran there, appending 99.
  EXPECT_EQ(otherHandled, 1);
  EXPECT_EQ(handled.back(), 99);
}

}  // namespace
}  // namespace mirvano
