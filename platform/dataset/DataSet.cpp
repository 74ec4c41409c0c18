/*
 * Provides the base dataset: a cursor over a view of a shared TRecordStore, with fields that read
 * and write row values by field number. Opening asks the subclass for a store through
 * InternalOpen, binds fields to FieldDefs and fills internal-calc values; closing keeps made
 * fields aside for the next opening. The view holds the store's visible rows, filtered and sorted
 * by the subclass, and is rebuilt lazily once the store's Generation moves past the one it was
 * built at. Editing works on a copy in FEditBuf that Post writes back with a change mark, and most
 * cursor and setter calls first post or cancel a pending edit.
 */
#include "platform/dataset/DataSet.h"

#include <algorithm>
#include <cstring>

#include "platform/dataset/FilterExpr.h"

namespace mirvano {


TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

// Each field is unlinked before it is deleted, so it no longer refers to this dataset while it
// goes.
TDataSet::~TDataSet() {
  // Subclasses close in their own destructors; what is left is dropped
  // without events.
  FState = dsInactive;
  for (TField* f : FFields) {
    f->FDataSet = nullptr;
    delete f;
  }
  FFields.clear();
  FieldsChanged();
  FreeSpareFields();
}

// ---- events ----

#define MIRVANO_DATASET_EVENT(Op, Handler) \
  void TDataSet::Op() {                    \
    if (Handler) Handler(this);            \
  }
// Each Do method calls its handler with this dataset when one is set, and does nothing otherwise.
MIRVANO_DATASET_EVENT(DoAfterCancel, AfterCancel)
MIRVANO_DATASET_EVENT(DoAfterClose, AfterClose)
MIRVANO_DATASET_EVENT(DoAfterDelete, AfterDelete)
MIRVANO_DATASET_EVENT(DoAfterEdit, AfterEdit)
MIRVANO_DATASET_EVENT(DoAfterInsert, AfterInsert)
MIRVANO_DATASET_EVENT(DoAfterOpen, AfterOpen)
MIRVANO_DATASET_EVENT(DoAfterPost, AfterPost)
MIRVANO_DATASET_EVENT(DoAfterRefresh, AfterRefresh)
MIRVANO_DATASET_EVENT(DoAfterScroll, AfterScroll)
MIRVANO_DATASET_EVENT(DoBeforeCancel, BeforeCancel)
MIRVANO_DATASET_EVENT(DoBeforeClose, BeforeClose)
MIRVANO_DATASET_EVENT(DoBeforeDelete, BeforeDelete)
MIRVANO_DATASET_EVENT(DoBeforeEdit, BeforeEdit)
MIRVANO_DATASET_EVENT(DoBeforeInsert, BeforeInsert)
MIRVANO_DATASET_EVENT(DoBeforeOpen, BeforeOpen)
MIRVANO_DATASET_EVENT(DoBeforePost, BeforePost)
MIRVANO_DATASET_EVENT(DoBeforeRefresh, BeforeRefresh)
MIRVANO_DATASET_EVENT(DoBeforeScroll, BeforeScroll)
MIRVANO_DATASET_EVENT(DoOnCalcFields, OnCalcFields)
MIRVANO_DATASET_EVENT(DoOnNewRecord, OnNewRecord)
#undef MIRVANO_DATASET_EVENT

// ---- opening and closing ----

void TDataSet::SetActive(bool Value) {
  // Asking for the current state does nothing, so open and close events fire only on a change.
  if (Value == Active()) return;
  if (Value)
    OpenCursor();
  else
    CloseCursor();
}

void TDataSet::OpenCursor() {
  DoBeforeOpen();
  try {
    // A subclass may leave no store, and then an empty one is used; a failure anywhere undoes the
    // made fields, the store and the subclass's state and rethrows, leaving the dataset closed
    // with no AfterOpen.
    InternalOpen();
    if (!FStore) FStore = std::make_shared<TRecordStore>();
    BindFields();
    if (FFiltered && !FFilterText.empty()) CompileFilter();
  } catch (...) {
    FreeDefaultFields();
    FStore.reset();
    InternalClose();
    throw;
  }
  // The state is set before the calc values are filled, because CalculateFields saves and restores
  // it.
  FState = dsBrowse;
  // Internal-calc values are kept in the rows: every row gets them now.
  bool internalCalc = false;
  for (TField* f : FFields) internalCalc = internalCalc || f->FFieldKind == fkInternalCalc;
  if (internalCalc)
    for (const TRecordPtr& row : FStore->Rows) CalculateFields(row.get());
  // The first SyncView builds the view; the cursor starts on row 1 with Bof set, and Eof only when
  // the view is empty.
  FViewValid = false;
  FCur = 0;
  FBof = true;
  FEof = IsEmpty();
  RowChanged();
  DoAfterOpen();
  // AfterScroll fires only when there is a row to be on.
  if (!IsEmpty()) DoAfterScroll();
}

void TDataSet::CloseCursor() {
  DoBeforeClose();
  // The state goes to inactive and the edit buffer is dropped, so an unposted edit is lost on
  // close.
  FState = dsInactive;
  FEditBuf = TRecordData();
  FEditTarget.reset();
  FModified = false;
  InternalClose();
  FStore.reset();
  FView.clear();
  FViewValid = false;
  FCalcBuf.clear();
  FCur = 0;
  FEof = FBof = true;
  // The fields the dataset made are kept aside for the next opening, which
  // takes them back when its columns are the same (FMadeFrom describes them).
  for (TField* f : FSpareFields) delete f;
  // Spares from an earlier close are deleted; only made fields go aside, and persistent fields
  // stay in FFields.
  FSpareFields.clear();
  std::vector<TField*> keep;
  for (TField* f : FFields) {
    if (f->FDefault) {
      f->FDataSet = nullptr;
      FSpareFields.push_back(f);
    } else {
      keep.push_back(f);
    }
  }
  FFields = std::move(keep);
  // The index stays for the fields kept aside (see ReuseDefaultFields).
  FFieldIndexValid = false;
  DoAfterClose();
}

void TDataSet::BindFields() {
  // Any persistent field means the dataset uses those fields and makes none; otherwise one default
  // field is made for each definition.
  bool persistent = false;
  for (TField* f : FFields) persistent = persistent || !f->FDefault;
  if (!persistent) {
    FreeDefaultFields();
    // Spares are taken back when they match the definitions exactly; otherwise new fields are
    // made.
    if (ReuseDefaultFields()) return;
    FFields.reserve(static_cast<size_t>(FFieldDefs.Count()));
    FMadeFrom.clear();
    FMadeFrom.reserve(static_cast<size_t>(FFieldDefs.Count()));
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
      const TFieldDef& def = FFieldDefs[i];
      std::unique_ptr<TField> field = CreateFieldOfType(def.DataType, def.Size);
      field->SetFieldName(def.Name);
      field->SetRequired(def.Required);
      field->SetPrecision(def.Precision);
      field->FDefault = true;
      // FMadeFrom records the definition and size of each made field, which the next opening
      // compares.
      FMadeFrom.push_back({def, field->Size()});
      AddField(std::move(field)).FFieldNo = i;
    }
    return;
  }
  FreeSpareFields();
  // Internal-calc fields get numbers after every defined column: with 3 definitions the first gets
  // 3 and the second 4; calculated and lookup fields get -1 and are not stored in rows.
  int next = FFieldDefs.Count();
  for (TField* f : FFields) {
    if (f->FFieldKind == fkData) {
      f->FFieldNo = FFieldDefs.IndexOf(f->FFieldName);
      // A data field must match a definition by name, except a field of type ftDataSet.
      if (f->FFieldNo < 0 && f->FDataType != ftDataSet) DatabaseError("Field '" + f->FFieldName + "' not found", this);
    } else if (f->FFieldKind == fkInternalCalc) {
      f->FFieldNo = next++;
    } else {
      f->FFieldNo = -1;
    }
  }
}

void TDataSet::FreeDefaultFields() {
  std::vector<TField*> keep;
  for (TField* f : FFields) {
    if (f->FDefault) {
      f->FDataSet = nullptr;
      delete f;
    } else {
      keep.push_back(f);
    }
  }
  // When nothing was removed FieldsChanged is not called.
  if (keep.size() == FFields.size()) return;
  FFields = std::move(keep);
  FieldsChanged();
}

bool TDataSet::ReuseDefaultFields() {
  const size_t count = static_cast<size_t>(FFieldDefs.Count());
  // Reuse needs equal counts and every definition equal to the one its field was made from, in
  // name, type, size, precision, scale and required; any difference frees the spares.
  bool same = !FSpareFields.empty() && FSpareFields.size() == count && FMadeFrom.size() == count;
  for (size_t i = 0; same && i < count; ++i) {
    const TFieldDef& def = FFieldDefs[static_cast<int>(i)];
    const TFieldDef& made = FMadeFrom[i].Def;
    same = made.Name == def.Name && made.DataType == def.DataType && made.Size == def.Size &&
           made.Precision == def.Precision && made.Scale == def.Scale && made.Required == def.Required;
  }
  if (!same) {
    FreeSpareFields();
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    // A kept field that was renamed gets its name back: the index does not
    // serve it under that name.
    if (FSpareFields[i]->FFieldName != FMadeFrom[i].Def.Name) FFieldIndexOfMade = false;
  }
  FFields = std::move(FSpareFields);
  FSpareFields.clear();
  for (size_t i = 0; i < count; ++i) {
    TField* f = FFields[i];
    const TFieldDef& def = FMadeFrom[i].Def;
    // Each field is reset and given back its made name, size, flags and number, so a field renamed
    // between openings has its made name again.
    f->ResetAsNew();
    f->FDataSet = this;
    f->FFieldName = def.Name;
    f->FSize = FMadeFrom[i].Size;
    f->FRequired = def.Required;
    f->FPrecision = def.Precision;
    f->FDefault = true;
    f->FFieldNo = static_cast<int>(i);
  }
  // The index built over these fields under these names serves again.
  FFieldIndexValid = FFieldIndexOfMade;
  return true;
}

void TDataSet::FreeSpareFields() {
  for (TField* f : FSpareFields) delete f;
  FSpareFields.clear();
  FMadeFrom.clear();
  FieldsChanged();
}

void TDataSet::LoadRows(std::vector<std::vector<TDbxValue>>&& ARows) {
  // The records of a load are made in one block and each row shares its
  // ownership (one allocation for all the rows in place of one a row): the
  // block is freed when the last of its rows (or bookmarks) goes.
  auto store = std::make_shared<TRecordStore>();
  // Each row pointer made below shares ownership of the whole block while pointing at its own
  // element; the block is never resized, so those element addresses hold.
  auto block = std::make_shared<std::vector<TRecordData>>(ARows.size());
  store->Rows.reserve(ARows.size());
  for (size_t i = 0; i < ARows.size(); ++i) {
    TRecordData& row = (*block)[i];
    row.Values = std::move(ARows[i]);
    store->Rows.emplace_back(block, &row);
  }
  FStore = std::move(store);
}

void TDataSet::InternalRefresh() {
  // The position is kept as a record number, and the old store is kept so a failed reopen restores
  // it.
  const int here = RecNo();
  const std::shared_ptr<TRecordStore> old = FStore;
  InternalClose();
  FStore.reset();
  try {
    InternalOpen();
    if (!FStore) FStore = std::make_shared<TRecordStore>();
  } catch (...) {
    FStore = old;
    throw;
  }
  FViewValid = false;
  SyncView();
  // The cursor keeps its record number, clamped to the new view: with here 5 and 3 rows, FCur is
  // min(4, 2) = 2, the third row; with here 0 it is 0.
  FCur = FView.empty() ? 0 : std::min<size_t>(static_cast<size_t>(std::max(here, 1) - 1), FView.size() - 1);
  FEof = FBof = FView.empty();
}

// ---- fields ----

namespace {

// Whether two names are the same to SameText: ASCII letters without regard
// to case, every other byte as it is.
bool SameName(std::string_view A, std::string_view B) {
  // Names of different lengths never match; only a to z are folded to upper case, and every other
  // byte must be equal.
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(A[i]);
    unsigned char b = static_cast<unsigned char>(B[i]);
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

size_t TDataSet::NameHash(std::string_view AName) {
  // Eight bytes at a time with bit 5 set in each: names that SameText
  // holds equal hash alike (other names may too; SameName tells them apart).
  constexpr uint64_t kFold = 0x2020202020202020ull;
  // The length seeds the hash.
  uint64_t h = static_cast<uint64_t>(AName.size()) * 0x9E3779B97F4A7C15ull;
  size_t i = 0;
  for (; i < AName.size(); i += 8) {
    uint64_t w = 0;
    // The last chunk may be short; its missing bytes stay zero, and so hash the same for both
    // spellings of a name.
    std::memcpy(&w, AName.data() + i, std::min<size_t>(8, AName.size() - i));
    h = (h ^ (w | kFold)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<size_t>(h ^ (h >> 32));
}

void TDataSet::EnsureFieldIndex() const {
  if (FFieldIndexValid) return;
  // The table size is a power of two, at least 8 and at least twice the field count: 5 fields need
  // 10 and get 16. At most half the slots are used, so probing always reaches an empty slot.
  size_t slots = 8;
  while (slots < FFields.size() * 2) slots *= 2;
  FFieldIndex.assign(slots, TFieldSlot());
  const size_t mask = slots - 1;
  bool distinct = true;
  for (TField* f : FFields) {
    const size_t hash = NameHash(f->FFieldName);
    size_t i = hash & mask;
    // A name already in the table keeps its first field, as a search in
    // order finds.
    while (FFieldIndex[i].Field != nullptr &&
           !(FFieldIndex[i].Hash == hash && SameName(FFieldIndex[i].Field->FFieldName, f->FFieldName)))
      i = (i + 1) & mask;
    // A repeated name clears FFieldNamesDistinct, which turns off the shortcut in FindFieldNear.
    if (FFieldIndex[i].Field == nullptr)
      FFieldIndex[i] = TFieldSlot{hash, f};
    else
      distinct = false;
  }
  FFieldIndexValid = true;
  FFieldNamesDistinct = distinct;
  // Whether the index holds exactly the made fields under the names they
  // were made with: then it serves them again when they are reused.
  bool ofMade = FFields.size() == FMadeFrom.size();
  for (size_t i = 0; ofMade && i < FFields.size(); ++i)
    ofMade = FFields[i]->FDefault && FFields[i]->FFieldName == FMadeFrom[i].Def.Name;
  FFieldIndexOfMade = ofMade;
}

TField* TDataSet::FindField(const String& AName) const {
  EnsureFieldIndex();
  const size_t hash = NameHash(AName);
  const size_t mask = FFieldIndex.size() - 1;
  // Linear probing from the hash slot stops at the first empty slot, and one always exists because
  // the table is at most half full.
  for (size_t i = hash & mask; FFieldIndex[i].Field != nullptr; i = (i + 1) & mask)
    if (FFieldIndex[i].Hash == hash && SameName(FFieldIndex[i].Field->FFieldName, AName)) return FFieldIndex[i].Field;
  return nullptr;
}

TField* TDataSet::FindFieldNear(const String& AName, size_t APosition) const {
  EnsureFieldIndex();
  // With no name twice among the fields, the field at that position is the
  // one the index would give when it has the name.
  if (FFieldNamesDistinct && APosition < FFields.size() && SameName(FFields[APosition]->FFieldName, AName))
    return FFields[APosition];
  // With repeated names, or another field at that position, the full lookup decides.
  return FindField(AName);
}

TField& TDataSet::FieldByName(const String& AName) const {
  TField* f = FindField(AName);
  if (f == nullptr) DatabaseError("Field '" + AName + "' not found", this);
  return *f;
}

TField& TDataSet::AddField(std::unique_ptr<TField> AField) {
  // Persistent fields can be added only while closed; BindFields adds default fields during an
  // open.
  if (Active() && !AField->FDefault) DatabaseError("Cannot perform this operation on an open dataset", this);
  TField* f = AField.release();
  f->FDataSet = this;
  FFields.push_back(f);
  FieldsChanged();
  return *f;
}

void TDataSet::DetachField(TField* AField) {
  // The field is unlinked and left out of the list but not deleted here.
  FFields.erase(std::remove(FFields.begin(), FFields.end(), AField), FFields.end());
  AField->FDataSet = nullptr;
  FieldsChanged();
}

bool TDataSet::HasCalcFields() const {
  for (TField* f : FFields)
    if (f->FFieldKind == fkCalculated || f->FFieldKind == fkInternalCalc) return true;
  return false;
}

TRecordData* TDataSet::ActiveRecord() const {
  // The record read from depends on the state: the edit buffer while editing or inserting, the row
  // being calculated, the current view row while browsing, and none otherwise.
  switch (FState) {
    case dsEdit:
    case dsInsert:
      return const_cast<TRecordData*>(&FEditBuf);
    case dsCalcFields:
      return FCalcRow;
    case dsBrowse:
      return CurrentRecord();
    default:
      return nullptr;
  }
}

TRecordData* TDataSet::CurrentRecord() const {
  if (!Active()) return nullptr;
  SyncView();
  return FView.empty() ? nullptr : FView[FCur].get();
}

TDbxValue TDataSet::RowValue(const TRecordData& ARow, const TField& AField) const {
  const int no = AField.FFieldNo;
  // A number outside the row gives null, so a row shorter than the field list reads as null there.
  if (no < 0 || static_cast<size_t>(no) >= ARow.Values.size()) return TDbxValue();
  return ARow.Values[static_cast<size_t>(no)];
}

TDbxValue TDataSet::LookupFieldValue(const TField& AField) const {
  // Gives null when the lookup dataset is missing or closed or any key is null; otherwise it takes
  // the first case-sensitive match in the lookup dataset's view.
  if (AField.LookupDataSet == nullptr || !AField.LookupDataSet->Active()) return TDbxValue();
  std::vector<Variant> keys;
  for (const String& name : SplitFieldNames(AField.KeyFields)) {
    const Variant v = FieldByName(name).Value();
    if (v.IsNull()) return TDbxValue();
    keys.push_back(v);
  }
  const int row = AField.LookupDataSet->FindRow(AField.LookupKeyFields, keys, 0);
  if (row < 0) return TDbxValue();
  const TDataSet& lookup = *AField.LookupDataSet;
  return lookup.RowValue(*lookup.FView[static_cast<size_t>(row)], lookup.FieldByName(AField.LookupResultField));
}

TDbxValue TDataSet::GetFieldData(const TField& AField) const {
  switch (AField.FFieldKind) {
    case fkLookup:
      return LookupFieldValue(AField);
    case fkCalculated: {
      // Calculated values are not stored in rows but in FCalcBuf by field position, refilled at
      // each row change.
      const int i = AField.Index();
      return i >= 0 && static_cast<size_t>(i) < FCalcBuf.size() ? FCalcBuf[static_cast<size_t>(i)] : TDbxValue();
    }
    default: {
      const TRecordData* row = ActiveRecord();
      return row == nullptr ? TDbxValue() : RowValue(*row, AField);
    }
  }
}

TDbxValue TDataSet::GetOldFieldData(const TField& AField) const {
  if (AField.FFieldKind != fkData) return GetFieldData(AField);
  // While editing, old values come from the target row, since the buffer holds the new ones; an
  // insert or an inserted row has none, a changed row gives Original, and an unmodified one its
  // values.
  const TRecordData* row = FState == dsEdit ? FEditTarget.get() : CurrentRecord();
  if (FState == dsInsert || row == nullptr) return TDbxValue();
  if (row->Status == usInserted) return TDbxValue();
  const int no = AField.FFieldNo;
  const std::vector<TDbxValue>& values = row->Status == usUnmodified ? row->Values : row->Original;
  return no >= 0 && static_cast<size_t>(no) < values.size() ? values[static_cast<size_t>(no)] : TDbxValue();
}

void TDataSet::SetFieldData(TField& AField, const TDbxValue& AValue) {
  // While OnCalcFields runs only calculated fields take writes: calculated ones go to FCalcBuf,
  // and internal-calc ones straight into the row being calculated, where they stay.
  if (FState == dsCalcFields && (AField.FFieldKind == fkCalculated || AField.FFieldKind == fkInternalCalc)) {
    if (AField.FFieldKind == fkCalculated) {
      const size_t i = static_cast<size_t>(AField.Index());
      if (FCalcBuf.size() <= i) FCalcBuf.resize(FFields.size());
      FCalcBuf[i] = AValue;
    } else if (FCalcRow != nullptr) {
      const size_t no = static_cast<size_t>(AField.FFieldNo);
      if (FCalcRow->Values.size() <= no) FCalcRow->Values.resize(no + 1);
      FCalcRow->Values[no] = AValue;
    }
    return;
  }
  if (FState != dsEdit && FState != dsInsert) {
    // Outside edit mode a dataset that cannot be modified reports read-only; any other dataset
    // reports the missing edit mode.
    if (!CanModify()) ReadOnlyError();
    DatabaseError("Dataset not in edit or insert mode", this);
  }
  if ((AField.FFieldKind != fkData && AField.FFieldKind != fkInternalCalc) || AField.FFieldNo < 0 ||
      !AField.CanModify())
    DatabaseError("Field '" + AField.FieldName() + "' cannot be modified", this);
  const size_t no = static_cast<size_t>(AField.FFieldNo);
  // The buffer is widened as needed; any write sets FModified, even of the same value, so
  // CheckBrowseMode will post, and the calc fields are filled again from the new value.
  if (FEditBuf.Values.size() <= no) FEditBuf.Values.resize(no + 1);
  FEditBuf.Values[no] = AValue;
  FModified = true;
  CalculateFields(&FEditBuf);
}

void TDataSet::CalculateFields(TRecordData* ARow) {
  // Cleared first, so with no row or no calc fields every calculated value reads null; the state
  // and row are restored even when the handler throws.
  FCalcBuf.assign(FFields.size(), TDbxValue());
  if (ARow == nullptr || !HasCalcFields()) return;
  const TDataSetState saved = FState;
  TRecordData* savedRow = FCalcRow;
  FState = dsCalcFields;
  FCalcRow = ARow;
  try {
    DoOnCalcFields();
  } catch (...) {
    FState = saved;
    FCalcRow = savedRow;
    throw;
  }
  FState = saved;
  FCalcRow = savedRow;
}

void TDataSet::RowChanged() { CalculateFields(CurrentRecord()); }

// ---- the view ----

bool TDataSet::RowVisible(const TRecordData& ARow) const {
  // Deleted rows stay in the store but are never shown; the filter applies only when filtering is
  // on and compiled, and a calculated or lookup field reads as null in it.
  if (ARow.Status == usDeleted) return false;
  if (!FFiltered || !FFilterExpr) return true;
  return FFilterExpr->Evaluate(
      [&](const String& name) {
        const TField& field = FieldByName(name);
        return field.FFieldKind == fkData || field.FFieldKind == fkInternalCalc ? RowValue(ARow, field) : TDbxValue();
      },
      (FFilterOptions & foCaseInsensitive) != 0);
}

void TDataSet::RebuildView() const {
  FView.clear();
  if (FStore) {
    FView.reserve(FStore->Rows.size());
    for (const TRecordPtr& row : FStore->Rows)
      if (RowVisible(*row)) FView.push_back(row);
    SortView(FView);
    // The Generation recorded here tells SyncView when the view is stale.
    FViewGeneration = FStore->Generation;
  }
  FViewValid = true;
}

void TDataSet::SyncView() const {
  if (FViewValid && FStore && FViewGeneration == FStore->Generation) return;
  // The current row is remembered before the rebuild so the cursor can follow it; if it is gone
  // the index is clamped, so a cursor on row 4 of 4 whose row was filtered out lands on row 3 of
  // 3.
  const TRecordPtr current = FViewValid && FCur < FView.size() ? FView[FCur] : nullptr;
  RebuildView();
  if (FView.empty()) {
    FCur = 0;
    return;
  }
  const auto it = std::find(FView.begin(), FView.end(), current);
  if (it != FView.end())
    FCur = static_cast<size_t>(it - FView.begin());
  else
    FCur = std::min(FCur, FView.size() - 1);
}

void TDataSet::Resync(const TRecordPtr& ATarget) {
  // Forces a rebuild even when the Generation has not moved, as a filter or index change leaves
  // the store alone; the target row is followed when it is visible.
  FViewValid = false;
  SyncView();
  if (ATarget) {
    const auto it = std::find(FView.begin(), FView.end(), ATarget);
    if (it != FView.end()) FCur = static_cast<size_t>(it - FView.begin());
  }
  // On a non-empty view both Bof and Eof end up false.
  FEof = FBof = FView.empty();
  RowChanged();
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::ReadOnlyError() const { DatabaseError("Cannot modify a read-only dataset", this); }

// ---- cursor ----

bool TDataSet::IsEmpty() const {
  if (!Active()) return true;
  SyncView();
  return FView.empty();
}

int TDataSet::RecordCount() const {
  if (!Active()) return 0;
  SyncView();
  return static_cast<int>(FView.size());
}

int TDataSet::RecNo() const {
  if (!Active()) return 0;
  SyncView();
  return FView.empty() ? 0 : static_cast<int>(FCur) + 1;
}

void TDataSet::MoveTo(size_t AIndex) {
  // SetRecNo, GotoBookmark and Locate all come through here, and it clears Bof and Eof even on the
  // first or last row.
  DoBeforeScroll();
  FCur = AIndex;
  FEof = FBof = false;
  RowChanged();
  DoAfterScroll();
}

void TDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  if (Value == RecNo()) return;
  // Asking for the current record number does nothing, without scroll events; with 4 rows, 5
  // fails.
  if (Value < 1 || Value > RecordCount()) DatabaseError("Record not found", this);
  MoveTo(static_cast<size_t>(Value - 1));
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  SyncView();
  FCur = 0;
  FBof = true;
  FEof = FView.empty();
  RowChanged();
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  SyncView();
  FCur = FView.empty() ? 0 : FView.size() - 1;
  // Eof is set at once, so a following Next returns without moving or firing events.
  FEof = true;
  FBof = FView.empty();
  RowChanged();
  DoAfterScroll();
}

void TDataSet::Next() {
  CheckBrowseMode();
  // At Eof Next does nothing; moving past the last row sets Eof and leaves the cursor on that row
  // without a row change.
  if (FEof) return;
  DoBeforeScroll();
  SyncView();
  FBof = false;
  if (FCur + 1 < FView.size()) {
    ++FCur;
    RowChanged();
  } else {
    FEof = true;
  }
  DoAfterScroll();
}

void TDataSet::Prior() {
  CheckBrowseMode();
  if (FBof) return;
  DoBeforeScroll();
  SyncView();
  // Moving back clears Eof whenever the view has rows.
  FEof = FView.empty();
  if (FCur > 0) {
    --FCur;
    RowChanged();
  } else {
    FBof = true;
  }
  DoAfterScroll();
}

TBookmark TDataSet::GetBookmark() const {
  if (!Active()) return nullptr;
  SyncView();
  // A bookmark is the row pointer itself, so it survives resorting and refiltering and stays
  // usable while that row is in the view.
  return FView.empty() ? nullptr : FView[FCur];
}

bool TDataSet::BookmarkValid(const TBookmark& ABookmark) const {
  if (!ABookmark || !Active()) return false;
  SyncView();
  // Found by a linear search of the view.
  return std::find(FView.begin(), FView.end(), ABookmark) != FView.end();
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark) {
  CheckBrowseMode();
  if (!BookmarkValid(ABookmark)) DatabaseError("Record not found", this);
  MoveTo(static_cast<size_t>(std::find(FView.begin(), FView.end(), ABookmark) - FView.begin()));
}

// ---- editing ----

TUpdateStatus TDataSet::UpdateStatus() const {
  // During an insert the status is inserted even before the row is posted.
  if (FState == dsInsert) return usInserted;
  const TRecordData* row = CurrentRecord();
  return row == nullptr ? usUnmodified : row->Status;
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) return;
  // A modified buffer is posted, which may throw and leave the edit open; an untouched one is
  // cancelled.
  if (FModified)
    Post();
  else
    Cancel();
}

void TDataSet::Insert() { InsertOrAppend(false); }
void TDataSet::Append() { InsertOrAppend(true); }

void TDataSet::InsertOrAppend(bool AAppend) {
  CheckBrowseMode();
  if (!CanModify()) ReadOnlyError();
  DoBeforeInsert();
  DoBeforeScroll();
  // Insert remembers the current row so Post puts the new row before it in store order; Append
  // puts it at the end. The buffer gets one null per definition.
  FEditTarget = AAppend ? nullptr : GetBookmark();
  FAppending = AAppend;
  FEditBuf = TRecordData();
  FEditBuf.Values.assign(static_cast<size_t>(FFieldDefs.Count()), TDbxValue());
  FState = dsInsert;
  FModified = false;
  CalculateFields(&FEditBuf);
  DoOnNewRecord();
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Edit() {
  // A second Edit does nothing, and Edit on an empty dataset becomes an Insert.
  if (FState == dsEdit || FState == dsInsert) return;
  CheckActive();
  if (!CanModify()) ReadOnlyError();
  if (IsEmpty()) {
    Insert();
    return;
  }
  DoBeforeEdit();
  FEditTarget = GetBookmark();
  // Edits go to a copy; the stored row is untouched until Post.
  FEditBuf = *FEditTarget;
  FState = dsEdit;
  FModified = false;
  CalculateFields(&FEditBuf);
  DoAfterEdit();
}

void TDataSet::Post() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  DoBeforePost();
  // Required data fields are checked in the buffer before anything changes, so a failure leaves
  // the edit open.
  for (TField* f : FFields)
    if (f->FFieldKind == fkData && f->Required() && RowValue(FEditBuf, *f).IsNull())
      DatabaseError("Field '" + f->FieldName() + "' must have a value", this);
  TRecordStore& store = *FStore;
  // The view is up to date and holds the row being edited at the cursor.
  const bool viewCurrent = FState == dsEdit && FViewValid && FViewGeneration == store.Generation &&
                           FCur < FView.size() && FView[FCur] == FEditTarget;
  TRecordPtr target;
  if (FState == dsInsert) {
    // The subclass check runs before the store changes, so a key violation leaves the dataset in
    // insert state.
    CheckPost(FEditBuf, nullptr);
    target = std::make_shared<TRecordData>(FEditBuf);
    target->Status = usInserted;
    target->Original.clear();
    // NextChange gives each first change a rising order; a remembered row no longer in the store
    // makes find return the end, so the row is appended.
    target->ChangeOrder = store.NextChange++;
    auto at = FAppending ? store.Rows.end() : std::find(store.Rows.begin(), store.Rows.end(), FEditTarget);
    store.Rows.insert(at, target);
  } else {
    target = FEditTarget;
    CheckPost(FEditBuf, target.get());
    if (FModified) {
      // Only the first change saves Original and the order, so Original always holds the values
      // from before the first change; a post without changes leaves the status alone.
      if (target->Status == usUnmodified) {
        target->Original = target->Values;
        target->Status = usModified;
        target->ChangeOrder = store.NextChange++;
      }
      target->Values = FEditBuf.Values;
    }
  }
  ++store.Generation;
  FState = dsBrowse;
  FEditBuf = TRecordData();
  FEditTarget.reset();
  FModified = false;
  // viewCurrent was taken before the state and buffer were cleared, so it describes the view as it
  // was during the edit.
  if (viewCurrent && !ViewOrdered() && RowVisible(*target)) {
    // Only this row changed, in place, and it stays visible: without an
    // order by values the view is the same, and need not be rebuilt (which
    // would make editing many rows cost rows times edits).
    FViewGeneration = store.Generation;
    FEof = FBof = false;
    RowChanged();
  } else {
    Resync(target);
  }
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  DoBeforeCancel();
  // Cancel returns to the edited row; for an insert that is the row it would have gone before, or
  // null for an append.
  const TRecordPtr back = FEditTarget;
  FState = dsBrowse;
  FEditBuf = TRecordData();
  FEditTarget.reset();
  FModified = false;
  Resync(back);
  DoAfterCancel();
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting during an insert only cancels the unposted row.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (!CanModify()) ReadOnlyError();
  if (FState == dsEdit) {
    FState = dsBrowse;
    FEditBuf = TRecordData();
    FEditTarget.reset();
    FModified = false;
  }
  if (IsEmpty()) DatabaseError("Cannot perform this operation on an empty dataset", this);
  DoBeforeDelete();
  DoBeforeScroll();
  SyncView();
  const TRecordPtr row = FView[FCur];
  // The cursor goes to the next row, or to the previous one when the last row goes: deleting C
  // from A, B, C lands on B.
  const TRecordPtr next = FCur + 1 < FView.size() ? FView[FCur + 1] : (FCur > 0 ? FView[FCur - 1] : nullptr);
  TRecordStore& store = *FStore;
  // An inserted row leaves the store outright; any other row is marked deleted and kept for
  // ApplyUpdates, and a modified row keeps its first Original.
  if (row->Status == usInserted) {
    store.Rows.erase(std::find(store.Rows.begin(), store.Rows.end(), row));
  } else {
    if (row->Status == usUnmodified) {
      row->Original = row->Values;
      row->ChangeOrder = store.NextChange++;
    }
    row->Status = usDeleted;
  }
  ++store.Generation;
  Resync(next);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::Refresh() {
  // A pending edit is posted or cancelled first; RowChanged fills the calc fields for the row the
  // cursor lands on.
  CheckBrowseMode();
  DoBeforeRefresh();
  InternalRefresh();
  RowChanged();
  DoAfterRefresh();
}

// ---- filter ----

void TDataSet::CompileFilter() {
  // Every field the expression names must exist, as FieldByName throws otherwise, before the new
  // expression replaces the old one.
  std::shared_ptr<const TFilterExpr> expr = FFilterText.empty() ? nullptr : TFilterExpr::Parse(FFilterText);
  if (expr)
    for (const String& name : expr->FieldNames()) FieldByName(name);
  FFilterExpr = std::move(expr);
}

void TDataSet::SetFilter(const String& AValue) {
  if (AValue == FFilterText) return;
  // Only an open, filtered dataset compiles now, and a failure restores the old text; otherwise
  // the text is stored and compiled on open or when filtering is turned on.
  if (Active() && FFiltered) {
    CheckBrowseMode();
    const String saved = FFilterText;
    FFilterText = AValue;
    try {
      CompileFilter();
    } catch (...) {
      FFilterText = saved;
      throw;
    }
    Resync(nullptr);
    First();
    return;
  }
  FFilterText = AValue;
  FFilterExpr.reset();
}

void TDataSet::SetFiltered(bool AValue) {
  if (AValue == FFiltered) return;
  if (Active()) {
    CheckBrowseMode();
    // Compiled before the flag is set, so a failing compile leaves filtering off; the cursor then
    // moves to the first row.
    if (AValue) CompileFilter();
    FFiltered = AValue;
    Resync(nullptr);
    First();
    return;
  }
  FFiltered = AValue;
}

void TDataSet::SetFilterOptions(TFilterOptions AValue) {
  if (AValue == FFilterOptions) return;
  FFilterOptions = AValue;
  if (Active() && FFiltered) {
    CheckBrowseMode();
    Resync(nullptr);
    First();
  }
}

// ---- searching ----

int TDataSet::FindRow(const String& AKeyFields, const std::vector<Variant>& AKeyValues,
                      TLocateOptions AOptions) const {
  CheckActive();
  std::vector<TField*> fields;
  for (const String& name : SplitFieldNames(AKeyFields)) fields.push_back(&FieldByName(name));
  // The counts must agree: Locate("Name;Hotel", "Bo") fails with "1 key values for 2 key fields".
  if (fields.size() != AKeyValues.size())
    DatabaseError(IntToStr(static_cast<Int64>(AKeyValues.size())) + " key values for " +
                      IntToStr(static_cast<Int64>(fields.size())) + " key fields",
                  this);
  std::vector<TDbxValue> keys;
  // Each key is converted once, to its field's type, before the scan.
  for (size_t i = 0; i < fields.size(); ++i) keys.push_back(VariantToDbxValue(AKeyValues[i], fields[i]->DataType()));
  SyncView();
  const bool ci = (AOptions & loCaseInsensitive) != 0;
  for (size_t r = 0; r < FView.size(); ++r) {
    bool match = true;
    for (size_t i = 0; i < fields.size() && match; ++i) {
      const TDbxValue v = RowValue(*FView[r], *fields[i]);
      // A null key matches only a null value; the first match in view order wins, so the index and
      // filter decide which row is found.
      match = (v.IsNull() && keys[i].IsNull()) ||
              (!v.IsNull() && !keys[i].IsNull() && CompareDbxValues(v, keys[i], ci) == 0);
    }
    if (match) return static_cast<int>(r);
  }
  return -1;
}

bool TDataSet::Locate(const String& AKeyFields, const Variant& AKeyValue, TLocateOptions AOptions) {
  return Locate(AKeyFields, std::vector<Variant>{AKeyValue}, AOptions);
}

bool TDataSet::Locate(const String& AKeyFields, const std::vector<Variant>& AKeyValues, TLocateOptions AOptions) {
  CheckBrowseMode();
  const int row = FindRow(AKeyFields, AKeyValues, AOptions);
  if (row < 0) return false;
  MoveTo(static_cast<size_t>(row));
  return true;
}

Variant TDataSet::Lookup(const String& AKeyFields, const Variant& AKeyValue, const String& AResultField) {
  return Lookup(AKeyFields, std::vector<Variant>{AKeyValue}, AResultField);
}

Variant TDataSet::Lookup(const String& AKeyFields, const std::vector<Variant>& AKeyValues,
                         const String& AResultField) {
  CheckBrowseMode();
  // The result field is checked first, so an unknown name throws even when no row matches; Lookup
  // does not move the cursor, but it does post or cancel a pending edit.
  const TField& result = FieldByName(AResultField);
  const int row = FindRow(AKeyFields, AKeyValues, 0);
  if (row < 0) return Variant::Null();
  return DbxValueToVariant(RowValue(*FView[static_cast<size_t>(row)], result));
}

}  // namespace mirvano
