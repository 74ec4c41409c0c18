/*
 * Exercises the module pool through a test collection of capacity 30 whose items are TTestItem.
 * Each PoolTest fixes the clock, starts the units, takes that collection from Pool(), and stops
 * the units afterwards, so every test begins with a fresh pool. Acquire follows the protocol Get
 * expects of callers: when Get answers null, the caller still owns the descriptor and builds the
 * item with it. The tests cover the one-pool rule, factory validation, shared and exclusive
 * singletons, reuse of range items, capacity errors and unit shutdown, including a collection
 * whose teardown throws.
 */
#include "foundation/Poolable.h"

#include <gtest/gtest.h>

#include "foundation/SystemTL.h"
#include "framework/FrameworkUnits.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

// Passes its own name as AClassName because the base check runs before TTestItem is constructed;
// the clash test expects "TTestItem" in the refusal message.
class TTestItem : public TPoolableItem {
 public:
  TTestItem(TPoolableCollection* c, std::unique_ptr<TPoolMeta> meta)
      : TPoolableItem(c, std::move(meta), "TTestItem") {}
  MIRVANO_CLASS_NAME(TTestItem)
};

// A second item class in the same collection, used to show that the capacity message lists only
// items of the class the request names.
class TOtherItem : public TPoolableItem {
 public:
  TOtherItem(TPoolableCollection* c, std::unique_ptr<TPoolMeta> meta)
      : TPoolableItem(c, std::move(meta), "TOtherItem") {}
};

class TTestCollection : public TPoolableCollection {
 public:
  // Capacity 30 is the limit that FullCollectionListsItsItems fills.
  explicit TTestCollection(TPoolableItemClass itemClass) : TPoolableCollection(itemClass) { SetCapacity(30); }
  MIRVANO_CLASS_NAME(TTestCollection)
  static TPoolableItemClass GetItemClass() { return &ItemClassOf<TTestItem>; }

  // Get, creating the item when the collection answers null.
  TPoolableItem* Acquire(std::unique_ptr<TPoolMeta> meta) {
    TPoolableItem* item = Get(&ItemClassOf<TTestItem>, meta);
    // Null means there is room for a new item and meta still belongs to this caller; the TTestItem
    // constructor then joins the collection with it.
    if (item == nullptr) item = new TTestItem(this, std::move(meta));
    return item;
  }
};

class PoolTest : public ::testing::Test {
 protected:
  TUnitsStopped stopped_;
  void SetUp() override {
    // A fixed clock makes the time stamped by Return predictable;
    // ExclusiveSingletonInUseIsReserved expects exactly 45000.25.
    SetClock([] { return 45000.25; });
    StartUnits();
    // Pool() creates the pool on first use, and GetCollection creates the TTestCollection with
    // TTestCollection::GetItemClass().
    c_ = Pool()->GetCollection<TTestCollection>();
  }
  void TearDown() override {
    // Stopping the units frees the pool with its collections and items, so nothing carries over
    // into the next test.
    StopUnits();
    SetClock(nullptr);
  }
  static std::unique_ptr<TPoolMeta> Single(const String& name, bool shared, const String& params = "") {
    std::unique_ptr<TPoolMeta> m = TPoolMetaFactory::Singleton(name, shared);
    if (!params.empty()) m->Params().SetCommaText(params);
    return m;
  }
  // A max count of 0, recyclable, keep 30 and expire 60 pass every factory check, as the last
  // accepted row of FactoryChecks shows.
  static std::unique_ptr<TPoolMeta> Range(const String& name) { return TPoolMetaFactory::Range(name, 0, true, 30, 60); }
  TTestCollection* c_ = nullptr;
};

TEST_F(PoolTest, OnePoolOneCollectionPerClass) {
  TPool* pool = Pool();
  try {
    // The constructor itself raises, so the existing pool stays the one Pool() returns.
    TPool second(nullptr);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TPool implementation is singleton. Only one instance permited.");
    EXPECT_EQ(e.ClassName(), "Exception");
  }
  EXPECT_EQ(Pool(), pool);
  EXPECT_EQ(pool->GetCollection<TTestCollection>(), c_);
  EXPECT_EQ(pool->List().size(), 1u);
  // GetCollection compares exact dynamic types, so the base class gets a collection of its own
  // even though TTestCollection derives from it.
  EXPECT_NE(static_cast<TPoolableCollection*>(pool->GetCollection<TPoolableCollection>()),
            static_cast<TPoolableCollection*>(c_));
}

TEST_F(PoolTest, FactoryChecks) {
  struct Case {
    int maxCount;
    bool recyclable;
    int keep, expire;
    const char* message;  // null: accepted
  } cases[] = {
      {1, false, 0, 0, "TPoolMetaFactory.Range: Range can be 0 or >1. For one instance use Singleton."},
      {-5, true, 0, 0, "TPoolMetaFactory.Range: Range can be 0 or >1. For one instance use Singleton."},
      {0, false, 30, 60, "TPoolMetaFactory.Range: Periods can only be used with Recyclable."},
      {0, true, 60, 60,
       "TPoolMetaFactory.Range: Expired items can not be defined with value less then minimum period to keep "
       "value."},
      {0, true, 30, 0, nullptr},
      {0, false, 0, 0, nullptr},
      {5, true, 30, 60, nullptr},
  };
  // Each row either builds a range, which starts in use, or raises the listed message. The row
  // with keep 30 and expire 0 is accepted, so an expire of 0 passes the order check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "ok");
    try {
      auto m = TPoolMetaFactory::Range("r", c.maxCount, c.recyclable, c.keep, c.expire);
      EXPECT_EQ(c.message, nullptr);
      EXPECT_EQ(m->MaxCount(), c.maxCount);
      EXPECT_TRUE(m->InUse());
    } catch (const EMirvanoException& e) {
      ASSERT_NE(c.message, nullptr);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  try {
    // An empty instance name fails the singleton validation.
    TPoolMetaFactory::Singleton("", true);
    FAIL();
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(),
              "TPoolMetaFactory.Singleton: Singleton items have to be marked with a unique identifier name.");
  }
}

TEST_F(PoolTest, SharedSingletonGoesToEveryCaller) {
  // The same name, shared flag and parameters let the first item serve the second request, so the
  // collection holds only one item.
  TPoolableItem* first = c_->Acquire(Single("Shared", true, "A=1"));
  TPoolableItem* second = c_->Acquire(Single("Shared", true, "A=1"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(c_->Count(), 1);
  // Returning a shared singleton leaves it in use and its state time at 0.
  c_->Return(first);
  EXPECT_TRUE(first->PoolMeta()->InUse());
  EXPECT_EQ(first->PoolMeta()->StateChanged(), 0);
  // Other parameters: another item.
  EXPECT_NE(c_->Acquire(Single("Shared", true, "A=2")), first);
}

TEST_F(PoolTest, ExclusiveSingletonInUseIsReserved) {
  TPoolableItem* item = c_->Acquire(Single("Main", false, "A=1"));
  std::unique_ptr<TPoolMeta> request = Single("Main", false, "A=1");
  try {
    // The exclusive item is still in use, so Matches raises. Get puts its prefix in front of the
    // message, which dumps both descriptors.
    c_->Get(&ItemClassOf<TTestItem>, request);
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(),
              "TPoolableCollection.Get: TPoolMetaSingleton.IndexOf Reserved item in use: PoolItemMetaClass = "
              "TPoolMetaSingleton\rNew Item: InstanceName=Main; InUse=1; Params:\rA=1\r\n\rPool Item: "
              "InstanceName=Main; InUse=1; Params:\rA=1\r\n");
  }
  // Get freed the request descriptor on failure, which leaves the caller's pointer null.
  EXPECT_EQ(request, nullptr);  // freed
  // Return marks the item idle and stamps the fixed clock, after which the same request gets this
  // item back.
  c_->Return(item);
  EXPECT_FALSE(item->PoolMeta()->InUse());
  EXPECT_EQ(item->PoolMeta()->StateChanged(), 45000.25);
  EXPECT_EQ(c_->Acquire(Single("Main", false, "A=1")), item);
  EXPECT_TRUE(item->PoolMeta()->InUse());
}

TEST_F(PoolTest, RangeItemsTakeTheirUsersName) {
  TPoolableItem* alice = c_->Acquire(Range("Alice"));
  TPoolableItem* bob = c_->Acquire(Range("Bob"));  // Alice's item is in use: a second one
  EXPECT_NE(alice, bob);
  EXPECT_EQ(c_->Count(), 2);
  int fired = 0;
  // The handler is set on bob's descriptor, a recyclable range, so the SetStateChanged inside
  // Return fires it once.
  static_cast<TPoolMetaRange*>(bob->PoolMeta())->OnRangeMinPeriodKeepEvent = [&](TObject*) { ++fired; };
  c_->Return(bob);
  EXPECT_EQ(fired, 1);
  // A range request matches any idle range item. That item takes the new user's name and keeps the
  // previous one as InstanceNameOld.
  TPoolableItem* carol = c_->Acquire(Range("Carol"));
  EXPECT_EQ(carol, bob);
  EXPECT_EQ(carol->PoolMeta()->InstanceName(), "Carol");
  EXPECT_EQ(carol->PoolMeta()->InstanceNameOld(), "Bob");
  // With several idle matches the highest position wins.
  c_->Return(alice);
  c_->Return(bob);
  // IndexOf answers the last match: alice sits at position 0 and bob at 1, so bob is handed out.
  EXPECT_EQ(c_->Acquire(Range("Dave")), bob);
}

TEST_F(PoolTest, ExclusiveRequestClashingWithAnItemOfTheOtherKindIsRefused) {
  c_->Acquire(Range("Alice"));
  try {
    // Constructing directly skips Get. BeforeCreateCheck sees the in-use range item named Alice
    // and refuses the exclusive singleton, freeing its descriptor before the item joins.
    new TTestItem(c_, Single("Alice", false));
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), "TTestItem.Get.BeforeCreateCheck Reserved item in use: PoolItemMetaClass = 'TPoolMetaSingleton'");
  }
  // The refused item never joined the collection.
  EXPECT_EQ(c_->Count(), 1);
  // A shared request is never refused.
  new TTestItem(c_, Single("Alice", true));
  EXPECT_EQ(c_->Count(), 2);
}

TEST_F(PoolTest, FullCollectionListsItsItems) {
  String names;
  for (int i = 0; i < 30; ++i) {
    String name = "S" + IntToStr(i);
    // Every earlier item stays in use, so each of the thirty users needs a new item, which fills
    // the fixture's capacity. The names are gathered in order for the expected message.
    c_->Acquire(Range(name));
    names += (i ? ", " : "") + name;
  }
  std::unique_ptr<TPoolMeta> request = Range("Late");
  try {
    c_->Get(&ItemClassOf<TTestItem>, request);
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), "TPoolableCollection.Get: TTestCollection.Get: Capacity range overflow: Capacity = 30. "
                           "by PoolMetaClass = 'TPoolMetaRange' and item 'Late'.\rItems in pool collection: " +
                               names + ".");
  }
  EXPECT_EQ(request, nullptr);
  EXPECT_EQ(c_->Count(), 30);
}

TEST_F(PoolTest, CapacityListNamesOnlyItemsOfTheAskedClass) {
  // Lowered so that the two items below fill the collection.
  c_->SetCapacity(2);
  new TTestItem(c_, Range("Mine"));
  new TOtherItem(c_, Range("Other"));
  std::unique_ptr<TPoolMeta> request = Range("X");
  try {
    c_->Get(&ItemClassOf<TTestItem>, request);
    FAIL();
  } catch (const ERangeError& e) {
    // Only Mine is listed, because the Get call named ItemClassOf<TTestItem>.
    EXPECT_NE(e.Message().find("Items in pool collection: Mine."), String::npos) << e.Message();
  }
}

TEST_F(PoolTest, InvalidDescriptorIsRefused) {
  // Built without the factory, an empty-named singleton gets as far as Get and fails its validity
  // check there.
  std::unique_ptr<TPoolMeta> request = std::make_unique<TPoolMetaSingleton>("", true);
  try {
    c_->Get(&ItemClassOf<TTestItem>, request);
    FAIL();
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TPoolableCollection.Get: TTestCollection.Get: Invalid Pool Meta Data! Validation failed");
  }
  EXPECT_EQ(request, nullptr);
}

TEST_F(PoolTest, PoolReturnFindsTheCollection) {
  TPoolableItem* item = c_->Acquire(Range("A"));
  // The pool finds the collection that holds the item and returns the item through it.
  Pool()->Return(item);
  EXPECT_FALSE(item->PoolMeta()->InUse());
}

TEST(PoolUnitTest, StoppedUnitHasNoPool) {
  TUnitsStopped stopped;
  StartUnits();
  ASSERT_NE(Pool(), nullptr);
  StopUnits();
  // After the units stop, Pool() answers null instead of creating a pool; the next start creates a
  // new one.
  EXPECT_EQ(Pool(), nullptr);
  StartUnits();
  EXPECT_NE(Pool(), nullptr);
  StopUnits();
  static_assert(Poolable::TUnitController::Tags.Init->Index == -3);
}

}  // namespace
}  // namespace mirvano

namespace mirvano {
namespace {

class TFailingCollection : public TPoolableCollection {
 public:
  using TPoolableCollection::TPoolableCollection;
  // Deletes itself before throwing, so the collection is gone even though its teardown then fails,
  // as TPoolableCollection::Free asks of overrides.
  void Free() override {
    delete this;
    throw Exception("teardown failed");
  }
};

TEST(PoolUnitTest, FailingTeardownStillFinalizesAndOtherUnitsStop) {
  TUnitsStopped stopped;
  // Static, so the captureless lambda below can reach it.
  static std::vector<std::pair<String, String>> failures;
  failures.clear();
  OnShutDownFailure = [](const std::string& unit, const std::string& message) { failures.emplace_back(unit, message); };
  StartUnits();
  // The pool frees collections last first: the plain collection goes first, then this one throws.
  Pool()->GetCollection<TFailingCollection>();
  Pool()->GetCollection<TPoolableCollection>();
  StopUnits();
  OnShutDownFailure = nullptr;
  // The failure is reported once, under the unit name and with the pool's prefix. Finalization
  // still clears the pool, and the other units still stop.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, "Poolable");
  EXPECT_EQ(failures[0].second, "TPool.Destroy1: teardown failed");
  EXPECT_EQ(Pool(), nullptr);
  EXPECT_FALSE(UnitsStarted());
}

}  // namespace
}  // namespace mirvano
