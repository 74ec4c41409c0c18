// Menus without a screen: a pop-up menu and its items, which callers click.
#pragma once

#include <vector>

#include "platform/components/Components.h"
#include "platform/rtl/Classes.h"

namespace mirvano {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
  // Leaves its parent item; frees nothing of its subitems (their owners do).
  ~TMenuItem() override;
  MIRVANO_CLASS_NAME(TMenuItem)

  String Caption;
  TNotifyEvent OnClick;
  // The user picks the item: fires OnClick.
  void Click();

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item) { Insert(Count(), item); }
  // Puts `item` at `index` (taking it from its former parent).
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;

 private:
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner);
  MIRVANO_CLASS_NAME(TPopupMenu)
  // The root of the menu's items.
  TMenuItem& Items() { return *items_; }

 private:
  TMenuItem* items_;  // owned through the owner tree
};

}  // namespace mirvano
