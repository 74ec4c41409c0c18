/*
 * Routes ShowMessage text to a sink held in one mutex-guarded holder, and writes one line to
 * stderr when no sink is installed.
 */
#include "platform/vcl/Dialogs.h"

#include <cstdio>
#include <mutex>

namespace mirvano {

namespace {

void DefaultSink(const String& Text) {
  std::fprintf(stderr, "Message: %s\n", Text.c_str());
  std::fflush(stderr);
}

struct TSinkHolder {
  std::mutex Lock;
  TMessageSink Sink;
};

// Outlives the static objects, so a message at library unload still goes out.
TSinkHolder& Holder() {
  static TSinkHolder* holder = new TSinkHolder;
  return *holder;
}

}  // namespace

TMessageSink SetMessageSink(TMessageSink ASink) {
  TSinkHolder& h = Holder();
  std::lock_guard<std::mutex> guard(h.Lock);
  TMessageSink previous = std::move(h.Sink);
  h.Sink = std::move(ASink);
  return previous;
}

void ShowMessage(const String& Msg) {
  TMessageSink sink;
  {
    TSinkHolder& h = Holder();
    std::lock_guard<std::mutex> guard(h.Lock);
    // The sink is copied under the lock and called after releasing it, so a sink may call
    // SetMessageSink or ShowMessage itself without deadlocking.
    sink = h.Sink;
  }
  if (sink)
    sink(Msg);
  else
    DefaultSink(Msg);
}

}  // namespace mirvano
