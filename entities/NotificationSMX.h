// The notification list: the process-wide register of the objects that want
// to hear of login events and a few application-wide events.
//
// A subscriber (an object that implements INotificationSubscriber) is added
// once with the set of events it wants. Whoever raises an event calls
// DoNotify, which calls the subscribers newest first until one of them says
// stop. The list does not own its subscribers; a subscriber leaves the list
// when it is destroyed. The list is used on the thread that raises the events
// and takes no locks.
#pragma once

#include <cstdint>
#include <vector>

#include "entities/NotificationTL.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

class TNotificationSMX : public TObject {
 public:
  MIRVANO_CLASS_NAME(TNotificationSMX)

  // The one instance: allocated on the first call, the same object on every
  // later call.
  static TNotificationSMX* NewInstance();
  // Before the unit's shut-down raises Exception "TNotificationSMX: Don't
  // Free the TNotificationSMX Singleton. It'll be Freed automatically!" and
  // leaves the list as it is. During shut-down frees the list (never its
  // subscribers) and forgets the instance.
  void FreeInstance();

  // Registers ASubscriber for the events in Notifications when it implements
  // INotificationSubscriber: hands it the set (SetNotifications), takes it out
  // of the list if it is there and appends it. Answers its new position (the
  // last), or -1 for null or an object without the interface, which is not
  // listed. A failure of SetNotifications is swallowed and answers -1.
  int Add(TObject* ASubscriber, TNotificationSet Notifications);

  // Delivers one event. The subscribers listed when the call starts are
  // called newest first, each only when NotifyEvent is in its current
  // GetNotifications set, with Stop false; a subscriber that sets Stop ends
  // the delivery. A failure of one subscriber is swallowed and the next older
  // one is called. Subscribers that leave the list (or are destroyed) before
  // their turn are not called; subscribers added meanwhile are not called for
  // this event; no subscriber is called twice.
  void DoNotify(TObject* Sender, TNotificationType NotifyEvent, void* CustomData);

  // Takes the first occurrence of ASubscriber out of the list; answers its
  // former position or -1. The subscriber is not freed.
  int Remove(TObject* ASubscriber);
  int IndexOf(const TObject* ASubscriber) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  // Out-of-range positions raise EListError "List index out of bounds (%d)".
  TObject* Items(int index) const;

 private:
  struct TEntry {
    TObject* Object;
    INotificationSubscriber* Subscriber;
    std::uint64_t Serial;  // tells one registration from a later one of the same address
  };

  TNotificationSMX() = default;
  ~TNotificationSMX() override = default;
  TNotificationSMX(const TNotificationSMX&) = delete;
  TNotificationSMX& operator=(const TNotificationSMX&) = delete;

  friend class INotificationSubscriber;
  // Takes every entry of ASubscriber out; called from its destructor.
  void SubscriberDestroyed(const INotificationSubscriber* ASubscriber);
  // The entry of a registration, or null once it has left the list.
  const TEntry* FindSerial(std::uint64_t Serial) const;

  std::vector<TEntry> FItems;
  std::uint64_t FNextSerial = 0;
};

// The process-wide notification list, created on the first call.
TNotificationSMX* GetNotificationSMX();

namespace NotificationSMX {
// Clears the finalizing mark. The list is created on first use.
void StartUp();
// Sets the finalizing mark, then frees the list when there is one (never its
// subscribers) and forgets it.
void ShutDown();
}  // namespace NotificationSMX

}  // namespace mirvano
