// The extended query's writes for real on the embedded engine, against
// tables made from the dictionary: the write statements of a closed query,
// and the client dataset's changes applied with the identities the engine
// gives new rows.
#include <gtest/gtest.h>

#include <fstream>

#include "data/DataComponents.h"
#include "data/DbAdaptDBX.h"
#include "data/DictionaryTables_testutil.h"
#include "data/MirvanoFX.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/EmbeddedEngine.h"

namespace mirvano {
namespace {

class EmbeddedWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    testing::TDictionaryTables tables(Folder.File("hotel.db"));
    tables.Create({"Countries"});
    tables.Seed("Countries", {"CountryNumber", "CountryName"}, {{1, "Sverige"}, {2, "Norge"}});
    // The units start after the tables are made: the table helper keeps the
    // dictionary it first reads from.
    Units = std::make_unique<TUnitsRunning>();
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    User = TDbUserSys::Create(&Users, Folder.File("UserId.Sys"), ptNormal);
    State = std::make_unique<TMSQLConnection>(nullptr);
    State->SetDbUser(User);
    State->SetupConnection("1", User->Params(), false, 2000);
    State->SetConnected(true);
    State->SetExplicitDefaults();
  }

  std::unique_ptr<TExtQuery> Countries() {
    auto q = std::make_unique<TExtQuery>(nullptr, State.get());
    q->SetTableDef(MirvanoDef->TableByName("Countries"));
    return q;
  }
  // "number:name" of every row, by number.
  std::vector<String> Rows() {
    TBaseQuery q(nullptr, State.get());
    q.SQL().Add("SELECT CountryNumber, CountryName FROM Countries ORDER BY CountryNumber");
    q.Open();
    std::vector<String> rows;
    for (; !q.Eof(); q.Next()) rows.push_back(q.Fields(0).AsString() + ":" + q.Fields(1).AsString());
    return rows;
  }

  void TearDown() override {
    State.reset();
    Units.reset();
  }

  testing::TTempFolder Folder;
  std::unique_ptr<TUnitsRunning> Units;
  TDbUserCollection Users;
  TDbUser* User = nullptr;
  std::unique_ptr<TMSQLConnection> State;
};

TEST_F(EmbeddedWriteTest, ClosedQueryInsertsUpdatesAndDeletesARow) {
  auto q = Countries();
  q->Insert();
  q->SetAsString("CountryName", "Danmark");
  q->SetAsInteger("CountryGroupNumber", 1);
  q->SetAsBoolean("CurrencyActiveOnline", false);
  q->SetAsBoolean("MarkAsDeleted", false);
  EXPECT_EQ(q->ExecSQL(false, false), 1);
  int identity = 0;
  EXPECT_TRUE(q->GetIdentity(identity));
  EXPECT_EQ(identity, 3);
  q->Reset();

  q->SetAsInteger("CountryNumber", 3);
  q->Edit();
  q->SetAsString("CountryName", "Dania");
  EXPECT_EQ(q->ExecSQL(false, true), 1);

  // The key itself changes: the row is found by the old key.
  q->SetAsInteger("CountryNumber", 2);
  q->Edit();
  q->SetAsInteger("SortNumber", 4);
  q->SetAsString("CountryName", "Noreg");
  EXPECT_EQ(q->ExecSQL(false, true), 1);

  q->SetAsInteger("CountryNumber", 1);
  q->Delete();
  EXPECT_EQ(q->ExecSQL(false, true), 1);
  EXPECT_EQ(Rows(), (std::vector<String>{"2:Noreg", "3:Dania"}));
}

TEST_F(EmbeddedWriteTest, WritesAfterAnOpeningUseTheCriteriaAlone) {
  // The SELECT of the opening is not part of the write statement.
  auto q = Countries();
  q->SetAsInteger("CountryNumber", 2);
  q->Open();
  q->Close();
  q->Edit();
  q->SetAsString("CountryName", "Noreg");
  EXPECT_EQ(q->ExecSQL(false, true), 1);
  q->SetAsInteger("CountryNumber", 1);
  q->Open();
  q->Close();
  q->Delete();
  EXPECT_EQ(q->ExecSQL(false, true), 1);
  EXPECT_EQ(Rows(), (std::vector<String>{"2:Noreg"}));
}

TEST_F(EmbeddedWriteTest, ClientChangesAreAppliedAndNewRowsTakeTheirIdentity) {
  auto q = Countries();
  TBasicClient* client = q->Client();
  client->Open();
  ASSERT_EQ(client->RecordCount(), 2);
  client->Append();
  EXPECT_EQ(client->FieldByName("CountryNumber").AsInteger(), -1);
  client->FieldByName("CountryName").SetAsString("Suomi");
  client->FieldByName("CountryGroupNumber").SetAsInteger(1);
  client->FieldByName("CurrencyActiveOnline").SetAsBoolean(false);
  client->FieldByName("MarkAsDeleted").SetAsBoolean(false);
  client->Post();
  client->Locate("CountryNumber", Variant(1));
  client->Edit();
  client->FieldByName("CountryName").SetAsString("Svea");
  client->Post();
  int count = 0;
  EXPECT_TRUE(client->ExtApplyUpdates(count));
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(client->Locate("CountryName", Variant(String("Suomi"))));
  EXPECT_EQ(client->FieldByName("CountryNumber").AsInteger(), 3);
  EXPECT_EQ(Rows(), (std::vector<String>{"1:Svea", "2:Norge", "3:Suomi"}));

  // The new row is changed and deleted by its real key.
  client->Edit();
  client->FieldByName("CountryName").SetAsString("Finland");
  EXPECT_EQ(client->ApplyUpdates(0), 0);
  EXPECT_EQ(Rows(), (std::vector<String>{"1:Svea", "2:Norge", "3:Finland"}));
  client->Delete();
  EXPECT_EQ(client->ApplyUpdates(0), 0);
  EXPECT_EQ(Rows(), (std::vector<String>{"1:Svea", "2:Norge"}));

  // A refused row: nothing of the apply is written.
  client->Locate("CountryNumber", Variant(2));
  client->Edit();
  client->FieldByName("CountryName").SetAsString("Noreg");
  client->Post();
  client->Locate("CountryNumber", Variant(1));
  client->Edit();
  client->FieldByName("CountryGroupNumber").Clear();
  client->Post();
  client->SetReRaiseReconcileError(false);
  EXPECT_EQ(client->ApplyUpdates(0), 1);
  EXPECT_EQ(Rows(), (std::vector<String>{"1:Svea", "2:Norge"}));
}

}  // namespace
}  // namespace mirvano
