#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

std::vector<String> Lines(const TStrings& s) {
  std::vector<String> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s[i]);
  return out;
}

TEST(StringListTest, DelimitedTextFollowsThePlatformQuoting) {
  struct Case {
    const char* text;
    bool strict;
    std::vector<String> lines;
    const char* back;  // DelimitedText of the parsed list
  } cases[] = {
      {"a,b,c", false, {"a", "b", "c"}, "a,b,c"},
      {"a b,c", false, {"a", "b", "c"}, "a,b,c"},
      {"a b,c", true, {"a b", "c"}, "a b,c"},
      {"\"a b\",\"c,d\"", false, {"a b", "c,d"}, "\"a b\",\"c,d\""},
      {"\"say \"\"hi\"\"\"", false, {"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {"a,,b", false, {"a", "", "b"}, "a,,b"},
      {"a,", false, {"a", ""}, "a,"},
      {"  a ,  b  ", false, {"a", "b"}, "a,b"},
      {"\"open", false, {"open"}, "open"},
      {"", false, {}, ""},
      {"\"\"", false, {""}, "\"\""},
      {"\xC3\xA5,\xC3\xB6", false, {"\xC3\xA5", "\xC3\xB6"}, "\xC3\xA5,\xC3\xB6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TStringList list;
    list.StrictDelimiter = c.strict;
    list.SetDelimitedText(c.text);
    EXPECT_EQ(Lines(list), c.lines);
    EXPECT_EQ(list.DelimitedText(), c.back);
  }
}

TEST(StringListTest, OtherDelimitersAndCommaText) {
  TStringList list;
  list.Delimiter = ';';
  list.QuoteChar = '\'';
  list.StrictDelimiter = true;
  list.SetDelimitedText("a b;'c;d';e");
  EXPECT_EQ(Lines(list), (std::vector<String>{"a b", "c;d", "e"}));
  EXPECT_EQ(list.DelimitedText(), "a b;'c;d';e");
  // CommaText always uses ',' and '"' without strict delimiting.
  EXPECT_EQ(list.CommaText(), "\"a b\",c;d,e");
  list.SetCommaText("x y,z");
  EXPECT_EQ(Lines(list), (std::vector<String>{"x", "y", "z"}));
  EXPECT_EQ(list.Delimiter, ';');
}

TEST(StringListTest, NameValueLines) {
  TStringList list;
  list.SetText("Server=(embedded)\r\nDatabase=hotel.db\nUser_Name=sa\rEmpty=\nplain");
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Values("DATABASE"), "hotel.db");  // names ignore case
  EXPECT_EQ(list.Names(0), "Server");
  EXPECT_EQ(list.Names(4), "");
  EXPECT_EQ(list.ValueFromIndex(2), "sa");
  EXPECT_EQ(list.ValueFromIndex(4), "");
  EXPECT_EQ(list.Values("missing"), "");
  list.SetValues("Database", "other.db");
  EXPECT_EQ(list[1], "Database=other.db");
  list.SetValues("New", "1");
  EXPECT_EQ(list[5], "New=1");
  list.SetValues("Server", "");
  EXPECT_EQ(list.IndexOfName("Server"), -1);
  EXPECT_EQ(list.Text(), "Database=other.db\r\nUser_Name=sa\r\nEmpty=\r\nplain\r\nNew=1\r\n");
}

TEST(StringListTest, SortedListsSearchAndRefuseDuplicates) {
  struct Case {
    TDuplicates dup;
    bool caseSensitive;
    std::vector<String> expected;
    bool raises;
  } cases[] = {
      {dupIgnore, false, {"a", "B", "c"}, false},
      {dupAccept, false, {"a", "b", "B", "c"}, false},  // new duplicate goes first
      {dupError, false, {}, true},
      {dupIgnore, true, {"B", "a", "b", "c"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dup));
    TStringList list;
    list.Duplicates = c.dup;
    list.SetCaseSensitive(c.caseSensitive);
    list.SetSorted(true);
    list.Add("c");
    list.Add("B");
    list.Add("a");
    if (c.raises) {
      try {
        list.Add("b");
        ADD_FAILURE();
      } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
      }
      continue;
    }
    list.Add("b");
    EXPECT_EQ(Lines(list), c.expected);
    int index = -1;
    EXPECT_TRUE(list.Find("c", index));
    EXPECT_EQ(index, static_cast<int>(c.expected.size()) - 1);
    EXPECT_FALSE(list.Find("bb", index));
    EXPECT_THROW(list.Insert(0, "x"), EListError);
  }
}

TEST(StringListTest, ObjectsAndBounds) {
  struct TCounted : TObject {
    int* freed;
    explicit TCounted(int* f) : freed(f) {}
    ~TCounted() override { ++*freed; }
  };
  int freed = 0;
  {
    TStringList owning(true);
    owning.AddObject("one", new TCounted(&freed));
    owning.AddObject("two", new TCounted(&freed));
    owning.AddObject("three", new TCounted(&freed));
    owning.Delete(0);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(owning.IndexOf("TWO"), 0);
  }
  EXPECT_EQ(freed, 3);
  TCounted kept(&freed);
  {
    TStringList plain;
    plain.AddObject("x", &kept);
    EXPECT_EQ(plain.Objects(0), &kept);
    EXPECT_EQ(plain.IndexOfObject(&kept), 0);
  }
  EXPECT_EQ(freed, 3);
  TStringList list;
  try {
    list.Get(2);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
}

TEST(StringListTest, UpdateBracketsNotifyOnce) {
  TStringList list;
  std::vector<String> calls;
  list.OnChanging = [&](TObject*) { calls.push_back("changing"); };
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    calls.push_back("change");
  };
  list.Add("a");
  EXPECT_EQ(calls, (std::vector<String>{"changing", "change"}));
  calls.clear();
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_TRUE(calls.size() == 1 && calls[0] == "changing");
  list.EndUpdate();
  EXPECT_EQ(calls, (std::vector<String>{"changing", "change"}));
  list.EndUpdate();  // unmatched: no effect
  EXPECT_EQ(list.UpdateCount(), 0);
  calls.clear();
  list.SetCommaText("1,2,3");
  EXPECT_EQ(calls, (std::vector<String>{"changing", "change"}));
}

TEST(StringListTest, AssignMoveAndExchange) {
  TObject a, b;
  TStringList source;
  source.Delimiter = ';';
  source.AddObject("x", &a);
  source.AddObject("y", &b);
  source.Add("z");
  TStringList copy;
  copy.Add("old");
  copy.Assign(source);
  EXPECT_TRUE(copy.Equals(source));
  EXPECT_EQ(copy.Delimiter, ';');
  EXPECT_EQ(copy.Objects(1), &b);
  copy.Move(0, 2);
  EXPECT_EQ(Lines(copy), (std::vector<String>{"y", "z", "x"}));
  EXPECT_EQ(copy.Objects(2), &a);
  copy.Exchange(0, 2);
  EXPECT_EQ(Lines(copy), (std::vector<String>{"x", "z", "y"}));
  EXPECT_EQ(copy.Objects(0), &a);
  EXPECT_THROW(copy.Exchange(0, 3), EListError);
}

TEST(ListTest, GrowsAndChecksBounds) {
  TList list;
  int a = 1, b = 2;
  for (int i = 0; i < 5; ++i) list.Add(&a);
  EXPECT_EQ(list.Capacity(), 8);
  list.Insert(0, &b);
  EXPECT_EQ(list.IndexOf(&b), 0);
  EXPECT_EQ(list.Remove(&b), 0);
  EXPECT_THROW(list.Items(5), EListError);
  EXPECT_THROW(list.SetCapacity(2), EListError);
}

TEST(CollectionTest, ItemsJoinAndLeave) {
  struct TItem : TCollectionItem {
    using TCollectionItem::TCollectionItem;
    int* freed = nullptr;
    ~TItem() override {
      if (freed) ++*freed;
    }
  };
  int freed = 0;
  {
    TCollection c;
    auto* first = new TItem(&c);
    auto* second = new TItem(&c);
    first->freed = second->freed = &freed;
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(second->Index(), 1);
    delete first;
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(second->Index(), 0);
    EXPECT_THROW(c.Items(1), EListError);
  }
  EXPECT_EQ(freed, 2);
}

}  // namespace
}  // namespace mirvano
