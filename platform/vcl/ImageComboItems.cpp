/*
 * Items sit in a vector of unique pointers, so a reference returned by Add or Items keeps pointing
 * at the same item while more items are added.
 */
#include "platform/vcl/ImageComboItems.h"

#include "platform/rtl/Format.h"

namespace mirvano {

void TImageComboBoxItems::Check(int AIndex) const {
  // Rejects negatives and positions at or past Count, for example index 3 of three items.
  if (AIndex < 0 || AIndex >= Count()) throw EListError(Format("List index out of bounds (%d)", {AIndex}));
}

TImageComboBoxItem& TImageComboBoxItems::Add() {
  FItems.push_back(std::make_unique<TImageComboBoxItem>());
  return *FItems.back();
}

TImageComboBoxItem& TImageComboBoxItems::Items(int AIndex) {
  Check(AIndex);
  return *FItems[static_cast<size_t>(AIndex)];
}

const TImageComboBoxItem& TImageComboBoxItems::Items(int AIndex) const {
  Check(AIndex);
  return *FItems[static_cast<size_t>(AIndex)];
}

}  // namespace mirvano
