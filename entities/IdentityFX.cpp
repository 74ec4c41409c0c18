#include "entities/IdentityFX.h"

#include <memory>
#include <mutex>

#include "data/MirvanoFX.h"
#include "entities/CentralOfficeSMX.h"
#include "entities/HotelSetupTX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/SystemKL.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace {

// All rows of IdentityFields, read once for SeriesCSV.
TIdentityFX* gSeriesIdentityQuery = nullptr;
// The procedure of NightAuditGetNextNumber, and the lock that lets one
// thread at a time bind, fill and run it.
TExtStoredProc* gNextNumberProc = nullptr;
std::mutex gNextNumberLock;

const char* const ProcedureName = "GetNextNumber";

String SeriesName(TIdentityType AIdentityType) { return IdentityTableNames[static_cast<int>(AIdentityType)]; }

}  // namespace

TIdentityFX::TIdentityFX(TComponent* AOwner, TXState* AState) : TBaseIdentityFieldsFX(AOwner, AState) {
  NameAfterClass();
  FNextSP = new TExtStoredProc(this, ProcedureName, State(), false);
}

void TIdentityFX::SetState(TXState* Value) {
  TBaseIdentityFieldsFX::SetState(Value);
  if (FNextSP != nullptr) FNextSP->SetState(Value);
}

void TIdentityFX::SelectNext(bool SepEcoDep, bool Domino) {
  FNextParamCount = SepEcoDep ? 5 : (Domino ? 4 : 3);
  TStringListFX& select = SelectSQL();
  select.BeginUpdate();
  try {
    select.Clear();
    select.Add("/*" + String(select.ClassName()) + ".GetNextNumber*/DECLARE @Identity INT");
    select.Add("EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT");
    switch (FNextParamCount) {
      case 3: select.Add(", -1, -1"); break;
      case 4: select.Add(", :HotelCustomerNumber, -1"); break;
      default:
        select.Add(", :HotelCustomerNumber");
        select.Add(", :LoginPkDepartment");
        break;
    }
    select.Add(", :AChangeDate");
    select.Add("SELECT @Identity");
  } catch (...) {
    select.EndUpdate();
    throw;
  }
  select.EndUpdate();
  GetMetadata = false;
  CreateSQL();
}

void TIdentityFX::SelectIdentity(TIdentityTypeSet /*AIdentityTypeSet*/) {
  TStringListFX& select = SelectSQL();
  // The five column lines of a table of series.
  auto addColumns = [&select](const String& ATable, bool AFirst) {
    select.Add((AFirst ? "/*TIdentityFX.SelectIdentity*/SELECT " : "SELECT ") + ATable + ".DBTableName,");
    select.Add("  " + ATable + ".IdentityField,");
    select.Add("  CASE WHEN " + ATable + ".HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,");
    select.Add("  Customer.HotelNumber,");
    select.Add("  " + ATable + ".HotelCustomerNumber");
  };
  auto addCustomerConditions = [&select] {
    select.Add("  AND Customer.CustomerTypeNumber = 7");
    select.Add("  AND ISNULL(Customer.HotelNumber, 0) >= 0");
  };
  select.BeginUpdate();
  try {
    select.Clear();
    addColumns("IdentityInvoice", true);
    select.Add("FROM IdentityInvoice  WITH (NOLOCK)");
    select.Add("INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityInvoice.HotelCustomerNumber");
    addCustomerConditions();
    select.Add("WHERE ((DBTableName = 'BILLIDENTITY') OR (DBTableName = 'INVOICEIDENTITY'))");
    select.Add("UNION");
    addColumns("IdentityFields", false);
    select.Add("FROM IdentityFields  WITH (NOLOCK)");
    select.Add("INNER JOIN Customer  WITH (NOLOCK) ON Customer.HotelNumber = IdentityFields.HotelCustomerNumber");
    addCustomerConditions();
    select.Add("WHERE ((DBTableName = 'CANCELLATIONIDENTITY') OR (DBTableName = 'RESERVATIONIDENTITY'))");
    select.Add("UNION");
    addColumns("IdentityFields", false);
    select.Add("FROM IdentityFields  WITH (NOLOCK)");
    select.Add("INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityFields.HotelCustomerNumber");
    addCustomerConditions();
    select.Add("WHERE DBTableName = 'GIFTCERTIFICATEIDENTITY'");
    select.Add("ORDER BY DBTableName, HotelCustomerNumber");
  } catch (...) {
    select.EndUpdate();
    throw;
  }
  select.EndUpdate();
}

// ---- class-level operations -------------------------------------------------------

int TIdentityFX::GetNext(TIdentityType AIdentityType, int AIncrease, int AHotelCustomerNumber,
                         int /*ALoginPkDepartment*/, TDateTime /*AChangeDate*/, TXState* AState) {
  return NightAuditGetNextNumber(AState, AIdentityType, AIncrease, AHotelCustomerNumber);
}

int TIdentityFX::NightAuditGetNextNumber(TXState* AState, TIdentityType TheTable, int Increase,
                                         int AHotelCustomerNumber) {
  std::lock_guard<std::mutex> guard(gNextNumberLock);
  TXState* state = AState != nullptr ? AState : TXState::GetDefaultState();
  if (gNextNumberProc == nullptr)
    gNextNumberProc = new TExtStoredProc(nullptr, ProcedureName, state, false);
  else if (gNextNumberProc->State() != state)
    gNextNumberProc->SetState(state);
  TExtStoredProc& proc = *gNextNumberProc;
  proc.ParamByName("@TableName").SetAsString(Trim(SeriesName(TheTable)));
  proc.ParamByName("@Increase").SetAsInteger(Increase);
  proc.ParamByName("@HotelCustomerNumber").SetAsInteger(AHotelCustomerNumber);
  proc.ParamByName("@AChangeDate").SetAsString(FormatDateTime(DateFormatYYYYMMDD, Date()));
  proc.ExecProc();
  return static_cast<int>(proc.ParamByName("@Identity").Value().AsInt());
}

bool TIdentityFX::IdentityExists(TIdentityType AIdentityType, int AHotelCustomerNumber) {
  TIdentityFX query(nullptr);
  query.Properties()->SetDBTableName(SeriesName(AIdentityType));
  query.Properties()->SetHotelCustomerNumber(AHotelCustomerNumber);
  query.SelectCount();
  query.Open();
  return !query.IsEmpty() && query.Fields(0).AsInteger() > 0;
}

void TIdentityFX::CreateIdentity(TIdentityType AIdentityType, int AHotelCustomerNumber, int AStartFrom,
                                 TXState* AState) {
  TXState* state = AState;
  const bool ownState = AState == nullptr;
  if (ownState) state = TXState::Get(StaticClassName() + String(".CreateIdentity Stateless"), nullptr, false, true);
  try {
    TIdentityFX query(nullptr, state);
    query.Insert();
    query.Properties()->SetDBTableName(SeriesName(AIdentityType));
    query.Properties()->SetHotelCustomerNumber(AHotelCustomerNumber);
    query.Properties()->SetIdentityField(AStartFrom);
    query.Properties()->SetFkDepartment(-1);
    query.Properties()->SetChangeDate(Now());
    query.ExecSQL(false, true);
  } catch (...) {
    if (ownState) TXState::Drop(state, false, false);
    throw;
  }
  if (ownState) TXState::Drop(state, false, false);
}

int TIdentityFX::GetNextAutoCreate(TIdentityType AIdentityType, int AHotelCustomerNumber, TXState* AState) {
  if (!IdentityExists(AIdentityType, AHotelCustomerNumber)) {
    // Check again and create in one transaction: the check's update lock
    // holds back every other creator until the insert has committed, and
    // that one then finds the row.
    TXState* state = TXState::Get(StaticClassName() + String(".GetNextAutoCreate"), nullptr, true, false);
    try {
      TIdentityFX check(nullptr, state);
      check.Properties()->SetDBTableName(SeriesName(AIdentityType));
      check.Properties()->SetHotelCustomerNumber(AHotelCustomerNumber);
      check.SelectSQL().Add("/*TIdentityFX.GetNextAutoCreate*/SELECT COUNT(*) FROM IdentityFields WITH (UPDLOCK, HOLDLOCK)");
      check.Open();
      const bool exists = !check.IsEmpty() && check.Fields(0).AsInteger() > 0;
      check.Close();
      if (!exists) CreateIdentity(AIdentityType, AHotelCustomerNumber, 1, state);
    } catch (...) {
      TXState::Drop(state, false, false);
      throw;
    }
    TXState::Drop(state, true, false);
  }
  return GetNext(AIdentityType, 1, AHotelCustomerNumber, -1, Now(), AState);
}

String TIdentityFX::SeriesCSV(TIdentityType /*AIdentityType*/) {
  if (gSeriesIdentityQuery == nullptr) {
    auto query = std::make_unique<TIdentityFX>(nullptr);
    query->Open();
    gSeriesIdentityQuery = query.release();
  }
  TIdentityFX& query = *gSeriesIdentityQuery;
  query.First();
  String result;
  if (TCentralOfficeSMX::CentralBookingType() == cotMPMS) return result;
  if (!THotelSetupTX::SettingBool(hsSeparateEconomyByStaffDep, 0, {})) return result;
  for (; !query.Eof(); query.Next()) {
    if (query.Properties()->DBTableName() != "BILLIDENTITY") continue;
    const int department = query.Properties()->FkDepartment();
    if (department <= 0) continue;
    if (!result.empty()) result += ",";
    result += IntToStr(department);
  }
  return result;
}

namespace IdentityFX {

void TUnitController::Initialization() {
  gSeriesIdentityQuery = nullptr;
  gNextNumberProc = nullptr;
}

void TUnitController::Finalization() {
  delete gSeriesIdentityQuery;
  gSeriesIdentityQuery = nullptr;
  delete gNextNumberProc;
  gNextNumberProc = nullptr;
}

}  // namespace IdentityFX

}  // namespace mirvano
