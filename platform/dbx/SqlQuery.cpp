#include "platform/dbx/SqlQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dbx/SqlConnection.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {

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
  auto copyUntil = [&](const std::string& closing) {
    const size_t end = sql.find(closing, i);
    const size_t stop = end == std::string::npos ? n : end + closing.size();
    text.append(sql, i, stop - i);
    i = stop;
  };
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

void TParams::Rebuild(const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<TParam>> items;
  for (const std::string& name : names) {
    bool seen = false;
    for (const auto& p : items)
      if (SameText(p->Name(), name)) seen = true;
    if (seen) continue;
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p && SameText(p->Name(), name); });
    if (it != FItems.end())
      items.push_back(std::move(*it));
    else
      items.push_back(std::make_unique<TParam>(name));
  }
  FItems = std::move(items);
}

TParam& TParams::Add(const std::string& name) {
  FItems.push_back(std::make_unique<TParam>(name));
  return *FItems.back();
}

// ---- TField ----

const TDbxValue& TField::Value() const { return FDataSet->CurrentValue(FIndex); }

int32_t TField::AsInteger() const {
  const int64_t v = Value().AsInt();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw TDbxError("Value " + std::to_string(v) + " of field '" + FieldName() + "' is out of the integer range");
  return static_cast<int32_t>(v);
}

int64_t TField::AsCurrencyRaw() const {
  const TDbxValue& v = Value();
  if (v.IsNull()) return 0;
  int64_t raw = 0;
  std::string text;
  if (v.Kind() == TDbxKind::Float) {
    // A binary float is brought to four decimals once, here.
    const double scaled = std::round(v.AsFloat() * 10000.0);
    if (!(std::fabs(scaled) < 9.2e18)) throw TDbxError("Value of field '" + FieldName() + "' is out of the currency range");
    return static_cast<int64_t>(scaled);
  }
  text = v.AsDecimalText();
  if (!DbxTextToRawCurrency(text, raw))
    throw TDbxError("Value '" + text + "' of field '" + FieldName() + "' is out of the currency range");
  return raw;
}

// ---- TDbxDataSet ----

TDbxDataSet::TDbxDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDbxDataSet::~TDbxDataSet() {
  if (FConnection) FConnection->DetachDataSet(this);
}

void TDbxDataSet::SetSQLConnection(TSQLConnection* connection) {
  if (connection == FConnection) return;
  Close();
  Unprepare();
  if (FConnection) FConnection->DetachDataSet(this);
  FConnection = connection;
  if (FConnection) FConnection->AttachDataSet(this);
}

void TDbxDataSet::SetActive(bool value) {
  if (value)
    OpenCursor();
  else
    CloseCursor();
}

void TDbxDataSet::OpenCursor() {
  if (FActive) return;
  TDbxResult result = OpenResult();
  if (!result.HasResultSet) throw TDbxError("Cursor not returned from Query");
  FResult = std::move(result);
  FFields.clear();
  for (size_t i = 0; i < FResult.Columns.size(); ++i)
    FFields.push_back(std::make_unique<TField>(this, i, FResult.Columns[i]));
  FActive = true;
  First();
}

void TDbxDataSet::CloseCursor() {
  if (!FActive) return;
  FActive = false;
  FFields.clear();
  FResult = TDbxResult();
  FRow = 0;
  FEof = FBof = true;
}

void TDbxDataSet::First() {
  FRow = 0;
  FBof = true;
  FEof = FResult.Rows.empty();
  if (AfterScroll) AfterScroll(this);
}

void TDbxDataSet::Next() {
  if (FEof) return;
  FBof = false;
  if (FRow + 1 < FResult.Rows.size())
    ++FRow;
  else
    FEof = true;
  if (AfterScroll) AfterScroll(this);
}

void TDbxDataSet::Prior() {
  if (FBof) return;
  FEof = false;
  if (FRow > 0)
    --FRow;
  else
    FBof = true;
  if (FResult.Rows.empty()) FEof = true;
  if (AfterScroll) AfterScroll(this);
}

void TDbxDataSet::Last() {
  FRow = FResult.Rows.empty() ? 0 : FResult.Rows.size() - 1;
  FEof = true;
  FBof = FResult.Rows.empty();
  if (AfterScroll) AfterScroll(this);
}

TField* TDbxDataSet::FindField(const std::string& name) const {
  for (const auto& f : FFields)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TDbxDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (f == nullptr) throw TDbxError("Field '" + name + "' not found");
  return *f;
}

const TDbxValue& TDbxDataSet::CurrentValue(size_t column) const {
  static const TDbxValue null;
  if (!FActive || FResult.Rows.empty()) return null;
  const auto& row = FResult.Rows[FRow];
  return column < row.size() ? row[column] : null;
}

void TDbxDataSet::ConnectionClosing() {
  CloseCursor();
  Unprepare();
}

void TDbxDataSet::ConnectionDestroyed(TSQLConnection* connection) {
  if (connection != FConnection) return;
  CloseCursor();
  Unprepare();
  FConnection = nullptr;
}

TSQLConnection& TDbxDataSet::CheckConnection() const {
  if (FConnection == nullptr) throw TDbxError("Missing SQLConnection property");
  return *FConnection;
}

void TDbxDataSet::RethrowMasked(const TDbxError& e) const {
  if (FConnection == nullptr) throw e;
  throw TDbxError(DbxMaskSecrets(e.what(), FConnection->DriverParams()), e.SQLState(), e.NativeError());
}

// ---- TSQLQuery ----

TSQLQuery::TSQLQuery(TComponent* AOwner) : TDbxDataSet(AOwner) {
  FSQL.OnChange = [this](TObject*) { SQLChanged(); };
}

TSQLQuery::~TSQLQuery() {
  Close();
  FStatement.reset();
}

void TSQLQuery::SQLChanged() {
  Close();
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
    FStatement = connection.Engine().Prepare(FParsed.PositionalSQL);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
}

void TSQLQuery::Unprepare() { FStatement.reset(); }

std::vector<TDbxValue> TSQLQuery::EngineParams() const {
  std::vector<TDbxValue> values;
  values.reserve(FParsed.Occurrences.size());
  for (const std::string& name : FParsed.Occurrences) {
    const TParam& p = FParams.ParamByName(name);
    if (!p.Bound()) throw TDbxError("No value for parameter '" + p.Name() + "'");
    values.push_back(p.Value());
  }
  return values;
}

TDbxResult TSQLQuery::Run() {
  TSQLConnection& connection = CheckConnection();
  const std::vector<TDbxValue> values = EngineParams();
  try {
    if (FStatement) return FStatement->Execute(values);
    return connection.Engine().ExecuteDirect(FParsed.PositionalSQL, values);
  } catch (const TDbxError& e) {
    RethrowMasked(e);
  }
}

TDbxResult TSQLQuery::OpenResult() { return Run(); }

int64_t TSQLQuery::ExecSQL(bool) {
  Close();
  return Run().RowsAffected;
}

}  // namespace mirvano
