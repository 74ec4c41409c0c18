/*
 * Implements the parts of the abstract connection state that don't depend on the access provider:
 * the lock time-out, the title from the pool item, the connection file's values through the user
 * entry, and the reconnect announcement on the global broadcaster.
 */
#include "data/DBState.h"

#include "foundation/MirvanoBroadcaster.h"
#include "foundation/Poolable.h"

namespace mirvano {

const char* const DbAccessProviderNames[2] = {"Dbx", "Ado"};

void AnnounceStateReconnect(TDbState* AState) {
  // After the broadcaster has shut down, the announcement is dropped without error.
  if (!BroadcasterAvailable()) return;
  GlobalBroadcaster()->Notify(bmStateReconnect, static_cast<TObject*>(AState));
}

TDbState::TDbState(TComponent* AOwner) : TComponent(AOwner) { FPoolStateItem = nullptr; }

TDbState::~TDbState() = default;

void TDbState::SetLockTimeOut(uint16_t Value) {
  // The value is stored before Execute, so it changes even if the statement fails.
  FLockTimeOut = Value;
  Execute("/*" + ClassName() + ".SetLockTimeOut*/SET LOCK_TIMEOUT " + IntToStr(Value));
}

String TDbState::GetTitle() {
  if (FPoolStateItem == nullptr || FPoolStateItem->PoolMeta() == nullptr) return String();
  return FPoolStateItem->PoolMeta()->InstanceName();
}

void TDbState::Reconnect() { AnnounceStateReconnect(this); }

String TDbState::GetDatabaseName() { return FDbUser != nullptr ? FDbUser->DatabaseName() : String(); }

String TDbState::GetServerName() { return FDbUser != nullptr ? FDbUser->ServerName() : String(); }

String TDbState::GetServiceParam(const String& SectionName, const String& KeyName, const String& DefaultValue) {
  // Without a user entry or sections, the answer is empty, not DefaultValue.
  if (FDbUser == nullptr || FDbUser->Sections() == nullptr) return String();
  return FDbUser->Sections()->ReadString(SectionName, KeyName, DefaultValue);
}

// A transaction count of -1 marks a dead connection.
bool TDbState::IsAlive() { return TransactionCount() != -1; }

}  // namespace mirvano
