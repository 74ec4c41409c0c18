// A stored procedure of the driver layer: parameters are discovered from the
// server by the procedure's name (within its schema, when one is set) and set
// by name; ExecProc runs it, reads the output parameters back and answers the
// rows it affected; Open runs it and opens its first result set.
#pragma once

#include <string>
#include <vector>

#include "platform/dbx/SqlQuery.h"

namespace mirvano {

class TSQLStoredProc : public TDbxDataSet {
 public:
  explicit TSQLStoredProc(TComponent* AOwner = nullptr) : TDbxDataSet(AOwner) {}
  ~TSQLStoredProc() override;
  MIRVANO_CLASS_NAME(TSQLStoredProc)

  const std::string& StoredProcName() const { return FName; }
  // Setting the name clears the parameters; they are discovered from the
  // server now when the connection is open, otherwise on first use.
  void SetStoredProcName(const std::string& name);
  // The schema the procedure belongs to ("dbo"); empty: the server's default.
  // Changing it clears the parameters as a new name does.
  const std::string& SchemaName() const { return FSchema; }
  void SetSchemaName(const std::string& schema);
  // The name the server is asked for: "<schema>.<name>", or the name alone.
  std::string QualifiedName() const { return FSchema.empty() ? FName : FSchema + "." + FName; }

  // Preparing discovers the parameters now (the connection must be open);
  // binding another connection unprepares. The values stay the caller's.
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool value);

  // Whether key and index information would be fetched for updates.
  bool GetMetadata = true;

  TParams& Params();
  TParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }
  // The direction of a discovered parameter.
  TDbxParamDirection ParamDirection(const std::string& name);

  // Runs the procedure; output parameters receive their values. Answers the
  // number of rows the procedure affected (-1 when the server does not say).
  virtual int ExecProc();

 protected:
  TDbxResult OpenResult() override;
  void Unprepare() override;

 private:
  void Discover();
  TDbxResult Run();

  std::string FName;
  std::string FSchema;
  bool FPrepared = false;
  TParams FParams;
  std::vector<TDbxProcParam> FDescriptions;
  bool FDiscovered = false;
};

}  // namespace mirvano
