// Combo tools: selecting, freeing item objects, and the ticked items of a
// check-list combo box as text.
#include "foundation/ComboBoxCL.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

// An item object owned by the combo box that counts its frees.
class TItemObject : public TComponent {
 public:
  TItemObject(TComponent* owner, int* freed) : TComponent(owner), freed_(freed) {}
  ~TItemObject() override { ++*freed_; }
  MIRVANO_CLASS_NAME(TItemObject)

 private:
  int* freed_;
};

TEST(ComboBoxCL, SetItemIndex) {
  TComboBox combo(nullptr);
  int changes = 0;
  combo.OnChange = [&](TObject*) { ++changes; };
  int freed = 0;
  auto* first = new TItemObject(&combo, &freed);
  auto* absent = new TItemObject(&combo, &freed);
  combo.Items().AddObject("a", first);
  combo.Items().AddObject("b", nullptr);
  combo.Items().AddValue("c", 7);

  const struct {
    int Index;
    bool CallOnChange;
    int Selected, Changes;
  } cases[] = {{1, false, 1, 0}, {2, true, 2, 1}, {-1, true, 2, 0}, {3, true, 2, 0}, {0, true, 0, 1}};
  for (const auto& c : cases) {
    changes = 0;
    TComboBoxCL::SetItemIndex(&combo, c.Index, c.CallOnChange);
    EXPECT_EQ(combo.ItemIndex(), c.Selected) << c.Index;
    EXPECT_EQ(changes, c.Changes) << c.Index;
  }
  TComboBoxCL::SetItemIndex(static_cast<TComboBox*>(nullptr), 0, true);

  changes = 0;
  combo.SetItemIndex(2);
  TComboBoxCL::SetItemIndex(&combo, first, false);
  EXPECT_EQ(combo.ItemIndex(), 0);
  TComboBoxCL::SetItemIndex(&combo, absent, true);
  EXPECT_EQ(combo.ItemIndex(), 0);  // not an item's object: nothing
  EXPECT_EQ(changes, 0);

  // By object value: an integer value, an object's address, else item 0.
  TComboBoxCL::ChangeIndexOfObject(combo, 7);
  EXPECT_EQ(combo.ItemIndex(), 2);
  TComboBoxCL::ChangeIndexOfObject(combo, reinterpret_cast<std::intptr_t>(first));
  EXPECT_EQ(combo.ItemIndex(), 0);
  combo.SetItemIndex(2);
  TComboBoxCL::ChangeIndexOfObject(combo, 8);
  EXPECT_EQ(combo.ItemIndex(), 0);
  EXPECT_EQ(changes, 0);
}

TEST(ComboBoxCL, ClearComboBoxFreesObjectsButNotIntegerValues) {
  int freed = 0;
  TComboBox combo(nullptr);
  combo.Items().Add("No project");
  combo.Items().AddObject("255", new TItemObject(&combo, &freed));
  combo.Items().AddValue("42", 42);  // an integer value, not an object
  combo.Items().AddValue("0", 0);
  combo.Items().AddObject("65280", new TItemObject(&combo, &freed));
  combo.SetItemIndex(1);
  ASSERT_EQ(combo.ComponentCount(), 2);

  TComboBoxCL::ClearComboBox(combo);
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(combo.ComponentCount(), 0);  // the freed objects left their owner
  EXPECT_EQ(combo.Items().Count(), 0);
  EXPECT_EQ(combo.ItemIndex(), -1);
  TComboBoxCL::ClearComboBox(combo);  // an empty combo box stays empty
  EXPECT_EQ(freed, 2);
}

// A check-list combo box of items whose values are ten times their index
// plus ten.
class CheckedComboValues : public ::testing::Test {
 protected:
  void SetUp() override {
    TControlItems items;
    for (int i = 0; i < 12; ++i) items.AddValue("item" + IntToStr(i), 10 * i + 10);
    combo_.SetItems(items);
  }
  TCheckedComboBox combo_{nullptr};
};

TEST_F(CheckedComboValues, GetCheckedComboValue) {
  EXPECT_EQ(TComboBoxCL::GetCheckedComboValue(combo_, false), "-1");
  EXPECT_EQ(TComboBoxCL::GetCheckedComboValue(combo_, true), "");
  combo_.SetChecked(11, true);
  combo_.SetChecked(2, true);
  EXPECT_EQ(TComboBoxCL::GetCheckedComboValue(combo_, false), "2,11");  // item order
  EXPECT_EQ(TComboBoxCL::GetCheckedComboValue(combo_, true), "30,120");
}

TEST_F(CheckedComboValues, SetCheckedComboByValue) {
  const struct {
    const char* Value;
    bool ByObject;
    const char* Ticked;  // the ticked text, in tick order
  } cases[] = {
      {"-1", false, ""},
      {"2,0", false, "item0,item2"},
      {"11,2", false, "item11,item2"},       // sorted as texts: "11" before "2"
      {"3, 40, 12, -5", false, "item3"},     // indexes outside the items are skipped
      {"30,120", true, "item11,item2"},      // "120" before "30"
      {"\"20\" 999", true, "item1"},         // comma-text rules; a value without an item is skipped
  };
  for (const auto& c : cases) {
    combo_.SetUnCheckedAll(nullptr);
    TComboBoxCL::SetCheckedComboByValue(combo_, c.Value, c.ByObject);
    EXPECT_EQ(combo_.GetText(), c.Ticked) << c.Value;
  }
}

TEST_F(CheckedComboValues, SetCheckedComboByValueKeepsSortDisplay) {
  combo_.SortDisplay = true;
  TComboBoxCL::SetCheckedComboByValue(combo_, "11,2", false);
  EXPECT_TRUE(combo_.SortDisplay);
  EXPECT_EQ(combo_.Edit().Text(), "item11,item2");  // built without the display order
  combo_.UpdateHeaderText();
  EXPECT_EQ(combo_.Edit().Text(), "item2,item11");

  combo_.SetUnCheckedAll(nullptr);
  EXPECT_THROW(TComboBoxCL::SetCheckedComboByValue(combo_, "1,x", false), EConvertError);
  EXPECT_TRUE(combo_.SortDisplay);
  EXPECT_EQ(combo_.GetText(), "item1");  // the entries before the bad one are ticked
  EXPECT_THROW(TComboBoxCL::SetCheckedComboByValue(combo_, "20,abc", true), EConvertError);
}

}  // namespace
}  // namespace mirvano
