// Headless message pumping for the calling thread.
//
// Each thread has a queue of messages (callables). ProcessMessages handles the
// messages that are pending when it is called (on Windows also the thread's
// system message queue); a message posted while they are handled waits for
// the next call.
#pragma once

#include <functional>

namespace mirvano {

// Queues `message` on the calling thread's queue.
void QueueThreadMessage(std::function<void()> message);
// Handles every pending message of the calling thread; answers how many.
int ProcessMessages();

}  // namespace mirvano
