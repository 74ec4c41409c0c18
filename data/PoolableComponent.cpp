/*
 * Looks up and registers query and model instances in the pool's component collection. Get and Put
 * both build their key through ReserveComponentMeta, a singleton descriptor whose four parameter
 * lines are instance name, class, server and connection id. Get passes the descriptor to the
 * collection's lookup. Put first checks the collection's capacity and then builds a
 * TComponentItem, which joins the collection. Both leave the item marked not in use, so later
 * lookups of the same key keep succeeding.
 */
#include "data/PoolableComponent.h"

#include "foundation/SystemTL.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {
// Get and Put share this message; the exception prefixes it with collection and method, giving
// e.g. "TComponentCollection.Get: Currently only ...".
const char* const kOnlyQueriesAndModels = "Currently only TBaseMX and TBaseQuery or any derived classes supported!";
}  // namespace

// --- TComponentCollection -------------------------------------------------------

TComponentCollection::TComponentCollection(TPoolableItemClass ItemClass) : TPoolableCollection(ItemClass) {
  SetCapacity(ComponentPoolCapacity);
}

TPoolableItemClass TComponentCollection::GetItemClass() { return &ItemClassOf<TComponentItem>; }

// --- TComponentItem ---------------------------------------------------------------

TComponentItem::TComponentItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta,
                               TComponent* AComponent)
    : TPoolableItem(Collection, std::move(APoolMeta), "TComponentItem"), FComponent(AComponent) {}

// --- module level -------------------------------------------------------------------

TComponentCollection* ComponentCollection() {
  TPool* pool = Pool();
  // Null once Pool() is gone, for example after the units have stopped.
  return pool != nullptr ? pool->GetCollection<TComponentCollection>() : nullptr;
}

std::unique_ptr<TPoolMeta> ReserveComponentMeta(TPoolableCollection* ACollection, const String& AInstanceName,
                                                const String& AClassName, bool AShared, TXState* AState) {
  // A null collection still gets a usable source name, the literal class name.
  if (AState == nullptr)
    throw EMirvanoException(ACollection != nullptr ? ACollection->ClassName() : String("TComponentCollection"),
                            "ReserveComponentMeta", "No state for the instance '" + AInstanceName + "'");
  // The factory's operations are class-level: no collection is needed to
  // reach them.
  std::unique_ptr<TPoolMeta> meta = TPoolMetaFactory::Singleton(AInstanceName, AShared);
  meta->Params().Add("InstanceName=" + AInstanceName);
  meta->Params().Add("ClassName=" + AClassName);
  meta->Params().Add("HostName=" + AState->GetServerName());
  // The server process id ties the key to one connection: two states with different SPIDs never
  // match.
  meta->Params().Add("ConnectionId=" + IntToStr(AState->SPID()));
  return meta;
}

// --- TXE5Fix ----------------------------------------------------------------------------

TComponent* TXE5Fix::Get(TPoolableCollection* ACollection, const TComponentClass& AClass,
                         const String& AInstanceName, TXState* AState) {
  if (!AClass.IsBaseQuery && !AClass.IsModel)
    throw EMirvanoException(ACollection->ClassName(), "Get", kOnlyQueriesAndModels);
  TXState* defaultState = TXState::GetDefaultState();
  // A query is shared only when its state's title equals the default state's, so an exclusive
  // registration on the default state is not found here.
  const bool shared =
      AState != nullptr && defaultState != nullptr && AState->GetTitle() == defaultState->GetTitle();
  std::unique_ptr<TPoolMeta> meta = ReserveComponentMeta(ACollection, AInstanceName, AClass.Name, shared, AState);
  TPoolableItem* item = ACollection->Get(&ItemClassOf<TComponentItem>, meta);
  if (item == nullptr) return nullptr;  // the descriptor is discarded with `meta`
  // Without this, the next Get of the same exclusive key would meet the collection's reserved-item
  // error.
  item->PoolMeta()->SetInUse(false, String());
  auto* componentItem = dynamic_cast<TComponentItem*>(item);
  return componentItem != nullptr ? componentItem->Component() : nullptr;
}

void TXE5Fix::Put(TPoolableCollection* ACollection, const String& AInstanceName, TObject* AComponent,
                  bool AShared) {
  // A null component fails here with the plain Exception, before any type check.
  TObject* object = GetObject(AComponent);
  std::unique_ptr<TPoolMeta> meta;
  TComponent* component = nullptr;
  if (auto* query = dynamic_cast<TBaseQuery*>(object)) {
    meta = ReserveComponentMeta(ACollection, AInstanceName, query->ClassName(), AShared, query->State());
    component = query;
  } else if (auto* model = dynamic_cast<TBaseMX*>(object)) {
    meta = ReserveComponentMeta(ACollection, AInstanceName, model->ClassName(), AShared, model->State());
    component = model;
  } else {
    throw EMirvanoException(ACollection->ClassName(), "Put", kOnlyQueriesAndModels);
  }
  // The collection's capacity is the hard limit on the registrations.
  ACollection->CheckCapacity(&ItemClassOf<TComponentItem>, *meta, "Put");
  // The item adds itself to the collection in its constructor, so the count grows by one and the
  // local pointer is not kept.
  auto* item = new TComponentItem(ACollection, std::move(meta), component);
  item->PoolMeta()->SetInUse(false, String());
}

TObject* TXE5Fix::GetObject(TObject* AValue) {
  if (AValue == nullptr) throw Exception("TXE5Fix.GetObject - expecting object");
  return AValue;
}

}  // namespace mirvano
