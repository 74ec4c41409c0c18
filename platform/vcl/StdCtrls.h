// The standard controls without a screen: edit box, speed button, combo box
// and check-list box, and the item list they share.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace mirvano {

// The item list of a list control: each line holds a text and either an
// object or an integer value, never both. The list frees neither: objects
// belong to whoever put them there (ClearComboBox of the combo tools frees a
// combo box's item objects). Errors of position raise EStringListError
// "List index out of bounds (%d)".
class TControlItems : public TStrings {
 public:
  TControlItems() = default;
  TControlItems(const TControlItems&) = delete;
  TControlItems& operator=(const TControlItems&) = delete;
  MIRVANO_CLASS_NAME(TControlItems)

  int Count() const override { return static_cast<int>(items_.size()); }
  String Get(int index) const override;
  void Put(int index, const String& s) override;
  // The line's object; for a line that holds an integer value, that value in
  // the object's place, as the platform's lists carry integers.
  TObject* GetObject(int index) const override;
  // The line holds `object` from now on.
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const String& s) override { InsertObject(index, s, nullptr); }
  // On a sorted list Insert raises "Operation not allowed on sorted list".
  void InsertObject(int index, const String& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  // Appends, or on a sorted list inserts after the lines that sort before
  // or equal to `s`.
  int AddObject(const String& s, TObject* object) override;
  void Exchange(int a, int b) override;
  // Copies the lines with what each holds; from another kind of list the
  // lines' objects.
  void Assign(const TStrings& other) override;

  // A line holding an integer value.
  int AddValue(const String& s, std::intptr_t value);
  void PutValue(int index, std::intptr_t value);
  // Whether the line holds an integer value (and so no object).
  bool HoldsValue(int index) const;
  // The line's object; null when it holds an integer value or nothing.
  TObject* ItemObject(int index) const;
  // The line's integer value, or the address of its object as an integer
  // (0 for neither): the "object value" of the platform's lists.
  std::intptr_t ItemValue(int index) const;
  // The first line whose ItemValue is `value`, or -1.
  int IndexOfValue(std::intptr_t value) const;

  // The tick of a line of a check-list box (not a change of the list).
  bool ItemChecked(int index) const;
  void SetItemChecked(int index, bool checked);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);

  // After every change of the lines, unless an update is under way (then
  // once at its end).
  TNotifyEvent OnChange;

 protected:
  void SetUpdateState(bool updating) override;

 private:
  struct TItem {
    String Text;
    TObject* Object = nullptr;
    std::intptr_t Value = 0;
    bool IsValue = false;
    bool Checked = false;
  };
  void Check(int index) const;
  void InsertItem(int index, TItem item);
  int AddItem(TItem item);
  void Changed();
  std::vector<TItem> items_;
  bool sorted_ = false;
};

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  MIRVANO_CLASS_NAME(TEdit)
  const String& Text() const { return text_; }
  void SetText(const String& text) { text_ = text; }
  bool ReadOnly = false;

 private:
  String text_;
};

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A button without a window of its own; Click presses it.
class TSpeedButton : public TControl {
 public:
  explicit TSpeedButton(TComponent* owner);
  MIRVANO_CLASS_NAME(TSpeedButton)
  TBitmap& Glyph() { return glyph_; }
  int NumGlyphs = 1;
  TButtonLayout Layout = blGlyphLeft;
  bool Flat = false;

 private:
  TBitmap glyph_;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// The state of an item being drawn by its owner, as flags.
enum TOwnerDrawStateFlag : unsigned {
  odSelected = 1,
  odGrayed = 2,
  odDisabled = 4,
  odChecked = 8,
  odFocused = 16,
  odDefault = 32,
  odHotLight = 64,
  odInactive = 128,
  odNoAccel = 256,
  odNoFocusRect = 512,
  odComboBoxEdit = 4096
};
using TOwnerDrawState = unsigned;

// Draws item `index` of an owner-drawn combo box within `rect`.
using TDrawItemEvent = std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;

// A combo box whose items hold an object or an integer value. The items'
// objects are not freed with the combo box (see TControlItems).
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* owner);
  MIRVANO_CLASS_NAME(TComboBox)

  TControlItems& Items() { return items_; }
  const TControlItems& Items() const { return items_; }
  // The selected item; -1 for none (also after its item is gone).
  int ItemIndex() const;
  // Selects the item; an index outside the items selects none. Fires no
  // change event, as a change by program does not.
  void SetItemIndex(int index);
  // The selected item's text; empty when none is selected.
  String Text() const;
  // The user changed the selection: fires OnChange.
  void Change();
  // The user picks an item: it is selected and OnChange fires.
  void Select(int index);

  TComboBoxStyle Style = csDropDown;
  int DropDownCount = 8;
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool sorted) { items_.SetSorted(sorted); }
  // The canvas owner-drawn items are drawn on.
  TCanvas& Canvas() { return canvas_; }
  TNotifyEvent OnChange;
  // Draws the items of an owner-drawn combo box (csOwnerDrawFixed,
  // csOwnerDrawVariable).
  TDrawItemEvent OnDrawItem;
  // The combo box shows item `index` within `rect`: an owner-drawn one calls
  // OnDrawItem; any other draws nothing here.
  void DrawItem(int index, const TRect& rect, TOwnerDrawState state);

 private:
  TControlItems items_;
  int itemIndex_ = -1;
  TCanvas canvas_;
};

class TCheckListBox : public TWinControl {
 public:
  explicit TCheckListBox(TComponent* owner);
  MIRVANO_CLASS_NAME(TCheckListBox)

  TControlItems& Items() { return items_; }
  const TControlItems& Items() const { return items_; }
  // The tick of item `index`, set by program (no event).
  bool Checked(int index) const { return items_.ItemChecked(index); }
  void SetChecked(int index, bool checked) { items_.SetItemChecked(index, checked); }
  int ItemIndex = -1;
  bool Flat = true;
  int Columns = 0;
  // Height of one line in pixels.
  int ItemHeight = 13;

  // The user clicks the box of item `index`: the item becomes the selected
  // one, its tick turns over and OnClickCheck fires. Nothing happens on a
  // disabled list.
  void ClickCheckBox(int index);
  TNotifyEvent OnClickCheck;

 private:
  TControlItems items_;
};

}  // namespace mirvano
