#include "platform/dataset/DataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dataset/ClientDataSet.h"

namespace mirvano {
namespace {

// A client dataset that writes down every event operation it runs.
class TRecordingDataSet : public TClientDataSet {
 public:
  std::vector<std::string> Log;

 protected:
#define RECORD(Op, Text)        \
  void Op() override {          \
    Log.push_back(Text);        \
    TClientDataSet::Op();       \
  }
  RECORD(DoAfterCancel, "after-cancel")
  RECORD(DoAfterClose, "after-close")
  RECORD(DoAfterDelete, "after-delete")
  RECORD(DoAfterEdit, "after-edit")
  RECORD(DoAfterInsert, "after-insert")
  RECORD(DoAfterOpen, "after-open")
  RECORD(DoAfterPost, "after-post")
  RECORD(DoAfterRefresh, "after-refresh")
  RECORD(DoAfterScroll, "after-scroll")
  RECORD(DoBeforeCancel, "before-cancel")
  RECORD(DoBeforeClose, "before-close")
  RECORD(DoBeforeDelete, "before-delete")
  RECORD(DoBeforeEdit, "before-edit")
  RECORD(DoBeforeInsert, "before-insert")
  RECORD(DoBeforeOpen, "before-open")
  RECORD(DoBeforePost, "before-post")
  RECORD(DoBeforeRefresh, "before-refresh")
  RECORD(DoBeforeScroll, "before-scroll")
  RECORD(DoOnCalcFields, "calc-fields")
  RECORD(DoOnNewRecord, "new-record")
#undef RECORD
};

// Rows (Id, Name, Amount): (1, Anna, 10.5), (2, Bo, Null), (3, Cid, -2).
void Fill(TClientDataSet& ds) {
  ds.FieldDefs().Add("Id", ftInteger, 0, true);
  ds.FieldDefs().Add("Name", ftString, 20);
  ds.FieldDefs().Add("Amount", ftBCD, 19);
  ds.CreateDataSet();
  const struct {
    int Id;
    const char* Name;
    const char* Amount;
  } rows[] = {{1, "Anna", "10.5"}, {2, "Bo", nullptr}, {3, "Cid", "-2"}};
  for (const auto& r : rows) {
    ds.Append();
    ds.FieldByName("Id").SetAsInteger(r.Id);
    ds.FieldByName("Name").SetAsString(r.Name);
    if (r.Amount != nullptr) ds.FieldByName("Amount").SetAsBCD(r.Amount);
    ds.Post();
  }
  ds.MergeChangeLog();
  ds.First();
}

TEST(DataSetEvents, EachOperationRunsItsEventsInOrder) {
  using TOps = std::function<void(TDataSet&)>;
  auto setName = [](TDataSet& ds) { ds.FieldByName("Name").SetAsString("X"); };
  const struct {
    const char* Name;
    TOps Run;
    std::vector<std::string> Events;
  } cases[] = {
      {"First", [](TDataSet& ds) { ds.First(); }, {"before-scroll", "after-scroll"}},
      {"Next", [](TDataSet& ds) { ds.Next(); }, {"before-scroll", "after-scroll"}},
      {"Last", [](TDataSet& ds) { ds.Last(); }, {"before-scroll", "after-scroll"}},
      {"RecNo", [](TDataSet& ds) { ds.SetRecNo(3); }, {"before-scroll", "after-scroll"}},
      {"Locate", [](TDataSet& ds) { ds.Locate("Id", 2); }, {"before-scroll", "after-scroll"}},
      {"Locate missing", [](TDataSet& ds) { ds.Locate("Id", 9); }, {}},
      {"Edit", [](TDataSet& ds) { ds.Edit(); }, {"before-edit", "after-edit"}},
      {"Edit, Post",
       [&](TDataSet& ds) {
         ds.Edit();
         setName(ds);
         ds.Post();
       },
       {"before-edit", "after-edit", "before-post", "after-post"}},
      {"Insert after a pending edit",
       [&](TDataSet& ds) {
         ds.Edit();
         setName(ds);
         ds.Insert();
       },
       {"before-edit", "after-edit", "before-post", "after-post", "before-insert", "before-scroll", "new-record",
        "after-insert", "after-scroll"}},
      {"Append, Cancel",
       [](TDataSet& ds) {
         ds.Append();
         ds.Cancel();
       },
       {"before-insert", "before-scroll", "new-record", "after-insert", "after-scroll", "before-cancel",
        "after-cancel"}},
      {"Next after an unmodified edit",
       [](TDataSet& ds) {
         ds.Edit();
         ds.Next();
       },
       {"before-edit", "after-edit", "before-cancel", "after-cancel", "before-scroll", "after-scroll"}},
      {"Delete", [](TDataSet& ds) { ds.Delete(); },
       {"before-delete", "before-scroll", "after-delete", "after-scroll"}},
      {"Refresh", [](TDataSet& ds) { ds.Refresh(); }, {"before-refresh", "after-refresh"}},
      {"Close", [](TDataSet& ds) { ds.Close(); }, {"before-close", "after-close"}},
  };
  for (const auto& c : cases) {
    TRecordingDataSet ds;
    Fill(ds);
    ds.Log.clear();
    c.Run(ds);
    EXPECT_EQ(ds.Log, c.Events) << c.Name;
  }

  // Opening: after-scroll only when there are rows.
  TRecordingDataSet source;
  Fill(source);
  TRecordingDataSet clone;
  clone.CloneCursor(&source, true);
  EXPECT_EQ(clone.Log, (std::vector<std::string>{"before-open", "after-open", "after-scroll"}));
  TRecordingDataSet empty;
  empty.FieldDefs().Add("Id", ftInteger);
  empty.CreateDataSet();
  EXPECT_EQ(empty.Log, (std::vector<std::string>{"before-open", "after-open"}));
}

TEST(DataSetCursor, NavigationRecNoAndCounts) {
  TClientDataSet ds;
  Fill(ds);
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Next();
  ds.Next();
  EXPECT_FALSE(ds.Eof());
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.FieldByName("Name").AsString(), "Cid");
  ds.SetRecNo(2);
  EXPECT_EQ(ds.FieldByName("name").AsString(), "Bo");
  // Out of range: fails and the cursor stays.
  for (int bad : {0, 4, -1}) {
    EXPECT_THROW(ds.SetRecNo(bad), EDatabaseError) << bad;
    EXPECT_EQ(ds.RecNo(), 2);
  }
  ds.Prior();
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(ds.RecordCount(), 3);
  ds.SetFilter("Id > 1");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 2);
  try {
    ds.FieldByName("Missing");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Missing' not found");
  }
}

TEST(DataSetEditing, RequiredIsCheckedAfterBeforePostAndReadOnlyRefuses) {
  TClientDataSet ds;
  ds.SetName("Rows");
  Fill(ds);
  ds.Append();
  ds.FieldByName("Name").SetAsString("Dan");
  try {
    ds.Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Rows: Field 'Id' must have a value");
  }
  EXPECT_EQ(ds.State(), dsInsert);
  ds.BeforePost = [](TDataSet* d) { d->FieldByName("Id").SetAsInteger(4); };
  ds.Post();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 4);

  // Setting a field outside edit mode fails; so does every change of a
  // read-only dataset.
  EXPECT_THROW(ds.FieldByName("Name").SetAsString("x"), EDatabaseError);
  ds.ReadOnly = true;
  for (const auto& op : std::vector<std::function<void()>>{[&] { ds.Edit(); }, [&] { ds.Insert(); },
                                                            [&] { ds.Delete(); },
                                                            [&] { ds.FieldByName("Name").SetAsString("x"); }}) {
    try {
      op();
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "Rows: Cannot modify a read-only dataset");
    }
  }
}

// Which fields take a value while a row is edited: data and internal-calc
// fields that are not read-only, in a dataset that can be modified.
TEST(DataSetEditing, FieldsAnswerWhetherTheyCanBeModified) {
  TClientDataSet ds;
  TField& id = ds.AddField(CreateFieldOfType(ftInteger));
  id.SetFieldName("Id");
  TField& note = ds.AddField(CreateFieldOfType(ftString, 10));
  note.SetFieldName("Note");
  note.SetFieldKind(fkInternalCalc);
  TField& twice = ds.AddField(CreateFieldOfType(ftInteger));
  twice.SetFieldName("Twice");
  twice.SetFieldKind(fkCalculated);
  ds.FieldDefs().Add("Id", ftInteger);
  ds.CreateDataSet();
  EXPECT_TRUE(id.CanModify());
  EXPECT_TRUE(note.CanModify());
  EXPECT_FALSE(twice.CanModify());
  ds.Append();
  id.SetAsInteger(1);
  note.SetAsString("kept");
  EXPECT_THROW(twice.SetAsInteger(2), EDatabaseError);
  ds.Post();
  EXPECT_EQ(note.AsString(), "kept");
  id.SetReadOnly(true);
  EXPECT_FALSE(id.CanModify());
  ds.Edit();
  EXPECT_THROW(id.SetAsInteger(5), EDatabaseError);
  ds.Cancel();
  id.SetReadOnly(false);
  ds.ReadOnly = true;
  EXPECT_FALSE(id.CanModify());
  EXPECT_FALSE(note.CanModify());
}

TEST(DataSetControls, DisableControlsCounts) {
  TClientDataSet ds;
  ds.DisableControls();
  ds.DisableControls();
  ds.EnableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  ds.EnableControls();
  EXPECT_FALSE(ds.ControlsDisabled());
  ds.EnableControls();
  ds.DisableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
}

TEST(DataSetFields, KindsFactoryAndExactMoney) {
  EXPECT_NE(dynamic_cast<TStringField*>(CreateFieldOfType(ftString, 10).get()), nullptr);
  EXPECT_NE(dynamic_cast<TDataSetField*>(CreateFieldOfType(ftDataSet).get()), nullptr);
  EXPECT_EQ(dynamic_cast<TBlobField*>(CreateFieldOfType(ftMemo).get())->DataType(), ftMemo);
  const auto plain = CreateFieldOfType(ftInteger);
  EXPECT_EQ(plain->ProviderFlags(), (TProviderFlags{pfInUpdate, pfInWhere}));
  EXPECT_TRUE(plain->Visible());

  // Persistent fields: bound by name, plus a calculated, an internal-calc
  // and a lookup field.
  TClientDataSet names;
  Fill(names);
  TClientDataSet ds;
  auto add = [&](const char* name, TFieldType type, TFieldKind kind) -> TField& {
    TField& f = ds.AddField(CreateFieldOfType(type, 20));
    f.SetFieldName(name);
    f.SetFieldKind(kind);
    return f;
  };
  add("Amount", ftBCD, fkData);
  add("NameId", ftInteger, fkData);
  add("Twice", ftBCD, fkCalculated);
  add("Tenfold", ftInteger, fkInternalCalc);
  TField& name = add("Name", ftString, fkLookup);
  name.KeyFields = "NameId";
  name.LookupDataSet = &names;
  name.LookupKeyFields = "Id";
  name.LookupResultField = "Name";
  int calcs = 0;
  ds.OnCalcFields = [&](TDataSet* d) {
    ++calcs;
    d->FieldByName("Twice").SetAsCurrency(Currency::FromRaw(d->FieldByName("Amount").AsCurrencyRaw() * 2));
    d->FieldByName("Tenfold").SetAsInteger(d->FieldByName("NameId").IsNull() ? 0 : d->FieldByName("NameId").AsInteger() * 10);
  };
  ds.FieldDefs().Add("NameId", ftInteger);
  ds.FieldDefs().Add("Amount", ftBCD, 19);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("NameId").SetAsInteger(2);
  ds.FieldByName("Amount").SetAsBCD("123456789012345.6789");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("Amount").AsBCD(), "123456789012345.6789");
  EXPECT_EQ(ds.FieldByName("Amount").AsCurrencyRaw(), 1234567890123456789LL);
  ds.Append();
  ds.FieldByName("NameId").SetAsInteger(9);
  ds.FieldByName("Amount").SetValue(Variant(Currency::FromRaw(-5)));
  ds.Post();
  EXPECT_EQ(ds.FieldByName("Amount").AsBCD(), "-0.0005");
  EXPECT_EQ(ds.FieldByName("Twice").AsCurrencyRaw(), -10);
  EXPECT_TRUE(ds.FieldByName("Name").IsNull());  // no row 9
  ds.First();
  EXPECT_EQ(ds.FieldByName("Name").AsString(), "Bo");
  EXPECT_EQ(ds.FieldByName("Tenfold").AsInteger(), 20);
  // Internal-calc values live in the rows: they filter.
  ds.SetFilter("Tenfold = 90");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_GT(calcs, 0);
  EXPECT_THROW(ds.FieldByName("Twice").SetAsInteger(1), EDatabaseError);
}

// A read-only dataset whose columns and rows are set before each opening,
// so that one dataset can reopen with the same or other columns.
class TColumnsDataSet : public TDataSet {
 public:
  std::vector<TFieldDef> Columns;
  std::vector<std::vector<TDbxValue>> Rows;

 protected:
  void InternalOpen() override {
    FieldDefs().Clear();
    for (const TFieldDef& c : Columns) FieldDefs().Add(c.Name, c.DataType, c.Size, c.Required).Precision = c.Precision;
    auto rows = Rows;
    LoadRows(std::move(rows));
  }
};

// The rows of one load share one block: a bookmark keeps its row (and the
// row its values) after the dataset closes, reopens on other rows and is freed.
TEST(DataSetRows, ABookmarkOutlivesTheLoadItCameFrom) {
  TBookmark kept;
  {
    TColumnsDataSet ds;
    ds.Columns = {TFieldDef{"A", ftInteger}, TFieldDef{"B", ftString, 40}};
    for (int i = 0; i < 50; ++i)
      ds.Rows.push_back({TDbxValue::FromInt(i), TDbxValue::FromText("a text longer than a short string " + std::to_string(i))});
    ds.Open();
    ds.SetRecNo(8);
    kept = ds.GetBookmark();
    ds.Close();
    ds.Rows = {{TDbxValue::FromInt(99), TDbxValue::FromText("other")}};
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("A").AsInteger(), 99);
    EXPECT_FALSE(ds.BookmarkValid(kept));
  }
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->Values.size(), 2u);
  EXPECT_EQ(kept->Values[0].AsInt(), 7);
  EXPECT_EQ(kept->Values[1].AsText(), "a text longer than a short string 7");
}

TEST(DataSetFields, NamesAreFoundAfterEveryChangeOfTheFieldList) {
  TClientDataSet ds;
  auto add = [&](const char* name) -> TField& {
    TField& f = ds.AddField(CreateFieldOfType(ftInteger));
    f.SetFieldName(name);
    return f;
  };
  TField& id = add("Id");
  TField& name = add("Name");
  TField& again = add("NAME");  // a second field of the same name
  // Letters compare without regard to case (ASCII, as SameText), the first
  // field of a name wins, other characters compare exactly.
  TField& accented = add("\xc3\x84rende");  // "Ärende"
  const struct {
    const char* Look;
    TField* Expected;
  } cases[] = {{"id", &id}, {"ID", &id}, {"name", &name}, {"Name ", nullptr}, {"\xc3\x84RENDE", &accented},
               {"\xc3\xa4rende", nullptr}, {"", nullptr}};
  for (const auto& c : cases) EXPECT_EQ(ds.FindField(c.Look), c.Expected) << c.Look;
  // Looked for at a position: the same answer, also where the field there
  // bears the name but is not the first of it.
  EXPECT_EQ(ds.FindFieldNear("name", 2), &name);
  EXPECT_EQ(ds.FindFieldNear("id", 0), &id);
  EXPECT_EQ(ds.FindFieldNear("id", 3), &id);
  EXPECT_EQ(ds.FindFieldNear("id", 99), &id);

  name.SetFieldName("Title");  // renamed: the next field of the old name answers
  EXPECT_EQ(ds.FindField("name"), &again);
  EXPECT_EQ(ds.FindField("TITLE"), &name);
  again.SetDataSet(nullptr);  // taken out (the caller owns it again)
  EXPECT_EQ(ds.FindField("name"), nullptr);
  again.SetFieldName("Id2");  // a field of no dataset renames freely
  EXPECT_EQ(ds.FindField("Id2"), nullptr);
  again.SetDataSet(&ds);  // and comes back under its new name
  EXPECT_EQ(ds.FindField("ID2"), &again);
  delete &id;  // a freed field leaves the index
  EXPECT_EQ(ds.FindField("Id"), nullptr);
  EXPECT_THROW(ds.FieldByName("Id"), EDatabaseError);
  TField& late = add("Id");
  EXPECT_EQ(ds.FindField("id"), &late);
  EXPECT_EQ(ds.FieldCount(), 4u);
  // Names now all differ: a position that holds the name answers at once,
  // another one still finds the field.
  EXPECT_EQ(ds.FindFieldNear("TITLE", 0), &name);
  EXPECT_EQ(ds.FindFieldNear("title", 2), &name);
  again.SetFieldName("Id");  // the same name twice again: the first one wins
  EXPECT_EQ(ds.FindFieldNear("ID", 2), &again);
  EXPECT_EQ(ds.FindFieldNear("ID", 3), &again);
}

TEST(DataSetFields, MadeFieldsAreReusedOnlyForTheSameColumns) {
  TColumnsDataSet ds;
  TFieldDef a{"A", ftInteger, 0, 0, 0, true};
  TFieldDef b{"B", ftString, 10};
  ds.Columns = {a, b};
  ds.Rows = {{TDbxValue::FromInt(1), TDbxValue::FromText("one")}};
  ds.Open();
  TField* first = &ds.FieldByName("a");
  // Changes to a made field last until the dataset closes.
  first->SetVisible(false);
  first->SetReadOnly(true);
  first->SetProviderFlags({pfInKey});
  first->SetFieldName("Renamed");
  first->SetSize(99);
  first->SetRequired(false);
  ds.FieldByName("B").SetFieldKind(fkInternalCalc);
  ds.Close();
  EXPECT_EQ(ds.FieldCount(), 0u);  // a closed dataset has no made fields
  EXPECT_EQ(ds.FindField("A"), nullptr);

  // The same columns: the fields come back as new ones would be.
  ds.Rows = {{TDbxValue::FromInt(2), TDbxValue::FromText("two")}};
  ds.Open();
  ASSERT_EQ(ds.FieldCount(), 2u);
  TField& f = ds.FieldByName("A");
  EXPECT_EQ(&f, first);
  EXPECT_EQ(f.FieldName(), "A");
  EXPECT_TRUE(f.Visible());
  EXPECT_FALSE(f.ReadOnly());
  EXPECT_EQ(f.ProviderFlags(), (TProviderFlags{pfInUpdate, pfInWhere}));
  EXPECT_EQ(f.Size(), 0);
  EXPECT_TRUE(f.Required());
  EXPECT_EQ(f.AsInteger(), 2);
  EXPECT_EQ(ds.FindField("Renamed"), nullptr);
  EXPECT_EQ(ds.FieldByName("B").FieldKind(), fkData);
  EXPECT_EQ(ds.FieldByName("B").AsString(), "two");
  EXPECT_EQ(ds.FieldByName("B").Size(), 10);
  ds.Close();
  ds.Open();  // unchanged fields: found again under their names
  EXPECT_EQ(ds.FindField("a"), first);
  EXPECT_EQ(ds.FindField("b"), &ds.Fields(1));
  ds.Close();

  // Other columns (one gone, one new, one of another type, another
  // order, another size): no field of the last opening is kept.
  const struct {
    const char* Name;
    std::vector<TFieldDef> Columns;
  } changes[] = {
      {"fewer", {a}},
      {"another name", {a, {"C", ftString, 10}}},
      {"another type", {a, {"B", ftInteger}}},
      {"another order", {b, a}},
      {"another size", {a, {"B", ftString, 12}}},
      {"not required", {{"A", ftInteger}, b}},
  };
  for (const auto& change : changes) {
    ds.Columns = {a, b};
    ds.Rows = {{TDbxValue::FromInt(3), TDbxValue::FromText("x")}};
    ds.Open();
    ds.Close();
    ds.Columns = change.Columns;
    ds.Rows = {std::vector<TDbxValue>(change.Columns.size(), TDbxValue::FromInt(4))};
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), change.Columns.size()) << change.Name;
    for (size_t i = 0; i < change.Columns.size(); ++i) {
      const TField& field = ds.Fields(i);
      const TFieldDef& column = change.Columns[i];
      EXPECT_EQ(field.FieldName(), column.Name) << change.Name;
      EXPECT_EQ(field.DataType(), column.DataType) << change.Name;
      EXPECT_EQ(field.Size(), column.Size) << change.Name;
      EXPECT_EQ(field.Required(), column.Required) << change.Name;
      EXPECT_EQ(field.FieldNo(), static_cast<int>(i)) << change.Name;
      EXPECT_EQ(ds.FindField(column.Name), &field) << change.Name;
      EXPECT_EQ(field.AsString(), "4") << change.Name;
    }
    const bool hasB = std::any_of(change.Columns.begin(), change.Columns.end(),
                                  [](const TFieldDef& c) { return c.Name == "B"; });
    if (!hasB) {
      EXPECT_EQ(ds.FindField("B"), nullptr) << change.Name;
    }
    ds.Close();
  }

  // Persistent fields added while closed take over from made ones.
  ds.Columns = {a, b};
  ds.Open();
  ds.Close();
  TField& own = ds.AddField(CreateFieldOfType(ftString, 10));
  own.SetFieldName("B");
  ds.Open();
  ASSERT_EQ(ds.FieldCount(), 1u);
  EXPECT_EQ(&ds.FieldByName("b"), &own);
  EXPECT_EQ(ds.FindField("A"), nullptr);
}

}  // namespace
}  // namespace mirvano
