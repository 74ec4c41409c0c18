/*
 * Fills five global caption arrays for report automation at start-up and releases them at
 * shut-down. Each array is loaded by LoadCaptionArray from a table of default English texts under
 * a key made from the unit and array name. A caption's index is its position in its default table,
 * so reordering a table changes which caption an index returns. StartUp must run before the arrays
 * are read, and ShutDown is the only step that clears them.
 */
#include "entities/ReportAutomationKL.h"

#include "entities/CaptionArrays.h"

namespace mirvano {

// Each size matches its default table below (19, 5, 6, 4 and 13 entries) and the extern
// declaration that readers index against.
String ReportAutomationTypeCaptions[19];
String ReportAutomationDeliveryCaptions[5];
String ReportAutomationFormatCaptions[6];
String ReportAutomationScheduleCaptions[4];
String ReportAutomationPeriodCaptions[13];

namespace {

// The order of this table defines the report type index.
constexpr const char* kTypes[19] = {"Debtor",
                                    "Owner balance",
                                    "Customer segment",
                                    "Price your room",
                                    "Accounts",
                                    "Allotment",
                                    "SMS",
                                    "Turnaway",
                                    "Cleaning rooms",
                                    "Total rooms",
                                    "Arrival rooms spec",
                                    "Inhouse rooms spec",
                                    "Departure rooms spec",
                                    "New / Changed / Cancelled",
                                    "Arrival halls spec",
                                    "Inhouse halls spec",
                                    "Departure halls spec",
                                    "Departure Early Payout",
                                    "Itinerary"};
// Delivery, format, schedule and period captions follow the same rule: their position in the table
// is their index.
constexpr const char* kDeliveries[5] = {"Unknown", "Print", "Mail", "File", "FTP"};
constexpr const char* kFormats[6] = {"Unknown", "HTML", "PDF", "RFT", "Excel", "Text"};
constexpr const char* kSchedules[4] = {"Pattern", "Before NightAudit", "After NightAudit", "Fire warning"};
constexpr const char* kPeriods[13] = {"All",       "Today",      "Yesterday",  "Tomorrow", "This Week",
                                      "Last Week", "Next Week",  "This month", "Last month", "Next month",
                                      "This year", "Last year",  "Next year"};

}  // namespace

namespace ReportAutomationKL {
// Each call pairs a key prefix with its default table and its target array, so the three must be
// changed together.
void StartUp() {
  LoadCaptionArray("ReportAutomationKL.ReportAutomationTypeCaptions", kTypes, ReportAutomationTypeCaptions);
  LoadCaptionArray("ReportAutomationKL.ReportAutomationDeliveryCaptions", kDeliveries,
                   ReportAutomationDeliveryCaptions);
  LoadCaptionArray("ReportAutomationKL.ReportAutomationFormatCaptions", kFormats, ReportAutomationFormatCaptions);
  LoadCaptionArray("ReportAutomationKL.ReportAutomationScheduleCaptions", kSchedules,
                   ReportAutomationScheduleCaptions);
  LoadCaptionArray("ReportAutomationKL.ReportAutomationPeriodCaptions", kPeriods, ReportAutomationPeriodCaptions);
}
// Clears every array loaded by StartUp.
void ShutDown() {
  ClearCaptionArray(ReportAutomationTypeCaptions);
  ClearCaptionArray(ReportAutomationDeliveryCaptions);
  ClearCaptionArray(ReportAutomationFormatCaptions);
  ClearCaptionArray(ReportAutomationScheduleCaptions);
  ClearCaptionArray(ReportAutomationPeriodCaptions);
}
}  // namespace ReportAutomationKL

}  // namespace mirvano
