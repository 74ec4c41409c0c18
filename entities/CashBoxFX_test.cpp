// The cash-box entities: the event abbreviations, and the exact statements on
// the scripted server.
#include "entities/CashBoxFX.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "data/ScriptedStates_testutil.h"
#include "entities/CashBoxPersonelXTabFX.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

// 11 and -1 are integers outside 0 to 10, and "x", "", "3a" are not integers, so each comes back
// unchanged. Index 2 gives CRS, like 1.
TEST(CashBoxEvents, AbbreviationOfAnIndex) {
  const struct {
    const char* Value;
    const char* Expected;
  } cases[] = {{"0", "CIS"}, {"2", "CRS"}, {"3", "CDO"}, {"10", "CRC"}, {"11", "11"},
               {"-1", "-1"}, {"x", "x"},   {"", ""},     {"3a", "3a"}};
  for (const auto& c : cases) EXPECT_EQ(TCashBoxFX::GetCashBoxEventAbb(c.Value), c.Expected) << c.Value;
}

// CRS - Cash Receipt Sales appears twice because entries 1 and 2 of both tables are the same.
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
    // Any SELECT gets an empty table with one integer column, so Open succeeds without rows.
    Server.On("SELECT", testing::TScriptedServer::Table({{"PK_CashBox", ftInteger}}, {}));
  }
  // Each call the scripted server received is kept in order, and this one is the last of them.
  const testing::TScriptedServer::TCall& LastCall() const { return Server.Calls().back(); }

  TUnitsRunning Units;
};

// The key goes into the WHERE clause as a parameter marker, and 7 is sent as a bound integer.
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

// The first condition line starts with WHERE and each later one with AND. "4, 9" is split, trimmed
// and bound as two integer parameters, one marker each.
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

// The first LogOpenTray call matches the rule for one row and returns true. The second gets 0 rows
// and returns false. Only one call is recorded, so the increment happens inside the UPDATE without
// a prior read.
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

// Users 0 and -3 send nothing. For 41 the number is written into the DELETE text as digits, so
// there is no parameter.
TEST_F(CashBoxStatementTest, DeleteForPersonel) {
  Server.On("DeleteForPersonel", testing::TScriptedServer::Affected(2));
  for (int user : {0, -3}) EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(Writable.get(), user));
  EXPECT_TRUE(Server.Calls().empty());
  EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(Writable.get(), 41));
  EXPECT_EQ(Server.Statements(), std::vector<std::string>{
                                     "/*TCashBoxPersonelXTabFX.DeleteForPersonel*/DELETE CashBoxPersonelXTab WHERE "
                                     "FK_Personel = 41\r\n"});
}

// Building only prepares the text; nothing is sent until Open. Then the two criteria are bound in
// order, FK_Personel 40 and then FK_Department 10.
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

// The journal's statement as the server receives it, with the line ends as
// in the golden file (LF).
class CashBoxJournalTest : public CashBoxStatementTest {
 protected:
  static std::string Golden(const std::string& AName) {
    // Binary mode keeps the golden file's bytes as they are; its line ends are LF.
    std::ifstream in(std::string(MIRVANO_SOURCE_DIR) + "/entities/testdata/" + AName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Received() {
    std::string sql = LastCall().Sql;
    // The received text ends lines with CR LF, so removing every CR makes it comparable with the
    // LF golden file.
    std::erase(sql, '\r');
    return sql;
  }
};

TEST_F(CashBoxJournalTest, ElevenPartsWithoutListsCoverWholeDays) {
  Server.On("SelectForJournalReport", testing::TScriptedServer::Table({{"CBE", ftInteger}}, {}));
  TCashBoxFX q(nullptr, Writable.get());
  // One day, from a time in the afternoon: the period is the whole day.
  q.SelectForJournalReport(EncodeDate(2026, 3, 5) + 0.75, EncodeDate(2026, 3, 5), "", "", "", "", "");
  q.Open();
  EXPECT_EQ(Received(), Golden("cashbox_journal.sql"));
  EXPECT_TRUE(LastCall().Params.empty());
}

// Each of the 11 parts carries the hotel list, so with two hotels, 22 of the 34 parameters are
// hotels. Parts 0, 1 and 2 add the other lists: 7, 4 and 6 parameters including their hotels.
TEST_F(CashBoxJournalTest, ListsBindTheirNumbersInEveryPartThatCarriesTheirColumn) {
  Server.On("SelectForJournalReport", testing::TScriptedServer::Table({{"CBE", ftInteger}}, {}));
  TCashBoxFX q(nullptr, Writable.get());
  q.SelectForJournalReport(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5), "100, 200", "7", "40", "3", "1200,1201");
  q.Open();
  EXPECT_EQ(Received(), Golden("cashbox_journal_lists.sql"));
  // In the order of the conditions: part 0 departments, hotels, users,
  // wares, ware groups; 1 users, hotels, departments; 2 wares, users,
  // hotels, departments; 3 to 9 hotels; 10 hotels, users.
  const auto hotels = {TDbxValue::FromInt(100), TDbxValue::FromInt(200)};
  const auto wares = {TDbxValue::FromInt(1200), TDbxValue::FromInt(1201)};
  const TDbxValue department = TDbxValue::FromInt(7), user = TDbxValue::FromInt(40), group = TDbxValue::FromInt(3);
  std::vector<TDbxValue> expected{department};
  expected.insert(expected.end(), hotels);
  expected.push_back(user);
  expected.insert(expected.end(), wares);
  expected.push_back(group);
  expected.push_back(user);
  expected.insert(expected.end(), hotels);
  expected.push_back(department);
  expected.insert(expected.end(), wares);
  expected.push_back(user);
  expected.insert(expected.end(), hotels);
  expected.push_back(department);
  // Parts 3 to 9 carry only the hotel list: 7 parts with 2 values each give 14 parameters.
  for (int part = 3; part <= 9; ++part) expected.insert(expected.end(), hotels);
  expected.insert(expected.end(), hotels);
  expected.push_back(user);
  EXPECT_EQ(LastCall().Params, expected);
}

// The user item is not an integer, so building raises before the statement text changes and before
// anything is sent.
TEST_F(CashBoxJournalTest, ABadListItemSendsNothingAndKeepsTheStatement) {
  Server.On("SelectForJournalReport", testing::TScriptedServer::Table({{"CBE", ftInteger}}, {}));
  TCashBoxFX q(nullptr, Writable.get());
  q.SelectForJournalReport(EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 5), "", "", "", "", "");
  const String before = q.SelectSQL().Text();
  EXPECT_THROW(q.SelectForJournalReport(EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 5), "100", "", "40); DROP TABLE x --",
                                        "", ""),
               EConvertError);
  EXPECT_EQ(q.SelectSQL().Text(), before);
  EXPECT_TRUE(Server.Calls().empty());
  // A later journal drops the parameters of the earlier one.
  q.SelectForJournalReport(EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 5), "", "", "", "", "");
  q.Open();
  EXPECT_EQ(Received(), Golden("cashbox_journal.sql"));
}

}  // namespace
}  // namespace mirvano
