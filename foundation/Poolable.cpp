/*
 * Keeps pooled items in collections under one module-wide TPool; each item's meta says whether it
 * is a singleton, a shared singleton or part of a range. Get takes a requested meta: a matching
 * existing item is marked in use and returned, otherwise nullptr tells the caller to create one. A
 * new item first passes BeforeCreateCheck and then joins the collection, owning its meta. Return
 * marks an item free again and stamps the time. TPool frees its collections, newest first, when
 * the unit stops.
 */
#include "foundation/Poolable.h"

#include <exception>

#include "foundation/SystemTL.h"
#include "platform/rtl/Format.h"

namespace mirvano {

namespace {
TPool* gPool = nullptr;
bool gFinalized = false;
}  // namespace

// --- descriptors -----------------------------------------------------------------

TPoolMeta::TPoolMeta(const String& AInstanceName) { SetInUse(true, AInstanceName); }

TPoolMeta::~TPoolMeta() { FParams.Clear(); }

// Metas with different names never conflict. With the same name, both must be ranges or both not,
// so a singleton and a range cannot share a name.
bool TPoolMeta::IsCompatible(const TPoolMeta& AOther) const {
  if (FInstanceName != AOther.FInstanceName) return true;
  return IsRange() == AOther.IsRange();
}

bool TPoolMeta::IsExclusive() const { return !IsSharedSingleton(); }

bool TPoolMeta::Matches(const TPoolMeta& AOther) const { return MatchesInUse(AOther); }

// Parameters must be equal first. Then a shared singleton request may reuse any item, and any free
// item is reusable. A non-shared singleton request that meets a busy item raises ERangeError;
// other requests just get false, so the search goes on.
bool TPoolMeta::MatchesInUse(const TPoolMeta& AOther) const {
  if (!FParams.Equals(AOther.FParams)) return false;
  if (AOther.IsSharedSingleton() || !FInUse) return true;
  if (AOther.IsSingleton() && !AOther.IsSharedSingleton()) {
    throw ERangeError(Format(
        "%s.IndexOf Reserved item in use: PoolItemMetaClass = %s\rNew Item: InstanceName=%s; InUse=%d; "
        "Params:\r%s\rPool Item: InstanceName=%s; InUse=%d; Params:\r%s",
        {ClassName(), AOther.ClassName(), AOther.FInstanceName, AOther.FInUse ? 1 : 0, AOther.FParams.Text(),
         FInstanceName, FInUse ? 1 : 0, FParams.Text()}));
  }
  return false;
}

void TPoolMeta::SetStateChanged(TDateTime ADateTime) { FStateChanged = ADateTime; }

// A shared singleton's in-use flag is never changed here. The name is taken when none is set yet,
// or, for non-singletons, whenever the item is taken with a name; the previous name moves to
// FInstanceNameOld. Releasing stamps the current time through the virtual SetStateChanged.
void TPoolMeta::SetInUse(bool AInUse, const String& AInstanceName) {
  if (!IsSharedSingleton()) FInUse = AInUse;
  if ((FInstanceName.empty() && !AInstanceName.empty()) ||
      (!IsSingleton() && !AInstanceName.empty() && AInUse)) {
    FInstanceNameOld = FInstanceName;
    FInstanceName = AInstanceName;
  }
  if (!FInUse) SetStateChanged(Now());
}

TPoolMetaSingleton::TPoolMetaSingleton(const String& AInstanceName, bool AShared)
    : TPoolMeta(AInstanceName), FShared(AShared) {}

// A singleton matches only a singleton with the same name and sharing flag; then the in-use rules
// decide.
bool TPoolMetaSingleton::Matches(const TPoolMeta& AOther) const {
  const auto* other = dynamic_cast<const TPoolMetaSingleton*>(&AOther);
  if (other == nullptr || other->InstanceName() != InstanceName() || other->FShared != FShared) return false;
  return MatchesInUse(AOther);
}

bool TPoolMetaSingleton::IsValid() const { return !InstanceName().empty(); }

TPoolMetaRange::TPoolMetaRange(const String& ARangeName, int AMaxCount, bool ARecyclable,
                               int AMinPeriodKeep, int AMaxPeriodExpire)
    : TPoolMeta(ARangeName),
      FMaxCount(AMaxCount),
      FRecyclable(ARecyclable),
      FMinPeriodKeep(AMinPeriodKeep),
      FMaxPeriodExpire(AMaxPeriodExpire) {}

// A range matches on its limits alone; names are not compared here.
bool TPoolMetaRange::Matches(const TPoolMeta& AOther) const {
  const auto* other = dynamic_cast<const TPoolMetaRange*>(&AOther);
  if (other == nullptr || other->FMaxCount != FMaxCount || other->FRecyclable != FRecyclable ||
      other->FMinPeriodKeep != FMinPeriodKeep || other->FMaxPeriodExpire != FMaxPeriodExpire)
    return false;
  return MatchesInUse(AOther);
}

// Each release of an item in a recyclable range fires the keep-period event, if one is set.
void TPoolMetaRange::SetStateChanged(TDateTime ADateTime) {
  TPoolMeta::SetStateChanged(ADateTime);
  if (FRecyclable && OnRangeMinPeriodKeepEvent) OnRangeMinPeriodKeepEvent(this);
}

std::unique_ptr<TPoolMetaSingleton> TPoolMetaFactory::Singleton(const String& AInstanceName, bool AShared) {
  if (AInstanceName.empty())
    throw EMirvanoException("TPoolMetaFactory", "Singleton",
                            "Singleton items have to be marked with a unique identifier name.");
  return std::make_unique<TPoolMetaSingleton>(AInstanceName, AShared);
}

std::unique_ptr<TPoolMetaRange> TPoolMetaFactory::Range(const String& ARangeName, int AMaxCount,
                                                        bool ARecyclable, int AMinPeriodKeep,
                                                        int AMaxPeriodExpire) {
  // The allowed counts are 0 and 2 upward. Positive periods require a recyclable range, and a
  // positive expiry must exceed the keep period. Keep 10 with expiry 10 raises, keep 10 with
  // expiry 11 passes, and expiry 0 with keep 10 passes.
  if (AMaxCount == 1 || AMaxCount < 0)
    throw EMirvanoException("TPoolMetaFactory", "Range",
                            "Range can be 0 or >1. For one instance use Singleton.");
  if (AMinPeriodKeep > 0 || AMaxPeriodExpire > 0) {
    if (!ARecyclable)
      throw EMirvanoException("TPoolMetaFactory", "Range", "Periods can only be used with Recyclable.");
    if (AMaxPeriodExpire > 0 && AMaxPeriodExpire <= AMinPeriodKeep)
      throw EMirvanoException(
          "TPoolMetaFactory", "Range",
          "Expired items can not be defined with value less then minimum period to keep value.");
  }
  return std::make_unique<TPoolMetaRange>(ARangeName, AMaxCount, ARecyclable, AMinPeriodKeep,
                                          AMaxPeriodExpire);
}

// --- items and collections ---------------------------------------------------------------

TPoolableItem::TPoolableItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta,
                             const char* AClassName)
    : TCollectionItem(nullptr) {
  // The check runs before the item takes the meta. If it fails, the meta is freed with the
  // parameter as the exception leaves.
  if (Collection != nullptr && APoolMeta != nullptr && !Collection->BeforeCreateCheck(*APoolMeta)) {
    throw ERangeError(Format("%s.Get.BeforeCreateCheck Reserved item in use: PoolItemMetaClass = '%s'",
                             {AClassName, APoolMeta->ClassName()}));
  }
  // The meta is set before the item joins the collection, so the item carries it from its first
  // moment there.
  FPoolMeta = std::move(APoolMeta);
  SetCollection(Collection);
}

TPoolableItem::~TPoolableItem() = default;

TPoolableCollection::TPoolableCollection(TPoolableItemClass AItemClass)
    : FPoolMetaFactory(std::make_unique<TPoolMetaFactory>(nullptr)), FItemClass(AItemClass) {}

TPoolableCollection::~TPoolableCollection() = default;

void TPoolableCollection::Free() { delete this; }

void TPoolableCollection::Recycle() {}

// Searches from the last item down, so the most recently added match wins. Items without a meta
// are skipped, and -1 means no match. A singleton request may raise from MatchesInUse instead of
// returning.
int TPoolableCollection::IndexOf(const TPoolMeta& APoolMeta) const {
  for (int i = Count() - 1; i >= 0; --i) {
    TPoolMeta* meta = Items(i)->PoolMeta();
    if (meta != nullptr && meta->Matches(APoolMeta)) return i;
  }
  return -1;
}

// Shared singletons are never refused. An exclusive meta is refused if any existing item shares
// its name but differs in being a range.
bool TPoolableCollection::BeforeCreateCheck(const TPoolMeta& APoolMeta) const {
  if (!APoolMeta.IsExclusive()) return true;
  for (int i = 0; i < Count(); ++i) {
    TPoolMeta* meta = Items(i)->PoolMeta();
    if (meta != nullptr && !APoolMeta.IsCompatible(*meta)) return false;
  }
  return true;
}

void TPoolableCollection::Return(TPoolableItem* AItem) {
  // The empty name lets the item keep its current name while it is released.
  if (AItem != nullptr && AItem->PoolMeta() != nullptr) AItem->PoolMeta()->SetInUse(false, String());
}

void TPoolableCollection::CheckCapacity(TPoolableItemClass APoolableItemClass, const TPoolMeta& APoolMeta,
                                        const String& AMethod) const {
  // Raises only when the collection is full. The message lists the names of the items that pass
  // the filter, or of all items when no filter is given.
  if (Count() < Capacity()) return;
  String names;
  for (int i = 0; i < Count(); ++i) {
    TPoolableItem* item = Items(i);
    if (APoolableItemClass != nullptr && !APoolableItemClass(item)) continue;
    if (!names.empty()) names += ", ";
    names += item->PoolMeta() != nullptr ? item->PoolMeta()->InstanceName() : String();
  }
  throw ERangeError(Format(
      "%s.%s: Capacity range overflow: Capacity = %d. by PoolMetaClass = '%s' and item '%s'.\r"
      "Items in pool collection: %s.",
      {ClassName(), AMethod, Capacity(), APoolMeta.ClassName(), APoolMeta.InstanceName(), names}));
}

// On a match, the pool's own item meta is updated and the requested meta is dropped, so APoolMeta
// is null on return. With no match, APoolMeta is left for the caller to create an item with, and
// null comes back unless the collection is full.
TPoolableItem* TPoolableCollection::Get(TPoolableItemClass APoolableItemClass,
                                        std::unique_ptr<TPoolMeta>& APoolMeta) {
  try {
    if (APoolMeta == nullptr || !APoolMeta->IsValid())
      throw EMirvanoException(ClassName(), "Get", "Invalid Pool Meta Data! Validation failed");
    int position = IndexOf(*APoolMeta);
    if (position >= 0) {
      TPoolableItem* item = Items(position);
      item->PoolMeta()->SetInUse(true, APoolMeta->InstanceName());
      APoolMeta.reset();
      return item;
    }
    CheckCapacity(APoolableItemClass, *APoolMeta, "Get");
    return nullptr;
  } catch (Exception& e) {
    APoolMeta.reset();
    e.SetMessage("TPoolableCollection.Get: " + e.Message());
    throw;
  }
}

// --- the pool ---------------------------------------------------------------------------

TPool::TPool(TComponent* AOwner) : TComponent(nullptr) {
  (void)AOwner;
  // A second TPool raises before it registers, so the first one stays global. AOwner is ignored
  // and the pool has no owner.
  if (gPool != nullptr) throw Exception("TPool implementation is singleton. Only one instance permited.");
  gPool = this;
}

// Collections are deleted newest first. The global pointer is cleared only if it still names this
// pool.
TPool::~TPool() {
  while (!FPoolCollectionList.empty()) {
    TPoolableCollection* c = FPoolCollectionList.back();
    FPoolCollectionList.pop_back();
    delete c;
  }
  if (gPool == this) gPool = nullptr;
}

// Frees every collection even if some raise, keeping only the first failure; an Exception gets a
// prefix. The pool is then deleted, and that failure is raised last, after the object is gone.
void TPool::Free() {
  std::exception_ptr failure;
  while (!FPoolCollectionList.empty()) {
    TPoolableCollection* c = FPoolCollectionList.back();
    FPoolCollectionList.pop_back();
    try {
      c->Free();
    } catch (Exception& e) {
      e.SetMessage("TPool.Destroy1: " + e.Message());
      if (!failure) failure = std::current_exception();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (gPool == this) gPool = nullptr;
  delete this;
  if (failure) std::rethrow_exception(failure);
}

// Hands the item to each collection that holds it; break only ends the search within the current
// collection.
void TPool::Return(TPoolableItem* AItem) {
  for (TPoolableCollection* c : FPoolCollectionList)
    for (int i = 0; i < c->Count(); ++i)
      if (c->Items(i) == AItem) {
        c->Return(AItem);
        break;
      }
}

TPool* Pool() {
  // The constructor registers itself in gPool, so the result of new need not be kept. After
  // finalization, null is returned and nothing is created.
  if (gPool == nullptr && !gFinalized) new TPool(nullptr);
  return gPool;
}

namespace Poolable {

void TUnitController::Initialization() {
  gPool = nullptr;
  gFinalized = false;
}

void TUnitController::Finalization() {
  TPool* pool = gPool;
  // The guard clears the pointer and sets the flag even when Free raises, so Pool() never again
  // hands out or builds a pool.
  struct TFinally {
    ~TFinally() {
      gPool = nullptr;
      gFinalized = true;
    }
  } finally;
  if (pool != nullptr) pool->Free();
}

}  // namespace Poolable

}  // namespace mirvano
