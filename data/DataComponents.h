// The extended query: a base query that holds a private copy of one table
// definition and writes its own SQL from it.
//
// A caller states what it wants by putting values, null modes and operators
// on the attributes of that copy (query by example), by choosing table hints
// and a select mode, and, where the generated text is not enough, by giving
// its own select part, condition lines and ORDER BY text. The statement is
// built just before the query opens or prepares, and the attribute values are
// bound to the statement's parameters by the column types. The same typed
// calls read or write a column of the current row when the query is open, and
// read or store a criterion when it is closed.
//
// A value that a caller hands to a select builder (a list of numbers, a user
// name, a search text) never becomes statement text: the query binds it to a
// parameter that it names itself, again at every build.
//
// An open that fails is classified by the server's text; a lock time-out
// under a row lock is retried without it, and a lost connection is retried
// after the state reconnects.
#pragma once

#include <atomic>
#include <functional>
#include <utility>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "data/BaseX.h"
#include "data/DBProcess.h"
#include "data/DataClasses.h"
#include "foundation/EnumSet.h"
#include "foundation/vxObserver.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/ProviderFlags.h"
#include "platform/dbx/SqlStoredProc.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

// A table hint of the reading statement.
enum TSQLTableHint : unsigned char { sthNone, sthNoLock, sthRowLock, sthReadCommitted, sthReadPast };
using TSQLTableHintSet = TEnumSet<TSQLTableHint, 5>;

// How the query builds its statement and fields (several may be set):
// smParam   conditions from the attributes (the default);
// smNone    the single condition "WHERE 1=2": opens empty with the columns;
// smAuto    persistent and lookup fields from the attributes on open;
// smCustom  with smAuto, only the lookup fields;
// smAllRelated  relations receive the keys of all master rows;
// smNoIndex carried along, not read by the statement building.
enum TSelectMode : unsigned char { smParam, smNone, smAuto, smCustom, smAllRelated, smNoIndex };
using TSelectModeSet = TEnumSet<TSelectMode, 6>;

// The write statement that a closed query has pending; esqlNone for reading.
enum TExecSQLMode : unsigned char { esqlNone, esqlInsert, esqlUpdate, esqlDelete, esqlValues };

// The hint clause for a hint set, with a blank before WITH and one after the
// closing parenthesis: " WITH (NOLOCK) ", " WITH (UPDLOCK,ROWLOCK) ", ...
String TableHintSQL(TSQLTableHintSet AHintSet);

class TExtQuery;

// A string list that marks its query's SQL changed after every change: the
// select part and the condition lines of an extended query.
class TStringListFX : public TStringList {
 public:
  explicit TStringListFX(TExtQuery* AQuery) : FQuery(AQuery) {}
  MIRVANO_CLASS_NAME(TStringListFX)

 protected:
  void Changed() override;

 private:
  TExtQuery* FQuery;  // not owned
};

// One name of a TFieldNames list.
class TFieldName : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  MIRVANO_CLASS_NAME(TFieldName)
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& AValue) { FFieldName = AValue; }

 private:
  String FFieldName;
};

// A list of names parsed from a ";"-separated text. Each name is trimmed;
// an empty name between separators is kept, a trailing separator adds none.
class TFieldNames : public TCollection {
 public:
  TFieldNames() = default;
  explicit TFieldNames(const String& FieldNames) { Parse(FieldNames); }
  MIRVANO_CLASS_NAME(TFieldNames)

  void Parse(const String& FieldNames);
  TFieldName* Add(const String& AFieldName);
  // Position of the first name equal to FieldName (ASCII letters without
  // regard to case); -1 when none.
  int IndexOf(const String& FieldName) const;
  // A position outside the list raises EListError.
  TFieldName* Items(int I) const { return static_cast<TFieldName*>(TCollection::Items(I)); }
  TFieldName* operator[](int I) const { return Items(I); }
  // Replaces the name of the item at I.
  void SetItem(int I, const TFieldName& AValue) { Items(I)->SetFieldName(AValue.FieldName()); }
  // The names joined with ";".
  String GetNames() const;
  void SetNames(const String& AValue) { Parse(AValue); }
};

// Money parameters. SetParamAsCurrency sets a BCD parameter as BCD, a
// formatted BCD one as a decimal with 4 decimals and any other as currency.
// SetParamAsFloat rounds AValue to 4 decimals (half to even, extended
// precision) and sets the amount as SetParamAsCurrency does.
void SetParamAsCurrency(TParam& AParam, Currency AValue);
void SetParamAsFloat(TParam& AParam, double AValue);

// ---- client datasets ------------------------------------------------------

// The events that a TBasicClient broadcasts through its EventSubject, with
// the client as data. Each is sent after the dataset's own handler ran,
// except ceBeforeCancel, which is sent before the cancel happens.
enum TClientEvent : int {
  ceAfterCancel = 1,
  ceAfterClose,
  ceAfterDelete,
  ceAfterEdit,
  ceAfterInsert,
  ceAfterOpen,
  ceAfterPost,
  ceAfterRefresh,
  ceAfterScroll,
  ceBeforeCancel,
  ceBeforeClose,
  ceBeforeDelete,
  ceBeforeEdit,
  ceBeforeInsert,
  ceBeforeOpen,
  ceBeforePost,
  ceBeforeRefresh,
  ceBeforeScroll,
  ceCalcFields,
  ceNewRecord,
  ceFieldsCreated
};

// A client dataset that can bind itself to the nested-dataset field of its
// master query's client: when it opens with a master set, it binds to the
// master client's field named after its own query.
class TDataSetFieldClient : public TClientDataSet {
 public:
  explicit TDataSetFieldClient(TComponent* AOwner);
  MIRVANO_CLASS_NAME(TDataSetFieldClient)

  TExtQuery* MasterFX() const { return FMasterFX; }
  void SetMasterFX(TExtQuery* AValue) { FMasterFX = AValue; }
  // The owner as an extended query; another owner raises "Invalid class
  // typecast".
  TExtQuery* Query() const;
  // The nested-dataset field bound to (null when none).
  TDataSetField* DataSetField() const { return FDataSetField; }
  virtual void SetDataSetField(TDataSetField* Value);

  void SetActive(bool Value) override;

 private:
  TExtQuery* FMasterFX = nullptr;  // not owned
  bool FSettingDataSetField = false;
  TDataSetField* FDataSetField = nullptr;  // not owned
};

// The client dataset of an extended query: rows browsed and edited in memory
// and written back through the query's provider. Every dataset event is
// broadcast as a TClientEvent. Applying refuses the shared read-only state,
// reports a failing row with the criteria and statements involved, and
// applies once more after reconnecting a connection that died outside a
// transaction; a lost connection never discards a pending change.
class TBasicClient : public TDataSetFieldClient {
 public:
  using TClientActiveEvent = std::function<void(TObject* Sender)>;

  explicit TBasicClient(TComponent* AOwner);
  // Closes (still broadcasting), then frees the subject.
  ~TBasicClient() override;
  MIRVANO_CLASS_NAME(TBasicClient)

  TvxSubject* EventSubject() const { return FEventSubject.get(); }
  // A failed row makes ApplyUpdates raise; True after construction.
  bool ReRaiseReconcileError() const { return FReRaiseReconcileError; }
  void SetReRaiseReconcileError(bool AValue) { FReRaiseReconcileError = AValue; }
  // The message of the last row that failed while applying.
  const String& ReconciledError() const { return FReconciledError; }
  // Fired after every opening and closing.
  TClientActiveEvent OnClientActive;

  // Closing clears the index name first.
  void SetActive(bool Value) override;
  // Writes the pending changes (MaxErrors is not passed on: the first
  // failing row stops the apply). Answers the number of failed rows.
  int ApplyUpdates(int MaxErrors) override;
  bool ExtApplyUpdates() { return ApplyUpdates(0) == 0; }
  // Posts a row being edited; RecErrCount := the pending changes, or the
  // failed rows when some failed. True when all applied.
  bool ExtApplyUpdates(int& RecErrCount);
  // Posts a row being edited; whether changes are pending (False closed).
  bool UpdatesPending();
  // The field definitions from the owning query's statement (built first
  // with DoCreateSQL), and a field for each; then ceFieldsCreated.
  void CreateFieldDefs(bool DoCreateSQL);
  // A copy of a client dataset's field definitions and rows; anything else
  // raises "Cannot assign".
  virtual void Assign(TObject* Source);
  // Deletes every row with the controls disabled meanwhile.
  void DeleteAll();
  // Goes to row ARecNo; False on an empty dataset; raises when the row is
  // not there.
  bool LocateByRecNo(int ARecNo, const String& AFunction);
  // The field's values of all rows joined with ","; empty when closed.
  String GetValuesAsCSV(const String& AFieldName);

 protected:
  void DoAfterCancel() override;
  void DoAfterClose() override;
  void DoAfterDelete() override;
  void DoAfterEdit() override;
  void DoAfterInsert() override;
  void DoAfterOpen() override;
  void DoAfterPost() override;
  void DoAfterRefresh() override;
  void DoAfterScroll() override;
  void DoBeforeCancel() override;
  void DoBeforeClose() override;
  void DoBeforeDelete() override;
  void DoBeforeEdit() override;
  void DoBeforeInsert() override;
  void DoBeforeOpen() override;
  void DoBeforePost() override;
  void DoBeforeRefresh() override;
  void DoBeforeScroll() override;
  void DoOnCalcFields() override;
  void DoOnNewRecord() override;

 private:
  void Broadcast(int ACode);
  void ReconcileError(const Exception& E, TReconcileAction& Action);

  std::unique_ptr<TvxSubject> FEventSubject;
  String FReconciledError;
  bool FReRaiseReconcileError = true;
};

// A field of the dataset for an attribute type, named AFieldName (an
// existing field of that name is reused). Raises "DataComponents.CreateField:
// ..." for types without a field class.
TField* CreateField(TDataSet* ADataSet, const String& AFieldName, TFieldType ADataType, int ASize, bool ARequired,
                    bool AVisible, bool AKeyField);
// A lookup field; a size of -666 takes the size of the lookup dataset's
// result column.
TField* CreateLookupField(TDataSet* ADataSet, const String& AFieldName, TFieldType ADataType,
                          const String& AKeyFields, TDataSet* ALookupDataSet, const String& ALookupKeyFields,
                          const String& ALookupResultField, bool ARequired, int ASize);


class TExtQuery : public TBaseQuery {
 public:
  // Bound to AState when given, otherwise to the module's default state. The
  // query is named after its class without the leading "T" ("ExtQuery"),
  // numbered when its owner chain already holds that name.
  explicit TExtQuery(TComponent* AOwner, TXState* AState = nullptr);
  // Closes the query; the state is never freed.
  ~TExtQuery() override;
  MIRVANO_CLASS_NAME(TExtQuery)

  // ---- statement building -------------------------------------------------

  // Builds the statement when the SQL has changed since the last build.
  virtual void CreateSQL();
  virtual void MarkSqlChanged() { FSqlChanged = true; }
  bool SqlChanged() const { return FSqlChanged; }

  String GetTableHintSQL() const { return TableHintSQL(FTableHintSet); }
  TSQLTableHintSet TableHintSet() const { return FTableHintSet; }
  void SetTableHintSet(TSQLTableHintSet AValue);
  TSelectModeSet SelectMode() const { return FSelectMode; }
  void SetSelectMode(TSelectModeSet AValue);
  int OptionFast() const { return FOptionFast; }
  void SetOptionFast(int AValue);
  TExecSQLMode ExecSQLMode() const { return FExecSQLMode; }

  // The select part (stands in place of the generated SELECT when it has
  // lines) and the custom condition lines ("AND ..." lines).
  TStringListFX& SelectSQL() { return *FSelectSQL; }
  TStringListFX& WhereSQL() { return *FWhereSQL; }
  const String& OrderBySQL() const { return FOrderBySQL; }
  // A non-empty text is used unchanged; an empty one returns the ORDER BY to
  // the sort numbers of the attributes.
  void SetOrderBySQL(const String& Value);
  // Empties the statement, the select part, the condition lines and the
  // ORDER BY text; with AClearSortOrder also the sort numbers.
  void ClearSQL(bool AClearSortOrder);
  void ClearSortOrder();

  // Adds "AND <field> = :<param>" per position ("AND -1 <> :<param>" for
  // the field name "?") to the condition lines.
  void CreateParams(const String& AFieldNames, const String& AParamNames);
  // The count select as the select part; Count reopens with it and answers
  // the first field of the first row (0 without rows).
  void SelectCount();
  int Count();
  void AddMappingField(const String& ALookUpField);
  void AddMappingFieldStr();
  // Binds AValue to the parameter AFieldName by the column type; a Null
  // value binds nothing, a text is always bound as text.
  void CreateParamSQL(const String& AFieldName, TFieldType ADataType, const Variant& AValue);

  // ---- caller values as parameters ----------------------------------------
  //
  // Each Bind call makes new parameters, named by the query (a prefix and a
  // number counted per query: "pValue1", "pValue2", ... unless a subclass
  // names them otherwise, see SetBoundParamNames), and answers the text that
  // the caller writes into a line of the select part or a condition line.
  // The query binds the values at the end of every build, so also when a
  // recovery rebuilds the statement; a value is forgotten by the first build
  // after which neither the statement nor a condition line names its
  // parameter (after WhereSQL().Clear(), ClearSQL, Reset, ...).

  // ":<name>" of a new parameter bound to AValue, as text or as an integer.
  String BindValue(const String& AValue);
  String BindValue(int AValue);
  // ":<name1>,:<name2>,..." of new integer parameters, one per item of the
  // comma-separated ACSV (split as string lists read comma text). Every item
  // is converted before anything changes: an item that is not an integer,
  // or a list without items, raises EConvertError and the query stays as it
  // was.
  String BindIntegers(const String& ACSV);
  // Puts the condition line ACondition, its "%s" replaced by AParams (the
  // answer of a Bind call), among the condition lines: in place of the line
  // that the same ACondition put there before while that line is still
  // there (also when a build has made it open the WHERE clause), otherwise at
  // the end. Setting a condition anew therefore replaces it, however often
  // the query is opened and rebuilt in between. ACondition without "%s"
  // raises Exception.
  void SetBoundCondition(const String& ACondition, const String& AParams);
  // Takes the line that ACondition put there out of the condition lines;
  // nothing when it is not there.
  void RemoveBoundCondition(const String& ACondition);

  // ---- table definition ---------------------------------------------------

  TTableDef* TableDef() const { return FTableDef.get(); }
  // Copies the definition part of every attribute of ATableDef (criteria
  // start empty); null drops the copy.
  void SetTableDef(const TTableDef* ATableDef);
  // Removes every attribute that is not a key and not named in the
  // ";"-separated AFields (exact names).
  void DeleteAttributes(const String& AFields);

  // ---- typed access -------------------------------------------------------

  String GetAsString(const String& F);
  String GetAsCSV(const String& F) { return GetAsString(F); }
  int GetAsInteger(const String& F);
  bool GetAsBoolean(const String& F);
  Currency GetAsCurrency(const String& F);
  double GetAsFloat(const String& F);
  TDateTime GetAsDateTime(const String& F);
  TSQLTimeStamp GetAsSQLTimeStamp(const String& F);
  // The field itself when open; null when closed.
  TField* GetAsBlob(const String& F);
  bool GetIsNull(const String& F);

  void SetAsString(const String& F, const String& V);
  void SetAsCSV(const String& F, const String& V);
  void SetAsInteger(const String& F, int V);
  void SetAsBoolean(const String& F, bool V);
  void SetAsCurrency(const String& F, Currency V);
  void SetAsFloat(const String& F, double V);
  void SetAsDateTime(const String& F, TDateTime V);
  void SetAsSQLTimeStamp(const String& F, const TSQLTimeStamp& V);
  // Open: the field takes V's content; closed: nothing.
  void SetAsBlob(const String& F, const TField* V);

  // The field's value when open; else the attribute's criterion (an
  // unassigned value without a table definition).
  Variant GetValues(const String& F);
  // Open: the field's value; closed: the attribute's criterion, bound at once
  // when the query is prepared and its statement holds the parameter.
  void SetValues(const String& F, const Variant& V);

  TNullInWhere GetAsNULL(const String& F);
  void SetAsNULL(const String& F, TNullInWhere V);
  TOperatorInWhereSet GetOperator(const String& F);
  void SetOperator(const String& F, TOperatorInWhereSet V);

  // Whether the current dataset has that field (ASCII letters without
  // regard to case).
  bool FieldExist(const String& AFieldName) const;
  // The largest value of F over all rows, from 0; -1 when not browsing.
  int GetMaxInt(const String& F);
  // "(v1,v2,...)" of the field over all rows, appended to ACSV. The result
  // is always False.
  bool GetDSFieldCSV(const String& AFieldName, String& ACSV);

  // ---- opening ------------------------------------------------------------

  // The current dataset: the client when it exists and is open, else the
  // query itself.
  TDataSet& ActiveDataset();
  // Whether the current dataset is open.
  bool CurrentActive();
  // Opens with AHintSet; False when the recovery had to drop the row lock.
  bool Open(TSQLTableHintSet AHintSet);
  void Open() { SetActive(true); }
  void SetActive(bool Value) override;
  // Builds the statement when needed, then prepares it.
  void PrepareStatement() override;
  // Answers whether the failure of an open or close was recovered (the
  // query then is in the wanted state); raises when the recovery failed.
  bool RecoverFromSqlError(const Exception& E, bool Value);
  // The classification code of a failure text: 1222 lock time-out, 1205
  // deadlock, 1200 lost connection, 1201 failed login; 0 or -1 otherwise by
  // whether the state is alive.
  int ClassifySqlError(const String& AMessage);
  // Gives every table column its provider flags (keys in WHERE and key) on
  // its field, where the provider reads them.
  void SetProviderFlags();
  // The provider flags of a field.
  TProviderFlags ProviderFlags(const TField& AField) const;

  virtual void AddFields() { FieldsAdded = true; }

  bool ReconnectEnabled() const { return FReconnectEnabled; }
  void SetReconnectEnabled(bool AValue) { FReconnectEnabled = AValue; }
  bool TraceEnabled() const { return FTraceEnabled; }
  void SetTraceEnabled(bool AValue) { FTraceEnabled = AValue; }

  // ---- keys and reloading -------------------------------------------------

  virtual void GetPrimaryKeyNames(String& Names) { Names.clear(); }
  String GetPrimaryKey(int AIndex);
  // Reopens; with AKeyValue1 >= 0 goes to the first row (0) or the row with
  // that key (and AKeyValue2 in the second key column when >= 0).
  void ReloadDataset(int AKeyValue1, int AKeyValue2, bool UseClient);

  // ---- relations ----------------------------------------------------------

  // The related query of a relation attribute, kept in step with this
  // query's current row (or all rows with smAllRelated).
  TExtQuery* Relation(const String& AFieldName);
  TExtQuery* Relation(const String& AFieldName, TExtQuery* ABasicTab);
  bool AutoSync() const { return FAutoSync; }
  void SetAutoSync(bool AValue);
  void SyncronizeAll(bool AValue = true);

  // Receives the client dataset's events; nothing by default.
  virtual void ClientObserverUpdate(TvxObserver* /*Sender*/, int /*Msg*/, void* /*Data*/) {}
  TvxObserver* ClientObserver() const { return FClientObserver.get(); }

  // ---- client dataset -----------------------------------------------------

  // The client dataset, made with its provider on first use.
  TBasicClient* Client();
  bool HasClient() const { return FClient != nullptr; }
  // Whether the client exists and holds pending changes (a row being
  // edited is posted first).
  bool Modified();
  // Fired with the query when its client has been made.
  TNotifyEvent AfterClientCreated;
  virtual void DoAfterClientCreated(TDataSet* ADataSet);
  // With smAuto: persistent fields (and lookup fields) from the attributes,
  // on the client and, unless ClientOnly, on the query; then the client
  // broadcasts ceFieldsCreated.
  virtual void CreateCustomFields(bool ClientOnly);
  // The related dataset of the first attribute whose related query is on
  // ATableName; null when none.
  TExtQuery* GetLookupDataset(const String& ATableName);
  const String& AutoIncFieldName() const { return FAutoIncFieldName; }

  // ---- write statements -----------------------------------------------------

  // On the open client (or open query) these act on the current row; on a
  // closed query they mark the write statement that ExecSQL builds: Delete
  // and Edit build their WHERE conditions from the criteria now (Edit then
  // clears the criteria so that the next values are the values to write).
  virtual void Delete();
  virtual void Insert();
  virtual void Edit();
  virtual void Append();
  void Post();
  // Builds the pending write statement and runs it; refuses the shared
  // read-only state. With ADoReset the query is reset afterwards, also when
  // the statement fails. Answers the rows affected.
  virtual int ExecSQL(bool ExecDirect, bool ADoReset);
  void ExecSQLBuild(TExecSQLMode AMode);
  // An empty, closed query: no fields, no criteria, no statement.
  void Reset();
  // The identity of the last insert on this query's connection (pending
  // client changes are applied first); True when above 0.
  bool GetIdentity(int& IdentityValue);

 protected:
  // Names the component after its run-time class: the class name without a
  // leading "T" ("Dummy" when nothing is left), numbered from 1 when the
  // query or an owner up its chain already owns a component of that name.
  // The constructor of TExtQuery runs it with its own class name; a subclass
  // calls it again from its constructor to be named after itself.
  void NameAfterClass();
  // Names the parameters of later Bind calls APrefix followed by a number
  // counted from AFirst. A subclass calls it in its constructor, before
  // anything is bound.
  void SetBoundParamNames(const String& APrefix, int AFirst);

  bool FieldsAdded = false;
  bool FSqlChanged = true;
  TExecSQLMode FExecSQLMode = esqlNone;

  // Adds the condition lines; answers how many attributes it considered.
  int CreateWhereSQL();
  String QualifiedFieldName(const TAttribute& A) const;
  void Syncronize(TAttribute& A);
  // A freed query that serves a relation is let go of, so a later scroll
  // does not reach it.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // An opening without rows fires no after-scroll: the relations follow
  // the query here then (an opening with rows reaches them through the
  // after-scroll that follows). With a client, the client does this.
  void DoAfterOpen() override;

 private:
  friend class TBasicClient;
  void SQLInsertBuild(const String& F);
  void SQLUpdateBuild(const String& F);
  void CreateProvider();
  void ClientNewRecord();
  TField* MakeAttributeField(TDataSet* ADataSet, const TAttribute& A);
  void RebuildOrderBy();
  // Build steps 2 to 4: conditions, custom lines, ORDER BY, OPTION.
  void BuildConditionsAndTail();
  // The dataset's own activation, without recovery.
  void ActivateDataSet(bool Value);
  void Scrolled();
  TAttribute& CheckedItem(const String& F) const;
  // Sets a criterion's operator; a new one marks the SQL changed.
  void StoreOperator(TAttribute& A, TOperatorInWhereSet V);
  // A new parameter for AValue; answers its name with the colon.
  String NewBoundParam(const Variant& AValue);
  // Binds the caller values whose parameters the statement holds and
  // forgets those that no line names any more.
  void BindCallerValues();
  // The position of the condition line that ACondition put there; -1.
  int BoundConditionLine(const String& ACondition) const;

  std::unique_ptr<TTableDef> FTableDef;
  int FId = -1;
  std::unique_ptr<TStringListFX> FSelectSQL;
  std::unique_ptr<TStringListFX> FWhereSQL;
  String FOrderBySQL;
  String FAutoIncFieldName;
  bool FTraceEnabled = false;
  bool FClosedBySync = false;
  bool FCustomOrderBy = false;
  bool FAutoSync = false;
  TSQLTableHintSet FTableHintSet{sthNoLock};
  TSelectModeSet FSelectMode{smParam};
  int FOptionFast = 0;
  TBasicClient* FClient = nullptr;  // owned through the component tree
  TDataSetProvider* FProviderComponent = nullptr;  // likewise
  // SET parameters of an UPDATE whose column is also a criterion, by column.
  std::vector<std::pair<String, String>> FSetParams;
  std::unique_ptr<TvxObserver> FClientObserver;
  bool FReconnectEnabled = true;
  // A statement set by the caller, and the text the last build left, so
  // that a rebuild starts again from the caller's text.
  String FCallerSQL;
  String FBuiltSQL;
  bool FBuiltFromCallerSQL = false;
  // Caller values by parameter name, bound at every build.
  std::vector<std::pair<String, Variant>> FBoundValues;
  // Each condition of SetBoundCondition with the first parameter of its line.
  std::vector<std::pair<String, String>> FBoundConditions;
  String FBoundParamPrefix = "pValue";
  int FNextBoundParam = 1;
  // Before a write on the closed query: drops the statement when it is still
  // the SELECT that the last build generated from the definition.
  void ForgetGeneratedSelect();
};

// The statement text that server process ASPID last sent, read on a named
// state of its own ("DataComponents.GetLastSQL") that is dropped with commit
// afterwards; empty when the statement or its read fails. A failure to take
// the state passes to the caller.
String GetLastSQL(int ASPID);

// Unit start and stop: the start-up initialises the Windows COM library for
// the loading thread, once per load; the shut-down releases it. Nothing to do
// where there is no COM.
namespace DataComponents {
void Initialization();
void Finalization();
}  // namespace DataComponents

// Base of the generated column facades: typed properties that call the
// typed access of the query with the dictionary's column names.
class TTableAccess : public TObject {
 public:
  explicit TTableAccess(TExtQuery* Owner) : FExtQuery(Owner) {}
  MIRVANO_CLASS_NAME(TTableAccess)

 protected:
  TExtQuery* FExtQuery;  // not owned
};

// ---- stored procedures and plain queries ------------------------------------

// A stored procedure bound to a connection state like every query. It traces
// its parameters when asked to, recovers once from a connection that died
// outside a transaction, and reports every failure as the plain exception
// "<class>.ExecProc Exception: <message>\rLast SQL:".
//
// Values of parameters whose names hold a secret (a password, "PWD",
// "PASSWD", card data) read "***" in the traces, and in the error texts
// wherever the server's message repeats them.
class TExtStoredProc : public TSQLStoredProc, public IState {
 public:
  // Bound to the default state (a dead one is not reconnected while binding
  // here), schema "dbo", trace off, ReconnectEnabled True.
  explicit TExtStoredProc(TComponent* AOwner);
  // As above, then bound to AState when given, named AProcedureName and, with
  // Prepare, prepared (parameters discovered now).
  TExtStoredProc(TComponent* AOwner, const String& AProcedureName, TXState* AState, bool Prepare);
  ~TExtStoredProc() override;
  MIRVANO_CLASS_NAME(TExtStoredProc)

  TXState* GetState() override { return FState; }
  // Binds the state's connection (unpreparing and preparing again when
  // prepared). When binding fails, a dead state is reconnected and bound
  // again while ReconnectEnabled (a second failure passes on); otherwise the
  // failure is dropped and the former connection stays. The state is never
  // freed. Null unbinds.
  void SetState(TXState* Value) override;
  TXState* State() const { return FState; }

  // Runs the procedure and answers the rows it affected. A dead connection
  // outside a transaction is reconnected and the procedure run once more;
  // inside one the connection is reconnected (the transaction is lost) and
  // the broken command reported.
  int ExecProc() override;

  // With TraceEnabled: when the state's last error is a lock time-out (1222)
  // or LockRequestTimeOut, runs this component's ExecProc on a TESPThread
  // while this thread traces the process that blocks it, on a named state of
  // the trace's own ("TExtStoredProc.TraceProcessInfo"); then waits for the
  // thread. Answers the error status (0 without tracing or while the trace
  // query is open). AExtStoredProc is not consulted.
  int TraceProcessInfo(TExtStoredProc* AExtStoredProc, bool LockRequestTimeOut);

  // The trace query; null until the first trace.
  TDbProcess* Trace() const { return FDbProcess; }
  bool TraceEnabled() const { return FTraceEnabled; }
  void SetTraceEnabled(bool Value) { FTraceEnabled = Value; }
  bool ReconnectEnabled() const { return FReconnectEnabled; }
  void SetReconnectEnabled(bool Value) { FReconnectEnabled = Value; }
  // Local times when the last execution started and when it ended (the end
  // only of one that succeeded); 0 before the first.
  TDateTime ExecuteStart() const { return FExecuteStart; }
  TDateTime ExecuteEnd() const { return FExecuteEnd; }

 private:
  int RunWithRecovery();
  // Posts one debug entry per parameter of the given kinds.
  void TraceParams(bool AOutput);
  // The text with the values of secret parameters masked.
  String MaskSecretValues(const String& AText);

  TDateTime FExecuteStart = 0;
  TDateTime FExecuteEnd = 0;
  TDbProcess* FDbProcess = nullptr;  // owned through the component tree
  bool FTraceEnabled = false;
  TXState* FState = nullptr;  // not owned
  bool FReconnectEnabled = true;
  // Set while TraceProcessInfo runs the procedure on its thread.
  std::atomic<bool> FTracing{false};
};

// Runs a stored procedure's ExecProc on a thread of its own; any failure is
// dropped. The thread starts at construction; its creator waits for it
// (WaitFor or the destructor) and frees it.
class TESPThread : public TObject {
 public:
  TESPThread(TExtStoredProc* AExtStoredProc, bool ADirect);
  // Waits for the thread to end.
  ~TESPThread() override;
  MIRVANO_CLASS_NAME(TESPThread)
  TESPThread(const TESPThread&) = delete;
  TESPThread& operator=(const TESPThread&) = delete;

  void WaitFor();

 private:
  void Execute();

  TExtStoredProc* FExtStoredProc;  // not owned
  bool FDirect;                    // stored only
  std::thread FThread;
};

// A base query for hand-written statements. An open that fails with anything
// but a lock time-out reconnects the state when its connection is really
// lost (never the shared "ReadOnlyState"); the failure then reaches the
// caller unchanged, or the refused reconnect's own error does. The statement
// is never retried here.
class TExtSQLQuery : public TBaseQuery {
 public:
  explicit TExtSQLQuery(TComponent* AOwner, TXState* AState = nullptr) : TBaseQuery(AOwner, AState) {}
  MIRVANO_CLASS_NAME(TExtSQLQuery)

  void SetActive(bool Value) override;
};

}  // namespace mirvano
