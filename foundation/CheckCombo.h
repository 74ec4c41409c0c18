// A drop-down combo box in which the user ticks any number of items.
//
// A read-only edit box shows the ticked items as one comma-separated text (in
// the order they were ticked, or with SortDisplay in item order); a small
// button opens a borderless drop-down window holding a check-list box of the
// items, whose pop-up menu ticks or unticks all of them.
//
// The ticked text is kept apart from the ticks: a text is added when its item
// is ticked (unless the same text is already there) and removed when it is
// unticked. A ticked text may not reach 65535 characters: an addition that
// would make it so is refused with the message "There is no room for
// Selected" (a message box that never waits), and the item stays unticked,
// also after a click in the list.
#pragma once

#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace mirvano {

enum TCHBQuoteStyle { qsNone, qsSingle, qsDouble };

class TCheckedComboBox : public TCustomPanel {
 public:
  // Width 145, height 21, lowered outer bevel, nothing ticked; the edit shows
  // EmptyValue.
  explicit TCheckedComboBox(TComponent* AOwner);
  ~TCheckedComboBox() override;
  MIRVANO_CLASS_NAME(TCheckedComboBox)

  // The ticked text, each entry quoted by QuoteStyle ('a','b' or "a","b");
  // empty when nothing is ticked.
  String GetText() const;
  // The tick of check-list item Index (a position error for a missing one).
  bool IsChecked(int Index) const;
  // Ticks every item and rebuilds the ticked text in item order; fires
  // OnChange.
  void SetCheckedAll(TObject* Sender);
  // Unticks every item and empties the ticked text; fires OnChange.
  void SetUnCheckedAll(TObject* Sender);
  // Rebuilds the ticked text from the ticked items in item order; fires
  // OnChange.
  void UpdateHeaderText();
  // Empties the ticked text and the items.
  void Clear();
  // False for an index at or beyond the item count, else the item's tick.
  bool GetChecked(int Index) const;
  // Ticks (adding the text) or unticks (removing it) item Index; the box
  // changes only when its text was added or removed. After a change the edit
  // is refreshed and OnChange fires. Nothing for an index at or beyond the
  // item count.
  void SetChecked(int Index, bool Checked);
  // The number of ticked items, counted on each call.
  int CheckedCount() const;

  const String& CapSelectAll() const { return FCapSelAll; }
  void SetCapSelectAll(const String& value) { FCapSelAll = value; }
  const String& CapDeSelectAll() const { return FCapDeselAll; }
  void SetCapDeSelectAll(const String& value) { FCapDeselAll = value; }
  // The items; a change of them (assignment, addition, sorting) unticks
  // everything and gives the check-list box a copy.
  TControlItems& Items() { return *FItems; }
  const TControlItems& Items() const { return *FItems; }
  // Copies `value`.
  void SetItems(const TStrings& value) { FItems->Assign(value); }
  TCheckListBox& CheckListBox() { return *FListBox; }
  TColor NotFocusColor() const { return FNotFocusColor; }
  // Also recolours the edit box.
  void SetNotFocusColor(TColor value);
  bool Sorted() const { return FSorted; }
  // Also sorts the items.
  void SetSorted(bool value);
  int Columns() const { return FColumns; }
  // Also sets the check-list box's columns.
  void SetColumns(int value);
  int DropDownLines() const { return FDropDownLines; }
  // Accepts only 6 to 10.
  void SetDropDownLines(int value);
  const String& EmptyValue() const { return FEmptyValue; }
  // Refreshes the edit and invalidates the control when it is visible, not
  // focused and not being designed.
  void SetEmptyValue(const String& value);
  String Version() const { return FVersion; }
  void SetVersion(const String&) {}

  TCHBQuoteStyle QuoteStyle = qsNone;
  // Shows the ticked items in item order instead of tick order.
  bool SortDisplay = false;
  // Aligns the drop-down's right edge with the control's right edge.
  bool DropLeft = false;
  // The drop-down's width; 0 or less: the control's width.
  int DropWidthOverride = 0;
  // The user cannot untick items.
  bool DontAllowUncheck = false;
  // The drop-down closed; Sender is the drop-down window.
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnChange;

  // The parts: the display, the button and the drop-down window.
  TEdit& Edit() { return *FEdit; }
  TSpeedButton& Button() { return *FButton; }
  TForm& DropDownForm() { return *FPrivForm; }
  TPopupMenu& PopupMenu() { return *FPopup; }

 protected:
  void CreateWnd() override;
  void Resize() override;
  void FontChanged() override;
  void EnabledChanged() override;

 private:
  enum TAddResult { arAdded, arPresent, arRefused };
  TAddResult AddText(const String& text);
  bool RemoveText(const String& text);
  // Rebuilds the ticked text from the ticks in item order; a refused text
  // unticks its item.
  void RebuildText();
  void RefreshEdit();
  String DisplayText() const;
  void Layout();
  void DropDown();
  void CloseUp();
  void ClickCheck();
  void ItemsChanged();
  void FireChange();

  String FCapSelAll;
  String FCapDeselAll;
  TEdit* FEdit = nullptr;
  TSpeedButton* FButton = nullptr;
  std::unique_ptr<TControlItems> FItems;
  TForm* FPrivForm = nullptr;
  TCheckListBox* FListBox = nullptr;
  TPopupMenu* FPopup = nullptr;
  TMenuItem* FSelectAll = nullptr;
  TMenuItem* FDeSelectAll = nullptr;
  TColor FNotFocusColor = clWhite;
  bool FSorted = false;
  int FColumns = 0;
  int FDropDownLines = 6;
  String FEmptyValue;
  String FStrResult;
  String FVersion = "1.9";
};

}  // namespace mirvano
