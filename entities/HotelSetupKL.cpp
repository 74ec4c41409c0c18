#include "entities/HotelSetupKL.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "entities/CustomerKL.h"
#include "foundation/FileCL.h"
#include "foundation/StringCL.h"
#include "foundation/WareTL.h"
#include "platform/os/FileSystem.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"

namespace mirvano {

TSettingRecord Setting[SettingCount];
String HouseOwnerFilterCaptions[4];

namespace HotelSetupKL {

const TResString rsHeaderNotesHeadline = {"HotelSetupKL.HeaderNotesHeadline", "Note Headline"};

namespace {

const TResString kHouseOwnerFilter[4] = {{"HotelSetupKL.HouseOwnerFilterCaptions.0", "Unknown"},
                                         {"HotelSetupKL.HouseOwnerFilterCaptions.1", "Only house owner"},
                                         {"HotelSetupKL.HouseOwnerFilterCaptions.2", "Not house owner"},
                                         {"HotelSetupKL.HouseOwnerFilterCaptions.3", "All"}};

// A key as the check compares it: without surrounding blanks and control
// characters, letters in lower case. A key of ASCII characters is compared
// where it stands (CompareKeys folds its letters); any other key is folded
// into AStore, which must have room for it (its texts must not move).
std::string_view KeyOf(const String& AKey, std::vector<String>& AStore) {
  if (!IsAscii(AKey)) {
    AStore.push_back(AnsiLowerCase(Trim(AKey)));
    return AStore.back();
  }
  std::size_t first = 0;
  std::size_t last = AKey.size();
  while (first < last && static_cast<unsigned char>(AKey[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(AKey[last - 1]) <= ' ') --last;
  return std::string_view(AKey).substr(first, last - first);
}

// Compares two keys of KeyOf with the letters A to Z in lower case.
int CompareKeys(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + ('a' - 'A'));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Links the rows of `AOrder` (row numbers sorted by group, then by row) so
// that ANext[row] is the next row of the same group, -1 after the last.
template <class SameGroup>
void LinkGroups(const std::vector<int>& AOrder, std::vector<int>& ANext, SameGroup ASameGroup) {
  for (std::size_t k = 0; k + 1 < AOrder.size(); ++k)
    if (ASameGroup(AOrder[k], AOrder[k + 1])) ANext[static_cast<std::size_t>(AOrder[k])] = AOrder[k + 1];
}

}  // namespace

void CheckAndCompleteSettings(std::span<TSettingRecord> ATable) {
  const int count = static_cast<int>(ATable.size());
  for (int i = 0; i < count; ++i) {
    const TSettingRecord& row = ATable[i];
    if (static_cast<int>(row.SettingType) != i)
      ShowMessage(Format(SettingTypeMismatchText,
                         {SettingName(row.SettingType), SettingName(static_cast<TSetting>(i))}));
  }
  // Each key is looked at once. A later row's key is compared as it stands
  // at the time: rows not yet completed keep the key they came with, and an
  // empty key matches none.
  std::vector<std::string_view> folded(ATable.size());
  std::vector<String> foldedStore;
  foldedStore.reserve(ATable.size());  // at most one a row
  // The rows of each key as it came and of each setting type are chained in
  // index order (next row of the same key, of the same type): a row's later
  // matches are found there rather than by walking every later row.
  std::vector<int> byKey;
  byKey.reserve(ATable.size());
  std::vector<int> byType(ATable.size());
  for (int j = 0; j < count; ++j) {
    if (!ATable[j].SearchKey.empty()) {
      folded[j] = KeyOf(ATable[j].SearchKey, foldedStore);
      byKey.push_back(j);
    }
    byType[j] = j;
  }
  const auto keyLess = [&folded](int a, int b) {
    const int c = CompareKeys(folded[a], folded[b]);
    return c != 0 ? c < 0 : a < b;
  };
  std::sort(byKey.begin(), byKey.end(), keyLess);
  std::stable_sort(byType.begin(), byType.end(),
                   [&ATable](int a, int b) { return ATable[a].SettingType < ATable[b].SettingType; });
  std::vector<int> nextOfKey(ATable.size(), -1);
  std::vector<int> nextOfType(ATable.size(), -1);
  LinkGroups(byKey, nextOfKey, [&folded](int a, int b) { return CompareKeys(folded[a], folded[b]) == 0; });
  LinkGroups(byType, nextOfType,
             [&ATable](int a, int b) { return ATable[a].SettingType == ATable[b].SettingType; });

  for (int i = 0; i < count; ++i) {
    TSettingRecord& row = ATable[i];
    // The first later row whose key, as it came, is this row's key.
    int sameKey = -1;
    if (row.SearchKey.empty()) {
      // The setting's name without its two-letter prefix (names are ASCII).
      String name = SettingName(row.SettingType);
      name.erase(0, 2);
      row.SearchKey = std::move(name);
      folded[i] = KeyOf(row.SearchKey, foldedStore);
      // Not in the chains itself (it came without a key): its key's first row.
      const auto first = std::lower_bound(byKey.begin(), byKey.end(), i, [&folded, i](int a, int) {
        return CompareKeys(folded[a], folded[i]) < 0;
      });
      if (first != byKey.end() && CompareKeys(folded[*first], folded[i]) == 0) sameKey = *first;
      while (sameKey >= 0 && sameKey <= i) sameKey = nextOfKey[sameKey];
    } else {
      sameKey = nextOfKey[i];
    }
    row.Loaded = -1;
    // The later rows of the same key or the same type, in index order, each once.
    int sameType = nextOfType[i];
    while (sameKey >= 0 || sameType >= 0) {
      int j;
      if (sameType < 0 || (sameKey >= 0 && sameKey < sameType)) {
        j = sameKey;
        sameKey = nextOfKey[j];
      } else {
        j = sameType;
        if (sameKey == j) sameKey = nextOfKey[j];
        sameType = nextOfType[j];
      }
      ShowMessage(String(SettingTwiceText) + "\r\r" + row.SearchKey + " = " + ATable[j].SearchKey);
    }
  }
}

void StartUp() {
  for (int i = 0; i < SettingCount; ++i) {
    const TSetting setting = static_cast<TSetting>(i);
    const TSettingCatalogueRow& c = SettingCatalogue(setting);
    TSettingRecord& row = Setting[i];
    row = TSettingRecord();
    row.Tab = c.Tab;
    row.SearchKey = c.SearchKey != nullptr ? c.SearchKey : "";
    row.Default = c.Default;
    row.SettingType = setting;
    row.Kind = c.Kind;
    row.PH = c.PH;
  }
  // The defaults that are resource strings, this unit's own and the customer
  // header names.
  for (const TSettingResourceDefault& d : SettingResourceDefaults())
    Setting[d.Setting].Default = LoadResString(*d.Resource);
  for (int i = 0; i < 4; ++i) HouseOwnerFilterCaptions[i] = LoadResString(kHouseOwnerFilter[i]);

  CheckAndCompleteSettings(std::span<TSettingRecord>(Setting, SettingCount));

  // The defaults built at start-up.
  Setting[hsCCITransactionTextSetup].Default = TString::ArrayToCSV(" ", "[", "]", CreditCardTextTokens);
  // The folders of the hotspot product that the hotspot interface serves,
  // under the machine's program-files folder (shell folder 38).
  const String hotspot = TFileCL::SHSpecialFolder(38) + PathDelim + "FirstSpot" + PathDelim;
  Setting[hsInterface_ISP_DB_LocalFolder].Default = hotspot + "DataSource";
  Setting[hsInterface_ISP_DB_PWD_EncryptorPath].Default = hotspot + "Dispatcher";
}

void ShutDown() {
  for (TSettingRecord& row : Setting) row = TSettingRecord();
  for (String& s : HouseOwnerFilterCaptions) String().swap(s);
}

}  // namespace HotelSetupKL

}  // namespace mirvano
