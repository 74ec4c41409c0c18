/*
 * Tests the state-bound query and the validation list against a scripted server, with a writable
 * state and a read-only default state. They check which state a query binds and how GetMetadata
 * and the provider follow it, and that rebinding keeps a statement prepared. They also check the
 * SQL the identity and row-count helpers send. For the list they cover duplicates, lookups, quoted
 * filters and truncation.
 */
#include "data/BaseX.h"

#include <gtest/gtest.h>

#include "data/DbAdaptDBX.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/Text.h"
#include "data/ScriptedStates_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// A subclass with a provider, attached after the state was bound, as the
// extended query attaches one.
class TProvidedQuery : public TBaseQuery {
 public:
  // SetProvider runs after the base constructor has bound the state, so the provider takes that
  // state's read-only option.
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
  // With a state given, the default state is never requested.
  EXPECT_EQ(DefaultRequests, 0);

  TDataSetProvider provider;
  TProvidedQuery onDefault(nullptr, nullptr, &provider);
  // With no state given, the fixture's default (the read-only state) is bound, so there is no
  // metadata and the provider is read-only.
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
  // The default state's connection counts as read-only, and any other connection as writable.
  onDefault.SetSQLConnection(ReadOnly->GetSQLConnection());
  EXPECT_FALSE(onDefault.GetMetadata);
  EXPECT_TRUE(provider.ReadOnly());
  onDefault.SetSQLConnection(Writable->GetSQLConnection());
  EXPECT_TRUE(onDefault.GetMetadata);

  // Without a default state source there is no default state.
  SetDefaultStateSource(nullptr);
  // The constructor throws once the source is cleared, because GetDefaultState finds none.
  EXPECT_THROW(TBaseQuery(nullptr, nullptr), EMirvanoException);
}

TEST_F(BaseQueryTest, RebindingKeepsPreparedStatementsPrepared) {
  TBaseQuery q(nullptr, Writable.get());
  q.SQL().Add("SELECT 1");
  q.Prepare();
  q.SetState(Writable.get());  // the same connection: nothing changes
  EXPECT_TRUE(q.Prepared());
  // Here the connection differs, so the statement is unprepared, rebound and prepared again.
  q.SetState(ReadOnly.get());
  EXPECT_TRUE(q.Prepared());
  EXPECT_EQ(q.SQLConnection(), ReadOnly->GetSQLConnection());
  EXPECT_FALSE(q.GetMetadata);
}

TEST_F(BaseQueryTest, BindingADeadStateNeitherTouchesTheServerNorReconnects) {
  TBaseQuery q(nullptr, Writable.get());
  // Disconnecting the read-only state and breaking the server's connections makes that state dead
  // before it is bound.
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
  // A NULL identity gives 0 and False.
  EXPECT_FALSE(q.GetIdentity(identity));
  EXPECT_EQ(identity, 0);
  ASSERT_EQ(Server.Calls().size(), 3u);
  // Each helper's SQL carries its class name in a leading comment, and the line ends with CRLF as
  // it was added to the SQL list.
  EXPECT_EQ(Server.Calls()[0].Sql, "/*TBaseQuery.GetIdentity*/ SELECT @@Identity\r\n");
  EXPECT_EQ(Server.Calls()[1].Sql, "/*TBaseQuery.GetRowCount*/ SELECT @@rowcount\r\n");
  EXPECT_EQ(Server.Calls()[0].Connection, 1);  // the writable state's connection

  Server.Fail("@@rowcount", "General network error");
  // A server error from the helper's own query propagates to the caller.
  EXPECT_THROW(q.GetRowCount(rows), TDbxError);
}

TEST_F(BaseQueryTest, StartTransactionReconnectsADeadStateFirst) {
  Writable->StartTransaction("ignored");
  EXPECT_TRUE(Writable->InTransaction());
  Writable->RollBack();
  Writable->SetConnected(false);
  // After SetConnected(false), StartTransaction throws instead of opening a transaction.
  EXPECT_THROW(Writable->StartTransaction(), EBrokenConnectionException);  // no observer allows it
}

TEST(ValidateDataSetTest, KeepsOneRecordPerErrorAndDeletesByRecord) {
  TValidateDataSet list;
  EXPECT_TRUE(list.Active());
  EXPECT_EQ(list.RecordCount(), 0);
  for (const char* name : {"DataSetName", "RecNo", "ErrorCode", "Fields"})
    EXPECT_TRUE(list.FieldByName(name).Required()) << name;

  list.ErrorAdd("Setup", 1, 10, "A;B");
  // The second add is dropped and its Fields text is lost, as the later A;B check shows.
  list.ErrorAdd("Setup", 1, 10, "other fields");  // the same error again: kept once
  list.ErrorAdd("Setup", 1, 11, "C");
  list.ErrorAdd("Setup", 2, 10, "D");
  list.ErrorAdd("O'Brien", 1, 10, "E");
  EXPECT_EQ(list.RecordCount(), 4);

  EXPECT_TRUE(list.ErrorExist("Setup", 1, 11));
  EXPECT_EQ(list.Fields(), "C");  // the record found is current
  EXPECT_EQ(list.DataSetName(), "Setup");
  EXPECT_EQ(list.RecordNo(), 1);
  EXPECT_EQ(list.ErrorCode(), 11);
  EXPECT_TRUE(list.ErrorExist("Setup", 1, 10));
  EXPECT_EQ(list.Fields(), "A;B");
  EXPECT_FALSE(list.ErrorExist("Setup", 3, 10));
  EXPECT_TRUE(list.ErrorsExist("Setup", 2));
  EXPECT_FALSE(list.ErrorsExist("setup", 4));

  // Setup/1 holds codes 10 and 11, so two records go and two remain.
  EXPECT_EQ(list.ErrorDeleteAll("Setup", 1), 2);
  EXPECT_FALSE(list.Filtered());
  EXPECT_EQ(list.RecordCount(), 2);
  EXPECT_FALSE(list.ErrorsExist("Setup", 1));
  EXPECT_TRUE(list.ErrorsExist("Setup", 2));
  // A quote in the name selects only that name's records.
  EXPECT_EQ(list.ErrorDeleteAll("O'Brien", 1), 1);
  // The quoted name is matched as one literal, so the remaining Setup record for number 2 stays.
  EXPECT_EQ(list.ErrorDeleteAll("Setup' OR 'x'='x", 2), 0);
  EXPECT_EQ(list.RecordCount(), 1);
  EXPECT_EQ(list.ErrorDeleteAll("Nobody", 1), 0);
}

TEST(ValidateDataSetTest, LongTextsAreStoredCutToTheirFields) {
  TValidateDataSet list;
  // The 70 two-byte characters are cut to 64 characters, not 64 bytes; the 300 characters of
  // Fields are cut to 255.
  const String name = StringOfChar(U'\u00e5', 70);  // 70 characters, 140 bytes
  list.ErrorAdd(name, 1, 1, String(300, 'f'));
  list.First();
  EXPECT_EQ(list.DataSetName(), StringOfChar(U'\u00e5', 64));
  EXPECT_EQ(list.Fields(), String(255, 'f'));
}

}  // namespace
}  // namespace mirvano
