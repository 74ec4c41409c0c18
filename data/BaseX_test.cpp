#include "data/BaseX.h"

#include <gtest/gtest.h>

#include "data/DbAdaptDBX.h"
#include "foundation/SystemTL.h"
#include "data/ScriptedStates_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// A subclass with a provider, attached after the state was bound, as the
// extended query attaches one.
class TProvidedQuery : public TBaseQuery {
 public:
  TProvidedQuery(TComponent* AOwner, TXState* AState, TDataSetProvider* provider) : TBaseQuery(AOwner, AState) {
    SetProvider(provider);
  }
};

using BaseQueryTest = testing::TScriptedStatesTest;

TEST_F(BaseQueryTest, GivenStateWinsAndDefaultStateIsReadOnly) {
  TBaseQuery onState(nullptr, Writable.get());
  EXPECT_EQ(onState.State(), Writable.get());
  EXPECT_EQ(onState.SQLConnection(), Writable->GetSQLConnection());
  EXPECT_TRUE(onState.GetMetadata);
  EXPECT_EQ(DefaultRequests, 0);

  TDataSetProvider provider;
  TProvidedQuery onDefault(nullptr, nullptr, &provider);
  EXPECT_EQ(onDefault.State(), ReadOnly.get());
  EXPECT_FALSE(onDefault.GetMetadata);
  EXPECT_TRUE(provider.ReadOnly());
  onDefault.SetState(Writable.get());
  EXPECT_TRUE(onDefault.GetMetadata);
  EXPECT_FALSE(provider.ReadOnly());

  // Without a state a bound connection is judged against the default state.
  onDefault.SetState(nullptr);
  EXPECT_EQ(onDefault.State(), nullptr);
  EXPECT_EQ(onDefault.SQLConnection(), Writable->GetSQLConnection());
  onDefault.SetSQLConnection(ReadOnly->GetSQLConnection());
  EXPECT_FALSE(onDefault.GetMetadata);
  EXPECT_TRUE(provider.ReadOnly());
  onDefault.SetSQLConnection(Writable->GetSQLConnection());
  EXPECT_TRUE(onDefault.GetMetadata);

  // Without a default state source there is no default state.
  SetDefaultStateSource(nullptr);
  EXPECT_THROW(TBaseQuery(nullptr, nullptr), EMirvanoException);
}

TEST_F(BaseQueryTest, RebindingKeepsPreparedStatementsPrepared) {
  TBaseQuery q(nullptr, Writable.get());
  q.SQL().Add("SELECT 1");
  q.Prepare();
  q.SetState(Writable.get());  // the same connection: nothing changes
  EXPECT_TRUE(q.Prepared());
  q.SetState(ReadOnly.get());
  EXPECT_TRUE(q.Prepared());
  EXPECT_EQ(q.SQLConnection(), ReadOnly->GetSQLConnection());
  EXPECT_FALSE(q.GetMetadata);
}

TEST_F(BaseQueryTest, BindingADeadStateNeitherTouchesTheServerNorReconnects) {
  TBaseQuery q(nullptr, Writable.get());
  ReadOnly->SetConnected(false);
  Server.BreakConnections();
  Server.ClearCalls();
  // Binding only attaches the connection; the dead state fails when used.
  q.SetState(ReadOnly.get());
  EXPECT_EQ(q.State(), ReadOnly.get());
  EXPECT_TRUE(Server.Calls().empty());
  q.SQL().Add("SELECT 1");
  EXPECT_THROW(q.Open(), TDbxError);
}

TEST_F(BaseQueryTest, IdentityAndRowCountRunOnTheQuerysState) {
  TBaseQuery q(nullptr, Writable.get());
  Server.On("@@Identity", TScriptedServer::Scalar("", TDbxValue::FromInt(42)));
  Server.On("@@rowcount", TScriptedServer::Scalar("", TDbxValue::FromInt(3)));
  int identity = 0, rows = 0;
  EXPECT_TRUE(q.GetIdentity(identity));
  EXPECT_EQ(identity, 42);
  EXPECT_TRUE(q.GetRowCount(rows));
  EXPECT_EQ(rows, 3);
  Server.On("@@Identity", TScriptedServer::Scalar("", TDbxValue::Null()));
  EXPECT_FALSE(q.GetIdentity(identity));
  EXPECT_EQ(identity, 0);
  ASSERT_EQ(Server.Calls().size(), 3u);
  EXPECT_EQ(Server.Calls()[0].Sql, "/*TBaseQuery.GetIdentity*/ SELECT @@Identity\r\n");
  EXPECT_EQ(Server.Calls()[1].Sql, "/*TBaseQuery.GetRowCount*/ SELECT @@rowcount\r\n");
  EXPECT_EQ(Server.Calls()[0].Connection, 1);  // the writable state's connection

  Server.Fail("@@rowcount", "General network error");
  EXPECT_THROW(q.GetRowCount(rows), TDbxError);
}

TEST_F(BaseQueryTest, StartTransactionReconnectsADeadStateFirst) {
  Writable->StartTransaction("ignored");
  EXPECT_TRUE(Writable->InTransaction());
  Writable->RollBack();
  Writable->SetConnected(false);
  EXPECT_THROW(Writable->StartTransaction(), EBrokenConnectionException);  // no observer allows it
}

}  // namespace
}  // namespace mirvano
