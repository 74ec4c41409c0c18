// Staff cards for real on the embedded engine, and the exact staff-card
// select on the scripted server.
#include "entities/PersonnelCardXTabFX.h"

#include <gtest/gtest.h>

#include "data/MirvanoFX.h"
#include "data/ScriptedStates_testutil.h"
#include "entities/EmbeddedEntities_testutil.h"

namespace mirvano {
namespace {

// Each test runs on the embedded engine with these five tables created and seeded beforehand.
class PersonnelCardTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    Tables->Create({"Personel", "Card", "CardType", "CardTypeXTab", "PersonnelCardXTab"});
    Tables->Seed("Personel", {"UserIDNumber", "UserIDCode", "PASSWD"},
                 {{1, "ANNA", "pa"}, {2, "BO", "pb"}, {3, "CEM", "pc"}});
    Tables->Seed("Card", {"PK_Card", "CardString", "LogNumber"},
                 {{10, " ^4711?x tpbc ", 1}, {11, " ^4712? TPBC ", 2}, {12, "c12", 3}, {13, "c13", 4}});
    // Type 3 has the login kind but is disabled, so the staff-card join drops every card linked
    // only to it.
    Tables->Seed("CardType", {"PK_CardType", "Type", "Enabled", "Name"},
                 {{1, int(ctLogin), true, "Login"}, {2, int(ctBonus), true, "Bonus"}, {3, int(ctLogin), false, "Old"}});
    // Each card has one type: card 12 uses the disabled type, and card 13 uses the enabled login
    // type, so it is excluded only through its deleted link.
    Tables->Seed("CardTypeXTab", {"FK_Card", "FK_CardType"}, {{10, 1}, {11, 2}, {12, 3}, {13, 1}});
    // 1-10 an active login card, 2-11 an active bonus card, 3-12 a login
    // card of a disabled type, 3-13 a deleted link.
    Tables->Seed("PersonnelCardXTab", {"UserIDNumber", "FK_Card", "LogNumberCreate", "LogNumberDelete"},
                 {{1, 10, 5, Variant::Null()},
                  {2, 11, 6, Variant::Null()},
                  {3, 12, 7, Variant::Null()},
                  {3, 13, 8, 9}});
  }

  // "user-card:create:delete" of every link, by user and card.
  std::vector<String> Links() {
    TBaseQuery q(nullptr, State.get());
    q.SQL().Add("SELECT UserIDNumber, FK_Card, LogNumberCreate, LogNumberDelete FROM PersonnelCardXTab "
                "ORDER BY UserIDNumber, FK_Card");
    q.Open();
    std::vector<String> rows;
    // A null delete number prints as "null", so active and deleted links compare as plain text.
    for (; !q.Eof(); q.Next())
      rows.push_back(q.Fields(0).AsString() + "-" + q.Fields(1).AsString() + ":" + q.Fields(2).AsString() + ":" +
                     (q.Fields(3).IsNull() ? String("null") : q.Fields(3).AsString()));
    return rows;
  }
};

TEST_F(PersonnelCardTest, GivesTheUserOfAnActiveLoginCardOnly) {
  // The outputs start non-empty to show that a failed lookup clears them.
  String code = "x", password = "y";
  EXPECT_TRUE(TPersonnelCardXTabFX::GetUserInfoFromCard(10, ctLogin, code, password));
  EXPECT_EQ(code, "ANNA");
  EXPECT_EQ(password, "pa");
  // Each card fails on a different join condition: 11 has the bonus kind, 12 a disabled type, 13 a
  // deleted link, and 99 has no link at all.
  for (int card : {11, 12, 13, 99}) {  // other kind, disabled type, deleted link, no card
    EXPECT_FALSE(TPersonnelCardXTabFX::GetUserInfoFromCard(card, ctLogin, code, password)) << card;
    EXPECT_EQ(code, "");
    EXPECT_EQ(password, "");
  }
  // Card 11 matches once it is asked for under its own kind.
  EXPECT_TRUE(TPersonnelCardXTabFX::GetUserInfoFromCard(11, ctBonus, code, password));
  EXPECT_EQ(code, "BO");
}

TEST_F(PersonnelCardTest, FindsTheActiveLinksOfUsersAndCards) {
  // The -5 sentinels show that a False result leaves the output untouched.
  int card = -5, user = -5;
  EXPECT_TRUE(TPersonnelCardXTabFX::PersonnelCardExists(3, card));
  EXPECT_EQ(card, 12);
  card = -5;
  EXPECT_FALSE(TPersonnelCardXTabFX::PersonnelCardExists(4, card));
  EXPECT_EQ(card, -5);
  EXPECT_TRUE(TPersonnelCardXTabFX::PersonnelCardAssigned(11, user));
  EXPECT_EQ(user, 2);
  user = -5;
  EXPECT_FALSE(TPersonnelCardXTabFX::PersonnelCardAssigned(13, user));  // deleted link
  EXPECT_EQ(user, -5);

  int key1 = 0, key2 = 0;
  TCardType type = ctBonus;
  EXPECT_TRUE(TPersonnelCardXTabFX::FindByCardString(" ^4711?x tpbc ", key1, key2, type));
  // With pksOne the first key is the user number; the second key comes back as -1.
  EXPECT_EQ(key1, 1);  // the user, not the card
  EXPECT_EQ(key2, -1);
  EXPECT_EQ(type, ctLogin);
  // When no card string matches, key1 becomes -1 and the type becomes ctUnknown even though the
  // result is False.
  EXPECT_FALSE(TPersonnelCardXTabFX::FindByCardString("%", key1, key2, type));
  EXPECT_EQ(key1, -1);
  EXPECT_EQ(type, ctUnknown);
}

TEST_F(PersonnelCardTest, OpensTheActiveLinksOfTheListedUsersOrOfEveryone) {
  TPersonnelCardXTabFX links(nullptr, State.get());
  TClientDataSet none;
  // The empty, inactive dataset adds no user condition. Only 1-10 and 2-11 remain: 3-12 has a
  // disabled type and 3-13 is deleted. The type prints as its ordinal, 4 for ctLogin and 2 for
  // ctBonus.
  links.OpenByPrimaryKey(&none);
  std::vector<String> rows;
  for (links.Client()->First(); !links.Client()->Eof(); links.Client()->Next())
    rows.push_back(links.GetAsString("UserIDCode") + ":" + links.GetAsString("CardString") + ":" +
                   IntToStr(int(links.Properties()->Type())));
  EXPECT_EQ(rows, (std::vector<String>{"ANNA: ^4711?x tpbc :4", "BO: ^4712? TPBC :2"}));

  TExtQuery users(nullptr, State.get());
  users.SelectSQL().Add("SELECT UserIDNumber FROM Personel WHERE UserIDNumber IN (2, 3)");
  users.Client()->Open();
  // Users 2 and 3 are bound; only 2-11 survives the join, and Passwd is BO's password.
  links.OpenByPrimaryKey(users.Client());
  ASSERT_EQ(links.Client()->RecordCount(), 1);
  EXPECT_EQ(links.Properties()->FK_Card(), 11);
  EXPECT_EQ(links.GetAsString("Passwd"), "pb");
}

TEST_F(PersonnelCardTest, DeletesAndReactivatesALinkInsteadOfAddingASecond) {
  // Deactivates 1-10 with delete number 20.
  TPersonnelCardXTabFX::PersonnelCardDelete(State.get(), 1, 10, 20);
  // The link is no longer active, so FirstActiveLink fails and 20 stays.
  TPersonnelCardXTabFX::PersonnelCardDelete(State.get(), 1, 10, 21);  // already inactive
  // No row exists for user 2 with card 10, so nothing changes.
  TPersonnelCardXTabFX::PersonnelCardDelete(State.get(), 2, 10, 22);  // no such link
  EXPECT_EQ(Links()[0], "1-10:5:20");
  // The deleted 1-10 row is reused with create number 30 and a null delete number; no second 1-10
  // row appears.
  TPersonnelCardXTabFX::PersonnelCardAdd(State.get(), 1, 10, 30);
  // There is no 2-10 row yet, so this one is inserted.
  TPersonnelCardXTabFX::PersonnelCardAdd(State.get(), 2, 10, 31);
  // The rows are ordered by user and then by card, so the inserted 2-10 row sits before 2-11.
  EXPECT_EQ(Links(), (std::vector<String>{"1-10:30:null", "2-10:31:null", "2-11:6:null", "3-12:7:null", "3-13:8:9"}));
}

// Every SQL statement goes to a scripted server that records each call.
class PersonnelCardScriptedTest : public testing::TScriptedStatesTest {
 protected:
  TUnitsRunning Units;
};

TEST_F(PersonnelCardScriptedTest, LeavesTheTableOperationsToTheTables) {
  TBaseCardXTabFX base(nullptr);
  // The base class leaves both operations abstract, so calling them throws EAbstractError.
  EXPECT_THROW(base.PrimaryKeySet(), EAbstractError);
  EXPECT_THROW(base.OpenByPrimaryKey(TCardXTabPrimaryKeys{}), EAbstractError);
  TPersonnelCardXTabFX staff(nullptr);
  // The staff class overrides only the dataset overload; the key-set overload is inherited through
  // the using declaration and still throws.
  EXPECT_THROW(staff.OpenByPrimaryKey(TCardXTabPrimaryKeys{}), EAbstractError);
}

TEST_F(PersonnelCardScriptedTest, SelectsTheUserOfACardWithTheStaffCardJoin) {
  Server.On("SELECT P.UserIDCode", testing::TScriptedServer::Table({{"UserIDCode", ftString}, {"Passwd", ftString}},
                                                          {{TDbxValue::FromText("ANNA"), TDbxValue::FromText("pa")}}));
  String code, password;
  EXPECT_TRUE(TPersonnelCardXTabFX::GetUserInfoFromCard(10, ctLogin, code, password));
  EXPECT_EQ(code, "ANNA");
  ASSERT_EQ(Server.Calls().size(), 1u);
  // This is the hint the select receives under the default hint set.
  const String h = " WITH (NOLOCK) ";
  // The first condition's leading AND becomes WHERE, the lines are joined by CRLF, and the card
  // number and the login ordinal 4 appear inline.
  EXPECT_EQ(Server.Calls()[0].Sql,
            "/*TPersonnelCardXTabFX.OpenByPrimaryKey*/ SELECT P.UserIDCode,P.Passwd FROM Personel P " + h +
                "INNER JOIN PersonnelCardXTab PCX " + h +
                " ON P.UserIDNumber=PCX.UserIDNumber AND PCX.LogNumberDelete IS NULL INNER JOIN Card " + h +
                " ON PCX.FK_Card=Card.PK_Card INNER JOIN CardTypeXTab CTX " + h +
                " ON Card.PK_Card=CTX.FK_Card INNER JOIN CardType CT " + h +
                " ON CTX.FK_CardType=CT.PK_CardType AND CT.Enabled=1\r\nWHERE PCX.FK_Card = 10\r\nAND CT.Type = 4\r\n");
}

// Refused under the row lock, the select is rebuilt and sent again: the
// card string stays bound.
TEST_F(PersonnelCardScriptedTest, TheCardStringSurvivesARecoveryRebuild) {
  // Any statement containing "Card.CardString" receives an empty two-column table.
  Server.On("Card.CardString", testing::TScriptedServer::Table({{"UserIDNumber", ftInteger}, {"FK_Card", ftInteger}}, {}));
  // The server is scripted to refuse the select with a lock timeout; the two calls asserted below
  // show that the statement is sent again.
  Server.Fail("Card.CardString", "Lock request time out period exceeded.", "HYT00", 1222, 1);
  TPersonnelCardXTabFX links(nullptr);
  links.SetTableHintSet({sthRowLock});
  links.OpenByCardString(" ^4711? tpbc ");
  ASSERT_EQ(Server.Calls().size(), 2u);
  // The repeated call still carries the card string as its only bound parameter.
  EXPECT_EQ(Server.Calls()[1].Params, std::vector<TDbxValue>{TDbxValue::FromText(" ^4711? tpbc ")});
}

}  // namespace
}  // namespace mirvano
