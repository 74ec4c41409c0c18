// The generated Customer entity end to end on the embedded engine: a row
// seeded into the dictionary's Customer table is found through the facade.
#include <gtest/gtest.h>

#include "entities/BaseCustomerFX.h"
#include "entities/EmbeddedEntities_testutil.h"

namespace mirvano {
namespace {

class EmbeddedBaseEntityTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    Tables->Create({"Customer"});
    Tables->Seed("Customer", {"CustomerNumber", "LASTNAME", "YieldNumber", "CREDITMAX"},
                 {{16, "Alba", 1, Currency::FromRaw(10000)}, {17, "Berg", 4, Currency::FromRaw(25000)}});
  }
};

TEST_F(EmbeddedBaseEntityTest, OpensTheRowByItsNumberAndReadsItsColumns) {
  TBaseCustomerFX e(nullptr, State.get());
  e.Properties()->SetCustomerNumber(17);
  e.Open();
  ASSERT_FALSE(e.Eof());
  EXPECT_EQ(e.Properties()->LASTNAME(), "Berg");
  EXPECT_EQ(e.Properties()->CustomerNumber(), 17);
  EXPECT_EQ(e.Properties()->YieldNumber(), 4);
  EXPECT_EQ(e.Properties()->CREDITMAX(), Currency::FromRaw(25000));
  e.Next();
  EXPECT_TRUE(e.Eof());
}

// A row written through the entity's write statements, then changed and
// deleted by its number, each on a fresh entity as callers write.
TEST_F(EmbeddedBaseEntityTest, InsertsUpdatesAndDeletesARow) {
  {
    TBaseCustomerFX e(nullptr, State.get());
    e.Insert();
    e.Properties()->SetCustomerNumber(18);
    e.Properties()->SetLASTNAME("Cedar");
    e.Properties()->SetCustomerTypeNumber(1);
    e.Properties()->SetOnlineBookingAllowed(false);
    e.Properties()->SetPaymentAtCheckin(false);
    e.Properties()->SetPDFConversion(false);
    e.Properties()->SetProvisionPostOnGuest(false);
    EXPECT_EQ(e.ExecSQL(false, true), 1);
  }
  {
    TBaseCustomerFX e(nullptr, State.get());
    e.Properties()->SetCustomerNumber(18);
    e.Edit();
    e.Properties()->SetLASTNAME("Dal");
    EXPECT_EQ(e.ExecSQL(false, true), 1);
  }
  {
    TBaseCustomerFX e(nullptr, State.get());
    e.Properties()->SetCustomerNumber(18);
    e.Open();
    ASSERT_FALSE(e.Eof());
    EXPECT_EQ(e.Properties()->LASTNAME(), "Dal");
  }
  {
    TBaseCustomerFX e(nullptr, State.get());
    e.Properties()->SetCustomerNumber(16);
    e.Delete();
    EXPECT_EQ(e.ExecSQL(false, true), 1);
    e.Open();
    std::vector<int> numbers;
    for (; !e.Eof(); e.Next()) numbers.push_back(e.Properties()->CustomerNumber());
    EXPECT_EQ(numbers, (std::vector<int>{17, 18}));
  }
}

}  // namespace
}  // namespace mirvano
