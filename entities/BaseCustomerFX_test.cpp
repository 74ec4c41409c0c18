// The generated base entity and column facade of the table Customer on the
// scripted server, and one facade of a settings table.
#include "entities/BaseCustomerFX.h"

#include <gtest/gtest.h>

#include "data/MirvanoFX.h"
#include "data/ScriptedStates_testutil.h"
#include "entities/BaseLogMirvanoFX.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

class BaseEntityTest : public testing::TScriptedStatesTest {
 protected:
  // Started before SetUp, so that the fixture's default state stands.
  TUnitsRunning Units;
};

TEST_F(BaseEntityTest, NewEntityOwnsAFacadeOverItsOwnCopyOfTheDefinition) {
  TBaseCustomerFX e(nullptr, Writable.get());
  ASSERT_NE(e.Properties(), nullptr);
  EXPECT_EQ(e.Name(), "BaseCustomerFX");
  EXPECT_EQ(e.State(), Writable.get());
  ASSERT_NE(e.TableDef(), nullptr);
  EXPECT_NE(e.TableDef(), MirvanoDef->Customer());
  EXPECT_EQ(e.TableDef()->TableName(), "Customer");
  EXPECT_EQ(e.TableDef()->Count(), MirvanoDef->Customer()->Count());

  // The facade writes into this entity's copy, never into the dictionary.
  e.Properties()->SetCustomerNumber(17);
  e.Properties()->SetLASTNAME("Berg");
  EXPECT_EQ(e.GetAsInteger("CustomerNumber"), 17);
  EXPECT_EQ(e.TableDef()->GetItem("LASTNAME")->FieldValue.AsString(), "Berg");
  EXPECT_TRUE(MirvanoDef->Customer()->GetItem("CustomerNumber")->FieldValue.IsNull());
  EXPECT_TRUE(MirvanoDef->Customer()->GetItem("LASTNAME")->FieldValue.IsNull());

  // Without a state the entity takes the default one and is built the same way.
  TComponent form;
  auto* owned = new TBaseCustomerFX(&form);
  EXPECT_EQ(owned->Owner(), &form);
  EXPECT_EQ(owned->State(), ReadOnly.get());
  ASSERT_NE(owned->Properties(), nullptr);
  ASSERT_NE(owned->TableDef(), nullptr);
  EXPECT_EQ(owned->Properties()->CustomerNumber(), 0);
}

TEST_F(BaseEntityTest, CriterionSetThroughTheFacadeSelectsTheRow) {
  TBaseCustomerFX e(nullptr, Writable.get());
  e.Properties()->SetCustomerNumber(17);
  Server.On("FROM dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}, {"LASTNAME", ftString}},
                                                        {{TDbxValue::FromInt(17), TDbxValue::FromText("Berg")}}));
  e.Open();
  std::vector<TScriptedServer::TCall> sent;
  for (const auto& c : Server.Calls())
    if (c.Sql.find("dbo.Customer") != std::string::npos) sent.push_back(c);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Sql,
            "/*TBaseCustomerFX.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) \r\n"
            "WHERE dbo.Customer.CustomerNumber=?\r\n");
  ASSERT_EQ(sent[0].Params.size(), 1u);
  EXPECT_EQ(sent[0].Params[0].AsInt(), 17);
  // Open, the facade reads the current row.
  EXPECT_EQ(e.Properties()->LASTNAME(), "Berg");
  EXPECT_EQ(e.Properties()->CustomerNumber(), 17);
}

TEST_F(BaseEntityTest, ClosedEntityReadsTheCriteria) {
  TBaseCustomerFX e(nullptr, Writable.get());
  TCustomerAccess& p = *e.Properties();
  // Unset criteria read as the kind's empty value.
  EXPECT_EQ(p.CustomerNumber(), 0);
  EXPECT_EQ(p.LASTNAME(), "");
  EXPECT_FALSE(p.NoNews());
  EXPECT_EQ(p.CREDITMAX(), Currency());

  // YieldNumber goes by the name "YIELDNUMBER", which finds the column.
  EXPECT_EQ(MirvanoDef->Customer()->YieldNumber(), "YIELDNUMBER");
  e.SetAsInteger("YieldNumber", 5);
  EXPECT_EQ(p.YieldNumber(), 5);
  p.SetYieldNumber(6);
  EXPECT_EQ(e.TableDef()->GetItem("YieldNumber")->FieldValue.AsInteger(), 6);

  p.SetCREDITMAX(Currency::FromRaw(12345));
  EXPECT_EQ(p.CREDITMAX(), Currency::FromRaw(12345));
}

TEST_F(BaseEntityTest, CustomerGroupIdHasNoAttribute) {
  TBaseCustomerFX e(nullptr, Writable.get());
  try {
    e.Properties()->CustomerGroupID();
    ADD_FAILURE() << "reading CustomerGroupID did not fail";
  } catch (const Exception& ex) {
    EXPECT_EQ(ex.Message(), "TTableDef.GetItem: TableDef 'Customer' does not contain an item named 'CustomerGroupID'!");
  }
  try {
    e.Properties()->SetCustomerGroupID(3);
    ADD_FAILURE() << "writing CustomerGroupID did not fail";
  } catch (const Exception& ex) {
    EXPECT_EQ(ex.Message(), "TBaseCustomerFX.SetValues: Attribute 'CustomerGroupID' doesn't exist! (Value = 3)");
  }
}

TEST_F(BaseEntityTest, SettingsLogFacadeKeepsMemoAsTextAndTimestampAsDate) {
  TBaseLogMirvanoFX e(nullptr, Writable.get());
  EXPECT_EQ(e.TableDef()->TableName(), "LogMirvano");
  TLogMirvanoAccess& p = *e.Properties();
  EXPECT_EQ(p.Text(), "");
  p.SetText("HotelName: \xC3\x85re");
  p.SetDateStamp(45000.5);
  p.SetUserIdNumber(9);
  EXPECT_EQ(p.Text(), "HotelName: \xC3\x85re");
  EXPECT_EQ(p.DateStamp(), 45000.5);
  EXPECT_EQ(e.TableDef()->GetItem("Text")->FieldValue.AsString(), "HotelName: \xC3\x85re");
  EXPECT_EQ(e.GetAsInteger("UserIdNumber"), 9);
}

}  // namespace
}  // namespace mirvano
