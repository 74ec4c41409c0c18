/*
 * Implements one user's access rights over the client dataset of TBasePersonelAccessFX.
 * LoadAccessForUser opens the client for one user and records that user in FUserIDNumber.
 * HasAccess then looks up a single row by user, area and function number in the open client, and
 * raises while the client is closed. A file-scope pointer holds the shared instance, which Shared
 * makes on demand and the unit controller's Finalization deletes; the module and area maps and the
 * names are forwarded to the free functions of PersonelAccessKL.
 */
#include "entities/PersonelAccessFX.h"

#include "data/MirvanoFX.h"

namespace mirvano {

namespace {
// The shared instance: null until Shared makes it, and null again after Finalization.
TPersonelAccessFX* gShared = nullptr;
}  // namespace

TPersonelAccessFX::TPersonelAccessFX(TComponent* AOwner, TXState* AState) : TBasePersonelAccessFX(AOwner, AState) {
  NameAfterClass();
  // -1 stands for no loaded user; UserIDNumber reports it and the HasAccess error message shows
  // it.
  FUserIDNumber = -1;
}

void TPersonelAccessFX::LoadAccessForUser(int AUserIDNumber) {
  TBasicClient* client = Client();
  // Same user with the client open: only rewind, so rows added to the table since the last open
  // are not seen until another user is loaded.
  if (AUserIDNumber == FUserIDNumber && client->Active()) {
    client->First();
    return;
  }
  // Closed before the user parameter changes, so the next Open runs the select for the new user.
  if (client->Active()) client->Close();
  Properties()->SetUserIdNumber(AUserIDNumber);
  client->Open();
  // Recorded only after Open returns, so a failing Open does not record the new user.
  FUserIDNumber = AUserIDNumber;
}

TAccessLevel TPersonelAccessFX::HasAccess(int AAreaFunctionNumber, TProgramPart AAreaNumber) {
  TBasicClient* client = Client();
  if (!client->Active())
    throw EMirvanoException(ClassName(), "HasAccess",
                            "No Access data is loaded for UserIDNumber; " + IntToStr(FUserIDNumber) +
                                "!\r\nDataset is closed!");
  const TPersonelAccessDef* def = MirvanoDef->PersonelAccess();
  // Lookup on the composite key user;area;function with field names from the dictionary
  // definition; e.g. user 7, ppMarketing, function 0 answers alReadOnly in the tests.
  const Variant level = client->Lookup(
      def->UserIdNumber() + ";" + def->AreaNumber() + ";" + def->AreaFunctionNumber(),
      std::vector<Variant>{Variant(FUserIDNumber), Variant(static_cast<int>(AAreaNumber)), Variant(AAreaFunctionNumber)},
      def->Access());
  // Both a missing row and a null Access field come back as a null Variant, and both mean
  // read-write.
  if (level.IsNull()) return alReadWrite;
  return static_cast<TAccessLevel>(level.AsInteger());
}

TAccessLevel TPersonelAccessFX::HasAccess(int AAreaFunctionNumber, TSelectorAreaFunctions AAreaNumber) {
  // The module is turned into its program area first, so afExecNightAudit is looked up under
  // ppNightAudit, not under ppSelector.
  return HasAccess(AAreaFunctionNumber, SelectorAreaToProgramPart(AAreaNumber));
}

void TPersonelAccessFX::SelectMaxAreaFunctionNumber(int AAreaNumber, int AUserID) {
  // Only builds the statement: the select with the table hint plus two AND conditions, which
  // becomes "WHERE AreaNumber=...\r\nAND UserIDNumber=..." when the SQL is created.
  SelectSQL().SetText("/*" + ClassName() +
                      ".SelectMaxAreaFunctionNumber*/SELECT Max(AreaFunctionNumber) AS MaxAreaNumber FROM PersonelAccess" +
                      GetTableHintSQL());
  WhereSQL().Clear();
  WhereSQL().Add("AND AreaNumber=" + IntToStr(AAreaNumber));
  WhereSQL().Add("AND UserIDNumber=" + IntToStr(AUserID));
}

String TPersonelAccessFX::GetAreaFunctionName(int AAreaFunctionNumber, TProgramPart AAreaNumber) {
  return AreaFunctionName(AAreaFunctionNumber, AAreaNumber);
}

TPersonelAccessFX* TPersonelAccessFX::Shared() {
  // Made without owner on the default state; of the shown code only Finalization deletes it.
  if (gShared == nullptr) gShared = new TPersonelAccessFX(nullptr);
  return gShared;
}

bool TPersonelAccessFX::HasShared() { return gShared != nullptr; }

TProgramPart TPersonelAccessFX::SelectorAreaToProgramPart(TSelectorAreaFunctions AArea) {
  return mirvano::SelectorAreaToProgramPart(AArea);
}

TSelectorAreaFunctions TPersonelAccessFX::ProgramPartToSelectorArea(TProgramPart AArea) {
  return mirvano::ProgramPartToSelectorArea(AArea);
}

TAccessLevel TPersonelAccessFX::CheckAccessCustomerForm(TChosenType aGuestType) {
  // Reads the shared instance, so the answer is the logged-in user's, and it raises when no rights
  // are loaded there.
  return Shared()->HasAccess(CustomerFormFunctionNumber(aGuestType), ppMarketing);
}

namespace PersonelAccessFX {

void TUnitController::Initialization() { gShared = nullptr; }

void TUnitController::Finalization() {
  // The pointer is cleared before the delete, so HasShared is false from then on and a later
  // Shared makes a new instance.
  TPersonelAccessFX* shared = gShared;
  gShared = nullptr;
  delete shared;
}

}  // namespace PersonelAccessFX

}  // namespace mirvano
