// The cash-box entities for real on the embedded engine: the shared list, the
// edit list by key, the builders, the soft delete, the drawer-opening count
// under two connections and a user's cash boxes of a department.
#include <gtest/gtest.h>

#include <thread>

#include "entities/CashBoxFX.h"
#include "entities/CashBoxPersonelXTabFX.h"
#include "entities/EmbeddedEntities_testutil.h"

namespace mirvano {
namespace {

class EmbeddedCashBoxTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    Tables->Create({"CashBox", "CashBoxPersonelXTab", "Departments"});
    // Keys 1..5 in this order.
    Tables->Seed("CashBox",
                 {"Name", "CashRegisterMarking", "FK_Department", "FK_CustomerHotel", "Amount", "OpenCount",
                  "MarkAsDeleted"},
                 {{"System", "SYS", 10, 100, 0, 0, Variant::Null()},
                  {"Bar till", "CR-1", 10, 100, 250, 3, Variant::Null()},
                  {"Shop till", Variant::Null(), 11, 100, 100, 0, Variant::Null()},
                  {"Old till", "CR-2", 11, 100, 0, 7, Variant(TDateTime(46000.5))},
                  {"Spa till", "CR-3", 12, 200, 75, Variant::Null(), Variant::Null()}});
    // User 40 has cash boxes 2, 3 and 5 and user 41 only cash box 2, so 41 has no cash box in
    // department 11.
    Tables->Seed("CashBoxPersonelXTab", {"FK_CashBox", "FK_Personel"}, {{2, 40}, {3, 40}, {5, 40}, {2, 41}});
    Tables->Seed("Departments", {"PK_Department", "DepartmentNumber", "HotelNumber"},
                 {{10, "1", 1}, {11, "2", 1}, {12, "1", 2}});
  }

  // The values of a column over the rows of a dataset, as texts.
  static std::vector<String> Column(TDataSet& ADataSet, const String& AField) {
    std::vector<String> values;
    // The loop ends at Eof, but a one-row dataset still shows that row's fields, which the user
    // test reads right after.
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) values.push_back(ADataSet.FieldByName(AField).AsString());
    return values;
  }

  // OpenCount of a cash box, read on a fresh query.
  int OpenCount(int AKey) {
    // A fresh query reads the committed value on State, not a cached copy in an entity's client.
    TExtSQLQuery q(nullptr, State.get());
    q.SQL().Add("SELECT OpenCount FROM CashBox WHERE PK_CashBox = " + IntToStr(AKey));
    q.Open();
    return q.Fields(0).AsInteger();
  }

  // A second connection state on the same database file.
  std::unique_ptr<TMSQLConnection> SecondState() {
    // The second state uses the same user parameters on its own connection, so both states reach
    // the same CashBox rows.
    auto state = std::make_unique<TMSQLConnection>(nullptr);
    state->SetDbUser(User);
    state->SetupConnection("2", User->Params(), false, 2000);
    state->SetConnected(true);
    state->SetExplicitDefaults();
    return state;
  }
};

// Shared gives the same object on each call and lists the deleted Old till too; System was seeded
// first, so its key is 1.
TEST_F(EmbeddedCashBoxTest, SharedListHoldsEveryCashBoxAndFindsTheSystemOne) {
  TCashBoxFX* shared = TCashBoxFX::Shared();
  EXPECT_EQ(TCashBoxFX::Shared(), shared);
  EXPECT_EQ(Column(*shared->Client(), "Name"),
            (std::vector<String>{"System", "Bar till", "Shop till", "Old till", "Spa till"}));
  // What the login reads: the name and the deletion mark by key.
  EXPECT_EQ(shared->Client()->Lookup("PK_CashBox", Variant(2), "Name").AsString(), "Bar till");
  EXPECT_TRUE(shared->Client()->Lookup("PK_CashBox", Variant(2), "MarkAsDeleted").IsNull());
  EXPECT_FALSE(shared->Client()->Lookup("PK_CashBox", Variant(4), "MarkAsDeleted").IsNull());
  EXPECT_EQ(TCashBoxFX::GetSystemId(), 1);
}

// With no row named System, the lookup yields Null and its integer conversion raises.
TEST_F(EmbeddedCashBoxTest, WithoutASystemCashBoxTheIdIsAConversionError) {
  TExtSQLQuery q(nullptr, State.get());
  q.SQL().Add("UPDATE CashBox SET Name = 'Front' WHERE PK_CashBox = 1");
  q.ExecSQL();
  EXPECT_THROW(TCashBoxFX::GetSystemId(), EVariantTypeCastError);
}

// The key is a criterion of the WHERE clause, so closing, setting another key and reopening
// selects the new row.
TEST_F(EmbeddedCashBoxTest, EditListByKey) {
  TCashBoxFX q(nullptr);
  q.SelectForEditList();
  q.Properties()->SetPK_CashBox(2);
  q.Client()->Open();
  ASSERT_EQ(q.Client()->RecordCount(), 1);
  EXPECT_EQ(q.Client()->FieldByName("Name").AsString(), "Bar till");
  EXPECT_EQ(q.Client()->FieldByName("Amount").AsCurrency(), Currency(250));
  q.Client()->Close();
  q.Properties()->SetPK_CashBox(5);
  q.Client()->Open();
  EXPECT_EQ(Column(*q.Client(), "Name"), std::vector<String>{"Spa till"});
}

// The last case ANDs two department conditions, so only department 10 remains: System and Bar
// till, both active. SelectSelectable drops System, Shop till (no marking) and Old till (deleted).
TEST_F(EmbeddedCashBoxTest, BuildersSelectForReal) {
  const struct {
    std::function<void(TCashBoxFX&)> Build;
    std::vector<String> Names;
  } cases[] = {
      {[](TCashBoxFX& q) { q.ExcludeSystem(); }, {"Bar till", "Shop till", "Old till", "Spa till"}},
      {[](TCashBoxFX& q) { q.SelectOnlyActive(); }, {"System", "Bar till", "Shop till", "Spa till"}},
      {[](TCashBoxFX& q) { q.SelectSelectable(); }, {"Bar till", "Spa till"}},
      {[](TCashBoxFX& q) { q.SelectForDepartment(" 11, 12"); }, {"Shop till", "Old till", "Spa till"}},
      {[](TCashBoxFX& q) { q.SelectForDepartment(""); }, {"System", "Bar till", "Shop till", "Old till", "Spa till"}},
      {[](TCashBoxFX& q) {
         q.SelectForDepartment("10");
         q.SelectForDepartment("10,11");
         q.SelectOnlyActive();
       },
       {"System", "Bar till"}},
  };
  int i = 0;
  for (const auto& c : cases) {
    TCashBoxFX q(nullptr);
    c.Build(q);
    q.Client()->Open();
    EXPECT_EQ(Column(*q.Client(), "Name"), c.Names) << "case " << i;
    ++i;
  }
}

// "1 OR 1=1" is not an integer, so the call raises before any condition is added, even for the
// valid item 11.
TEST_F(EmbeddedCashBoxTest, ABadDepartmentItemLeavesTheQueryAsItWas) {
  TCashBoxFX q(nullptr);
  EXPECT_THROW(q.SelectForDepartment("11,1 OR 1=1"), EConvertError);
  EXPECT_EQ(q.WhereSQL().Count(), 0);
}

// Delete changes nothing when the dataset is closed or at its end, and no updates are pending
// then.
TEST_F(EmbeddedCashBoxTest, DeleteMarksTheRowAndKeepsIt) {
  TCashBoxFX q(nullptr);
  q.Delete();  // closed: nothing
  q.Client()->Open();
  q.Client()->Last();
  q.Client()->Next();
  ASSERT_TRUE(q.Client()->Eof());
  q.Delete();  // at the end: nothing
  EXPECT_FALSE(q.Client()->UpdatesPending());

  // On key 3, Delete sets the mark and posts, so an update is pending until ExtApplyUpdates writes
  // it; the row is then still found.
  ASSERT_TRUE(q.Client()->Locate("PK_CashBox", Variant(3)));
  const TDateTime before = Now();
  q.Delete();
  EXPECT_TRUE(q.Client()->UpdatesPending());
  EXPECT_TRUE(q.Client()->ExtApplyUpdates());
  q.Client()->Close();

  TCashBoxFX check(nullptr);
  check.Properties()->SetPK_CashBox(3);
  check.Client()->Open();
  ASSERT_EQ(check.Client()->RecordCount(), 1);
  // The hotel's system date (today without a business date) with the time.
  const double marked = static_cast<double>(check.Client()->FieldByName("MarkAsDeleted").AsDateTime());
  // A TDateTime day is 1.0, so 1.0 / 24 allows one hour between the mark and the time taken before
  // Delete.
  EXPECT_NEAR(marked, static_cast<double>(before), 1.0 / 24);
}

// Bar till starts at 3, so two openings from two connections give 5. Spa till's Null counts as 0,
// giving 1. Key 99 has no row and returns false.
TEST_F(EmbeddedCashBoxTest, OpenCountCountsEveryOpeningOfTwoConnections) {
  auto second = SecondState();
  EXPECT_TRUE(TCashBoxFX::LogOpenTray(State.get(), 2));
  EXPECT_TRUE(TCashBoxFX::LogOpenTray(second.get(), 2));
  EXPECT_EQ(OpenCount(2), 5);
  EXPECT_TRUE(TCashBoxFX::LogOpenTray(second.get(), 5));  // Null counts from 0
  EXPECT_EQ(OpenCount(5), 1);
  EXPECT_FALSE(TCashBoxFX::LogOpenTray(State.get(), 99));

  // Two tills opening at the same time, each on its own connection.
  const int perTill = 40;
  // Each thread has its own failure counter, so the threads share only the database row. 40
  // openings per till on cash box 3, which starts at 0, must give exactly 80.
  auto till = [perTill](TXState* AState, int& AFailures) {
    for (int i = 0; i < perTill; ++i)
      if (!TCashBoxFX::LogOpenTray(AState, 3)) ++AFailures;
  };
  int failures1 = 0, failures2 = 0;
  std::thread t1(till, State.get(), std::ref(failures1));
  std::thread t2(till, second.get(), std::ref(failures2));
  t1.join();
  t2.join();
  EXPECT_EQ(failures1 + failures2, 0);
  EXPECT_EQ(OpenCount(3), 2 * perTill);
}

// User 40 in department 10 gets only Bar till (key 2, Amount 250), and in department 11 only Shop
// till. User 41's one cash box is in department 10, so department 11 gives nothing.
TEST_F(EmbeddedCashBoxTest, CashBoxesOfAUserInADepartment) {
  TCashBoxPersonelXTabFX q(nullptr);
  q.SelectWithCashboxInfo();
  q.Properties()->SetFK_Personel(40);
  q.SetAsInteger("FK_Department", 10);
  q.Open();
  EXPECT_EQ(Column(q, "Name"), std::vector<String>{"Bar till"});
  EXPECT_EQ(q.FieldByName("FK_CashBox").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("Amount").AsCurrency(), Currency(250));
  q.Close();
  q.SetAsInteger("FK_Department", 11);
  q.Open();
  EXPECT_EQ(Column(q, "Name"), std::vector<String>{"Shop till"});
  q.Close();
  q.Properties()->SetFK_Personel(41);
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
}

// User 0 runs no statement but still returns true. User 40 loses three rows, so only user 41's
// assignment remains.
TEST_F(EmbeddedCashBoxTest, DeleteForPersonelRemovesOnlyThatUsersAssignments) {
  EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(State.get(), 0));
  EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(State.get(), 40));
  TCashBoxPersonelXTabFX q(nullptr);
  q.Open();
  EXPECT_EQ(Column(q, "FK_Personel"), std::vector<String>{"41"});
}

}  // namespace
}  // namespace mirvano
