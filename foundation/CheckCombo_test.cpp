// The check-list combo box, driven by events: ticks and clicks in the list,
// the button, the drop-down's close-up, the Escape key, focus and the menu.
#include "foundation/CheckCombo.h"

#include <gtest/gtest.h>

#include "platform/vcl/Dialogs.h"

namespace mirvano {
namespace {

// Stands in for the system metrics: a screen 120 high, which is too short for an 80-high list
// below y 48; every other metric is 1000.
int ShortScreen(TSystemMetric metric) { return metric == smScreenHeight ? 120 : 1000; }

// A combo box at (5, 7) on a form at (10, 20) of the screen, holding
// "alpha", "beta", "gamma"; message boxes and change events are recorded.
class CheckCombo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The refusal message goes to this sink instead of a message box, so the tests can read it;
    // TearDown puts the former sink back.
    former_ = SetMessageSink([this](const String& text) { messages_.push_back(text); });
    form_.SetBounds(10, 20, 400, 300);
    combo_ = new TCheckedComboBox(&form_);
    combo_->SetParent(&form_);
    combo_->SetBounds(5, 7, 145, 21);
    combo_->OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, combo_);
      ++changes_;
    };
    combo_->Items().Add("alpha");
    combo_->Items().Add("beta");
    combo_->Items().Add("gamma");
    form_.Show();
  }
  void TearDown() override {
    SetMessageSink(former_);
    // Moves the mouse off every button so that a later CloseUp does not take it for a press on the
    // button.
    SetMouseCursorPos(Point(0, 0));
  }
  // Ticks the items in the order given.
  void Tick(std::initializer_list<int> indexes) {
    for (int i : indexes) combo_->SetChecked(i, true);
  }
  String Shown() { return combo_->Edit().Text(); }
  // Points the mouse at (x, y) of the button.
  void MouseOnButton(int x, int y) { SetMouseCursorPos(combo_->Button().ClientToScreen(Point(x, y))); }

  TForm form_{nullptr};
  // Freed by the form that owns it, so the fixture never deletes it.
  TCheckedComboBox* combo_ = nullptr;  // owned by the form
  std::vector<String> messages_;
  int changes_ = 0;
  TMessageSink former_;
};

TEST_F(CheckCombo, StartsEmptyWithItsPartsLaidOut) {
  EXPECT_EQ(combo_->Width(), 145);
  EXPECT_EQ(combo_->Height(), 21);
  EXPECT_EQ(combo_->BevelOuter, bvLowered);
  EXPECT_EQ(combo_->Caption(), "");
  EXPECT_EQ(Shown(), "<none>");
  EXPECT_TRUE(combo_->Edit().ReadOnly);
  EXPECT_EQ(combo_->Edit().Color(), clWhite);
  EXPECT_EQ(combo_->Button().Glyph().ResourceName(), "BTNCHECKPOPUP");
  EXPECT_EQ(combo_->Button().Layout, blGlyphRight);
  EXPECT_EQ(combo_->Button().Top(), 3);
  EXPECT_EQ(combo_->Button().Height(), 16);
  // Layout after the window is created: edit 145 - 15 - 3 wide, button at 145 - 15 - 2.
  EXPECT_EQ(combo_->Edit().BoundsRect(), Rect(0, 0, 127, 21));
  EXPECT_EQ(combo_->Button().Left(), 128);
  combo_->SetWidth(200);
  // At width 200: 200 - 15 - 3 = 182 for the edit, and 200 - 15 - 2 = 183 for the button.
  EXPECT_EQ(combo_->Edit().Width(), 182);
  EXPECT_EQ(combo_->Button().Left(), 183);
  const int invalidated = combo_->InvalidateCount();
  combo_->Font().SetSize(20);  // a font change lays out again and invalidates; the height stays
  EXPECT_EQ(combo_->InvalidateCount(), invalidated + 1);
  EXPECT_EQ(combo_->Height(), 21);

  TMenuItem& menu = combo_->PopupMenu().Items();
  ASSERT_EQ(menu.Count(), 2);
  EXPECT_EQ(menu.Items(0)->Caption, "Select &all");
  EXPECT_EQ(menu.Items(1)->Caption, "&Deselect all");
  EXPECT_EQ(combo_->CheckListBox().PopupMenu, &combo_->PopupMenu());
  EXPECT_EQ(combo_->CheckListBox().Parent(), &combo_->DropDownForm());
  EXPECT_EQ(combo_->CheckListBox().Items().Count(), 3);
  EXPECT_FALSE(combo_->DropDownForm().Visible());
  combo_->SetVersion("2.0");
  // SetVersion does nothing, so the version stays fixed.
  EXPECT_EQ(combo_->Version(), "1.9");
  EXPECT_EQ(combo_->CheckedCount(), 0);
}

TEST_F(CheckCombo, TickedTextsInTickOrderOrInItemOrder) {
  Tick({2, 0, 1});
  // Ticked as 2, 0, 1, so the text follows that order, not item order.
  EXPECT_EQ(Shown(), "gamma,alpha,beta");
  EXPECT_EQ(combo_->GetText(), "gamma,alpha,beta");
  EXPECT_EQ(combo_->CheckedCount(), 3);
  // Each tick that adds a text fires OnChange once.
  EXPECT_EQ(changes_, 3);
  combo_->SortDisplay = true;
  combo_->SetChecked(1, false);
  EXPECT_EQ(Shown(), "alpha,gamma");
  EXPECT_EQ(combo_->GetText(), "gamma,alpha");  // the ticked text keeps the tick order
  combo_->SetChecked(1, true);
  EXPECT_EQ(Shown(), "alpha,beta,gamma");
}

TEST_F(CheckCombo, QuoteStyles) {
  const struct {
    TCHBQuoteStyle Style;
    const char* Expected;
  } cases[] = {{qsNone, "gamma,alpha"}, {qsSingle, "'gamma','alpha'"}, {qsDouble, "\"gamma\",\"alpha\""}};
  for (const auto& c : cases) {
    combo_->QuoteStyle = c.Style;
    // An empty ticked text is returned bare, without quotes, in every style.
    EXPECT_EQ(combo_->GetText(), "") << c.Style;  // nothing ticked
  }
  Tick({2, 0});
  for (const auto& c : cases) {
    combo_->QuoteStyle = c.Style;
    EXPECT_EQ(combo_->GetText(), c.Expected) << c.Style;
  }
}

TEST_F(CheckCombo, UntickingRemovesExactlyThatEntry) {
  const struct {
    int Untick;
    const char* Expected;
  } cases[] = {{0, "beta,gamma"}, {1, "alpha,gamma"}, {2, "alpha,beta"}};
  for (const auto& c : cases) {
    // Each case starts with nothing ticked, so the three ticks produce the full text again.
    combo_->SetUnCheckedAll(nullptr);
    Tick({0, 1, 2});
    changes_ = 0;
    combo_->SetChecked(c.Untick, false);
    EXPECT_EQ(combo_->GetText(), c.Expected) << c.Untick;
    EXPECT_FALSE(combo_->GetChecked(c.Untick));
    // Removing a text fires exactly one change.
    EXPECT_EQ(changes_, 1);
  }
  combo_->SetChecked(0, false);
  combo_->SetChecked(1, false);
  EXPECT_EQ(Shown(), "<none>");
  // Indexes beyond the items do nothing.
  changes_ = 0;
  combo_->SetChecked(3, true);
  EXPECT_FALSE(combo_->GetChecked(3));
  EXPECT_EQ(changes_, 0);
  // IsChecked does no bounds check, so the list raises its own error.
  EXPECT_THROW(combo_->IsChecked(3), EStringListError);
}

TEST_F(CheckCombo, SameTextTwice) {
  TStringList items;
  items.SetCommaText("a,a,b");
  combo_->SetItems(items);
  // The second "a" is refused as present, so SetChecked leaves its box unticked.
  Tick({0, 1});
  EXPECT_FALSE(combo_->GetChecked(1));  // its text is already there
  EXPECT_EQ(combo_->GetText(), "a");
  changes_ = 0;
  // The click ticks box 1 first; ClickCheck then finds "a" present, keeps the tick and still fires
  // one change.
  combo_->CheckListBox().ClickCheckBox(1);
  EXPECT_TRUE(combo_->GetChecked(1));  // a click ticks it without adding the text again
  EXPECT_EQ(combo_->GetText(), "a");
  EXPECT_EQ(changes_, 1);
}

TEST_F(CheckCombo, AdditionWithoutRoomIsRefusedAndLeavesTheBoxUnticked) {
  TStringList items;
  items.Add(String(40000, 'x'));
  items.Add(String(25534, 'y'));  // 40000 + 25534 + 1 reaches 65535
  items.Add(String(25533, 'z'));  // one less fits
  combo_->SetItems(items);
  Tick({0, 1});
  EXPECT_FALSE(combo_->GetChecked(1));
  // Only the second tick was refused; the first fitted.
  EXPECT_EQ(messages_, std::vector<String>{"There is no room for Selected"});
  EXPECT_EQ(combo_->GetText(), items[0]);

  changes_ = 0;
  // The list ticks the box, ClickCheck is refused and unticks it; a second message appears and
  // OnChange still fires.
  combo_->CheckListBox().ClickCheckBox(1);
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_FALSE(combo_->GetChecked(1));  // not ticked without its text
  EXPECT_EQ(combo_->GetText(), items[0]);
  EXPECT_EQ(changes_, 1);

  combo_->CheckListBox().ClickCheckBox(2);
  EXPECT_TRUE(combo_->GetChecked(2));
  // 40000 + 25533 + 1 is 65534, so the third item fits beside the first.
  EXPECT_EQ(combo_->GetText(), items[0] + "," + items[2]);

  combo_->SetCheckedAll(nullptr);  // rebuilding in item order refuses the second
  EXPECT_EQ(combo_->GetText(), items[0] + "," + items[2]);
  EXPECT_FALSE(combo_->GetChecked(1));
  // Only items 0 and 2 stay ticked after the rebuild.
  EXPECT_EQ(combo_->CheckedCount(), 2);
}

TEST_F(CheckCombo, ClicksInTheList) {
  combo_->CheckListBox().ClickCheckBox(1);
  combo_->CheckListBox().ClickCheckBox(0);
  // Clicks append in click order, just as SetChecked does.
  EXPECT_EQ(combo_->GetText(), "beta,alpha");
  combo_->CheckListBox().ClickCheckBox(1);
  EXPECT_EQ(combo_->GetText(), "alpha");
  EXPECT_EQ(changes_, 3);

  combo_->DontAllowUncheck = true;
  combo_->CheckListBox().ClickCheckBox(0);
  EXPECT_TRUE(combo_->GetChecked(0));  // ticked again at once
  EXPECT_EQ(combo_->GetText(), "alpha");
  EXPECT_EQ(changes_, 4);  // the change event fires also after a refused untick
  combo_->CheckListBox().ClickCheckBox(2);
  EXPECT_EQ(combo_->GetText(), "alpha,gamma");
}

TEST_F(CheckCombo, MenuTicksAndUnticksAll) {
  Tick({2, 1});
  // Menu item 0 ticks everything and rebuilds in item order, although the earlier ticks were 2, 1.
  combo_->PopupMenu().Items().Items(0)->Click();
  EXPECT_EQ(combo_->GetText(), "alpha,beta,gamma");
  EXPECT_EQ(combo_->CheckedCount(), 3);
  // Two ticks plus one for the menu command.
  EXPECT_EQ(changes_, 3);
  combo_->PopupMenu().Items().Items(1)->Click();
  EXPECT_EQ(combo_->CheckedCount(), 0);
  EXPECT_EQ(Shown(), "<none>");
  // Unticking all fires one more change.
  EXPECT_EQ(changes_, 4);

  Tick({2, 0});
  // The rebuild turns the tick-ordered "gamma,alpha" into item order.
  combo_->UpdateHeaderText();
  EXPECT_EQ(combo_->GetText(), "alpha,gamma");
}

TEST_F(CheckCombo, ChangedItemsUntickEverything) {
  Tick({0});
  // Any change to the items, even an addition, clears every tick and the text.
  combo_->Items().Add("delta");
  EXPECT_EQ(combo_->CheckedCount(), 0);
  EXPECT_EQ(combo_->GetText(), "");
  EXPECT_EQ(Shown(), "<none>");
  EXPECT_EQ(combo_->CheckListBox().Items().Count(), 4);

  TControlItems values;
  values.AddValue("two", 2);
  values.AddValue("one", 1);
  combo_->SetItems(values);  // a copy, with the values
  EXPECT_EQ(combo_->Items().Count(), 2);
  EXPECT_EQ(combo_->CheckListBox().Items().ItemValue(0), 2);
  // Sorting the master list copies the new order, with the values, into the check list.
  combo_->SetSorted(true);
  EXPECT_EQ(combo_->Items().Get(0), "one");
  EXPECT_EQ(combo_->CheckListBox().Items().Get(0), "one");
  EXPECT_EQ(combo_->CheckListBox().Items().ItemValue(0), 1);
  combo_->Items().AddValue("three", 3);  // the copy sees the value of an added item
  EXPECT_EQ(combo_->CheckListBox().Items().Get(1), "three");
  EXPECT_EQ(combo_->CheckListBox().Items().ItemValue(1), 3);

  Tick({1});
  // Clear empties both lists and the ticked text, whatever was ticked.
  combo_->Clear();
  EXPECT_EQ(combo_->Items().Count(), 0);
  EXPECT_EQ(combo_->CheckListBox().Items().Count(), 0);
  EXPECT_EQ(Shown(), "<none>");
}

TEST_F(CheckCombo, PropertyWriters) {
  for (int lines : {5, 11}) {
    combo_->SetDropDownLines(8);
    combo_->SetDropDownLines(lines);
    // Both 5 and 11 are outside 6 to 10, so the earlier 8 stays.
    EXPECT_EQ(combo_->DropDownLines(), 8) << lines;
  }
  combo_->SetColumns(3);
  EXPECT_EQ(combo_->CheckListBox().Columns, 3);
  combo_->SetNotFocusColor(clYellow);
  EXPECT_EQ(combo_->Edit().Color(), clYellow);

  const int invalidated = combo_->InvalidateCount();
  combo_->SetEmptyValue("(all)");
  EXPECT_EQ(Shown(), "(all)");
  // The edit shows the new empty text at once because the control is visible and not focused.
  EXPECT_EQ(combo_->InvalidateCount(), invalidated + 1);
  combo_->SetFocus();  // while focused the edit keeps its text
  combo_->SetEmptyValue("(none)");
  EXPECT_EQ(Shown(), "(all)");
  // Drops the focus so the next test starts unfocused.
  TWinControl::KillFocus();
}

TEST_F(CheckCombo, FocusAndEnabling) {
  std::vector<String> log;
  // The edit's focus events reach the combo's handlers with the combo as sender.
  combo_->OnEnter = [&](TObject* sender) { log.push_back(sender == combo_ ? "enter" : "enter?"); };
  combo_->OnExit = [&](TObject* sender) { log.push_back(sender == combo_ ? "exit" : "exit?"); };
  combo_->SetNotFocusColor(clSilver);
  combo_->Edit().SetFocus();
  // The focused edit is white; losing the focus turns it to NotFocusColor.
  EXPECT_EQ(combo_->Edit().Color(), clWhite);
  TEdit other(&form_);
  other.SetParent(&form_);
  other.SetFocus();
  EXPECT_EQ(combo_->Edit().Color(), clSilver);
  EXPECT_EQ(log, (std::vector<String>{"enter", "exit"}));

  combo_->SetEnabled(false);
  // Disabling the panel disables both parts.
  EXPECT_FALSE(combo_->Button().Enabled());
  EXPECT_FALSE(combo_->Edit().Enabled());
  combo_->SetEnabled(true);
  EXPECT_TRUE(combo_->Edit().Enabled());
}

TEST_F(CheckCombo, DropDownBelowTheControl) {
  int clicks = 0;
  combo_->OnClick = [&](TObject*) { ++clicks; };
  combo_->SetCapSelectAll("All");
  // A button press opens the drop-down and fires the combo's OnClick first.
  combo_->Button().Click();
  TForm& drop = combo_->DropDownForm();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(drop.Visible());
  EXPECT_TRUE(drop.Active());
  EXPECT_EQ(drop.BorderStyle, bsNone);
  // The control's bottom left on the screen: (10 + 5, 20 + 7 + 21); six lines of 13 + 2.
  EXPECT_EQ(drop.BoundsRect(), Rect(15, 48, 160, 128));
  // The stored caption is applied to the menu on opening.
  EXPECT_EQ(combo_->PopupMenu().Items().Items(0)->Caption, "All");
  EXPECT_TRUE(form_.CaptionActive());  // the form's caption stays active
}

TEST_F(CheckCombo, DropDownPlacement) {
  const struct {
    const char* Name;
    int Columns, Items, WidthOverride;
    bool DropLeft, ShortScreen;
    TRect Expected;
  } cases[] = {
      {"below", 0, 3, 0, false, false, Rect(15, 48, 160, 128)},
      {"override width", 0, 3, 200, false, false, Rect(15, 48, 215, 128)},
      // 15 + 127 + 15 - 200 + 2
      {"drop left", 0, 3, 200, true, false, Rect(-41, 48, 159, 128)},
      // 30 items in 2 columns: 16 lines, at most 10
      {"columns many", 2, 30, 0, false, false, Rect(15, 48, 160, 180)},
      {"columns few", 2, 4, 0, false, false, Rect(15, 48, 160, 128)},
      // 48 + 80 ends below 120 - 20: opens upwards, 48 - 80 - 21
      {"upwards", 0, 3, 0, false, true, Rect(15, -53, 160, 27)},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh form and combo, so line counts and flags cannot carry over from the
    // previous case.
    TForm owner(nullptr);
    owner.SetBounds(10, 20, 400, 300);
    TCheckedComboBox combo(&owner);
    combo.SetParent(&owner);
    combo.SetBounds(5, 7, 145, 21);
    owner.Show();
    for (int i = 0; i < c.Items; ++i) combo.Items().Add(IntToStr(i));
    combo.SetColumns(c.Columns);
    combo.DropWidthOverride = c.WidthOverride;
    combo.DropLeft = c.DropLeft;
    // The short screen is installed only around the press that places the list, then restored.
    const TSystemMetricSource former = c.ShortScreen ? SetSystemMetricSource(ShortScreen) : nullptr;
    combo.Button().Click();
    if (c.ShortScreen) SetSystemMetricSource(former);
    EXPECT_EQ(combo.DropDownForm().BoundsRect(), c.Expected) << c.Name;
    // Closing the drop-down here reaches CloseUp, but the mouse lies off the button.
    combo.DropDownForm().Close();
  }
}

TEST_F(CheckCombo, PressOnTheButtonWhileOpenClosesWithoutReopening) {
  std::vector<TObject*> closed;
  combo_->OnCloseUp = [&](TObject* sender) { closed.push_back(sender); };
  TForm& drop = combo_->DropDownForm();

  combo_->Button().Click();
  MouseOnButton(5, 5);
  // Activating the form takes the activation away first, so CloseUp sees the mouse on the button
  // and sets the flag.
  form_.Activate();  // the press takes the activation from the drop-down first
  // This press only clears the flag, so the list stays closed.
  combo_->Button().Click();
  EXPECT_FALSE(drop.Visible());
  EXPECT_EQ(closed, std::vector<TObject*>{&drop});
  combo_->Button().Click();  // the next press opens it
  EXPECT_TRUE(drop.Visible());

  const struct {
    int X, Y;
    bool Reopens;
  } presses[] = {{0, 5, true}, {15, 5, true}, {5, 16, true}, {14, 15, false}, {1, 1, false}};
  for (const auto& p : presses) {
    if (!drop.Visible()) combo_->Button().Click();
    ASSERT_TRUE(drop.Visible());
    MouseOnButton(p.X, p.Y);
    // Deactivating directly runs CloseUp with the mouse at the chosen point.
    drop.Deactivate();
    EXPECT_FALSE(drop.Visible());
    combo_->Button().Click();
    EXPECT_EQ(drop.Visible(), p.Reopens) << p.X << "," << p.Y;
  }
}

TEST_F(CheckCombo, EscapeInTheListCloses) {
  int closed = 0;
  combo_->OnCloseUp = [&](TObject*) { ++closed; };
  combo_->Button().Click();
  // Keys other than Escape leave the list open.
  combo_->CheckListBox().KeyDown(vkReturn, 0);
  EXPECT_TRUE(combo_->DropDownForm().Visible());
  combo_->CheckListBox().KeyDown(vkEscape, 0);
  EXPECT_FALSE(combo_->DropDownForm().Visible());
  EXPECT_EQ(closed, 1);
  combo_->Button().Click();  // the mouse was not on the button: it opens again
  EXPECT_TRUE(combo_->DropDownForm().Visible());
}

}  // namespace
}  // namespace mirvano
