/*
 * Implements the module and area maps and the function names declared in PersonelAccessKL.h. One
 * table of program areas, indexed by module ordinal, serves both directions of the map, and a
 * bounds-checked helper reads the name tables of each area.
 */
#include "entities/PersonelAccessKL.h"

#include <iterator>

namespace mirvano {

namespace {

// Entry n is the area of module n; the last entry, afExecDummy's, is ppAll.
constexpr TProgramPart kSelectorAreaParts[SelectorAreaFunctionCount] = {
    ppReception, ppCashier, ppMarketing, ppManagement, ppHotelSetup, ppReports, ppNightAudit, ppWebUpdate, ppAll};

template <std::size_t N>
String NameAt(const char* const (&ANames)[N], int AIndex) {
  // A negative or too large number gives an empty string rather than reading past the array; e.g.
  // 37 in the 37-entry Marketing table is empty.
  return AIndex >= 0 && static_cast<std::size_t>(AIndex) < N ? String(ANames[AIndex]) : String();
}

}  // namespace

TProgramPart SelectorAreaToProgramPart(TSelectorAreaFunctions AArea) {
  const int n = static_cast<int>(AArea);
  // Ordinals outside 0 to SelectorAreaFunctionCount - 1 also give ppAll.
  return n >= 0 && n < SelectorAreaFunctionCount ? kSelectorAreaParts[n] : ppAll;
}

TSelectorAreaFunctions ProgramPartToSelectorArea(TProgramPart AArea) {
  // The first module whose area matches wins; ppAll matches afExecDummy's entry, and areas found
  // in no entry fall through to afExecDummy below.
  for (int n = 0; n < SelectorAreaFunctionCount; ++n)
    if (kSelectorAreaParts[n] == AArea) return static_cast<TSelectorAreaFunctions>(n);
  return afExecDummy;
}

String AreaFunctionName(int AAreaFunctionNumber, TProgramPart AAreaNumber) {
  switch (AAreaNumber) {
    case ppMarketing: return NameAt(MarketingFunctionNames, AAreaFunctionNumber);
    case ppReception: return NameAt(ReceptionFunctionNames, AAreaFunctionNumber);
    case ppCashier: return NameAt(CashierFunctionNames, AAreaFunctionNumber);
    case ppHotelSetup: return NameAt(HotelSetupFunctionNames, AAreaFunctionNumber);
    case ppManagement: return NameAt(ManagementFunctionNames, AAreaFunctionNumber);
    case ppReports: return NameAt(ReportsFunctionNames, AAreaFunctionNumber);
    case ppSelector: return NameAt(SelectorFunctionNames, AAreaFunctionNumber);
    // Areas without a name table, such as ppImport, get an empty name.
    default: return String();
  }
}

int CustomerFormFunctionNumber(TChosenType AGuestType) {
  switch (AGuestType) {
    case ctContactPerson: return 1;
    case ctCompany: return 2;
    case ctCompanyCorp: return 3;
    case ctAgency: return 4;
    case ctAgencyCorp: return 5;
    case ctAgent: return 6;
    case ctSalesChannel: return 7;
    // ctGuest and every type not listed above use function 0, the Marketing "Guest :" row.
    default: return 0;
  }
}

}  // namespace mirvano
