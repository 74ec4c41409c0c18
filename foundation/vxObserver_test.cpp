#include "foundation/vxObserver.h"

#include <gtest/gtest.h>

#include "foundation/MirvanoBroadcaster.h"
#include "framework/FrameworkUnits.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

// Observers that write "<name>.update" / "<name>.call" into a shared log.
struct TRecorder {
  std::vector<String> log;
  TvxObserver* Make(const String& name, std::vector<std::unique_ptr<TvxObserver>>& keep) {
    auto o = std::make_unique<TvxObserver>();
    o->OnUpdate = [this, name](TvxObserver*, int msg, void*) { log.push_back(name + ".update" + IntToStr(msg)); };
    o->OnCall = [this, name](TvxObserver*, int msg, TObject*, TvxValueArray) {
      log.push_back(name + ".call" + IntToStr(msg));
    };
    keep.push_back(std::move(o));
    return keep.back().get();
  }
};

TEST(vxObserverTest, NotifyCallsUpdateThenCallInAttachOrder) {
  TRecorder r;
  std::vector<std::unique_ptr<TvxObserver>> keep;
  TvxSubject subject;
  TvxObserver* a = r.Make("a", keep);
  TvxObserver* b = r.Make("b", keep);
  subject.Attach(b);
  subject.Attach(a);
  subject.Attach(b);  // no duplicate
  EXPECT_EQ(subject.Count(), 2);
  subject.Notify(7, nullptr);
  EXPECT_EQ(r.log, (std::vector<String>{"b.update7", "b.call7", "a.update7", "a.call7"}));
  // Setting the same subject again moves the observer to the end.
  b->SetSubject(&subject);
  EXPECT_EQ(subject.Observers(1), b);
  subject.Attach(nullptr);
  EXPECT_EQ(subject.Count(), 2);
}

TEST(vxObserverTest, CallCarriesTheDataAsOneValue) {
  TvxSubject subject;
  TvxObserver o;
  int payload = 5;
  std::vector<TvxValueArray> seen;
  o.OnCall = [&](TvxObserver* sender, int, TObject* caller, TvxValueArray data) {
    EXPECT_EQ(sender, &o);
    EXPECT_EQ(caller, nullptr);
    seen.push_back(data);
  };
  subject.Attach(&o);
  subject.Notify(1, &payload);
  subject.Notify(1, nullptr);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(seen[0].size(), 1u);
  EXPECT_EQ(std::any_cast<void*>(seen[0][0]), &payload);
  ASSERT_EQ(seen[1].size(), 1u);
  EXPECT_FALSE(seen[1][0].has_value());
}

TEST(vxObserverTest, UpdatingSilencesUpdateButNotCall) {
  TRecorder r;
  std::vector<std::unique_ptr<TvxObserver>> keep;
  TvxSubject subject;
  TvxObserver* a = r.Make("a", keep);
  subject.Attach(a);
  a->BeginUpdate();
  subject.Notify(1, nullptr);
  a->EndUpdate();
  a->EndUpdate();  // extra: stays at 0
  EXPECT_FALSE(a->IsUpdating());
  subject.Notify(2, nullptr);
  EXPECT_EQ(r.log, (std::vector<String>{"a.call1", "a.update2", "a.call2"}));
  r.log.clear();
  subject.SetEnabled(false);
  subject.Notify(3, nullptr);
  subject.Notify(3, nullptr, TvxValueArray{});
  EXPECT_TRUE(r.log.empty());
}

TEST(vxObserverTest, FailureReplacesTheMessageWithSubjectAndPosition) {
  TRecorder r;
  std::vector<std::unique_ptr<TvxObserver>> keep;
  TMirvanoBroadcaster subject;
  subject.Attach(r.Make("a", keep));
  TvxObserver* failing = r.Make("b", keep);
  failing->OnUpdate = [](TvxObserver*, int, void*) { throw EConvertError("inner text"); };
  subject.Attach(failing);
  subject.Attach(r.Make("c", keep));
  try {
    subject.Notify(40, nullptr);
    FAIL();
  } catch (const EConvertError& e) {  // the same exception, message replaced
    EXPECT_EQ(e.Message(), "TMirvanoBroadcaster.Notify: 1");
  }
  EXPECT_EQ(r.log, (std::vector<String>{"a.update40", "a.call40"}));
  EXPECT_EQ(subject.Count(), 3);
  // The second form passes failures on unchanged.
  failing->OnCall = [](TvxObserver*, int, TObject*, TvxValueArray) { throw ERangeError("as is"); };
  try {
    subject.Notify(1, nullptr, TvxValueArray{});
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), "as is");
  }
}

TEST(vxObserverTest, DetachingDuringNotifyStaysInsideTheList) {
  // Each case detaches observers from inside the first observer's Update.
  struct Case {
    const char* name;
    std::vector<int> detach;  // positions of observers detached by observer 0
    std::vector<String> expected;
  } cases[] = {
      // positions are visited in order: after 0 leaves, 2 sits at position 1
      {"self", {0}, {"0.update", "2.update", "2.call"}},
      {"all", {0, 1, 2}, {"0.update"}},
      {"last", {2}, {"0.update", "0.call", "1.update", "1.call"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TvxSubject subject;
    std::vector<String> log;
    std::vector<std::unique_ptr<TvxObserver>> observers;
    for (int i = 0; i < 3; ++i) {
      observers.push_back(std::make_unique<TvxObserver>());
      String name = IntToStr(i);
      observers.back()->OnUpdate = [&, name](TvxObserver*, int, void*) { log.push_back(name + ".update"); };
      observers.back()->OnCall = [&, name](TvxObserver*, int, TObject*, TvxValueArray) {
        log.push_back(name + ".call");
      };
      subject.Attach(observers.back().get());
    }
    auto* first = observers[0].get();
    first->OnUpdate = [&](TvxObserver*, int, void*) {
      log.push_back("0.update");
      for (int p : c.detach) observers[p]->SetSubject(nullptr);
    };
    subject.Notify(1, nullptr);
    EXPECT_EQ(log, c.expected);
  }
}

TEST(vxObserverTest, FreeingDetachesBothWays) {
  auto subject = std::make_unique<TvxSubject>();
  auto observer = std::make_unique<TvxObserver>();
  TvxObserver* created = subject->CreateAttached([](TvxObserver*, int, void*) {});
  subject->Attach(observer.get());
  delete created;  // its destructor detaches it
  EXPECT_EQ(subject->Count(), 1);
  subject.reset();
  EXPECT_EQ(observer->Subject(), nullptr);
}

TEST(vxObserverTest, AttachingElsewhereLeavesTheFormerSubject) {
  TvxSubject first, second;
  {
    TvxObserver observer;
    first.Attach(&observer);
    second.Attach(&observer);
    EXPECT_EQ(observer.Subject(), &second);
    EXPECT_FALSE(first.HasObserver(&observer));
    EXPECT_EQ(first.Count(), 0);
  }
  // The freed observer is in neither list.
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.Count(), 0);
  first.Notify(1, nullptr);
  second.Notify(1, nullptr);
}

TEST(vxObserverTest, WritingByPositionKeepsTheLinks) {
  // Each case writes observer `with` (-1: null) at position `at` of a subject
  // holding a, b, c; d sits on another subject.
  struct Case {
    const char* name;
    int at;
    int with;  // 0-2: a-c, 3: d, -1: null
    std::vector<int> expected;
  } cases[] = {
      {"from another subject", 1, 3, {0, 3, 2}},
      {"from later in the list", 0, 2, {2, 1}},
      {"from earlier in the list", 2, 0, {1, 0}},
      {"null removes", 1, -1, {0, 2}},
      {"same observer", 1, 1, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto subject = std::make_unique<TvxSubject>();
    TvxSubject other;
    std::vector<std::unique_ptr<TvxObserver>> o;
    for (int i = 0; i < 4; ++i) o.push_back(std::make_unique<TvxObserver>());
    for (int i = 0; i < 3; ++i) subject->Attach(o[i].get());
    other.Attach(o[3].get());
    TvxObserver* replaced = subject->Observers(c.at);
    subject->SetObservers(c.at, c.with < 0 ? nullptr : o[c.with].get());
    ASSERT_EQ(subject->Count(), static_cast<int>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(subject->Observers(static_cast<int>(i)), o[c.expected[i]].get());
      EXPECT_EQ(o[c.expected[i]]->Subject(), subject.get());
    }
    if (!subject->HasObserver(replaced)) {
      EXPECT_EQ(replaced->Subject(), nullptr);
    }
    EXPECT_EQ(other.HasObserver(o[3].get()), c.with != 3);
    // Freeing every observer leaves nothing behind; freeing the subject ends.
    for (auto& observer : o) observer.reset();
    EXPECT_EQ(subject->Count(), 0);
    subject.reset();
  }
}

TEST(MirvanoBroadcasterTest, LifeCycle) {
  TUnitsStopped stopped;
  StartUnits();
  EXPECT_TRUE(BroadcasterAvailable());
  TMirvanoBroadcaster* broadcaster = GlobalBroadcaster();
  ASSERT_NE(broadcaster, nullptr);
  EXPECT_EQ(GlobalBroadcaster(), broadcaster);
  auto attached = std::make_unique<TMirvanoObserver>();
  EXPECT_EQ(attached->Subject(), broadcaster);
  StopUnits();
  EXPECT_FALSE(BroadcasterAvailable());
  EXPECT_EQ(GlobalBroadcaster(), nullptr);
  EXPECT_EQ(attached->Subject(), nullptr);  // detached, not freed
  TMirvanoObserver late;
  EXPECT_EQ(late.Subject(), nullptr);
  // A new load starts over.
  StartUnits();
  EXPECT_TRUE(BroadcasterAvailable());
  EXPECT_NE(GlobalBroadcaster(), nullptr);
  StopUnits();
  static_assert(MirvanoBroadcaster::TUnitController::Tags.Init->Index == -6);
  static_assert(MirvanoBroadcaster::TUnitController::Tags.Done->Index == 9);
}

}  // namespace
}  // namespace mirvano
