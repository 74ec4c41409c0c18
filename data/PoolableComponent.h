// Shared query and model instances: one open instance per connection, kept
// in a collection of the object pool and handed to every caller.
//
// TComponentCollection holds at most 50 components, each in a
// TComponentItem whose singleton descriptor names the instance, its class,
// the server and the server process id of its state ("InstanceName",
// "ClassName", "HostName", "ConnectionId"). Because descriptors compare
// their parameters line by line, an instance is found again only under the
// same key, for the same class, on the same server and on the same server
// connection. TXE5Fix looks instances up (Get) and registers them (Put).
//
// The components are owned by whoever made them (the entity classes make
// them with the module's pool object as owner); the items never free them.
#pragma once

#include <memory>
#include <type_traits>

#include "data/BaseMX.h"
#include "data/BaseX.h"
#include "foundation/Poolable.h"

namespace mirvano {

inline constexpr int ComponentPoolCapacity = 50;

class TComponentCollection : public TPoolableCollection {
 public:
  // Capacity 50.
  explicit TComponentCollection(TPoolableItemClass ItemClass);
  MIRVANO_CLASS_NAME(TComponentCollection)
  static TPoolableItemClass GetItemClass();
};

// One registered instance; does not own it.
class TComponentItem : public TPoolableItem {
 public:
  // Joins the collection (which may refuse: see TPoolableItem), then holds
  // AComponent.
  TComponentItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta, TComponent* AComponent);
  MIRVANO_CLASS_NAME(TComponentItem)
  TComponent* Component() const { return FComponent; }

 private:
  TComponent* FComponent = nullptr;
};

// The component collection of the module's pool, created on first use; null
// once the pool's unit has shut down.
TComponentCollection* ComponentCollection();

// A new singleton descriptor from the collection's factory, with the lines
// InstanceName, ClassName, HostName (the state's server name) and
// ConnectionId (the state's server process id, asked from the server on
// first use). Without a state it fails with EMirvanoException.
std::unique_ptr<TPoolMeta> ReserveComponentMeta(TPoolableCollection* ACollection, const String& AInstanceName,
                                                const String& AClassName, bool AShared, TXState* AState);

// A class as TXE5Fix::Get names it: its name and whether it derives from the
// base query or the model base.
struct TComponentClass {
  String Name;
  bool IsBaseQuery = false;
  bool IsModel = false;

  template <class T>
  static TComponentClass Of() {
    return {T::StaticClassName(), std::is_base_of_v<TBaseQuery, T>, std::is_base_of_v<TBaseMX, T>};
  }
};

class TXE5Fix {
 public:
  // The instance of class AClass registered under AInstanceName for AState,
  // or null. The lookup asks for a shared descriptor exactly when AState is
  // the default state (same pool name). A found instance is at once marked
  // not in use again, so it is never held by one caller. Fails with
  // EMirvanoException "<collection>.Get: Currently only TBaseMX and
  // TBaseQuery or any derived classes supported!" for another class; the
  // collection's failures (full, reserved item in use) pass on.
  static TComponent* Get(TPoolableCollection* ACollection, const TComponentClass& AClass,
                         const String& AInstanceName, TXState* AState);
  template <class T>
  static T* Get(TPoolableCollection* ACollection, const String& AInstanceName, TXState* AState) {
    return dynamic_cast<T*>(Get(ACollection, TComponentClass::Of<T>(), AInstanceName, AState));
  }

  // Registers a query or model under AInstanceName, described by its class
  // and its state; the item is marked not in use. Another kind of component
  // fails with EMirvanoException "<collection>.Put: Currently only ...". Put
  // does not look for an earlier registration under the same key.
  static void Put(TPoolableCollection* ACollection, const String& AInstanceName, TObject* AComponent,
                  bool AShared);

  // AValue as an object; null (no object) fails with Exception
  // "TXE5Fix.GetObject - expecting object".
  static TObject* GetObject(TObject* AValue);
};

// The shared-instance pattern of the entity classes: the unit's reference
// AReference when its instance is on the default state; else the instance
// registered under AKey for that state; else a new T on it, owned by the
// module's pool object, prepared by ASelect(T&) and registered (not shared).
// The instance's client dataset is opened when closed, and AReference set.
template <class T, class TSelect>
T* SharedInstance(T*& AReference, const String& AKey, TSelect ASelect) {
  TXState* state = TXState::GetDefaultState();
  T* instance = AReference;
  if (instance != nullptr && instance->State() != state)
    instance = TXE5Fix::Get<T>(ComponentCollection(), AKey, state);
  if (instance == nullptr) {
    instance = new T(Pool(), state);
    ASelect(*instance);
    TXE5Fix::Put(ComponentCollection(), AKey, instance, false);
  }
  if (!instance->Client()->Active()) instance->Client()->Open();
  AReference = instance;
  return instance;
}

}  // namespace mirvano
