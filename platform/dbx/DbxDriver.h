// The driver seam: what a database engine supplies to the connection and
// query classes, and the registry of drivers by name.
//
// An engine runs statements whose parameters are positional "?" marks (the
// query turns its ":name" parameters into them) and answers every result set
// fully read, so a connection never has more than one statement pending.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbx/DbxTypes.h"

namespace mirvano {

// Ordered name=value connection parameters; names compare without regard to
// ASCII case.
class TDbxParams {
 public:
  using Entry = std::pair<std::string, std::string>;

  int IndexOfName(const std::string& name) const;
  bool Has(const std::string& name) const { return IndexOfName(name) >= 0; }
  std::string Value(const std::string& name) const;  // "" when missing
  // Overwrites the value of an existing name (keeping its position), or adds.
  void SetValue(const std::string& name, const std::string& value);
  void Remove(const std::string& name);
  void Clear() { FEntries.clear(); }
  const std::vector<Entry>& Entries() const { return FEntries; }
  size_t Count() const { return FEntries.size(); }
  bool operator==(const TDbxParams&) const = default;

  // "name=value" joined by the delimiter; ParseText replaces every entry from
  // such a text (a line without "=" is a name with the empty value).
  std::string Text(char delimiter = ';') const;
  void ParseText(const std::string& text, char delimiter = ';');
  // The same text with the value of every password parameter shown as "***".
  std::string SafeText(char delimiter = ';') const;

 private:
  std::vector<Entry> FEntries;
};

// Whether a parameter name holds a secret that is never shown.
bool DbxIsSecretName(const std::string& name);
// The message with every occurrence of the connection's secret values masked.
std::string DbxMaskSecrets(const std::string& message, const TDbxParams& params);

// A result column as the engine describes it.
struct TDbxColumn {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;       // characters for texts, bytes for binaries
  int Precision = 0;  // decimals: digits in all
  int Scale = 0;      // decimals: digits after the point
};

// The outcome of one statement, fully read.
struct TDbxResult {
  bool HasResultSet = false;
  std::vector<TDbxColumn> Columns;
  std::vector<std::vector<TDbxValue>> Rows;
  int64_t RowsAffected = -1;  // -1 when the engine does not know
};

// A prepared statement of one engine connection.
class IDbxStatement {
 public:
  virtual ~IDbxStatement() = default;
  // Runs the statement with the values of its "?" marks in order.
  virtual TDbxResult Execute(const std::vector<TDbxValue>& params) = 0;
};

enum class TDbxParamDirection { Input, Output, InputOutput, Result };

// A parameter of a stored procedure as the server describes it.
struct TDbxProcParam {
  std::string Name;  // as the server names it, for example "@Number"
  TFieldType DataType = ftUnknown;
  TDbxParamDirection Direction = TDbxParamDirection::Input;
  int Precision = 0;
  int Scale = 0;
};

// The outcome of a stored procedure call.
struct TDbxProcResult {
  TDbxResult Result;                // the first result set, when there is one
  std::vector<TDbxValue> Outputs;   // one value for each parameter, in order
};

// One open connection of an engine.
class IDbxConnection {
 public:
  virtual ~IDbxConnection() = default;
  virtual std::unique_ptr<IDbxStatement> Prepare(const std::string& sql) = 0;
  // Runs a statement without keeping it prepared.
  virtual TDbxResult ExecuteDirect(const std::string& sql, const std::vector<TDbxValue>& params);
  virtual void StartTransaction(TDbxIsolation isolation) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // Stored procedures; engines without them fail with TDbxError.
  virtual std::vector<TDbxProcParam> ProcedureParams(const std::string& name);
  virtual TDbxProcResult ExecuteProcedure(const std::string& name, const std::vector<TDbxProcParam>& params,
                                          const std::vector<TDbxValue>& values);
};

// What the connection tells a driver besides its parameters.
struct TDbxConnectContext {
  std::string BaseDirectory;  // folder that relative database files are found from
};

// A driver turns connection parameters into an open engine connection.
class TDbxDriver {
 public:
  virtual ~TDbxDriver() = default;
  // Fails with TDbxError carrying the server's text; never with the password.
  virtual std::unique_ptr<IDbxConnection> Connect(const TDbxParams& params, const TDbxConnectContext& context) = 0;
};

// Drivers by name (compared without regard to case). Registering a name again
// replaces the driver; a null driver removes it.
void RegisterDbxDriver(const std::string& name, std::shared_ptr<TDbxDriver> driver);
std::shared_ptr<TDbxDriver> FindDbxDriver(const std::string& name);

}  // namespace mirvano
