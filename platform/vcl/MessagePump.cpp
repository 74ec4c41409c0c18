#include "platform/vcl/MessagePump.h"

#include <deque>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace mirvano {

namespace {
std::deque<std::function<void()>>& Queue() {
  thread_local std::deque<std::function<void()>> queue;
  return queue;
}
}  // namespace

void QueueThreadMessage(std::function<void()> message) { Queue().push_back(std::move(message)); }

int ProcessMessages() {
  int handled = 0;
#ifdef _WIN32
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++handled;
  }
#endif
  std::deque<std::function<void()>> pending;
  pending.swap(Queue());
  for (auto& message : pending) {
    ++handled;
    if (message) message();
  }
  return handled;
}

}  // namespace mirvano
