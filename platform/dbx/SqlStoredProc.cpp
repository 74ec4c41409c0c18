#include "platform/dbx/SqlStoredProc.h"

#include "platform/dbx/SqlConnection.h"

namespace mirvano {

TSQLStoredProc::~TSQLStoredProc() {
  if (Active()) CloseCursor();
}

void TSQLStoredProc::SetStoredProcName(const std::string& name) {
  Close();
  FName = name;
  FParams.Clear();
  FDescriptions.clear();
  FDiscovered = false;
  if (SQLConnection() != nullptr && SQLConnection()->Connected()) Discover();
}

void TSQLStoredProc::Unprepare() {
  // The discovered parameters stay; their values remain the caller's.
}

void TSQLStoredProc::Discover() {
  if (FDiscovered) return;
  TSQLConnection& connection = CheckConnection();
  try {
    FDescriptions = connection.Engine().ProcedureParams(FName);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
  FParams.Clear();
  for (const TDbxProcParam& d : FDescriptions) FParams.Add(d.Name).SetDataType(d.DataType);
  FDiscovered = true;
}

TParams& TSQLStoredProc::Params() {
  if (!FDiscovered && SQLConnection() != nullptr && SQLConnection()->Connected() && !FName.empty()) Discover();
  return FParams;
}

TDbxParamDirection TSQLStoredProc::ParamDirection(const std::string& name) {
  Params();
  for (const TDbxProcParam& d : FDescriptions)
    if (FParams.FindParam(name) == FParams.FindParam(d.Name)) return d.Direction;
  throw TDbxError("Parameter '" + name + "' not found");
}

TDbxResult TSQLStoredProc::Run() {
  Discover();
  std::vector<TDbxValue> values;
  for (size_t i = 0; i < FParams.Count(); ++i) values.push_back(FParams[i].Value());
  TDbxProcResult result;
  try {
    result = CheckConnection().Engine().ExecuteProcedure(FName, FDescriptions, values);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
  for (size_t i = 0; i < FDescriptions.size() && i < result.Outputs.size(); ++i)
    if (FDescriptions[i].Direction != TDbxParamDirection::Input)
      FParams[i].SetValue(result.Outputs[i], FDescriptions[i].DataType);
  return std::move(result.Result);
}

void TSQLStoredProc::ExecProc() {
  Close();
  Run();
}

TDbxResult TSQLStoredProc::OpenResult() { return Run(); }

}  // namespace mirvano
