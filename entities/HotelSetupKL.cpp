#include "entities/HotelSetupKL.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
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
// characters, letters in lower case.
String FoldKey(const String& AKey) { return AnsiLowerCase(Trim(AKey)); }

}  // namespace

void CheckAndCompleteSettings(std::span<TSettingRecord> ATable) {
  const int count = static_cast<int>(ATable.size());
  for (int i = 0; i < count; ++i) {
    const TSettingRecord& row = ATable[i];
    if (static_cast<int>(row.SettingType) != i)
      ShowMessage(Format(SettingTypeMismatchText,
                         {SettingName(row.SettingType), SettingName(static_cast<TSetting>(i))}));
  }
  // Each key is folded once. A later row's key is compared as it stands at
  // the time: rows not yet completed keep the key they came with, and an
  // empty key matches none.
  std::vector<String> folded(ATable.size());
  // The rows of each key as it came and of each setting type, in index order:
  // a row's later matches are looked up there rather than by walking every
  // later row.
  std::unordered_map<String, std::vector<int>> rowsOfKey;
  std::unordered_map<int, std::vector<int>> rowsOfType;
  for (int j = 0; j < count; ++j) {
    if (!ATable[j].SearchKey.empty()) {
      folded[j] = FoldKey(ATable[j].SearchKey);
      rowsOfKey[folded[j]].push_back(j);
    }
    rowsOfType[static_cast<int>(ATable[j].SettingType)].push_back(j);
  }
  const std::vector<int> none;
  std::vector<int> later;
  for (int i = 0; i < count; ++i) {
    TSettingRecord& row = ATable[i];
    if (row.SearchKey.empty()) {
      row.SearchKey = Copy(SettingName(row.SettingType), 3);
      folded[i] = FoldKey(row.SearchKey);
    }
    row.Loaded = -1;
    // Later rows keep the key they came with, so the lists still hold them.
    const auto key = rowsOfKey.find(folded[i]);
    const std::vector<int>& sameKey = key != rowsOfKey.end() ? key->second : none;
    const std::vector<int>& sameType = rowsOfType[static_cast<int>(row.SettingType)];
    later.clear();
    std::set_union(std::upper_bound(sameKey.begin(), sameKey.end(), i), sameKey.end(),
                   std::upper_bound(sameType.begin(), sameType.end(), i), sameType.end(),
                   std::back_inserter(later));
    for (int j : later)
      ShowMessage(String(SettingTwiceText) + "\r\r" + row.SearchKey + " = " + ATable[j].SearchKey);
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
