#include "data/MirvanoFX.h"
#include "framework/FrameworkUnits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace mirvano {
namespace {

// One Add row of the dictionary data, read independently of the generator.
struct DataRow {
  String table, kind, name, type;
  int size = 0;
  String flags, keys, fkeys, ftable, result;
};

std::vector<DataRow> ReadDictionaryData() {
  std::ifstream in(String(MIRVANO_SOURCE_DIR) + "/tools/dictionary.tsv");
  std::vector<DataRow> rows;
  String line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<String> cells;
    std::stringstream ss(line);
    String cell;
    while (std::getline(ss, cell, '\t')) cells.push_back(cell);
    cells.resize(12);
    DataRow r{cells[0], cells[1], cells[2], cells[3], std::stoi(cells[4]), cells[5],
              cells[6], cells[7], cells[8], cells[9]};
    rows.push_back(r);
  }
  return rows;
}

TFieldType FieldTypeByName(const String& name) {
  static const std::map<String, TFieldType> types = {
      {"ftUnknown", ftUnknown},   {"ftString", ftString},       {"ftSmallint", ftSmallint},
      {"ftInteger", ftInteger},   {"ftBoolean", ftBoolean},     {"ftFloat", ftFloat},
      {"ftCurrency", ftCurrency}, {"ftAutoInc", ftAutoInc},     {"ftBlob", ftBlob},
      {"ftMemo", ftMemo},         {"ftTimeStamp", ftTimeStamp}, {"ftFMTBcd", ftFMTBcd},
      {"ftByte", ftByte}};
  auto it = types.find(name);
  if (it == types.end()) ADD_FAILURE() << "unknown type " << name;
  return it == types.end() ? ftUnknown : it->second;
}

class DictionaryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartUnits(); }
  static void TearDownTestSuite() { StopUnits(); }
  const TMirvanoDef& Def() const { return *MirvanoDef; }
};

TEST_F(DictionaryTest, DataHoldsTheAddCallsOfEveryTable) {
  const std::vector<DataRow> rows = ReadDictionaryData();
  std::map<String, int> kinds;
  for (const DataRow& r : rows) kinds[r.kind]++;
  EXPECT_EQ(rows.size(), 3249u);
  EXPECT_EQ(TDictionaryTableDef::AddCallCount(), 3249);
  EXPECT_EQ(kinds["col"] + kinds["cur"], 2566);
  EXPECT_EQ(kinds["cur"], 149);
  EXPECT_EQ(kinds["lookup"], 165);
  EXPECT_EQ(kinds["rel"], 518);
}

TEST_F(DictionaryTest, CountsAndOrderOfTables) {
  ASSERT_NE(MirvanoDef, nullptr);
  EXPECT_EQ(TDictionaryTableDef::TableCount(), 317);
  ASSERT_EQ(Def().Count(), 317);
  EXPECT_EQ(Def().Items(0)->TableName(), "AccountDaily");
  EXPECT_EQ(Def().Items(0), Def().AccountDaily());
  EXPECT_EQ(Def().Items(316)->TableName(), "ZipCodes");
  EXPECT_LT(Def().IndexOf(Def().OTARequestor()), Def().IndexOf(Def().OTAAliases()));
  EXPECT_EQ(Def().DatabaseName(), "");

  int attributes = 0, relations = 0, lookups = 0, withoutRelation = 0;
  for (const TTableDef* t : Def()) {
    attributes += t->Count();
    int joins = 0;
    for (const TAttribute* a : *t) {
      if (a->DataType == ftUnknown) ++relations;
      if (!a->ResultField.empty()) ++lookups;
      if (!a->FTableName.empty()) ++joins;
    }
    if (joins == 0) ++withoutRelation;
  }
  EXPECT_EQ(attributes, 3242);
  EXPECT_EQ(relations, 517);  // PRODUCTS19 of CustomerFieldsPerHotel is added twice
  EXPECT_EQ(lookups, 164);    // YIELDNUMBER of Customer merges into a column
  EXPECT_EQ(withoutRelation, 99);
}

// Every definition holds the data's rows in order; a repeated name keeps its
// first place and takes the last type and relation names.
TEST_F(DictionaryTest, DefinitionsFollowTheData) {
  const std::vector<DataRow> rows = ReadDictionaryData();
  std::size_t i = 0;
  for (const TTableDef* t : Def()) {
    ASSERT_LT(i, rows.size());
    ASSERT_EQ(rows[i].table, t->TableName());
    std::vector<const DataRow*> first;
    std::map<String, const DataRow*> last;
    for (; i < rows.size() && rows[i].table == t->TableName(); ++i) {
      String key = UpperCase(rows[i].name);
      if (last.count(key) == 0) first.push_back(&rows[i]);
      last[key] = &rows[i];
    }
    ASSERT_EQ(static_cast<std::size_t>(t->Count()), first.size()) << t->TableName();
    for (int p = 0; p < t->Count(); ++p) {
      const TAttribute& a = *t->Items(p);
      const DataRow& r = *first[static_cast<std::size_t>(p)];
      const DataRow& l = *last[UpperCase(r.name)];
      const String where = t->TableName() + "." + r.name;
      EXPECT_EQ(a.FieldName, r.name) << where;
      EXPECT_EQ(a.DataType, FieldTypeByName(l.type)) << where;
      EXPECT_EQ(a.FieldSize, r.size) << where;
      EXPECT_EQ(a.Required, r.flags.find('R') != String::npos) << where;
      EXPECT_EQ(a.Visible, r.flags.find('V') != String::npos) << where;
      EXPECT_EQ(a.KeyField, r.flags.find('K') != String::npos) << where;
      EXPECT_EQ(a.KeyNames, l.keys) << where;
      EXPECT_EQ(a.FKeyNames, l.fkeys) << where;
      EXPECT_EQ(a.FTableName, r.ftable) << where;
      EXPECT_EQ(a.ResultField, r.result) << where;
      EXPECT_EQ(a.IsSpecial, r.kind == "cur") << where;
      EXPECT_EQ(a.IsCurrency, r.kind == "cur") << where;
      EXPECT_EQ(a.Precision, r.kind == "cur" ? 10 : 0) << where;
      EXPECT_EQ(a.SortNumber, 0) << where;
      EXPECT_EQ(a.GroupNumber, 0) << where;
      EXPECT_TRUE(a.Original) << where;
      EXPECT_TRUE(VarIsNull(a.FieldValue)) << where;
      EXPECT_EQ(a.FieldOperator, TOperatorInWhereSet{oiwEquals}) << where;
      EXPECT_EQ(a.FieldValues, nullptr) << where;
    }
  }
  EXPECT_EQ(i, rows.size());
}

TEST_F(DictionaryTest, RepeatedAddsMerge) {
  const TCustomerDef& customer = *Def().Customer();
  EXPECT_EQ(customer.Count(), 121);
  EXPECT_EQ(customer.YieldNumber(), "YIELDNUMBER");
  EXPECT_EQ(customer.Exist("YIELDNUMBER"), customer.Exist("YieldNumber"));
  const TAttribute* yield = customer.Item(customer.YieldNumber());
  EXPECT_EQ(yield->FieldName, "YieldNumber");
  EXPECT_EQ(yield->DataType, ftString);
  EXPECT_EQ(yield->FieldSize, 4);
  EXPECT_FALSE(yield->Visible || yield->Required || yield->KeyField);
  EXPECT_EQ(yield->KeyNames, "YieldNumber");
  EXPECT_EQ(yield->FKeyNames, "YieldNumber");
  EXPECT_EQ(yield->FTableName, "");
  EXPECT_EQ(yield->ResultField, "");

  const TmistableDef& mis = *Def().mistable();
  EXPECT_EQ(mis.TableName(), "MisTable");
  EXPECT_EQ(mis.ClassName(), "TmistableDef");
  for (const char* name : {"BookedAdult", "BookedChildren1", "BookedChildren2", "BookedNumberOfRooms"}) {
    EXPECT_EQ(mis.Item(name)->DataType, ftByte) << name;
    EXPECT_EQ(mis.Item(name)->FieldSize, 2) << name;
  }
  EXPECT_EQ(mis.Item(mis.DepartmentNumber())->DataType, ftSmallint);

  int products19 = 0;
  for (const TAttribute* a : *Def().CustomerFieldsPerHotel())
    if (SameText(a->FieldName, "PRODUCTS19")) ++products19;
  EXPECT_EQ(products19, 1);
}

TEST_F(DictionaryTest, NamePropertiesAndTheirExceptions) {
  struct Case {
    String property;
    const char* text;
  } cases[] = {
      {Def().AccountDaily()->AccountNumber(), "AccountNumber"},
      {Def().FolioBillXTab()->Items(0)->FieldName, "BillNumber"},
      {Def().Customer()->CustomerNumber(), "CustomerNumber"},
      {Def().CardType()->Type_(), "Type"},
      {Def().Ware()->Type_(), "Type"},
      {Def().ConferenceRoomTypes()->DefaultTablebookingMinutes(), "DefaultTableBookingMinutes"},
      {Def().System()->NUMBER(), "NUMBER"},
      {Def().NoteContents()->PAGENUMBER(), "PAGENUMBER"},
      {Def().UniversalLog()->PRIMARYTYPE(), "PRIMARYTYPE"},
      {Def().UniversalLog()->SUBTYPE(), "SUBTYPE"},
      {Def().Customer()->CustomerGroupID(), "CustomerGroupID"},
      {Def().Products()->CustomerFieldsPerHotel(), "CustomerFieldsPerHotel"},
      {Def().Invoices()->CUSTOMER(), "CUSTOMER"},
      {Def().Customer()->TableName(), "Customer"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.property, c.text);

  EXPECT_EQ(Def().System()->Item(Def().System()->NUMBER())->FieldName, "Number");
  EXPECT_EQ(Def().Invoices()->Item("CUSTOMER")->FTableName, "CUSTOMER");
  EXPECT_THROW(Def().Invoices()->Item(Def().Invoices()->DebtorAccounting()), Exception);
  EXPECT_EQ(Def().Customer()->Exist(Def().Customer()->CustomerGroupID()), -1);
  EXPECT_EQ(Def().Customer()->ClassName(), "TCustomerDef");
}

TEST_F(DictionaryTest, MoneyColumnsUseTheCurrencyForm) {
  struct Case {
    const TTableDef* table;
    int money;
  } cases[] = {{Def().ProductPrice(), 108},
               {Def().YieldOnlineRoomMinimumPrice(), 27},
               {Def().ReservationAddress(), 8},
               {Def().CurrencyRate(), 4},
               {Def().Reservations(), 2}};
  int total = 0;
  for (const Case& c : cases) {
    int n = 0;
    for (const TAttribute* a : *c.table) {
      if (a->DataType != ftCurrency) continue;
      ++n;
      EXPECT_TRUE(a->IsSpecial && a->IsCurrency && a->Precision == 10) << a->FieldName;
      EXPECT_EQ(a->FieldSize, 4);
    }
    EXPECT_EQ(n, c.money) << c.table->TableName();
    total += n;
  }
  EXPECT_EQ(total, 149);
}

TEST_F(DictionaryTest, RelatedTablesResolveIgnoringCase) {
  EXPECT_EQ(Def().TableByName("mistable"), Def().mistable());
  EXPECT_EQ(Def().TableByName("TableBookingSeating"), nullptr);

  int unresolved = 0, otherCase = 0;
  for (const TTableDef* t : Def())
    for (const TAttribute* a : *t) {
      if (a->FTableName.empty()) continue;
      const TTableDef* related = Def().TableByName(a->FTableName);
      if (related == nullptr)
        ++unresolved;
      else if (related->TableName() != a->FTableName)
        ++otherCase;
    }
  EXPECT_EQ(unresolved, 10);
  EXPECT_EQ(otherCase, 194);
}

TEST(DictionaryLifecycleTest, StartUpAndShutDownOwnEverything) {
  // The library's load may have started the units already; leave them as found.
  const bool started = MirvanoDef != nullptr;
  MirvanoFX::ShutDown();
  EXPECT_EQ(MirvanoDef, nullptr);
  MirvanoFX::ShutDown();  // harmless when nothing is left
  MirvanoFX::StartUp();
  ASSERT_NE(MirvanoDef, nullptr);
  TMirvanoDef* first = MirvanoDef;
  MirvanoFX::StartUp();  // a second start keeps the dictionary
  EXPECT_EQ(MirvanoDef, first);
  EXPECT_TRUE(MirvanoDef->OwnsObjects());
  EXPECT_TRUE(MirvanoDef->Customer()->OwnsObjects());
  if (!started) MirvanoFX::ShutDown();

  // A database definition that does not own its tables leaves them alone.
  auto* loose = new TMirvanoDef(false);
  std::vector<TTableDef*> tables(loose->begin(), loose->end());
  delete loose;
  EXPECT_EQ(tables.size(), 317u);
  EXPECT_EQ(tables[0]->TableName(), "AccountDaily");
  for (TTableDef* t : tables) delete t;
}

}  // namespace
}  // namespace mirvano
