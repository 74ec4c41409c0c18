/*
 * Builds and runs SQL Server statements for a query component driven by a table definition, where
 * each attribute's value, operator, null mode and sort number becomes a WHERE line, a bound
 * parameter or an ORDER BY entry. Setters record a pending change with MarkSqlChanged, and
 * SetActive or PrepareStatement then call CreateSQL. CreateSQL puts the select, the generated
 * conditions, the custom condition lines, ORDER BY and OPTION (FAST n) into SQL() and binds the
 * caller's values last. A failed opening goes through RecoverFromSqlError, which retries once,
 * either without the row-lock hint or after a reconnect. Scrolling the master re-filters related
 * queries through Syncronize, and a stored-procedure wrapper adds tracing, masking of secret
 * values and a retry after reconnecting.
 */
#include "data/DataComponents.h"

#ifdef _WIN32
#include <objbase.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "data/MirvanoFX.h"
#include "foundation/FileLog.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"

namespace mirvano {

namespace {

// Sets FSqlChanged to False when the build leaves, also after a failure.
class TBuildDone {
 public:
  // Holds a reference to the query's flag, so the guard must not outlive the query that owns the
  // flag.
  explicit TBuildDone(bool& AFlag) : FFlag(AFlag) {}
  // Runs on normal return and on a throw alike, so a failed CreateSQL also leaves the flag
  // cleared, and the next CreateSQL returns at once unless a setter marks the statement changed
  // again.
  ~TBuildDone() { FFlag = false; }

 private:
  bool& FFlag;
};

// Detaches the after-scroll event for a walk over the rows and restores it.
class TScrollPause {
 public:
  // The handler is moved out and the member is then set to null explicitly, so the emptied event
  // does not depend on what a moved-from handler holds.
  explicit TScrollPause(TDataSet& ADataSet) : FDataSet(ADataSet), FSaved(std::move(ADataSet.AfterScroll)) {
    ADataSet.AfterScroll = nullptr;
  }
  // Restores the saved handler even when the walk over the rows throws.
  ~TScrollPause() { FDataSet.AfterScroll = std::move(FSaved); }

 private:
  TDataSet& FDataSet;
  TDataSet::TNotifyEvent FSaved;
};

// Moves the cursor to row ARecNo (from 1) without scroll events.
void GoToRecNo(TDataSet& ADataSet, int ARecNo) {
  // Walks forward from the first row, so the cost grows with ARecNo. For example, ARecNo 3 means
  // First plus two Next calls, while 0 or 1 stays on the first row. A number past the end stops at
  // Eof.
  ADataSet.First();
  for (int i = 1; i < ARecNo && !ADataSet.Eof(); ++i) ADataSet.Next();
}

// A decimal text of the driver layer for a variant number.
String VariantDecimalText(const Variant& V) {
  // Ordinal variants keep every digit as integer text, and currency variants use the raw currency
  // text without going through a double.
  if (V.IsOrdinal()) return IntToStr(V.AsInt64());
  if (V.VarType() == varCurrency) return DbxRawCurrencyToText(V.AsCurrency().Raw());
  const double d = V.AsDouble();
  char buffer[400];
  // Fixed notation never produces an exponent, and 400 characters hold the fixed text of any
  // finite double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
  String text(buffer, result.ptr);
  // A negative zero such as "-0" contains only '-', '0' and '.', so it becomes "0". "-0.5" keeps
  // its '5' and is left as it is.
  if (text.rfind("-0", 0) == 0 && text.find_first_not_of("-0.") == String::npos) text = "0";
  return text;
}

// The integer that an item of a key value list carries.
int CarriedInteger(const TStrings& AList, int AIndex) {
  // The item's object slot holds an integer cast to a pointer, which CarryInteger stores. For
  // example, CarryInteger(42) followed by this read gives 42 again. These slots are not objects
  // and must never be dereferenced or freed.
  return static_cast<int>(reinterpret_cast<std::intptr_t>(AList.Objects(AIndex)));
}

TObject* CarryInteger(int AValue) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(AValue)); }

}  // namespace

// ---- last statement of a server process ------------------------------------

String GetLastSQL(int ASPID) {
  // The state is dropped on every path below: after the error is swallowed, after a rethrow, and
  // on success.
  TXState* state = TXState::Get("DataComponents.GetLastSQL", nullptr, false, false);
  std::unique_ptr<TBaseQuery> query;
  String result;
  try {
    query = std::make_unique<TBaseQuery>(nullptr, state);
    try {
      // The server answers with an EventInfo column that holds the last statement sent by process
      // ASPID. The SPID is an int, so only digits enter the statement text.
      query->SQL().Add("/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (" + IntToStr(ASPID) + ")");
      query->Open();
      result = query->FieldByName("EventInfo").AsString();
    } catch (const std::exception&) {
      // Any std::exception from opening or reading gives an empty result instead of an error.
      result.clear();
    }
  } catch (...) {
    // Other failures, including one from creating the query, release the state before they
    // propagate.
    TXState::Drop(state, true, false);
    throw;
  }
  TXState::Drop(state, true, false);
  return result;
}

// ---- unit start and stop -----------------------------------------------------

namespace DataComponents {

#ifdef _WIN32
namespace {
// Set only when CoInitialize succeeded, so Finalization makes exactly one matching CoUninitialize
// call.
bool gComInitialized = false;
}

void Initialization() {
  // A second Initialization on the same thread does not initialise COM twice.
  if (gComInitialized) return;
  // S_FALSE (already initialised on this thread) also needs its release.
  gComInitialized = SUCCEEDED(CoInitialize(nullptr));
}

void Finalization() {
  if (!gComInitialized) return;
  // Cleared before the call, so a repeated Finalization does nothing.
  gComInitialized = false;
  CoUninitialize();
}
#else
void Initialization() {}
void Finalization() {}
#endif

}  // namespace DataComponents

// ---- free routines ----------------------------------------------------------

String TableHintSQL(TSQLTableHintSet AHintSet) {
  // The result begins and ends with a space, so it can be appended straight after a table name.
  // For example, {ReadCommitted, NoLock, RowLock} gives " WITH
  // (READPAST,READCOMMITTED,UPDLOCK,ROWLOCK) ", an empty set gives " WITH (NOLOCK) ", and ReadPast
  // without ReadCommitted also falls through to NOLOCK.
  String list;
  auto add = [&list](const char* item) {
    if (!list.empty()) list += ",";
    list += item;
  };
  if (AHintSet.Contains(sthReadCommitted)) {
    if (AHintSet.Contains(sthNoLock) || AHintSet.Contains(sthReadPast)) add("READPAST");
    add("READCOMMITTED");
    if (AHintSet.Contains(sthRowLock)) add("UPDLOCK,ROWLOCK");
  } else if (AHintSet.Contains(sthRowLock)) {
    add("UPDLOCK,ROWLOCK");
  } else {
    add("NOLOCK");
  }
  return " WITH (" + list + ") ";
}

// The parameter's declared type decides the setter. Both BCD kinds receive the decimal text of the
// raw currency value, and every other type takes the currency value itself.
void SetParamAsCurrency(TParam& AParam, Currency AValue) {
  switch (AParam.DataType()) {
    case ftBCD:
      AParam.SetAsBCD(DbxRawCurrencyToText(AValue.Raw()));
      break;
    case ftFMTBcd:
      // Precision 32 with 4 decimals holds every currency amount exactly.
      AParam.SetAsFMTBCD(DbxRawCurrencyToText(AValue.Raw()));
      break;
    default:
      AParam.SetAsCurrency(AValue);
      break;
  }
}

void SetParamAsFloat(TParam& AParam, double AValue) {
  // The double is first turned into a Currency, so only the precision that Currency carries
  // reaches the parameter.
  SetParamAsCurrency(AParam, Currency::FromLongDouble(static_cast<long double>(AValue)));
}

// ---- TStringListFX ------------------------------------------------------------

void TStringListFX::Changed() {
  // Any edit to a select or condition list owned by a query marks that query for a rebuild. A list
  // with no query only records the change.
  TStringList::Changed();
  if (FQuery != nullptr) FQuery->MarkSqlChanged();
}

// ---- TFieldNames --------------------------------------------------------------

void TFieldNames::Parse(const String& FieldNames) {
  // Splits on ';' and trims each part. For example, "A; B;;C" gives "A", "B", "" and "C", a
  // trailing ';' adds no empty item, and an empty string gives no items.
  Clear();
  size_t pos = 0;
  while (pos < FieldNames.size()) {
    const size_t sep = FieldNames.find(';', pos);
    const size_t end = sep == String::npos ? FieldNames.size() : sep;
    Add(Trim(FieldNames.substr(pos, end - pos)));
    pos = sep == String::npos ? FieldNames.size() : sep + 1;
  }
}

TFieldName* TFieldNames::Add(const String& AFieldName) {
  // The collection is passed to the item's constructor, and the item is not added here a second
  // time.
  auto* item = new TFieldName(this);
  item->SetFieldName(AFieldName);
  return item;
}

int TFieldNames::IndexOf(const String& FieldName) const {
  // The comparison ignores case and returns the first match, or -1 when there is none.
  for (int i = 0; i < Count(); ++i)
    if (SameText(Items(i)->FieldName(), FieldName)) return i;
  return -1;
}

String TFieldNames::GetNames() const {
  // Reverses Parse with ';' between names. An empty name after the first gives an empty segment
  // ("A", "", "C" gives "A;;C"), while empty names at the start leave no trace.
  String names;
  for (int i = 0; i < Count(); ++i) {
    if (!names.empty()) names += ";";
    names += Items(i)->FieldName();
  }
  return names;
}

// ---- TExtQuery: construction --------------------------------------------------

void TExtQuery::NameAfterClass() {
  // At design time the designer's name is kept.
  if ((ComponentState() & csDesigning) != 0) return;
  String base = ClassName();
  if (!base.empty() && base[0] == 'T') base.erase(0, 1);
  if (base.empty()) base = "Dummy";
  // The current name is cleared first, so the component does not find itself under its old name
  // and count that name as taken.
  SetName(String());
  auto taken = [this](const String& name) {
    // A name counts as taken when this component or any owner up the chain already holds a
    // component by that name.
    for (const TComponent* c = this; c != nullptr; c = c->Owner())
      if (c->FindComponent(name) != nullptr) return true;
    return false;
  };
  String name = base;
  // For example, for TExtQuery the candidates are "ExtQuery", then "ExtQuery1", "ExtQuery2" and so
  // on until one is free.
  for (int i = 1; taken(name); ++i) name = Format("%s%d", {base, i});
  SetName(name);
}

TExtQuery::TExtQuery(TComponent* AOwner, TXState* AState) : TBaseQuery(AOwner, AState) {
  NameAfterClass();
  // Both lists are bound to this query, so each of their edits marks the statement for a rebuild
  // through TStringListFX::Changed.
  FSelectSQL = std::make_unique<TStringListFX>(this);
  FWhereSQL = std::make_unique<TStringListFX>(this);
  // Each scroll of this dataset re-filters the related queries through SyncronizeAll.
  AfterScroll = [this](TDataSet*) { Scrolled(); };
  FClientObserver = std::make_unique<TvxObserver>();
  FClientObserver->OnUpdate = [this](TvxObserver* Sender, int Msg, void* Data) {
    ClientObserverUpdate(Sender, Msg, Data);
  };
  FReconnectEnabled = true;
}

TExtQuery::~TExtQuery() {
  // Cleared first, so closing and freeing below cannot call Scrolled on an object that is half
  // destroyed.
  AfterScroll = nullptr;
  // The client and its provider go before the query they read.
  if (FClient != nullptr) {
    // The client's handlers are cleared and the member is set to null before the delete, so
    // callbacks raised while it is freed reach nothing.
    FClient->OnClientActive = nullptr;
    FClient->OnNewRecord = nullptr;
    TBasicClient* client = FClient;
    FClient = nullptr;
    delete client;
  }
  if (FProviderComponent != nullptr) {
    TDataSetProvider* provider = FProviderComponent;
    FProviderComponent = nullptr;
    // The provider is detached from the query before it is freed.
    SetProvider(nullptr);
    delete provider;
  }
  FSelectSQL.reset();
  FWhereSQL.reset();
  if (FTableDef) {
    // Related datasets handed in by callers are theirs: only the reference goes.
    for (TAttribute* a : *FTableDef) {
      if (a->BasicTab == nullptr) continue;
      bool owned = false;
      // Ownership means membership in this component's Components list, which is filled by the
      // queries that Relation(AFieldName) creates with this query as owner.
      for (int i = 0; i < ComponentCount() && !owned; ++i)
        owned = static_cast<TObject*>(Components(i)) == a->BasicTab;
      if (!owned) a->BasicTab = nullptr;
    }
    FTableDef.reset();
  }
  // Closing comes last, once the client and provider that read the query are gone.
  Close();
}

// ---- TExtQuery: statement building ---------------------------------------------

void TExtQuery::SetOptionFast(int AValue) {
  // Equal values return early, so setting the same value does not force a rebuild.
  if (AValue == FOptionFast) return;
  FOptionFast = AValue;
  MarkSqlChanged();
}

void TExtQuery::SetTableHintSet(TSQLTableHintSet AValue) {
  if (AValue == FTableHintSet) return;
  FTableHintSet = AValue;
  MarkSqlChanged();
}

void TExtQuery::SetSelectMode(TSelectModeSet AValue) {
  // Unlike the other setters, this one marks a rebuild even for an equal set. A prepared statement
  // is unprepared only when the set really changes.
  if (!(AValue == FSelectMode) && Prepared()) UnprepareStatement();
  FSelectMode = AValue;
  MarkSqlChanged();
}

void TExtQuery::SetOrderBySQL(const String& Value) {
  FOrderBySQL = Value;
  // A non-empty text is used as it stands. An empty one hands ORDER BY back to RebuildOrderBy,
  // which builds it from the sort numbers.
  FCustomOrderBy = !Value.empty();
  MarkSqlChanged();
}

void TExtQuery::ClearSQL(bool AClearSortOrder) {
  SQL().Clear();
  FSelectSQL->Clear();
  FWhereSQL->Clear();
  SetOrderBySQL(String());
  MarkSqlChanged();
  // With AClearSortOrder, the sort numbers are reset too, so a generated ORDER BY stays empty.
  if (AClearSortOrder) ClearSortOrder();
}

void TExtQuery::ClearSortOrder() {
  if (!FTableDef) return;
  // A zero SortNumber leaves an attribute out of the generated ORDER BY.
  for (TAttribute* a : *FTableDef) a->SortNumber = 0;
  MarkSqlChanged();
}

void TExtQuery::CreateSQL() {
  // With no pending change, SQL() stays exactly as the last build left it.
  if (!FSqlChanged) return;
  TBuildDone done(FSqlChanged);
  TStringList& sql = SQL();

  // 1. The select.
  bool callerText = false;
  if (FSelectSQL->Count() > 0) {
    sql.Assign(*FSelectSQL);
  } else if (!FTableDef || FExecSQLMode != esqlNone) {
    // The caller's own statement. When it is still the text that the last
    // build made of it, that build's additions go first, so they are not
    // added twice.
    callerText = true;
    // For example, the caller sets "SELECT a FROM t", and a build appends "WHERE x=:x" and records
    // that text. The next build finds the same text, restores "SELECT a FROM t" and only then
    // appends again. If the caller has replaced the text in between, the new text becomes the
    // caller's statement.
    if (FBuiltFromCallerSQL && sql.Text() == FBuiltSQL)
      sql.SetText(FCallerSQL);
    else
      FCallerSQL = sql.Text();
  } else {
    // The clear and the add form one update of the list, and EndUpdate runs on both paths.
    sql.BeginUpdate();
    try {
      sql.Clear();
      sql.Add("/*" + ClassName() + ".CreateSQL*/ SELECT * FROM dbo." + FTableDef->TableName() + GetTableHintSQL());
    } catch (...) {
      sql.EndUpdate();
      throw;
    }
    sql.EndUpdate();
  }

  try {
    BuildConditionsAndTail();
  } catch (...) {
    // The text is recorded even when the build fails halfway, so the next build recognises the
    // partly extended caller text and restores it before adding anything.
    FBuiltSQL = sql.Text();
    FBuiltFromCallerSQL = callerText;
    throw;
  }
  FBuiltSQL = sql.Text();
  FBuiltFromCallerSQL = callerText;
  // Bound values are applied only after the final text is in place, so they meet the parameters of
  // the new statement.
  BindCallerValues();
}

void TExtQuery::BuildConditionsAndTail() {
  TStringList& sql = SQL();
  // 2. and 3. The generated conditions; the first custom line opens the
  // WHERE clause when there are none.
  const int considered = CreateWhereSQL();
  // With no generated conditions, the first custom line must open the WHERE clause. For example, "
  // and x=1" becomes "  WHERE x=1", "x=1" becomes "WHERE x=1", and a line that already starts with
  // WHERE is left as it is.
  if (considered == 0 && FWhereSQL->Count() > 0) {
    const String first = FWhereSQL->Get(0);
    if (UpperCase(Trim(first)).rfind("WHERE", 0) != 0) {
      const size_t at = UpperCase(first).find("AND");
      if (at != String::npos)
        FWhereSQL->Put(0, first.substr(0, at) + "WHERE" + first.substr(at + 3));
      else
        FWhereSQL->Put(0, "WHERE " + first);
    }
  }

  // 4. Custom lines, ORDER BY and OPTION (FAST n).
  if (!FSelectMode.Contains(smNone)) {
    if (FWhereSQL->Count() > 0) sql.AddStrings(*FWhereSQL);
    // ORDER BY is added only for a plain select, not for the statement modes.
    if (FExecSQLMode == esqlNone) {
      if (!FCustomOrderBy) RebuildOrderBy();
      if (!FOrderBySQL.empty()) sql.Add(FOrderBySQL);
    }
    // For example, FOptionFast 50 adds "OPTION (FAST 50)". Zero or a negative value adds nothing.
    if (FOptionFast > 0) sql.Add("OPTION (FAST " + IntToStr(FOptionFast) + ")");
  }
}

String TExtQuery::QualifiedFieldName(const TAttribute& A) const {
  // A prefix takes precedence (prefix "a" and field "Id" give "a.Id"). Otherwise a column of the
  // table itself is fully qualified, and any other attribute keeps its bare name.
  if (!A.FieldNamePrefix.empty()) return A.FieldNamePrefix + "." + A.FieldName;
  if (A.Original) return "dbo." + FTableDef->TableName() + "." + A.FieldName;
  return A.FieldName;
}

namespace {

// The comparison of a criterion with parameter p by its operator set.
String OperatorText(TOperatorInWhereSet op, const String& p) {
  // The first three checks take precedence in this order. Otherwise > or < is combined with =, so
  // {GreaterThan, Equals} gives ">=:p" and {Equals} gives "=:p". NOT IN wraps the single parameter
  // in parentheses.
  if (op.Contains(oiwNotEquals)) return " <> " + p;
  if (op.Contains(oiwLIKE)) return " LIKE " + p;
  if (op.Contains(oiwNotIN)) return " NOT IN (" + p + ")";
  String text;
  if (op.Contains(oiwGreaterThan))
    text = ">";
  else if (op.Contains(oiwLessThan))
    text = "<";
  if (op.Contains(oiwEquals)) text += "=";
  return text + p;
}

}  // namespace

int TExtQuery::CreateWhereSQL() {
  TStringList& sql = SQL();
  // In statement-values mode no WHERE line is written. Each attribute with a value is only bound,
  // under the parameter name that FSetParams maps its column to, or under its own name.
  if (FExecSQLMode == esqlValues) {
    if (FTableDef)
      for (TAttribute* a : *FTableDef)
        if (!a->FieldValue.IsNull()) {
          String param = a->FieldName;
          for (const auto& [column, setParam] : FSetParams)
            if (column == a->FieldName) param = setParam;
          CreateParamSQL(param, a->DataType, a->FieldValue);
        }
    return 0;
  }
  if (FSelectMode.Contains(smNone)) {
    sql.Add("WHERE 1=2");
    // Returning 1 counts the blocking line as a generated condition, so no custom line is turned
    // into a WHERE.
    return 1;
  }
  if (!FSelectMode.Contains(smParam) || !FTableDef) return 0;

  int n = 0;
  for (TAttribute* a : *FTableDef) {
    if (a->DataType == ftUnknown) continue;
    const bool hasValue = !a->FieldValue.IsNull();
    const bool hasList = a->FieldValues != nullptr && a->FieldValues->Count() > 0;
    // An attribute takes part when it has a value, a null mode or a value list. All others are
    // skipped without being counted.
    if (!hasValue && a->FieldNull == niwNone && !hasList) continue;

    // The first attribute that takes part opens the WHERE clause, and each later one adds an AND
    // line.
    const String P = n == 0 ? "WHERE " : "AND ";
    const String Q = QualifiedFieldName(*a);
    const String& F = a->FieldName;
    // List values are integers carried in the items' object slots. They are written as literals
    // rather than parameters, so keys 3 and 7 give "WHERE Q in (3,7)".
    if (hasList) {
      String items;
      for (int i = 0; i < a->FieldValues->Count(); ++i) {
        if (i > 0) items += ",";
        items += IntToStr(CarriedInteger(*a->FieldValues, i));
      }
      sql.Add(P + Q + " in (" + items + ")");
    } else if (hasValue && a->FieldOperator.Contains(oiwIN)) {
      // One parameter per element. The names begin with a digit, which no
      // column name does, so they cannot meet a parameter named after a
      // column.
      std::vector<String> elements;
      const String csv = VarToStr(a->FieldValue);
      size_t pos = 0;
      while (true) {
        const size_t comma = csv.find(',', pos);
        // The text is split on commas and each element trimmed. "1, 2,3" gives three elements,
        // which become ":0_F,:1_F,:2_F" and are each bound as a string. An empty value gives one
        // empty element.
        elements.push_back(Trim(csv.substr(pos, comma == String::npos ? String::npos : comma - pos)));
        if (comma == String::npos) break;
        pos = comma + 1;
      }
      String list;
      for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) list += ",";
        list += ":" + IntToStr(static_cast<Int64>(i)) + "_" + F;
      }
      sql.Add(P + Q + " in (" + list + ")");
      for (size_t i = 0; i < elements.size(); ++i)
        ParamByName(IntToStr(static_cast<Int64>(i)) + "_" + F).SetAsString(elements[i]);
    } else if (hasValue) {
      // When the statement already names a parameter F, for instance in a select text set by the
      // caller, no line is generated and only the value is bound to that parameter.
      if (Params().FindParam(F) == nullptr) {
        switch (a->FieldNull) {
          case niwNone:
            sql.Add(P + Q + OperatorText(a->FieldOperator, ":" + F));
            break;
          case niwOR:
            // Equality with the column's nulls counted as equal to the value, so a row matches
            // when the column equals the value or is null.
            sql.Add(P + "IsNull(" + Q + ", :" + F + ") = :" + F);
            break;
          case niwNOR:
            // A null column is replaced by the value itself, so null rows fail the <> test and
            // only non-null rows with other values match.
            sql.Add(P + "IsNull(" + Q + ", :" + F + ") <> :" + F);
            break;
          case niwNAND:
            // Plain equality, under which null columns never match.
            sql.Add(P + Q + "=:" + F);
            break;
          case niwAND:
            // A value with this null mode has no settled meaning: no line.
            break;
        }
      }
      // The value is bound whichever null mode applies, including the mode that writes no line.
      CreateParamSQL(F, a->DataType, a->FieldValue);
    } else {
      switch (a->FieldNull) {
        case niwOR:
          // Without a value, the null mode alone makes the condition. niwOR adds an OR branch to
          // the lines before it.
          sql.Add(n == 0 ? "WHERE " + Q + " IS NULL" : " OR " + Q + " IS NULL");
          break;
        case niwNAND:
          sql.Add(n == 0 ? "WHERE  NOT " + Q + " IS NULL" : " AND NOT " + Q + " IS NULL");
          break;
        case niwAND:
          sql.Add(n == 0 ? "WHERE  " + Q + " IS NULL" : " AND " + Q + " IS NULL");
          break;
        case niwNOR:
        case niwNone:
          break;
      }
    }
    ++n;
  }
  return n;
}

void TExtQuery::RebuildOrderBy() {
  // Attributes are ordered by the size of their sort number, with the sign giving the direction.
  // For example, A = 2, B = -1 and C = 0 give "ORDER BY B DESC,A", each column qualified when it
  // belongs to the table. The stable sort keeps equal sizes in definition order.
  if (!FTableDef) return;
  std::vector<const TAttribute*> sorted;
  for (const TAttribute* a : *FTableDef)
    if (a->SortNumber != 0) sorted.push_back(a);
  std::stable_sort(sorted.begin(), sorted.end(), [](const TAttribute* x, const TAttribute* y) {
    return std::abs(static_cast<long long>(x->SortNumber)) < std::abs(static_cast<long long>(y->SortNumber));
  });
  String text;
  for (const TAttribute* a : sorted) {
    text += text.empty() ? "ORDER BY " : ",";
    text += a->Original ? "dbo." + FTableDef->TableName() + "." + a->FieldName : a->FieldName;
    if (a->SortNumber < 0) text += " DESC";
  }
  FOrderBySQL = text;
}

void TExtQuery::CreateParams(const String& AFieldNames, const String& AParamNames) {
  // Field i is paired with parameter i, and a field without a matching parameter gets an empty
  // name. For example, "Id;?" with "pId;pFlag" gives "AND Id = :pId" and "AND -1 <> :pFlag". The
  // lines start with AND, and CreateSQL turns the first into WHERE when needed.
  const TFieldNames fields(AFieldNames);
  const TFieldNames params(AParamNames);
  for (int i = 0; i < fields.Count(); ++i) {
    const String& N = fields.Items(i)->FieldName();
    const String M = i < params.Count() ? params.Items(i)->FieldName() : String();
    if (N == "?")
      FWhereSQL->Add("AND -1 <> :" + M);
    else
      FWhereSQL->Add("AND " + N + " = :" + M);
  }
}

void TExtQuery::SelectCount() {
  // Nothing happens without a named table. Otherwise the select becomes a row count, which later
  // builds keep using until the select list is cleared.
  if (!FTableDef || FTableDef->TableName().empty()) return;
  // The edits form one update, so the owning query is marked for a rebuild by the list's change
  // notification.
  FSelectSQL->BeginUpdate();
  try {
    FSelectSQL->Clear();
    FSelectSQL->Add("/*" + ClassName() + ".SelectCount*/ SELECT COUNT(*) FROM " + FTableDef->TableName() +
                    GetTableHintSQL());
  } catch (...) {
    FSelectSQL->EndUpdate();
    throw;
  }
  FSelectSQL->EndUpdate();
}

int TExtQuery::Count() {
  // Works on the client when there is one. Closing and reopening rebuilds the statement around the
  // count select and leaves that select in place afterwards.
  TDataSet& ds = ActiveDataset();
  ds.Close();
  SelectCount();
  ds.Open();
  // An empty result counts as 0. Otherwise the count is the first column of the first row.
  if (ds.IsEmpty()) return 0;
  return ds.Fields(0).AsInteger();
}

void TExtQuery::AddMappingField(const String& ALookUpField) {
  if (!FTableDef) return;
  // A virtual integer column is added first, then a 4095-character mapping column that refers to
  // it, to the first key attribute, to the table and to ALookUpField.
  FTableDef->Add("VirtMapping", ftInteger, 0, false, true, false, 0, 0, "", "", "", "");
  String key;
  // Takes the first key attribute in definition order, or an empty name when the definition has no
  // key.
  for (const TAttribute* a : *FTableDef)
    if (a->KeyField) {
      key = a->FieldName;
      break;
    }
  FTableDef->Add("TABLE_MAPPING", ftString, 4095, false, true, false, 0, 0, "VirtMapping", key,
                 FTableDef->TableName(), ALookUpField);
  TSelectModeSet mode = FSelectMode;
  mode.Include(smAuto);
  SetSelectMode(mode);
  // The select returns every table column plus a NULL VirtMapping column, so the definition's
  // virtual column has a result column to match.
  FSelectSQL->SetText(Format("/*%s.AddMappingField*/ SELECT *, NULL AS VirtMapping FROM dbo.%s%s",
                             {ClassName(), FTableDef->TableName(), GetTableHintSQL()}));
}

void TExtQuery::AddMappingFieldStr() {
  if (!FTableDef) return;
  FTableDef->Add("TABLE_MAPPING", ftString, 4095, false, true, false, 0, 0, "", "", "", "");
  // SPACE(4095) gives the mapping column the same width as its attribute, so the field can hold
  // that many characters.
  FSelectSQL->SetText(Format("/*%s.AddMappingFieldStr*/ SELECT *,SPACE(%d) AS TABLE_MAPPING FROM dbo.%s%s",
                             {ClassName(), 4095, FTableDef->TableName(), GetTableHintSQL()}));
}

void TExtQuery::CreateParamSQL(const String& AFieldName, TFieldType ADataType, const Variant& AValue) {
  // A null value binds nothing, so the parameter keeps whatever value it had before.
  if (AValue.IsNull()) return;
  TParam& param = ParamByName(AFieldName);
  // A string variant is bound as a string whatever the declared type, and the server converts it.
  if (AValue.IsStr()) {
    param.SetAsString(AValue.AsString());
    return;
  }
  switch (ADataType) {
    case ftString:
    case ftMemo:
    case ftWideString:
      param.SetAsString(AValue.AsString());
      break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      param.SetAsInteger(AValue.AsInteger());
      break;
    case ftByte: {
      const int v = AValue.AsInteger();
      // Byte columns accept only 0 to 255, so for example 300 raises a range error before anything
      // is bound.
      if (v < 0 || v > 255) throw ERangeError("Range check error");
      param.SetAsByte(static_cast<uint8_t>(v));
      break;
    }
    case ftBoolean:
      param.SetAsBoolean(AValue.AsBoolean());
      break;
    case ftFloat:
      SetParamAsFloat(param, AValue.AsDouble());
      break;
    case ftCurrency:
      SetParamAsCurrency(param, AValue.AsCurrency());
      break;
    case ftBCD:
      param.SetAsBCD(DbxRawCurrencyToText(AValue.AsCurrency().Raw()));
      break;
    case ftFMTBcd:
      param.SetAsFMTBCD(VariantDecimalText(AValue));
      break;
    case ftDate:
      param.SetAsDate(AValue.AsDateTime());
      break;
    case ftTime:
      param.SetAsTime(AValue.AsDateTime());
      break;
    case ftDateTime:
      param.SetAsDateTime(AValue.AsDateTime());
      break;
    case ftTimeStamp:
      param.SetAsSQLTimeStamp(DbxDecodeDateTime(AValue.AsDateTime()));
      break;
    default:
      // Any other declared type is rejected, and the message names the field, the variant's type
      // and the field type.
      throw EMirvanoException::CreateFmt(
          ClassName(), "CreateParamSQL",
          ": Variant Field \"%s\" Value of type \"%s\" does not match the original Field DataType \"%s\"",
          {AFieldName, VarTypeAsText(AValue.VarType()), String(FieldTypeName(ADataType))});
  }
}

// ---- TExtQuery: caller values as parameters ------------------------------------

namespace {

bool IsNameChar(char C) {
  // Only ASCII letters, digits and '_' continue a parameter name.
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

// Whether ALine names the parameter AName (":" + AName, not followed by
// more of a name: ":p1" is not named by ":p10").
bool NamesParam(const String& ALine, const String& AName) {
  const String reference = ":" + AName;
  // For example, in "x=:p10 or y=:p1" the search for p1 first meets ":p10", where '0' continues
  // the name, so it moves on and finds ":p1" at the end of the line.
  for (size_t at = ALine.find(reference); at != String::npos; at = ALine.find(reference, at + 1)) {
    const size_t end = at + reference.size();
    if (end == ALine.size() || !IsNameChar(ALine[end])) return true;
  }
  return false;
}

// The name in the first ":<name>" of AParams.
String FirstParamName(const String& AParams) {
  // For example, "(:a, :b)" gives "a". Without a colon, or when the colon is not followed by a
  // name character, the result is empty.
  const size_t colon = AParams.find(':');
  if (colon == String::npos) return String();
  size_t end = colon + 1;
  while (end < AParams.size() && IsNameChar(AParams[end])) ++end;
  return AParams.substr(colon + 1, end - colon - 1);
}

}  // namespace

void TExtQuery::SetBoundParamNames(const String& APrefix, int AFirst) {
  FBoundParamPrefix = APrefix;
  FNextBoundParam = AFirst;
}

String TExtQuery::NewBoundParam(const Variant& AValue) {
  // For example, with prefix "v" and first number 1, the calls return ":v1", ":v2" and so on.
  // Every call makes a new parameter, even for a value bound before.
  const String name = FBoundParamPrefix + IntToStr(FNextBoundParam);
  FBoundValues.emplace_back(name, AValue);
  ++FNextBoundParam;
  // Marks a rebuild, so the next CreateSQL binds the new value through BindCallerValues.
  MarkSqlChanged();
  return ":" + name;
}

String TExtQuery::BindValue(const String& AValue) { return NewBoundParam(Variant(AValue)); }

String TExtQuery::BindValue(int AValue) { return NewBoundParam(Variant(AValue)); }

String TExtQuery::BindNamedValue(const String& AName, int AValue) {
  // An earlier value under the same name is replaced rather than kept beside the new one.
  std::erase_if(FBoundValues, [&AName](const auto& entry) { return entry.first == AName; });
  FBoundValues.emplace_back(AName, Variant(AValue));
  MarkSqlChanged();
  return ":" + AName;
}

String TExtQuery::BindIntegers(const String& ACSV) {
  TStringList items;
  // Every item is parsed before any parameter is made, so a bad item raises without leaving
  // partial entries. For example, "3,5" gives ":v1,:v2".
  items.SetCommaText(ACSV);
  std::vector<int> numbers;
  for (int i = 0; i < items.Count(); ++i) numbers.push_back(StrToInt(items[i]));
  // An empty text gives no items, and parsing it whole raises the conversion error.
  if (numbers.empty()) numbers.push_back(StrToInt(ACSV));  // raises: a list needs an item
  String list;
  for (int number : numbers) list += (list.empty() ? "" : ",") + NewBoundParam(Variant(number));
  return list;
}

int TExtQuery::BoundConditionLine(const String& ACondition) const {
  // Looks up the condition template, then the condition line that names the parameter recorded for
  // it. The result is -1 when the template is unknown or its line is gone.
  for (const auto& [condition, param] : FBoundConditions) {
    if (condition != ACondition) continue;
    for (int i = 0; i < FWhereSQL->Count(); ++i)
      if (NamesParam(FWhereSQL->Get(i), param)) return i;
    return -1;
  }
  return -1;
}

void TExtQuery::SetBoundCondition(const String& ACondition, const String& AParams) {
  // Only the first "%s" is filled. For example, "AND Id IN (%s)" with ":v1,:v2" gives "AND Id IN
  // (:v1,:v2)" and records the parameter "v1" for the template.
  const size_t at = ACondition.find("%s");
  const String param = FirstParamName(AParams);
  if (at == String::npos || param.empty())
    throw Exception(ClassName() + ".SetBoundCondition: a condition needs \"%s\" and a parameter (" + ACondition +
                    ")");
  const String line = ACondition.substr(0, at) + AParams + ACondition.substr(at + 2);
  // A template set again replaces its own line in place, so the WHERE clause does not grow with
  // each call.
  const int index = BoundConditionLine(ACondition);
  if (index >= 0)
    FWhereSQL->Put(index, line);
  else
    FWhereSQL->Add(line);
  auto known = std::find_if(FBoundConditions.begin(), FBoundConditions.end(),
                            [&](const auto& entry) { return entry.first == ACondition; });
  if (known != FBoundConditions.end())
    known->second = param;
  else
    FBoundConditions.emplace_back(ACondition, param);
}

void TExtQuery::RemoveBoundCondition(const String& ACondition) {
  // The template stays recorded, so a later SetBoundCondition with it appends a new line. Values
  // that only the deleted line named are dropped at the next BindCallerValues.
  const int index = BoundConditionLine(ACondition);
  if (index >= 0) FWhereSQL->Delete(index);
}

void TExtQuery::BindCallerValues() {
  // Strings are bound as strings and every other value as an integer. Values whose parameter is
  // neither in the statement nor named by a condition line are removed.
  std::erase_if(FBoundValues, [this](const auto& entry) {
    const auto& [name, value] = entry;
    if (TParam* param = Params().FindParam(name)) {
      if (value.IsStr())
        param->SetAsString(value.AsString());
      else
        param->SetAsInteger(value.AsInteger());
      return false;
    }
    // Not in this statement: kept while a condition line names it (lines
    // that smNone leaves out of the statement).
    for (int i = 0; i < FWhereSQL->Count(); ++i)
      if (NamesParam(FWhereSQL->Get(i), name)) return false;
    return true;
  });
}

// ---- TExtQuery: table definition ----------------------------------------------

void TExtQuery::SetTableDef(const TTableDef* ATableDef) {
  // A null definition frees this query's copy. Without a definition, CreateSQL uses the caller's
  // statement text.
  if (ATableDef == nullptr) {
    FTableDef.reset();
    MarkSqlChanged();
    return;
  }
  if (!FTableDef)
    FTableDef = std::make_unique<TTableDef>(true);
  else
    FTableDef->Clear();
  FTableDef->SetCapacity(ATableDef->Count());
  for (const TAttribute* source : *ATableDef) {
    // The copy is held by unique_ptr until Add takes it, so a failing Assign frees it.
    auto copy = std::make_unique<TAttribute>();
    copy->Assign(*source);
    FTableDef->Add(copy.release());
  }
  FTableDef->SetTableName(ATableDef->TableName());
  MarkSqlChanged();
}

void TExtQuery::DeleteAttributes(const String& AFields) {
  if (!FTableDef) return;
  // Delimiting with ';' makes the match cover whole names and be case-sensitive. For example, with
  // "Id;Name", "Na" is not kept. Key attributes are always kept.
  const String list = ";" + AFields + ";";
  // Walking backward keeps the indexes of the items still to be checked valid after each Delete.
  for (int i = FTableDef->Count() - 1; i >= 0; --i) {
    const TAttribute* a = FTableDef->Items(i);
    if (!a->KeyField && list.find(";" + a->FieldName + ";") == String::npos) FTableDef->Delete(i);
  }
}

// Every caller in this file checks that a definition exists before calling this.
TAttribute& TExtQuery::CheckedItem(const String& F) const { return *FTableDef->GetItem(F); }

// ---- TExtQuery: typed access ----------------------------------------------------

Variant TExtQuery::GetValues(const String& F) {
  // While open, the value comes from the current row. While closed, it is the criterion stored in
  // the definition, and without a definition it is Unassigned.
  if (CurrentActive()) return ActiveDataset().FieldByName(F).Value();
  if (FTableDef) return CheckedItem(F).FieldValue;
  return Variant::Unassigned();
}

void TExtQuery::SetValues(const String& F, const Variant& V) {
  if (CurrentActive()) {
    // Writes go to the client's row. This query's own rows are read-only, and FieldByName runs
    // first so an unknown field reports that error instead.
    if (&ActiveDataset() != this) {
      ActiveDataset().FieldByName(F).SetValue(V);
      return;
    }
    FieldByName(F);
    throw Exception(Name() + ": Cannot modify a read-only dataset");
  }
  // A new value on a prepared statement is bound to it at once and needs no
  // rebuild; a change that is still waiting for one (a condition line, a
  // hint, an operator) keeps its claim.
  if (!Prepared()) FSqlChanged = true;
  if (!FTableDef) return;
  try {
    TAttribute& a = CheckedItem(F);
    a.FieldValue = V;
    if (Prepared() && Params().FindParam("0_" + F) != nullptr) {
      // An IN list has one parameter per element: a new list needs its own.
      MarkSqlChanged();
    } else if (Prepared() && Params().FindParam(F) != nullptr) {
      // A cleared criterion cannot be bound: the prepared statement would
      // still filter by the old value, so it is rebuilt without it.
      if (V.IsNull())
        MarkSqlChanged();
      else
        CreateParamSQL(F, a.DataType, V);
    }
  } catch (const std::exception&) {
    // Any failure in the lookup or the binding is reported as a missing attribute, with the value
    // that was given.
    throw Exception(Format("%s.SetValues: Attribute '%s' doesn't exist! (Value = %s)", {ClassName(), F, VarToStr(V)}));
  }
}

String TExtQuery::GetAsString(const String& F) {
  if (CurrentActive()) return ActiveDataset().FieldByName(F).AsString();
  return VarToStr(GetValues(F));
}

int TExtQuery::GetAsInteger(const String& F) {
  if (CurrentActive()) return ActiveDataset().FieldByName(F).AsInteger();
  const Variant v = GetValues(F);
  // A null or missing criterion reads as 0, and the other typed getters below follow the same
  // pattern.
  return v.IsNull() ? 0 : v.AsInteger();
}

bool TExtQuery::GetAsBoolean(const String& F) {
  if (CurrentActive()) return ActiveDataset().FieldByName(F).AsBoolean();
  const Variant v = GetValues(F);
  return v.IsNull() ? false : v.AsBoolean();
}

Currency TExtQuery::GetAsCurrency(const String& F) {
  if (CurrentActive()) return ActiveDataset().FieldByName(F).AsCurrency();
  const Variant v = GetValues(F);
  return v.IsNull() ? Currency() : v.AsCurrency();
}

double TExtQuery::GetAsFloat(const String& F) {
  if (CurrentActive()) return ActiveDataset().FieldByName(F).AsFloat();
  const Variant v = GetValues(F);
  return v.IsNull() ? 0.0 : v.AsDouble();
}

TDateTime TExtQuery::GetAsDateTime(const String& F) {
  if (CurrentActive()) return ActiveDataset().FieldByName(F).AsDateTime();
  // There is no null default here, so the variant's own date conversion decides the result for a
  // null value.
  return GetValues(F).AsDateTime();
}

TSQLTimeStamp TExtQuery::GetAsSQLTimeStamp(const String& F) {
  if (CurrentActive()) return ActiveDataset().FieldByName(F).AsSQLTimeStamp();
  return DbxDecodeDateTime(GetValues(F).AsDateTime());
}

TField* TExtQuery::GetAsBlob(const String& F) {
  if (CurrentActive()) return &ActiveDataset().FieldByName(F);
  return nullptr;
}

bool TExtQuery::GetIsNull(const String& F) {
  if (CurrentActive()) return ActiveDataset().FieldByName(F).IsNull();
  return GetValues(F).IsNull();
}

void TExtQuery::SetAsString(const String& F, const String& V) {
  // A string always becomes an equality criterion, replacing any operator set before. The other
  // typed setters keep the stored operator.
  if (!CurrentActive() && FTableDef) StoreOperator(CheckedItem(F), TOperatorInWhereSet{oiwEquals});
  SetValues(F, Variant(V));
}

void TExtQuery::SetAsCSV(const String& F, const String& V) {
  // The text is kept as one comma-separated value, which CreateWhereSQL splits into one parameter
  // per element.
  if (!CurrentActive() && FTableDef) StoreOperator(CheckedItem(F), TOperatorInWhereSet{oiwIN});
  SetValues(F, Variant(V));
}

void TExtQuery::StoreOperator(TAttribute& A, TOperatorInWhereSet V) {
  // An unchanged operator does not force a rebuild.
  if (A.FieldOperator == V) return;
  A.FieldOperator = V;
  MarkSqlChanged();
}

void TExtQuery::SetAsInteger(const String& F, int V) { SetValues(F, Variant(V)); }
void TExtQuery::SetAsBoolean(const String& F, bool V) { SetValues(F, Variant(V)); }
void TExtQuery::SetAsCurrency(const String& F, Currency V) { SetValues(F, Variant(V)); }
void TExtQuery::SetAsFloat(const String& F, double V) { SetValues(F, Variant(V)); }
void TExtQuery::SetAsDateTime(const String& F, TDateTime V) { SetValues(F, Variant::FromDateTime(V)); }
void TExtQuery::SetAsSQLTimeStamp(const String& F, const TSQLTimeStamp& V) {
  SetValues(F, Variant::FromDateTime(DbxEncodeDateTime(V)));
}

void TExtQuery::SetAsBlob(const String& F, const TField* V) {
  // Does nothing while closed or when no source field is given.
  if (!CurrentActive() || V == nullptr) return;
  if (&ActiveDataset() != this) {
    ActiveDataset().FieldByName(F).SetData(V->Data());
    return;
  }
  FieldByName(F);
  throw Exception(Name() + ": Cannot modify a read-only dataset");
}

TNullInWhere TExtQuery::GetAsNULL(const String& F) {
  // Reads niwNone while open or without a definition.
  if (CurrentActive() || !FTableDef) return niwNone;
  return CheckedItem(F).FieldNull;
}

void TExtQuery::SetAsNULL(const String& F, TNullInWhere V) {
  if (!FTableDef) return;
  // Null modes are criteria, so changing one while the dataset is open raises.
  if (CurrentActive())
    throw Exception(Format("%s.SetAsNULL (%s table, %s field does not exist.", {ClassName(), FTableDef->TableName(), F}));
  TAttribute& a = CheckedItem(F);
  if (a.FieldNull == V) return;
  a.FieldNull = V;
  MarkSqlChanged();
}

TOperatorInWhereSet TExtQuery::GetOperator(const String& F) {
  // While open, the operator reads as plain equality.
  if (CurrentActive()) return TOperatorInWhereSet{oiwEquals};
  if (!FTableDef) return TOperatorInWhereSet();
  return CheckedItem(F).FieldOperator;
}

void TExtQuery::SetOperator(const String& F, TOperatorInWhereSet V) {
  if (!FTableDef) return;
  if (CurrentActive())
    throw Exception(
        Format("%s.SetOperator (%s table, %s field does not exist.", {ClassName(), FTableDef->TableName(), F}));
  StoreOperator(CheckedItem(F), V);
}

bool TExtQuery::FieldExist(const String& AFieldName) const {
  // Checks the client's fields while the client is open, and this query's fields otherwise.
  const TDataSet& current = FClient != nullptr && FClient->Active() ? static_cast<const TDataSet&>(*FClient) : *this;
  return current.FindField(AFieldName) != nullptr;
}

int TExtQuery::GetMaxInt(const String& F) {
  TDataSet& ds = ActiveDataset();
  // Returns -1 unless the dataset is browsing. Nulls count as 0 and the result starts at 0, so for
  // example 3, null, 7 gives 7 and all-negative values give 0.
  if (ds.State() != dsBrowse) return -1;
  TField& field = ds.FieldByName(F);
  const int here = ds.RecNo();
  int result = 0;
  {
    TScrollPause pause(ds);
    for (ds.First(); !ds.Eof(); ds.Next()) {
      const int v = field.IsNull() ? 0 : field.AsInteger();
      if (v > result) result = v;
    }
    // Returns to the starting row by number while scroll events are still paused, so the walk
    // triggers no synchronisation.
    GoToRecNo(ds, here);
  }
  return result;
}

bool TExtQuery::GetDSFieldCSV(const String& AFieldName, String& ACSV) {
  TDataSet& ds = ActiveDataset();
  // Appends text such as "(a,b,c)" to ACSV, keeping what it already held. The result is false on
  // every path, and the cursor is left at Eof with scroll events active.
  if (!ds.Active() || ds.IsEmpty()) return false;
  TField& field = ds.FieldByName(AFieldName);
  ds.First();
  ACSV += "(" + field.AsString();
  ds.Next();
  while (!ds.Eof()) {
    ACSV += "," + field.AsString();
    ds.Next();
  }
  ACSV += ")";
  return false;
}

// ---- TExtQuery: opening and recovery ---------------------------------------------

bool TExtQuery::Open(TSQLTableHintSet AHintSet) {
  // The result tells whether the hints survived opening. Recovery from a lock timeout removes
  // sthRowLock, so false means the rows were read without the row lock.
  SetTableHintSet(AHintSet);
  Open();
  return FTableHintSet == AHintSet;
}

// Opens or closes through the base class directly, skipping the statement building and recovery in
// SetActive.
void TExtQuery::ActivateDataSet(bool Value) { TBaseQuery::SetActive(Value); }

// The order is: fields once, statement build, custom fields, opening, then provider flags once
// open. An opening error that RecoverFromSqlError cannot handle is raised again unchanged.
void TExtQuery::SetActive(bool Value) {
  if (FClient == nullptr) SetActiveExt(Value);
  if (Value && !Active()) {
    if (!FieldsAdded) AddFields();
    CreateSQL();
    // A new statement text closes the query on its way, which clears the flag.
    if (FClient == nullptr) SetActiveExt(Value);
    CreateCustomFields(false);
  }
  try {
    ActivateDataSet(Value);
  } catch (const Exception& e) {
    if (!RecoverFromSqlError(e, Value)) throw;
  }
  if (Active()) SetProviderFlags();
}

void TExtQuery::PrepareStatement() {
  // The statement is built before preparing, so the prepared text includes all pending changes.
  if (FSqlChanged) CreateSQL();
  TBaseQuery::PrepareStatement();
}

int TExtQuery::ClassifySqlError(const String& AMessage) {
  // Message fragments are checked in table order and the first match decides the code.
  static const struct {
    const char* Text;
    int Code;
  } kinds[] = {
      {"Lock request time out", 1222},
      {"deadlock was detected", 1205},
      {"General network error", 1200},
      {"SQL Server does not exist or access denied", 1200},
      {"Connection failure", 1200},
      {"Login failed for user", 1201},
  };
  for (const auto& kind : kinds)
    if (AMessage.find(kind.Text) != String::npos) return kind.Code;
  // An unmatched message gives -1 when the connection is dead and 0 otherwise. For example, a
  // deadlock message gives 1205, which RecoverFromSqlError does not handle.
  if (State() == nullptr) return 0;
  return State()->IsAlive() ? 0 : -1;
}

bool TExtQuery::RecoverFromSqlError(const Exception& E, bool Value) {
  if (State() == nullptr) return false;
  const int code = ClassifySqlError(E.Message());
  // A lock timeout is retried only when the row-lock hint caused it. Network failures and dead
  // connections are retried only when reconnecting is enabled, and logins, deadlocks and all other
  // errors are not retried.
  if (code == 1222) {
    if (!FTableHintSet.Contains(sthRowLock)) return false;
  } else if (code == 1200 || code == -1) {
    if (!FReconnectEnabled) return false;
  } else {
    return false;
  }
  try {
    if (code == 1222) {
      // The retry reads without UPDLOCK,ROWLOCK. Removing the hint marks a rebuild, so the
      // CreateSQL that follows takes the new hints.
      SetTableHintSet(FTableHintSet - TSQLTableHintSet{sthRowLock});
      CreateSQL();
    } else if (code == -1 || !State()->IsAlive()) {
      // Only a connection that is really lost is reconnected: a live one
      // (a network failure that the connection survived) is used again as
      // it is, so a state that refuses reconnects keeps it open.
      State()->Reconnect();
    }
    ActivateDataSet(Value);
  } catch (const Exception& retry) {
    // A second failure is raised with the assigned criteria and the recovery code, so the message
    // shows which parameters the retry used.
    throw EMirvanoException::CreateFmt(
        ClassName(), "SetActive", "(After recovery attempt)\rParams: %s\rOriginal SQL Error (code=%d): %s",
        {FTableDef ? FTableDef->GetAssignedFieldValues() : String(), code, retry.Message()});
  }
  return true;
}

void TExtQuery::SetProviderFlags() {
  if (!FTableDef || !Active()) return;
  // Every field loses its flags first. Columns that no table attribute claims stay without flags,
  // so the provider neither writes them nor uses them in its WHERE.
  for (size_t i = 0; i < FieldCount(); ++i)
    if (Fields(i).DataType() != ftDataSet) Fields(i).SetProviderFlags(TProviderFlags());
  static const String kAddressTypeNumber = "AddressTypeNumber";  // made once, not per column
  // The columns of a plain opening stand in the definition's order: each
  // attribute's field is looked for at its own position first.
  size_t position = 0;
  for (const TAttribute* a : *FTableDef) {
    const size_t at = position++;
    if (!a->Original || a->DataType == ftDataSet) continue;
    TField* field = FindFieldNear(a->FieldName, at);
    if (field == nullptr || field->DataType() == ftDataSet) continue;
    TProviderFlags flags;
    // Key columns and AddressTypeNumber identify the row. An autoincrement key is never written
    // back, and every other table column is update-only.
    if (a->KeyField || SameText(a->FieldName, kAddressTypeNumber))
      flags = a->DataType == ftAutoInc ? TProviderFlags{pfInWhere, pfInKey}
                                       : TProviderFlags{pfInUpdate, pfInWhere, pfInKey};
    else
      flags = TProviderFlags{pfInUpdate};
    field->SetProviderFlags(flags);
  }
}

TProviderFlags TExtQuery::ProviderFlags(const TField& AField) const { return AField.ProviderFlags(); }

// ---- TExtQuery: keys and reloading -------------------------------------------------

String TExtQuery::GetPrimaryKey(int AIndex) {
  String names;
  // Names from GetPrimaryKeyNames take precedence. Otherwise, with key attributes Id and Sub,
  // index 1 gives "Sub". An out-of-range index gives an empty name.
  GetPrimaryKeyNames(names);
  if (!names.empty()) {
    const TFieldNames list(names);
    return AIndex >= 0 && AIndex < list.Count() ? list.Items(AIndex)->FieldName() : String();
  }
  if (!FTableDef) return String();
  int i = 0;
  for (const TAttribute* a : *FTableDef)
    if (a->KeyField && i++ == AIndex) return a->FieldName;
  return String();
}

void TExtQuery::ReloadDataset(int AKeyValue1, int AKeyValue2, bool UseClient) {
  // Closing the client first makes it fetch again when the dataset below reopens.
  if (UseClient) Client()->Close();
  TDataSet& D = FClient != nullptr ? static_cast<TDataSet&>(*FClient) : *this;
  D.Close();
  D.Open();
  // A negative first key leaves the cursor where reopening put it. A zero first key without a
  // second key goes to the first row.
  if (!FTableDef || AKeyValue1 < 0) return;
  if (AKeyValue2 < 0 && AKeyValue1 == 0) {
    D.First();
    return;
  }
  if (&D == FClient) {
    // A second key below zero means the key has a single field.
    if (AKeyValue2 < 0)
      D.Locate(GetPrimaryKey(0), Variant(AKeyValue1));
    else
      D.Locate(GetPrimaryKey(0) + ";" + GetPrimaryKey(1), std::vector<Variant>{Variant(AKeyValue1), Variant(AKeyValue2)});
    return;
  }
  std::vector<std::pair<TField*, Variant>> keys;
  keys.emplace_back(&FieldByName(GetPrimaryKey(0)), Variant(AKeyValue1));
  if (AKeyValue2 >= 0) keys.emplace_back(&FieldByName(GetPrimaryKey(1)), Variant(AKeyValue2));
  int found = 0;
  {
    TScrollPause pause(*this);
    const int here = RecNo();
    // A linear search with scroll events paused. When no row matches, the cursor goes back to the
    // row it was on after reopening.
    for (First(); !Eof() && found == 0; Next()) {
      bool match = true;
      for (const auto& [field, value] : keys) {
        const Variant v = field->Value();
        if (v.IsNull() || !(v == value)) match = false;
      }
      if (match) found = RecNo();
    }
    GoToRecNo(*this, found != 0 ? found : here);
  }
  // The search ran without scroll events, so a found row fires AfterScroll once, which lets
  // related queries follow it.
  if (found != 0 && AfterScroll) AfterScroll(this);
}

// ---- TExtQuery: relations ------------------------------------------------------------

void TExtQuery::Scrolled() { SyncronizeAll(); }

void TExtQuery::DoAfterOpen() {
  TBaseQuery::DoAfterOpen();
  // An empty result has no row to scroll to, so related queries are synchronised here, which
  // closes them through the Eof case of Syncronize.
  if (FClient == nullptr && IsEmpty()) SyncronizeAll();
}

void TExtQuery::SetAutoSync(bool AValue) {
  // Changing the mode applies it at once to every attribute.
  FAutoSync = AValue;
  SyncronizeAll();
}

void TExtQuery::SyncronizeAll(bool) {
  if (!FTableDef) return;
  for (TAttribute* a : *FTableDef) {
    // With auto sync off, attributes are only marked stale, and Relation(AFieldName) synchronises
    // them when asked for.
    if (FAutoSync)
      Syncronize(*a);
    else
      a->Syncronized = false;
  }
}

TExtQuery* TExtQuery::Relation(const String& AFieldName, TExtQuery* ABasicTab) {
  if (!FTableDef) return nullptr;
  TAttribute& a = CheckedItem(AFieldName);
  // The first supplied query is kept, and later ones are ignored. The free notification lets
  // Notification clear the reference if the caller frees that query.
  if (a.BasicTab == nullptr && ABasicTab != nullptr) {
    // The related query shares this query's state, or its connection when there is no state.
    if (State() != nullptr)
      ABasicTab->SetState(State());
    else
      ABasicTab->SetSQLConnection(SQLConnection());
    a.BasicTab = ABasicTab;
    ABasicTab->FreeNotification(this);
  }
  Syncronize(a);
  return dynamic_cast<TExtQuery*>(a.BasicTab);
}

TExtQuery* TExtQuery::Relation(const String& AFieldName) {
  if (!FTableDef) {
    ShowMessage("Relation: TableDef not assigned!");
    return nullptr;
  }
  TAttribute& a = CheckedItem(AFieldName);
  if (a.BasicTab == nullptr) {
    // The related table is looked up in the data dictionary. The query created for it is owned by
    // this query and found among its components by the destructor.
    const TTableDef* related = MirvanoDef != nullptr ? MirvanoDef->TableByName(a.FTableName) : nullptr;
    if (related == nullptr)
      throw Exception(Format("%s.Relation: Table '%s' of relation '%s' is not in the data dictionary!",
                             {ClassName(), a.FTableName, AFieldName}));
    auto* query = new TExtQuery(this, State());
    if (State() == nullptr) query->SetSQLConnection(SQLConnection());
    query->SetTableDef(related);
    a.BasicTab = query;
    Syncronize(a);
  } else if (!a.Syncronized) {
    Syncronize(a);
  }
  return dynamic_cast<TExtQuery*>(a.BasicTab);
}

void TExtQuery::Notification(TComponent* AComponent, TOperation Operation) {
  TBaseQuery::Notification(AComponent, Operation);
  // Only removals matter, and every attribute that points at the freed component forgets it.
  if (Operation != opRemove || !FTableDef) return;
  const TObject* removed = AComponent;
  for (int i = 0; i < FTableDef->Count(); ++i) {
    TAttribute* a = FTableDef->Items(i);
    if (a->BasicTab != removed) continue;
    a->BasicTab = nullptr;
    a->Syncronized = false;
  }
}

void TExtQuery::Syncronize(TAttribute& A) {
  // Visible attributes and attributes without a related query are not synchronised.
  if (A.Visible || A.BasicTab == nullptr) return;
  auto* related = dynamic_cast<TExtQuery*>(A.BasicTab);
  if (related == nullptr) return;
  // The related rows are those of its client when it has one (its pending
  // changes are written first); the master rows those of this client.
  TDataSet* R = related;
  if (related->HasClient()) {
    if (related->Client()->ChangeCount() > 0) related->Client()->ExtApplyUpdates();
    R = related->Client();
  }
  TDataSet& M = FClient != nullptr ? static_cast<TDataSet&>(*FClient) : *this;
  // The controls of both stay still while the related rows change.
  struct TControlsPause {
    TDataSet& A;
    TDataSet& B;
    TControlsPause(TDataSet& AA, TDataSet& AB) : A(AA), B(AB) {
      A.DisableControls();
      B.DisableControls();
    }
    ~TControlsPause() {
      A.EnableControls();
      B.EnableControls();
    }
  } pause(*R, M);

  // An active master at Eof, as with an empty result, closes the related rows. FClosedBySync makes
  // the next synchronisation reopen them even though they are closed.
  if (M.Active() && M.Eof()) {
    R->Close();
    FClosedBySync = true;
    // With auto sync on, an attribute is never marked synchronised, so Relation(AFieldName)
    // synchronises again on each call.
    A.Syncronized = !FAutoSync;
    return;
  }
  bool reopen = false;
  if (R->Active()) {
    reopen = true;
    R->Close();
  } else if (FClosedBySync) {
    reopen = true;
    FClosedBySync = false;
  }

  TTableDef* target = related->TableDef();
  if (target == nullptr)
    throw Exception(Format("%s.Syncronize: The related query of '%s' has no table definition!",
                           {ClassName(), A.FieldName}));
  const TFieldNames keys(A.KeyNames);
  const TFieldNames foreignKeys(A.FKeyNames);
  for (int i = 0; i < keys.Count(); ++i) {
    const String& K = keys.Items(i)->FieldName();
    const String FK = i < foreignKeys.Count() ? foreignKeys.Items(i)->FieldName() : String();
    // With the master closed, the criterion comes from this query's own criterion for the key.
    // While open, it comes from the master's rows.
    if (!M.Active()) {
      target->Add(FK, CheckedItem(K).FieldValue);
    } else if (FSelectMode.Contains(smAllRelated)) {
      const int here = M.RecNo();
      const bool wasAutoSync = FAutoSync;
      // Auto sync is off during the walk and is restored on both paths.
      FAutoSync = false;
      try {
        TStringList values;
        {
          TScrollPause pause(M);
          TField& field = M.FieldByName(K);
          // Each master row adds an item named after the foreign key that carries the key as an
          // integer. For example, keys 4 and 9 make the related query filter "FK in (4,9)".
          for (M.First(); !M.Eof(); M.Next()) values.AddObject(FK, CarryInteger(field.AsInteger()));
          GoToRecNo(M, here);
        }
        target->Add(FK, values);
      } catch (const std::exception& e) {
        FAutoSync = wasAutoSync;
        throw Exception(Format("%s.Syncronize: Field definition not defined correctly!\r\r%s", {ClassName(), String(e.what())}));
      }
      FAutoSync = wasAutoSync;
    } else {
      const Variant v = M.FieldByName(K).Value();
      TSelectModeSet mode = related->SelectMode();
      if (!v.IsNull()) {
        // A null master key switches the related query to smNone, so it returns no rows instead of
        // filtering by a stale value.
        mode.Exclude(smNone);
        related->SetSelectMode(mode);
        target->Add(FK, v);
      } else {
        mode.Include(smNone);
        related->SetSelectMode(mode);
      }
    }
  }
  // The related statement follows its new criteria.
  related->MarkSqlChanged();
  // The related rows reopen only if they were open before or were closed by an earlier Eof
  // synchronisation.
  if (reopen) R->Open();
  A.Syncronized = !FAutoSync;
}

// ---- stored procedures and plain queries ------------------------------------

namespace {

// Whether a stored procedure's parameter holds a secret: a password ("PWD",
// "PASSWD", "...Password...") or card data.
bool IsSecretParamName(const String& AName) {
  // The name is compared in lower case and without a leading '@'. For example, "@CardNo" becomes
  // "cardno" and counts as secret.
  String name = LowerCase(Trim(AName));
  if (!name.empty() && name[0] == '@') name.erase(0, 1);
  return IsSecretName(name) || name.find("pwd") != String::npos || name.find("passwd") != String::npos ||
         name.find("card") != String::npos;
}

// Replaces every occurrence of AValue in AText by "***".
void MaskValue(String& AText, const String& AValue) {
  // Moving past the inserted "***" keeps a value that occurs inside "***" from being found again.
  // For example, "a=pw;b=pw" with "pw" gives "a=***;b=***".
  if (AValue.empty()) return;
  size_t at = 0;
  while ((at = AText.find(AValue, at)) != String::npos) {
    AText.replace(at, AValue.size(), "***");
    at += 3;
  }
}

}  // namespace

TExtStoredProc::TExtStoredProc(TComponent* AOwner) : TSQLStoredProc(AOwner) {
  // Reconnecting stays off while the default state is attached, so a failing connection is not
  // reconnected during construction.
  FReconnectEnabled = false;
  SetState(TXState::GetDefaultState());
  SetSchemaName("dbo");
  FDbProcess = nullptr;
  FTraceEnabled = false;
  FExecuteStart = 0;
  FExecuteEnd = 0;
  FReconnectEnabled = true;
}

TExtStoredProc::TExtStoredProc(TComponent* AOwner, const String& AProcedureName, TXState* AState, bool Prepare)
    : TExtStoredProc(AOwner) {
  // An explicit state replaces the default one. Preparing comes after the name is set, so it
  // applies to that procedure.
  if (AState != nullptr) SetState(AState);
  SetStoredProcName(AProcedureName);
  SetPrepared(Prepare);
}

TExtStoredProc::~TExtStoredProc() = default;

void TExtStoredProc::SetState(TXState* Value) {
  if (Value == nullptr) {
    // A null state detaches both the state and the connection.
    FState = nullptr;
    SetSQLConnection(nullptr);
    return;
  }
  const bool reprepare = Prepared();
  // A prepared procedure is unprepared before the connection changes and prepared again on the new
  // one.
  if (reprepare) SetPrepared(false);
  try {
    SetSQLConnection(Value->GetSQLConnection());
  } catch (const Exception&) {
    // A failed connection is reconnected only when reconnecting is enabled and the state's
    // connection is dead.
    if (FReconnectEnabled && !Value->IsAlive()) {
      Value->Reconnect();
      SetSQLConnection(Value->GetSQLConnection());
    }
    // Otherwise dropped: the component keeps the connection it had.
  }
  FState = Value;
  // Metadata is fetched only when the state is writeable.
  GetMetadata = Value->Writeable();
  if (reprepare) SetPrepared(true);
}

String TExtStoredProc::MaskSecretValues(const String& AText) {
  // General password patterns are masked first, then the values of every non-null parameter whose
  // name counts as secret.
  String text = MaskPasswords(AText);
  try {
    TParams& params = Params();
    for (size_t i = 0; i < params.Count(); ++i)
      if (IsSecretParamName(params[i].Name()) && !params[i].IsNull()) MaskValue(text, params[i].AsString());
  } catch (const std::exception&) {
    // Without its parameters the procedure has no values to hide.
  }
  return text;
}

void TExtStoredProc::TraceParams(bool AOutput) {
  TParams& params = Params();
  for (size_t i = 0; i < params.Count(); ++i) {
    const TParam& param = params[i];
    const TDbxParamDirection direction = ParamDirection(param.Name());
    // The input pass logs input parameters and the output pass logs output parameters.
    // Input-output parameters appear in both.
    const bool wanted = direction == TDbxParamDirection::InputOutput ||
                        direction == (AOutput ? TDbxParamDirection::Output : TDbxParamDirection::Input);
    if (!wanted) continue;
    const TVarRec value =
        IsSecretParamName(param.Name()) ? TVarRec(String("***")) : TVarRec(DbxValueToVariant(param.Value()));
    LogMethodParams(LogSink, letDebug, ClassName() + ".ExecProc", AOutput ? "Output param" : "Input param",
                    "Parameter;Value", {param.Name(), value}, ppsBasic);
  }
}

int TExtStoredProc::RunWithRecovery() {
  try {
    return TSQLStoredProc::ExecProc();
  } catch (const Exception& e) {
    // A retry needs a state, enabled reconnecting and a dead connection. Any other failure is
    // raised again unchanged.
    if (FState == nullptr || !FReconnectEnabled || FState->IsAlive()) throw;
    // Inside a transaction the earlier work of that transaction is lost with the connection, so
    // the state is reconnected but the call is not repeated.
    if (FState->InTransaction()) {
      FState->Reconnect();
      throw EBrokenConnectionException(ClassName(), "ExecProc", "Broken connection (Command failed)\r" + e.Message());
    }
    FState->Reconnect();
    // A single retry, and a second failure propagates.
    return TSQLStoredProc::ExecProc();
  }
}

int TExtStoredProc::ExecProc() {
  // While a trace runs, the trace query belongs to the tracing thread.
  if (!FTracing && FDbProcess != nullptr && FDbProcess->Active()) FDbProcess->Close();
  try {
    if (LogSink != nullptr && FTraceEnabled) TraceParams(false);
    FExecuteStart = Now();
    const int result = RunWithRecovery();
    FExecuteEnd = Now();
    if (LogSink != nullptr && FTraceEnabled) TraceParams(true);
    return result;
  } catch (const std::exception& e) {
    // Secret values are masked before the message is logged or raised again.
    const String message = MaskSecretValues(e.what());
    if (LogSink != nullptr) {
      // Without a state there is no transaction to count: -1.
      const int tranCount = FState != nullptr ? FState->TransactionCount() : -1;
      LogMethodParams(LogSink, letError, ClassName() + ".ExecProc", "Error Calling SP", "ProcName;TranCount;E",
                      {StoredProcName(), tranCount, message}, ppsBasic2);
    }
    throw Exception(ClassName() + ".ExecProc Exception: " + message + "\rLast SQL:");
  }
}

int TExtStoredProc::TraceProcessInfo(TExtStoredProc* /*AExtStoredProc*/, bool LockRequestTimeOut) {
  // Tracing only runs when enabled. The process query is created lazily, and 0 is returned when a
  // trace is already running.
  if (!FTraceEnabled) return 0;
  if (FDbProcess == nullptr)
    FDbProcess = new TDbProcess(this, FState);
  else if (FDbProcess->Active())
    return 0;
  int status = 0;
  if (FState != nullptr) status = FDbProcess->GetErrorStatus(FState);
  // A reported lock timeout forces the trace, whatever status the process query reported.
  if (LockRequestTimeOut) status = 1222;
  if (status != 1222) return status;

  // The procedure runs on its own thread and connection; the trace must not
  // share either, so it reads the server's process list on a state of its own.
  // The trace query leaves the procedure's connection before the thread
  // starts to use it.
  TXState* traceState = TXState::Get("TExtStoredProc.TraceProcessInfo");
  std::exception_ptr failure;
  try {
    FDbProcess->SetState(traceState);
  } catch (...) {
    TXState::Drop(traceState, false);
    throw;
  }
  // While the flag is set, the ExecProc running on the thread leaves the process query open.
  FTracing = true;
  {
    // The thread runs this procedure while this thread reads the server's process information.
    // WaitFor joins it before the flag is cleared.
    TESPThread thread(this, false);
    try {
      FDbProcess->TraceProcessInfo(FDbProcess->SPId());
    } catch (...) {
      failure = std::current_exception();
    }
    thread.WaitFor();
  }
  FTracing = false;
  try {
    TXState::Drop(traceState, false);
  } catch (...) {
    // The first failure is kept: a trace error outranks an error from dropping the state.
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  return status;
}

// ---- TESPThread ----

TESPThread::TESPThread(TExtStoredProc* AExtStoredProc, bool ADirect)
    : FExtStoredProc(AExtStoredProc), FDirect(ADirect) {
  // Starts in the constructor, after both members are set. The joined thread must end before this
  // object is destroyed.
  FThread = std::thread([this] { Execute(); });
}

// Joins in the destructor, so the object cannot be freed while Execute still runs.
TESPThread::~TESPThread() { WaitFor(); }

void TESPThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TESPThread::Execute() {
  try {
    // Exceptions end here, because one escaping a std::thread function calls std::terminate.
    FExtStoredProc->ExecProc();
  } catch (...) {
    // The thread ends quietly.
  }
}

// ---- TExtSQLQuery ----

void TExtSQLQuery::SetActive(bool Value) {
  // The error is raised again in every case. A reconnect only prepares the state for the caller's
  // next attempt, and lock errors and the "ReadOnlyState" state never trigger one.
  try {
    TBaseQuery::SetActive(Value);
  } catch (const Exception& e) {
    TXState* state = State();
    // Only a connection that is really lost is reconnected: reconnecting a
    // live one would drop its transaction and session settings for nothing.
    if (e.Message().find("Lock request") == String::npos && state != nullptr &&
        state->GetTitle() != "ReadOnlyState" && !state->IsAlive())
      state->Reconnect();
    throw;
  }
}

}  // namespace mirvano
