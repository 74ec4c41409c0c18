#include "entities/NotificationSMX.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "entities/LoginSMXCreation.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

using TCalls = std::vector<String>;

// A subscriber that records its calls (name, event, sender, data) in a shared
// log and then runs an optional action.
class TTestSubscriber : public TObject, public INotificationSubscriber {
 public:
  TTestSubscriber(String AName, TCalls* ALog) : FName(std::move(AName)), FLog(ALog) {}
  MIRVANO_CLASS_NAME(TTestSubscriber)

  TNotificationSet GetNotifications() override { return FNotifications; }
  void SetNotifications(TNotificationSet Value) override {
    if (FailOnSet) throw Exception("set refused");
    FNotifications = Value;
  }
  void HandleNotification(TObject* Sender, TNotificationType NotifyEvent, bool& Stop, void* CustomData) override {
    EXPECT_FALSE(Stop);
    LastSender = Sender;
    LastData = CustomData;
    FLog->push_back(FName);
    // The action may free this subscriber: run a copy and touch nothing after.
    if (auto action = OnHandle) action(NotifyEvent, Stop);
  }

  std::function<void(TNotificationType, bool&)> OnHandle;
  bool FailOnSet = false;
  TObject* LastSender = nullptr;
  void* LastData = nullptr;

 private:
  String FName;
  TCalls* FLog;
  TNotificationSet FNotifications;
};

class NotificationSMXTest : public ::testing::Test {
 public:
  NotificationSMXTest() { StartUnits(); }

  TTestSubscriber* Make(const String& name, TNotificationSet set) {
    Subscribers.push_back(std::make_unique<TTestSubscriber>(name, &Calls));
    const int index = GetNotificationSMX()->Add(Subscribers.back().get(), set);
    EXPECT_EQ(index, GetNotificationSMX()->Count() - 1);
    return Subscribers.back().get();
  }
  TCalls Notify(TNotificationType event) {
    Calls.clear();
    GetNotificationSMX()->DoNotify(nullptr, event, nullptr);
    return Calls;
  }

  TUnitsStopped Stopped;  // the list of each test starts empty
  TCalls Calls;
  std::vector<std::unique_ptr<TTestSubscriber>> Subscribers;
};

TEST_F(NotificationSMXTest, CallsNewestFirstWithTheirOwnSetsUntilOneStops) {
  TTestSubscriber* a = Make("A", {ntLogin, ntLanguageChanged});
  TTestSubscriber* b = Make("B", {ntLogin, ntLogout});
  Make("C", {ntLogout, ntProjectChangeCancel});

  EXPECT_EQ(Notify(ntLogin), (TCalls{"B", "A"}));
  EXPECT_EQ(Notify(ntLogout), (TCalls{"C", "B"}));
  EXPECT_EQ(Notify(ntProjectChangeCancel), (TCalls{"C"}));
  EXPECT_EQ(Notify(ntUserChange), TCalls{});

  TObject sender;
  int data = 0;
  GetNotificationSMX()->DoNotify(&sender, ntLogin, &data);
  EXPECT_EQ(a->LastSender, &sender);
  EXPECT_EQ(a->LastData, &data);

  b->OnHandle = [](TNotificationType, bool& Stop) { Stop = true; };
  EXPECT_EQ(Notify(ntLogin), (TCalls{"B"}));
  EXPECT_EQ(Notify(ntLogout), (TCalls{"C", "B"}));

  // A failing subscriber does not keep the older ones from being called.
  b->OnHandle = [](TNotificationType, bool&) { throw Exception("subscriber failed"); };
  EXPECT_EQ(Notify(ntLogin), (TCalls{"B", "A"}));
}

TEST_F(NotificationSMXTest, AddListsEachSubscriberOnceAtTheEnd) {
  TTestSubscriber* a = Make("A", {ntLogin});
  TTestSubscriber* b = Make("B", {ntLogin});
  TNotificationSMX* list = GetNotificationSMX();

  // Adding again moves A behind B with the new set.
  EXPECT_EQ(list->Add(a, {ntLogout}), 1);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(0), b);
  EXPECT_EQ(list->Items(1), a);
  EXPECT_TRUE(a->GetNotifications() == TNotificationSet{ntLogout});
  EXPECT_EQ(Notify(ntLogin), (TCalls{"B"}));

  // Objects without the interface, null and a subscriber that fails to take
  // its set are not listed.
  TObject plain;
  EXPECT_EQ(list->Add(&plain, {ntLogin}), -1);
  EXPECT_EQ(list->Add(nullptr, {ntLogin}), -1);
  TTestSubscriber failing("F", &Calls);
  failing.FailOnSet = true;
  EXPECT_EQ(list->Add(&failing, {ntLogin}), -1);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->IndexOf(&plain), -1);

  EXPECT_EQ(list->Remove(b), 0);
  EXPECT_EQ(list->Remove(b), -1);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_THROW(list->Items(1), EListError);
}

TEST_F(NotificationSMXTest, ADestroyedSubscriberIsNeverCalled) {
  Make("A", {ntLogin});
  Make("B", {ntLogin});
  Make("C", {ntLogin});
  Subscribers[1].reset();
  EXPECT_EQ(GetNotificationSMX()->Count(), 2);
  EXPECT_EQ(Notify(ntLogin), (TCalls{"C", "A"}));
}

// The newest subscriber C (or B) changes the list while it handles the event;
// each subscriber listed at the start and still listed at its turn is called
// once, newest first.
TEST_F(NotificationSMXTest, ChangesDuringDeliveryKeepTheWalkSound) {
  struct Case {
    const char* name;
    int actor;  // 0 = A, 1 = B, 2 = C
    std::function<void(NotificationSMXTest&)> action;
    TCalls expected;
  };
  auto remove = [](int i) {
    return [i](NotificationSMXTest& t) { GetNotificationSMX()->Remove(t.Subscribers[i].get()); };
  };
  auto destroy = [](int i) { return [i](NotificationSMXTest& t) { t.Subscribers[i].reset(); }; };
  const Case cases[] = {
      {"C removes itself", 2, remove(2), {"C", "B", "A"}},
      {"C removes B", 2, remove(1), {"C", "A"}},
      {"C destroys B", 2, destroy(1), {"C", "A"}},
      {"C destroys A", 2, destroy(0), {"C", "B"}},
      {"C destroys itself", 2, destroy(2), {"C", "B", "A"}},
      {"B destroys C", 1, destroy(2), {"C", "B", "A"}},
      {"C adds itself again", 2,
       [](NotificationSMXTest& t) { GetNotificationSMX()->Add(t.Subscribers[2].get(), {ntLogin}); },
       {"C", "B", "A"}},
      {"C adds a new subscriber", 2, [](NotificationSMXTest& t) { t.Make("D", {ntLogin}); }, {"C", "B", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Subscribers.clear();
    Make("A", {ntLogin});
    Make("B", {ntLogin});
    Make("C", {ntLogin});
    bool done = false;
    Subscribers[c.actor]->OnHandle = [this, &c, &done](TNotificationType, bool&) {
      if (done) return;
      done = true;
      c.action(*this);
    };
    EXPECT_EQ(Notify(ntLogin), c.expected);
  }
  Subscribers.clear();
  EXPECT_EQ(GetNotificationSMX()->Count(), 0);
}

TEST_F(NotificationSMXTest, TheListRefusesToBeFreedBeforeShutDown) {
  Make("A", {ntLogin});
  TNotificationSMX* list = GetNotificationSMX();
  EXPECT_EQ(TNotificationSMX::NewInstance(), list);
  try {
    list->FreeInstance();
    FAIL() << "freed";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "TNotificationSMX: Don't Free the TNotificationSMX Singleton. It'll be Freed automatically!");
  }
  EXPECT_EQ(GetNotificationSMX(), list);
  EXPECT_EQ(Notify(ntLogin), (TCalls{"A"}));
}

TEST_F(NotificationSMXTest, ShutDownFreesTheListButNotItsSubscribers) {
  TTestSubscriber* a = Make("A", {ntLogin});
  LoginSMXCreationBlocked = true;
  StopUnits();
  // The subscriber outlives the list and is destroyed without it.
  EXPECT_TRUE(a->GetNotifications() == TNotificationSet{ntLogin});
  Subscribers.clear();

  StartUnits();
  EXPECT_FALSE(LoginSMXCreationBlocked);
  EXPECT_EQ(GetNotificationSMX()->Count(), 0);
  EXPECT_EQ(Notify(ntLogin), TCalls{});

  // After shut-down the list may be freed: it is created again on demand.
  StopUnits();
  EXPECT_NO_THROW(GetNotificationSMX()->FreeInstance());
  StartUnits();
}

}  // namespace
}  // namespace mirvano
