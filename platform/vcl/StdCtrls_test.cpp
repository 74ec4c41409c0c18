/*
 * Tests the item list of the list controls. Each line holds an object, an integer value or
 * nothing, and the tests check how ItemValue, ItemObject and the inherited Objects report each.
 * They also check that Assign carries values into another TControlItems and objects into a
 * TStringList, and that OnChange fires once per change or once per update. A second test checks
 * that a sorted list puts a new line after equal ones and refuses positional inserts.
 */
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(ControlItems, LinesHoldAnObjectOrAnIntegerValue) {
  TObject object;
  TControlItems items;
  int changes = 0;
  items.OnChange = [&](TObject*) { ++changes; };
  items.AddObject("object", &object);
  items.AddValue("value", 42);
  items.Add("plain");
  // One change per add; "plain" is a line with neither object nor value.
  EXPECT_EQ(changes, 3);

  EXPECT_EQ(items.ItemObject(0), &object);
  EXPECT_FALSE(items.HoldsValue(0));
  EXPECT_EQ(items.ItemValue(0), reinterpret_cast<std::intptr_t>(&object));
  EXPECT_EQ(items.ItemObject(1), nullptr);  // a value is no object
  EXPECT_TRUE(items.HoldsValue(1));
  EXPECT_EQ(items.ItemValue(1), 42);
  // Objects returns the value cast to a pointer, not a real object.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(items.Objects(1)), 42);  // carried as the platform's lists do
  EXPECT_EQ(items.IndexOfValue(42), 1);
  EXPECT_EQ(items.IndexOfObject(&object), 0);
  EXPECT_EQ(items.ItemValue(2), 0);

  TControlItems copy;
  copy.Assign(items);
  EXPECT_TRUE(copy.HoldsValue(1));
  EXPECT_EQ(copy.ItemObject(0), &object);
  TStringList plain;
  plain.Assign(items);
  // A plain string list receives the object through GetObject.
  EXPECT_EQ(plain.Objects(0), &object);

  // Putting null turns the value line into an empty line, not a value line.
  items.PutObject(1, nullptr);
  EXPECT_FALSE(items.HoldsValue(1));
  items.PutValue(0, 5);
  EXPECT_EQ(items.ItemObject(0), nullptr);
  // Index 3 of three lines raises.
  EXPECT_THROW(items.ItemValue(3), EStringListError);

  changes = 0;
  items.BeginUpdate();
  items.Add("b");
  items.Delete(0);
  items.EndUpdate();
  EXPECT_EQ(changes, 1);  // once at the end of the update
}

TEST(ControlItems, SortedListsKeepTheirOrder) {
  TControlItems items;
  items.AddValue("c", 3);
  items.AddValue("a", 1);
  // Turning sorting on reorders "c", "a" to "a", "c".
  items.SetSorted(true);
  items.AddValue("b", 2);
  items.AddValue("B", 4);
  ASSERT_EQ(items.Count(), 4);
  // "B" lands after "b" and before "c", so the comparison does not order "B" before "b".
  EXPECT_EQ(items.CommaText(), "a,b,B,c");
  EXPECT_EQ(items.ItemValue(2), 4);
  // A sorted list refuses an insert at a given position.
  EXPECT_THROW(items.Insert(0, "x"), EStringListError);
}

}  // namespace
}  // namespace mirvano
