/*
 * Keeps the parent and child links of menu items consistent: Insert first detaches an item from
 * any former parent, and Remove and the destructor clear the back links. The links never delete an
 * item. A pop-up menu creates its root item with itself as owner.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

namespace mirvano {

TMenuItem::~TMenuItem() {
  // Leaving the parent keeps its list free of a pointer to this freed item.
  if (parent_ != nullptr) parent_->Remove(this);
  // Children forget this parent, so their later Remove or destructor does not reach it.
  for (TMenuItem* item : items_) item->parent_ = nullptr;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  // Detaching happens before clamping, so moving an item within the same parent clamps against the
  // reduced Count.
  if (item->parent_ != nullptr) item->parent_->Remove(item);
  // An index of 10 on three items appends at 3; -1 inserts at the front.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  const auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {}

}  // namespace mirvano
