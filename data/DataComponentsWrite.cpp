// The extended query's write statements: INSERT, UPDATE and DELETE of one
// closed query built from its attributes, and the row operations of an open
// one.
#include "data/DataComponents.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/Format.h"

namespace mirvano {

namespace {

bool IsReadOnlyState(TXState* AState) { return AState != nullptr && AState->GetTitle() == "ReadOnlyState"; }

// The SET parameter of a column that is also a criterion of the UPDATE. It
// begins with a digit, which no column name does, and differs from the
// element names of an IN list ("0_F", "1_F", ...).
String SetParamName(const String& F) { return "0new_" + F; }

}  // namespace

void TExtQuery::ForgetGeneratedSelect() {
  // The SELECT that an earlier opening generated from the definition is no
  // statement of the caller's: the write is built from the criteria alone.
  if (FSelectSQL->Count() == 0 && !FBuiltFromCallerSQL && !FBuiltSQL.empty() && SQL().Text() == FBuiltSQL) {
    SQL().Clear();
    MarkSqlChanged();
  }
}

void TExtQuery::Delete() {
  if (FClient != nullptr && FClient->Active()) {
    FClient->Delete();
  } else if (Active()) {
    TBaseQuery::Delete();
  } else {
    FExecSQLMode = esqlDelete;
    ForgetGeneratedSelect();
    CreateSQL();
  }
}

void TExtQuery::Insert() {
  if (FClient != nullptr && FClient->Active())
    FClient->Insert();
  else if (Active())
    TBaseQuery::Insert();
  else
    FExecSQLMode = esqlInsert;
}

void TExtQuery::Append() {
  if (FClient != nullptr && FClient->Active())
    FClient->Append();
  else if (Active())
    TBaseQuery::Append();
  else
    FExecSQLMode = esqlInsert;
}

void TExtQuery::Edit() {
  if (FClient != nullptr && FClient->Active()) {
    FClient->Edit();
  } else if (Active()) {
    TBaseQuery::Edit();
  } else {
    FExecSQLMode = esqlUpdate;
    ForgetGeneratedSelect();
    CreateSQL();
    // The values put from now on are the values to write.
    if (FTableDef) FTableDef->ClearValues(false);
  }
}

void TExtQuery::Post() {
  if (FClient != nullptr && FClient->Active())
    FClient->Post();
  else if (Active())
    TBaseQuery::Post();
}

int TExtQuery::ExecSQL(bool ExecDirect, bool ADoReset) {
  if (FExecSQLMode != esqlNone) {
    const TExecSQLMode mode = FExecSQLMode;
    try {
      ExecSQLBuild(mode);
    } catch (...) {
      FExecSQLMode = esqlNone;
      throw;
    }
    FExecSQLMode = esqlNone;
  }
  if (IsReadOnlyState(State())) throw Exception(ClassName() + ".ExecSQL: Do not use ReadOnly connection!");
  int result = 0;
  try {
    result = static_cast<int>(TBaseQuery::ExecSQL(ExecDirect));
  } catch (...) {
    if (ADoReset) Reset();
    throw;
  }
  if (ADoReset) Reset();
  return result;
}

void TExtQuery::SQLInsertBuild(const String& F) {
  const String C = ClassName();
  const String T = FTableDef->TableName();
  const String head = T + " WITH (ROWLOCK) (";
  if (FSelectSQL->Count() == 0) {
    FSelectSQL->SetText(
        Format("/*%s.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.%s%s) VALUES (:%s)", {C, head, F, F}));
    return;
  }
  String text = FSelectSQL->Text();
  // The text ends with the list's line break; it is set again without it.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.erase(text.size() - 2);
  size_t at = text.find(head);
  if (at != String::npos) text.insert(at + head.size(), F + ",");
  at = text.find("VALUES (");
  if (at != String::npos) text.insert(at + 8, ":" + F + ",");
  FSelectSQL->SetText(text);
}

void TExtQuery::SQLUpdateBuild(const String& F) {
  TStringList& sql = SQL();
  // A column that is also a criterion keeps its parameter for the WHERE
  // side; the SET side gets one of its own.
  String P = F;
  for (const auto& [column, param] : FSetParams)
    if (column == F) P = param;
  if (sql.Text().find("*/ UPDATE dbo.") == String::npos)
    sql.Insert(0, Format("/*%s.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.%s SET %s=:%s",
                         {ClassName(), FTableDef->TableName(), F, P}));
  else
    sql.Insert(1, "," + F + "=:" + P);
}

void TExtQuery::ExecSQLBuild(TExecSQLMode AMode) {
  if (!FTableDef) return;
  switch (AMode) {
    case esqlDelete:
      SQL().Insert(0, Format("/*%s.ExecSQLBuild*/ DELETE FROM dbo.%s WITH (ROWLOCK)", {ClassName(), FTableDef->TableName()}));
      break;
    case esqlInsert: {
      int values = 0;
      for (const TAttribute* a : *FTableDef)
        if (!a->FieldValue.IsNull()) {
          SQLInsertBuild(a->FieldName);
          ++values;
        }
      // Without a value there is no INSERT to run: whatever text stands
      // would run in its place.
      if (values == 0)
        throw Exception(Format("%s.ExecSQLBuild: No values to insert into %s!", {ClassName(), FTableDef->TableName()}));
      MarkSqlChanged();
      FExecSQLMode = esqlValues;
      CreateSQL();
      break;
    }
    case esqlUpdate: {
      FSetParams.clear();
      for (const TAttribute* a : *FTableDef)
        if (!a->FieldValue.IsNull() && Params().FindParam(a->FieldName) != nullptr)
          FSetParams.emplace_back(a->FieldName, SetParamName(a->FieldName));
      for (const TAttribute* a : *FTableDef)
        if (!a->FieldValue.IsNull()) SQLUpdateBuild(a->FieldName);
      SetOrderBySQL(String());
      FCustomOrderBy = true;
      MarkSqlChanged();
      FExecSQLMode = esqlValues;
      try {
        CreateSQL();
      } catch (...) {
        FSetParams.clear();
        throw;
      }
      FSetParams.clear();
      break;
    }
    default:
      break;
  }
}

void TExtQuery::Reset() {
  if (FClient != nullptr) {
    FClient->Close();
    while (FClient->FieldCount() > 0) delete &FClient->Fields(FClient->FieldCount() - 1);
    FClient->FieldDefs().Clear();
  }
  Close();
  while (FieldCount() > 0) delete &Fields(FieldCount() - 1);
  FieldDefs().Clear();
  if (FTableDef) FTableDef->ClearValues(false);
  ClearSQL(false);
}

bool TExtQuery::GetIdentity(int& IdentityValue) {
  if (FClient != nullptr && FClient->ChangeCount() > 0) FClient->ExtApplyUpdates();
  if (State() != nullptr && !IsReadOnlyState(State())) return TBaseQuery::GetIdentity(IdentityValue);
  TSQLQuery query(nullptr);
  query.SetSQLConnection(SQLConnection());
  query.SQL().Add("/*" + query.ClassName() + ".GetIdentity*/ SELECT @@Identity");
  query.Open();
  IdentityValue = query.Fields(0).IsNull() ? 0 : query.Fields(0).AsInteger();
  return IdentityValue > 0;
}

}  // namespace mirvano
