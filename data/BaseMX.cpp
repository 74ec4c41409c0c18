/*
 * Supplies the model base's shared parts. The modified test posts rows that are still open and
 * counts pending changes. The validation list is made on demand and forgotten when it is freed
 * elsewhere. Reload wraps DoReloadData in the two refresh events.
 */
#include "data/BaseMX.h"

#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {

// A dataset's pending changes, a row being edited or inserted posted first.
bool HasPendingChanges(TClientDataSet* ADataSet) {
  if (ADataSet == nullptr || !ADataSet->Active()) return false;
  // Posting first puts an edited or inserted row into the change log, so that row counts.
  if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert) ADataSet->Post();
  return ADataSet->ChangeCount() > 0;
}

}  // namespace

TBaseMX::TBaseMX(TComponent* AOwner) : TComponent(AOwner) {}

TBaseMX::~TBaseMX() {
  // The owned list goes with the owned components; forget it first.
  FValidateDataSet = nullptr;
}

TClientDataSet* TBaseMX::GetMasterDataset() { AbstractError(); }

void TBaseMX::UpdateRecordHook(TObject*, TDataSet*, TDataSet*, TUpdateKind, bool& Applied) { Applied = false; }

// The || stops at the master: when the master has changes, the detail is neither posted nor
// counted.
bool TBaseMX::GetModified() { return HasPendingChanges(GetMasterDataset()) || HasPendingChanges(GetDetailDataset()); }

bool TBaseMX::ApplyData() { AbstractError(); }

void TBaseMX::DiscardData() { AbstractError(); }

TValidateDataSet* TBaseMX::ValidateDataSet() {
  if (FValidateDataSet == nullptr) FValidateDataSet = new TValidateDataSet(this);
  return FValidateDataSet;
}

void TBaseMX::SetApplyMode(TApplyMode Value) {
  if (Value != FApplyMode && ApplyData()) FApplyMode = Value;
}

bool TBaseMX::ReloadData() {
  if (BeforeRefreshData) BeforeRefreshData(this);
  const bool result = DoReloadData();
  if (AfterRefreshData) AfterRefreshData(this);
  return result;
}

void TBaseMX::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  // Clearing the pointer lets the next ValidateDataSet call make a new list after an outside
  // delete.
  if (AOperation == opRemove && AComponent == FValidateDataSet) FValidateDataSet = nullptr;
}

}  // namespace mirvano
