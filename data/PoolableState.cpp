#include "data/PoolableState.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace mirvano {

#if UINTPTR_MAX <= 0xFFFFFFFFu

// 32-bit: the host value is the state's address.
THostState HostStateOf(TDbState* AState) {
  return static_cast<THostState>(reinterpret_cast<std::uintptr_t>(AState));
}

TDbState* StateOfHostState(THostState AHandle) {
  return reinterpret_cast<TDbState*>(static_cast<std::uintptr_t>(AHandle));
}

void ReleaseHostState(TDbState*) {}

int HostStateCount() { return 0; }

#else

namespace {

struct THostStateRegistry {
  std::mutex Lock;
  std::unordered_map<THostState, TDbState*> ByHandle;
  std::unordered_map<TDbState*, THostState> ByState;
  THostState Next = 1;
};

// Never destroyed: states may be released by other units' shut-downs, which
// run after static destructors would have.
THostStateRegistry& Registry() {
  static auto* registry = new THostStateRegistry();
  return *registry;
}

}  // namespace

THostState HostStateOf(TDbState* AState) {
  if (AState == nullptr) return 0;
  THostStateRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto found = r.ByState.find(AState);
  if (found != r.ByState.end()) return found->second;
  // Handles are not reused while their state lives; 0 is never issued.
  while (r.Next == 0 || r.ByHandle.count(r.Next) != 0) ++r.Next;
  const THostState handle = r.Next++;
  r.ByHandle.emplace(handle, AState);
  r.ByState.emplace(AState, handle);
  return handle;
}

TDbState* StateOfHostState(THostState AHandle) {
  if (AHandle == 0) return nullptr;
  THostStateRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto found = r.ByHandle.find(AHandle);
  return found == r.ByHandle.end() ? nullptr : found->second;
}

void ReleaseHostState(TDbState* AState) {
  THostStateRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto found = r.ByState.find(AState);
  if (found == r.ByState.end()) return;
  r.ByHandle.erase(found->second);
  r.ByState.erase(found);
}

int HostStateCount() {
  THostStateRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  return static_cast<int>(r.ByState.size());
}

#endif

}  // namespace mirvano
