// The events of the notification list and the interface of an object that
// subscribes to them.
#pragma once

#include "foundation/EnumSet.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// The events the notification list delivers. The login singleton raises the
// first four; the others come from the host's code on the same list.
enum TNotificationType {
  ntLogin,
  ntLogout,
  ntUserChange,
  ntLoginFailed,
  ntLanguageChanged,
  ntNightAuditStarted,
  ntCardReadStart,
  ntCardReadCancel,
  ntCardReadDone,
  ntCardReadError,
  ntProjectChange,
  ntProjectChangeFolioOnly,
  ntProjectChangeEntireApplication,
  ntProjectChangeCancel,
};

inline constexpr int NotificationTypeCount = ntProjectChangeCancel + 1;

// A set of events; bit n stands for the event with ordinal n, so the set
// fits in 16 bits.
using TNotificationSet = TEnumSet<TNotificationType, NotificationTypeCount>;

// {0978657B-C6A2-487E-8F1A-A5CB489617AC}
// What an object implements to be listed by the notification list
// (TNotificationSMX). The list does not own its subscribers: their owners
// free them as usual. A subscriber takes itself out of the list when it is
// destroyed (this base's destructor does it), so the list never calls a
// freed object.
class INotificationSubscriber {
 public:
  static constexpr const char* IID = "{0978657B-C6A2-487E-8F1A-A5CB489617AC}";

  // The events the subscriber wants.
  virtual TNotificationSet GetNotifications() = 0;
  // Stores the events the subscriber wants; the list calls it on Add.
  virtual void SetNotifications(TNotificationSet Value) = 0;
  // Handles one event. Setting Stop to true ends the delivery: no older
  // subscriber hears of the event.
  virtual void HandleNotification(TObject* Sender, TNotificationType NotifyEvent, bool& Stop,
                                  void* CustomData) = 0;

 protected:
  INotificationSubscriber() = default;
  // A copy is a new object and is not listed.
  INotificationSubscriber(const INotificationSubscriber&) {}
  INotificationSubscriber& operator=(const INotificationSubscriber&) { return *this; }
  // Takes the subscriber out of the notification list.
  ~INotificationSubscriber();
};

}  // namespace mirvano
