#include "data/BaseX.h"

#include "foundation/SystemTL.h"

namespace mirvano {

namespace {
TDefaultStateSource& DefaultStateSource() {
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
  const bool reprepare = Prepared() && connection != SQLConnection();
  if (reprepare) UnprepareStatement();
  if (connection != SQLConnection()) {
    try {
      BindConnection(connection);
    } catch (const Exception&) {
      if (Value->IsAlive()) {
        // Dropped: the query keeps the connection it had.
      } else {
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
  if (FState != nullptr)
    GetMetadata = FState->Writeable();
  else
    GetMetadata = Value != TXState::GetDefaultState()->GetSQLConnection();
  if (FProvider != nullptr) FProvider->SetReadOnly(!GetMetadata);
}

bool TBaseQuery::GetIdentity(int& IdentityValue) {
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

}  // namespace mirvano
