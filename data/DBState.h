// The abstract connection state and the abstract savepoint list.
//
// A connection state owns one database connection, knows whether it may
// write, runs one transaction with nested savepoints, and reconnects a lost
// connection only when an observer of the reconnect announcement (message 40
// on the global broadcaster) allows it.
#pragma once

#include <cstdint>

#include "data/DBIntMirvano.h"
#include "data/DbUser.h"
#include "platform/components/Components.h"

namespace mirvano {

class TPoolableItem;
class TSQLConnection;
class TNestedTransaction;

// How a pooled state reaches its database ("Dbx", "Ado").
enum TDbAccessProviderType { daptDbx, daptAdo };
extern const char* const DbAccessProviderNames[2];

class TDbState : public TComponent, public IDbConnection {
 public:
  // Not connected, not writeable, reconnect not allowed, no pool item, no
  // user entry, lock time-out 0.
  explicit TDbState(TComponent* AOwner);
  ~TDbState() override;
  MIRVANO_CLASS_NAME(TDbState)

  // Properties.
  bool Connected() { return GetConnected(); }
  String ConnectString() { return GetConnectString(); }
  TStrings* Params() { return GetParams(); }
  uint16_t LockTimeOut() const { return FLockTimeOut; }
  // Stores the value, then sends "SET LOCK_TIMEOUT <value>" through Execute.
  void SetLockTimeOut(uint16_t Value);
  TPoolableItem* PoolStateItem() const { return FPoolStateItem; }
  void SetPoolStateItem(TPoolableItem* Value) { FPoolStateItem = Value; }
  bool ReconnectAllowed() const { return FReconnectAllowed; }
  void SetReconnectAllowed(bool Value) { FReconnectAllowed = Value; }
  bool Writeable() const { return FWriteable; }
  TNestedTransaction* NestedTran() { return GetNestedTran(); }
  TDbUser* DbUser() const { return FDbUser; }
  void SetDbUser(TDbUser* Value) { FDbUser = Value; }
  // The pool descriptor's instance name; empty without a pool item.
  String GetTitle() final;

  // The state's operations, in their slot order.
  bool GetConnected() override = 0;
  void SetConnected(bool Value) override = 0;
  String GetConnectString() override = 0;
  void SetConnectString(const String& Value) override = 0;
  TStrings* GetParams() override = 0;
  void SetParams(const TStrings* Value) override = 0;
  virtual int GetSPID() = 0;
  virtual TSQLConnection* GetSQLConnection() = 0;
  virtual void SetWriteable(bool Value) { FWriteable = Value; }
  virtual TNestedTransaction* GetNestedTran() = 0;
  void BeginTrans() override = 0;
  void Cancel() override = 0;
  void Commit() override = 0;
  // Announces the reconnect (message 40 with this state) while the
  // broadcaster is available; concrete states reopen their connection first.
  void Reconnect() override;
  void RollBack() override = 0;
  virtual void SetupConnection(const String& AConnectionName, const TStrings* Params, bool ReadOnly,
                               int ALockTimeOut) = 0;
  virtual void SetExplicitDefaults() {}
  int Execute(const String& SQL) override = 0;
  String GetDatabaseName() override;
  TDateTime GetServerDateTime() override = 0;
  String GetServerName() override;
  // A key of the connection file through the user entry's reader, exactly as
  // the file holds it; DefaultValue when the key is missing; empty without a
  // user entry or file.
  virtual String GetServiceParam(const String& SectionName, const String& KeyName, const String& DefaultValue);
  bool InTransaction() override = 0;
  // TransactionCount <> -1: the test before every reconnect decision.
  virtual bool IsAlive();
  int TransactionCount() override = 0;

 private:
  bool FReconnectAllowed = false;
  bool FWriteable = false;
  TPoolableItem* FPoolStateItem = nullptr;
  uint16_t FLockTimeOut = 0;
  TDbUser* FDbUser = nullptr;
};

// The open savepoint names of one state, innermost last.
class TNestedTransaction : public TStringList {
 public:
  MIRVANO_CLASS_NAME(TNestedTransaction)
  virtual void BeginTran() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

// Announces a reopened connection on the global broadcaster (message 40);
// nothing once the broadcaster has shut down.
void AnnounceStateReconnect(TDbState* AState);

}  // namespace mirvano
