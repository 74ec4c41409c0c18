/*
 * Turns ":name" parameters into "?" marks and keeps their values by name, then runs statements for
 * read-only buffered datasets. SQLChanged reparses the text and rebuilds the TParams list, and
 * EngineParams gathers values in "?" order. Run then executes them on a prepared statement or
 * directly on the connection's engine. TDbxDataSet tracks its connection, lets go of it when the
 * connection closes or is destroyed, and serves provider calls through that connection's
 * transactions and Execute.
 */
#include "platform/dbx/SqlQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dbx/SqlConnection.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {

// Any byte at or above 0x80 counts, so names may hold non-ASCII characters that take several
// bytes.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

TDbxParsedSQL DbxParseSQLParams(const std::string& sql) {
  TDbxParsedSQL out;
  std::string& text = out.PositionalSQL;
  text.reserve(sql.size());
  size_t i = 0;
  const size_t n = sql.size();
  // Copies through the closing text, or to the end of the statement when it never appears, so
  // nothing inside becomes a parameter.
  auto copyUntil = [&](const std::string& closing) {
    const size_t end = sql.find(closing, i);
    const size_t stop = end == std::string::npos ? n : end + closing.size();
    text.append(sql, i, stop - i);
    i = stop;
  };
  // Example: "WHERE a = :id OR b = :id AND c = 'x:y' AND d::e" gives Occurrences {"id", "id"} and
  // "WHERE a = ? OR b = ? AND c = 'x:y' AND d:e".
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // Quoted text; a doubled quote stays inside.
      size_t j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // An unclosed quote runs to the end of the text.
      const size_t stop = j < n ? j + 1 : n;
      text.append(sql, i, stop - i);
      i = stop;
    } else if (c == '[') {
      copyUntil("]");
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      copyUntil("\n");
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      copyUntil("*/");
    } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
      text += ':';
      i += 2;
    } else if (c == ':' && i + 1 < n && IsNameChar(sql[i + 1]) && (i == 0 || !IsNameChar(sql[i - 1]))) {
      size_t j = i + 1;
      while (j < n && IsNameChar(sql[j])) ++j;
      out.Occurrences.push_back(sql.substr(i + 1, j - i - 1));
      text += '?';
      i = j;
    } else {
      text += c;
      ++i;
    }
  }
  return out;
}

// ---- TParam / TParams ----

void TParam::SetValue(const TDbxValue& value, TFieldType type) {
  FValue = value;
  FDataType = type;
  FBound = true;
}

// Clear counts as giving a value: the parameter stays bound, now Null.
void TParam::Clear() {
  FValue = TDbxValue::Null();
  FBound = true;
}

TParam* TParams::FindParam(const std::string& name) const {
  for (const auto& p : FItems)
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam& TParams::ParamByName(const std::string& name) const {
  TParam* p = FindParam(name);
  if (p == nullptr) throw TDbxError("Parameter '" + name + "' not found");
  return *p;
}

// Example: old {"id" bound to 5, "name"} with names {"ID", "ID", "x"} gives {"id" still 5, keeping
// its old spelling, "x" unbound}; "name" is dropped.
void TParams::Rebuild(const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<TParam>> items;
  for (const std::string& name : names) {
    bool seen = false;
    for (const auto& p : items)
      if (SameText(p->Name(), name)) seen = true;
    if (seen) continue;
    // Moved entries leave null pointers in FItems, which the check skips.
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p && SameText(p->Name(), name); });
    if (it != FItems.end())
      items.push_back(std::move(*it));
    else
      items.push_back(std::make_unique<TParam>(name));
  }
  FItems = std::move(items);
}

// No duplicate check: a second Add of a name adds a second parameter, and FindParam finds only the
// first.
TParam& TParams::Add(const std::string& name) {
  FItems.push_back(std::make_unique<TParam>(name));
  return *FItems.back();
}

// ---- TDbxDataSet ----

TDbxDataSet::TDbxDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TDbxDataSet::~TDbxDataSet() {
  if (FConnection) FConnection->DetachDataSet(this);
}

void TDbxDataSet::SetSQLConnection(TSQLConnection* connection) {
  if (connection == FConnection) return;
  // The dataset is closed and unprepared while still bound to the old connection; a transaction
  // begun there is forgotten, not ended.
  Close();
  Unprepare();
  if (FConnection) FConnection->DetachDataSet(this);
  FConnection = connection;
  FTransaction = nullptr;
  if (FConnection) FConnection->AttachDataSet(this);
}

void TDbxDataSet::InternalOpen() {
  TDbxResult result = OpenResult();
  // A statement without a result set cannot open the dataset.
  if (!result.HasResultSet) throw TDbxError("Cursor not returned from Query");
  FieldDefs().Clear();
  for (const TDbxColumn& column : result.Columns) {
    TFieldDef& def = FieldDefs().Add(column.Name, column.DataType, column.Size);
    def.Precision = column.Precision;
    def.Scale = column.Scale;
  }
  LoadRows(std::move(result.Rows));
}

// Keeps the binding, unlike ConnectionDestroyed, so the dataset can open again once the connection
// reopens.
void TDbxDataSet::ConnectionClosing() {
  if (Active()) CloseCursor();
  Unprepare();
  FTransaction = nullptr;
}

void TDbxDataSet::ConnectionDestroyed(TSQLConnection* connection) {
  if (connection != FConnection) return;
  if (Active()) CloseCursor();
  Unprepare();
  FConnection = nullptr;
  FTransaction = nullptr;
}

TSQLConnection& TDbxDataSet::CheckConnection() const {
  if (FConnection == nullptr) throw TDbxError("Missing SQLConnection property");
  return *FConnection;
}

void TDbxDataSet::RethrowMasked(const TDbxError& e) const {
  // Without a connection there are no parameters to mask, so the error goes out unchanged.
  if (FConnection == nullptr) throw e;
  throw TDbxError(DbxMaskSecrets(e.what(), FConnection->DriverParams()), e.SQLState(), e.NativeError());
}

bool TDbxDataSet::PSInTransaction() { return CheckConnection().InTransaction(); }

void TDbxDataSet::PSStartTransaction() {
  TSQLConnection& connection = CheckConnection();
  try {
    FTransaction = connection.BeginTransaction(TDbxIsolation::ReadCommitted);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
}

void TDbxDataSet::PSEndTransaction(bool ACommit) {
  TSQLConnection& connection = CheckConnection();
  // Only a transaction this dataset began is ended; CheckConnection still fails first when
  // unbound.
  if (FTransaction == nullptr) return;
  try {
    if (ACommit)
      connection.CommitFreeAndNil(FTransaction);
    else
      connection.RollbackFreeAndNil(FTransaction);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
}

int64_t TDbxDataSet::PSExecuteStatement(const String& ASQL, const std::vector<TPSParam>& AParams) {
  const TDbxParsedSQL parsed = DbxParseSQLParams(ASQL);
  std::vector<TDbxValue> values;
  for (const std::string& name : parsed.Occurrences) {
    // Names match without regard to case; a name that occurs twice takes the same value twice.
    const auto it = std::find_if(AParams.begin(), AParams.end(), [&](const TPSParam& p) { return SameText(p.Name, name); });
    if (it == AParams.end()) throw TDbxError("No value for parameter '" + name + "'");
    values.push_back(it->Value);
  }
  return CheckConnection().Execute(parsed.PositionalSQL, values);
}

// ---- TSQLQuery ----

TSQLQuery::TSQLQuery(TComponent* AOwner) : TDbxDataSet(AOwner) {
  // Every change of the text reparses the parameters through SQLChanged.
  FSQL.OnChange = [this](TObject*) { SQLChanged(); };
}

TSQLQuery::~TSQLQuery() {
  // The cursor and the prepared statement go before the base destructor detaches from the
  // connection.
  if (Active()) CloseCursor();
  FStatement.reset();
}

void TSQLQuery::SQLChanged() {
  Close();
  // The prepared statement was made from the old text, so it is dropped before reparsing.
  FStatement.reset();
  FParsed = DbxParseSQLParams(FSQL.Text());
  FParams.Rebuild(FParsed.Occurrences);
}

void TSQLQuery::SetPrepared(bool value) {
  if (value == Prepared()) return;
  if (!value) {
    Close();
    FStatement.reset();
    return;
  }
  PrepareStatement();
}

void TSQLQuery::PrepareStatement() {
  TSQLConnection& connection = CheckConnection();
  try {
    // Prepares the "?" text; on a closed connection Engine() fails and that error is masked too.
    FStatement = connection.Engine().Prepare(FParsed.PositionalSQL);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
}

void TSQLQuery::Unprepare() { FStatement.reset(); }

std::vector<TDbxValue> TSQLQuery::EngineParams() const {
  std::vector<TDbxValue> values;
  values.reserve(FParsed.Occurrences.size());
  // One value per occurrence, so a repeated name sends its value once for each "?".
  for (const std::string& name : FParsed.Occurrences) {
    const TParam& p = FParams.ParamByName(name);
    if (!p.Bound()) throw TDbxError("No value for parameter '" + p.Name() + "'");
    values.push_back(p.Value());
  }
  return values;
}

TDbxResult TSQLQuery::Run() {
  TSQLConnection& connection = CheckConnection();
  // Values are gathered outside the try, so a missing or unbound parameter fails without masking.
  const std::vector<TDbxValue> values = EngineParams();
  try {
    // A prepared statement is used when there is one; otherwise the text runs directly on the
    // engine.
    if (FStatement) return FStatement->Execute(values);
    return connection.Engine().ExecuteDirect(FParsed.PositionalSQL, values);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
}

TDbxResult TSQLQuery::OpenResult() { return Run(); }

int64_t TSQLQuery::ExecSQL(bool) {
  // An open dataset is closed before the statement runs.
  Close();
  return Run().RowsAffected;
}

}  // namespace mirvano
