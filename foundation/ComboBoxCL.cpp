/*
 * Selects combo-box items by index or by attached object, and falls back to the first item for an
 * unknown value. It frees attached objects before clearing a list. It also writes or reads the
 * checked items of a checked combo as comma-separated text. The text GetCheckedComboValue writes
 * is what SetCheckedComboByValue reads back: item indices, or item values when the flag is set,
 * with "-1" for none in index mode.
 */
#include "foundation/ComboBoxCL.h"

namespace mirvano {

void TComboBoxCL::SetItemIndex(TComboBox* AComboBox, int AItemIndex, bool ACallOnChange) {
  // A null box, a negative index (including a failed object lookup from the other overload) or an
  // index past the end leaves the selection alone and calls no Change.
  if (AComboBox == nullptr || AItemIndex < 0) return;
  if (AItemIndex >= AComboBox->Items().Count()) return;
  AComboBox->SetItemIndex(AItemIndex);
  if (ACallOnChange) AComboBox->Change();
}

void TComboBoxCL::SetItemIndex(TComboBox* AComboBox, TObject* AObject, bool ACallOnChange) {
  if (AComboBox == nullptr) return;
  SetItemIndex(AComboBox, AComboBox->Items().IndexOfObject(AObject), ACallOnChange);
}

void TComboBoxCL::ChangeIndexOfObject(TComboBox& AComboBox, std::intptr_t NewValue) {
  const int index = AComboBox.Items().IndexOfValue(NewValue);
  // An unknown value selects the first item.
  AComboBox.SetItemIndex(index >= 0 ? index : 0);
}

void TComboBoxCL::ClearComboBox(TComboBox& aCombobox) {
  TControlItems& items = aCombobox.Items();
  for (int i = 0; i < items.Count(); ++i) {
    // Only objects are freed: an integer value is not an object.
    if (TObject* object = items.ItemObject(i)) {
      // Clears the slot before deleting, so the list never holds a freed pointer.
      items.PutObject(i, nullptr);
      delete object;
    }
  }
  items.Clear();
}

String TComboBoxCL::GetCheckedComboValue(TCheckedComboBox& AComboBox, bool StoreObjectPointer) {
  String result;
  const TControlItems& items = AComboBox.Items();
  for (int i = 0; i < items.Count(); ++i) {
    if (!AComboBox.IsChecked(i)) continue;
    if (!result.empty()) result += ",";
    // Example: checked items 0 and 2 give "0,2" in index mode.
    result += IntToStr(StoreObjectPointer ? static_cast<Int64>(items.ItemValue(i)) : i);
  }
  // Index mode reports "-1" for none; value mode returns empty text.
  if (result.empty() && !StoreObjectPointer) result = "-1";
  return result;
}

void TComboBoxCL::SetCheckedComboByValue(TCheckedComboBox& AComboBox, const String& AValue,
                                         bool LocateByObjectPointer) {
  // This method only sets checks and never clears them; "-1" sets none.
  if (AValue == "-1") return;
  const bool sortDisplay = AComboBox.SortDisplay;
  AComboBox.SortDisplay = false;
  // SortDisplay is restored on both paths, including when StrToInt rejects an entry.
  try {
    TStringList entries;
    entries.SetCommaText(AValue);
    entries.Sort();
    const TControlItems& items = AComboBox.Items();
    for (int i = 0; i < entries.Count(); ++i) {
      if (LocateByObjectPointer) {
        const int index = items.IndexOfValue(static_cast<std::intptr_t>(StrToInt64(entries[i])));
        if (index >= 0) AComboBox.SetChecked(index, true);
      } else {
        const int index = StrToInt(entries[i]);
        if (index >= 0 && index < items.Count()) AComboBox.SetChecked(index, true);
      }
    }
  } catch (...) {
    AComboBox.SortDisplay = sortDisplay;
    throw;
  }
  AComboBox.SortDisplay = sortDisplay;
}

}  // namespace mirvano
