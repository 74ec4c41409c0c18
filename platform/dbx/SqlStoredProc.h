// A stored procedure of the driver layer: parameters are discovered from the
// server by the procedure's name and set by name; ExecProc runs it and reads
// the output parameters back; Open runs it and opens its first result set.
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

  TParams& Params();
  TParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }
  // The direction of a discovered parameter.
  TDbxParamDirection ParamDirection(const std::string& name);

  // Runs the procedure; output parameters receive their values.
  void ExecProc();

 protected:
  TDbxResult OpenResult() override;
  void Unprepare() override;

 private:
  void Discover();
  TDbxResult Run();

  std::string FName;
  TParams FParams;
  std::vector<TDbxProcParam> FDescriptions;
  bool FDiscovered = false;
};

}  // namespace mirvano
