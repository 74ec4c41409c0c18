// The state type that queries see, and the base query bound to a state.
//
// Every query of the system is a TBaseQuery: a query bound to a connection
// state instead of directly to a connection. Binding follows the state's
// Writeable flag (a query on a read-only state fetches no update metadata
// and its provider may not write) and reconnects a dead state once.
#pragma once

#include <functional>

#include "data/DBState.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Provider.h"
#include "platform/dbx/SqlQuery.h"

namespace mirvano {

// A connection state as queries, models and entity classes handle it. The
// states handed out are the pool's SQL Server states; this class adds the
// read-only properties SPID and SQLConnection.
class TXState : public TDbState {
 public:
  using TDbState::TDbState;
  MIRVANO_CLASS_NAME(TXState)

  int SPID() { return GetSPID(); }
  TSQLConnection* SQLConnection() { return GetSQLConnection(); }

  // The module's shared read-only default state, from the state pool (which
  // installs itself with SetDefaultStateSource).
  static TXState* GetDefaultState();
  // A named (or, with Reserved, reserved) state from the state pool, or
  // AState when given; with AStartTransaction a transaction is begun on it
  // (one left open is rolled back first).
  static TXState* Get(const String& AStateName, TXState* AState = nullptr, bool AStartTransaction = false,
                      bool Reserved = false);
  // Commits (ACommit) or rolls back an open transaction and, unless
  // AKeepConnection, gives the state back to the pool. The default state is
  // left alone.
  static void Drop(TXState* AState, bool ACommit, bool AKeepConnection = false);
  // When IsAlive is False, Reconnect; then BeginTrans. AStateName is not used.
  void StartTransaction(const String& AStateName = String());
};

// Where GetDefaultState takes the default state from; the state pool sets it
// at start-up. Without a source GetDefaultState fails.
using TDefaultStateSource = std::function<TXState*()>;
void SetDefaultStateSource(TDefaultStateSource ASource);

// {793FA6D4-552A-4CD5-ADE2-B32DFD8BB7EB}
class IState {
 public:
  static constexpr const char* IID = "{793FA6D4-552A-4CD5-ADE2-B32DFD8BB7EB}";
  virtual TXState* GetState() = 0;
  virtual void SetState(TXState* Value) = 0;

 protected:
  ~IState() = default;
};

class TBaseQuery : public TSQLQuery, public IState {
 public:
  // Bound to AState when given, otherwise to the default state; a subclass's
  // constructor finds the state already bound. The binding inside this
  // constructor runs TBaseQuery::SetState: a subclass that overrides SetState
  // and needs its own steps at construction calls it again in its body.
  explicit TBaseQuery(TComponent* AOwner, TXState* AState = nullptr);
  ~TBaseQuery() override;
  MIRVANO_CLASS_NAME(TBaseQuery)

  TXState* GetState() override { return FState; }
  void SetState(TXState* Value) override;
  TXState* State() { return FState; }

  // Binds a connection directly.
  void SetSQLConnection(TSQLConnection* Value) override;

  TDataSetProvider* Provider() const { return FProvider; }
  bool ActiveExt() const { return FActive; }
  void SetActiveExt(bool Value) { FActive = Value; }

  // "SELECT @@Identity" on this query's state: true when above 0.
  bool GetIdentity(int& IdentityValue);
  // "SELECT @@rowcount" on this query's state: always true.
  bool GetRowCount(int& RowCount);

 protected:
  // Subclasses attach their provider here; it takes its read-only option
  // from the state bound now, and the query keeps it in step with every
  // later binding.
  void SetProvider(TDataSetProvider* AProvider);

 private:
  void BindConnection(TSQLConnection* Value) { TSQLQuery::SetSQLConnection(Value); }

  TDataSetProvider* FProvider = nullptr;
  TXState* FState = nullptr;
  bool FActive = false;
};

// The list of validation errors that models fill while they validate their
// rows: one record a data set, record number and error code, with the names
// of the fields concerned. Open and empty from construction.
class TValidateDataSet : public TClientDataSet {
 public:
  // The fields "DataSetName" (text, 64), "RecNo", "ErrorCode" (integers) and
  // "Fields" (text, 255), all required.
  explicit TValidateDataSet(TComponent* AOwner = nullptr);
  MIRVANO_CLASS_NAME(TValidateDataSet)

  // The current record's values.
  String DataSetName() const { return FieldByName("DataSetName").AsString(); }
  int RecordNo() const { return FieldByName("RecNo").AsInteger(); }
  int ErrorCode() const { return FieldByName("ErrorCode").AsInteger(); }
  String Fields() const { return FieldByName("Fields").AsString(); }
  using TClientDataSet::Fields;

  // Appends and posts a record unless one with the same name, number and
  // code exists. Texts longer than their field are stored cut to its size
  // (in characters).
  void ErrorAdd(const String& ADataSetName, int ARecordNo, int AErrorCode, const String& AFields);
  // Whether a record with these values exists; the one found becomes current.
  bool ErrorExist(const String& ADataSetName, int ARecordNo, int AErrorCode);
  bool ErrorsExist(const String& ADataSetName, int ARecordNo);
  // Deletes every record of that data set name and record number and answers
  // how many there were. The list is unfiltered again afterwards.
  int ErrorDeleteAll(const String& ADataSetName, int ARecordNo);
};

// The invalid-data handler of a model: called with a dataset and the list
// of its errors when validation finds some.
using THandleInvalidData = std::function<bool(TDataSet* DataSet, TValidateDataSet* ErrorDataSet)>;

}  // namespace mirvano
