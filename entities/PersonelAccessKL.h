// The names of the access functions of each program area, the names of the
// launcher's modules, and the maps between modules, program areas and the
// Marketing functions of the customer forms.
//
// The access-right rows of table PersonelAccess number a function within its
// area from 0; the tables below name them in that order.
#pragma once

#include "entities/PersonelAccessTL.h"
#include "foundation/CustomerTL.h"
#include "foundation/SystemTL.h"

namespace mirvano {

// Area ppMarketing.
inline constexpr const char* MarketingFunctionNames[37] = {
    "Guest :",        "Contact :",         "Company :",          "Comp. Co. :",       "Agency :",
    "Agency Co. :",   "Agent :",           "Sales ch. :",        "Update OrderBook",  "Follow-Up",
    "M.I.S.",         "Update M.I.S",      "Import",             "Export",            "Customer Report",
    "Top 20 Report",  "Contacts Report",   "Meeting Report",     "Customer Segment",  "Follow-Up Report",
    "All Customer Types", "Customer List", "Customer labels",    "Word",              "E Mail",
    "Refresh",        "Preview",           "Print",              "File Export",       "New customer :",
    "Bonus system administrator", "Category Setup", "Delete course certificate", "Report Automation",
    "MIS Report",     "Price Your Room Report", "Dummy"};

// Area ppReception. Numbers 31 and 32 carry the same name.
inline constexpr const char* ReceptionFunctionNames[39] = {
    "New",              "Change",           "Cxl/Reb",          "Todo",
    "Namelist",         "Copy",             "Welcome",          "Check-In",
    "Wake-Up",          "Housekeeping",     "InUse",            "Letter",
    "Yield",            "Goodbye",          "Check-Out",        "RoomTypes Report",
    "RoomNo Report",    "RoomStatus Report", "Arrivals Report", "In-House Report",
    "Departures Report", "Groups Report",   "Hall Days Report", "Hall Time Report",
    "Ware Report",      "Rates Report",     "Occupancy Report", "Leads Report",
    "afExtraHallPlan1", "afExtraHallPlan2", "afExtraHallPlan3", "afExtraHallPlan4",
    "afExtraHallPlan4", "Quick SMS",        "All SMS",          "SMS template",
    "Dummy",            "Allow Climbing Schedule overbooking", "Allow Hall booking in the past"};

// Area ppCashier.
inline constexpr const char* CashierFunctionNames[37] = {
    "Sales",          "Invoices",         "Invoice",             "Rooms",
    "Reservation",    "Tables",           "Table",               "Exchange",
    "Settlement Report", "Turnover Report", "Bill Nr Report",    "Transactions Report",
    "Inhouse debtor Report", "Stock Report", "Bank/Giro",        "Reprint",
    "Bill Copy",      "Prebill",          "Statement",           "Bill",
    "Checkout",       "Kitchen",          "Batch/PreCharge",     "Auto Deposit",
    "Not charged",    "Open Tray",        "Gift Certificate",    "Cancel",
    "Delete",         "Gift Certificate Report", "Cash Box Report", "Checkout Batch",
    "Checkout Owner Batch", "Discount",   "Report Automation",   "Account Receivable",
    "Dummy"};

// Area ppHotelSetup.
inline constexpr const char* HotelSetupFunctionNames[29] = {
    "Basic",          "Cancel",           "Departments",        "Cust. types",
    "Sort types",     "Printer Setup",    "Splitbills",         "Vat",
    "Products",       "ZipCodes",         "Notes",              "Rooms",
    "Halls",          "Cleaning",         "Basic Report",       "Cancel Report",
    "Daily Profiles Report", "Department Report", "Segments Report", "P.O.S Report",
    "Guest Types Report", "Purpose Report", "SplitBills Report", "VAT Report",
    "Rooms Report",   "Halls Report",     "Letter Templates",   "Report Automation",
    "Dummy"};

// Area ppManagement.
inline constexpr const char* ManagementFunctionNames[27] = {
    "Accounts",       "AccountGroups",    "WareGroups",         "Packets",
    "Products",       "Allotment",        "Internet",           "Budget",
    "Yieldfilter",    "Staff",            "City Ledger",        "Currency",
    "Accounts Report", "WareGroups Report", "Packet Report",    "Product Report",
    "Allotment Report", "Internet Report", "Budget Report",     "Rev/Par Report",
    "Staff Report",   "Order intake Report", "Currencies Report", "Accounts Setup Report",
    "Report Automation", "Schedule",      "Dummy"};

// Area ppReports.
inline constexpr const char* ReportsFunctionNames[17] = {
    "Arrivals",       "In-House",         "Departures",         "Arrangement",
    "Namelists",      "House Keeping",    "Todo",               "Provision",
    "Financials",     "Controle",         "Statistics",         "Night Rep",
    "Letters",        "Statistics Pro",   "Report Automation",  "Fire warning",
    "Dummy"};

// Area ppSelector, indexed by TSelectorAreaFunctions: the right to start a
// module.
inline constexpr const char* SelectorFunctionNames[SelectorAreaFunctionCount] = {
    "Execute Booking",     "Execute Cashier", "Execute Marketing",  "Execute Management", "Execute Hotel Setup",
    "Execute Reports",     "Execute NightAudit", "Execute New Version", "Dummy"};

// The modules' names, indexed by TSelectorAreaFunctions.
inline constexpr const char* SelectorAreaNames[SelectorAreaFunctionCount] = {
    "Reception", "Cashier", "Marketing", "Management", "HotelSetup", "Reports", "NightAudit", "WEBUpdate", "Dummy"};

// The program area of a module; afExecDummy gives ppAll.
TProgramPart SelectorAreaToProgramPart(TSelectorAreaFunctions AArea);
// The module of a program area; every area that no module has (ppAll among
// them) gives afExecDummy.
TSelectorAreaFunctions ProgramPartToSelectorArea(TProgramPart AArea);

// The name of function AAreaFunctionNumber of area AAreaNumber from the
// area's table (ppMarketing, ppReception, ppCashier, ppHotelSetup,
// ppManagement, ppReports, ppSelector); empty for any other area and for a
// number outside the area's table.
String AreaFunctionName(int AAreaFunctionNumber, TProgramPart AAreaNumber);

// The Marketing function that guards the form of a customer type:
// ctContactPerson 1, ctCompany 2, ctCompanyCorp 3, ctAgency 4, ctAgencyCorp 5,
// ctAgent 6, ctSalesChannel 7, any other type 0.
int CustomerFormFunctionNumber(TChosenType AGuestType);

}  // namespace mirvano
