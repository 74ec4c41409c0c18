#include "entities/NotificationSMX.h"

#include <algorithm>

#include "platform/rtl/Format.h"

namespace mirvano {

namespace {
TNotificationSMX* gInstance = nullptr;
bool gFinalizing = false;
}  // namespace

INotificationSubscriber::~INotificationSubscriber() {
  // Without a list nobody can call the subscriber; none is created here.
  if (gInstance != nullptr) gInstance->SubscriberDestroyed(this);
}

TNotificationSMX* TNotificationSMX::NewInstance() {
  if (gInstance == nullptr) gInstance = new TNotificationSMX();
  return gInstance;
}

void TNotificationSMX::FreeInstance() {
  if (!gFinalizing)
    throw Exception(Format("%s: Don't Free the %s Singleton. It'll be Freed automatically!",
                           {ClassName(), ClassName()}));
  if (gInstance == this) gInstance = nullptr;
  delete this;
}

int TNotificationSMX::Add(TObject* ASubscriber, TNotificationSet Notifications) {
  int result = -1;
  try {
    auto* subscriber = dynamic_cast<INotificationSubscriber*>(ASubscriber);
    if (subscriber == nullptr) return result;
    subscriber->SetNotifications(Notifications);
    Remove(ASubscriber);
    FItems.push_back(TEntry{ASubscriber, subscriber, FNextSerial++});
    result = Count() - 1;
  } catch (...) {
    // The subscriber's failure is not the caller's: it is simply not listed.
  }
  return result;
}

const TNotificationSMX::TEntry* TNotificationSMX::FindSerial(std::uint64_t Serial) const {
  for (const TEntry& entry : FItems)
    if (entry.Serial == Serial) return &entry;
  return nullptr;
}

void TNotificationSMX::DoNotify(TObject* Sender, TNotificationType NotifyEvent, void* CustomData) {
  // The registrations at the start, oldest first. Each is looked up again at
  // its turn, so a subscriber that left the list (or was destroyed) meanwhile
  // is skipped, and removals never shift another subscriber into a second
  // call.
  std::vector<std::uint64_t> serials;
  serials.reserve(FItems.size());
  for (const TEntry& entry : FItems) serials.push_back(entry.Serial);
  for (auto it = serials.rbegin(); it != serials.rend(); ++it) {
    try {
      const TEntry* entry = FindSerial(*it);
      if (entry == nullptr) continue;
      INotificationSubscriber* subscriber = entry->Subscriber;
      if (!subscriber->GetNotifications().Contains(NotifyEvent)) continue;
      bool stop = false;
      subscriber->HandleNotification(Sender, NotifyEvent, stop, CustomData);
      if (stop) return;
    } catch (...) {
      // One subscriber's failure does not keep the older ones from hearing
      // of the event.
    }
  }
}

int TNotificationSMX::Remove(TObject* ASubscriber) {
  const int index = IndexOf(ASubscriber);
  if (index >= 0) FItems.erase(FItems.begin() + index);
  return index;
}

int TNotificationSMX::IndexOf(const TObject* ASubscriber) const {
  auto it = std::find_if(FItems.begin(), FItems.end(),
                         [&](const TEntry& entry) { return entry.Object == ASubscriber; });
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TObject* TNotificationSMX::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return FItems[index].Object;
}

void TNotificationSMX::SubscriberDestroyed(const INotificationSubscriber* ASubscriber) {
  std::erase_if(FItems, [&](const TEntry& entry) { return entry.Subscriber == ASubscriber; });
}

TNotificationSMX* GetNotificationSMX() { return TNotificationSMX::NewInstance(); }

namespace NotificationSMX {

void StartUp() {
  // A list made after an earlier shut-down (the accessor still answers then)
  // is kept with its subscribers: it becomes the unit's instance.
  gFinalizing = false;
}

void ShutDown() {
  gFinalizing = true;
  if (gInstance != nullptr) gInstance->FreeInstance();
  gInstance = nullptr;
}

}  // namespace NotificationSMX

}  // namespace mirvano
