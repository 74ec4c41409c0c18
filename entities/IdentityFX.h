// The number series of the hotel database: the entity of table
// IdentityFields.
//
// The database keeps one row per series, hotel and department (bills and
// invoices in IdentityInvoice) and hands out the next number of a series
// through its stored procedure GetNextNumber; this module keeps no counter of
// its own. The entity draws numbers, creates missing series, lists the
// series and builds the batch that calls the procedure.
//
// The series' name is the entry of IdentityTableNames for its TIdentityType;
// -1 as hotel or department stands for all hotels or departments.
#pragma once

#include "entities/BaseIdentityFieldsFX.h"
#include "foundation/SystemTL.h"
#include "foundation/UnitController.h"
#include "platform/rtl/DateUtils.h"

namespace mirvano {

class TIdentityFX : public TBaseIdentityFieldsFX {
 public:
  // Bound to AState when given, otherwise to the default state; named after
  // its class. Makes NextSP, the procedure GetNextNumber owned by the query,
  // not prepared, on the same state.
  explicit TIdentityFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TIdentityFX)

  // The inherited binding, then the same state for NextSP.
  void SetState(TXState* Value) override;

  TExtStoredProc* NextSP() const { return FNextSP; }
  // The number of named parameters of the batch SelectNext built (3, 4, 5).
  int NextParamCount() const { return FNextParamCount; }

  // Makes the select part the batch that calls GetNextNumber and selects the
  // new number: named parameters TableName, Increase and AChangeDate, with
  // Domino also HotelCustomerNumber, with SepEcoDep also LoginPkDepartment
  // (-1 written in their place otherwise). Builds the statement now; the
  // caller sets the parameters and opens the query.
  void SelectNext(bool SepEcoDep, bool Domino);
  // The bill, invoice, cancellation, reservation and gift-certificate series
  // with their hotels; the set does not change the statement.
  void SelectIdentity(TIdentityTypeSet AIdentityTypeSet);

  // ---- class-level operations ----

  // NightAuditGetNextNumber on AState (null: the default state) with the
  // series, increase and hotel; the login department and the date are not
  // passed on.
  static int GetNext(TIdentityType AIdentityType, int AIncrease, int AHotelCustomerNumber, int ALoginPkDepartment,
                     TDateTime AChangeDate, TXState* AState);
  // Runs GetNextNumber through the process's one prepared procedure (made on
  // first use, bound to AState or the default state for each call; one
  // thread at a time) with the series name, the increase, the hotel and
  // today's date as "yyyymmdd"; answers its output Identity.
  static int NightAuditGetNextNumber(TXState* AState, TIdentityType TheTable, int Increase,
                                     int AHotelCustomerNumber);
  // Whether a row of the series for that hotel exists (default state).
  static bool IdentityExists(TIdentityType AIdentityType, int AHotelCustomerNumber);
  // Inserts the series row for the hotel and all departments with
  // AStartFrom as its current number, on AState or, when null, on a reserved
  // state of its own that it gives back whatever happens.
  static void CreateIdentity(TIdentityType AIdentityType, int AHotelCustomerNumber, int AStartFrom,
                             TXState* AState);
  // Creates the series with current number 1 when it is missing, then draws
  // the next number (increase 1) on AState. The creation runs on a state of
  // its own in one transaction whose check holds an update lock on
  // IdentityFields until the insert commits, so two callers never create the
  // series twice; the new row stays even when drawing then fails.
  static int GetNextAutoCreate(TIdentityType AIdentityType, int AHotelCustomerNumber, TXState* AState);
  // The departments with a bill-number series of their own, in row order,
  // joined with ","; empty on a central of type cotMPMS or while the setting
  // hsSeparateEconomyByStaffDep is off. The rows are read once per process.
  // The identity type does not change the result.
  static String SeriesCSV(TIdentityType AIdentityType);

 private:
  TExtStoredProc* FNextSP = nullptr;  // owned through the component tree
  int FNextParamCount = 0;
};

namespace IdentityFX {
class TUnitController {
 public:
  static constexpr TUnitControllerTags Tags = ControllerTags(0, 0);
  // No series query and no number procedure yet.
  static void Initialization();
  // Frees the series query and the number procedure.
  static void Finalization();
};
}  // namespace IdentityFX

}  // namespace mirvano
