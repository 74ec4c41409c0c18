/*
 * Tests the ownership tree through TProbe, a component that appends to a log shared with the test
 * whenever it is freed or notified, so each test can compare the exact order of frees and
 * notifications with an expected list.
 */
#include "platform/components/Components.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

// Records what it is told and when it is freed.
class TProbe : public TComponent {
 public:
  // The log belongs to the test and must outlive every probe, because the destructor still writes
  // to it.
  TProbe(TComponent* owner, std::vector<String>* log, const String& name)
      : TComponent(owner), log_(log) {
    // The base constructor has already joined the owner here, so a name that clashes with a
    // sibling throws from this constructor.
    SetName(name);
  }
  ~TProbe() override { log_->push_back("free " + Name()); }
  MIRVANO_CLASS_NAME(TProbe)

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    // The base call comes first so notifications still reach the owned components; then the entry
    // is logged as "<receiver> removed|inserted <other>".
    TComponent::Notification(component, operation);
    log_->push_back(Name() + (operation == opRemove ? " removed " : " inserted ") + component->Name());
  }

 private:
  std::vector<String>* log_;
};

TEST(ComponentTest, OwnerFreesWhatItOwnsLastFirst) {
  std::vector<String> log;
  auto* owner = new TProbe(nullptr, &log, "Owner");
  new TProbe(owner, &log, "A");
  new TProbe(owner, &log, "B");
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent("b")->Name(), "B");
  EXPECT_EQ(owner->FindComponent("C"), nullptr);
  // Drops the entries written while the tree was built, so only the frees are compared.
  log.clear();
  delete owner;
  // The owner's own destructor body runs first, then the owned ones go, last first.
  EXPECT_EQ(log, (std::vector<String>{"free Owner", "free B", "free A"}));
}

TEST(ComponentTest, NamesAreUniqueWithinTheOwner) {
  std::vector<String> log;
  TComponent owner;
  auto* a = new TProbe(&owner, &log, "Query1");
  try {
    new TProbe(&owner, &log, "QUERY1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named QUERY1 already exists");
  }
  EXPECT_EQ(owner.ComponentCount(), 1);  // the failed one left its owner again
  a->SetName("query1");  // same component, other case: allowed
  EXPECT_EQ(a->Name(), "query1");
  for (const char* bad : {"1abc", "a b", "a-b"}) {
    SCOPED_TRACE(bad);
    try {
      a->SetName(bad);
      ADD_FAILURE();
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), String("'") + bad + "' is not a valid component name");
    }
  }
  TComponent loose1, loose2;
  loose1.SetName("Same");
  loose2.SetName("Same");  // no owner, no clash
  EXPECT_EQ(loose2.Name(), "Same");
}

TEST(ComponentTest, FreeNotificationTellsBothWays) {
  std::vector<String> log;
  auto* watcher = new TProbe(nullptr, &log, "Watcher");
  auto* watched = new TProbe(nullptr, &log, "Watched");
  watcher->FreeNotification(watched);
  // Watched's own destructor body logs first, and only then does the base destructor tell the
  // watcher.
  delete watched;
  EXPECT_EQ(log, (std::vector<String>{"free Watched", "Watcher removed Watched"}));
  log.clear();
  auto* other = new TProbe(nullptr, &log, "Other");
  watcher->FreeNotification(other);
  // After the registration is removed, freeing Other tells no one, so only its own free is logged.
  watcher->RemoveFreeNotification(other);
  delete other;
  EXPECT_EQ(log, (std::vector<String>{"free Other"}));
  log.clear();
  auto* third = new TProbe(nullptr, &log, "Third");
  // Registration works both ways: Third asks about Watcher here, and is told when Watcher is freed
  // below.
  third->FreeNotification(watcher);
  delete watcher;  // the other side hears of it too
  EXPECT_EQ(log, (std::vector<String>{"free Watcher", "Third removed Watcher"}));
  delete third;
}

TEST(ComponentTest, OwnerHearsOfInsertAndRemove) {
  std::vector<String> log;
  TProbe owner(nullptr, &log, "Owner");
  auto* child = new TProbe(nullptr, &log, "Child");
  // InsertComponent sets the owner and tells the owner with opInsert; RemoveComponent clears it
  // and tells the owner with opRemove, giving the two log lines checked below.
  owner.InsertComponent(child);
  EXPECT_EQ(child->Owner(), &owner);
  owner.RemoveComponent(child);
  EXPECT_EQ(child->Owner(), nullptr);
  EXPECT_EQ(log, (std::vector<String>{"Owner inserted Child", "Owner removed Child"}));
  delete child;
}

}  // namespace
}  // namespace mirvano
