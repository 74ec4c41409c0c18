// The SQL Server connection state and its savepoint list.
#pragma once

#include "data/BaseX.h"
#include "platform/dbx/SqlConnection.h"

namespace mirvano {

// The file name of the SQL Server Native Client library found in the
// registry when the module loaded ("sqlncli<N>.dll"); empty when none.
extern String NativeClientVendorLib;
// The probe: the lowest N from 10 to 20 whose key
// "SOFTWARE\Microsoft\Microsoft SQL Server Native Client <N>.0" exists under
// the local machine.
String FindNativeClientVendorLib();

// The fixed lock time-out that the server-side defaults set, in milliseconds.
inline constexpr int DefaultLockTimeOut = 2000;

class TMDbxNestedTransaction;

class TMSQLConnection : public TXState {
 public:
  explicit TMSQLConnection(TComponent* AOwner);
  ~TMSQLConnection() override;
  MIRVANO_CLASS_NAME(TMSQLConnection)

  bool GetConnected() override;
  // Setting False also forgets the cached server process id.
  void SetConnected(bool Value) override;
  // The parameters as "name=value" joined by ";".
  String GetConnectString() override;
  void SetConnectString(const String& Value) override;
  // The connection's own parameter list.
  TStrings* GetParams() override;
  void SetParams(const TStrings* Value) override;
  int GetSPID() override;
  TSQLConnection* GetSQLConnection() override { return FSQLConnection; }
  void SetWriteable(bool Value) override { TDbState::SetWriteable(Value); }
  TNestedTransaction* GetNestedTran() override;
  void BeginTrans() override;
  void Cancel() override;
  void Commit() override;
  void Reconnect() override;
  void RollBack() override;
  void SetupConnection(const String& AConnectionName, const TStrings* Params, bool ReadOnly,
                       int ALockTimeOut) override;
  void SetExplicitDefaults() override;
  int Execute(const String& SQL) override;
  TDateTime GetServerDateTime() override;
  bool InTransaction() override;
  int TransactionCount() override;

 private:
  int FSPID = 0;
  TSQLConnection* FSQLConnection;  // owned through the component tree
  TDBXTransaction* FTransaction = nullptr;
  TMDbxNestedTransaction* FNestedTransaction = nullptr;
};

class TMDbxNestedTransaction : public TNestedTransaction {
 public:
  MIRVANO_CLASS_NAME(TMDbxNestedTransaction)
  TDbState* State = nullptr;
  // Saves "Level<count>" while the state is in a transaction.
  void BeginTran() override;
  // Forgets the innermost savepoint; sends nothing.
  void Commit() override;
  // Rolls back to the innermost savepoint and forgets it.
  void Rollback() override;
};

namespace DbAdaptDBX {
void Initialization();  // the Native Client probe
void Finalization();
}  // namespace DbAdaptDBX

}  // namespace mirvano
