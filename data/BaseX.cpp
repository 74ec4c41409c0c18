/*
 * Implements the default-state lookup, the state-bound query and the validation error list. A
 * query binds its state's connection and keeps GetMetadata and its provider's read-only option in
 * step with the state's Writeable flag. It runs its identity and row-count lookups as separate
 * queries on the same state. The error list is a client dataset that is searched with Locate and
 * cleared per record through a temporary filter.
 */
#include "data/BaseX.h"

#include "foundation/SystemTL.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace {
TDefaultStateSource& DefaultStateSource() {
  // The source is allocated once and never freed, so it stays valid through static destruction.
  static TDefaultStateSource* source = new TDefaultStateSource;
  return *source;
}
}  // namespace

void SetDefaultStateSource(TDefaultStateSource ASource) { DefaultStateSource() = std::move(ASource); }

TXState* TXState::GetDefaultState() {
  const TDefaultStateSource& source = DefaultStateSource();
  if (!source) throw EMirvanoException("TXState", "GetDefaultState", "No state pool is available.");
  return source();
}

void TXState::StartTransaction(const String&) {
  if (!IsAlive()) Reconnect();
  BeginTrans();
}

// ---- TBaseQuery ----

TBaseQuery::TBaseQuery(TComponent* AOwner, TXState* AState) : TSQLQuery(AOwner) {
  // A given state is bound first. The default is asked for only when none was given, and
  // GetDefaultState throws when no source is set.
  if (AState != nullptr) SetState(AState);
  if (FState == nullptr) SetState(TXState::GetDefaultState());
  FActive = false;
}

TBaseQuery::~TBaseQuery() { FActive = false; }

void TBaseQuery::SetState(TXState* Value) {
  if (Value == nullptr) {
    FState = nullptr;
    return;
  }
  TSQLConnection* connection = Value->GetSQLConnection();
  // Rebinding to the same connection leaves the statement alone. Only a prepared query moving to
  // another connection is unprepared, and it is prepared again afterwards.
  const bool reprepare = Prepared() && connection != SQLConnection();
  if (reprepare) UnprepareStatement();
  if (connection != SQLConnection()) {
    try {
      BindConnection(connection);
    } catch (const Exception&) {
      if (Value->IsAlive()) {
        // Dropped: the query keeps the connection it had.
      } else {
        // A dead state gets one reconnect and one more bind; a second failure propagates.
        Value->Reconnect();
        BindConnection(connection);
      }
    }
  }
  FState = Value;
  if (reprepare) Prepare();
  GetMetadata = Value->Writeable();
  if (FProvider != nullptr) FProvider->SetReadOnly(!Value->Writeable());
}

void TBaseQuery::SetProvider(TDataSetProvider* AProvider) {
  FProvider = AProvider;
  if (FProvider != nullptr) FProvider->SetReadOnly(!GetMetadata);
}

void TBaseQuery::SetSQLConnection(TSQLConnection* Value) {
  BindConnection(Value);
  // Without a state, a connection is taken as writable exactly when it is not the default state's
  // connection.
  if (FState != nullptr)
    GetMetadata = FState->Writeable();
  else
    GetMetadata = Value != TXState::GetDefaultState()->GetSQLConnection();
  if (FProvider != nullptr) FProvider->SetReadOnly(!GetMetadata);
}

bool TBaseQuery::GetIdentity(int& IdentityValue) {
  // This is a separate query on the same state, so this query's SQL and result stay untouched.
  TBaseQuery query(nullptr, FState);
  query.SQL().Add("/*" + query.ClassName() + ".GetIdentity*/ SELECT @@Identity");
  query.Open();
  IdentityValue = query.Fields(0).IsNull() ? 0 : query.Fields(0).AsInteger();
  return IdentityValue > 0;
}

bool TBaseQuery::GetRowCount(int& RowCount) {
  TBaseQuery query(nullptr, FState);
  query.SQL().Add("/*" + query.ClassName() + ".GetRowCount*/ SELECT @@rowcount");
  query.Open();
  RowCount = query.Fields(0).AsInteger();
  return true;
}

// ---- TValidateDataSet ----

namespace {
constexpr int kDataSetNameSize = 64;
constexpr int kFieldsSize = 255;
}  // namespace

TValidateDataSet::TValidateDataSet(TComponent* AOwner) : TClientDataSet(AOwner) {
  FieldDefs().Add("DataSetName", ftString, kDataSetNameSize, true);
  FieldDefs().Add("RecNo", ftInteger, 0, true);
  FieldDefs().Add("ErrorCode", ftInteger, 0, true);
  FieldDefs().Add("Fields", ftString, kFieldsSize, true);
  CreateDataSet();
}

void TValidateDataSet::ErrorAdd(const String& ADataSetName, int ARecordNo, int AErrorCode, const String& AFields) {
  // A second error with the same name, number and code is ignored, and the first record's Fields
  // text is kept.
  if (ErrorExist(ADataSetName, ARecordNo, AErrorCode)) return;
  Append();
  try {
    FieldByName("DataSetName").SetAsString(LeftStr(ADataSetName, kDataSetNameSize));
    FieldByName("RecNo").SetAsInteger(ARecordNo);
    FieldByName("ErrorCode").SetAsInteger(AErrorCode);
    FieldByName("Fields").SetAsString(LeftStr(AFields, kFieldsSize));
    Post();
  } catch (...) {
    // Cancel drops the half-filled appended record before the exception goes on.
    Cancel();
    throw;
  }
}

bool TValidateDataSet::ErrorExist(const String& ADataSetName, int ARecordNo, int AErrorCode) {
  return Locate("DataSetName;RecNo;ErrorCode", std::vector<Variant>{Variant(ADataSetName), Variant(ARecordNo), Variant(AErrorCode)});
}

bool TValidateDataSet::ErrorsExist(const String& ADataSetName, int ARecordNo) {
  return Locate("DataSetName;RecNo", std::vector<Variant>{Variant(ADataSetName), Variant(ARecordNo)});
}

int TValidateDataSet::ErrorDeleteAll(const String& ADataSetName, int ARecordNo) {
  // The name goes into the filter as a quoted text: its quotes are doubled,
  // so that any name selects only its own records.
  SetFilter("(DataSetName=" + QuotedStr(ADataSetName) + ") AND (RecNo=" + IntToStr(ARecordNo) + ")");
  int count = 0;
  try {
    SetFiltered(true);
    count = RecordCount();
    // The loop starts at First and calls Delete until Eof; each Delete leaves the next filtered
    // record current.
    First();
    while (!Eof()) Delete();
  } catch (...) {
    // The filter is lifted on failure as well as on success.
    SetFiltered(false);
    throw;
  }
  SetFiltered(false);
  return count;
}

}  // namespace mirvano
