// Tools for combo boxes (selecting by index or by item object, freeing the
// item objects) and for reading and writing the ticked items of a
// TCheckedComboBox as a comma-separated list of indexes or item values.
#pragma once

#include <cstdint>

#include "foundation/BaseCL.h"
#include "foundation/CheckCombo.h"
#include "platform/vcl/StdCtrls.h"

namespace mirvano {

class TComboBoxCL : public TBaseCL {
 public:
  TComboBoxCL() = delete;

  // Nothing for a missing combo box or a negative index; an index below the
  // item count is selected and, with ACallOnChange, the combo box's change
  // event fires.
  static void SetItemIndex(TComboBox* AComboBox, int AItemIndex, bool ACallOnChange);
  // The same with the index of the first item whose object is AObject
  // (nothing when there is none).
  static void SetItemIndex(TComboBox* AComboBox, TObject* AObject, bool ACallOnChange);
  // Selects the first item whose object value (its integer value, or its
  // object's address) is NewValue, or item 0 when none is; no change event.
  static void ChangeIndexOfObject(TComboBox& AComboBox, std::intptr_t NewValue);
  // Frees every item object and then clears the items. Items that hold an
  // integer value hold nothing to free.
  static void ClearComboBox(TComboBox& aCombobox);
  // The ticked items in item order, joined by ",": with StoreObjectPointer
  // each item's object value in decimal (nothing ticked: empty), otherwise
  // each item's index (nothing ticked: "-1").
  static String GetCheckedComboValue(TCheckedComboBox& AComboBox, bool StoreObjectPointer);
  // Ticks the items that AValue lists (as GetCheckedComboValue writes it):
  // "-1" ticks nothing; the entries, split by the comma-text rules, are
  // sorted as texts and ticked in that order through SetChecked, by object
  // value (LocateByObjectPointer) or by index (an index outside the items is
  // skipped). SortDisplay is off for the call. An entry that is not an
  // integer raises EConvertError.
  static void SetCheckedComboByValue(TCheckedComboBox& AComboBox, const String& AValue, bool LocateByObjectPointer);
};

}  // namespace mirvano
