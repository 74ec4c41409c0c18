// The dataset provider: feeds a client dataset from a source dataset and
// writes the client's changes back through the source's connection.
//
// Fetching opens the source when it is closed, takes its columns, rows and
// provider flags, and closes it again when it opened it. Resolving runs one
// statement a change, in the order the changes were made, always with
// parameters (new values as ":col", old values as ":OLD_col"):
//   INSERT INTO T (a,b) VALUES (:a,:b)
//   UPDATE T SET a=:a WHERE k=:OLD_k
//   DELETE FROM T WHERE k=:OLD_k
// A Null old value is matched with "k IS NULL". A change that fails or
// affects no row is a row error. When no transaction is open the provider
// runs the changes in one of its own and commits it only when no row
// failed; inside the caller's transaction it never ends that transaction. A
// lost connection is not a row error: it ends the resolve with the failure.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/components/Components.h"
#include "platform/dataset/DataSet.h"

namespace mirvano {

enum TUpdateKind : unsigned char { ukModify, ukInsert, ukDelete };
// Which columns find the row of an update or delete: those flagged
// in-where, the key and the changed ones, or the key only.
enum TUpdateMode : unsigned char { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum TProviderOption : unsigned {
  poFetchDetailsOnDemand = 1,
  poReadOnly = 2,
  poAutoRefresh = 4,
  poPropogateChanges = 8,
  poRetainServerOrder = 16
};
using TProviderOptions = unsigned;

// A column of the rows being resolved.
struct TDeltaColumn {
  String Name;
  TFieldType DataType = ftUnknown;
  int FieldNo = -1;
  TProviderFlags Flags{pfInUpdate, pfInWhere};
};

// One pending change as the provider resolves it.
class TDeltaRow {
 public:
  TUpdateKind Kind = ukModify;
  TRecordPtr Record;
  std::shared_ptr<const std::vector<TDeltaColumn>> Columns;

  TDbxValue NewData(size_t AColumn) const;
  TDbxValue OldData(size_t AColumn) const;
  Variant NewValue(const String& AName) const { return DbxValueToVariant(NewData(ColumnIndex(AName))); }
  Variant OldValue(const String& AName) const { return DbxValueToVariant(OldData(ColumnIndex(AName))); }
  // A value the database gave the row (an identity): the row takes it when
  // the changes are merged, and it does not become a change.
  void SetAppliedValue(const String& AName, const Variant& AValue);
  const std::vector<std::pair<int, TDbxValue>>& AppliedValues() const { return FApplied; }

 private:
  size_t ColumnIndex(const String& AName) const;
  std::vector<std::pair<int, TDbxValue>> FApplied;  // by FieldNo
};

// A change that the database refused.
struct TResolveError {
  size_t Row;  // position in the delta
  String Message;
};

struct TResolveResult {
  std::vector<TResolveError> Errors;
  // Whether the rows that were written have been rolled back (the provider's
  // own transaction with row errors); otherwise they stay written.
  bool RolledBack = false;
};

class TDataSetProvider : public TComponent {
 public:
  explicit TDataSetProvider(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TDataSetProvider() override;
  MIRVANO_CLASS_NAME(TDataSetProvider)

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* ADataSet);

  TProviderOptions Options = 0;
  TUpdateMode UpdateMode = upWhereAll;
  bool ReadOnly() const { return (Options & poReadOnly) != 0; }
  void SetReadOnly(bool AValue) { Options = AValue ? (Options | poReadOnly) : (Options & ~poReadOnly); }

  // The table that changes are written to; without it resolving fails.
  std::function<void(TDataSetProvider* Sender, TDataSet* DataSet, String& TableName)> OnGetTableName;
  // After each change that was written (still inside the transaction).
  std::function<void(TDataSetProvider* Sender, TDeltaRow& Row)> AfterUpdateRecord;

  // The source's columns and all its rows, as unchanged rows of no store
  // yet; the provider keeps the columns' provider flags for resolving.
  void GetData(TFieldDefs& AFieldDefs, std::vector<TRecordPtr>& ARows);
  // Writes the changes; stops after more than AMaxErrors row errors (all
  // of them when AMaxErrors < 0). Fails when the provider is read-only or
  // the connection is lost (after rolling back its own transaction).
  TResolveResult Resolve(std::vector<TDeltaRow>& ADelta, int AMaxErrors);

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TProviderFlags FlagsOf(const TDeltaColumn& AColumn) const;

  TDataSet* FDataSet = nullptr;
  std::vector<std::pair<String, TProviderFlags>> FFetchedFlags;
};

}  // namespace mirvano
