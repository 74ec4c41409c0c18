// The module-wide broadcaster through which the data access layer announces
// connection events, and the observer base that listens to it.
#pragma once

#include "foundation/UnitController.h"
#include "foundation/vxObserver.h"

namespace mirvano {

// Message codes. Data is the object named, passed as a TObject* (cast to
// void*), so that an observer can cast it back to TObject* and test its
// class; senders never pass anything else.
inline constexpr int bmStateReconnect = 40;      // a connection state reopened its connection
inline constexpr int bmStateConnected = 41;      // the state pool connected a new named state
inline constexpr int bmStatePoolDestroyed = 42;  // the state pool is being destroyed

class TMirvanoBroadcaster : public TvxSubject {
 public:
  MIRVANO_CLASS_NAME(TMirvanoBroadcaster)
};

// The broadcaster, created on first use; null once the unit has stopped.
TMirvanoBroadcaster* GlobalBroadcaster();
// True until the unit has stopped. Senders test it before they notify.
bool BroadcasterAvailable();

// An observer attached to the global broadcaster on construction (left
// unattached when the broadcaster is no longer available).
class TMirvanoObserver : public TvxObserver {
 public:
  TMirvanoObserver();
  MIRVANO_CLASS_NAME(TMirvanoObserver)
};

namespace MirvanoBroadcaster {
class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(-6, 9);
  // Clears the finalized flag; the broadcaster is created on first use.
  static void Initialization();
  // Takes the broadcaster out of the unit, frees it (detaching, not freeing,
  // its observers) and sets the finalized flag, also when freeing fails.
  static void Finalization();
};
}  // namespace MirvanoBroadcaster

}  // namespace mirvano
