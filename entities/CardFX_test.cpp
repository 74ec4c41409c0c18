// Cards for real on the embedded engine, the search by card number among
// them; its statement's text on the scripted server.
#include "entities/CardFX.h"

#include <gtest/gtest.h>

#include "data/ScriptedStates_testutil.h"
#include "entities/EmbeddedEntities_testutil.h"

namespace mirvano {
namespace {

class CardTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    Tables->Create({"Card"});
    Tables->Seed("Card", {"CardString", "LogNumber"}, {{" ^4711? tpbc ", 1}});
  }
};

TEST_F(CardTest, AddsFindsAndChangesACard) {
  const int key = TCardFX::CardAdd(State.get(), " ^4712? TPBC ", 7);
  EXPECT_EQ(key, 2);
  int found = -1;
  EXPECT_TRUE(TCardFX::CardExist(" ^4712? tpbc ", found));  // without regard to case, as on the server
  EXPECT_EQ(found, 2);
  EXPECT_FALSE(TCardFX::CardExist("%", found));
  EXPECT_EQ(found, 0);

  TCardFX::CardUpdate(State.get(), 2, " ^4713? tpbc ");
  String text = "x";
  EXPECT_TRUE(TCardFX::GetCardString(2, text));
  EXPECT_EQ(text, " ^4713? tpbc ");
  EXPECT_TRUE(TCardFX::GetCardString(1, text));
  EXPECT_EQ(text, " ^4711? tpbc ");
  EXPECT_FALSE(TCardFX::GetCardString(3, text));
  EXPECT_EQ(text, "");
}

// The card's data is a secret: a failure text that lists the criteria
// shows it masked.
TEST_F(CardTest, ListsTheCardStringCriterionMasked) {
  TCardFX card(nullptr, State.get());
  card.Properties()->SetCardString(" ^4711? tpbc ");
  card.Properties()->SetLogNumber(1);
  EXPECT_EQ(card.TableDef()->GetAssignedFieldValues(), "Card params: CardString=***;\r\nLogNumber=1;\r\n");
}

// The search by card number: a pattern joined around the number with "+".
class EmbeddedCardByNumberTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    Tables->Create({"Card"});
    Tables->Seed("Card", {"CardString", "LogNumber"},
                 {{" ^4711? tpbc ", 1},
                  {" ^4711? TPBC ", 5},
                  {" ;x & 4711? tpbc ", 7},  // the number after "& "
                  {" ^4712? tpbc ", 9},      // another number
                  {" ^4711? abcd ", 11},     // not a card of this kind
                  {" ^47%1? tpbc ", 3}});
  }
};

TEST_F(EmbeddedCardByNumberTest, FindsTheNewestCardOfTheKindThatHoldsTheNumber) {
  String text;
  EXPECT_TRUE(TCardFX::GetCardStringByCardNo("4711", text));
  EXPECT_EQ(text, " ;x & 4711? tpbc ");
  EXPECT_TRUE(TCardFX::GetCardStringByCardNo("4712", text));
  EXPECT_EQ(text, " ^4712? tpbc ");
}

// The number's wildcards match themselves only; an empty number or a part of
// one finds no card.
TEST_F(EmbeddedCardByNumberTest, MatchesTheNumberAsItStands) {
  const struct {
    const char* Number;
    const char* Found;  // nullptr: no card
  } cases[] = {{"47%1", " ^47%1? tpbc "}, {"47_1", nullptr}, {"%", nullptr}, {"471", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    String text = "x";
    EXPECT_EQ(TCardFX::GetCardStringByCardNo(c.Number, text), c.Found != nullptr);
    EXPECT_EQ(text, c.Found != nullptr ? c.Found : "");
  }
}

class CardByNumberTest : public testing::TScriptedStatesTest {
 protected:
  TUnitsRunning Units;
};

TEST_F(CardByNumberTest, FindsTheNewestCardThatHoldsTheNumber) {
  Server.On("SELECT CardString", testing::TScriptedServer::Table({{"CardString", ftString}},
                                                                 {{TDbxValue::FromText(" ^4711? tpbc ")}}));
  String text;
  EXPECT_TRUE(TCardFX::GetCardStringByCardNo("4711", text));
  EXPECT_EQ(text, " ^4711? tpbc ");
  ASSERT_EQ(Server.Calls().size(), 1u);
  EXPECT_EQ(Server.Calls()[0].Sql,
            "SELECT CardString FROM dbo.Card WITH (NOLOCK)\r\n"
            "WHERE (CardString LIKE '%^' + ? + '?% ' ESCAPE '\\' OR CardString LIKE ' %& ' + ? + '?% ' ESCAPE '\\')"
            " AND (CardString LIKE ' %tpbc% ' OR CardString LIKE ' %TPBC% ')\r\n"
            "order by LogNumber desc\r\n");
  EXPECT_EQ(Server.Calls()[0].Params, (std::vector<TDbxValue>{TDbxValue::FromText("4711"), TDbxValue::FromText("4711")}));
}

// The number is matched as it stands: its wildcards are escaped, and an
// empty number, which would match every card, finds none without asking.
TEST_F(CardByNumberTest, AWildcardOrAnEmptyNumberMatchesNoCard) {
  Server.On("SELECT CardString", testing::TScriptedServer::Table({{"CardString", ftString}}, {}));
  String text = "x";
  EXPECT_FALSE(TCardFX::GetCardStringByCardNo("", text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(Server.Calls().empty());

  EXPECT_FALSE(TCardFX::GetCardStringByCardNo("%", text));
  ASSERT_EQ(Server.Calls().size(), 1u);
  for (const TDbxValue& p : Server.Calls()[0].Params) EXPECT_EQ(p.AsText(), "\\%");
  EXPECT_EQ(TCardFX::EscapeLikeText("1_2[3]\\%"), "1\\_2\\[3]\\\\\\%");
}

}  // namespace
}  // namespace mirvano
