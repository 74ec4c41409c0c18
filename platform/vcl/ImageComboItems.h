// The item list of an image combo box without a screen: each item shows an
// image of the control's image list and a description, and carries a value
// and a tag.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Variants.h"

namespace mirvano {

class TImageComboBoxItem {
 public:
  String Description;
  // The item's value (what a selection stands for).
  Variant Value;
  // The position of the item's image in the control's image list; -1 for
  // none.
  int ImageIndex = -1;
  int Tag = 0;
};

// Items in the order they were added. Positions outside the list raise
// EListError "List index out of bounds (%d)".
class TImageComboBoxItems {
 public:
  TImageComboBoxItems() = default;
  TImageComboBoxItems(const TImageComboBoxItems&) = delete;
  TImageComboBoxItems& operator=(const TImageComboBoxItems&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // A new item at the end, without image, value or tag.
  TImageComboBoxItem& Add();
  void Clear() { FItems.clear(); }
  TImageComboBoxItem& Items(int AIndex);
  const TImageComboBoxItem& Items(int AIndex) const;

 private:
  void Check(int AIndex) const;
  std::vector<std::unique_ptr<TImageComboBoxItem>> FItems;
};

}  // namespace mirvano
