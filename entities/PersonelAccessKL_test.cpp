// The access function names and the maps between modules and program areas.
#include "entities/PersonelAccessKL.h"

#include <iterator>

#include <gtest/gtest.h>

namespace mirvano {
namespace {

// Each area's table size is pinned. Its last index must have a name, and both one past the end and
// -1 must give an empty string, so AreaFunctionName checks bounds on both sides.
TEST(PersonelAccessKL, EachAreaNamesItsFunctionsInOrder) {
  const struct {
    TProgramPart area;
    std::size_t size;
    std::size_t expected;
  } tables[] = {
      {ppMarketing, std::size(MarketingFunctionNames), 37},   {ppReception, std::size(ReceptionFunctionNames), 39},
      {ppCashier, std::size(CashierFunctionNames), 37},       {ppHotelSetup, std::size(HotelSetupFunctionNames), 29},
      {ppManagement, std::size(ManagementFunctionNames), 27}, {ppReports, std::size(ReportsFunctionNames), 17},
      {ppSelector, std::size(SelectorFunctionNames), 9},
  };
  // The total starts from the 9 launcher module names, so 204 is the seven function tables
  // (37+39+37+29+27+17+9 = 195) plus those 9.
  std::size_t total = std::size(SelectorAreaNames);
  for (const auto& t : tables) {
    EXPECT_EQ(t.size, t.expected) << "area " << t.area;
    total += t.size;
    // AreaFunctionName takes a signed number; for Marketing, size - 1 is 36, the last valid index.
    const int size = static_cast<int>(t.size);
    EXPECT_FALSE(AreaFunctionName(size - 1, t.area).empty()) << "area " << t.area;
    // Numbers outside the table have no name.
    EXPECT_EQ(AreaFunctionName(size, t.area), "") << "area " << t.area;
    EXPECT_EQ(AreaFunctionName(-1, t.area), "") << "area " << t.area;
  }
  EXPECT_EQ(total, 204u);

  const struct {
    TProgramPart area;
    int number;
    const char* name;
  } cases[] = {
      {ppMarketing, 0, "Guest :"},
      {ppMarketing, 29, "New customer :"},
      {ppMarketing, 36, "Dummy"},
      {ppReception, 31, "afExtraHallPlan4"},
      {ppReception, 32, "afExtraHallPlan4"},
      {ppReception, 33, "Quick SMS"},
      {ppReception, 38, "Allow Hall booking in the past"},
      {ppCashier, 9, "Turnover Report"},
      {ppCashier, 35, "Account Receivable"},
      {ppHotelSetup, 3, "Cust. types"},
      {ppHotelSetup, 27, "Report Automation"},
      {ppManagement, 19, "Rev/Par Report"},
      {ppManagement, 25, "Schedule"},
      {ppReports, 9, "Controle"},
      {ppReports, 15, "Fire warning"},
      {ppSelector, 4, "Execute Hotel Setup"},
      {ppSelector, 6, "Execute NightAudit"},
  };
  // Spot checks of exact texts by area and number; the failure message shows area/number.
  for (const auto& c : cases) EXPECT_EQ(AreaFunctionName(c.number, c.area), c.name) << c.area << "/" << c.number;

  // Program parts without a function table give an empty name, even for number 0.
  for (TProgramPart other : {ppImport, ppAll, ppNightAudit, ppWebUpdate, ppNightAuditStub})
    EXPECT_EQ(AreaFunctionName(0, other), "") << other;
}

// Each module maps to its area and back, and SelectorAreaNames indexed by the module's ordinal
// gives its name; afExecDummy pairs with ppAll.
TEST(PersonelAccessKL, ModulesAndProgramAreasMapBothWays) {
  const struct {
    TSelectorAreaFunctions module;
    TProgramPart area;
    const char* name;
  } cases[] = {
      {afExecBooking, ppReception, "Reception"},     {afExecCashier, ppCashier, "Cashier"},
      {afExecMarketing, ppMarketing, "Marketing"},   {afExecManagement, ppManagement, "Management"},
      {afExecHotelSetUp, ppHotelSetup, "HotelSetup"}, {afExecReports, ppReports, "Reports"},
      {afExecNightAudit, ppNightAudit, "NightAudit"}, {afExecNewVersion, ppWebUpdate, "WEBUpdate"},
      {afExecDummy, ppAll, "Dummy"},
  };
  // Stops the test when the counts differ, so each selector name is checked once.
  ASSERT_EQ(std::size(cases), std::size(SelectorAreaNames));
  for (const auto& c : cases) {
    EXPECT_EQ(SelectorAreaToProgramPart(c.module), c.area) << c.name;
    EXPECT_EQ(ProgramPartToSelectorArea(c.area), c.module) << c.name;
    EXPECT_STREQ(SelectorAreaNames[c.module], c.name);
  }
  // Areas without a module of their own map to afExecDummy, as ppAll does, so the reverse map is
  // not one-to-one.
  for (TProgramPart other : {ppImport, ppComponent, ppInterface, ppSelector, ppSQLMonitor, ppUnknown, ppPDA,
                             ppNightAuditStub})
    EXPECT_EQ(ProgramPartToSelectorArea(other), afExecDummy) << other;
}

// CustomerFormFunctionNumber gives the Marketing function guarding each customer type's form:
// ctContactPerson 1 through ctSalesChannel 7, and 0 for guest, dummy and undefined.
TEST(PersonelAccessKL, CustomerTypesGuardTheirMarketingFunction) {
  const struct {
    TChosenType type;
    int function;
  } cases[] = {{ctContactPerson, 1}, {ctCompany, 2}, {ctCompanyCorp, 3}, {ctAgency, 4}, {ctAgencyCorp, 5},
               {ctAgent, 6},         {ctSalesChannel, 7}, {ctGuest, 0},  {ctDummy, 0},  {ctNotDefined, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(CustomerFormFunctionNumber(c.type), c.function) << c.type;
    // Each returned number must be a valid index, so AreaFunctionName and direct indexing of
    // MarketingFunctionNames agree.
    EXPECT_EQ(AreaFunctionName(CustomerFormFunctionNumber(c.type), ppMarketing),
              MarketingFunctionNames[c.function]);
  }
  // Worked case: ctAgent gives 6, and entry 6 is "Agent :".
  EXPECT_STREQ(MarketingFunctionNames[CustomerFormFunctionNumber(ctAgent)], "Agent :");
}

}  // namespace
}  // namespace mirvano
