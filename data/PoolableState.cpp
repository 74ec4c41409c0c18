#include "data/PoolableState.h"

#include <cmath>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "data/DbAdaptDBX.h"
#include "foundation/FileLog.h"
#include "foundation/MirvanoBroadcaster.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/DateUtils.h"

namespace mirvano {

namespace {

const char* const kReadOnlyState = "ReadOnlyState";
const char* const kSingleUserMode = "SingleUserMode";
const char* const kProviderParam = "DbAccessProvider";
constexpr int kIdleMinutes = 30;

// Whole minutes between two times, as the platform counts them (to the
// millisecond, so that 30 minutes do not become 29.99).
long long WholeMinutesBetween(TDateTime ANow, TDateTime AThen) {
  const long long ms = std::llround(std::fabs(ANow - AThen) * 86400000.0);
  return ms / 60000;
}

// Runs `call`; a failure leaves with every "Password=" value of its message
// masked, so that no connection parameter reaches a caller in the clear.
template <class F>
auto MaskingPasswords(F&& call) -> decltype(call()) {
  try {
    return call();
  } catch (Exception& e) {
    e.SetMessage(MaskPasswords(e.Message()));
    throw;
  }
}

// The pool's state collection while it announces its destruction. The pool
// has already let go of it then, so without this an observer that takes a
// state would make a fresh collection, whose own destruction would be
// announced in turn.
TStateCollection* gClosingStates = nullptr;

TDbUser* CurrentUser(const TDbUserCollection* AList) {
  return AList == nullptr ? nullptr : AList->CurrentDbUser();
}

}  // namespace

// --- TStateCollection ---------------------------------------------------------

TStateCollection::TStateCollection(TPoolableItemClass ItemClass) : TPoolableCollection(ItemClass) {
  SetCapacity(StatePoolCapacity);
}

TStateCollection::~TStateCollection() {
  // A destructor cannot pass an observer's failure on: Free does.
  try {
    AnnounceDestruction();
  } catch (...) {
  }
  // The states go before the user entries they point to.
  Clear();
  FDbUserList.reset();
}

void TStateCollection::Free() {
  std::exception_ptr failure;
  try {
    AnnounceDestruction();
  } catch (...) {
    failure = std::current_exception();
  }
  delete this;
  if (failure) std::rethrow_exception(failure);
}

void TStateCollection::AnnounceDestruction() {
  if (FDestructionAnnounced) return;
  FDestructionAnnounced = true;
  if (!BroadcasterAvailable()) return;
  // Observers may still take states from the pool while they handle this.
  bool closing = false;
  if (gClosingStates == nullptr) {
    // Only for the pool's own collection, which the pool no longer lists.
    TPool* pool = Pool();
    closing = pool != nullptr;
    if (pool != nullptr)
      for (TPoolableCollection* c : pool->List())
        if (dynamic_cast<TStateCollection*>(c) != nullptr) closing = false;
  }
  if (closing) gClosingStates = this;
  try {
    GlobalBroadcaster()->Notify(bmStatePoolDestroyed, static_cast<TObject*>(this));
  } catch (...) {
    if (closing) gClosingStates = nullptr;
    throw;
  }
  if (closing) gClosingStates = nullptr;
}

TPoolableItemClass TStateCollection::GetItemClass() { return &ItemClassOf<TStateItem>; }

void TStateCollection::Init(TPoolType APoolType, const String& ADbUserFilePath,
                            const String& ConnectionString) {
  const bool created = FDbUserList == nullptr;
  if (created) FDbUserList = std::make_unique<TDbUserCollection>();
  if (!ConnectionString.empty()) {
    // Strictly at ";": blanks belong to the values.
    TStringList params;
    std::size_t start = 0;
    while (start <= ConnectionString.size()) {
      std::size_t end = ConnectionString.find(';', start);
      if (end == String::npos) end = ConnectionString.size();
      if (end > start) params.Add(ConnectionString.substr(start, end - start));
      start = end + 1;
    }
    FDbUserList->Sync(params);
  } else if (FDbUserList->Count() == 0) {
    TDbUserSys::Create(FDbUserList.get(), ADbUserFilePath, APoolType);
  }
  if (created && LogSink != nullptr) {
    TDbUser* user = CurrentUser(FDbUserList.get());
    LogParams(LogSink, letInfo, ClassName() + ".Init", "ServerName;DatabaseName",
              {user != nullptr ? user->ServerName() : String(),
               user != nullptr ? user->DatabaseName() : String()},
              ppsBasic2);
  }
}

void TStateCollection::PrepareStateMeta(TPoolMeta& AMeta, TDbAccessProviderType AProvider) {
  TDbUser* user = CurrentUser(FDbUserList.get());
  if (AMeta.Params().Values("HostName").empty() && user != nullptr) AMeta.Params().Assign(*user->Params());
  AMeta.Params().SetValues(kProviderParam, DbAccessProviderNames[AProvider]);
}

// The pool is asked from more than one thread (callers on states of their
// own, stored-procedure threads): its item list, the items' in-use marks and
// the owner's component list change under one gate. Connecting a new state
// and announcing it happen under the gate too (an observer may take a state
// itself: the gate is recursive); commits and rollbacks never do, so a caller
// that waits for another's transaction never holds it up.
static std::recursive_mutex& PoolGate() {
  static std::recursive_mutex gate;
  return gate;
}

// Hands out the item for AMeta or creates and connects a new one. A new
// state whose connect fails is removed again, so that the next request
// tries afresh instead of getting an unconnected state.
TDbState* TStateCollection::Acquire(std::unique_ptr<TPoolMeta> AMeta, int ACountBefore, bool ANotify,
                                    bool ATestName) {
  const bool notifyName = !ATestName || AMeta->InstanceName() != kSingleUserMode;
  std::unique_ptr<TPoolMeta> meta = std::move(AMeta);
  if (TPoolableItem* found = TPoolableCollection::Get(GetItemClass(), meta))
    return static_cast<TStateItem*>(found)->DBState();
  auto* item = new TStateItem(this, std::move(meta));
  TDbState* state = item->DBState();
  if (!state->Connected()) {
    try {
      state->SetConnected(true);
      state->SetExplicitDefaults();
    } catch (...) {
      delete item;
      throw;
    }
    if (ANotify && notifyName && Count() > ACountBefore && BroadcasterAvailable()) {
      TDbUser* user = CurrentUser(FDbUserList.get());
      const String database = user != nullptr ? user->Params()->Values("Database") : String();
      if (UpperCase(database) != "MSDB") {
        try {
          GlobalBroadcaster()->Notify(bmStateConnected, static_cast<TObject*>(state));
        } catch (...) {
          // The caller never gets this state and so could never give it
          // back: remove it, and the next request announces a new one.
          delete item;
          throw;
        }
      }
    }
  } else if (state->Writeable() && !state->IsAlive()) {
    state->Reconnect();
  }
  return state;
}

TDbState* TStateCollection::Get(TDbAccessProviderType AProvider) {
  std::lock_guard<std::recursive_mutex> gate(PoolGate());
  return MaskingPasswords([&] {
    Init(ptNormal, String(), String());
    String name = kReadOnlyState;
    if (FSingleUserMode) {
      TDbUser* user = CurrentUser(FDbUserList.get());
      name = String("SingleUserMode_") + (user != nullptr ? user->DatabaseName() : String());
    }
    std::unique_ptr<TPoolMeta> meta = TPoolMetaFactory::Singleton(name, true);
    PrepareStateMeta(*meta, AProvider);
    return Acquire(std::move(meta), Count(), false, false);
  });
}

TDbState* TStateCollection::Get(const String& AName, bool AReserved, TDbAccessProviderType AProvider) {
  std::lock_guard<std::recursive_mutex> gate(PoolGate());
  return MaskingPasswords([&] {
    const int countBefore = Count();
    Init(ptNormal, String(), String());
    if (FSingleUserMode) return Get(AProvider);
    std::unique_ptr<TPoolMeta> meta;
    if (AReserved) {
      meta = TPoolMetaFactory::Singleton(AName, false);
    } else {
      std::unique_ptr<TPoolMetaRange> range = TPoolMetaFactory::Range(AName, 0, true, 30, 60);
      // Every return of a named state runs the recycling.
      range->OnRangeMinPeriodKeepEvent = [this](TObject*) { Recycle(); };
      meta = std::move(range);
    }
    PrepareStateMeta(*meta, AProvider);
    return Acquire(std::move(meta), countBefore, true, true);
  });
}

TDbState* TStateCollection::Get(std::unique_ptr<TPoolMeta> AItemMeta, TDbAccessProviderType AProvider,
                                bool ANotify) {
  std::lock_guard<std::recursive_mutex> gate(PoolGate());
  return MaskingPasswords([&] {
    const int countBefore = Count();
    Init(ptNormal, String(), String());
    // In single-user mode every request is served by the shared state.
    if (FSingleUserMode) return Get(AProvider);
    FDbUserList->Sync(AItemMeta->Params());
    AItemMeta->Params().SetValues(kProviderParam, DbAccessProviderNames[AProvider]);
    return Acquire(std::move(AItemMeta), countBefore, ANotify, false);
  });
}

std::unique_ptr<TPoolMeta> TStateCollection::ConnectionMeta(std::unique_ptr<TPoolMeta> AMeta,
                                                            const String& AServerName,
                                                            const String& ADatabaseName,
                                                            const String& AUser_Name,
                                                            const String& APassword) {
  AMeta->Params().Add("HostName=" + AServerName);
  AMeta->Params().Add("Database=" + ADatabaseName);
  AMeta->Params().Add("User_Name=" + AUser_Name);
  AMeta->Params().Add("Password=" + APassword);
  return AMeta;
}

std::unique_ptr<TPoolMeta> TStateCollection::Read(const String& AServerName, const String& ADatabaseName,
                                                  const String& AUser_Name, const String& APassword) {
  return ConnectionMeta(TPoolMetaFactory::Singleton("ReadOnly", true), AServerName, ADatabaseName,
                        AUser_Name, APassword);
}

std::unique_ptr<TPoolMeta> TStateCollection::Reserve(const String& AInstanceName, const String& AServerName,
                                                     const String& ADatabaseName, const String& AUser_Name,
                                                     const String& APassword) {
  return ConnectionMeta(TPoolMetaFactory::Singleton(AInstanceName, false), AServerName, ADatabaseName,
                        AUser_Name, APassword);
}

std::unique_ptr<TPoolMeta> TStateCollection::Write(const String& AUsedByName, const String& AServerName,
                                                   const String& ADatabaseName, const String& AUser_Name,
                                                   const String& APassword) {
  return ConnectionMeta(TPoolMetaFactory::Range(AUsedByName, 0, false, 0, 0), AServerName, ADatabaseName,
                        AUser_Name, APassword);
}

void TStateCollection::Return(TDbState* AState) {
  std::lock_guard<std::recursive_mutex> gate(PoolGate());
  if (AState == nullptr) return;
  if (AState->InTransaction() && AState->TransactionCount() > 0)
    throw EMirvanoException(ClassName(), "Return",
                            "You cannot drop a state (" + AState->GetTitle() +
                                ") which is in a transaction!");
  if (TPoolableItem* item = AState->PoolStateItem()) TPoolableCollection::Return(item);
}

void TStateCollection::Recycle() {
  std::lock_guard<std::recursive_mutex> gate(PoolGate());
  TPoolableCollection::Recycle();
  const TDateTime now = Now();
  for (int i = Count() - 1; i >= 0; --i) {
    const auto* range = dynamic_cast<const TPoolMetaRange*>(Items(i)->PoolMeta());
    if (range == nullptr || !range->Recyclable() || range->InUse()) continue;
    if (WholeMinutesBetween(now, range->StateChanged()) > kIdleMinutes) Delete(i);
  }
}

void TStateCollection::Discard(TDbState* AState) {
  std::lock_guard<std::recursive_mutex> gate(PoolGate());
  if (AState == nullptr || AState->PoolStateItem() == nullptr) return;
  for (int i = 0; i < Count(); ++i)
    if (Items(i) == AState->PoolStateItem()) {
      Delete(i);
      return;
    }
}

// --- TStateItem -----------------------------------------------------------------

TStateItem::TStateItem(TStateCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta)
    : TPoolableItem(Collection, std::move(APoolMeta), "TStateItem") {
  const TPoolMeta& meta = *PoolMeta();
  TDbUserCollection* users = Collection != nullptr ? Collection->DBUserList() : nullptr;
  TDbUser* user = CurrentUser(users);
  if (user != nullptr) {
    const String host = meta.Params().Values("HostName");
    const String database = meta.Params().Values("Database");
    const String userHost = user->Params()->Values("HostName");
    const String userDatabase = user->Params()->Values("Database");
    if (!host.empty() && !database.empty() && (host != userHost || database != userDatabase))
      throw EMirvanoException::CreateFmt(
          "TStateItem", "Create",
          "DbUser at current index does not mach metadata (Meta: Host=%s; Db=%s; DbUser: Index=%d; "
          "Host=%s; Db=%s)",
          {host, database, users->Index(), userHost, userDatabase});
  }
  TStringList params;
  params.Assign(meta.Params());
  const String provider = params.Values(kProviderParam);
  if (provider != DbAccessProviderNames[daptDbx])
    // No other database adapter exists; the item must not stay without a state.
    throw EMirvanoException("TStateItem", "Create",
                            "No database adapter for the access provider '" + provider + "'");
  FDbState = new TMSQLConnection(Pool());
  try {
    FDbState->SetPoolStateItem(this);
    FDbState->SetDbUser(user);
    const int at = params.IndexOfName(kProviderParam);
    if (at >= 0) params.Delete(at);
    FDbState->SetupConnection(IntToStr(ID()), &params, meta.InstanceName() == kReadOnlyState,
                              DefaultLockTimeOut);
  } catch (...) {
    delete FDbState;
    FDbState = nullptr;
    throw;
  }
}

TStateItem::~TStateItem() {
  TDbState* state = FDbState;
  FDbState = nullptr;
  if (state == nullptr) return;
  ReleaseHostState(state);
  state->SetPoolStateItem(nullptr);
  delete state;
}

TStateCollection* StateCollection() {
  if (gClosingStates != nullptr) return gClosingStates;
  TPool* pool = Pool();
  return pool == nullptr ? nullptr : pool->GetCollection<TStateCollection>();
}

namespace PoolableState {
void StartUp() {
  SetDefaultStateSource([]() -> TXState* {
    TStateCollection* states = StateCollection();
    return states == nullptr ? nullptr : dynamic_cast<TXState*>(states->Get(daptDbx));
  });
}
}  // namespace PoolableState

// --- TXState's class-level operations ------------------------------------------------

TXState* TXState::Get(const String& AStateName, TXState* AState, bool AStartTransaction, bool Reserved) {
  TXState* state = AState;
  if (state == nullptr) {
    TStateCollection* states = StateCollection();
    if (states == nullptr) throw EMirvanoException("TXState", "Get", "The state pool has shut down.");
    state = dynamic_cast<TXState*>(states->Get(AStateName, Reserved, daptDbx));
  }
  if (!AStartTransaction || state == nullptr) return state;
  if (state->InTransaction()) {
    if (LogSink != nullptr) {
      const TPoolableItem* item = state->PoolStateItem();
      const String oldName = item != nullptr ? item->PoolMeta()->InstanceNameOld() : String();
      const String newName = item != nullptr ? item->PoolMeta()->InstanceName() : String();
      LogParams(LogSink, letError, "TXState.Get State.InTransaction discovered, should not be possible!",
                "StateNameOld, StateNameNew", {oldName, newName}, ppsBasic2);
    }
    state->RollBack();
  }
  state->BeginTrans();
  return state;
}

void TXState::Drop(TXState* AState, bool ACommit, bool AKeepConnection) {
  if (AState == nullptr || AState->GetTitle() == kReadOnlyState) return;
  std::exception_ptr failure;
  try {
    if (AState->InTransaction()) {
      if (ACommit) {
        if (!AState->IsAlive())
          throw EBrokenConnectionException("TXState", "Drop", "Broken connection (Commit failed)");
        AState->Commit();
      } else if (AState->IsAlive()) {
        AState->RollBack();
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (AKeepConnection) {
    if (failure) std::rethrow_exception(failure);
    return;
  }
  TStateCollection* states = StateCollection();
  if (states == nullptr) {
    if (failure) std::rethrow_exception(failure);
    return;
  }
  if (!failure) {
    states->Return(AState);
    return;
  }
  // The commit failed: undo what is left of the transaction and give the
  // state back; a state that still cannot go back is removed rather than left
  // in use for good. The caller learns of the commit's failure, not of this.
  try {
    if (AState->IsAlive() && AState->InTransaction()) AState->RollBack();
  } catch (...) {
  }
  try {
    states->Return(AState);
  } catch (...) {
    states->Discard(AState);
  }
  std::rethrow_exception(failure);
}

// --- HostState --------------------------------------------------------------------------

#if UINTPTR_MAX <= 0xFFFFFFFFu

// 32-bit: the host value is the state's address.
THostState HostStateOf(TDbState* AState) {
  return static_cast<THostState>(reinterpret_cast<std::uintptr_t>(AState));
}

TDbState* StateOfHostState(THostState AHandle) {
  return reinterpret_cast<TDbState*>(static_cast<std::uintptr_t>(AHandle));
}

void ReleaseHostState(TDbState*) {}

int HostStateCount() { return 0; }

#else

namespace {

struct THostStateRegistry {
  std::mutex Lock;
  std::unordered_map<THostState, TDbState*> ByHandle;
  std::unordered_map<TDbState*, THostState> ByState;
  THostState Next = 1;
};

// Never destroyed: states may be released by other units' shut-downs, which
// run after static destructors would have.
THostStateRegistry& Registry() {
  static auto* registry = new THostStateRegistry();
  return *registry;
}

}  // namespace

THostState HostStateOf(TDbState* AState) {
  if (AState == nullptr) return 0;
  THostStateRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto found = r.ByState.find(AState);
  if (found != r.ByState.end()) return found->second;
  // Handles are not reused while their state lives; 0 is never issued.
  while (r.Next == 0 || r.ByHandle.count(r.Next) != 0) ++r.Next;
  const THostState handle = r.Next++;
  r.ByHandle.emplace(handle, AState);
  r.ByState.emplace(AState, handle);
  return handle;
}

TDbState* StateOfHostState(THostState AHandle) {
  if (AHandle == 0) return nullptr;
  THostStateRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto found = r.ByHandle.find(AHandle);
  return found == r.ByHandle.end() ? nullptr : found->second;
}

void ReleaseHostState(TDbState* AState) {
  THostStateRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto found = r.ByState.find(AState);
  if (found == r.ByState.end()) return;
  r.ByHandle.erase(found->second);
  r.ByState.erase(found);
}

int HostStateCount() {
  THostStateRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  return static_cast<int>(r.ByState.size());
}

#endif

}  // namespace mirvano
