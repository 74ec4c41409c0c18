#include "platform/dbx/SqlStoredProc.h"

#include "platform/dbx/SqlConnection.h"

namespace mirvano {

TSQLStoredProc::~TSQLStoredProc() {
  if (Active()) CloseCursor();
}

void TSQLStoredProc::SetStoredProcName(const std::string& name) {
  Close();
  FName = name;
  FPrepared = false;
  FParams.Clear();
  FDescriptions.clear();
  FDiscovered = false;
  if (!FName.empty() && SQLConnection() != nullptr && SQLConnection()->Connected()) Discover();
}

void TSQLStoredProc::SetSchemaName(const std::string& schema) {
  if (schema == FSchema) return;
  FSchema = schema;
  SetStoredProcName(FName);
}

void TSQLStoredProc::SetPrepared(bool value) {
  if (value) Discover();
  FPrepared = value;
}

void TSQLStoredProc::Unprepare() {
  // The discovered parameters stay; their values remain the caller's.
  FPrepared = false;
}

void TSQLStoredProc::Discover() {
  if (FDiscovered) return;
  TSQLConnection& connection = CheckConnection();
  try {
    FDescriptions = connection.Engine().ProcedureParams(QualifiedName());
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
    result = CheckConnection().Engine().ExecuteProcedure(QualifiedName(), FDescriptions, values);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
  for (size_t i = 0; i < FDescriptions.size() && i < result.Outputs.size(); ++i)
    if (FDescriptions[i].Direction != TDbxParamDirection::Input)
      FParams[i].SetValue(result.Outputs[i], FDescriptions[i].DataType);
  return std::move(result.Result);
}

int TSQLStoredProc::ExecProc() {
  Close();
  return static_cast<int>(Run().RowsAffected);
}

TDbxResult TSQLStoredProc::OpenResult() { return Run(); }

}  // namespace mirvano
