// The database connection of the driver layer.
//
// A connection holds its driver settings and name=value parameters, opens an
// engine connection through the driver registered under its driver name, runs
// statements directly and keeps at most one transaction. The queries bound to
// it are closed and unprepared when it closes and unbound when it is freed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/components/Components.h"
#include "platform/dbx/DbxDriver.h"
#include "platform/rtl/Classes.h"

namespace mirvano {

class TDbxDataSet;

// A transaction begun on a connection; freed by CommitFreeAndNil or
// RollbackFreeAndNil.
class TDBXTransaction {
 public:
  explicit TDBXTransaction(TDbxIsolation isolation) : FIsolation(isolation) {}
  TDbxIsolation Isolation() const { return FIsolation; }

 private:
  TDbxIsolation FIsolation;
};

class TSQLConnection : public TComponent {
 public:
  explicit TSQLConnection(TComponent* AOwner = nullptr);
  ~TSQLConnection() override;
  MIRVANO_CLASS_NAME(TSQLConnection)

  // Driver settings. The driver is found by DriverName when the connection
  // opens; the library and entry names are kept for the record.
  std::string DriverName;
  std::string LibraryName;
  std::string GetDriverFunc;
  bool LoginPrompt = false;
  bool KeepConnection = true;

  // The connection parameters, name=value lines.
  TStringList& Params() { return FParams; }
  const TStringList& Params() const { return FParams; }
  // The parameters as the driver gets them.
  TDbxParams DriverParams() const;

  // Changing the name closes an open connection; it loads nothing.
  const std::string& ConnectionName() const { return FConnectionName; }
  void SetConnectionName(const std::string& name);

  // Folder from which a relative database file name is found.
  void SetBaseDirectory(const std::string& dir) { FContext.BaseDirectory = dir; }
  const std::string& BaseDirectory() const { return FContext.BaseDirectory; }

  bool Connected() const { return FEngine != nullptr; }
  void SetConnected(bool value);
  // Fails with TDbxError carrying the server's text (never the password).
  void Open();
  // Closes the bound datasets and the engine connection; an open transaction
  // is rolled back by the engine.
  void Close();

  // Runs a statement directly; returns the rows affected as the engine
  // reports them (-1 when unknown).
  int64_t Execute(const std::string& sql, const std::vector<TDbxValue>& params = {});
  int64_t ExecuteDirect(const std::string& sql) { return Execute(sql); }

  // Transactions: one at a time. Beginning a second one fails.
  TDBXTransaction* BeginTransaction(TDbxIsolation isolation);
  void CommitFreeAndNil(TDBXTransaction*& transaction);
  void RollbackFreeAndNil(TDBXTransaction*& transaction);
  bool InTransaction() const;

  // The open engine connection; fails when the connection is closed.
  IDbxConnection& Engine();

  // Closes every dataset bound to the connection.
  void CloseDataSets();

  // Called by datasets as they bind to and leave the connection.
  void AttachDataSet(TDbxDataSet* dataSet);
  void DetachDataSet(TDbxDataSet* dataSet);

 private:
  [[noreturn]] void Rethrow(const TDbxError& e) const;
  // Commits or rolls back through the engine and frees the transaction,
  // unless the engine failed and still holds it.
  void EndTransaction(TDBXTransaction*& transaction, void (IDbxConnection::*end)());
  void CheckTransaction(TDBXTransaction* transaction) const;

  TStringList FParams;
  std::string FConnectionName;
  TDbxConnectContext FContext;
  std::unique_ptr<IDbxConnection> FEngine;
  std::unique_ptr<TDBXTransaction> FTransaction;
  std::vector<TDbxDataSet*> FDataSets;
};

}  // namespace mirvano
