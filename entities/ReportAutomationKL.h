// Captions of report automation: report types, deliveries, formats, schedules
// and periods. Every caption is a resource string ("ReportAutomationKL.<array
// name>.<index>"), loaded at start-up.
#pragma once

#include "platform/rtl/SysUtils.h"

namespace mirvano {

extern String ReportAutomationTypeCaptions[19];
extern String ReportAutomationDeliveryCaptions[5];
extern String ReportAutomationFormatCaptions[6];
extern String ReportAutomationScheduleCaptions[4];
extern String ReportAutomationPeriodCaptions[13];

namespace ReportAutomationKL {
void StartUp();   // loads the 47 resource strings into the five arrays
void ShutDown();  // releases the arrays
}  // namespace ReportAutomationKL

}  // namespace mirvano
