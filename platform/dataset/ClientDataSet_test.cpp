#include "platform/dataset/ClientDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvano {
namespace {

class ClientDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rows.FieldDefs().Add("Id", ftInteger);
    Rows.FieldDefs().Add("Name", ftString, 20);
    Rows.FieldDefs().Add("Hotel", ftInteger);
    Rows.CreateDataSet();
    const struct {
      int Id;
      const char* Name;
      int Hotel;
    } rows[] = {{3, "Cid", 1}, {1, "anna", 2}, {2, "Bo", 1}, {4, "Anna", 1}};
    for (const auto& r : rows) Add(r.Id, r.Name, r.Hotel);
    Rows.MergeChangeLog();
    Rows.First();
  }

  void Add(int id, const char* name, int hotel) {
    Rows.Append();
    Rows.FieldByName("Id").SetAsInteger(id);
    Rows.FieldByName("Name").SetAsString(name);
    Rows.FieldByName("Hotel").SetAsInteger(hotel);
    Rows.Post();
  }

  static std::vector<int> Ids(TDataSet& ds) {
    std::vector<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName("Id").AsInteger());
    return ids;
  }

  int Id() { return Rows.FieldByName("Id").AsInteger(); }

  TClientDataSet Rows;
};

TEST_F(ClientDataSetTest, ChangeLogKeepsStatusAndOriginalValues) {
  EXPECT_EQ(Rows.ChangeCount(), 0);
  Rows.Locate("Id", 1);
  Rows.Edit();
  Rows.FieldByName("Name").SetAsString("Ann");
  Rows.Post();
  EXPECT_EQ(Rows.UpdateStatus(), usModified);
  EXPECT_EQ(Rows.FieldByName("Name").AsString(), "Ann");
  EXPECT_EQ(VarToStr(Rows.FieldByName("Name").OldValue()), "anna");
  // A second edit keeps the first original.
  Rows.Edit();
  Rows.FieldByName("Name").SetAsString("An");
  Rows.Post();
  EXPECT_EQ(VarToStr(Rows.FieldByName("Name").OldValue()), "anna");

  Add(5, "Eva", 2);
  EXPECT_EQ(Rows.UpdateStatus(), usInserted);
  EXPECT_TRUE(Rows.FieldByName("Name").OldValue().IsNull());
  Rows.Locate("Id", 2);
  Rows.Delete();
  EXPECT_EQ(Rows.ChangeCount(), 3);
  EXPECT_EQ(Rows.RecordCount(), 4);
  // Deleting an inserted row leaves no change behind.
  Rows.Locate("Id", 5);
  Rows.Delete();
  EXPECT_EQ(Rows.ChangeCount(), 2);

  Rows.Locate("Id", 1);
  Rows.RevertRecord();
  EXPECT_EQ(Rows.FieldByName("Name").AsString(), "anna");
  EXPECT_EQ(Rows.UpdateStatus(), usUnmodified);
  EXPECT_EQ(Rows.ChangeCount(), 1);
  EXPECT_THROW(Rows.Refresh(), EDatabaseError);  // changes pending

  Rows.EmptyDataSet();
  EXPECT_TRUE(Rows.IsEmpty());
  EXPECT_EQ(Rows.ChangeCount(), 0);
}

TEST_F(ClientDataSetTest, LocateAndLookup) {
  EXPECT_TRUE(Rows.Locate("Name", "Bo"));
  EXPECT_EQ(Id(), 2);
  EXPECT_FALSE(Rows.Locate("Name", "bo"));
  EXPECT_EQ(Id(), 2);  // no move
  EXPECT_TRUE(Rows.Locate("Name", "ANNA", loCaseInsensitive));
  EXPECT_EQ(Id(), 1);  // the first in row order
  EXPECT_TRUE(Rows.Locate("Name;Hotel", std::vector<Variant>{"ANNA", 1}, loCaseInsensitive));
  EXPECT_EQ(Id(), 4);
  EXPECT_THROW(Rows.Locate("Name;Hotel", "Bo"), EDatabaseError);  // one value for two fields

  Rows.First();
  EXPECT_EQ(VarToStr(Rows.Lookup("Id", 4, "Name")), "Anna");
  EXPECT_EQ(VarToStr(Rows.Lookup("Name;Hotel", std::vector<Variant>{"Bo", 1}, "Id")), "2");
  EXPECT_TRUE(Rows.Lookup("Id", 9, "Name").IsNull());
  EXPECT_EQ(Id(), 3);  // Lookup does not move
}

TEST_F(ClientDataSetTest, IndexesOrderAndRefuseDuplicates) {
  Rows.SetIndexFieldNames("Id");
  EXPECT_EQ(Ids(Rows), (std::vector<int>{1, 2, 3, 4}));
  Rows.SetIndexFieldNames("Hotel;Name");
  EXPECT_EQ(Ids(Rows), (std::vector<int>{4, 2, 3, 1}));  // case-sensitive: "Anna" < "Bo" < "Cid"

  // Unique and case-insensitive: "anna" and "Anna" collide.
  EXPECT_THROW(Rows.AddIndex("byName", "Name", ixUnique | ixCaseInsensitive), EDatabaseError);
  EXPECT_THROW(Rows.SetIndexName("byName"), EDatabaseError);  // not added
  Rows.AddIndex("byName", "Name", ixCaseInsensitive);
  EXPECT_THROW(Rows.AddIndex("BYNAME", "Id"), EDatabaseError);  // name in use
  Rows.SetIndexName("byName");
  EXPECT_EQ(Ids(Rows), (std::vector<int>{1, 4, 2, 3}));
  EXPECT_TRUE(Rows.IndexFieldNames().empty());

  Rows.AddIndex("byId", "Id", ixUnique | ixDescending);
  Rows.SetIndexName("byId");
  EXPECT_EQ(Ids(Rows), (std::vector<int>{4, 3, 2, 1}));
  Rows.Append();
  Rows.FieldByName("Id").SetAsInteger(2);
  EXPECT_THROW(Rows.Post(), EDatabaseError);
  EXPECT_EQ(Rows.State(), dsInsert);
  Rows.FieldByName("Id").SetAsInteger(7);
  Rows.Post();
  EXPECT_EQ(Id(), 7);
  EXPECT_EQ(Rows.RecNo(), 1);  // the new row in index order
  // Editing a row may keep its own key.
  Rows.Edit();
  Rows.FieldByName("Name").SetAsString("Gus");
  Rows.Post();
  EXPECT_EQ(Rows.ChangeCount(), 1);
}

// A posted edit keeps the view without an order or filter, and moves or drops
// the row where the index or the filter asks for it.
TEST_F(ClientDataSetTest, PostedEditKeepsTheViewOrMovesTheRow) {
  Rows.Locate("Id", 1);
  Rows.Edit();
  Rows.FieldByName("Name").SetAsString("Zed");
  Rows.Post();
  EXPECT_EQ(Rows.RecNo(), 2);
  EXPECT_EQ(Id(), 1);
  Rows.Next();
  EXPECT_EQ(Id(), 2);
  EXPECT_EQ(Ids(Rows), (std::vector<int>{3, 1, 2, 4}));

  Rows.SetIndexFieldNames("Name");
  EXPECT_EQ(Ids(Rows), (std::vector<int>{4, 2, 3, 1}));
  Rows.Locate("Id", 4);
  Rows.Edit();
  Rows.FieldByName("Name").SetAsString("Dan");
  Rows.Post();
  EXPECT_EQ(Rows.RecNo(), 3);
  EXPECT_EQ(Ids(Rows), (std::vector<int>{2, 3, 4, 1}));

  Rows.SetIndexFieldNames("");
  Rows.SetFilter("Hotel = 1");
  Rows.SetFiltered(true);
  Rows.Locate("Id", 2);
  Rows.Edit();
  Rows.FieldByName("Hotel").SetAsInteger(2);
  Rows.Post();
  EXPECT_EQ(Ids(Rows), (std::vector<int>{3, 4}));
}

TEST_F(ClientDataSetTest, ClonesShareRowsWithTheirOwnCursorAndFilter) {
  Rows.Locate("Id", 2);
  TClientDataSet clone;
  clone.CloneCursor(&Rows, true, true);
  EXPECT_EQ(Ids(clone), (std::vector<int>{3, 1, 2, 4}));
  clone.SetFilter("Hotel = 1");
  clone.SetFiltered(true);
  EXPECT_EQ(clone.RecordCount(), 3);
  EXPECT_EQ(Id(), 2);  // the source's cursor did not move
  EXPECT_EQ(Rows.RecordCount(), 4);

  // Changes through either cursor show in both.
  Rows.Edit();
  Rows.FieldByName("Hotel").SetAsInteger(2);
  Rows.Post();
  EXPECT_EQ(clone.RecordCount(), 2);
  clone.Last();
  clone.Edit();
  clone.FieldByName("Name").SetAsString("Ada");
  clone.Post();
  EXPECT_EQ(VarToStr(Rows.Lookup("Id", 4, "Name")), "Ada");
  EXPECT_EQ(Rows.ChangeCount(), 2);

  // Without reset and keeping no settings, a clone takes the source's.
  Rows.SetIndexFieldNames("Id");
  TClientDataSet sorted;
  sorted.CloneCursor(&Rows, false);
  EXPECT_EQ(Ids(sorted), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace mirvano
