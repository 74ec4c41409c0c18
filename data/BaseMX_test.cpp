#include "data/BaseMX.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/ScriptedStates_testutil.h"

namespace mirvano {
namespace {

// A bare model: supplies none of the abstract operations.
class TBareModel : public TBaseMX {
 public:
  using TBaseMX::TBaseMX;
  MIRVANO_CLASS_NAME(TBareModel)
};

// A model over two client datasets that records what the base calls.
class TTestModel : public TBaseMX {
 public:
  explicit TTestModel(TComponent* AOwner) : TBaseMX(AOwner) {
    Calls.push_back("Create");
    for (TClientDataSet* ds : {&Master, &Detail}) {
      ds->FieldDefs().Add("Id", ftInteger);
      ds->CreateDataSet();
    }
  }
  MIRVANO_CLASS_NAME(TTestModel)

  TClientDataSet* GetMasterDataset() override { return &Master; }
  TClientDataSet* GetDetailDataset() override { return &Detail; }
  void SetState(TXState* Value) override {
    Calls.push_back("SetState");
    TBaseMX::SetState(Value);
  }
  bool ApplyData() override {
    Calls.push_back("ApplyData");
    return ApplyAnswer;
  }
  void DiscardData() override {}
  bool DoReloadData() override {
    Calls.push_back("DoReloadData");
    if (ReloadFails) throw Exception("reload failed");
    return true;
  }

  TClientDataSet Master, Detail;
  std::vector<String> Calls;
  bool ApplyAnswer = false;
  bool ReloadFails = false;
};

using BaseMXTest = testing::TScriptedStatesTest;

TEST_F(BaseMXTest, NewModelOnAState) {
  TComponent owner;
  TTestModel* model = TBaseMX::Create<TTestModel>(&owner, Writable.get());
  EXPECT_EQ(model->Owner(), &owner);
  EXPECT_EQ(model->State(), Writable.get());
  EXPECT_EQ(model->Calls, (std::vector<String>{"Create", "SetState"}));
  EXPECT_EQ(model->ApplyMode(), amInsert);
  EXPECT_FALSE(model->HandleInvalidData());
  EXPECT_EQ(DefaultRequests, 0);

  // The validation list: none until first read, then one open, empty list
  // owned by the model.
  EXPECT_EQ(model->ComponentCount(), 0);
  TValidateDataSet* list = model->ValidateDataSet();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(model->ValidateDataSet(), list);
  EXPECT_EQ(list->Owner(), model);
  EXPECT_TRUE(list->Active());
  EXPECT_EQ(list->RecordCount(), 0);
  EXPECT_EQ(model->ComponentCount(), 1);
  // A list freed by someone else is made again on the next read.
  delete list;
  EXPECT_NE(model->ValidateDataSet(), nullptr);
  EXPECT_EQ(model->ComponentCount(), 1);
}

TEST_F(BaseMXTest, BaseOperations) {
  TBareModel model(nullptr);
  EXPECT_EQ(model.State(), nullptr);
  model.SetState(ReadOnly.get());
  EXPECT_EQ(model.State(), ReadOnly.get());
  EXPECT_EQ(model.DetailDataset(), nullptr);
  EXPECT_FALSE(model.ReloadData());
  EXPECT_TRUE(model.ValidateData());
  bool applied = true;
  model.UpdateRecordHook(&model, nullptr, nullptr, ukModify, applied);
  EXPECT_FALSE(applied);
  // The abstract operations.
  EXPECT_THROW(model.MasterDataset(), EAbstractError);
  EXPECT_THROW(model.Modified(), EAbstractError);
  EXPECT_THROW(model.ApplyData(), EAbstractError);
  EXPECT_THROW(model.DiscardData(), EAbstractError);
  // Switching the mode applies first: here that fails, and the mode stays.
  EXPECT_THROW(model.SetApplyMode(amDelete), EAbstractError);
  EXPECT_EQ(model.ApplyMode(), amInsert);
}

TEST(BaseMX, ApplyModeChangesOnlyAfterASuccessfulApply) {
  TTestModel model(nullptr);
  model.Calls.clear();
  model.SetApplyMode(amDelete);
  EXPECT_EQ(model.ApplyMode(), amInsert);
  model.ApplyAnswer = true;
  model.SetApplyMode(amDelete);
  EXPECT_EQ(model.ApplyMode(), amDelete);
  model.SetApplyMode(amDelete);  // the current mode: nothing applied
  EXPECT_EQ(model.Calls, (std::vector<String>{"ApplyData", "ApplyData"}));
}

TEST(BaseMX, ModifiedPostsTheRowBeingEditedAndLooksAtBothDatasets) {
  TTestModel model(nullptr);
  EXPECT_FALSE(model.Modified());
  // A row being inserted in the master is posted and counts.
  model.Master.Append();
  model.Master.FieldByName("Id").SetAsInteger(1);
  EXPECT_TRUE(model.Modified());
  EXPECT_EQ(model.Master.State(), dsBrowse);
  EXPECT_EQ(model.Master.ChangeCount(), 1);
  // The detail is not looked at once the master answers.
  model.Detail.Append();
  model.Detail.FieldByName("Id").SetAsInteger(2);
  EXPECT_TRUE(model.Modified());
  EXPECT_EQ(model.Detail.State(), dsInsert);
  // A master without changes: the detail decides.
  model.Master.MergeChangeLog();
  EXPECT_TRUE(model.Modified());
  EXPECT_EQ(model.Detail.State(), dsBrowse);
  model.Detail.MergeChangeLog();
  EXPECT_FALSE(model.Modified());
  // Closed datasets have no changes, whatever they held.
  model.Detail.Edit();
  model.Detail.FieldByName("Id").SetAsInteger(3);
  model.Detail.Post();
  model.Master.Close();
  model.Detail.Close();
  EXPECT_FALSE(model.Modified());
}

TEST(BaseMX, ReloadFiresItsEventsAroundTheReload) {
  TTestModel model(nullptr);
  model.Calls.clear();
  model.BeforeRefreshData = [&](TObject* sender) {
    EXPECT_EQ(sender, &model);
    model.Calls.push_back("Before");
  };
  model.AfterRefreshData = [&](TObject* sender) {
    EXPECT_EQ(sender, &model);
    model.Calls.push_back("After");
  };
  EXPECT_TRUE(model.ReloadData());
  EXPECT_EQ(model.Calls, (std::vector<String>{"Before", "DoReloadData", "After"}));
  model.Calls.clear();
  model.ReloadFails = true;
  EXPECT_THROW(model.ReloadData(), Exception);
  EXPECT_EQ(model.Calls, (std::vector<String>{"Before", "DoReloadData"}));
}

}  // namespace
}  // namespace mirvano
