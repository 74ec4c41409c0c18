// The dataset: rows seen through a cursor, with fields, states and events.
//
// One base serves the driver layer's queries (rows read fully, read-only) and
// the client dataset (rows edited in memory with a change log). The rows live
// in a store that clone cursors share; each dataset has its own view of it:
// the rows that are not deleted and pass the filter, in index order.
//
// Events run through the twenty Do... operations, in the platform's order:
//   Open     before-open, after-open, after-scroll (when not empty)
//   Close    before-close, after-close
//   First/Last/Next/Prior/RecNo/Locate/GotoBookmark   before-scroll, after-scroll
//   Insert/Append  (a pending edit is posted first) before-insert,
//            before-scroll, new-record, after-insert, after-scroll
//   Edit     before-edit, after-edit
//   Post     before-post, after-post (Required fields are checked in between)
//   Cancel   before-cancel, after-cancel
//   Delete   before-delete, before-scroll, after-delete, after-scroll
//   Refresh  before-refresh, after-refresh
// and calc-fields whenever a row with calculated fields becomes current or a
// field of the row being edited changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/components/Components.h"
#include "platform/dataset/Fields.h"

namespace mirvano {

class TFilterExpr;

enum TDataSetState : unsigned char { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum TUpdateStatus : unsigned char { usUnmodified, usModified, usInserted, usDeleted };

// Filter and locate options (bit sets).
enum TFilterOption : unsigned { foCaseInsensitive = 1 };
using TFilterOptions = unsigned;
enum TLocateOption : unsigned { loCaseInsensitive = 1 };
using TLocateOptions = unsigned;

// One row: its values (data columns by FieldNo, then internal-calc values),
// and while a change is pending its status, the values it had before the
// change (empty for an inserted row) and the change's place in the log.
struct TRecordData {
  std::vector<TDbxValue> Values;
  std::vector<TDbxValue> Original;
  TUpdateStatus Status = usUnmodified;
  uint64_t ChangeOrder = 0;
};
using TRecordPtr = std::shared_ptr<TRecordData>;
// A row kept to return to; valid as long as the row exists.
using TBookmark = TRecordPtr;

// The rows of a dataset and its clones, deleted rows included until their
// deletion is applied. Generation changes with every change of the rows.
struct TRecordStore {
  std::vector<TRecordPtr> Rows;
  uint64_t Generation = 0;
  uint64_t NextChange = 1;
};

class TDataSet : public TComponent {
 public:
  using TNotifyEvent = std::function<void(TDataSet* DataSet)>;

  explicit TDataSet(TComponent* AOwner = nullptr);
  ~TDataSet() override;
  MIRVANO_CLASS_NAME(TDataSet)

  // ---- state ----
  TDataSetState State() const { return FState; }
  bool Active() const { return FState != dsInactive; }
  // Open and Close go through SetActive, which subclasses may override.
  virtual void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  // ---- fields ----
  TFieldDefs& FieldDefs() { return FFieldDefs; }
  const TFieldDefs& FieldDefs() const { return FFieldDefs; }
  // Fields made before opening are persistent (bound to the columns by name); without them
  // the dataset makes a field per column on open and takes them out on close (a closed dataset
  // has none), keeping them for a next opening with the same columns, set back as new ones.
  size_t FieldCount() const { return FFields.size(); }
  TField& Fields(size_t I) const { return *FFields.at(I); }
  // Names compare without regard to case. FieldByName fails with
  // "Field 'X' not found".
  TField* FindField(const String& AName) const;
  // FindField's answer for a caller that expects the field at `APosition`
  // (a walk over the columns in their order): when no name stands twice
  // among the fields and that field has the name, found without a search.
  TField* FindFieldNear(const String& AName, size_t APosition) const;
  TField& FieldByName(const String& AName) const;
  // Takes the field into this dataset's fields; the dataset owns it.
  TField& AddField(std::unique_ptr<TField> AField);
  // Called when a field of this dataset is renamed: names are looked up
  // through an index that is built again on the next look-up.
  void FieldNamesChanged() { FieldsChanged(); }

  // ---- cursor ----
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  bool IsEmpty() const;
  // The rows that are visible (not deleted, passing the filter).
  int RecordCount() const;
  // The current row's number from 1 (0 without rows). Setting a number
  // outside 1..RecordCount fails with "Record not found"; the cursor stays.
  int RecNo() const;
  void SetRecNo(int Value);
  TBookmark GetBookmark() const;
  // Fails with "Record not found" when the row is gone or filtered out.
  void GotoBookmark(const TBookmark& ABookmark);
  bool BookmarkValid(const TBookmark& ABookmark) const;

  // ---- editing ----
  // Whether rows may be changed; a query answers False and every change
  // fails with "Cannot modify a read-only dataset".
  virtual bool CanModify() const { return false; }
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void Refresh();
  // Posts a modified row being edited or inserted, cancels an unmodified one.
  void CheckBrowseMode();
  // Whether the row being edited or inserted has changed values.
  bool Modified() const { return FModified; }
  // The status of the current row's pending change.
  TUpdateStatus UpdateStatus() const;

  // ---- data-aware controls ----
  void DisableControls() { ++FDisableCount; }
  void EnableControls() {
    if (FDisableCount > 0) --FDisableCount;
  }
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // ---- filter ----
  // The filter text (see FilterExpr.h); it applies while Filtered is True.
  // A text that does not parse fails when it takes effect.
  const String& Filter() const { return FFilterText; }
  void SetFilter(const String& AValue);
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool AValue);
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  void SetFilterOptions(TFilterOptions AValue);

  // ---- searching ----
  // The first visible row whose key fields (one name or "A;B") hold the
  // values (one a field) becomes current; False and no move when none does.
  bool Locate(const String& AKeyFields, const Variant& AKeyValue, TLocateOptions AOptions = 0);
  bool Locate(const String& AKeyFields, const std::vector<Variant>& AKeyValues, TLocateOptions AOptions = 0);
  // The result field's value in the first visible row whose key fields hold
  // the values; Null when there is none. The cursor does not move.
  Variant Lookup(const String& AKeyFields, const Variant& AKeyValue, const String& AResultField);
  Variant Lookup(const String& AKeyFields, const std::vector<Variant>& AKeyValues, const String& AResultField);

  // ---- events ----
  TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
      BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll,
      BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;

  // ---- used by fields ----
  TDbxValue GetFieldData(const TField& AField) const;
  TDbxValue GetOldFieldData(const TField& AField) const;
  void SetFieldData(TField& AField, const TDbxValue& AValue);
  void DetachField(TField* AField);

 protected:
  // The event operations; each fires its handler when one is set.
  virtual void DoAfterCancel();
  virtual void DoAfterClose();
  virtual void DoAfterDelete();
  virtual void DoAfterEdit();
  virtual void DoAfterInsert();
  virtual void DoAfterOpen();
  virtual void DoAfterPost();
  virtual void DoAfterRefresh();
  virtual void DoAfterScroll();
  virtual void DoBeforeCancel();
  virtual void DoBeforeClose();
  virtual void DoBeforeDelete();
  virtual void DoBeforeEdit();
  virtual void DoBeforeInsert();
  virtual void DoBeforeOpen();
  virtual void DoBeforePost();
  virtual void DoBeforeRefresh();
  virtual void DoBeforeScroll();
  virtual void DoOnCalcFields();
  virtual void DoOnNewRecord();

  // The source of the rows: fills the field definitions and hands over the
  // store (SetStore, LoadRows).
  virtual void InternalOpen() = 0;
  virtual void InternalClose() {}
  // Refresh: reads the rows again (the cursor returns to the same row
  // number when it can).
  virtual void InternalRefresh();
  // Called before a row being edited or inserted is stored; may refuse it.
  virtual void CheckPost(const TRecordData& /*ARow*/, const TRecordData* /*AReplacing*/) {}
  // Orders the visible rows; the base keeps the store's order.
  virtual void SortView(std::vector<TRecordPtr>& /*AView*/) const {}
  // Whether SortView may order the rows by their values (an index is in
  // use); without an order a changed row keeps its place in the view.
  virtual bool ViewOrdered() const { return false; }

  void SetStore(std::shared_ptr<TRecordStore> AStore) { FStore = std::move(AStore); }
  void LoadRows(std::vector<std::vector<TDbxValue>>&& ARows);
  const std::shared_ptr<TRecordStore>& Store() const { return FStore; }
  // The current row (null without one).
  TRecordData* CurrentRecord() const;
  // The value of a field in a given row (data and internal-calc fields).
  TDbxValue RowValue(const TRecordData& ARow, const TField& AField) const;
  // Rebuilds the view (after a change of filter, index or rows) and makes
  // ATarget current when it is visible.
  void Resync(const TRecordPtr& ATarget);
  void CheckActive() const;
  [[noreturn]] void ReadOnlyError() const;
  // Runs the calc-fields event for the active row.
  void CalculateFields(TRecordData* ARow);
  // The activation itself (SetActive calls them): with events, without
  // anything a subclass adds to SetActive.
  void OpenCursor();
  void CloseCursor();

 private:
  friend class TDataSetProvider;
  void BindFields();
  void FreeDefaultFields();
  // Takes the fields the dataset made on the last opening back when the
  // columns are the same (names, types, sizes, required, precision), each
  // set back as a new field would be; False (and the kept fields freed)
  // when the columns differ.
  bool ReuseDefaultFields();
  void FreeSpareFields();
  void SyncView() const;
  void RebuildView() const;
  bool RowVisible(const TRecordData& ARow) const;
  void CompileFilter();
  void RowChanged();
  void InsertOrAppend(bool AAppend);
  void MoveTo(size_t AIndex);
  TRecordData* ActiveRecord() const;
  int FindRow(const String& AKeyFields, const std::vector<Variant>& AKeyValues, TLocateOptions AOptions) const;
  TDbxValue LookupFieldValue(const TField& AField) const;
  bool HasCalcFields() const;

  TDataSetState FState = dsInactive;
  TFieldDefs FFieldDefs;
  std::vector<TField*> FFields;  // owned
  // The fields made on the last opening, kept after closing for the next
  // opening (owned; not among the fields, so a closed dataset has none).
  std::vector<TField*> FSpareFields;
  // The column each made field was made from, and the size it had then.
  struct TMadeField {
    TFieldDef Def;
    int Size = 0;
  };
  std::vector<TMadeField> FMadeFrom;
  // Fields by name (ASCII letters without regard to case, as SameText);
  // the first field of a name wins. An open-addressing table of a power of
  // two slots, at most half full; rebuilt on the first look-up after the
  // field list or a name changed.
  struct TFieldSlot {
    size_t Hash = 0;
    TField* Field = nullptr;  // null: an empty slot
  };
  static size_t NameHash(std::string_view AName);
  mutable std::vector<TFieldSlot> FFieldIndex;
  mutable bool FFieldIndexValid = false;
  // The index was built over the made fields alone, under their made names.
  mutable bool FFieldIndexOfMade = false;
  // No two fields of the index share a name (valid while the index is).
  mutable bool FFieldNamesDistinct = false;
  void EnsureFieldIndex() const;
  void FieldsChanged() {
    FFieldIndexValid = false;
    FFieldIndexOfMade = false;
  }
  std::shared_ptr<TRecordStore> FStore;
  mutable std::vector<TRecordPtr> FView;
  mutable uint64_t FViewGeneration = 0;
  mutable bool FViewValid = false;
  mutable size_t FCur = 0;
  bool FEof = true;
  bool FBof = true;
  TRecordData FEditBuf;
  TRecordPtr FEditTarget;  // the row being edited, or the row an insert goes before
  bool FAppending = false;
  bool FModified = false;
  TRecordData* FCalcRow = nullptr;
  std::vector<TDbxValue> FCalcBuf;  // calculated values by field index
  int FDisableCount = 0;
  String FFilterText;
  bool FFiltered = false;
  TFilterOptions FFilterOptions = 0;
  std::shared_ptr<const TFilterExpr> FFilterExpr;
};

}  // namespace mirvano
