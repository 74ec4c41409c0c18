// The model base: the abstract base of the model classes that hold the
// client datasets of one editing task (a master dataset and optionally a
// detail dataset), validate their rows, apply or discard the pending changes
// and reload them.
//
// TBaseMX fixes the model's contract as virtual operations and supplies the
// common parts: the connection state the model works on (never freed by the
// model), the list of validation errors (created on first use and owned by
// the model), the invalid-data handler, the apply mode, the modified test
// over both datasets and the reload sequence with its two events.
#pragma once

#include <type_traits>

#include "data/BaseX.h"
#include "platform/components/Components.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rtl/Classes.h"

namespace mirvano {

enum TApplyMode : unsigned char { amInsert, amDelete };

class TBaseMX : public TComponent {
 public:
  // ApplyMode amInsert, no validation list, no invalid-data handler, no state.
  explicit TBaseMX(TComponent* AOwner = nullptr);
  ~TBaseMX() override;
  MIRVANO_CLASS_NAME(TBaseMX)

  // The way every model is made on a given state: the one-argument
  // constructor of T, then T's SetState(AState). A failing SetState frees
  // the new model again.
  template <class T>
  static T* Create(TComponent* AOwner, TXState* AState) {
    static_assert(std::is_base_of_v<TBaseMX, T>, "T must be a model");
    T* model = new T(AOwner);
    try {
      model->SetState(AState);
    } catch (...) {
      delete model;
      throw;
    }
    return model;
  }

  // ---- the contract, in its slot order ----
  // The master dataset; a class that does not supply it fails with the
  // abstract-method error.
  virtual TClientDataSet* GetMasterDataset();
  // The detail dataset; none here.
  virtual TClientDataSet* GetDetailDataset() { return nullptr; }
  // The arguments of the provider's before-update-record event; sets
  // Applied to False and nothing else.
  virtual void UpdateRecordHook(TObject* Sender, TDataSet* SourceDS, TDataSet* DeltaDS, TUpdateKind UpdateKind,
                                bool& Applied);
  virtual void SetState(TXState* Value) { FState = Value; }
  // True when the master dataset, or else the detail dataset, has pending
  // changes; a row being edited or inserted is posted first. A dataset that
  // is none or closed has none.
  virtual bool GetModified();
  // Reloads the data; answers False here.
  virtual bool DoReloadData() { return false; }
  // Checks one row; does nothing here.
  virtual void ValidateRowData(TDataSet* DataSet) { (void)DataSet; }
  // Checks all rows; answers True here.
  virtual bool ValidateData() { return true; }
  // Writes the pending changes; abstract-method error when not supplied.
  virtual bool ApplyData();
  // Drops the pending changes; abstract-method error when not supplied.
  virtual void DiscardData();

  // ---- properties ----
  TXState* State() const { return FState; }
  TClientDataSet* MasterDataset() { return GetMasterDataset(); }
  TClientDataSet* DetailDataset() { return GetDetailDataset(); }
  bool Modified() { return GetModified(); }
  // The list of validation errors: created (open, empty, owned by the
  // model) on first use; later calls answer the same list.
  TValidateDataSet* ValidateDataSet();
  const THandleInvalidData& HandleInvalidData() const { return FHandleInvalidData; }
  void SetHandleInvalidData(THandleInvalidData Value) { FHandleInvalidData = std::move(Value); }
  TApplyMode ApplyMode() const { return FApplyMode; }
  // A new mode is taken only when ApplyData answers True; writing the
  // current mode does nothing.
  void SetApplyMode(TApplyMode Value);
  TNotifyEvent AfterRefreshData;
  TNotifyEvent BeforeRefreshData;

  // BeforeRefreshData, DoReloadData, AfterRefreshData (not reached when
  // DoReloadData fails); answers DoReloadData's result.
  bool ReloadData();

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TXState* FState = nullptr;
  TValidateDataSet* FValidateDataSet = nullptr;
  THandleInvalidData FHandleInvalidData;
  TApplyMode FApplyMode = amInsert;
};

}  // namespace mirvano
