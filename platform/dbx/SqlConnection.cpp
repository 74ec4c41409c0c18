/*
 * Keeps one engine connection, opened through the driver found by DriverName with the parameters
 * split from name=value lines, and at most one transaction object. Datasets register through
 * AttachDataSet and are told to close when the connection closes and to unbind when it is
 * destroyed. Every error that comes from the engine passes through Rethrow, which rebuilds it with
 * the secrets from the driver parameters masked and keeps its SQL state and native code.
 */
#include "platform/dbx/SqlConnection.h"

#include <algorithm>

#include "platform/dbx/SqlQuery.h"

namespace mirvano {

TSQLConnection::TSQLConnection(TComponent* AOwner) : TComponent(AOwner) {}

// Splits at the first "=", so "Password=a=b" gives Password the value "a=b"; a line without "="
// becomes a name with an empty value.
TDbxParams TSQLConnection::DriverParams() const {
  TDbxParams params;
  for (int i = 0; i < FParams.Count(); ++i) {
    const String line = FParams[i];
    const size_t eq = line.find('=');
    if (eq == String::npos)
      params.SetValue(line, "");
    else
      params.SetValue(line.substr(0, eq), line.substr(eq + 1));
  }
  return params;
}

TSQLConnection::~TSQLConnection() {
  try {
    Close();
  } catch (...) {
    // A failing close must not escape a destructor.
  }
  // Loops over a copy, so changes to FDataSets made during the calls cannot disturb the loop.
  const std::vector<TDbxDataSet*> bound = FDataSets;
  for (TDbxDataSet* ds : bound) ds->ConnectionDestroyed(this);
}

void TSQLConnection::SetConnectionName(const std::string& name) {
  // Setting the same name again leaves an open connection open.
  if (name == FConnectionName) return;
  Close();
  FConnectionName = name;
}

void TSQLConnection::SetConnected(bool value) {
  if (value)
    Open();
  else
    Close();
}

void TSQLConnection::Open() {
  // Opening an open connection does nothing.
  if (FEngine) return;
  std::shared_ptr<TDbxDriver> driver = FindDbxDriver(DriverName);
  // Only errors thrown by Connect go through Rethrow; this message and the one after Connect are
  // thrown as they are.
  if (!driver) throw TDbxError("Unknown driver: " + DriverName);
  try {
    FEngine = driver->Connect(DriverParams(), FContext);
  } catch (const TDbxError& e) {
    Rethrow(e);
  }
  if (!FEngine) throw TDbxError("The driver " + DriverName + " opened no connection");
}

void TSQLConnection::Close() {
  if (!FEngine) return;
  // Datasets close and drop their prepared statements, which come from this engine, before the
  // engine is released.
  CloseDataSets();
  FTransaction.reset();
  // FEngine is already empty while the engine is destroyed, so Connected() reads false during its
  // teardown.
  std::unique_ptr<IDbxConnection> engine = std::move(FEngine);
  engine.reset();
}

int64_t TSQLConnection::Execute(const std::string& sql, const std::vector<TDbxValue>& params) {
  IDbxConnection& engine = Engine();
  try {
    return engine.ExecuteDirect(sql, params).RowsAffected;
  } catch (const TDbxError& e) {
    Rethrow(e);
  }
}

TDBXTransaction* TSQLConnection::BeginTransaction(TDbxIsolation isolation) {
  // Engine() comes first, so on a closed connection the "not open" error wins over the "already
  // active" one.
  IDbxConnection& engine = Engine();
  if (FTransaction) throw TDbxError("A transaction is already active on this connection");
  try {
    engine.StartTransaction(isolation);
  } catch (const TDbxError& e) {
    Rethrow(e);
  }
  // The transaction object exists only after the engine has started the transaction.
  FTransaction = std::make_unique<TDBXTransaction>(isolation);
  return FTransaction.get();
}

void TSQLConnection::CheckTransaction(TDBXTransaction* transaction) const {
  if (transaction == nullptr || transaction != FTransaction.get()) throw TDbxError("Invalid transaction object");
}

void TSQLConnection::EndTransaction(TDBXTransaction*& transaction, void (IDbxConnection::*end)()) {
  // A null pointer or one from an earlier transaction fails before the engine is asked.
  CheckTransaction(transaction);
  IDbxConnection& engine = Engine();
  try {
    (engine.*end)();
  } catch (const TDbxError& e) {
    // A transaction the server has ended stays ended; one it kept can be
    // rolled back by the caller.
    if (!engine.InTransaction()) {
      FTransaction.reset();
      transaction = nullptr;
    }
    Rethrow(e);
  }
  // On success the object is freed and the caller's pointer is set to null.
  FTransaction.reset();
  transaction = nullptr;
}

void TSQLConnection::CommitFreeAndNil(TDBXTransaction*& transaction) {
  EndTransaction(transaction, &IDbxConnection::Commit);
}

void TSQLConnection::RollbackFreeAndNil(TDBXTransaction*& transaction) {
  EndTransaction(transaction, &IDbxConnection::Rollback);
}

// True only while the connection is open, a transaction object is held and the engine itself
// reports a transaction.
bool TSQLConnection::InTransaction() const { return FEngine && FTransaction && FEngine->InTransaction(); }

IDbxConnection& TSQLConnection::Engine() {
  if (!FEngine) throw TDbxError("Database connection is not open");
  return *FEngine;
}

void TSQLConnection::CloseDataSets() {
  const std::vector<TDbxDataSet*> bound = FDataSets;
  for (TDbxDataSet* ds : bound) ds->ConnectionClosing();
}

void TSQLConnection::AttachDataSet(TDbxDataSet* dataSet) {
  if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end()) FDataSets.push_back(dataSet);
}

void TSQLConnection::DetachDataSet(TDbxDataSet* dataSet) {
  FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
}

void TSQLConnection::Rethrow(const TDbxError& e) const {
  throw TDbxError(DbxMaskSecrets(e.what(), DriverParams()), e.SQLState(), e.NativeError());
}

}  // namespace mirvano
