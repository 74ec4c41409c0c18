/*
 * Exercises TExtQuery and its helpers against a scripted database server: table hint clauses,
 * field-name lists, money rounding, SQL built from a table definition's criteria, sort numbers and
 * select modes, caller values bound as parameters, recovery when opening fails, master-detail
 * relations and last-statement lookup. Most cases use the ExtQueryTest fixture, whose Server
 * records each statement it receives with its parameters and connection, so assertions can compare
 * the exact text sent. CustomerDef and AddressDef supply two small table definitions joined by the
 * ADDRESSES relation. A typical case sets criteria on a query, calls CreateSQL, Prepare or Open,
 * then compares SQL lines or recorded calls.
 */
#include "data/DataComponents.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/DbAdaptDBX.h"
#include "data/MirvanoFX.h"
#include "data/PoolableState.h"
#include "foundation/MirvanoBroadcaster.h"
#include "framework/FrameworkUnits_testutil.h"
#include "data/ScriptedStates_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "foundation/SystemTL.h"
#include "platform/dbx/ScriptedServer_testutil.h"
#include "platform/vcl/Dialogs.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// A small Customer table: key, text, integer, money, date, a relation.
std::unique_ptr<TTableDef> CustomerDef() {
  // The constructor flag and the positional Add arguments are passed as given; the cases below
  // depend on the column names, their types, the key column and the ADDRESSES entry.
  auto def = std::make_unique<TTableDef>(true);
  def->SetTableName("Customer");
  // CustomerNumber is the only column whose first three flags are all true; GetPrimaryKey(0) later
  // returns it, and its provider flags include pfInKey.
  def->Add("CustomerNumber", ftInteger, 0, true, true, true, 0, 0, "", "", "", "");
  def->Add("Name", ftString, 50, false, true, false, 0, 0, "", "", "", "");
  def->Add("CountryNumber", ftInteger, 0, false, true, false, 0, 0, "", "", "", "");
  // CustomerNumberX lets a case check that a parameter whose name merely begins with another
  // column's name, :CustomerNumberX here, is not taken for :CustomerNumber.
  def->Add("CustomerNumberX", ftInteger, 0, false, true, false, 0, 0, "", "", "", "");
  def->Add("Balance", ftCurrency, 0, false, true, false, 0, 0, "", "", "", "");
  def->Add("Created", ftDateTime, 0, false, true, false, 0, 0, "", "", "", "");
  def->Add("Photo", ftBlob, 0, false, true, false, 0, 0, "", "", "", "");
  // Not a stored column: ftUnknown marks the relation entry that Relation("ADDRESSES", ...)
  // follows, and its trailing names tie CustomerNumber to Address.FK_CustomerNumber, which the
  // related query then receives as a criterion.
  def->Add("ADDRESSES", ftUnknown, 0, false, false, false, 0, 0, "CustomerNumber", "FK_CustomerNumber",
           "Address", "");
  return def;
}

// The detail side of ADDRESSES: an auto-increment key, the FK_CustomerNumber column filled from
// the master row, and two plain columns.
std::unique_ptr<TTableDef> AddressDef() {
  auto def = std::make_unique<TTableDef>(true);
  def->SetTableName("Address");
  def->Add("AddressId", ftAutoInc, 0, true, true, true, 0, 0, "", "", "", "");
  // A relation copies the master's key into this column; RelationFollowsTheMasterRow reads the
  // copy back as 7.
  def->Add("FK_CustomerNumber", ftInteger, 0, false, true, false, 0, 0, "", "", "", "");
  def->Add("AddressTypeNumber", ftInteger, 0, false, true, false, 0, 0, "", "", "", "");
  def->Add("Street", ftString, 50, false, true, false, 0, 0, "", "", "", "");
  return def;
}

// Copies the list so that a whole SQL text can be compared with one EXPECT_EQ and printed line by
// line when it differs.
std::vector<String> Lines(const TStrings& list) {
  std::vector<String> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

// Starts the framework units for one test and leaves the process as it found
// it: a broadcaster that was available before is available again afterwards,
// for the tests that use it without starting the units.
class TUnitsForTest {
 public:
  // FAvailable is read in the initializer list, before StartUnits runs in the body, so starting
  // the units cannot hide whether a broadcaster already existed.
  TUnitsForTest() : FAvailable(BroadcasterAvailable()) { StartUnits(); }
  // StopUnits runs first; a broadcaster that existed on entry and is gone afterwards is
  // initialized again, while one that was absent on entry stays absent.
  ~TUnitsForTest() {
    StopUnits();
    if (FAvailable && !BroadcasterAvailable()) MirvanoBroadcaster::TUnitController::Initialization();
  }

 private:
  // Declared before FAvailable, so it is constructed before BroadcasterAvailable() is read and
  // destroyed only after the destructor body has stopped the units.
  TUnitsStopped FStopped;
  bool FAvailable;
};

// The lines after the select line.
std::vector<String> Tail(const TStrings& list) {
  // Built from Lines, so Tail is the statement minus its first line, usually the generated SELECT
  // with its class and method tag.
  std::vector<String> out = Lines(list);
  // The check keeps erase from being called on an empty vector; an empty list gives an empty
  // result.
  if (!out.empty()) out.erase(out.begin());
  return out;
}

// Cases use Server, Writable and ReadOnly from the base fixture; each case scripts Server with On
// and Fail and reads back what was sent.
class ExtQueryTest : public testing::TScriptedStatesTest {
 protected:
  // The query has no owner, so the returned unique_ptr alone frees it; it works on the Writable
  // state.
  std::unique_ptr<TExtQuery> CustomerQuery() {
    auto q = std::make_unique<TExtQuery>(nullptr, Writable.get());
    auto def = CustomerDef();
    // SetTableDef copies the definition (TableDefinitionCopyAndDeleteAttributes shows edits on the
    // query leave the source unchanged), so def may be destroyed when this returns.
    q->SetTableDef(def.get());
    return q;
  }

  // The statements sent that contain `fragment`.
  std::vector<TScriptedServer::TCall> Sent(const String& fragment) const {
    std::vector<TScriptedServer::TCall> out;
    // Calls accumulate for the whole case unless ClearCalls is used, so counts such as the 2 and 3
    // in LaterCriterionChangesRebuildTheStatement include the earlier opens of the same case.
    for (const auto& c : Server.Calls())
      if (c.Sql.find(fragment) != String::npos) out.push_back(c);
    return out;
  }

};

// Each row pairs a hint set with its exact clause, surrounding spaces included. An empty set,
// sthNone and sthNoLock give NOLOCK; sthRowLock turns it into UPDLOCK,ROWLOCK; with
// sthReadCommitted present, sthNoLock or sthReadPast adds READPAST in front, and the order stays
// READPAST, READCOMMITTED, UPDLOCK, ROWLOCK.
TEST(TableHints, ClauseForEachHintSet) {
  const struct {
    TSQLTableHintSet Set;
    const char* Clause;
  } cases[] = {
      {{}, " WITH (NOLOCK) "},
      {{sthNone}, " WITH (NOLOCK) "},
      {{sthNoLock, sthReadPast}, " WITH (NOLOCK) "},
      {{sthRowLock}, " WITH (UPDLOCK,ROWLOCK) "},
      {{sthRowLock, sthNoLock}, " WITH (UPDLOCK,ROWLOCK) "},
      {{sthReadCommitted}, " WITH (READCOMMITTED) "},
      {{sthReadCommitted, sthNoLock}, " WITH (READPAST,READCOMMITTED) "},
      {{sthReadCommitted, sthReadPast}, " WITH (READPAST,READCOMMITTED) "},
      {{sthReadCommitted, sthRowLock}, " WITH (READCOMMITTED,UPDLOCK,ROWLOCK) "},
      {{sthReadCommitted, sthRowLock, sthReadPast}, " WITH (READPAST,READCOMMITTED,UPDLOCK,ROWLOCK) "},
  };
  // Bits() is streamed so a failing row names its set.
  for (const auto& c : cases) EXPECT_EQ(TableHintSQL(c.Set), c.Clause) << "bits " << c.Set.Bits();
}

// Names are split on ';' and trimmed. A leading empty name is kept (";A" gives "" and A, ";" gives
// one empty name) but the empty text after a final ';' is not ("A;" gives only A), and "" gives no
// names.
TEST(FieldNames, ParsesTrimsAndJoins) {
  const struct {
    const char* Text;
    std::vector<String> Names;
  } cases[] = {
      {"A; B", {"A", "B"}}, {";A", {"", "A"}}, {"A;", {"A"}}, {"", {}}, {" a ;B", {"a", "B"}}, {";", {""}},
  };
  for (const auto& c : cases) {
    TFieldNames names(c.Text);
    std::vector<String> got;
    for (int i = 0; i < names.Count(); ++i) got.push_back(names[i]->FieldName());
    EXPECT_EQ(got, c.Names) << c.Text;
  }
  TFieldNames names(" a ;B");
  // IndexOf ignores case: "b" finds B at index 1, and an absent name gives -1.
  EXPECT_EQ(names.IndexOf("b"), 1);
  EXPECT_EQ(names.IndexOf("c"), -1);
  // GetNames joins the trimmed names with ';' and no spaces, so " a ;B" comes back as "a;B".
  EXPECT_EQ(names.GetNames(), "a;B");
  names.SetNames("X;Y;Z");
  EXPECT_EQ(names.Count(), 3);
  // After SetNames the list holds three names at indexes 0 to 2, so index 3 raises EListError.
  EXPECT_THROW(names.Items(3), EListError);
}

// Float values are rounded to four decimals: 2.71828 becomes 2.7183. A parameter with no type set
// becomes ftCurrency, while one already typed ftFMTBcd or ftBCD keeps that type.
TEST(MoneyParameters, RoundToFourDecimalsByParameterType) {
  TParam currency("C");
  SetParamAsFloat(currency, 2.71828);
  EXPECT_EQ(currency.DataType(), ftCurrency);
  EXPECT_EQ(currency.AsString(), "2.7183");

  TParam fmt("F");
  fmt.SetDataType(ftFMTBcd);
  SetParamAsFloat(fmt, 2.71828);
  EXPECT_EQ(fmt.DataType(), ftFMTBcd);
  EXPECT_EQ(fmt.Value().AsDecimalText(), "2.7183");

  TParam bcd("B");
  bcd.SetDataType(ftBCD);
  // The raw Currency value has four implied decimals: -123456 is -12.3456.
  SetParamAsCurrency(bcd, Currency::FromRaw(-123456));
  EXPECT_EQ(bcd.DataType(), ftBCD);
  EXPECT_EQ(bcd.Value().AsDecimalText(), "-12.3456");

  TParam negative("N");
  // -0.00006 is six hundred-thousandths, so rounding at the fourth decimal gives -0.0001, not
  // zero.
  SetParamAsFloat(negative, -0.00006);
  EXPECT_EQ(negative.Value().AsDecimalText(), "-0.0001");
}

// With no criteria the query selects the whole table under the default NOLOCK hint; the leading
// comment names the class and method that built the line, and each line reaches the server ending
// in \r\n.
TEST_F(ExtQueryTest, FreshQueryReadsTheWholeTable) {
  auto q = CustomerQuery();
  Server.On("FROM dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {}));
  q->Open();
  EXPECT_TRUE(q->ActiveExt());
  // ASSERT rather than EXPECT, so an empty result stops the case before [0] is read.
  ASSERT_EQ(Sent("Customer").size(), 1u);
  EXPECT_EQ(Sent("Customer")[0].Sql, "/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) \r\n");

  // After Close, a new hint set reaches the SQL through CreateSQL alone, without contacting the
  // server.
  q->Close();
  EXPECT_FALSE(q->ActiveExt());
  q->SetTableHintSet({sthReadCommitted, sthNoLock});
  q->CreateSQL();
  EXPECT_EQ(Lines(q->SQL()),
            std::vector<String>{"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Customer WITH (READPAST,READCOMMITTED) "});
}

// Conditions follow the definition's column order (CustomerNumber, Name, CountryNumber); the first
// starts with WHERE, the rest with AND. ORDER BY takes the columns with a SortNumber, and OPTION
// (FAST n) is the last line.
TEST_F(ExtQueryTest, CriteriaBecomeConditionsWithBoundParameters) {
  auto q = CustomerQuery();
  q->SetAsInteger("CustomerNumber", 17);
  q->SetAsString("Name", "A%");
  q->SetOperator("Name", {oiwLIKE});
  q->SetAsInteger("CountryNumber", 3);
  // {oiwGreaterThan, oiwEquals} together give >=.
  q->SetOperator("CountryNumber", {oiwGreaterThan, oiwEquals});
  // The prefix replaces dbo.Customer as the qualifier in the condition line only; the ORDER BY
  // line below still writes dbo.Customer.CountryNumber.
  q->TableDef()->GetItem("CountryNumber")->FieldNamePrefix = "c";
  // A negative SortNumber gives DESC; Name with 1 still comes before CountryNumber with -2.
  q->TableDef()->GetItem("CountryNumber")->SortNumber = -2;
  q->TableDef()->GetItem("Name")->SortNumber = 1;
  q->SetOptionFast(10);
  q->CreateSQL();
  EXPECT_EQ(Lines(q->SQL()), (std::vector<String>{
                                 "/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) ",
                                 "WHERE dbo.Customer.CustomerNumber=:CustomerNumber",
                                 "AND dbo.Customer.Name LIKE :Name",
                                 "AND c.CountryNumber>=:CountryNumber",
                                 "ORDER BY dbo.Customer.Name,dbo.Customer.CountryNumber DESC",
                                 "OPTION (FAST 10)",
                             }));
  // Each criterion value is bound to the parameter of the same name as its column.
  EXPECT_EQ(q->ParamByName("CustomerNumber").AsLargeInt(), 17);
  EXPECT_EQ(q->ParamByName("Name").AsString(), "A%");
  EXPECT_EQ(q->ParamByName("CountryNumber").AsLargeInt(), 3);
  // A build clears SqlChanged; later cases set it again by changing a criterion or calling
  // MarkSqlChanged.
  EXPECT_FALSE(q->SqlChanged());

  // A custom ORDER BY stays until it is cleared.
  q->SetOrderBySQL("ORDER BY Personel.UserIdCode");
  // The custom ORDER BY replaces the generated one; it is the second-to-last line because OPTION
  // (FAST 10) stays last. Setting it to "" brings the generated order back.
  q->CreateSQL();
  EXPECT_EQ(q->SQL()[q->SQL().Count() - 2], "ORDER BY Personel.UserIdCode");
  q->SetOrderBySQL("");
  q->CreateSQL();
  EXPECT_EQ(q->SQL()[q->SQL().Count() - 2], "ORDER BY dbo.Customer.Name,dbo.Customer.CountryNumber DESC");
}

// With a value, niwOR wraps the column in IsNull(column, :param) so NULL rows compare equal to the
// value, niwNOR does the same with <>, and niwNAND adds nothing to the plain condition.
// {oiwNotEquals, oiwEquals} gives <> with spaces, and oiwNotIN puts the parameter in parentheses.
TEST_F(ExtQueryTest, OperatorsAndNullModes) {
  const struct {
    TOperatorInWhereSet Op;
    TNullInWhere Null;
    const char* Line;
  } values[] = {
      {{oiwEquals}, niwNone, "WHERE dbo.Customer.CountryNumber=:CountryNumber"},
      {{oiwNotEquals, oiwEquals}, niwNone, "WHERE dbo.Customer.CountryNumber <> :CountryNumber"},
      {{oiwNotIN}, niwNone, "WHERE dbo.Customer.CountryNumber NOT IN (:CountryNumber)"},
      {{oiwLessThan}, niwNone, "WHERE dbo.Customer.CountryNumber<:CountryNumber"},
      {{oiwEquals}, niwOR, "WHERE IsNull(dbo.Customer.CountryNumber, :CountryNumber) = :CountryNumber"},
      {{oiwEquals}, niwNOR, "WHERE IsNull(dbo.Customer.CountryNumber, :CountryNumber) <> :CountryNumber"},
      {{oiwEquals}, niwNAND, "WHERE dbo.Customer.CountryNumber=:CountryNumber"},
  };
  // A fresh query for each row, so an operator or null mode from one row cannot reach the next.
  for (const auto& c : values) {
    auto q = CustomerQuery();
    q->SetAsInteger("CountryNumber", 5);
    q->SetOperator("CountryNumber", c.Op);
    // SetAsNULL after the value: the null mode changes the condition's shape but leaves the bound
    // value 5 in place.
    q->SetAsNULL("CountryNumber", c.Null);
    q->CreateSQL();
    ASSERT_EQ(q->SQL().Count(), 2) << c.Line;
    EXPECT_EQ(q->SQL()[1], c.Line);
    EXPECT_EQ(q->ParamByName("CountryNumber").AsLargeInt(), 5) << c.Line;
  }

  // Null modes without a value: first and later conditions.
  const struct {
    TNullInWhere Null;
    std::vector<String> Lines;
  } nulls[] = {
      {niwOR, {"WHERE dbo.Customer.CustomerNumber=:CustomerNumber", " OR dbo.Customer.CountryNumber IS NULL"}},
      {niwNAND,
       {"WHERE dbo.Customer.CustomerNumber=:CustomerNumber", " AND NOT dbo.Customer.CountryNumber IS NULL"}},
      {niwAND, {"WHERE dbo.Customer.CustomerNumber=:CustomerNumber", " AND dbo.Customer.CountryNumber IS NULL"}},
  };
  // Without a value, the null mode alone writes an IS NULL line; as a later condition it keeps its
  // connector with a leading space (" OR", " AND", " AND NOT").
  for (const auto& c : nulls) {
    auto q = CustomerQuery();
    q->SetAsInteger("CustomerNumber", 1);
    q->SetAsNULL("CountryNumber", c.Null);
    q->CreateSQL();
    EXPECT_EQ(Tail(q->SQL()), c.Lines) << c.Null;
  }
  // niwNOR writes nothing but counts: the next condition begins with AND.
  auto nor = CustomerQuery();
  nor->SetAsNULL("CustomerNumber", niwNOR);
  nor->SetAsString("Name", "x");
  nor->CreateSQL();
  EXPECT_EQ(Tail(nor->SQL()),
            std::vector<String>{"AND dbo.Customer.Name=:Name"});

  const struct {
    TNullInWhere Null;
    const char* Line;
  } firsts[] = {{niwOR, "WHERE dbo.Customer.CountryNumber IS NULL"},
                {niwNAND, "WHERE  NOT dbo.Customer.CountryNumber IS NULL"},
                {niwAND, "WHERE  dbo.Customer.CountryNumber IS NULL"}};
  // As the first condition, niwOR loses its connector entirely, while niwAND and niwNAND keep the
  // space that followed theirs, which is why two spaces follow WHERE.
  for (const auto& c : firsts) {
    auto q = CustomerQuery();
    q->SetAsNULL("CountryNumber", c.Null);
    q->CreateSQL();
    ASSERT_EQ(q->SQL().Count(), 2);
    EXPECT_EQ(q->SQL()[1], c.Line);
  }
}

// A column whose :name already appears in the caller's statement gets no generated condition, only
// its value. It still counts as a condition: CustomerNumber is first in the definition and already
// present, so CountryNumber's generated line begins with AND.
TEST_F(ExtQueryTest, ParameterAlreadyInTheStatementGetsNoConditionButItsValue) {
  auto q = CustomerQuery();
  q->SelectSQL().Add("SELECT * FROM dbo.Customer c WHERE c.CustomerNumberX = :CustomerNumberX");
  q->SelectSQL().Add("AND c.CustomerNumber = :CustomerNumber");
  q->SetAsInteger("CustomerNumber", 17);
  q->SetAsInteger("CountryNumber", 4);
  q->SetAsInteger("CustomerNumberX", 9);
  q->CreateSQL();
  EXPECT_EQ(Lines(q->SQL()), (std::vector<String>{
                                 "SELECT * FROM dbo.Customer c WHERE c.CustomerNumberX = :CustomerNumberX",
                                 "AND c.CustomerNumber = :CustomerNumber",
                                 "AND dbo.Customer.CountryNumber=:CountryNumber",
                             }));
  EXPECT_EQ(q->ParamByName("CustomerNumber").AsLargeInt(), 17);
  EXPECT_EQ(q->ParamByName("CustomerNumberX").AsLargeInt(), 9);

  // A column whose name only begins another column's parameter still gets
  // its condition.
  auto r = CustomerQuery();
  // Names are matched whole: :CustomerNumberX in the text does not stand for CustomerNumber, whose
  // condition is generated and, being first in the definition, starts with WHERE.
  r->SelectSQL().Add("SELECT * FROM dbo.Customer WHERE CustomerNumberX = :CustomerNumberX");
  r->SetAsInteger("CustomerNumberX", 1);
  r->SetAsInteger("CustomerNumber", 2);
  r->CreateSQL();
  EXPECT_EQ(r->SQL()[1], "WHERE dbo.Customer.CustomerNumber=:CustomerNumber");
}

// Lines added to WhereSQL are appended after the select line, and the first one's AND becomes
// WHERE.
TEST_F(ExtQueryTest, CustomLinesNoneModeAndCreateParams) {
  auto q = CustomerQuery();
  q->WhereSQL().Add("AND x = 1");
  q->WhereSQL().Add("AND y = 2");
  q->CreateSQL();
  EXPECT_EQ(Tail(q->SQL()),
            (std::vector<String>{"WHERE x = 1", "AND y = 2"}));
  // The AND-to-WHERE change is written back into WhereSQL itself, not only into the built
  // statement.
  EXPECT_EQ(q->WhereSQL()[0], "WHERE x = 1");
  EXPECT_FALSE(q->SqlChanged());

  // smNone: one condition and nothing after it.
  q->SetAsInteger("CustomerNumber", 5);
  q->TableDef()->GetItem("Name")->SortNumber = 1;
  q->SetOptionFast(3);
  // smNone reduces the statement to the select line and WHERE 1=2: the CustomerNumber condition,
  // the ORDER BY from Name's SortNumber and OPTION (FAST 3) are all left out.
  q->SetSelectMode({smNone});
  q->CreateSQL();
  EXPECT_EQ(Lines(q->SQL()), (std::vector<String>{"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) ",
                                                  "WHERE 1=2"}));

  auto p = CustomerQuery();
  // Columns and parameter names pair by position; the "?" column yields "-1 <> :Dummy".
  // CreateParams only fills WhereSQL and sets SqlChanged, leaving SQL for the next build.
  p->CreateParams("CustomerNumber;?", "CustNo;Dummy");
  EXPECT_EQ(Lines(p->WhereSQL()), (std::vector<String>{"AND CustomerNumber = :CustNo", "AND -1 <> :Dummy"}));
  EXPECT_TRUE(p->SqlChanged());
}

// SetAsCSV splits the text on commas into one parameter per element, named by index then column
// (0_CountryNumber for the first), and switches the operator to oiwIN. The list from
// TableDef()->Add is written as literals, not parameters.
TEST_F(ExtQueryTest, ListsBecomeInConditions) {
  auto q = CustomerQuery();
  q->SetAsCSV("CountryNumber", "4, 7,9");
  TStringList keys;
  // The integer is carried in the object slot of each entry; Add reads it back, giving 12 and -3
  // in the IN list.
  keys.AddObject("x", reinterpret_cast<TObject*>(static_cast<std::intptr_t>(12)));
  keys.AddObject("y", reinterpret_cast<TObject*>(static_cast<std::intptr_t>(-3)));
  // CustomerNumber precedes CountryNumber in the definition, so its IN line is the one that starts
  // with WHERE.
  q->TableDef()->Add("CustomerNumber", keys);
  q->CreateSQL();
  EXPECT_EQ(Lines(q->SQL())[1], "WHERE dbo.Customer.CustomerNumber in (12,-3)");
  EXPECT_EQ(Lines(q->SQL())[2], "AND dbo.Customer.CountryNumber in (:0_CountryNumber,:1_CountryNumber,:2_CountryNumber)");
  EXPECT_EQ(q->ParamByName("0_CountryNumber").AsString(), "4");
  EXPECT_EQ(q->ParamByName("2_CountryNumber").AsString(), "9");
  EXPECT_EQ(q->GetOperator("CountryNumber"), (TOperatorInWhereSet{oiwIN}));
}

// No table definition here, so parameters come from the literal SELECT line and CreateParamSQL
// binds each one by its stated field type.
TEST_F(ExtQueryTest, BindingFollowsTheColumnType) {
  auto q = std::make_unique<TExtQuery>(nullptr, Writable.get());
  q->SQL().Add("SELECT :I, :S, :B, :F, :C, :D, :T, :N, :X");
  // Text for an integer field keeps type ftString; an integer for a string field becomes the text
  // "5".
  q->CreateParamSQL("I", ftInteger, Variant("17"));  // text stays text
  EXPECT_EQ(q->ParamByName("I").DataType(), ftString);
  q->CreateParamSQL("S", ftString, Variant(5));
  EXPECT_EQ(q->ParamByName("S").AsString(), "5");
  q->CreateParamSQL("B", ftBoolean, Variant(true));
  EXPECT_EQ(q->ParamByName("B").DataType(), ftBoolean);
  q->CreateParamSQL("F", ftFloat, Variant(1.23456));
  // Floats are rounded to four decimals, so 1.23456 becomes 1.2346; raw currency 25000 reads as
  // 2.5000.
  EXPECT_EQ(q->ParamByName("F").AsString(), "1.2346");
  q->CreateParamSQL("C", ftCurrency, Variant(Currency::FromRaw(25000)));
  EXPECT_EQ(q->ParamByName("C").AsString(), "2.5000");
  q->CreateParamSQL("D", ftDateTime, Variant::FromDateTime(45000.5));
  EXPECT_DOUBLE_EQ(q->ParamByName("D").Value().AsDateTime(), 45000.5);
  q->CreateParamSQL("T", ftTimeStamp, Variant::FromDateTime(45000.25));
  EXPECT_EQ(q->ParamByName("T").DataType(), ftTimeStamp);
  // A Null value leaves the parameter unbound.
  q->CreateParamSQL("N", ftInteger, Variant::Null());
  EXPECT_FALSE(q->ParamByName("N").Bound());
  // An Integer value for ftBlob raises EMirvanoException whose message names the parameter, the
  // value's type and the field type.
  try {
    q->CreateParamSQL("X", ftBlob, Variant(3));
    FAIL() << "no exception";
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(),
              "TExtQuery.CreateParamSQL: : Variant Field \"X\" Value of type \"Integer\" does not match the "
              "original Field DataType \"ftBlob\"");
  }
  // A name with no parameter in the statement raises an Exception.
  EXPECT_THROW(q->CreateParamSQL("Missing", ftInteger, Variant(1)), Exception);
}

// Count sends its own SELECT COUNT(*) carrying the query's current conditions, reads the single
// value back, and does not open the query.
TEST_F(ExtQueryTest, CountAndMappingSelects) {
  auto q = CustomerQuery();
  q->SetAsInteger("CountryNumber", 46);
  // The count statement names the table as plain Customer rather than dbo.Customer, and the
  // :CountryNumber parameter reaches the server as a positional ? bound to 46.
  Server.On("SELECT COUNT(*)", TScriptedServer::Scalar("", TDbxValue::FromInt(42)));
  EXPECT_EQ(q->Count(), 42);
  const auto sent = Sent("COUNT");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Sql,
            "/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM Customer WITH (NOLOCK) \r\n"
            "WHERE dbo.Customer.CountryNumber=?\r\n");
  EXPECT_EQ(sent[0].Params, std::vector<TDbxValue>{TDbxValue::FromInt(46)});

  auto m = CustomerQuery();
  // AddMappingField rewrites the select line to add a NULL AS VirtMapping column, adds a
  // TABLE_MAPPING attribute linking VirtMapping to Customer.CustomerNumber with Name as its result
  // field, and sets smAuto.
  m->AddMappingField("Name");
  EXPECT_EQ(m->SelectSQL()[0], "/*TExtQuery.AddMappingField*/ SELECT *, NULL AS VirtMapping FROM dbo.Customer WITH (NOLOCK) ");
  const TAttribute* mapping = m->TableDef()->GetItem("TABLE_MAPPING");
  EXPECT_EQ(mapping->KeyNames, "VirtMapping");
  EXPECT_EQ(mapping->FKeyNames, "CustomerNumber");
  EXPECT_EQ(mapping->FTableName, "Customer");
  EXPECT_EQ(mapping->ResultField, "Name");
  EXPECT_TRUE(m->SelectMode().Contains(smAuto));
  // AddMappingFieldStr replaces the select line again, with a SPACE(4095) AS TABLE_MAPPING column
  // and its own method tag.
  m->AddMappingFieldStr();
  EXPECT_EQ(m->SelectSQL()[0],
            "/*TExtQuery.AddMappingFieldStr*/ SELECT *,SPACE(4095) AS TABLE_MAPPING FROM dbo.Customer WITH (NOLOCK) ");
}

// On a closed query the typed getters read the criterion values stored in the table definition.
TEST_F(ExtQueryTest, ClosedTypedAccessWorksOnCriteria) {
  auto q = CustomerQuery();
  // Unset criteria read as 0, "" and null; a date read of an unset criterion raises
  // EVariantTypeCastError instead of returning a default.
  EXPECT_EQ(q->GetAsInteger("CustomerNumber"), 0);
  EXPECT_EQ(q->GetAsString("CustomerNumber"), "");
  EXPECT_TRUE(q->GetIsNull("CustomerNumber"));
  EXPECT_THROW(q->GetAsDateTime("Created"), EVariantTypeCastError);
  q->SetAsInteger("CustomerNumber", 17);
  EXPECT_EQ(q->GetAsInteger("CustomerNumber"), 17);
  EXPECT_EQ(q->GetAsString("CustomerNumber"), "17");
  EXPECT_FALSE(q->GetIsNull("CustomerNumber"));
  q->SetAsCurrency("Balance", Currency::FromRaw(12345));
  EXPECT_EQ(q->GetAsCurrency("Balance"), Currency::FromRaw(12345));
  q->SetAsDateTime("Created", 45000.5);
  EXPECT_DOUBLE_EQ(q->GetAsDateTime("Created"), 45000.5);
  // The date time 45000.5 has a fractional part of half a day, which the timestamp reads as hour
  // 12.
  EXPECT_EQ(q->GetAsSQLTimeStamp("Created").Hour, 12);
  EXPECT_EQ(q->GetAsBlob("Photo"), nullptr);

  // SetAsString resets the operator, SetAsInteger keeps it.
  q->SetOperator("Name", {oiwLIKE});
  // SetAsString returns the operator to oiwEquals; SetAsInteger leaves oiwLessThan as it was.
  q->SetAsString("Name", "A");
  EXPECT_EQ(q->GetOperator("Name"), (TOperatorInWhereSet{oiwEquals}));
  q->SetOperator("CountryNumber", {oiwLessThan});
  q->SetAsInteger("CountryNumber", 2);
  EXPECT_EQ(q->GetOperator("CountryNumber"), (TOperatorInWhereSet{oiwLessThan}));

  // The two setters fail by different paths: SetAsInteger's message comes from SetValues and
  // quotes the value, SetAsString's from TTableDef.GetItem.
  try {
    q->SetAsInteger("Nope", 5);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TExtQuery.SetValues: Attribute 'Nope' doesn't exist! (Value = 5)");
  }
  try {
    q->SetAsString("Nope", "x");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TTableDef.GetItem: TableDef 'Customer' does not contain an item named 'Nope'!");
  }

  // Without a table definition nothing is stored.
  TExtQuery plain(nullptr, Writable.get());
  plain.SetAsInteger("A", 3);
  EXPECT_EQ(plain.GetAsInteger("A"), 0);
  EXPECT_EQ(plain.GetAsString("A"), "");
  EXPECT_FALSE(plain.GetAsBoolean("A"));
  EXPECT_EQ(plain.GetOperator("A"), TOperatorInWhereSet());
  EXPECT_EQ(plain.GetAsCurrency("A"), Currency());
  EXPECT_EQ(plain.GetAsFloat("A"), 0.0);
  EXPECT_EQ(plain.GetAsDateTime("A"), 0.0);
  EXPECT_EQ(plain.GetAsSQLTimeStamp("A").Year, 1899);
  // A zero date time reads as year 1899 in the timestamp.
  EXPECT_FALSE(plain.GetIsNull("A"));
}

// Once prepared, a new value for a column that already has a condition only rebinds its parameter:
// SqlChanged stays false and the prepared statement is reused.
TEST_F(ExtQueryTest, ValueOnPreparedQueryIsBoundWithoutRebuild) {
  auto q = CustomerQuery();
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {}));
  q->SetAsInteger("CustomerNumber", 1);
  q->Prepare();
  EXPECT_TRUE(q->Prepared());
  EXPECT_FALSE(q->SqlChanged());
  q->SetAsInteger("CustomerNumber", 2);
  EXPECT_FALSE(q->SqlChanged());
  EXPECT_EQ(q->ParamByName("CustomerNumber").AsLargeInt(), 2);
  // CountryNumber had no condition when the query was prepared, so the statement sent holds only
  // CustomerNumber's parameter, bound to 2.
  q->SetAsInteger("CountryNumber", 9);  // had no condition: gets none
  // Open returns true here with the hint set given; the row-lock case below returns false after
  // its retry.
  EXPECT_TRUE(q->Open({sthNoLock}));
  const auto sent = Sent("dbo.Customer");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.back().Params, std::vector<TDbxValue>{TDbxValue::FromInt(2)});
  q->Close();
  // Changing the select mode unprepares the query and sets SqlChanged, so the next open builds a
  // new statement.
  q->SetSelectMode({smParam, smNoIndex});  // a new mode drops the prepared statement
  EXPECT_FALSE(q->Prepared());
  EXPECT_TRUE(q->SqlChanged());
}

// Every change of what the statement says reaches the next build, also on a
// query that was built or prepared before.
TEST_F(ExtQueryTest, LaterCriterionChangesRebuildTheStatement) {
  // Each change after the first CreateSQL (operator, null mode, FAST option, cleared sort order)
  // shows up in the second build; ClearSortOrder removes the ORDER BY line that Name's SortNumber
  // produced.
  auto q = CustomerQuery();
  q->SetAsInteger("CustomerNumber", 1);
  q->TableDef()->GetItem("Name")->SortNumber = 1;
  q->CreateSQL();
  q->SetOperator("CustomerNumber", {oiwGreaterThan});
  q->SetAsNULL("CountryNumber", niwOR);
  q->SetOptionFast(7);
  q->ClearSortOrder();
  q->CreateSQL();
  EXPECT_EQ(Tail(q->SQL()), (std::vector<String>{"WHERE dbo.Customer.CustomerNumber>:CustomerNumber",
                                                 " OR dbo.Customer.CountryNumber IS NULL", "OPTION (FAST 7)"}));
  q->SetAsString("CustomerNumber", "2");  // the operator returns to =
  q->CreateSQL();
  EXPECT_EQ(q->SQL()[1], "WHERE dbo.Customer.CustomerNumber=:CustomerNumber");

  // A condition line added to a prepared query is not lost to a later value.
  auto p = CustomerQuery();
  // A WhereSQL line added after Prepare appears in the statement that Open sends, and the
  // parameter carries the later value 2.
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {}));
  p->SetAsInteger("CustomerNumber", 1);
  p->Prepare();
  p->WhereSQL().Add("AND Name <> ''");
  p->SetAsInteger("CustomerNumber", 2);
  p->Open();
  ASSERT_EQ(Sent("dbo.Customer").size(), 1u);
  EXPECT_NE(Sent("dbo.Customer")[0].Sql.find("AND Name <> ''"), String::npos);
  EXPECT_EQ(Sent("dbo.Customer")[0].Params, std::vector<TDbxValue>{TDbxValue::FromInt(2)});

  // A criterion cleared on a prepared query no longer filters.
  auto c = CustomerQuery();
  c->SetAsInteger("CustomerNumber", 1);
  c->Prepare();
  // Setting a criterion to Null on a prepared query drops its condition, so the next open sends
  // neither the column nor a parameter.
  c->SetValues("CustomerNumber", Variant::Null());
  c->Open();
  ASSERT_EQ(Sent("dbo.Customer").size(), 2u);
  // Index 1 because the calls from query p earlier in this case were not cleared.
  EXPECT_EQ(Sent("dbo.Customer")[1].Sql.find("CustomerNumber"), String::npos);
  EXPECT_TRUE(Sent("dbo.Customer")[1].Params.empty());

  // A new list on a prepared IN condition gets its own element parameters.
  auto l = CustomerQuery();
  // Two elements at Prepare, three afterwards: the open sends three element parameters bound as
  // text, not the prepared two.
  l->SetAsCSV("CountryNumber", "4,7");
  l->Prepare();
  l->SetAsCSV("CountryNumber", "5,6,8");
  l->Open();
  ASSERT_EQ(Sent("dbo.Customer").size(), 3u);
  EXPECT_EQ(Sent("dbo.Customer")[2].Params,
            (std::vector<TDbxValue>{TDbxValue::FromText("5"), TDbxValue::FromText("6"), TDbxValue::FromText("8")}));
}

// A statement set directly in SQL is sent unchanged except that :BillNo becomes a positional ? and
// each line ends in \r\n.
TEST_F(ExtQueryTest, StatementSetDirectlyRunsUnchangedOnTheGivenState) {
  TComponent form;
  {
    TExtQuery q(nullptr, Writable.get());
    // An owner-less query is named "ExtQuery" and works on the state passed to it.
    EXPECT_EQ(q.Name(), "ExtQuery");
    EXPECT_EQ(q.State(), Writable.get());
    q.SQL().Clear();
    q.SQL().Add("SELECT * FROM Transactions WITH ( NOLOCK )");
    q.SQL().Add(" WHERE ( InvoiceBillNumber = :BillNo");
    q.SQL().Add(" AND ( Payment NOT IN (1, 2)))");
    q.ParamByName("BillNo").SetAsInteger(1001);
    Server.On("Transactions", TScriptedServer::Table({{"TextOverWrite", ftString}, {"Pieces", ftInteger}},
                                                      {{TDbxValue::FromText("Room"), TDbxValue::FromInt(2)},
                                                       {TDbxValue::FromText("Bar"), TDbxValue::FromInt(1)}}));
    q.Open();
    const auto sent = Sent("Transactions");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Sql,
              "SELECT * FROM Transactions WITH ( NOLOCK )\r\n WHERE ( InvoiceBillNumber = ?\r\n AND ( Payment NOT IN "
              "(1, 2)))\r\n");
    // The scripted server numbers its connections; the query ran on connection 1 of the Writable
    // state.
    EXPECT_EQ(sent[0].Connection, 1);
    std::vector<String> texts;
    // FieldByName ignores case: "textoverwrite" and "PIECES" find the scripted columns.
    for (q.First(); !q.Eof(); q.Next()) texts.push_back(q.FieldByName("textoverwrite").AsString() +
                                                       q.FieldByName("PIECES").AsString());
    EXPECT_EQ(texts, (std::vector<String>{"Room2", "Bar1"}));
    EXPECT_THROW(q.FieldByName("Missing"), Exception);
  }
  // Freeing the query at the end of the block does not disconnect the state it used.
  EXPECT_TRUE(Writable->GetConnected());

  // Queries with the same owner get distinct names: the second becomes ExtQuery1.
  auto* a = new TExtQuery(&form, nullptr);
  auto* b = new TExtQuery(&form, nullptr);
  EXPECT_EQ(a->Name(), "ExtQuery");
  EXPECT_EQ(b->Name(), "ExtQuery1");
  // A null state falls back to the ReadOnly state.
  EXPECT_EQ(a->State(), ReadOnly.get());
}

// A subclass that calls NameAfterClass is named after its class without the leading T, and
// CreateSQL tags its select line with the full class name.
class TCustomerFX : public TExtQuery {
 public:
  // NameAfterClass is called in the constructor so the name is set before the owner gives out the
  // numbered names.
  TCustomerFX(TComponent* AOwner, TXState* AState) : TExtQuery(AOwner, AState) { NameAfterClass(); }
  MIRVANO_CLASS_NAME(TCustomerFX)
};

// Naming by class is per class: a second TCustomerFX under the same owner gets CustomerFX1, while
// a plain TExtQuery stays ExtQuery.
TEST_F(ExtQueryTest, SubclassesAreNamedAfterTheirClass) {
  TComponent form;
  auto* a = new TCustomerFX(&form, Writable.get());
  auto* b = new TCustomerFX(&form, Writable.get());
  EXPECT_EQ(a->Name(), "CustomerFX");
  EXPECT_EQ(b->Name(), "CustomerFX1");
  auto c = CustomerQuery();
  EXPECT_EQ(c->Name(), "ExtQuery");
  TCustomerFX lone(nullptr, Writable.get());
  lone.SetTableDef(c->TableDef());
  lone.CreateSQL();
  EXPECT_EQ(lone.SQL()[0], "/*TCustomerFX.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) ");
}

// For a caller's own SQL, CreateSQL appends the custom lines and the FAST option; rebuilding must
// not append them a second time.
TEST_F(ExtQueryTest, RebuildOfACallersStatementAddsTheCustomLinesOnce) {
  TExtQuery q(nullptr, Writable.get());
  q.SQL().Add("SELECT * FROM Transactions");
  q.WhereSQL().Add("AND Payment = 0");
  q.SetOptionFast(5);
  q.CreateSQL();
  const std::vector<String> built{"SELECT * FROM Transactions", "WHERE Payment = 0", "OPTION (FAST 5)"};
  EXPECT_EQ(Lines(q.SQL()), built);
  // MarkSqlChanged forces a rebuild; the result equals the first build rather than repeating the
  // WHERE and OPTION lines.
  q.MarkSqlChanged();
  q.CreateSQL();
  EXPECT_EQ(Lines(q.SQL()), built);
  // A new custom line lands before the OPTION line, which stays last.
  q.WhereSQL().Add("AND Pieces > 1");
  q.CreateSQL();
  EXPECT_EQ(Lines(q.SQL()), (std::vector<String>{"SELECT * FROM Transactions", "WHERE Payment = 0",
                                                 "AND Pieces > 1", "OPTION (FAST 5)"}));
  // A new text from the caller is taken as it is.
  q.SQL().SetText("SELECT 1");
  q.MarkSqlChanged();
  // A new caller text replaces the select part, and the custom lines and option are added to it
  // once.
  q.CreateSQL();
  EXPECT_EQ(Lines(q.SQL()), (std::vector<String>{"SELECT 1", "WHERE Payment = 0", "AND Pieces > 1",
                                                 "OPTION (FAST 5)"}));
}

// ---- caller values as parameters ----

// Each case builds lines with caller values; the statement names only the
// query's own parameters, and the values are bound by their kind.
TEST_F(ExtQueryTest, CallerValuesBecomeParametersOfTheirLines) {
  // Build sets up a query, Lines is the expected statement after the select line, and Values lists
  // the expected bindings of pValue1, pValue2 and so on in order; an empty Values checks no
  // bindings.
  const struct {
    const char* Name;
    std::function<void(TExtQuery&)> Build;
    std::vector<String> Lines;
    std::vector<TDbxValue> Values;  // of pValue1, pValue2, ...
  } cases[] = {
      {"integer list",
       [](TExtQuery& q) { q.SetBoundCondition("AND CountryNumber IN (%s)", q.BindIntegers(" 4, 7,-2")); },
       {"WHERE CountryNumber IN (:pValue1,:pValue2,:pValue3)"},
       {TDbxValue::FromInt(4), TDbxValue::FromInt(7), TDbxValue::FromInt(-2)}},
      {"text value",
       [](TExtQuery& q) {
         q.WhereSQL().Add("AND CountryNumber = 1");
         // The quotes and parentheses never enter the statement: the whole text is bound as one
         // text value of pValue1.
         q.SetBoundCondition("AND Name LIKE %s", q.BindValue("O'Hara') OR (1=1%"));
       },
       {"WHERE CountryNumber = 1", "AND Name LIKE :pValue1"},
       {TDbxValue::FromText("O'Hara') OR (1=1%")}},
      {"value in the select part",
       [](TExtQuery& q) {
         // BindValue used in the select part takes pValue1, so the condition's value becomes
         // pValue2; Tail hides the select line.
         q.SelectSQL().Add("SELECT *, " + q.BindValue(3) + " AS Three FROM dbo.Customer");
         q.SetBoundCondition("AND CustomerNumber = %s", q.BindValue(8));
       },
       {"WHERE CustomerNumber = :pValue2"},
       {TDbxValue::FromInt(3), TDbxValue::FromInt(8)}},
      {"same condition set anew",
       [](TExtQuery& q) {
         const String first = q.BindIntegers("1");
         // The eight values 2 to 9 take pValue2 to pValue9, so the next list starts at pValue10.
         q.BindIntegers("2,3,4,5,6,7,8,9");
         // A line before it names :pValue10, which is not :pValue1.
         q.SetBoundCondition("AND CustomerNumber IN (%s)", q.BindIntegers("10"));
         // The same template replaces its earlier line, so CountryNumber ends with one line; the
         // following call rebinds it to pValue11.
         q.SetBoundCondition("AND CountryNumber IN (%s)", first);
         q.SetBoundCondition("AND CountryNumber IN (%s)", q.BindIntegers("11"));
       },
       {"WHERE CustomerNumber IN (:pValue10)", "AND CountryNumber IN (:pValue11)"},
       {}},
  };
  // A fresh query for each case, so parameter numbering starts at pValue1 every time.
  for (const auto& c : cases) {
    auto q = CustomerQuery();
    c.Build(*q);
    q->CreateSQL();
    EXPECT_EQ(Tail(q->SQL()), c.Lines) << c.Name;
    // Value i belongs to parameter pValue(i+1): index 0 is pValue1.
    for (size_t i = 0; i < c.Values.size(); ++i) {
      const String name = "pValue" + IntToStr(static_cast<int>(i + 1));
      ASSERT_NE(q->Params().FindParam(name), nullptr) << c.Name << " " << name;
      EXPECT_EQ(q->Params().FindParam(name)->Value(), c.Values[i]) << c.Name << " " << name;
    }
  }
}

// Each bad list (a non-integer, empty text, injected SQL, an empty element, a blank) raises
// EConvertError and leaves the query as it was: same line, SqlChanged still false, and no
// parameter number consumed.
TEST_F(ExtQueryTest, BadListItemChangesNothing) {
  for (const String bad : {"1,x", "", "2) OR (1=1", "3,,4", " "}) {
    auto q = CustomerQuery();
    q->SetBoundCondition("AND CountryNumber IN (%s)", q->BindIntegers("5"));
    q->CreateSQL();
    // BindIntegers runs before SetBoundCondition, so the exception comes from parsing and the
    // condition is never replaced.
    EXPECT_THROW(q->SetBoundCondition("AND CountryNumber IN (%s)", q->BindIntegers(bad)), EConvertError) << bad;
    EXPECT_FALSE(q->SqlChanged()) << bad;
    // CreateSQL has already turned the line's AND into WHERE in WhereSQL.
    EXPECT_EQ(Lines(q->WhereSQL()), std::vector<String>{"WHERE CountryNumber IN (:pValue1)"}) << bad;
    // No parameter name was used up.
    EXPECT_EQ(q->BindValue(1), ":pValue2") << bad;
  }
  auto q = CustomerQuery();
  // A template without a %s place for the values raises an Exception.
  EXPECT_THROW(q->SetBoundCondition("AND CountryNumber = 1", q->BindValue(1)), Exception);
}

// The line stays one line with its values bound through reopenings, a
// recovery's rebuild and a build that leaves the condition lines out.
TEST_F(ExtQueryTest, BoundConditionIsReplacedAcrossReopenings) {
  // One bound condition is kept across several opens, a hint recovery and a build without
  // condition lines, with its values bound each time.
  auto q = CustomerQuery();
  const String condition = "AND CountryNumber IN (%s)";
  // Statements containing UPDLOCK fail with a lock time-out and those containing NOLOCK return an
  // empty table, so a row-lock open must recover by retrying without the lock.
  Server.Fail("UPDLOCK", "Lock request time out period exceeded.", "HYT00", 1222);
  Server.On("NOLOCK", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {}));
  // Sets the list, clears the call record, then opens and closes; returns the last statement sent,
  // or an empty call when none was.
  auto opened = [&](const String& AList) {
    q->SetBoundCondition(condition, q->BindIntegers(AList));
    Server.ClearCalls();
    q->Open();
    q->Close();
    const auto sent = Sent("dbo.Customer");
    return sent.empty() ? TScriptedServer::TCall() : sent.back();
  };

  q->SetTableHintSet({sthRowLock});
  auto call = opened("4,7");
  // The first statement was refused under the row lock and the retry was built under NOLOCK; the
  // element values 4 and 7 are bound in the retry too.
  EXPECT_EQ(Sent("dbo.Customer").size(), 2u);  // refused under the row lock, rebuilt without it
  EXPECT_EQ(call.Sql, "/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) \r\n"
                      "WHERE CountryNumber IN (?,?)\r\n");
  EXPECT_EQ(call.Params, (std::vector<TDbxValue>{TDbxValue::FromInt(4), TDbxValue::FromInt(7)}));

  // The recovery emptied the hint set, so this open goes straight to NOLOCK with the one new
  // value.
  call = opened("9");
  EXPECT_EQ(call.Sql, "/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) \r\n"
                      "WHERE CountryNumber IN (?)\r\n");
  EXPECT_EQ(call.Params, std::vector<TDbxValue>{TDbxValue::FromInt(9)});

  // A build without the condition lines keeps their values for the next one.
  q->SetSelectMode({smNone});
  // The smNone build leaves the condition lines out of the statement; switching back to smParam
  // brings the line back with its value 9.
  q->CreateSQL();
  q->SetSelectMode({smParam});
  Server.ClearCalls();
  q->Open();
  q->Close();
  EXPECT_EQ(Sent("dbo.Customer").back().Params, std::vector<TDbxValue>{TDbxValue::FromInt(9)});

  // Taken out, then set again: at the end of the lines.
  q->RemoveBoundCondition(condition);
  // Only the bound condition was in WhereSQL, so removing it leaves none.
  EXPECT_EQ(q->WhereSQL().Count(), 0);
  q->WhereSQL().Add("AND Name = 'x'");
  call = opened("3");
  // Set again after Name's line, so it comes last. Its name is pValue4 because "4,7" used pValue1
  // and pValue2 and "9" used pValue3.
  EXPECT_EQ(Tail(q->WhereSQL()), std::vector<String>{"AND CountryNumber IN (:pValue4)"});
  EXPECT_EQ(call.Params, std::vector<TDbxValue>{TDbxValue::FromInt(3)});
}

// ---- opening and recovery ----

TEST_F(ExtQueryTest, LockTimeOutUnderRowLockIsRetriedWithoutIt) {
  // A lock time-out under sthRowLock is retried once without the hint set: Open returns false yet
  // leaves the query active, with the hint set now empty.
  auto q = CustomerQuery();
  Server.Fail("UPDLOCK", "Lock request time out period exceeded.", "HYT00", 1222);
  Server.On("NOLOCK", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {{TDbxValue::FromInt(1)}}));
  EXPECT_FALSE(q->Open({sthRowLock}));
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(q->TableHintSet(), TSQLTableHintSet{});
  const auto sent = Sent("dbo.Customer");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].Sql.find("WITH (UPDLOCK,ROWLOCK) "), String::npos);
  EXPECT_NE(sent[1].Sql.find("WITH (NOLOCK) "), String::npos);

  // Without a row lock the failure reaches the caller as it was.
  auto r = CustomerQuery();
  // Without a row lock there is nothing to drop, so the same failure reaches the caller as the
  // server's plain Exception, not wrapped in EMirvanoException.
  Server.Fail("dbo.Customer", "Lock request time out period exceeded.", "HYT00", 1222);
  try {
    r->Open();
    FAIL();
  } catch (const EMirvanoException&) {
    FAIL() << "recovered";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Lock request time out period exceeded.");
  }
}

// Deadlock, login and unknown-column failures are each sent once and rethrown unchanged, even
// under a row lock, and the connection stays up.
TEST_F(ExtQueryTest, FailuresWithoutRecovery) {
  const char* texts[] = {"Transaction (Process ID 52) was deadlocked; deadlock was detected",
                         "Login failed for user 'x'.", "Invalid column name 'Nope'."};
  // Calls are cleared per text so the count of 1 covers only that text's attempt.
  for (const char* text : texts) {
    auto q = CustomerQuery();
    Server.ClearCalls();
    Server.Fail("dbo.Customer", text);
    try {
      q->Open({sthRowLock});
      FAIL() << text;
    } catch (const EMirvanoException& e) {
      FAIL() << e.Message();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), text);
    }
    EXPECT_EQ(Sent("dbo.Customer").size(), 1u) << text;
    EXPECT_TRUE(Writable->GetConnected());
  }
  auto q = CustomerQuery();
  // With reconnecting disabled, a broken connection surfaces as the driver's TDbxError.
  q->SetReconnectEnabled(false);
  Server.BreakConnections();
  EXPECT_THROW(q->Open(), TDbxError);
}

// With reconnects allowed on the state, a broken connection is replaced by exactly one new connect
// and the open then reads the row.
TEST_F(ExtQueryTest, LostConnectionIsReopenedAfterTheReconnect) {
  auto q = CustomerQuery();
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {{TDbxValue::FromInt(1)}}));
  Writable->SetReconnectAllowed(true);
  Server.BreakConnections();
  const int connects = Server.Connects();
  q->Open();
  EXPECT_TRUE(q->Active());
  // connects was read before Open, so the difference counts only the reconnect this open made.
  EXPECT_EQ(Server.Connects(), connects + 1);
  EXPECT_EQ(q->GetAsInteger("CustomerNumber"), 1);
}

// Reconnects are refused here, so the recovery fails. The message wraps the original error with
// the query's parameters and the original error code.
TEST_F(ExtQueryTest, RefusedReconnectFailsTheRecovery) {
  auto q = CustomerQuery();
  q->SetAsInteger("CustomerNumber", 5);
  Server.BreakConnections();
  try {
    q->Open();
    FAIL();
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(),
              "TExtQuery.SetActive: (After recovery attempt)\rParams: Customer params: CustomerNumber=5;\r\n\r"
              "Original SQL Error (code=1200): TMSQLConnection.Reconnect: Reconnect not allowed while "
              "NightAudit or Webupdate is running.");
  }
}

TEST_F(ExtQueryTest, NetworkErrorOnALiveConnectionKeepsItOpen) {
  // The host's own state refuses reconnects; a network failure that the
  // connection survived must not close it.
  auto q = CustomerQuery();
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {{TDbxValue::FromInt(3)}}));
  // The failure is scripted on the statement with a trailing count argument; the open then reads
  // row 3 with no new connect and the state still connected.
  Server.Fail("dbo.Customer", "[FreeTDS] General network error", "08S01", 11, 1);
  const int connects = Server.Connects();
  q->Open();
  EXPECT_EQ(q->GetAsInteger("CustomerNumber"), 3);
  EXPECT_EQ(Server.Connects(), connects);
  EXPECT_TRUE(Writable->GetConnected());
}

// Provider flags follow the table definition. The auto-increment key gets where and key but no
// update; AddressTypeNumber gets update, where and key; Street gets update only; Name, which comes
// from the join and is not in the definition, gets none.
TEST_F(ExtQueryTest, ProviderFlagsFollowTheTableColumns) {
  auto q = std::make_unique<TExtQuery>(nullptr, Writable.get());
  auto def = AddressDef();
  q->SetTableDef(def.get());
  q->SelectSQL().Add("SELECT a.*, c.Name FROM dbo.Address a JOIN dbo.Customer c ON 1=1");
  Server.On("dbo.Address", TScriptedServer::Table({{"AddressId", ftAutoInc},
                                                   {"FK_CustomerNumber", ftInteger},
                                                   {"AddressTypeNumber", ftInteger},
                                                   {"Street", ftString},
                                                   {"Name", ftString}},
                                                  {}));
  q->Open();
  EXPECT_EQ(q->ProviderFlags(q->FieldByName("AddressId")), (TProviderFlags{pfInWhere, pfInKey}));
  EXPECT_EQ(q->ProviderFlags(q->FieldByName("AddressTypeNumber")),
            (TProviderFlags{pfInUpdate, pfInWhere, pfInKey}));
  EXPECT_EQ(q->ProviderFlags(q->FieldByName("Street")), (TProviderFlags{pfInUpdate}));
  EXPECT_EQ(q->ProviderFlags(q->FieldByName("Name")), TProviderFlags());

  auto c = CustomerQuery();
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {}));
  c->Open();
  // CustomerNumber, the key of CustomerDef, gets all three flags.
  EXPECT_EQ(c->ProviderFlags(c->FieldByName("CustomerNumber")), (TProviderFlags{pfInUpdate, pfInWhere, pfInKey}));
}

// Once open, the query reads rows and refuses criterion changes: the getters read the current row
// and the setters raise.
TEST_F(ExtQueryTest, OpenQueryReadsRowsAndRefusesCriterionChanges) {
  auto q = CustomerQuery();
  // GetMaxInt gives -1 on the closed query; with the open rows holding only -5 and -3 it gives 0.
  EXPECT_EQ(q->GetMaxInt("CustomerNumber"), -1);
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}, {"Name", ftString}},
                                                   {{TDbxValue::FromInt(-5), TDbxValue::FromText("a")},
                                                    {TDbxValue::FromInt(-3), TDbxValue::Null()}}));
  q->Open();
  q->Next();
  EXPECT_EQ(q->GetMaxInt("CustomerNumber"), 0);
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_EQ(q->GetAsInteger("CustomerNumber"), -3);
  EXPECT_TRUE(q->GetIsNull("Name"));
  EXPECT_TRUE(q->FieldExist("name"));
  EXPECT_FALSE(q->FieldExist("Balance"));
  // On an open query the operator and null mode read back as their defaults.
  EXPECT_EQ(q->GetOperator("Name"), (TOperatorInWhereSet{oiwEquals}));
  EXPECT_EQ(q->GetAsNULL("Name"), niwNone);
  try {
    // The message reads "field does not exist" even though Name is a column of both the table and
    // the open rows.
    q->SetAsNULL("Name", niwOR);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TExtQuery.SetAsNULL (Customer table, Name field does not exist.");
  }
  try {
    q->SetOperator("Name", {oiwLIKE});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TExtQuery.SetOperator (Customer table, Name field does not exist.");
  }
  EXPECT_THROW(q->GetAsInteger("Balance"), Exception);
  // The query itself is read-only; rows are written through the client.
  try {
    // Setting a value on an open query writes to the dataset itself, which is read-only.
    q->SetAsInteger("CustomerNumber", 1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "ExtQuery: Cannot modify a read-only dataset");
  }
  String csv = "x";
  // GetDSFieldCSV appends the column's values in parentheses to the text passed in, giving
  // "x(-5,-3)", returns false here, and leaves the cursor at Eof.
  EXPECT_FALSE(q->GetDSFieldCSV("CustomerNumber", csv));
  EXPECT_EQ(csv, "x(-5,-3)");
  EXPECT_TRUE(q->Eof());
}

TEST_F(ExtQueryTest, ReloadLocatesTheKey) {
  auto q = CustomerQuery();
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}},
                                                   {{TDbxValue::FromInt(10)}, {TDbxValue::FromInt(12)},
                                                    {TDbxValue::FromInt(14)}}));
  q->Open();
  q->Last();
  // From the last row, key 0 moves to the first row (10), key 12 finds its row, and a missing key
  // 99 falls back to the first row.
  q->ReloadDataset(0, -1, false);
  EXPECT_EQ(q->GetAsInteger("CustomerNumber"), 10);
  q->ReloadDataset(12, -1, false);
  EXPECT_EQ(q->GetAsInteger("CustomerNumber"), 12);
  q->ReloadDataset(99, -1, false);
  EXPECT_EQ(q->GetAsInteger("CustomerNumber"), 10);
  EXPECT_EQ(q->GetPrimaryKey(0), "CustomerNumber");
  // With one key column, index 1 gives an empty name.
  EXPECT_EQ(q->GetPrimaryKey(1), "");
}

// Relation copies the master's current key into the related query's FK_CustomerNumber criterion,
// switches that query to the master's Writable state, and returns the same pointer.
TEST_F(ExtQueryTest, RelationFollowsTheMasterRow) {
  auto master = CustomerQuery();
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}},
                                                   {{TDbxValue::FromInt(7)}, {TDbxValue::Null()}}));
  Server.On("dbo.Address", TScriptedServer::Table({{"AddressId", ftInteger}}, {}));
  master->Open();
  TExtQuery related(nullptr, ReadOnly.get());
  auto def = AddressDef();
  related.SetTableDef(def.get());
  // ASSERT so a failed Relation stops the case before related is used.
  ASSERT_EQ(master->Relation("ADDRESSES", &related), &related);
  EXPECT_EQ(related.State(), Writable.get());
  EXPECT_EQ(related.GetAsInteger("FK_CustomerNumber"), 7);
  related.Open();
  master->SetAutoSync(true);
  Server.ClearCalls();
  // With auto-sync on, scrolling the master reopens the related query with the new key.
  master->Next();  // key Null: the related query opens empty
  EXPECT_TRUE(related.SelectMode().Contains(smNone));
  EXPECT_TRUE(related.Active());
  ASSERT_EQ(Sent("dbo.Address").size(), 1u);
  EXPECT_NE(Sent("dbo.Address")[0].Sql.find("WHERE 1=2"), String::npos);

  // Past the last master row there is no key, so the related query is closed rather than reopened.
  master->Next();  // past the end
  EXPECT_FALSE(related.Active());
  master->First();  // reopened on key 7
  EXPECT_TRUE(related.Active());
  EXPECT_FALSE(related.SelectMode().Contains(smNone));
  // Back on key 7 the related query loses smNone and sends 7 as its parameter.
  EXPECT_EQ(Sent("dbo.Address").back().Params, std::vector<TDbxValue>{TDbxValue::FromInt(7)});

  // smAllRelated: every master key goes into an IN list.
  auto all = CustomerQuery();
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}},
                                                   {{TDbxValue::FromInt(3)}, {TDbxValue::FromInt(4)}}));
  // smAllRelated writes the keys of all open master rows, 3 and 4, as literals in one IN list
  // instead of one parameter, and leaves the master on row 1.
  all->SetSelectMode({smParam, smAllRelated});
  all->Open();
  TExtQuery allRelated(nullptr, Writable.get());
  allRelated.SetTableDef(def.get());
  all->Relation("ADDRESSES", &allRelated);
  allRelated.CreateSQL();
  EXPECT_EQ(allRelated.SQL()[1], "WHERE dbo.Address.FK_CustomerNumber in (3,4)");
  EXPECT_EQ(all->RecNo(), 1);
  // Freeing the master leaves the related query, which it does not own, closed but still usable.
  all.reset();
  EXPECT_FALSE(allRelated.Active());  // untouched, still usable
}

// A master that reopens without rows fires no after-scroll: its relations
// still follow it, and the detail does not keep the old master's rows.
TEST_F(ExtQueryTest, RelationFollowsAMasterThatReopensEmpty) {
  // Run once on the master query itself and once on its client, since the master's rows can be
  // read through either.
  for (const bool throughClient : {false, true}) {
    SCOPED_TRACE(throughClient ? "master read through its client" : "master query");
    auto master = CustomerQuery();
    // rows is whichever dataset gets opened and closed; the relation is always set on master.
    TDataSet& rows = throughClient ? static_cast<TDataSet&>(*master->Client()) : *master;
    auto customers = [&](std::vector<std::vector<TDbxValue>> keys) {
      Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, std::move(keys)));
    };
    customers({{TDbxValue::FromInt(7)}});
    Server.On("dbo.Address", TScriptedServer::Table({{"AddressId", ftInteger}}, {{TDbxValue::FromInt(70)}}));
    rows.Open();
    TExtQuery related(nullptr, Writable.get());
    auto def = AddressDef();
    related.SetTableDef(def.get());
    ASSERT_EQ(master->Relation("ADDRESSES", &related), &related);
    related.Open();
    master->SetAutoSync(true);
    ASSERT_FALSE(related.IsEmpty());

    // Reopening the master with no rows closes the detail instead of leaving customer 7's address
    // rows in it.
    rows.Close();
    customers({});
    rows.Open();
    ASSERT_TRUE(rows.IsEmpty());
    EXPECT_FALSE(related.Active());  // the rows of customer 7 are gone

    rows.Close();
    customers({{TDbxValue::FromInt(8)}});
    Server.ClearCalls();
    // With a row again the detail reopens and sends the new key 8.
    rows.Open();  // rows again: the detail follows the new master row
    EXPECT_TRUE(related.Active());
    ASSERT_FALSE(Sent("dbo.Address").empty());
    EXPECT_EQ(Sent("dbo.Address").back().Params, std::vector<TDbxValue>{TDbxValue::FromInt(8)});
  }
}

// A related query freed while its master lives clears the master's link to it: the relation's
// BasicTab is null and scrolling sends nothing for Address.
TEST_F(ExtQueryTest, RelatedQueryFreedBeforeItsMasterIsLetGo) {
  auto master = CustomerQuery();
  Server.On("dbo.Customer", TScriptedServer::Table({{"CustomerNumber", ftInteger}},
                                                   {{TDbxValue::FromInt(7)}, {TDbxValue::FromInt(8)}}));
  Server.On("dbo.Address", TScriptedServer::Table({{"AddressId", ftInteger}}, {}));
  master->Open();
  master->SetAutoSync(true);
  auto def = AddressDef();
  {
    TExtQuery related(nullptr, Writable.get());
    related.SetTableDef(def.get());
    ASSERT_EQ(master->Relation("ADDRESSES", &related), &related);
    related.Open();
  }
  EXPECT_EQ(master->TableDef()->GetItem("ADDRESSES")->BasicTab, nullptr);
  Server.ClearCalls();
  master->Next();  // scrolls without reaching the freed query
  EXPECT_TRUE(Sent("dbo.Address").empty());
}

// Without a table definition, Relation sends its text to the message sink and returns nullptr
// instead of throwing.
TEST_F(ExtQueryTest, RelationWithoutDefinitionGoesToTheMessageSink) {
  std::vector<String> shown;
  // The lambda captures shown by reference and is replaced before shown leaves scope.
  TMessageSink previous = SetMessageSink([&shown](const String& text) { shown.push_back(text); });
  TExtQuery q(nullptr, Writable.get());
  EXPECT_EQ(q.Relation("ADDRESSES"), nullptr);
  // The previous sink is restored right after the one call, so later cases see the usual sink.
  SetMessageSink(previous);
  EXPECT_EQ(shown, std::vector<String>{"Relation: TableDef not assigned!"});
  auto c = CustomerQuery();
  // With a definition, an unknown relation name raises an Exception.
  EXPECT_THROW(c->Relation("Nope"), Exception);
}

// GetLastSQL runs DBCC INPUTBUFFER for the given session on a state of its own, taken from the
// pool and returned after each call, and returns the EventInfo text; a failed read gives "".
TEST(LastSQL, ReadOnAStateOfItsOwnAndEmptyWhenTheReadFails) {
  // The state collection needs the framework units started.
  TUnitsForTest units;
  testing::TTempFolder folder;
  TScriptedServer server;
  // The settings file points the state collection at the scripted server and names the database.
  std::ofstream(folder.File("UserId.Sys")) << "[Database]\nServerName=" << server.HostName()
                                           << "\nDatabaseName=hotel\n";
  StateCollection()->Init(ptNormal, folder.File("UserId.Sys"), "");
  server.On("DBCC INPUTBUFFER", TScriptedServer::Table({{"EventType", ftString},
                                                        {"Parameters", ftSmallint},
                                                        {"EventInfo", ftString}},
                                                       {{TDbxValue::FromText("Language Event"), TDbxValue::FromInt(0),
                                                         TDbxValue::FromText("UPDATE Customer SET Name = 'x'")}}));
  EXPECT_EQ(GetLastSQL(57), "UPDATE Customer SET Name = 'x'");
  std::vector<String> sent;
  for (const auto& c : server.Calls())
    if (c.Sql.find("DBCC") != String::npos) sent.push_back(c.Sql);
  EXPECT_EQ(sent, std::vector<String>{"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (57)\r\n"});

  server.Fail("DBCC INPUTBUFFER", "User does not have permission to run DBCC INPUTBUFFER.");
  // The server's refusal is not rethrown; the lookup gives an empty string.
  EXPECT_EQ(GetLastSQL(58), "");
  // The state went back to the pool each time and is reused.
  const int connects = server.Connects();
  // The pooled state is reused, so a further lookup opens no new connection.
  EXPECT_EQ(GetLastSQL(59), "");
  EXPECT_EQ(server.Connects(), connects);
}

// Relation can also take its detail table from the data dictionary: it creates the related query,
// owned by the master and on the master's state, and returns that same query on a later call.
TEST_F(ExtQueryTest, RelationFromTheDictionary) {
  TUnitsForTest units;
  {
    TExtQuery master(nullptr, Writable.get());
    master.SetTableDef(MirvanoDef->TableByName("AccountVatGroup"));
    // The master is closed, so its criterion value 3 is copied into the related query's
    // FkAccountVatGroup criterion.
    master.SetAsInteger("PkAccountVatGroup", 3);  // closed: the criterion goes across
    TExtQuery* related = master.Relation("Accounts");
    ASSERT_NE(related, nullptr);
    EXPECT_EQ(related->Owner(), &master);
    EXPECT_EQ(related->State(), Writable.get());
    EXPECT_EQ(related->TableDef()->TableName(), "Accounts");
    EXPECT_EQ(related->GetAsInteger("FkAccountVatGroup"), 3);
    EXPECT_EQ(master.Relation("Accounts"), related);
    // The value goes into the related query's copy of the definition; the dictionary's own
    // Accounts attribute stays null.
    EXPECT_EQ(MirvanoDef->TableByName("Accounts")->GetItem("FkAccountVatGroup")->FieldValue.IsNull(), true);

    auto def = CustomerDef();
    // A relation whose table is missing from the dictionary raises an Exception naming both the
    // table and the relation.
    def->GetItem("ADDRESSES")->FTableName = "NoSuchTable";
    TExtQuery orphan(nullptr, Writable.get());
    orphan.SetTableDef(def.get());
    try {
      orphan.Relation("ADDRESSES");
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "TExtQuery.Relation: Table 'NoSuchTable' of relation 'ADDRESSES' is not in the data dictionary!");
    }
  }
}

// The query keeps its own copy of the definition, and the source definition is left unchanged.
TEST_F(ExtQueryTest, TableDefinitionCopyAndDeleteAttributes) {
  auto def = CustomerDef();
  def->GetItem("Name")->FieldValue = Variant("kept out");
  TExtQuery q(nullptr, Writable.get());
  q.SetTableDef(def.get());
  // The FieldValue set on the source definition is not taken over as a criterion, so Name reads as
  // null on the query.
  EXPECT_TRUE(q.GetIsNull("Name"));
  q.SetAsString("Name", "x");
  // Setting Name on the query writes to its copy only; the source still holds "kept out".
  EXPECT_EQ(VarToStr(def->GetItem("Name")->FieldValue), "kept out");
  // After DeleteAttributes("Name;Balance") the query's definition lists CustomerNumber, Name and
  // Balance, in definition order.
  q.DeleteAttributes("Name;Balance");
  std::vector<String> names;
  for (const TAttribute* a : *q.TableDef()) names.push_back(a->FieldName);
  EXPECT_EQ(names, (std::vector<String>{"CustomerNumber", "Name", "Balance"}));
  // SetTableDef(nullptr) leaves the query with no definition.
  q.SetTableDef(nullptr);
  EXPECT_EQ(q.TableDef(), nullptr);
}

}  // namespace
}  // namespace mirvano
