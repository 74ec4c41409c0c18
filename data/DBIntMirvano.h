// The connection-state interface: how queries, the state pool and the host's
// code reach a connection state.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// {E9697043-0118-467F-82B1-E1890A64D12D}. Taking or dropping a reference
// neither extends nor ends the state's life: its owner frees it.
class IDbConnection {
 public:
  static constexpr const char* IID = "{E9697043-0118-467F-82B1-E1890A64D12D}";

  virtual void SetConnected(bool Value) = 0;
  virtual bool GetConnected() = 0;
  virtual void SetConnectString(const String& Value) = 0;
  virtual String GetConnectString() = 0;
  virtual void SetParams(const TStrings* Value) = 0;
  virtual TStrings* GetParams() = 0;
  virtual TDateTime GetServerDateTime() = 0;
  virtual String GetTitle() = 0;
  virtual void Cancel() = 0;
  virtual void Commit() = 0;
  virtual void Reconnect() = 0;
  virtual void RollBack() = 0;
  virtual void BeginTrans() = 0;
  virtual int Execute(const String& SQL) = 0;
  virtual String GetDatabaseName() = 0;
  virtual String GetServerName() = 0;
  virtual bool InTransaction() = 0;
  virtual int TransactionCount() = 0;

 protected:
  ~IDbConnection() = default;
};

}  // namespace mirvano
