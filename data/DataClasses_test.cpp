/*
 * Tests the table-definition model in DataClasses.h against the behaviour its comments promise:
 * name matching, the one-byte operator set, attribute Assign and Clear, each Add form of
 * TTableDef, lookups, accessor errors, criterion listing, comma text and database lookup by name.
 * Most tests share the TableDefTest fixture, whose four attributes sit at fixed positions, so the
 * expected positions and counts below follow from that starting order. The last dataset test
 * drives TEditStringField through a client dataset's row cycle: fields are added, then
 * CreateDataSet, then rows are appended, edited and posted.
 */
#include "data/DataClasses.h"

#include <gtest/gtest.h>

#include "platform/dataset/ClientDataSet.h"

namespace mirvano {
namespace {

// A table definition with three plain columns and one relation.
class TableDefTest : public ::testing::Test {
 protected:
  // Builds positions 0 to 3: CustomerNumber, the only key field; HotelNumber; Name, with
  // SortNumber 2 and GroupNumber 3; and the COUNTRIES relation. The definition owns them, so they
  // are freed with the fixture.
  TableDefTest() : def(true) {
    def.SetTableName("Customer");
    def.Add("CustomerNumber", ftInteger, 4, true, false, true, 0, 0, "", "", "", "");
    def.Add("HotelNumber", ftSmallint, 2, false, true, false, 0, 0, "", "", "", "");
    def.Add("Name", ftString, 50, false, true, false, 2, 3, "", "", "", "");
    def.Add("COUNTRIES", ftString, 30, false, false, false, 0, 0, "CountryNumber",
            "CountryNumber", "Countries", "CountryName");
  }
  TTableDef def;
};

// A dataset stand-in that describes its fields to AddLookup.
class FakeLookupDataSet : public TObject, public ILookupFieldSource {
 public:
  // Knows only a field called Text, matched with SameDefName so that "text" is found too. Any
  // other name throws a plain Exception, which lets the tests check that AddLookup added nothing.
  void GetLookupFieldDef(const String& AFieldName, TFieldType& ADataType,
                         int& ASize) const override {
    if (!SameDefName(AFieldName, "Text")) throw Exception("Field '" + AFieldName + "' not found");
    ADataType = ftString;
    ASize = 40;
  }
};

TEST(SameDefNameTest, FoldsOnlyAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"CustomerNumber", "CUSTOMERNUMBER", true},
      {"customer_number", "CUSTOMER_NUMBER", true},
      {"", "", true},
      {"", "A", false},
      {"A", "", false},
      {"Name", "Name1", false},
      {"\xC3\xA5r", "\xC3\x85R", false},  // only A-Z fold: "år" and "ÅR" differ
      {"\xC3\xA5r", "\xC3\xA5R", true},
      {"[", "{", false},  // '[' and '{' are 0x20 apart but are not letters
  };
  // Checks each pair in one direction only; the cases list both orders where order matters.
  for (const Case& c : cases)
    EXPECT_EQ(SameDefName(c.a, c.b), c.same) << "'" << c.a << "' vs '" << c.b << "'";
}

TEST(OperatorSetTest, OneBitPerOperatorInOneByte) {
  EXPECT_EQ(TOperatorInWhereSet{}.ToByte(), 0);
  EXPECT_EQ((TOperatorInWhereSet{oiwEquals}).ToByte(), 1);
  // oiwLIKE has ordinal 4 and oiwNotIN ordinal 6, so the byte is 16 | 64 = 80.
  EXPECT_EQ((TOperatorInWhereSet{oiwLIKE, oiwNotIN}).ToByte(), (1 << 4) | (1 << 6));
  TOperatorInWhereSet s{oiwIN};
  s.Include(oiwNotEquals);
  EXPECT_TRUE(s.Contains(oiwIN));
  EXPECT_TRUE(s.Contains(oiwNotEquals));
  EXPECT_FALSE(s.Contains(oiwEquals));
  s.Exclude(oiwIN);
  // Only the oiwNotEquals bit (value 2) is left, and operator== compares the two bytes.
  EXPECT_EQ(s, TOperatorInWhereSet{oiwNotEquals});
}

TEST(AttributeTest, CreateAssignAndClear) {
  TAttribute fresh;
  // A fresh attribute's value is unassigned, not Null; Assign and Clear below set Null instead,
  // and HasCriterion treats the two differently.
  EXPECT_TRUE(VarIsEmpty(fresh.FieldValue));
  EXPECT_TRUE(fresh.FieldOperator.Empty());
  EXPECT_EQ(fresh.FieldNull, niwNone);
  EXPECT_EQ(fresh.Precision, -1);
  EXPECT_FALSE(fresh.IsSpecial);

  // Only the address of this int is used, to give BasicTab a non-null value that Assign can be
  // seen to drop.
  int dataset = 0;
  TAttribute source;
  source.Original = true;
  source.FieldName = "Amount";
  source.DataType = ftCurrency;
  source.FieldSize = 4;
  source.Required = true;
  source.Visible = true;
  source.KeyField = true;
  source.SortNumber = -2;
  source.GroupNumber = 1;
  source.KeyNames = "A";
  source.FKeyNames = "B";
  source.FTableName = "T";
  source.ResultField = "R";
  source.IsSpecial = true;
  source.IsCurrency = true;
  source.Precision = 10;
  source.FieldValue = Variant(5);
  source.FieldNull = niwAND;
  source.FieldOperator = {oiwIN};
  source.BasicTab = reinterpret_cast<TObject*>(&dataset);

  // The target starts with a prefix, a Syncronized flag and a one-item list, none of which Assign
  // may touch.
  TAttribute copy;
  copy.FieldNamePrefix = "x";
  copy.Syncronized = true;
  copy.FieldValues = std::make_unique<TStringList>();
  copy.FieldValues->Add("1");
  copy.Assign(source);
  EXPECT_TRUE(copy.Original);
  EXPECT_EQ(copy.FieldName, "Amount");
  EXPECT_EQ(copy.DataType, ftCurrency);
  EXPECT_EQ(copy.FieldSize, 4);
  EXPECT_TRUE(copy.Required && copy.Visible && copy.KeyField);
  EXPECT_EQ(copy.SortNumber, -2);
  EXPECT_EQ(copy.GroupNumber, 1);
  EXPECT_EQ(copy.KeyNames + copy.FKeyNames + copy.FTableName + copy.ResultField, "ABTR");
  EXPECT_TRUE(copy.IsSpecial && copy.IsCurrency);
  EXPECT_EQ(copy.Precision, 10);
  // The criterion part is reset, the rest of the target kept.
  EXPECT_TRUE(VarIsNull(copy.FieldValue));
  EXPECT_EQ(copy.FieldNull, niwNone);
  EXPECT_EQ(copy.FieldOperator, TOperatorInWhereSet{oiwEquals});
  EXPECT_EQ(copy.BasicTab, nullptr);
  EXPECT_EQ(copy.FieldNamePrefix, "x");
  EXPECT_TRUE(copy.Syncronized);
  ASSERT_NE(copy.FieldValues, nullptr);
  EXPECT_EQ(copy.FieldValues->Count(), 1);

  // Clear(false) resets the criterion but keeps SortNumber at -2; Clear(true) then zeroes it, and
  // GroupNumber stays 1 either way.
  source.Clear(false);
  EXPECT_TRUE(VarIsNull(source.FieldValue));
  EXPECT_EQ(source.FieldNull, niwNone);
  EXPECT_EQ(source.FieldOperator, TOperatorInWhereSet{oiwEquals});
  EXPECT_EQ(source.SortNumber, -2);
  source.Clear(true);
  EXPECT_EQ(source.SortNumber, 0);
  EXPECT_EQ(source.GroupNumber, 1);
}

TEST_F(TableDefTest, DefinitionFormCreatesAndMergesByName) {
  const TAttribute* a = def.Item("CustomerNumber");
  EXPECT_TRUE(a->Original);
  EXPECT_TRUE(VarIsNull(a->FieldValue));
  EXPECT_EQ(a->FieldOperator, TOperatorInWhereSet{oiwEquals});
  EXPECT_EQ(a->Precision, 0);
  EXPECT_FALSE(a->Syncronized);

  // A value is set first to show that merging by name leaves the criterion alone.
  def.Item("CustomerNumber")->FieldValue = Variant(3);
  // "CUSTOMERNUMBER" matches position 0, so nothing is appended. Only DataType, KeyNames and
  // FKeyNames change; the size 4, the flags and the original spelling of the name stay.
  const int again = def.Add("CUSTOMERNUMBER", ftString, 99, false, true, false, 7, 8, "K1", "K2",
                            "Other", "Shown");
  EXPECT_EQ(again, 0);
  EXPECT_EQ(def.Count(), 4);
  const TAttribute* merged = def.Items(0);
  EXPECT_EQ(merged->FieldName, "CustomerNumber");
  EXPECT_EQ(merged->DataType, ftString);
  EXPECT_EQ(merged->KeyNames, "K1");
  EXPECT_EQ(merged->FKeyNames, "K2");
  EXPECT_EQ(merged->FieldSize, 4);
  EXPECT_TRUE(merged->Required);
  EXPECT_FALSE(merged->Visible);
  EXPECT_TRUE(merged->KeyField);
  EXPECT_EQ(merged->SortNumber, 0);
  EXPECT_EQ(merged->GroupNumber, 0);
  EXPECT_EQ(merged->FTableName, "");
  EXPECT_EQ(merged->ResultField, "");
  EXPECT_EQ(VarToStr(merged->FieldValue), "3");
}

TEST_F(TableDefTest, CurrencyFormMarksNewAndExistingAttributes) {
  // Price is new and lands at position 4, after the fixture's four attributes.
  const int pos = def.Add("Price", true, 10, ftCurrency, 4, false, true, false, 0, 0, "", "", "", "");
  EXPECT_EQ(pos, 4);
  EXPECT_TRUE(def.Items(pos)->IsSpecial);
  EXPECT_TRUE(def.Items(pos)->IsCurrency);
  EXPECT_EQ(def.Items(pos)->Precision, 10);

  // Merging into HotelNumber at position 1 sets IsSpecial, IsCurrency False, Precision 2 and
  // DataType ftFloat. Its size 2 and Required False stay, not the 8 and True passed in.
  EXPECT_EQ(def.Add("hotelnumber", false, 2, ftFloat, 8, true, false, true, 0, 0, "", "", "", ""), 1);
  const TAttribute* h = def.Items(1);
  EXPECT_TRUE(h->IsSpecial);
  EXPECT_FALSE(h->IsCurrency);
  EXPECT_EQ(h->Precision, 2);
  EXPECT_EQ(h->DataType, ftFloat);
  EXPECT_EQ(h->FieldSize, 2);  // size and flags stay
  EXPECT_FALSE(h->Required);
}

TEST_F(TableDefTest, ValueFormsSetCriteria) {
  EXPECT_EQ(def.Add("hotelNUMBER", Variant(7)), 1);
  EXPECT_EQ(VarToStr(def.Values("HotelNumber")), "7");
  EXPECT_FALSE(def.Items(1)->Syncronized);  // an existing attribute keeps its flag

  // A new attribute from the value form keeps TAttribute's defaults, an empty FieldOperator and
  // Precision -1, unlike the definition form's {oiwEquals} and 0.
  const int added = def.Add("Extra", Variant(String("x")));
  const TAttribute* extra = def.Items(added);
  EXPECT_TRUE(extra->Original);
  EXPECT_TRUE(extra->Syncronized);
  EXPECT_TRUE(extra->FieldOperator.Empty());  // created, not defined
  EXPECT_EQ(extra->Precision, -1);

  TStringList values;
  values.Add("1");
  values.Add("2");
  // Ids is appended at position 5, after Extra at 4; its FieldValue stays unassigned.
  const int listed = def.Add("Ids", values);
  values.Add("3");  // copied, not kept
  const TAttribute* ids = def.Items(listed);
  ASSERT_NE(ids->FieldValues, nullptr);
  EXPECT_EQ(ids->FieldValues->Count(), 2);
  EXPECT_TRUE(VarIsEmpty(ids->FieldValue));
  EXPECT_TRUE(ids->Syncronized);

  // Name had no list, so it gets one holding all three current items.
  EXPECT_EQ(def.Add("name", values), 2);  // an existing attribute gets a list
  ASSERT_NE(def.Items(2)->FieldValues, nullptr);
  EXPECT_EQ(def.Items(2)->FieldValues->Count(), 3);
  // Replacing a list by itself keeps its items.
  EXPECT_EQ(def.Add("Ids", *def.Items(listed)->FieldValues), listed);
  // Passing an attribute's own list as the source leaves its two items in place.
  EXPECT_EQ(def.Items(listed)->FieldValues->Count(), 2);
}

TEST_F(TableDefTest, CopyFormOfALookupUnderANewName) {
  FakeLookupDataSet lookupSet;
  // Added at position 4; the criterion set next shows that the copy form resets it.
  TAttribute* lookup = def.AddLookup("CountryText", &lookupSet, "CountryNumber", "PK", "Text");
  lookup->FieldValue = Variant(1);
  lookup->FieldNull = niwOR;

  // Appended at position 5 via Assign, so Original is False, BasicTab is null and the criterion is
  // back to its reset values.
  const int pos = def.Add(*lookup, "CountryText2");
  const TAttribute* copy = def.Items(pos);
  EXPECT_FALSE(copy->Original);
  EXPECT_EQ(copy->FieldName, "CountryText2");
  EXPECT_EQ(copy->KeyNames, "CountryNumber");
  EXPECT_EQ(copy->FKeyNames, "PK");
  EXPECT_EQ(copy->FTableName, "virtuel");
  EXPECT_EQ(copy->ResultField, "Text");
  EXPECT_EQ(copy->BasicTab, nullptr);
  EXPECT_TRUE(VarIsNull(copy->FieldValue));
  EXPECT_EQ(copy->FieldNull, niwNone);
  EXPECT_EQ(copy->FieldOperator, TOperatorInWhereSet{oiwEquals});

  // Copy onto an existing name: only type and relation names, and IsSpecial off.
  def.Add("Name", true, 4, ftCurrency, 4, false, true, false, 0, 0, "", "", "", "");
  // Copying CustomerNumber (ftInteger) onto the existing "name" returns 2. Only the type and
  // relation names are taken and IsSpecial is cleared; IsCurrency, the size 50 and Original stay.
  EXPECT_EQ(def.Add(*def.Items(0), "name"), 2);
  const TAttribute* name = def.Items(2);
  EXPECT_EQ(name->DataType, ftInteger);
  EXPECT_FALSE(name->IsSpecial);
  EXPECT_TRUE(name->IsCurrency);
  EXPECT_EQ(name->FieldSize, 50);
  EXPECT_TRUE(name->Original);
}

TEST_F(TableDefTest, AddLookupTakesTypeFromTheDataSet) {
  FakeLookupDataSet lookupSet;
  // "text" is found by the fake's case folding; type ftString and size 40 come from the fake.
  TAttribute* lookup = def.AddLookup("CountryText", &lookupSet, "CountryNumber", "PK", "text");
  EXPECT_EQ(def.Exist("CountryText"), 4);
  EXPECT_EQ(lookup->DataType, ftString);
  EXPECT_EQ(lookup->FieldSize, 40);
  EXPECT_FALSE(lookup->Required);
  EXPECT_TRUE(lookup->Visible);
  EXPECT_FALSE(lookup->Original);
  EXPECT_EQ(lookup->BasicTab, &lookupSet);
  EXPECT_EQ(lookup->FTableName, "virtuel");

  // Into an existing attribute: type and keys replaced, BasicTab set.
  TAttribute* merged = def.AddLookup("HotelNumber", &lookupSet, "H", "PK", "Text");
  EXPECT_EQ(merged, def.Items(1));
  EXPECT_EQ(merged->DataType, ftString);
  EXPECT_EQ(merged->FieldSize, 2);
  EXPECT_EQ(merged->FTableName, "");
  EXPECT_EQ(merged->BasicTab, &lookupSet);
  EXPECT_FALSE(merged->Original);

  // A missing result field fails before anything is added.
  EXPECT_THROW(def.AddLookup("Other", &lookupSet, "X", "Y", "Missing"), Exception);
  EXPECT_EQ(def.Exist("Other"), -1);
  EXPECT_EQ(def.Count(), 5);
}

TEST_F(TableDefTest, AddLookupReadsTheFieldOfAClientDataSet) {
  TClientDataSet countries;
  countries.FieldDefs().Add("PK", ftInteger);
  countries.FieldDefs().Add("CountryName", ftString, 35);
  countries.CreateDataSet();
  // A real dataset answers through its own field definitions: size 35, found although
  // "countryname" differs in case.
  TAttribute* lookup = def.AddLookup("CountryText", &countries, "CountryNumber", "PK", "countryname");
  EXPECT_EQ(lookup->DataType, ftString);
  EXPECT_EQ(lookup->FieldSize, 35);
  EXPECT_EQ(lookup->BasicTab, &countries);
  // The dataset's own error for a field it does not have; nothing added.
  try {
    def.AddLookup("Other", &countries, "X", "PK", "Missing");
    FAIL() << "a missing result field was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Field 'Missing' not found");
  }
  EXPECT_EQ(def.Exist("Other"), -1);
}

// An internal-calculated text field that can be written while CanEdit holds,
// also in a dataset that would not let it be changed.
TEST(EditStringFieldTest, CanEditOverridesTheDatasetsAnswer) {
  TClientDataSet ds;
  ds.FieldDefs().Add("Id", ftInteger);
  // The unique_ptr owns the field until AddField takes it; page keeps a raw pointer for use after
  // the move.
  auto owned = std::make_unique<TEditStringField>(25);
  TEditStringField* page = owned.get();
  EXPECT_EQ(page->FieldKind(), fkInternalCalc);
  EXPECT_TRUE(page->CanEdit());
  EXPECT_EQ(page->Size(), 25);
  page->SetFieldName("PageName");
  ds.AddField(std::move(owned));
  // Fields are added before CreateDataSet, then two rows with Id 1 and 2 are appended and posted.
  TField& id = ds.AddField(CreateFieldOfType(ftInteger));
  id.SetFieldName("Id");
  ds.CreateDataSet();
  ds.Append();
  id.SetAsInteger(1);
  ds.Post();
  ds.Append();
  id.SetAsInteger(2);
  ds.Post();

  // Written per row while the rows are edited.
  ds.First();
  ds.Edit();
  page->SetAsString("Hotel");
  ds.Post();
  ds.Next();
  EXPECT_TRUE(page->IsNull());
  ds.First();
  EXPECT_EQ(page->AsString(), "Hotel");

  // On a read-only dataset the field can still be changed while CanEdit holds; the plain Id field
  // cannot.
  ds.ReadOnly = true;
  EXPECT_TRUE(page->CanModify());
  EXPECT_FALSE(id.CanModify());
  // With CanEdit off, the field's own answer applies: False while the dataset is read-only, True
  // once it is not.
  page->SetCanEdit(false);
  EXPECT_FALSE(page->CanModify());
  ds.ReadOnly = false;
  EXPECT_TRUE(page->CanModify());  // the dataset's own answer again
  // A read-only field answers False, so a write raises EDatabaseError until CanEdit is turned on
  // again.
  page->SetReadOnly(true);
  EXPECT_FALSE(page->CanModify());
  ds.Edit();
  EXPECT_THROW(page->SetAsString("Front"), EDatabaseError);
  page->SetCanEdit(true);
  page->SetAsString("Front");
  ds.Post();
  EXPECT_EQ(page->AsString(), "Front");
}

TEST_F(TableDefTest, UnknownNamesRaiseThroughItemAndChangeNothing) {
  const String message =
      "TTableDef.GetItem: TableDef 'Customer' does not contain an item named 'Nope'!";
  // Checks the exact message and that the class is Exception itself, not a subclass.
  auto expectMessage = [&](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), message);
      EXPECT_EQ(e.ClassName(), "Exception");
    }
  };
  expectMessage([&] { def.Item("Nope"); });
  expectMessage([&] { def.GetValues("Nope"); });
  expectMessage([&] { def.SetValues("Nope", Variant(1)); });
  expectMessage([&] { def.SetNullExt("Nope", niwAND); });
  expectMessage([&] { def.GetOperatorExt("Nope"); });
  // None of the failing calls added or removed an attribute.
  EXPECT_EQ(def.Count(), 4);

  // Position 4 is one past the last of the four attributes; -1 is below the range.
  EXPECT_THROW(def.GetValuesIdx(4), EListError);
  EXPECT_THROW(def.SetValuesIdx(-1, Variant(1)), EListError);
  // Position 1 is HotelNumber.
  def.SetValuesIdx(1, Variant(9));
  EXPECT_EQ(VarToStr(def.Values("HotelNumber")), "9");
  def.SetNullExt("name", niwNOR);
  EXPECT_EQ(def.GetNullExt("Name"), niwNOR);
  def.SetOperatorExt("NAME", {oiwLIKE});
  EXPECT_EQ(def.Items(2)->FieldOperator, TOperatorInWhereSet{oiwLIKE});
}

TEST_F(TableDefTest, ExistDeleteAndKeyNames) {
  TTableDef empty(true);
  EXPECT_EQ(empty.Exist("A"), -1);
  EXPECT_EQ(empty.GetKeyFieldNames(), "");
  EXPECT_EQ(empty.DeleteAttribute("A"), -1);

  EXPECT_EQ(def.GetKeyFieldNames(), "CustomerNumber");
  // Key names follow list order, so Name comes after CustomerNumber.
  def.Items(2)->KeyField = true;
  EXPECT_EQ(def.GetKeyFieldNames(), "CustomerNumber;Name");

  // Returns the former position 1; Name then slides to 1 and COUNTRIES to 2, found as "Countries"
  // by case folding.
  EXPECT_EQ(def.DeleteAttribute("HOTELNUMBER"), 1);
  EXPECT_EQ(def.Count(), 3);
  EXPECT_EQ(def.Items(1)->FieldName, "Name");
  EXPECT_EQ(def.Exist("Countries"), 2);
}

TEST_F(TableDefTest, AssignedFieldValuesListEveryCriterion) {
  // The definition form gives every fixture attribute a Null value and no list, so nothing is
  // listed.
  EXPECT_EQ(def.GetAssignedFieldValues(), "Customer params: ");

  def.SetValues("CustomerNumber", Variant(17));
  TStringList ids;
  ids.Add("1");
  ids.Add("2");
  def.Add("HotelNumber", ids);
  EXPECT_EQ(def.GetAssignedFieldValues(),
            "Customer params: CustomerNumber=17;\r\nHotelNumber=1,2;\r\n");

  // An unassigned value counts and shows empty, before any list: an attribute
  // made by the value-list form keeps an unassigned value.
  def.Items(2)->FieldValue = Variant();
  def.Add("Extra", ids);
  EXPECT_EQ(def.GetAssignedFieldValues(),
            "Customer params: CustomerNumber=17;\r\nHotelNumber=1,2;\r\nName=;\r\nExtra=;\r\n");
  // With a Null value the list shows; an empty list is no criterion.
  def.Items(2)->FieldValue = Variant::Null();
  def.Item("Extra")->FieldValue = Variant::Null();
  def.Items(1)->FieldValues->Clear();
  // CustomerNumber keeps 17; Name and HotelNumber drop out, and Extra, now Null, shows its list.
  EXPECT_EQ(def.GetAssignedFieldValues(),
            "Customer params: CustomerNumber=17;\r\nExtra=1,2;\r\n");
}

TEST(DefCommaTextTest, QuotesWhatWouldSplit) {
  struct Case {
    std::vector<const char*> items;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", ""}, "a,"},
      {{"1", "2"}, "1,2"},
      {{"a b", "c,d", "say \"hi\"", "tab\there"}, "\"a b\",\"c,d\",\"say \"\"hi\"\"\",\"tab\there\""},
      {{"\xC3\xA5r"}, "\xC3\xA5r"},
  };
  // Each case builds its list in order; the trailing empty item of {"a", ""} gives "a," without
  // quotes, because the list has more than one item.
  for (const Case& c : cases) {
    TStringList list;
    for (const char* item : c.items) list.Add(item);
    EXPECT_EQ(DefCommaText(list), c.text) << c.text;
  }
}

TEST_F(TableDefTest, ClearValuesKeepsListsAndGroups) {
  def.Items(2)->FieldValue = Variant(1);
  def.Items(2)->FieldOperator = {oiwGreaterThan};
  def.Items(2)->FieldNull = niwAND;
  TStringList ids;
  ids.Add("1");
  // HotelNumber gets a one-item list, which ClearValues must empty but keep.
  def.Add("HotelNumber", ids);

  // The partial clear resets Name's value, operator and Null setting, but keeps its SortNumber 2
  // and GroupNumber 3.
  def.ClearValues(false);
  EXPECT_EQ(def.Items(2)->SortNumber, 2);
  EXPECT_EQ(def.Items(2)->GroupNumber, 3);
  EXPECT_TRUE(VarIsNull(def.Items(2)->FieldValue));
  EXPECT_EQ(def.Items(2)->FieldOperator, TOperatorInWhereSet{oiwEquals});
  EXPECT_EQ(def.Items(2)->FieldNull, niwNone);
  ASSERT_NE(def.Items(1)->FieldValues, nullptr);
  EXPECT_EQ(def.Items(1)->FieldValues->Count(), 0);

  // The full clear zeroes SortNumber only; GroupNumber stays 3.
  def.ClearValues(true);
  EXPECT_EQ(def.Items(2)->SortNumber, 0);
  EXPECT_EQ(def.Items(2)->GroupNumber, 3);
}

TEST_F(TableDefTest, PrefixesAndConvert) {
  def.PrefixAllAttr("c");
  // Range-for walks the list through its begin and end.
  for (const TAttribute* a : def) EXPECT_EQ(a->FieldNamePrefix, "c");
  def.ClearPrefixes();
  for (const TAttribute* a : def) EXPECT_EQ(a->FieldNamePrefix, "");
  def.Convert(*def.Items(0), ftString, 12);
  EXPECT_EQ(def.Items(0)->DataType, ftString);
  EXPECT_EQ(def.Items(0)->FieldSize, 12);
}

TEST(DatabaseDefTest, TableByNameIgnoresAsciiCase) {
  TDatabaseDef db(true);
  // "Customer" and "customer" differ only in case, so lookups by that name must return the first
  // one, Items(0).
  for (const char* name : {"Customer", "MisTable", "customer"}) {
    auto* t = new TTableDef(true);
    t->SetTableName(name);
    db.Add(t);
  }
  EXPECT_EQ(db.TableByName("CUSTOMER"), db.Items(0));
  EXPECT_EQ(db.TableByName("mistable"), db.Items(1));
  EXPECT_EQ(db.TableByName("Nope"), nullptr);
  // Every table has a non-empty name, so an empty name matches none.
  EXPECT_EQ(db.TableByName(""), nullptr);
  // The database name was never set.
  EXPECT_EQ(db.DatabaseName(), "");
}

}  // namespace
}  // namespace mirvano
