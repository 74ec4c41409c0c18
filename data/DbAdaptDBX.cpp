/*
 * Adapts a database state to a SQL connection component. The unit's Initialization looks up the
 * installed native client library, and each TMSQLConnection passes that name to its driver, so
 * Initialization must run before any state is built. The state opens and closes the connection and
 * maps its connect string and parameters onto the driver's parameter list. It keeps one
 * transaction at a time and, when a call fails on a dead connection, reconnects and either retries
 * or raises a broken-connection error. Nested transactions are savepoints named by depth, held in
 * TMDbxNestedTransaction, which runs its SQL through the owning state.
 */
#include "data/DbAdaptDBX.h"

#include "foundation/StringCL.h"
#include "foundation/SystemTL.h"
#include "foundation/Win32CL.h"
#include "platform/dbx/SqlQuery.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/FilePaths.h"

namespace mirvano {

String NativeClientVendorLib;

// Tries versions 10 to 20 in ascending order and returns the first found, so with both 10 and 11
// installed the result is sqlncli10.dll; with none installed it is empty.
String FindNativeClientVendorLib() {
  TRegistry registry(regKeyRead);
  registry.RootKey = TRegRoot::LocalMachine;
  for (int n = 10; n <= 20; ++n)
    if (registry.KeyExists("SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client " + IntToStr(n) + ".0"))
      return "sqlncli" + IntToStr(n) + ".dll";
  return String();
}

namespace DbAdaptDBX {
void Initialization() { NativeClientVendorLib = FindNativeClientVendorLib(); }
void Finalization() { NativeClientVendorLib.clear(); }
}  // namespace DbAdaptDBX

// ---- TMSQLConnection ----

TMSQLConnection::TMSQLConnection(TComponent* AOwner) : TXState(AOwner), FSQLConnection(new TSQLConnection(this)) {
  // The driver settings are fixed here. VendorLib is read from the global once, at construction,
  // so a state made before Initialization keeps an empty value.
  FSQLConnection->KeepConnection = true;
  FSQLConnection->DriverName = "DevartSQLServer";
  FSQLConnection->GetDriverFunc = "getSQLDriverSQLServer";
  FSQLConnection->LibraryName = "dbexpsda40.dll";
  FSQLConnection->Params().SetValues("VendorLib", NativeClientVendorLib);
  FSQLConnection->LoginPrompt = false;
}

TMSQLConnection::~TMSQLConnection() {
  // Open datasets are closed first, so none is left on the connection being deleted.
  if (FSQLConnection->Connected()) FSQLConnection->CloseDataSets();
  delete FSQLConnection;
  FSQLConnection = nullptr;
  delete FNestedTransaction;
  FNestedTransaction = nullptr;
}

bool TMSQLConnection::GetConnected() { return FSQLConnection->Connected(); }

void TMSQLConnection::SetConnected(bool Value) {
  if (Value) {
    // An embedded database file is found from the connection file's folder.
    if (DbUser() != nullptr && DbUser()->Sections() != nullptr) {
      const String file = DbUser()->Sections()->FileName();
      FSQLConnection->SetBaseDirectory(ExcludeTrailingPathDelimiter(ExtractFilePath(file)));
    }
    FSQLConnection->SetConnected(true);
  } else {
    FSQLConnection->SetConnected(false);
    // The session id belonged to the closed session; zero makes GetSPID ask again.
    FSPID = 0;
  }
}

String TMSQLConnection::GetConnectString() {
  // Blanks stay inside their values; a value holding ";" or a quote is quoted.
  TStringList& params = FSQLConnection->Params();
  params.Delimiter = ';';
  params.StrictDelimiter = true;
  return params.DelimitedText();
}

// Uses the same delimiter settings as GetConnectString, so a text read there sets the same values
// back.
void TMSQLConnection::SetConnectString(const String& Value) {
  TStringList& params = FSQLConnection->Params();
  params.Delimiter = ';';
  params.StrictDelimiter = true;
  params.SetDelimitedText(Value);
}

TStrings* TMSQLConnection::GetParams() { return &FSQLConnection->Params(); }

void TMSQLConnection::SetParams(const TStrings* Value) {
  // A null list leaves the parameters unchanged.
  if (Value != nullptr) FSQLConnection->Params().Assign(*Value);
}

int TMSQLConnection::GetSPID() {
  // The id is asked once and cached; an empty result leaves 0, so the next call asks again.
  if (FSPID == 0) {
    TSQLQuery query(this);
    query.SetSQLConnection(FSQLConnection);
    query.SQL().Add("/*" + query.ClassName() + ".SetSPID*/SELECT @@spid");
    query.Open();
    if (!query.IsEmpty()) FSPID = query.Fields(0).AsInteger();
  }
  return FSPID;
}

TNestedTransaction* TMSQLConnection::GetNestedTran() {
  // Made on first use and bound to this state, whose Execute and InTransaction it relies on.
  if (FNestedTransaction == nullptr) {
    FNestedTransaction = new TMDbxNestedTransaction;
    FNestedTransaction->State = this;
  }
  return FNestedTransaction;
}

void TMSQLConnection::BeginTrans() {
  // One transaction a state; nesting goes through the savepoint list. A
  // transaction that the connection no longer holds (a kept reconnect lost
  // it) does not count as open.
  if (FTransaction != nullptr && FSQLConnection->InTransaction()) return;
  FTransaction = nullptr;
  try {
    FTransaction = FSQLConnection->BeginTransaction(TDbxIsolation::DirtyRead);
  } catch (const Exception&) {
    if (IsAlive()) return;  // dropped: no transaction is open
    // Only on a dead connection: reopen and try once more; a second failure goes to the caller.
    Reconnect();
    FTransaction = FSQLConnection->BeginTransaction(TDbxIsolation::DirtyRead);
  }
}

void TMSQLConnection::Cancel() {
  throw EMirvanoException(ClassName(), "Cancel", "Unsupported method. DBX does not support asynchronuos communication.");
}

void TMSQLConnection::Commit() {
  // A read-only state raises only under a debugger; otherwise it returns and the transaction stays
  // as it was.
  if (!Writeable()) {
    if (TWin32CL::IsDebuggerAttached())
      throw EMirvanoException(ClassName(), "Commit", "You are not allowed to write to a ReadOnly connection!");
    return;
  }
  try {
    FSQLConnection->CommitFreeAndNil(FTransaction);
  } catch (const Exception& E) {
    // A failure on a live connection is passed on unchanged. On a dead one, the state is reopened
    // first and the error becomes a broken-connection error carrying the original message.
    if (IsAlive()) throw;
    const String message = E.Message();
    Reconnect();
    throw EBrokenConnectionException(ClassName(), "StateTransactionEnd", "Broken connection (Commit failed)" + message);
  }
}

void TMSQLConnection::RollBack() {
  try {
    // Unlike Commit, a dead connection is not reopened here.
    FSQLConnection->RollbackFreeAndNil(FTransaction);
  } catch (const Exception&) {
    if (IsAlive()) throw;
    throw EBrokenConnectionException(ClassName(), "StateTransactionEnd", "Broken connection (Commit failed)");
  }
}

void TMSQLConnection::Reconnect() {
  try {
    FSQLConnection->Close();
  } catch (...) {
    // A connection that cannot even close is reopened all the same.
  }
  FSQLConnection->Open();
  // The base reconnect runs once the connection is open again; if reconnecting is then not
  // allowed, the fresh connection is closed before the error.
  TDbState::Reconnect();
  if (!ReconnectAllowed()) {
    FSQLConnection->Close();
    throw EBrokenConnectionException(ClassName(), "Reconnect",
                                     "Reconnect not allowed while NightAudit or Webupdate is running.");
  }
}

void TMSQLConnection::SetupConnection(const String& AConnectionName, const TStrings* Params, bool ReadOnly, int) {
  SetWriteable(!ReadOnly);
  TStringList& params = FSQLConnection->Params();
  // This is set before the caller's values, so a parameter of the same name in Params replaces it.
  params.SetValues("DevartSQLServer TransIsolation", "dirtyread");
  if (Params != nullptr)
    for (int i = 0; i < Params->Count(); ++i) {
      const String name = Params->Names(i);
      // Lines without a name are skipped; each value goes through StripBrackets before it is
      // stored.
      if (name.empty()) continue;
      params.SetValues(name, TString::StripBrackets(Params->ValueFromIndex(i)));
    }
  FSQLConnection->SetConnectionName(AConnectionName);
}

void TMSQLConnection::SetExplicitDefaults() {
  TDbState::SetExplicitDefaults();
  // Without a connection only the base defaults apply, since the two SET statements need a live
  // session.
  if (!GetConnected()) return;
  Execute("/*" + ClassName() + ".SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
  Execute("/*" + ClassName() + ".SetConnectionDefaults*/SET LOCK_TIMEOUT " + IntToStr(DefaultLockTimeOut));
}

// Returns the driver's count as an int.
int TMSQLConnection::Execute(const String& SQL) { return static_cast<int>(FSQLConnection->Execute(SQL)); }

TDateTime TMSQLConnection::GetServerDateTime() {
  TSQLQuery query(nullptr);
  query.SetSQLConnection(FSQLConnection);
  query.SQL().Add("/*" + query.ClassName() + ".GetServerDateTime*/ SELECT getdate()");
  query.Open();
  return query.Fields(0).AsDateTime();
}

// Both must agree: a handle whose connection has lost its transaction counts as none.
bool TMSQLConnection::InTransaction() { return FTransaction != nullptr && FSQLConnection->InTransaction(); }

int TMSQLConnection::TransactionCount() {
  // -1 means the count is unknown: the state is not connected or the query failed. The query runs
  // through this state rather than directly on the connection.
  if (!GetConnected()) return -1;
  try {
    TBaseQuery query(nullptr, this);
    query.SQL().Add("/*" + query.ClassName() + ".TransactionCount*/SELECT @@trancount");
    query.Open();
    return query.Fields(0).AsInteger();
  } catch (...) {
    return -1;
  }
}

// ---- TMDbxNestedTransaction ----

void TMDbxNestedTransaction::BeginTran() {
  // A savepoint needs an open outer transaction.
  if (State == nullptr || !State->InTransaction())
    throw EMirvanoException(ClassName(), "BeginTran", "Begin Nested Transaction require State.InTransaction = true.");
  // Named by depth: the first savepoint is Level0, the next Level1.
  const String name = "Level" + IntToStr(Count());
  State->Execute("/*" + ClassName() + ".BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction " + name);
  // The name is pushed only after the SQL ran, so a failed save leaves the list as it was.
  Add(name);
}

void TMDbxNestedTransaction::Commit() {
  // Only forgets the newest savepoint; its work stays in the outer transaction until that one
  // ends.
  if (Count() > 0) Delete(Count() - 1);
}

void TMDbxNestedTransaction::Rollback() {
  if (Count() == 0) return;
  const String name = Strings(Count() - 1);
  // Rolls back to the newest savepoint only while a transaction is open; one branch of the script
  // also skips it when XACT_STATE() is -1.
  const String sql = "/* " + ClassName() + ".Rollback*/DECLARE @Version VARCHAR(60), @IX INT\r"
                     "SELECT @Version = @@version\r"
                     "SELECT @IX =CHARINDEX('2000', @Version)\r"
                     "IF @IX = 0\r"
                     "BEGIN\r"
                     "  IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction " + name + "\r"
                     "END\r"
                     "  ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction " + name;
  try {
    State->Execute(sql);
  } catch (...) {
    // The name is popped whether or not the rollback ran, and the error is then passed on.
    Delete(Count() - 1);
    throw;
  }
  Delete(Count() - 1);
}

}  // namespace mirvano
