#include "data/PoolableComponent.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "data/PoolableState.h"
#include "foundation/SystemTL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"

namespace mirvano {
namespace {

class TOtherQuery : public TBaseQuery {
 public:
  using TBaseQuery::TBaseQuery;
  MIRVANO_CLASS_NAME(TOtherQuery)
};

class TPooledModel : public TBaseMX {
 public:
  using TBaseMX::TBaseMX;
  MIRVANO_CLASS_NAME(TPooledModel)
};

// The state pool on the embedded engine: the default state and named states
// are separate server connections, each with its own process id.
class ComponentPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Folder.File("hotel.db").c_str(), &db), SQLITE_OK);
    sqlite3_close(db);
    std::ofstream(Folder.File("UserId.Sys"))
        << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\nPassWord=s3cret\n";
    StartUnits();
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    Default = TXState::GetDefaultState();
  }
  void TearDown() override { StopUnits(); }

  // A query on AState owned by the pool object, as the entity classes make them.
  template <class T = TBaseQuery>
  T* NewQuery(TXState* AState) {
    return new T(Pool(), AState);
  }

  TUnitsStopped Stopped;
  testing::TTempFolder Folder;
  TXState* Default = nullptr;
};

TEST_F(ComponentPoolTest, CollectionIsMadeOnFirstUseWithCapacity50) {
  for (TPoolableCollection* c : Pool()->List()) EXPECT_EQ(dynamic_cast<TComponentCollection*>(c), nullptr);
  TComponentCollection* components = ComponentCollection();
  ASSERT_NE(components, nullptr);
  EXPECT_EQ(ComponentCollection(), components);
  EXPECT_EQ(components->Capacity(), ComponentPoolCapacity);
  EXPECT_EQ(ComponentPoolCapacity, 50);
  // A key never registered: nothing found, nothing added.
  EXPECT_EQ(TXE5Fix::Get<TBaseQuery>(components, "TBaseQuery.Shared", Default), nullptr);
  EXPECT_EQ(components->Count(), 0);
}

TEST_F(ComponentPoolTest, DescriptorNamesInstanceClassServerAndConnection) {
  std::unique_ptr<TPoolMeta> meta = ReserveComponentMeta(ComponentCollection(), "Key", "TOtherQuery", true, Default);
  auto* singleton = dynamic_cast<TPoolMetaSingleton*>(meta.get());
  ASSERT_NE(singleton, nullptr);
  EXPECT_TRUE(singleton->Shared());
  EXPECT_EQ(meta->InstanceName(), "Key");
  ASSERT_EQ(meta->Params().Count(), 4);
  EXPECT_EQ(meta->Params()[0], "InstanceName=Key");
  EXPECT_EQ(meta->Params()[1], "ClassName=TOtherQuery");
  EXPECT_EQ(meta->Params()[2], "HostName=(embedded)");
  EXPECT_EQ(meta->Params()[3], "ConnectionId=" + IntToStr(Default->SPID()));
  EXPECT_GT(Default->SPID(), 0);
}

TEST_F(ComponentPoolTest, SharedInstanceIsFoundAgain) {
  TComponentCollection* components = ComponentCollection();
  TBaseQuery* query = NewQuery(Default);
  TXE5Fix::Put(components, "TBaseQuery.Shared", query, true);
  ASSERT_EQ(components->Count(), 1);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(TXE5Fix::Get<TBaseQuery>(components, "TBaseQuery.Shared", Default), query);
  EXPECT_EQ(components->Count(), 1);
  EXPECT_EQ(static_cast<TComponentItem*>(components->Items(0))->Component(), query);
}

// An instance is found only under the same key, class, server and server
// connection; on the default state only a shared registration is found.
TEST_F(ComponentPoolTest, InstancesAreFoundOnlyOnTheirOwnConnection) {
  TComponentCollection* components = ComponentCollection();
  TXState* a = TXState::Get("A");
  TXState* b = TXState::Get("B");
  ASSERT_NE(a->SPID(), b->SPID());
  TBaseQuery* onA = NewQuery(a);
  TBaseQuery* onDefault = NewQuery(Default);
  TXE5Fix::Put(components, "Hotels", onA, false);
  TXE5Fix::Put(components, "Countries", onDefault, false);

  // An exclusive registration is not in use after Put nor after Get:
  // otherwise the second lookup would meet the reserved-item error.
  EXPECT_FALSE(components->Items(0)->PoolMeta()->InUse());
  EXPECT_EQ(TXE5Fix::Get<TBaseQuery>(components, "Hotels", a), onA);
  EXPECT_FALSE(components->Items(0)->PoolMeta()->InUse());
  EXPECT_EQ(TXE5Fix::Get<TBaseQuery>(components, "Hotels", a), onA);
  EXPECT_EQ(TXE5Fix::Get<TBaseQuery>(components, "Hotels", b), nullptr);        // another connection
  EXPECT_EQ(TXE5Fix::Get<TOtherQuery>(components, "Hotels", a), nullptr);       // another class
  EXPECT_EQ(TXE5Fix::Get<TBaseQuery>(components, "hotels.Shared", a), nullptr);  // another key
  // Registered exclusive on the default state: a lookup there asks for a
  // shared one and so does not find it.
  EXPECT_EQ(TXE5Fix::Get<TBaseQuery>(components, "Countries", Default), nullptr);
  EXPECT_EQ(components->Count(), 2);
  TXState::Drop(a, false);
  TXState::Drop(b, false);
}

TEST_F(ComponentPoolTest, ModelsAreRegisteredWithTheirState) {
  TComponentCollection* components = ComponentCollection();
  TPooledModel* model = TBaseMX::Create<TPooledModel>(Pool(), Default);
  TXE5Fix::Put(components, "Setup", model, true);
  EXPECT_EQ(components->Items(0)->PoolMeta()->Params()[1], "ClassName=TPooledModel");
  EXPECT_EQ(TXE5Fix::Get<TPooledModel>(components, "Setup", Default), model);
}

TEST_F(ComponentPoolTest, OnlyQueriesAndModelsAreAccepted) {
  TComponentCollection* components = ComponentCollection();
  const String message = "Currently only TBaseMX and TBaseQuery or any derived classes supported!";
  try {
    TXE5Fix::Get(components, TComponentClass::Of<TClientDataSet>(), "Key", Default);
    FAIL() << "Get accepted a client dataset";
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TComponentCollection.Get: " + message);
  }
  TClientDataSet* dataSet = new TClientDataSet(Pool());
  try {
    TXE5Fix::Put(components, "Key", dataSet, true);
    FAIL() << "Put accepted a client dataset";
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TComponentCollection.Put: " + message);
  }
  // No object at all: a plain exception.
  try {
    TXE5Fix::Put(components, "Key", nullptr, true);
    FAIL() << "Put accepted no object";
  } catch (const EMirvanoException&) {
    FAIL() << "GetObject must raise the plain exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TXE5Fix.GetObject - expecting object");
  }
  EXPECT_EQ(components->Count(), 0);
}

TEST_F(ComponentPoolTest, FiftyRegistrationsFillThePool) {
  TComponentCollection* components = ComponentCollection();
  for (int i = 0; i < ComponentPoolCapacity; ++i)
    TXE5Fix::Put(components, "Key" + IntToStr(i), NewQuery(Default), true);
  EXPECT_EQ(components->Count(), 50);
  // A registered one is still found in a full pool.
  EXPECT_NE(TXE5Fix::Get<TBaseQuery>(components, "Key7", Default), nullptr);
  EXPECT_THROW(TXE5Fix::Put(components, "Key50", NewQuery(Default), true), ERangeError);
  EXPECT_THROW(TXE5Fix::Get<TBaseQuery>(components, "Key50", Default), ERangeError);
  EXPECT_EQ(components->Count(), 50);
  EXPECT_EQ(components->Capacity(), 50);
}

TEST_F(ComponentPoolTest, NoCollectionOnceThePoolHasGone) {
  StopUnits();
  EXPECT_EQ(ComponentCollection(), nullptr);
}

}  // namespace
}  // namespace mirvano
