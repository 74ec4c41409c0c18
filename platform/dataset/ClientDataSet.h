// The client dataset: rows held in memory, edited with a change log and
// written back through a provider.
//
// Every row keeps its pending change (inserted, modified with its original
// values, or deleted) until ApplyUpdates writes it or the change is undone.
// Indexes order the rows (IndexFieldNames for an ad-hoc ascending order, or
// a named index made by AddIndex); a unique index refuses a row whose key
// another row holds. A clone cursor shares the rows of its source and has
// its own cursor, filter and index.
#pragma once

#include <functional>
#include <vector>

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Provider.h"

namespace mirvano {

enum TIndexOption : unsigned { ixUnique = 1, ixCaseInsensitive = 2, ixDescending = 4 };
using TIndexOptions = unsigned;

struct TIndexDef {
  String Name;
  String Fields;  // ";"-separated
  TIndexOptions Options = 0;
};

// What happens to a row that the database refused: skip keeps the change
// pending, cancel undoes it (the row shows its original values again).
enum TReconcileAction : unsigned char { raSkip, raCancel };

class TClientDataSet : public TDataSet {
 public:
  explicit TClientDataSet(TComponent* AOwner = nullptr);
  ~TClientDataSet() override;
  MIRVANO_CLASS_NAME(TClientDataSet)

  bool CanModify() const override { return !ReadOnly; }
  bool ReadOnly = false;

  // ---- data ----
  // The provider that feeds the dataset on open and resolves its changes.
  TDataSetProvider* Provider() const { return FProvider; }
  void SetProvider(TDataSetProvider* AProvider);
  String ProviderName;
  // Opens an empty dataset with the columns of FieldDefs (or, without
  // definitions, of the persistent data fields).
  void CreateDataSet();
  // Removes every row without logging a change.
  void EmptyDataSet();

  // ---- change log ----
  // The rows with a pending change.
  int ChangeCount() const;
  // Writes the pending changes through the provider (a row being edited is
  // posted first) and answers the number of rows that failed. Without
  // failures the changes are merged; with failures inside the provider's own
  // transaction nothing is written and every change stays pending, and each
  // failing row is reconciled (OnReconcileError; skip by default). A lost
  // connection fails with every change still pending.
  virtual int ApplyUpdates(int MaxErrors);
  std::function<void(TClientDataSet* DataSet, const Exception& E, TUpdateKind UpdateKind, TReconcileAction& Action)>
      OnReconcileError;
  // Undoes the current row's pending change.
  void RevertRecord();
  // Drops the change log: every row keeps its values as they are now.
  void MergeChangeLog();
  // The rows that the last ApplyUpdates wrote as inserts (to find the keys
  // the database gave them).
  const std::vector<TBookmark>& AppliedInserts() const { return FAppliedInserts; }

  // ---- indexes ----
  const String& IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const String& AValue);
  const String& IndexName() const { return FIndexName; }
  // Fails with "Index 'X' not found" for an unknown name.
  void SetIndexName(const String& AValue);
  // Fails for a name in use ("Duplicate index name 'X'") and, when unique,
  // for rows that already share a key ("Key violation.").
  void AddIndex(const String& AName, const String& AFields, TIndexOptions AOptions = 0);
  void DeleteIndex(const String& AName);
  const std::vector<TIndexDef>& IndexDefs() const { return FIndexes; }

  // ---- clones ----
  // Shares ASource's rows (ASource must be open). With AReset the clone has
  // no filter and no index; otherwise, unless AKeepSettings, it takes
  // ASource's filter and index.
  void CloneCursor(TClientDataSet* ASource, bool AReset, bool AKeepSettings = false);

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalRefresh() override;
  void CheckPost(const TRecordData& ARow, const TRecordData* AReplacing) override;
  void SortView(std::vector<TRecordPtr>& AView) const override;
  bool ViewOrdered() const override { return !FIndexName.empty() || !FIndexFieldNames.empty(); }
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  struct TKeyPart {
    const TField* Field;
    bool CaseInsensitive;
    bool Descending;
  };
  std::vector<TKeyPart> KeyOf(const String& AFields, TIndexOptions AOptions) const;
  int CompareKeys(const std::vector<TKeyPart>& AKey, const TRecordData& A, const TRecordData& B) const;
  void CheckUnique(const TIndexDef& AIndex, const TRecordData* ACandidate, const TRecordData* AReplacing) const;
  void Revert(const TRecordPtr& ARow);
  void MergeRow(const TRecordPtr& ARow);

  TDataSetProvider* FProvider = nullptr;
  std::vector<TIndexDef> FIndexes;
  String FIndexFieldNames;
  String FIndexName;
  bool FCreating = false;
  std::shared_ptr<TRecordStore> FCloneStore;
  std::vector<TBookmark> FAppliedInserts;
};

}  // namespace mirvano
