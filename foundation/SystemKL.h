// Captions of the shared enumerations, the number-series table names and the
// framework's other constant texts.
#pragma once

#include <cstdint>

#include "foundation/SystemTL.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace mirvano {

// One caption per TProgramPart, in enumeration order, so ProgramPartCaptions[ppNightAuditStub] is
// "MirvanoNALoader". The array is sized by ProgramPartCount, so an enumerator added without a
// caption here leaves a trailing null pointer rather than causing a compile error. An extra
// caption does fail to compile.
inline constexpr const char* ProgramPartCaptions[ProgramPartCount] = {
    "Marketing", "Reception", "Cashier",  "Import",     "Hotel Setup", "Management", "All",     "Component",      "Reports",
    "Interface", "Selector",  "WebUpdate", "NightAudit", "SQLMonitor",  "Unknown",    "PDA",     "MirvanoNALoader"};

// Twenty-four action captions addressed by position alone. The entries at index 5 and index 12
// both read "Open Folio", so a caption cannot be mapped back to a single index.
inline constexpr const char* ActionCaptions[24] = {"Post Stay",
                                                   "Post Provision",
                                                   "Open Reservation",
                                                   "New Reservation",
                                                   "Refresh Tableplan",
                                                   "Open Folio",
                                                   "Open Rooms/Price report",
                                                   "Open Rooms report",
                                                   "Open Labels report",
                                                   "Open NameTags report",
                                                   "Open registration card report",
                                                   "Open Firm/day report",
                                                   "Open Folio",
                                                   "Open Arrival report",
                                                   "Open Inhouse report",
                                                   "Open Departure report",
                                                   "Open Group report",
                                                   "Open Booking status report",
                                                   "Open Occupancy report",
                                                   "Open Wareplan report",
                                                   "Open Hall report",
                                                   "Open Cleaning room report",
                                                   "Open Products report",
                                                   "Open Course report"};

// Eleven phrases naming an operation on a reservation, with "it" standing for the reservation so
// each phrase reads inside a longer sentence. They are addressed by position; index 0 is "checking
// in" and index 10 is "Cancelling it".
inline constexpr const char* ReservationOperationTexts[11] = {"checking in",
                                                              "checking out",
                                                              "changing it",
                                                              "changing the status",
                                                              "undoing check in",
                                                              "allocating room to it",
                                                              "deallocating room from it",
                                                              "creating it",
                                                              "changing it's folio",
                                                              "copying it",
                                                              "Cancelling it"};

// Seven plural captions for kinds of stored objects, from "Reservations" at index 0 to
// "Attachments" at index 6.
inline constexpr const char* ObjectKindCaptions[7] = {"Reservations", "Folios",    "FollowUps",  "Products",
                                                      "Allotments",   "Customers", "Attachments"};

// Captions for a three-way choice, in the order Ask, Always, Never; index 0 is the asking mode.
inline constexpr const char* AskModeCaptions[3] = {"Ask", "Always", "Never"};

// Index 0 is "None", then "Internal" and "External".
inline constexpr const char* LocationCaptions[3] = {"None", "Internal", "External"};

// Nine attachment type captions; index 0 is "None", so a zero-valued type shows as no attachment.
inline constexpr const char* AttachmentTypeCaptions[9] = {"None",    "Confirmation", "File",      "Fax",      "Email",
                                                          "Printed", "File-link",    "Signature", "Mail Body"};

// One extension per TInstallPackageFileAttr, in enumeration order. ipfaExe and ipfaService both
// map to ".exe", so a file's attribute cannot be recovered from its extension alone.
inline constexpr const char* InstallFileExtensions[InstallPackageFileAttrCount] = {".exe", ".plg",    ".exe", ".zip",
                                                                                   ".dll", ".config", ".bat"};

// The table key of each number series.
inline constexpr const char* IdentityTableNames[IdentityTypeCount] = {"ALLOTMENTIDENTITY",
                                                                      "BILLIDENTITY",
                                                                      "CANCELLATIONIDENTITY",
                                                                      "CONFERENCEROOMSIDENTITY",
                                                                      "CONFERENCEROOMTABLESIDENTITY",
                                                                      "CONFERENCEROOMTYPESIDENTITY",
                                                                      "CUSTOMERIDENTITY",
                                                                      "FOLIOIDENTITY",
                                                                      "GLOBALTRANSACTIONIDENTITY",
                                                                      "INVOICEIDENTITY",
                                                                      "PACKETIDENTITY",
                                                                      "PACKETITEMIDENTITY",
                                                                      "PERSONELIDENTITY",
                                                                      "PRODUCTSIDENTITY",
                                                                      "PRODUCTWARELINKIDENTITY",
                                                                      "RESERVATIONADDRESSIDENTITY",
                                                                      "RESERVATIONIDENTITY",
                                                                      "RESERVATIONROOMLINEIDENTITY",
                                                                      "ROOMSIDENTITY",
                                                                      "SMSIMPORTIDENTITY",
                                                                      "YIELDIDENTITY",
                                                                      "SIDEHOUSEIDENTITY",
                                                                      "GIFTCERTIFICATEIDENTITY",
                                                                      "CASHBOXREPORTPRINTIDENTITY",
                                                                      "Interface.CreditCard.SeqNo",
                                                                      "COURSECERTIFICATEIDENTITY",
                                                                      "CAMPAIGNCODEIDENTITY",
                                                                      "PROJECTCODEIDENTITY",
                                                                      "TEXTMESSAGEIDENTITY",
                                                                      "OTAREQUESTORIDENTITY",
                                                                      "NOTESIDENTITY",
                                                                      "OTALOGIDENTITY",
                                                                      "OTAALIASIDENTITY",
                                                                      "HALLSTATUSTYPEIDENTITY",
                                                                      "WAREGROUPIDENTITY",
                                                                      "CASHBOXREPORTPRINTCOPYIDENTITY",
                                                                      "CASHBOXXREPORTPRINTIDENTITY"};

// The mail system's name, and the empty text of the same table.
inline constexpr const char* MailSystemName = "Domino";
inline constexpr const char* MailSystemNone = "";

// Captions loaded from the unit's resource texts at start-up (empty before
// start-up and after shut-down).
extern String DocumentKindCaptions[5];       // "Invoice" ... "Transaction"
extern String DocumentKindShortCaptions[5];  // "Inv" ... "Tr"
extern String PaymentKindCaptions[4];        // "Payment" ... "Folio"
extern String PaymentKindShortCaptions[4];   // "P" ... "F"
extern String NoYesCaptions[2];              // "No", "Yes"

// Built by MakeColor from red 189, green 195, blue 247. As a TColor it is 0xF7C3BD, with red in
// the low byte and blue in the high byte, as the test checks.
inline constexpr TColor LightBackgroundRGB = MakeColor(189, 195, 247);
// Background of light panels: LightBackgroundRGB, or the system colour of
// three-dimensional light surfaces (cl3DLight) when the display shows 8 bits
// per pixel or less (set at start-up).
extern TColor LightBackgroundColor;

namespace SystemKL {
// Loads the five caption arrays from the unit's texts and sets LightBackgroundColor from the
// current colour depth. It may be called again at any time; each call overwrites every caption and
// re-derives the colour.
void StartUp();
// Empties the five caption arrays, leaving LightBackgroundColor unchanged. A later StartUp fills
// the captions again.
void ShutDown();
}  // namespace SystemKL

}  // namespace mirvano
