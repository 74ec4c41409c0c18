// A pool of objects handed out by descriptor.
//
// One module-wide TPool holds at most one collection per collection class.
// A collection holds items; each item owns a descriptor (TPoolMeta) naming
// it, telling whether it is in use and with which parameters it was made.
// A caller asks a collection for an item with a new descriptor of what it
// wants: the collection hands out a matching item, answers null (the caller
// then creates the item with that descriptor), or refuses because it is full
// or the item is reserved by someone else.
#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "foundation/UnitController.h"
#include "platform/components/Components.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"

namespace mirvano {

class TPoolableCollection;
class TPoolableItem;

class TPoolMeta : public TObject {
 public:
  // Starts in use under AInstanceName (SetInUse(true, AInstanceName)).
  explicit TPoolMeta(const String& AInstanceName);
  ~TPoolMeta() override;
  TPoolMeta(const TPoolMeta&) = delete;
  TPoolMeta& operator=(const TPoolMeta&) = delete;
  MIRVANO_CLASS_NAME(TPoolMeta)

  bool InUse() const { return FInUse; }
  TDateTime StateChanged() const { return FStateChanged; }
  const String& InstanceNameOld() const { return FInstanceNameOld; }
  const String& InstanceName() const { return FInstanceName; }
  // "Name=Value" lines the item was made with; compared line by line.
  TStringList& Params() { return FParams; }
  const TStringList& Params() const { return FParams; }

  // True when the instance names differ; with equal names, only when both
  // or neither are range descriptors.
  virtual bool IsCompatible(const TPoolMeta& AOther) const;
  // Whether this item's descriptor serves the request AOther. A request for
  // an exclusive singleton that is in use raises ERangeError.
  virtual bool Matches(const TPoolMeta& AOther) const;
  virtual bool IsExclusive() const;
  virtual bool IsValid() const = 0;
  virtual void SetStateChanged(TDateTime ADateTime);
  virtual void SetInUse(bool AInUse, const String& AInstanceName);

 protected:
  // Parameters equal and the in-use rules of Matches (steps 2 to 5).
  bool MatchesInUse(const TPoolMeta& AOther) const;
  virtual bool IsSingleton() const { return false; }
  virtual bool IsSharedSingleton() const { return false; }
  virtual bool IsRange() const { return false; }
  friend class TPoolMetaSingleton;
  friend class TPoolMetaRange;

 private:
  bool FInUse = false;
  TDateTime FStateChanged = 0;
  String FInstanceNameOld;
  String FInstanceName;
  TStringList FParams;
};

// A named item: shared by every user at once, or held by one at a time.
class TPoolMetaSingleton : public TPoolMeta {
 public:
  TPoolMetaSingleton(const String& AInstanceName, bool AShared);
  MIRVANO_CLASS_NAME(TPoolMetaSingleton)
  bool Shared() const { return FShared; }
  bool Matches(const TPoolMeta& AOther) const override;
  bool IsValid() const override;

 protected:
  bool IsSingleton() const override { return true; }
  bool IsSharedSingleton() const override { return FShared; }

 private:
  bool FShared = false;
};

// One of many interchangeable items; takes the name of its current user and
// may be recycled when idle. The counts and periods are recorded, compared
// and validated, not enforced by the pool.
class TPoolMetaRange : public TPoolMeta {
 public:
  TPoolMetaRange(const String& ARangeName, int AMaxCount, bool ARecyclable, int AMinPeriodKeep,
                 int AMaxPeriodExpire);
  MIRVANO_CLASS_NAME(TPoolMetaRange)
  int MaxCount() const { return FMaxCount; }
  bool Recyclable() const { return FRecyclable; }
  int MinPeriodKeep() const { return FMinPeriodKeep; }
  int MaxPeriodExpire() const { return FMaxPeriodExpire; }
  bool Matches(const TPoolMeta& AOther) const override;
  bool IsValid() const override { return true; }
  // Stores the time; a recyclable range then fires OnRangeMinPeriodKeepEvent.
  void SetStateChanged(TDateTime ADateTime) override;

  TNotifyEvent OnRangeMaxCountEvent;         // stored for the owner, never fired here
  TNotifyEvent OnRangeMaxPeriodExpireEvent;  // stored for the owner, never fired here
  TNotifyEvent OnRangeMinPeriodKeepEvent;

 protected:
  bool IsRange() const override { return true; }

 private:
  int FMaxCount;
  bool FRecyclable;
  int FMinPeriodKeep;
  int FMaxPeriodExpire;
};

// Validates and builds descriptors; failures raise EMirvanoException
// "TPoolMetaFactory.<Singleton|Range>: <text>".
class TPoolMetaFactory : public TComponent {
 public:
  using TComponent::TComponent;
  MIRVANO_CLASS_NAME(TPoolMetaFactory)
  static std::unique_ptr<TPoolMetaSingleton> Singleton(const String& AInstanceName, bool AShared);
  static std::unique_ptr<TPoolMetaRange> Range(const String& ARangeName, int AMaxCount, bool ARecyclable,
                                               int AMinPeriodKeep, int AMaxPeriodExpire);
};

// The class of the items a request asks for: answers whether an item is of
// that class (or a subclass). ItemClassOf<T>() gives the one of class T.
using TPoolableItemClass = bool (*)(const TPoolableItem* AItem);
template <class T>
bool ItemClassOf(const TPoolableItem* AItem);

class TPoolableItem : public TCollectionItem {
 public:
  // Joins Collection when Collection->BeforeCreateCheck(*APoolMeta) allows
  // it, taking the descriptor. Otherwise the descriptor is freed and
  // ERangeError "<class>.Get.BeforeCreateCheck Reserved item in use:
  // PoolItemMetaClass = '<descriptor class>'" is raised, with <class> the
  // AClassName a subclass passes (its own class name: the check runs before
  // the subclass is constructed).
  TPoolableItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta,
                const char* AClassName = "TPoolableItem");
  ~TPoolableItem() override;
  MIRVANO_CLASS_NAME(TPoolableItem)
  TPoolMeta* PoolMeta() const { return FPoolMeta.get(); }

 private:
  std::unique_ptr<TPoolMeta> FPoolMeta;
};

template <class T>
bool ItemClassOf(const TPoolableItem* AItem) {
  return dynamic_cast<const T*>(AItem) != nullptr;
}

class TPoolableCollection : public TCollection {
 public:
  explicit TPoolableCollection(TPoolableItemClass ItemClass);
  ~TPoolableCollection() override;
  MIRVANO_CLASS_NAME(TPoolableCollection)

  // The item class the pool passes to the constructor.
  static TPoolableItemClass GetItemClass() { return &ItemClassOf<TPoolableItem>; }

  // Removes idle items a subclass no longer wants; empty here.
  virtual void Recycle();
  void DoRecycle() { Recycle(); }
  // Position of the last item whose descriptor matches APoolMeta, or -1.
  virtual int IndexOf(const TPoolMeta& APoolMeta) const;
  // Whether an item for APoolMeta may be created.
  virtual bool BeforeCreateCheck(const TPoolMeta& APoolMeta) const;
  // Gives an item back: its descriptor is no longer in use.
  virtual void Return(TPoolableItem* AItem);
  // Hands out a matching item (APoolMeta is then freed), or answers null when
  // there is room for a new one (APoolMeta stays with the caller, who creates
  // the item with it). Failures free APoolMeta and carry
  // "TPoolableCollection.Get: " in front of their message: an invalid
  // descriptor (EMirvanoException), a reserved item or a full collection
  // (ERangeError).
  virtual TPoolableItem* Get(TPoolableItemClass APoolableItemClass, std::unique_ptr<TPoolMeta>& APoolMeta);
  // The capacity check before an item for APoolMeta is made: a full
  // collection raises ERangeError "<class>.<AMethod>: Capacity range
  // overflow: ..." naming the items of class APoolableItemClass.
  void CheckCapacity(TPoolableItemClass APoolableItemClass, const TPoolMeta& APoolMeta,
                     const String& AMethod) const;

  TPoolableItem* Items(int index) const { return static_cast<TPoolableItem*>(TCollection::Items(index)); }
  bool Recyclable() const { return FRecyclable; }
  void SetRecyclable(bool value) { FRecyclable = value; }
  TPoolMetaFactory& Meta() const { return *FPoolMetaFactory; }
  TPoolableItemClass ItemClass() const { return FItemClass; }

  // Frees the collection. Subclasses whose teardown can fail override it,
  // run that teardown, and free the collection also when it failed.
  virtual void Free();

 private:
  bool FRecyclable = false;
  std::unique_ptr<TPoolMetaFactory> FPoolMetaFactory;
  TPoolableItemClass FItemClass;
};

class TPool : public TComponent {
 public:
  // Only one pool exists: a second raises Exception "TPool implementation
  // is singleton. Only one instance permited.". AOwner is not used.
  explicit TPool(TComponent* AOwner = nullptr);
  ~TPool() override;
  MIRVANO_CLASS_NAME(TPool)

  // The collection of class T, created (with T::GetItemClass()) on first
  // request. Never null.
  template <class T>
  T* GetCollection() {
    for (TPoolableCollection* c : FPoolCollectionList)
      if (typeid(*c) == typeid(T)) return static_cast<T*>(c);
    T* created = new T(T::GetItemClass());
    FPoolCollectionList.push_back(created);
    return created;
  }
  // Gives AItem back to every collection that holds it.
  virtual void Return(TPoolableItem* AItem);
  const std::vector<TPoolableCollection*>& List() const { return FPoolCollectionList; }

  // Frees the collections last first, unregisters the pool and frees it. The
  // first failure is raised again afterwards with "TPool.Destroy1: " in front.
  void Free();

 private:
  std::vector<TPoolableCollection*> FPoolCollectionList;
};

// The module's pool, created on first use; null once the unit has stopped.
TPool* Pool();

namespace Poolable {
class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(-3, 7);
  // No pool, not finalized.
  static void Initialization();
  // Frees the pool and, also when that fails, clears the reference and marks
  // the unit finalized.
  static void Finalization();
};
}  // namespace Poolable

}  // namespace mirvano
