/*
 * Owns the single broadcaster, which is created lazily and torn down once; after that, neither it
 * nor a new one is handed out. Observers attach to it as they are constructed.
 */
#include "foundation/MirvanoBroadcaster.h"

namespace mirvano {

namespace {
TMirvanoBroadcaster* gBroadcaster = nullptr;
bool gFinalized = false;
}  // namespace

TMirvanoBroadcaster* GlobalBroadcaster() {
  // The flag stops a late caller from creating a fresh broadcaster after finalization.
  if (gBroadcaster == nullptr && !gFinalized) gBroadcaster = new TMirvanoBroadcaster();
  return gBroadcaster;
}

bool BroadcasterAvailable() { return !gFinalized; }

TMirvanoObserver::TMirvanoObserver() {
  if (TMirvanoBroadcaster* broadcaster = GlobalBroadcaster()) broadcaster->Attach(this);
}

namespace MirvanoBroadcaster {

void TUnitController::Initialization() { gFinalized = false; }

void TUnitController::Finalization() {
  // Pointer and flag are cleared before the delete, so calls made during the destruction get null
  // instead of the dying object.
  TMirvanoBroadcaster* broadcaster = gBroadcaster;
  gBroadcaster = nullptr;
  gFinalized = true;
  delete broadcaster;
}

}  // namespace MirvanoBroadcaster

}  // namespace mirvano
