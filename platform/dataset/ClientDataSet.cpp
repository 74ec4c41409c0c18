/*
 * Builds the in-memory client dataset on the shared TRecordStore that TDataSet manages.
 * InternalOpen takes rows from a clone source, from an empty creation, or from the provider. The
 * base Post and Delete mark rows inserted, modified or deleted, and the change-log methods here
 * revert or merge those marks. ApplyUpdates sends the pending rows to the provider in ChangeOrder,
 * then merges or reconciles each one by the result. Every change to the rows bumps the store's
 * Generation, so each cursor that shares the store rebuilds its view.
 */
#include "platform/dataset/ClientDataSet.h"

#include <algorithm>

namespace mirvano {

TClientDataSet::TClientDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// The dataset is closed while the subclass is still whole, because the base destructor drops what
// is left without events; clearing the provider removes the free notification registered with it.
TClientDataSet::~TClientDataSet() {
  if (Active()) CloseCursor();
  SetProvider(nullptr);
}

void TClientDataSet::SetProvider(TDataSetProvider* AProvider) {
  // Setting the same provider again does nothing; otherwise the old registration is removed before
  // the new one is made, so only the current provider's free clears FProvider.
  if (AProvider == FProvider) return;
  if (FProvider != nullptr) RemoveFreeNotification(FProvider);
  FProvider = AProvider;
  if (FProvider != nullptr) FreeNotification(FProvider);
}

void TClientDataSet::Notification(TComponent* AComponent, TOperation AOperation) {
  TDataSet::Notification(AComponent, AOperation);
  // Once the provider is freed it is forgotten, so a later open or ApplyUpdates fails with
  // "Missing data provider" and never reaches the freed object.
  if (AOperation == opRemove && AComponent == FProvider) FProvider = nullptr;
}

// ---- opening ----

void TClientDataSet::InternalOpen() {
  // A clone takes the source's store object itself, so both cursors see the same rows and the same
  // Generation.
  if (FCloneStore) {
    SetStore(FCloneStore);
    return;
  }
  // CreateDataSet opens with an empty store and does not need a provider.
  if (FCreating) {
    SetStore(std::make_shared<TRecordStore>());
    return;
  }
  if (FProvider == nullptr) DatabaseError("Missing data provider or data packet", this);
  auto store = std::make_shared<TRecordStore>();
  // The provider fills the rows for the current FieldDefs; the store is set only after GetData
  // returns, so a provider that throws leaves no store behind.
  FProvider->GetData(FieldDefs(), store->Rows);
  SetStore(std::move(store));
}

// Drops only a clone's link to the shared store; the base CloseCursor resets FStore itself.
void TClientDataSet::InternalClose() { FCloneStore.reset(); }

void TClientDataSet::InternalRefresh() {
  // A reload would discard pending changes, so it is refused; a clone, or a dataset without a
  // provider, has nothing to reload and only rebuilds its view on the current row.
  if (ChangeCount() > 0) DatabaseError("Must apply updates before refreshing data", this);
  if (FProvider == nullptr || FCloneStore) {
    Resync(GetBookmark());
    return;
  }
  TDataSet::InternalRefresh();
}

void TClientDataSet::CreateDataSet() {
  if (Active()) Close();
  // With no definitions, they are taken from the persistent data fields, for example Id and Name;
  // calculated and lookup fields are skipped.
  if (FieldDefs().Count() == 0)
    for (size_t i = 0; i < FieldCount(); ++i) {
      const TField& f = Fields(i);
      if (f.FieldKind() == fkData) FieldDefs().Add(f.FieldName(), f.DataType(), f.Size(), f.Required());
    }
  if (FieldDefs().Count() == 0) DatabaseError("Field definitions are missing", this);
  // FCreating makes InternalOpen start empty; it is reset on both paths, so a later Open goes to
  // the provider again.
  FCreating = true;
  try {
    Open();
  } catch (...) {
    FCreating = false;
    throw;
  }
  FCreating = false;
}

void TClientDataSet::EmptyDataSet() {
  CheckActive();
  Cancel();
  // The rows are cleared outright and not marked deleted, so ChangeCount becomes 0 and nothing is
  // left to apply.
  Store()->Rows.clear();
  ++Store()->Generation;
  Resync(nullptr);
}

// ---- change log ----

int TClientDataSet::ChangeCount() const {
  // Counts over the store, not the view, so rows hidden by the filter and deleted rows (kept with
  // usDeleted) count too.
  if (!Active()) return 0;
  int count = 0;
  for (const TRecordPtr& row : Store()->Rows)
    if (row->Status != usUnmodified) ++count;
  return count;
}

void TClientDataSet::Revert(const TRecordPtr& ARow) {
  TRecordStore& store = *Store();
  // An inserted row has no original to return to, so it is removed; a modified or deleted row gets
  // its Original values back.
  if (ARow->Status == usInserted) {
    store.Rows.erase(std::remove(store.Rows.begin(), store.Rows.end(), ARow), store.Rows.end());
  } else if (ARow->Status != usUnmodified) {
    ARow->Values = ARow->Original;
    ARow->Original.clear();
    ARow->Status = usUnmodified;
    ARow->ChangeOrder = 0;
  }
  // The Generation bump makes every cursor that shares the store rebuild its view.
  ++store.Generation;
}

void TClientDataSet::MergeRow(const TRecordPtr& ARow) {
  TRecordStore& store = *Store();
  // A merged deletion leaves the store; every other row keeps its current values and loses its
  // change mark.
  if (ARow->Status == usDeleted) store.Rows.erase(std::remove(store.Rows.begin(), store.Rows.end(), ARow), store.Rows.end());
  ARow->Original.clear();
  ARow->Status = usUnmodified;
  ARow->ChangeOrder = 0;
  ++store.Generation;
}

void TClientDataSet::RevertRecord() {
  CheckActive();
  // An unposted edit is discarded first; Resync then keeps the cursor on the row when it is still
  // visible, or lets SyncView place it when a reverted insert has gone.
  Cancel();
  const TBookmark row = GetBookmark();
  if (!row) return;
  Revert(row);
  Resync(row);
}

void TClientDataSet::MergeChangeLog() {
  CheckBrowseMode();
  const TBookmark here = GetBookmark();
  // Iterates over a copy, because MergeRow erases deleted rows from the store's list.
  const std::vector<TRecordPtr> rows = Store()->Rows;
  for (const TRecordPtr& row : rows) MergeRow(row);
  Resync(here);
}

int TClientDataSet::ApplyUpdates(int MaxErrors) {
  CheckBrowseMode();
  // Cleared before the early return, so it always describes the last call.
  FAppliedInserts.clear();
  if (ChangeCount() == 0) return 0;
  if (FProvider == nullptr) DatabaseError("Missing data provider or data packet", this);

  auto columns = std::make_shared<std::vector<TDeltaColumn>>();
  for (size_t i = 0; i < FieldCount(); ++i) {
    const TField& f = Fields(i);
    // Only data fields that have a definition are sent, under their definition number; calculated
    // and lookup fields are left out.
    if (f.FieldKind() == fkData && f.FieldNo() >= 0 && f.FieldNo() < FieldDefs().Count())
      columns->push_back({f.FieldName(), f.DataType(), f.FieldNo(), f.ProviderFlags()});
  }
  std::vector<TRecordPtr> changed;
  for (const TRecordPtr& row : Store()->Rows)
    if (row->Status != usUnmodified) changed.push_back(row);
  // The provider gets the changes in the order they were first made; for example, a row modified
  // with order 3 goes before a row inserted with order 5, even when later in the store. A second
  // edit keeps the first order.
  std::stable_sort(changed.begin(), changed.end(),
                   [](const TRecordPtr& a, const TRecordPtr& b) { return a->ChangeOrder < b->ChangeOrder; });
  std::vector<TDeltaRow> delta(changed.size());
  for (size_t i = 0; i < changed.size(); ++i) {
    delta[i].Record = changed[i];
    // Every delta row shares the one column list.
    delta[i].Columns = columns;
    delta[i].Kind = changed[i]->Status == usInserted ? ukInsert : changed[i]->Status == usDeleted ? ukDelete : ukModify;
  }

  // A lost connection passes from here with every change still pending.
  const TResolveResult result = FProvider->Resolve(delta, MaxErrors);

  const TBookmark here = GetBookmark();
  std::vector<bool> failed(delta.size(), false);
  size_t attempted = delta.size();
  for (const TResolveError& e : result.Errors) failed[e.Row] = true;
  // With more errors than MaxErrors allowed, rows after the last error count as not attempted and
  // stay pending; for example, 5 changes, MaxErrors 0 and an error on row 1 give attempted 2: row
  // 0 is merged, row 1 failed, rows 2 to 4 stay pending.
  if (MaxErrors >= 0 && static_cast<int>(result.Errors.size()) > MaxErrors) attempted = result.Errors.back().Row + 1;
  // A rolled-back transaction merges nothing, so every change stays pending.
  if (!result.RolledBack) {
    for (size_t i = 0; i < attempted; ++i) {
      if (failed[i]) continue;
      TRecordData& row = *delta[i].Record;
      // Values the provider reports for a written row, such as keys given by the database, are
      // copied into the row before the merge; the row is widened when a column lies beyond it.
      for (const auto& [no, value] : delta[i].AppliedValues()) {
        if (no < 0) continue;
        if (row.Values.size() <= static_cast<size_t>(no)) row.Values.resize(static_cast<size_t>(no) + 1);
        row.Values[static_cast<size_t>(no)] = value;
      }
      // The record is kept so the caller can reach each written insert as a bookmark.
      if (delta[i].Kind == ukInsert) FAppliedInserts.push_back(delta[i].Record);
      MergeRow(delta[i].Record);
    }
  }
  for (const TResolveError& e : result.Errors) {
    TReconcileAction action = raSkip;
    // The action starts as raSkip, so without a handler every failed row stays pending; raCancel
    // reverts it.
    if (OnReconcileError) OnReconcileError(this, EDatabaseError(e.Message), delta[e.Row].Kind, action);
    if (action == raCancel) Revert(delta[e.Row].Record);
  }
  // Goes back to the saved row when it is still visible; a merged deletion is gone, and SyncView
  // then picks a nearby position.
  Resync(here);
  return static_cast<int>(result.Errors.size());
}

// ---- indexes ----

std::vector<TClientDataSet::TKeyPart> TClientDataSet::KeyOf(const String& AFields, TIndexOptions AOptions) const {
  // Unknown field names are skipped silently, so the key may be shorter than the list or empty;
  // the options apply to every part, so "Hotel;Name" with ixDescending sorts both parts
  // descending.
  std::vector<TKeyPart> key;
  for (const String& name : SplitFieldNames(AFields)) {
    const TField* f = FindField(name);
    if (f != nullptr) key.push_back({f, (AOptions & ixCaseInsensitive) != 0, (AOptions & ixDescending) != 0});
  }
  return key;
}

int TClientDataSet::CompareKeys(const std::vector<TKeyPart>& AKey, const TRecordData& A, const TRecordData& B) const {
  for (const TKeyPart& part : AKey) {
    // The first part that differs decides, and a descending part flips the sign.
    int c = CompareDbxValues(RowValue(A, *part.Field), RowValue(B, *part.Field), part.CaseInsensitive);
    if (part.Descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

void TClientDataSet::SortView(std::vector<TRecordPtr>& AView) const {
  std::vector<TKeyPart> key;
  // A named index wins over IndexFieldNames; the loop does not stop, so the last definition of
  // that name is used, and an unknown name gives an empty key and keeps store order.
  if (!FIndexName.empty()) {
    for (const TIndexDef& index : FIndexes)
      if (SameText(index.Name, FIndexName)) key = KeyOf(index.Fields, index.Options);
  } else if (!FIndexFieldNames.empty()) {
    key = KeyOf(FIndexFieldNames, 0);
  }
  if (key.empty()) return;
  // A stable sort keeps store order among equal keys.
  std::stable_sort(AView.begin(), AView.end(),
                   [&](const TRecordPtr& a, const TRecordPtr& b) { return CompareKeys(key, *a, *b) < 0; });
}

void TClientDataSet::CheckUnique(const TIndexDef& AIndex, const TRecordData* ACandidate,
                                 const TRecordData* AReplacing) const {
  // Deleted rows and the row being replaced are left out, so an edit may keep its own key.
  const std::vector<TKeyPart> key = KeyOf(AIndex.Fields, AIndex.Options);
  std::vector<const TRecordData*> rows;
  for (const TRecordPtr& row : Store()->Rows)
    if (row->Status != usDeleted && row.get() != AReplacing) rows.push_back(row.get());
  // A candidate is compared with each row in turn.
  if (ACandidate != nullptr) {
    for (const TRecordData* row : rows)
      if (CompareKeys(key, *ACandidate, *row) == 0) DatabaseError("Key violation.", this);
    return;
  }
  // Without a candidate the rows are sorted and neighbours compared, since equal keys end up side
  // by side; "anna" and "Anna" meet this way under a case-insensitive index.
  std::sort(rows.begin(), rows.end(),
            [&](const TRecordData* a, const TRecordData* b) { return CompareKeys(key, *a, *b) < 0; });
  for (size_t i = 1; i < rows.size(); ++i)
    if (CompareKeys(key, *rows[i - 1], *rows[i]) == 0) DatabaseError("Key violation.", this);
}

// Every unique index is checked; indexes without ixUnique are ignored here.
void TClientDataSet::CheckPost(const TRecordData& ARow, const TRecordData* AReplacing) {
  for (const TIndexDef& index : FIndexes)
    if ((index.Options & ixUnique) != 0) CheckUnique(index, &ARow, AReplacing);
}

void TClientDataSet::AddIndex(const String& AName, const String& AFields, TIndexOptions AOptions) {
  for (const TIndexDef& index : FIndexes)
    if (SameText(index.Name, AName)) DatabaseError("Duplicate index name '" + AName + "'", this);
  TIndexDef index{AName, AFields, AOptions};
  if (Active()) {
    // FieldByName throws for an unknown field only when open; a closed dataset takes any names,
    // and KeyOf later skips unknown ones.
    for (const String& name : SplitFieldNames(AFields)) FieldByName(name);
    // Checked before the push, so an index that fails is not added.
    if ((AOptions & ixUnique) != 0) CheckUnique(index, nullptr, nullptr);
  }
  FIndexes.push_back(index);
}

void TClientDataSet::DeleteIndex(const String& AName) {
  const auto it = std::find_if(FIndexes.begin(), FIndexes.end(),
                               [&](const TIndexDef& index) { return SameText(index.Name, AName); });
  if (it == FIndexes.end()) DatabaseError("Index '" + AName + "' not found", this);
  FIndexes.erase(it);
  // Deleting the active index goes back to store order.
  if (SameText(FIndexName, AName)) SetIndexName("");
}

void TClientDataSet::SetIndexFieldNames(const String& AValue) {
  if (Active()) {
    // A pending edit is posted or cancelled, and the names are checked before anything is stored,
    // so a bad value leaves the old order in place.
    CheckBrowseMode();
    for (const String& name : SplitFieldNames(AValue)) FieldByName(name);
  }
  FIndexFieldNames = AValue;
  FIndexName.clear();
  // The cursor keeps its row, now at that row's position in the new order.
  if (Active()) Resync(GetBookmark());
}

void TClientDataSet::SetIndexName(const String& AValue) {
  // An empty name is always accepted and means store order.
  if (!AValue.empty() && std::none_of(FIndexes.begin(), FIndexes.end(),
                                      [&](const TIndexDef& index) { return SameText(index.Name, AValue); }))
    DatabaseError("Index '" + AValue + "' not found", this);
  if (Active()) CheckBrowseMode();
  FIndexName = AValue;
  FIndexFieldNames.clear();
  if (Active()) Resync(GetBookmark());
}

// ---- clones ----

void TClientDataSet::CloneCursor(TClientDataSet* ASource, bool AReset, bool AKeepSettings) {
  if (ASource == nullptr || !ASource->Active()) DatabaseError("Cannot perform this operation on a closed dataset", this);
  // Closed first; Open then runs InternalOpen, which takes FCloneStore.
  Close();
  // The source's definitions give the default fields the same numbers as the columns of the shared
  // rows.
  FieldDefs() = ASource->FieldDefs();
  FIndexes = ASource->FIndexes;
  ReadOnly = ASource->ReadOnly;
  if (AReset) {
    // The dataset is closed here, so these setters only store values; the filter is compiled on
    // Open.
    SetFiltered(false);
    SetFilter("");
    FIndexName.clear();
    FIndexFieldNames.clear();
  } else if (!AKeepSettings) {
    SetFilter(ASource->Filter());
    SetFilterOptions(ASource->FilterOptions());
    SetFiltered(ASource->Filtered());
    FIndexName = ASource->FIndexName;
    FIndexFieldNames = ASource->FIndexFieldNames;
  }
  FCloneStore = ASource->Store();
  Open();
}

}  // namespace mirvano
