// Connection states handed to and from the host.
//
// The host's records keep a connection state in 4 bytes (HostState). On a
// 32-bit build that is the state's address. On a 64-bit build an address does
// not fit, so the framework issues a 32-bit handle from one process-wide
// registry instead; the host stand-in and the export library both load the
// framework and so share that registry.
#pragma once

#include <cstdint>

namespace mirvano {

class TDbState;

using THostState = std::uint32_t;

// The value for the host's records that stands for `AState`; 0 for none. On a
// 64-bit build the first call for a state registers it and later calls
// answer the same handle until the state is released.
THostState HostStateOf(TDbState* AState);

// The state behind a host value; null for 0, and on a 64-bit build null for
// a handle that was never issued or whose state has been released.
TDbState* StateOfHostState(THostState AHandle);

// Forgets the handle of a state that is about to be freed, so that a stale
// host value can no longer reach it. Harmless for a state without a handle.
void ReleaseHostState(TDbState* AState);

// Number of states that hold a handle (always 0 on a 32-bit build).
int HostStateCount();

}  // namespace mirvano
