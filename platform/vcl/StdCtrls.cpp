/*
 * Implements the item list shared by list controls, and the edit box, speed button, combo box and
 * check-list box built on it. TControlItems keeps each line as a TItem whose IsValue flag chooses
 * whether Object or Value counts. Each change of the lines' text, order or contents calls Changed,
 * which fires OnChange only outside an update; the update's end fires it once. A sorted list keeps
 * its order on every add and refuses Put and positional inserts. The controls set default bounds
 * and pass user actions to their events.
 */
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace mirvano {

// --- TControlItems -------------------------------------------------------------

void TControlItems::Check(int index) const {
  // Valid positions are 0 to Count - 1; Error raises with the index in the message.
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

void TControlItems::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TControlItems::SetUpdateState(bool updating) {
  // When an update ends UpdateCount is back to 0, so Changed fires the one deferred OnChange.
  if (!updating) Changed();
}

String TControlItems::Get(int index) const {
  Check(index);
  return items_[static_cast<size_t>(index)].Text;
}

void TControlItems::Put(int index, const String& s) {
  // A new text could break the order, so a sorted list refuses before even checking the index.
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  Check(index);
  items_[static_cast<size_t>(index)].Text = s;
  Changed();
}

TObject* TControlItems::GetObject(int index) const {
  Check(index);
  const TItem& item = items_[static_cast<size_t>(index)];
  // A value line hands its integer back as a pointer: a value of 42 gives a pointer whose address
  // is 42.
  return item.IsValue ? reinterpret_cast<TObject*>(item.Value) : item.Object;
}

void TControlItems::PutObject(int index, TObject* object) {
  Check(index);
  TItem& item = items_[static_cast<size_t>(index)];
  item.Object = object;
  // Clearing Value and IsValue makes the line hold only the object. Passing null leaves a line
  // that holds nothing.
  item.Value = 0;
  item.IsValue = false;
  Changed();
}

void TControlItems::InsertItem(int index, TItem item) {
  // Unlike Check, Count itself is allowed here, which appends.
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  items_.insert(items_.begin() + index, std::move(item));
  Changed();
}

void TControlItems::InsertObject(int index, const String& s, TObject* object) {
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  InsertItem(index, TItem{s, object, 0, false, false});
}

int TControlItems::AddItem(TItem item) {
  int index = Count();
  if (sorted_) {
    // Finds the first line that sorts after the new text, so equal texts keep their order of
    // adding. With "a" and "c", adding "b" stops at "c" and inserts at 1.
    index = 0;
    while (index < Count() && CompareStrings(items_[static_cast<size_t>(index)].Text, item.Text) <= 0) ++index;
  }
  InsertItem(index, std::move(item));
  return index;
}

int TControlItems::AddObject(const String& s, TObject* object) { return AddItem(TItem{s, object, 0, false, false}); }

int TControlItems::AddValue(const String& s, std::intptr_t value) { return AddItem(TItem{s, nullptr, value, true, false}); }

void TControlItems::PutValue(int index, std::intptr_t value) {
  Check(index);
  TItem& item = items_[static_cast<size_t>(index)];
  item.Object = nullptr;
  item.Value = value;
  item.IsValue = true;
  Changed();
}

void TControlItems::Delete(int index) {
  Check(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TControlItems::Clear() {
  // Clearing an empty list fires no change.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TControlItems::Exchange(int a, int b) {
  Check(a);
  Check(b);
  std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
  Changed();
}

void TControlItems::Assign(const TStrings& other) {
  // Self-assignment would clear the source before copying, so it returns early.
  if (&other == this) return;
  // The update turns the clear and every add into a single OnChange at the end.
  BeginUpdate();
  try {
    items_.clear();
    // Only another TControlItems can tell value lines apart, so only such a source has its values
    // copied as values.
    const auto* same = dynamic_cast<const TControlItems*>(&other);
    for (int i = 0; i < other.Count(); ++i) {
      if (same != nullptr && same->HoldsValue(i))
        AddValue(other.Get(i), same->ItemValue(i));
      else
        AddObject(other.Get(i), other.GetObject(i));
    }
  } catch (...) {
    // An exception ends the update before it propagates, so the list is not left in an update.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

bool TControlItems::HoldsValue(int index) const {
  Check(index);
  return items_[static_cast<size_t>(index)].IsValue;
}

TObject* TControlItems::ItemObject(int index) const {
  Check(index);
  const TItem& item = items_[static_cast<size_t>(index)];
  // A value line yields null instead of its integer cast to a pointer.
  return item.IsValue ? nullptr : item.Object;
}

std::intptr_t TControlItems::ItemValue(int index) const {
  Check(index);
  const TItem& item = items_[static_cast<size_t>(index)];
  // A line holding nothing has a null Object and so gives 0.
  return item.IsValue ? item.Value : reinterpret_cast<std::intptr_t>(item.Object);
}

int TControlItems::IndexOfValue(std::intptr_t value) const {
  for (int i = 0; i < Count(); ++i)
    if (ItemValue(i) == value) return i;
  return -1;
}

bool TControlItems::ItemChecked(int index) const {
  Check(index);
  return items_[static_cast<size_t>(index)].Checked;
}

void TControlItems::SetItemChecked(int index, bool checked) {
  Check(index);
  // A tick fires no OnChange, since it does not change the lines.
  items_[static_cast<size_t>(index)].Checked = checked;
}

void TControlItems::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  // Turning sorting off keeps the current order. Fewer than two lines are already in order.
  if (!sorted_ || items_.size() < 2) return;
  // A stable sort keeps lines with equal texts in their existing relative order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const TItem& a, const TItem& b) { return CompareStrings(a.Text, b.Text) < 0; });
  Changed();
}

// --- controls ------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 21);
  TabStop = true;
}

TSpeedButton::TSpeedButton(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 23, 22); }

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 145, 21);
  TabStop = true;
}

// The stored index may outlive a shrinking list; past the end it reads as -1.
int TComboBox::ItemIndex() const { return itemIndex_ < items_.Count() ? itemIndex_ : -1; }

// Out-of-range values are stored as -1, so a stale index cannot point at a later item.
void TComboBox::SetItemIndex(int index) { itemIndex_ = index >= 0 && index < items_.Count() ? index : -1; }

String TComboBox::Text() const {
  const int index = ItemIndex();
  return index >= 0 ? items_.Get(index) : String();
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TComboBox::Select(int index) {
  // Unlike SetItemIndex, the user's pick also fires OnChange, even when the index selected none.
  SetItemIndex(index);
  Change();
}

void TComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  // Other styles skip the handler even when it is set.
  if ((Style == csOwnerDrawFixed || Style == csOwnerDrawVariable) && OnDrawItem) OnDrawItem(this, index, rect, state);
}

TCheckListBox::TCheckListBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 97);
  TabStop = true;
}

void TCheckListBox::ClickCheckBox(int index) {
  // A disabled list changes neither the selection nor the tick, and fires no event.
  if (!Enabled()) return;
  ItemIndex = index;
  // The tick is read and written through the item list, which checks the index.
  items_.SetItemChecked(index, !items_.ItemChecked(index));
  if (OnClickCheck) OnClickCheck(this);
}

}  // namespace mirvano
