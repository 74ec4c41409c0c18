/*
 * Implements the dataset tools declared in the header. Each tool that fills a list first makes a
 * TListFill guard, which suspends the list's updates and the dataset's controls until the tool
 * returns or throws. CheckIfFieldExistsSQL first asks the process-wide cache, which sits behind
 * gCacheLock. Only on a miss does it run a one-shot catalogue query and store the answer. The
 * special entry texts and the cache are prepared by StartUp and torn down by ShutDown; until
 * StartUp runs, the entry texts hold nothing loaded from resources.
 */
#include "data/DataSetCL.h"

#include <vector>

#include "data/DataComponents.h"
#include "foundation/StringCL.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/Text.h"

namespace mirvano {

// Filled by StartUp and emptied by ShutDown; ToStrings and TocxImageComboItems read it for their
// special entries.
String ExtQueryAsStringsTexts[eqastAll + 1];

namespace {

// One resource name and text per entry kind, in the enum's order; StartUp hands each one to
// LoadResString.
const TResString kExtQueryAsStringsTexts[eqastAll + 1] = {{"DataSetCL.ExtQueryAsStringsTexts.0", "<None>"},
                                                          {"DataSetCL.ExtQueryAsStringsTexts.1", "<None>"},
                                                          {"DataSetCL.ExtQueryAsStringsTexts.2", "<None>"},
                                                          {"DataSetCL.ExtQueryAsStringsTexts.3", "<All>"}};

// Guards only the gFieldExistsSQLCache pointer; the cache's own lines are guarded by its FLock.
std::mutex gCacheLock;
// Null before StartUp and after ShutDown, unless FieldExistsSQLCache has made one in the meantime.
TTDataSet::TFieldExistsSQLCache* gFieldExistsSQLCache = nullptr;  // owned

// Holds a list against updates and a dataset's controls disabled while a
// tool fills the list.
class TListFill {
 public:
  // The destructor undoes these two steps in reverse order, so the nesting unwinds even when
  // filling the list throws.
  TListFill(TStrings& AStrings, TDataSet& ADataSet) : FStrings(AStrings), FDataSet(ADataSet) {
    FStrings.BeginUpdate();
    FDataSet.DisableControls();
  }
  ~TListFill() {
    FDataSet.EnableControls();
    FStrings.EndUpdate();
  }
  TListFill(const TListFill&) = delete;
  TListFill& operator=(const TListFill&) = delete;

 private:
  TStrings& FStrings;
  TDataSet& FDataSet;
};

// The ANSI byte of the first character of a text that is not empty; a
// character the code page lacks gives "?", as every conversion to it does.
std::intptr_t FirstAnsiByte(const String& AText) {
  unsigned char b = '?';
  // The byte is reset after a failed conversion because the call may have changed it; CharAt is
  // 1-based, so callers pass only non-empty text.
  if (!UnicodeToAnsiChar(CharAt(AText, 1), b)) b = '?';
  return b;
}

// Moves line AFrom of the list to AIndex, with its value or object, the
// other lines keeping their order.
void MoveLine(TControlItems& AStrings, int AFrom, int AIndex) {
  for (int i = AFrom; i > AIndex; --i) AStrings.Exchange(i, i - 1);
  for (int i = AFrom; i < AIndex; ++i) AStrings.Exchange(i, i + 1);
}

// A one-shot query on the default state, freed in every case.
std::unique_ptr<TExtSQLQuery> DefaultStateQuery() { return std::make_unique<TExtSQLQuery>(nullptr); }

}  // namespace

// ---- the cache of columns ----------------------------------------------------

TTDataSet::TFieldExistsSQLCache::TFieldExistsSQLCache() : FCache(std::make_unique<TStringList>()) {}

TTDataSet::TFieldExistsSQLCache::~TFieldExistsSQLCache() = default;

// For example "Code" and "Items" give "CODE;ITEMS"; upper-casing makes lookups ignore case
// whatever the list's own settings are.
String TTDataSet::TFieldExistsSQLCache::Key(const String& AFieldName, const String& ATableName) {
  return AnsiUpperCase(AFieldName + ";" + ATableName);
}

void TTDataSet::TFieldExistsSQLCache::AddField(const String& AFieldName, const String& ATableName, bool AExists) {
  const std::lock_guard<std::mutex> lock(FLock);
  // FAlive's address serves only as a non-null marker and is never owned or read. Two threads that
  // both miss can each append a line, and IndexOf then finds the first.
  FCache->AddObject(Key(AFieldName, ATableName), AExists ? &FAlive : nullptr);
}

TTDataSet::TFieldExistsSQLState TTDataSet::TFieldExistsSQLCache::Check(const String& AFieldName,
                                                                       const String& ATableName) const {
  const std::lock_guard<std::mutex> lock(FLock);
  const int index = FCache->IndexOf(Key(AFieldName, ATableName));
  if (index < 0) return fessNotInCache;
  return FCache->Objects(index) != nullptr ? fessAlive : fessDead;
}

TTDataSet::TFieldExistsSQLCache& TTDataSet::FieldExistsSQLCache() {
  const std::lock_guard<std::mutex> lock(gCacheLock);
  // Made lazily, so calls made before StartUp or after ShutDown still get a cache.
  if (gFieldExistsSQLCache == nullptr) gFieldExistsSQLCache = new TFieldExistsSQLCache();
  return *gFieldExistsSQLCache;
}

// ---- blobs -------------------------------------------------------------------

bool TTDataSet::CopyBlob(TField& AFromField, TField& AToField) {
  // Both fields are checked before either is touched, so a failed cast leaves the target
  // unchanged.
  if (dynamic_cast<TBlobField*>(&AFromField) == nullptr || dynamic_cast<TBlobField*>(&AToField) == nullptr)
    throw EInvalidCast("Invalid class typecast");
  // A null source clears the target rather than writing an empty byte array.
  if (AFromField.IsNull())
    AToField.Clear();
  else
    AToField.SetAsBytes(AFromField.AsBytes());
  return true;
}

bool TTDataSet::LoadFromBlob(TField* AField, TStream* Stream) {
  if (AField == nullptr || Stream == nullptr) return false;
  // For example, "Aé" gives the units 0x0041 and 0x00E9, which are written as the bytes 41 00 E9
  // 00.
  const std::u16string text = Utf8ToUtf16(VarToStr(AField->Value()));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  // Written at the current position without truncating the stream; the seek that follows makes a
  // later read start from the beginning, including any bytes that were there before.
  Stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  Stream->Seek(0, soBeginning);
  return true;
}

bool TTDataSet::SaveToBlob(TStream* Stream, TField* AField) {
  if (Stream == nullptr || AField == nullptr) return false;
  Stream->Seek(0, soBeginning);
  // Sized to the whole stream, but only what Read returns is used; an odd count loses its last
  // byte, so 5 bytes give 2 units.
  std::vector<std::uint8_t> bytes(static_cast<size_t>(Stream->GetSize()));
  const std::int64_t read = Stream->Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  std::u16string text(static_cast<size_t>(read / 2), u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(bytes[2 * i] | (static_cast<unsigned>(bytes[2 * i + 1]) << 8));
  AField->SetValue(Variant(Utf16ToUtf8(text)));
  return true;
}

// ---- fields of a dataset -------------------------------------------------------

bool TTDataSet::CheckIfFieldExists(const String& AFieldName, const TDataSet& ADataSet) {
  // A linear scan; the first match ends it.
  for (size_t i = 0; i < ADataSet.FieldCount(); ++i)
    if (AnsiSameText(ADataSet.Fields(i).FieldName(), AFieldName)) return true;
  return false;
}

bool TTDataSet::CheckIfFieldDefExists(const String& AFieldName, const TDataSet& ADataSet) {
  const TFieldDefs& defs = ADataSet.FieldDefs();
  for (int i = 0; i < defs.Count(); ++i)
    if (AnsiSameText(defs[i].Name, AFieldName)) return true;
  return false;
}

// ---- lists and texts -------------------------------------------------------------

void TTDataSet::ToCSVFieldStrings(TDataSet& ADataSet, TStrings& AStrings, const String& ASeparator) {
  // An inactive or empty dataset adds no line at all, not even the header.
  if (!ADataSet.Active() || ADataSet.Eof()) return;
  const TListFill fill(AStrings, ADataSet);
  const TFieldDefs& defs = ADataSet.FieldDefs();
  std::vector<int> columns;
  String header;
  for (int i = 0; i < defs.Count(); ++i) {
    // The definition's position i is later used as the index into Fields.
    if (!CSVFieldTypes.Contains(defs[i].DataType)) continue;
    // The separator goes only between names. For example, Id (integer), Photo (blob) and Name
    // (string) with ";" give "Id;Name" and the columns {0, 2}.
    header += (columns.empty() ? "" : ASeparator) + defs[i].Name;
    columns.push_back(i);
  }
  AStrings.Add(header);
  // Starts at the current record, without calling First, and leaves the dataset at Eof.
  for (; !ADataSet.Eof(); ADataSet.Next()) {
    String line;
    for (size_t c = 0; c < columns.size(); ++c) {
      const TField& field = ADataSet.Fields(static_cast<size_t>(columns[c]));
      if (c > 0) line += ASeparator;
      line += field.DataType() == ftBoolean ? String(field.AsBoolean() ? "True" : "False") : Trim(field.AsString());
    }
    AStrings.Add(line);
  }
}

void TTDataSet::TocxImageComboItems(TDataSet& ADataSet, const String& AKeyFieldName, const String& AResultFieldNames,
                                    TImageComboBoxItems& AItems, const String& ATagName,
                                    TExtQueryAsStringsTypes ATypes) {
  AItems.Clear();
  // Special entries follow the enum's order, whatever order the set was built in.
  for (int t = eqastNone; t <= eqastAll; ++t) {
    if (!ATypes.Contains(static_cast<TExtQueryAsStringsType>(t))) continue;
    TImageComboBoxItem& item = AItems.Add();
    item.Description = ExtQueryAsStringsTexts[t];
    item.Value = ExtQueryAsStringsValues[t];
    item.Tag = 0;
  }
  const std::vector<String> resultNames = SplitFieldNames(AResultFieldNames);
  // The dataset's Active state is not checked here; records are read from the first.
  for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
    String description;
    for (const String& name : resultNames) {
      if (!description.empty()) description += " ";
      description += ADataSet.FieldByName(name).AsString();
    }
    TImageComboBoxItem& item = AItems.Add();
    item.Description = description;
    item.Value = ADataSet.FieldByName(AKeyFieldName).Value();
    if (!ATagName.empty()) item.Tag = ADataSet.FieldByName(ATagName).AsInteger();
  }
}

String TTDataSet::ToString(TDataSet& ADataset, const String& AFieldName) {
  String result;
  if (!ADataset.Active()) return result;
  // Texts are joined with no separator, so "A" and "B" give "AB".
  for (ADataset.First(); !ADataset.Eof(); ADataset.Next()) result += ADataset.FieldByName(AFieldName).AsString();
  return result;
}

String TTDataSet::ToStringByHelper(TDataSet& ADataset, TDataSet& AHelper, const String& FKFieldName,
                                   const String& HelperPKFieldName, const String& HelperResultFieldName) {
  String result;
  if (!ADataset.Active()) return result;
  for (ADataset.First(); !ADataset.Eof(); ADataset.Next()) {
    const int key = ADataset.FieldByName(FKFieldName).AsInteger();
    // Locate moves AHelper's current record; a key it does not find adds nothing.
    if (AHelper.Locate(HelperPKFieldName, Variant(key)))
      result += AHelper.FieldByName(HelperResultFieldName).AsString();
  }
  return result;
}

std::unique_ptr<TControlItems> TTDataSet::ToStringList(TDataSet& ADataSet, const String& AKeyField,
                                                       const String& AResultField, bool FromFirst) {
  auto list = std::make_unique<TControlItems>();
  ToStrings(ADataSet, AKeyField, AResultField, *list, FromFirst, true);
  return list;
}

void TTDataSet::ToStrings(TDataSet& ADataSet, const String& AKeyField, const String& AResultField,
                          TControlItems& AStrings, bool FromFirst, bool ClearStrings, bool ACharKey,
                          const String& ASortFieldName, const String& AResultField2,
                          TExtQueryAsStringsTypes ATypes) {
  // An inactive dataset returns before anything is cleared, even with ClearStrings.
  if (!ADataSet.Active()) return;
  const TListFill fill(AStrings, ADataSet);
  if (ClearStrings) AStrings.Clear();
  if (FromFirst) ADataSet.First();
  // Special entries go in after the clearing and before the records, even when FromFirst is false.
  for (int t = eqastNone; t <= eqastAll; ++t)
    if (ATypes.Contains(static_cast<TExtQueryAsStringsType>(t)))
      AStrings.AddValue(ExtQueryAsStringsTexts[t], ExtQueryAsStringsValues[t]);
  for (; !ADataSet.Eof(); ADataSet.Next()) {
    String text = ADataSet.FieldByName(AResultField).AsString();
    if (!ASortFieldName.empty())
      text = TString::LeftPadStr(ADataSet.FieldByName(ASortFieldName).AsString(), U' ', 3) + ". " + text;
    if (!AResultField2.empty()) text += " " + ADataSet.FieldByName(AResultField2).AsString();
    if (AKeyField.empty()) {
      AStrings.Add(text);
    } else if (ACharKey) {
      const String key = ADataSet.FieldByName(AKeyField).AsString();
      // For example, key text "A" stores 65.
      if (!key.empty()) AStrings.AddValue(text, FirstAnsiByte(key));
    } else {
      AStrings.AddValue(text, ADataSet.FieldByName(AKeyField).AsInteger());
    }
  }
}

void TTDataSet::SortByDataset(TDataSet& ADataSet, TControlItems& AStrings, const String& APointerFieldName) {
  if (!ADataSet.Active()) ADataSet.Open();
  int position = 0;
  for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
    const std::intptr_t value = ADataSet.FieldByName(APointerFieldName).AsInteger();
    // The search starts at position, so lines already placed are never moved again. For example,
    // values [3,1,2] with records 2 then 3 give [2,3,1] and then leave it unchanged.
    for (int i = position; i < AStrings.Count(); ++i) {
      if (AStrings.ItemValue(i) != value) continue;
      MoveLine(AStrings, i, position++);
      break;
    }
  }
}

void TTDataSet::FilterSetAndEnable(TDataSet& ADataSet, const String& AFilter, bool ALocateFirstRow) {
  // Switching filtering off first makes the last call a change from off to on, even when filtering
  // was already on.
  ADataSet.SetFiltered(false);
  ADataSet.SetFilter(AFilter);
  ADataSet.SetFiltered(true);
  if (ALocateFirstRow) ADataSet.First();
}

// ---- the database's catalogue ------------------------------------------------------

bool TTDataSet::SQLObjectExists(const String& AObjectName, TSQLObjectType AObjectType) {
  // The query is freed when the function ends, including when Open or a parameter call throws.
  const auto query = DefaultStateQuery();
  query->SQL().Add(
      "/*TTDataSet.SQLObjectExists*/SELECT COUNT(*) FROM SysObjects WITH (NOLOCK) WHERE Name = :Name AND xtype = :Type");
  query->ParamByName("Name").SetAsString(AObjectName);
  query->ParamByName("Type").SetAsString(SQLObjectTypeCodes[AObjectType]);
  query->Open();
  // COUNT(*) returns one row; the IsEmpty check guards reading Fields(0).
  return !query->IsEmpty() && query->Fields(0).AsInteger() > 0;
}

bool TTDataSet::CheckIfFieldExistsSQL(const String& AFieldName, const String& ATableName) {
  TFieldExistsSQLCache& cache = FieldExistsSQLCache();
  switch (cache.Check(AFieldName, ATableName)) {
    case fessAlive: return true;
    case fessDead: return false;
    case fessNotInCache: break;
  }
  bool exists;
  {
    // The block's scope frees the query before the cache is updated.
    const auto query = DefaultStateQuery();
    query->SQL().Add("/*TTDataSet.CheckIfFieldExistsSQL*/SELECT DISTINCT SysColumns.Name FROM SysColumns WITH (NOLOCK)");
    query->SQL().Add("INNER JOIN SysObjects WITH (NOLOCK) ON SysColumns.id = SysObjects.id");
    query->SQL().Add("WHERE SysObjects.Name = :TableName AND SysColumns.Name = :FieldName");
    query->ParamByName("TableName").SetAsString(ATableName);
    query->ParamByName("FieldName").SetAsString(AFieldName);
    query->Open();
    // The column exists when the query returns a row with a non-null Name.
    exists = !query->FieldByName("Name").IsNull();
  }
  // Reached only after the query succeeds, so an exception leaves nothing in the cache.
  cache.AddField(AFieldName, ATableName, exists);
  return exists;
}

// ---- unit start and stop -----------------------------------------------------------

namespace DataSetCL {

void TUnitController::Initialization() {
  const std::lock_guard<std::mutex> lock(gCacheLock);
  // Any cache made lazily before start-up is freed, and its answers are dropped.
  delete gFieldExistsSQLCache;
  gFieldExistsSQLCache = new TTDataSet::TFieldExistsSQLCache();
}

void TUnitController::Finalization() {
  const std::lock_guard<std::mutex> lock(gCacheLock);
  delete gFieldExistsSQLCache;
  gFieldExistsSQLCache = nullptr;
}

void StartUp() {
  // The texts are loaded before the cache is made; ShutDown undoes the two steps in reverse.
  for (int t = eqastNone; t <= eqastAll; ++t) ExtQueryAsStringsTexts[t] = LoadResString(kExtQueryAsStringsTexts[t]);
  TUnitController::Initialization();
}

void ShutDown() {
  TUnitController::Finalization();
  for (String& text : ExtQueryAsStringsTexts) text.clear();
}

}  // namespace DataSetCL

}  // namespace mirvano
