// The cash-box entities: the event abbreviations, and the exact statements on
// the scripted server.
#include "entities/CashBoxFX.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/ScriptedStates_testutil.h"
#include "entities/CashBoxPersonelXTabFX.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

TEST(CashBoxEvents, AbbreviationOfAnIndex) {
  const struct {
    const char* Value;
    const char* Expected;
  } cases[] = {{"0", "CIS"}, {"2", "CRS"}, {"3", "CDO"}, {"10", "CRC"}, {"11", "11"},
               {"-1", "-1"}, {"x", "x"},   {"", ""},     {"3a", "3a"}};
  for (const auto& c : cases) EXPECT_EQ(TCashBoxFX::GetCashBoxEventAbb(c.Value), c.Expected) << c.Value;
}

TEST(CashBoxEvents, ListOfAbbreviationsAndNames) {
  EXPECT_EQ(TCashBoxFX::GetCashBoxEventListAbbTextCR_FMT(),
            "CIS - Cash Incomplete Sales\r\n"
            "CRS - Cash Receipt Sales\r\n"
            "CRS - Cash Receipt Sales\r\n"
            "CDO - Cash Drawer Opening\r\n"
            "PCC - Petty Cash Change\r\n"
            "PCW - Price Changed Ware\r\n"
            "PCP - Price Changed Product\r\n"
            "ZRP - Z-Report Print\r\n"
            "XRP - X-Report Print\r\n"
            "ZRC - Z-Report Copy\r\n"
            "CRC - Cash Receipt Copy\r\n");
}

class CashBoxStatementTest : public testing::TScriptedStatesTest {
 protected:
  void SetUp() override {
    TScriptedStatesTest::SetUp();
    Server.On("SELECT", testing::TScriptedServer::Table({{"PK_CashBox", ftInteger}}, {}));
  }
  const testing::TScriptedServer::TCall& LastCall() const { return Server.Calls().back(); }

  TUnitsRunning Units;
};

TEST_F(CashBoxStatementTest, EditListByKey) {
  TCashBoxFX q(nullptr, Writable.get());
  q.SelectForEditList();
  q.Properties()->SetPK_CashBox(7);
  q.Open();
  EXPECT_EQ(LastCall().Sql,
            "/*TStringListFX.SelectForEditList*/ SELECT PK_CashBox, Name, Amount FROM Cashbox WITH (NOLOCK) \r\n"
            "WHERE dbo.CashBox.PK_CashBox=?\r\n");
  EXPECT_EQ(LastCall().Params, std::vector<TDbxValue>{TDbxValue::FromInt(7)});
}

TEST_F(CashBoxStatementTest, ConditionLinesOfTheBuilders) {
  const struct {
    std::function<void(TCashBoxFX&)> Build;
    const char* Where;
    std::vector<TDbxValue> Params;
  } cases[] = {
      {[](TCashBoxFX& q) { q.ExcludeSystem(); }, "WHERE Name <> 'System'\r\n", {}},
      {[](TCashBoxFX& q) { q.SelectOnlyActive(); }, "WHERE ISNULL(MarkAsDeleted, 0) = 0\r\n", {}},
      {[](TCashBoxFX& q) { q.SelectSelectable(); },
       "WHERE Name <> 'System' AND NOT CashRegisterMarking IS NULL AND MArkAsDeleted IS NULL\r\n",
       {}},
      {[](TCashBoxFX& q) {
         q.SelectOnlyActive();
         q.SelectForDepartment("4, 9");
       },
       "WHERE ISNULL(MarkAsDeleted, 0) = 0\r\nAND FK_Department IN (?,?)\r\n",
       {TDbxValue::FromInt(4), TDbxValue::FromInt(9)}},
  };
  for (const auto& c : cases) {
    TCashBoxFX q(nullptr, Writable.get());
    c.Build(q);
    q.Open();
    EXPECT_EQ(LastCall().Sql, String("/*TCashBoxFX.CreateSQL*/ SELECT * FROM dbo.CashBox WITH (NOLOCK) \r\n") + c.Where);
    EXPECT_EQ(LastCall().Params, c.Params);
  }
}

TEST_F(CashBoxStatementTest, OpeningADrawerIsOneIncrementOnTheServer) {
  // The last rule answers first: one row once, then none.
  Server.On("LogOpenTray", testing::TScriptedServer::Affected(0));
  Server.On("LogOpenTray", testing::TScriptedServer::Affected(1), 1);
  EXPECT_TRUE(TCashBoxFX::LogOpenTray(Writable.get(), 12));
  ASSERT_EQ(Server.Calls().size(), 1u);  // no read before the write
  EXPECT_EQ(LastCall().Sql,
            "/*TCashBoxFX.LogOpenTray*/ UPDATE CashBox SET OpenCount = ISNULL(OpenCount, 0) + 1\r\n"
            "WHERE PK_CashBox = ?\r\n");
  EXPECT_EQ(LastCall().Params, std::vector<TDbxValue>{TDbxValue::FromInt(12)});
  EXPECT_FALSE(TCashBoxFX::LogOpenTray(Writable.get(), 13));
}

TEST_F(CashBoxStatementTest, DeleteForPersonel) {
  Server.On("DeleteForPersonel", testing::TScriptedServer::Affected(2));
  for (int user : {0, -3}) EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(Writable.get(), user));
  EXPECT_TRUE(Server.Calls().empty());
  EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(Writable.get(), 41));
  EXPECT_EQ(Server.Statements(), std::vector<std::string>{
                                     "/*TCashBoxPersonelXTabFX.DeleteForPersonel*/DELETE CashBoxPersonelXTab WHERE "
                                     "FK_Personel = 41\r\n"});
}

TEST_F(CashBoxStatementTest, CashBoxesOfAUserArePreparedOnceWithTwoCriteria) {
  Server.On("SelectWithCashboxInfo", testing::TScriptedServer::Table({{"FK_CashBox", ftInteger}}, {}));
  TCashBoxPersonelXTabFX q(nullptr, Writable.get());
  q.SelectWithCashboxInfo();
  EXPECT_TRUE(Server.Calls().empty());  // built, not sent
  q.Properties()->SetFK_Personel(40);
  q.SetAsInteger("FK_Department", 10);
  q.Open();
  EXPECT_EQ(LastCall().Sql,
            "/*TCashBoxPersonelXTabFX.SelectWithCashboxInfo*/\r\n"
            "select CPX.*, CB.Name, CB.Amount\r\n"
            "from dbo.CashBoxPersonelXTab CPX with (NOLOCK)\r\n"
            "  inner join dbo.CashBox CB with (NOLOCK) on CPX.FK_Cashbox = CB.PK_Cashbox\r\n"
            "WHERE CPX.FK_Personel=?\r\nAND CB.FK_Department=?\r\n");
  EXPECT_EQ(LastCall().Params, (std::vector<TDbxValue>{TDbxValue::FromInt(40), TDbxValue::FromInt(10)}));
}

}  // namespace
}  // namespace mirvano
