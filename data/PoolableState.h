// The state pool: the module's database connection states, kept in one
// collection of the object pool.
//
// Three kinds of state come out of it: the shared read-only default state
// "ReadOnlyState", named states (interchangeable connections taken under a
// name for one unit of work and given back) and reserved states (named
// connections held by one user). TXState::Get, TXState::Drop and
// TXState::GetDefaultState are the way the rest of the system takes and
// gives back states.
//
// The pool announces each new named or reserved state it has connected
// (message 41) and its own destruction (message 42) on the global
// broadcaster.
//
// Also here: the HostState values through which the host's records carry a
// connection state. The host's records keep a state in 4 bytes. On a 32-bit
// build that is the state's address; on a 64-bit build an address does not
// fit, so the framework issues a 32-bit handle from one process-wide
// registry instead; the host stand-in and the export library both load the
// framework and so share that registry.
#pragma once

#include <cstdint>
#include <memory>

#include "data/BaseX.h"
#include "data/DBState.h"
#include "data/DbUser.h"
#include "foundation/Poolable.h"

namespace mirvano {

inline constexpr int StatePoolCapacity = 30;

class TStateItem;

class TStateCollection : public TPoolableCollection {
 public:
  // Capacity 30, no user list yet, single-user mode off.
  explicit TStateCollection(TPoolableItemClass ItemClass);
  // Announces message 42 (with this collection) while the broadcaster is
  // available, then frees the user list and every item with its state.
  ~TStateCollection() override;
  // Announces message 42 as the destructor does, but passes an observer's
  // failure on once the collection is gone.
  void Free() override;
  MIRVANO_CLASS_NAME(TStateCollection)
  static TPoolableItemClass GetItemClass();

  // The database users; null before the first Init.
  TDbUserCollection* DBUserList() const { return FDbUserList.get(); }
  bool SingleUserMode() const { return FSingleUserMode; }
  void SetSingleUserMode(bool AValue) { FSingleUserMode = AValue; }

  // Makes sure the user list exists and has a current entry: from
  // ConnectionString ("Name=Value;..." pairs) when given, otherwise from the
  // connection file when the list is empty.
  void Init(TPoolType APoolType, const String& ADbUserFilePath, const String& ConnectionString);

  // The shared default state ("ReadOnlyState", or in single-user mode the
  // shared "SingleUserMode_<database>" state), connected.
  TDbState* Get(TDbAccessProviderType AProvider);
  // A named (interchangeable) or reserved state, connected. A new one is
  // announced with message 41.
  TDbState* Get(const String& AName, bool AReserved, TDbAccessProviderType AProvider);
  // A state for a descriptor built with Read, Reserve or Write; the user list
  // is first brought to the entry matching its parameters. In single-user
  // mode the shared single-user state, as for every request.
  TDbState* Get(std::unique_ptr<TPoolMeta> AItemMeta, TDbAccessProviderType AProvider, bool ANotify);

  // Descriptors with the parameters HostName, Database, User_Name, Password.
  std::unique_ptr<TPoolMeta> Read(const String& AServerName, const String& ADatabaseName,
                                  const String& AUser_Name, const String& APassword);
  std::unique_ptr<TPoolMeta> Reserve(const String& AInstanceName, const String& AServerName,
                                     const String& ADatabaseName, const String& AUser_Name,
                                     const String& APassword);
  std::unique_ptr<TPoolMeta> Write(const String& AUsedByName, const String& AServerName,
                                   const String& ADatabaseName, const String& AUser_Name,
                                   const String& APassword);

  using TPoolableCollection::Return;
  // Gives a state back. A state in a transaction (InTransaction with a
  // positive TransactionCount) raises EMirvanoException "<class>.Return: You
  // cannot drop a state (<name>) which is in a transaction!" and stays in use.
  void Return(TDbState* AState);
  // Removes recyclable named states that have been idle more than 30 whole
  // minutes; removing one closes its connection.
  void Recycle() override;

  // Removes the item of a state that can no longer serve, freeing the state.
  void Discard(TDbState* AState);

 private:
  TDbState* Acquire(std::unique_ptr<TPoolMeta> AMeta, int ACountBefore, bool ANotify, bool ATestName);
  void PrepareStateMeta(TPoolMeta& AMeta, TDbAccessProviderType AProvider);
  std::unique_ptr<TPoolMeta> ConnectionMeta(std::unique_ptr<TPoolMeta> AMeta, const String& AServerName,
                                            const String& ADatabaseName, const String& AUser_Name,
                                            const String& APassword);

  // Message 42, once. While observers handle it, StateCollection() answers
  // this collection even though the pool has let go of it.
  void AnnounceDestruction();

  std::unique_ptr<TDbUserCollection> FDbUserList;
  bool FSingleUserMode = false;
  bool FDestructionAnnounced = false;
};

// One pooled state; owns it.
class TStateItem : public TPoolableItem {
 public:
  // Joins the collection (which may refuse), checks the descriptor against
  // the current user entry and makes the state for the descriptor's
  // "DbAccessProvider".
  TStateItem(TStateCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta);
  ~TStateItem() override;
  MIRVANO_CLASS_NAME(TStateItem)

  TDbState* DBState() const { return FDbState; }

 private:
  TDbState* FDbState = nullptr;
};

// The state collection of the module's pool, created on first use; null
// once the pool's unit has shut down.
TStateCollection* StateCollection();

namespace PoolableState {
// Makes the pool the source of TXState::GetDefaultState, which answers null
// once the pool's unit has shut down. Nothing to undo at shut-down.
void StartUp();
}  // namespace PoolableState

// --- HostState ----------------------------------------------------------------

using THostState = std::uint32_t;

// The value for the host's records that stands for `AState`; 0 for none. On a
// 64-bit build the first call for a state registers it and later calls
// answer the same handle until the state is released.
THostState HostStateOf(TDbState* AState);

// The state behind a host value; null for 0, and on a 64-bit build null for
// a handle that was never issued or whose state has been released.
TDbState* StateOfHostState(THostState AHandle);

// Forgets the handle of a state that is about to be freed, so that a stale
// host value can no longer reach it. Harmless for a state without a handle.
void ReleaseHostState(TDbState* AState);

// Number of states that hold a handle (always 0 on a 32-bit build).
int HostStateCount();

}  // namespace mirvano
