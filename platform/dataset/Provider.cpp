#include "platform/dataset/Provider.h"

#include "platform/dataset/ProviderSupport.h"

namespace mirvano {

namespace {

// A connection that failed is not the row's fault (SQLSTATE class 08).
bool IsConnectionFailure(const std::exception& E) {
  const auto* dbx = dynamic_cast<const TDbxError*>(&E);
  return dbx != nullptr && dbx->SQLState().rfind("08", 0) == 0;
}

bool IsLongType(TFieldType t) {
  return t == ftBlob || t == ftMemo || t == ftGraphic || t == ftFmtMemo || t == ftWideMemo || t == ftTypedBinary;
}

}  // namespace

// ---- TDeltaRow ----

TDbxValue TDeltaRow::NewData(size_t AColumn) const {
  const int no = Columns->at(AColumn).FieldNo;
  const auto& values = Record->Values;
  return no >= 0 && static_cast<size_t>(no) < values.size() ? values[static_cast<size_t>(no)] : TDbxValue();
}

TDbxValue TDeltaRow::OldData(size_t AColumn) const {
  const int no = Columns->at(AColumn).FieldNo;
  const auto& values = Record->Status == usUnmodified ? Record->Values : Record->Original;
  return no >= 0 && static_cast<size_t>(no) < values.size() ? values[static_cast<size_t>(no)] : TDbxValue();
}

size_t TDeltaRow::ColumnIndex(const String& AName) const {
  for (size_t i = 0; i < Columns->size(); ++i)
    if (SameText((*Columns)[i].Name, AName)) return i;
  DatabaseError("Field '" + AName + "' not found");
}

void TDeltaRow::SetAppliedValue(const String& AName, const Variant& AValue) {
  const TDeltaColumn& column = Columns->at(ColumnIndex(AName));
  FApplied.emplace_back(column.FieldNo, VariantToDbxValue(AValue, column.DataType));
}

// ---- TDataSetProvider ----

TDataSetProvider::~TDataSetProvider() { SetDataSet(nullptr); }

void TDataSetProvider::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == FDataSet) return;
  if (FDataSet != nullptr) FDataSet->RemoveFreeNotification(this);
  FDataSet = ADataSet;
  FFetchedFlags.clear();
  if (FDataSet != nullptr) FDataSet->FreeNotification(this);
}

void TDataSetProvider::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation == opRemove && AComponent == FDataSet) {
    FDataSet = nullptr;
    FFetchedFlags.clear();
  }
}

void TDataSetProvider::GetData(TFieldDefs& AFieldDefs, std::vector<TRecordPtr>& ARows) {
  if (FDataSet == nullptr) DatabaseError("Provider has no dataset");
  TDataSet& source = *FDataSet;
  const bool opened = !source.Active();
  if (opened) source.Open();
  try {
    std::vector<const TField*> fields;
    AFieldDefs.Clear();
    FFetchedFlags.clear();
    for (size_t i = 0; i < source.FieldCount(); ++i) {
      const TField& f = source.Fields(i);
      if (f.FieldKind() != fkData || f.FieldNo() < 0) continue;
      fields.push_back(&f);
      TFieldDef& def = AFieldDefs.Add(f.FieldName(), f.DataType(), f.Size(), f.Required());
      const TFieldDef* sourceDef = source.FieldDefs().Find(f.FieldName());
      if (sourceDef != nullptr) {
        def.Precision = sourceDef->Precision;
        def.Scale = sourceDef->Scale;
      }
      FFetchedFlags.emplace_back(f.FieldName(), f.ProviderFlags());
    }
    ARows.clear();
    source.SyncView();
    // A source opened here is closed again below and its rows are seen by no
    // other dataset: when the fields are its columns in order, each
    // unchanged row is handed over whole instead of being copied value by
    // value (the source lets go of it when it closes).
    bool wholeRows = opened && source.FStore.use_count() == 1;
    for (size_t i = 0; i < fields.size() && wholeRows; ++i) wholeRows = fields[i]->FieldNo() == static_cast<int>(i);
    ARows.reserve(source.FView.size());
    for (const TRecordPtr& row : source.FView) {
      if (wholeRows && row->Values.size() == fields.size() && row->Status == usUnmodified && row->Original.empty() &&
          row->ChangeOrder == 0) {
        ARows.push_back(row);
        continue;
      }
      auto copy = std::make_shared<TRecordData>();
      copy->Values.reserve(fields.size());
      for (const TField* f : fields) copy->Values.push_back(source.RowValue(*row, *f));
      ARows.push_back(std::move(copy));
    }
  } catch (...) {
    if (opened) source.Close();
    throw;
  }
  if (opened) source.Close();
}

TProviderFlags TDataSetProvider::FlagsOf(const TDeltaColumn& AColumn) const {
  for (const auto& [name, flags] : FFetchedFlags)
    if (SameText(name, AColumn.Name)) return flags;
  return AColumn.Flags;
}

TResolveResult TDataSetProvider::Resolve(std::vector<TDeltaRow>& ADelta, int AMaxErrors) {
  if (ReadOnly()) DatabaseError(Name().empty() ? "Provider is read-only" : Name() + ": Provider is read-only");
  TResolveResult result;
  if (ADelta.empty()) return result;
  auto* support = FDataSet == nullptr ? nullptr : dynamic_cast<IProviderSupport*>(FDataSet);
  if (support == nullptr) DatabaseError("Provider has no dataset that can write changes");
  String table;
  if (OnGetTableName) OnGetTableName(this, FDataSet, table);
  if (table.empty()) DatabaseError("Unable to resolve the table name of the changes");

  const bool own = !support->PSInTransaction();
  if (own) support->PSStartTransaction();
  try {
    for (size_t r = 0; r < ADelta.size(); ++r) {
      TDeltaRow& row = ADelta[r];
      const auto& columns = *row.Columns;
      std::vector<TPSParam> params;
      String sql;
      bool skip = false;
      auto changed = [&](size_t c) {
        const TDbxValue n = row.NewData(c), o = row.OldData(c);
        return n.IsNull() != o.IsNull() || (!n.IsNull() && !(n == o) && CompareDbxValues(n, o) != 0);
      };
      auto where = [&]() {
        String text;
        for (size_t c = 0; c < columns.size(); ++c) {
          const TProviderFlags flags = FlagsOf(columns[c]);
          bool use = false;
          switch (UpdateMode) {
            case upWhereKeyOnly: use = flags.Contains(pfInKey); break;
            case upWhereChanged: use = flags.Contains(pfInKey) || (flags.Contains(pfInWhere) && changed(c)); break;
            default: use = flags.Contains(pfInWhere); break;
          }
          if (!use || IsLongType(columns[c].DataType)) continue;
          if (!text.empty()) text += " AND ";
          const TDbxValue old = row.OldData(c);
          if (old.IsNull()) {
            text += columns[c].Name + " IS NULL";
          } else {
            text += columns[c].Name + "=:OLD_" + columns[c].Name;
            params.push_back({"OLD_" + columns[c].Name, columns[c].DataType, old});
          }
        }
        if (text.empty()) DatabaseError("No key columns to find the rows of " + table);
        return " WHERE " + text;
      };
      auto writable = [&](size_t c) {
        return FlagsOf(columns[c]).Contains(pfInUpdate) && columns[c].DataType != ftAutoInc;
      };
      if (row.Kind == ukInsert) {
        String names, values;
        for (size_t c = 0; c < columns.size(); ++c) {
          if (!writable(c) || row.NewData(c).IsNull()) continue;
          names += (names.empty() ? "" : ",") + columns[c].Name;
          values += (values.empty() ? ":" : ",:") + columns[c].Name;
          params.push_back({columns[c].Name, columns[c].DataType, row.NewData(c)});
        }
        sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
      } else if (row.Kind == ukModify) {
        String set;
        for (size_t c = 0; c < columns.size(); ++c) {
          if (!writable(c) || !changed(c)) continue;
          set += (set.empty() ? "" : ",") + columns[c].Name + "=:" + columns[c].Name;
          params.push_back({columns[c].Name, columns[c].DataType, row.NewData(c)});
        }
        skip = set.empty();
        if (!skip) sql = "UPDATE " + table + " SET " + set + where();
      } else {
        sql = "DELETE FROM " + table + where();
      }
      String failure;
      if (!skip) {
        try {
          if (support->PSExecuteStatement(sql, params) == 0) failure = "Record not found or changed by another user";
        } catch (const std::exception& e) {
          if (IsConnectionFailure(e)) throw;
          failure = e.what();
        }
      }
      if (failure.empty()) {
        if (AfterUpdateRecord) AfterUpdateRecord(this, row);
        continue;
      }
      result.Errors.push_back({r, failure});
      if (AMaxErrors >= 0 && static_cast<int>(result.Errors.size()) > AMaxErrors) break;
    }
  } catch (...) {
    if (own) {
      try {
        support->PSEndTransaction(false);
      } catch (...) {
        // The failure that ended the resolve is the one to report.
      }
    }
    throw;
  }
  if (own) {
    result.RolledBack = !result.Errors.empty();
    try {
      support->PSEndTransaction(result.Errors.empty());
    } catch (...) {
      // A commit that failed leaves nothing written.
      try {
        support->PSEndTransaction(false);
      } catch (...) {
      }
      throw;
    }
  }
  return result;
}

}  // namespace mirvano
