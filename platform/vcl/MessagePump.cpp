#include "platform/vcl/MessagePump.h"

#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace mirvano {

namespace {
// The queues live as long as the process: a library's unload may pump
// messages after the thread's own objects are gone.
using TQueue = std::deque<std::function<void()>>;
std::mutex& QueuesLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::map<std::thread::id, TQueue>& Queues() {
  static auto* queues = new std::map<std::thread::id, TQueue>;
  return *queues;
}
}  // namespace

void QueueThreadMessage(std::function<void()> message) {
  std::lock_guard<std::mutex> guard(QueuesLock());
  Queues()[std::this_thread::get_id()].push_back(std::move(message));
}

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
  TQueue pending;
  {
    std::lock_guard<std::mutex> guard(QueuesLock());
    const auto it = Queues().find(std::this_thread::get_id());
    if (it != Queues().end()) {
      pending.swap(it->second);
      Queues().erase(it);
    }
  }
  for (auto& message : pending) {
    ++handled;
    if (message) message();
  }
  return handled;
}

}  // namespace mirvano
