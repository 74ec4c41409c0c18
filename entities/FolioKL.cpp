/*
 * Builds the folio captions at start-up: the message texts go into FolioMessages, and each row of
 * kColumns fills the entry with the same index in FolioGridColumns. FolioKL::StartUp first resets
 * every column, then loads the texts in the current language, registers a TFolioRAH, and finally
 * sets each column's Field and FieldName. Later language changes go through
 * TFolioRAH::ReloadCaptions, which reruns only the text loading. Field names are therefore set
 * once per StartUp, while captions can change many times. ShutDown releases both arrays.
 */
#include "entities/FolioKL.h"

#include "data/MirvanoFX.h"
#include "entities/CaptionArrays.h"

namespace mirvano {

// FolioMessages[i] holds the loaded text whose base text is kMessages[i]. Both arrays have
// FolioMessageCount (73) entries, so the index numbers written beside kMessages are also the
// indexes callers use here.
String FolioMessages[FolioMessageCount];
// Column i is described by kColumns[i]. It stays default-valued until FolioKL::StartUp fills it.
TColumnProperty FolioGridColumns[FolioGridColumnCount];

namespace {

// Base texts of the messages; an empty entry is the empty text.
constexpr const char* kMessages[FolioMessageCount] = {
    "Function have not performed. Unknown reason.",  // 0
    "Type a companyform (CF).",  // 1
    "The EAN Number must contain %s numeric characters.",  // 2
    "Type a lastname.",  // 3
    "The Email is empty",  // 4
    "",  // 5
    "Current user have restricted access rights to perform chosen function.",  // 6
    "Debit card not allowed. Only credit posts possible",  // 7
    "Unable to complete. Reason: there are still some charged open credit card transactions.\rCancel or print of the bill on this reference needed before you can proceed.",  // 8
    "No Card to Cancel!\r(No transactions or all transactions are closed)",  // 9
    "Unable to Cancel the chosen Credit Card Safely.\rReason: One or more cards are referenced on a aproved bill (#%d) and are still open.\r\rCancel function is by design limited to cancel\r  all open cards on the current reservation or invoice.",  // 10
    "Open Credit Card Transactions still exists.\rSales folio can not be closed before the credit card(s) are all cancelled or checked out!",  // 11
    "Creating new folios on the chosen customer type not allowed!",  // 12
    "Creating new invoice on the chosen customer type not allowed!",  // 13
    "",  // 14
    "",  // 15
    "The fiscal printer is locked by another user.",  // 16
    "The fiscal printer is locked on terminal '%s' by program '%s'.\r\r(spid %s; hpid %s)\rThe printer is not avialible at the moment, please try later again.",  // 17
    "Fiscal payment exists and it will together with all following transactions be removed if you proceed with close action.",  // 18
    "Creating Fiscal Printer document aborted. Maximum of 40 lines of ware transactions exceeded.",  // 19
    "New Transactions on closed folios not possible.",  // 20
    "Action not allowed while folio is read only",  // 21
    "The folio is read only. Transaction operations are not allowed before the lock is removed.",  // 22
    "",  // 23
    "System is setup not to allow the chosen customer type.",  // 24
    "Not allowed during separate bookeeping and folio instance hotel differs from login hotel.",  // 25
    "The user is required to login to perform the action.",  // 26
    "",  // 27
    "Kitchen printer required.",  // 28
    "Kitchen printer handler is undefined.",  // 29
    "The source folio/reservation belongs to hotel '%s'.\rThe destination folio/reservation belongs to hotel '%s'.\rYou are logged on hotel '%s'.\r\rPlease log on the folio/reservation hotel to perform the action.\r(Move between hotels is not allowed if bookkeeping per hotel is enabled)\r(Soft yellow background color indicate that the area is read only).",  // 30
    "Moving Ledger or Voucher transactions to a non Customer related folio is not allowed.\rThe operation is aborted",  // 31
    "This is a dayroom. No charging has been done.\rDo you wish to do this now?",  // 32
    "Cause CreditCardFee ware in Fees Waregroup is missing the creditcard fee will not be posted.\rPlease setup the Fees waregroup in management or remove the fee amount from creditcard to remove this warning.",  // 33
    "Payment by credit card type not found. Credit card client auto deactivated by the system.",  // 34
    "Unable to Charge Credit Card.",  // 35
    "Unable to Checkout Card.",  // 36
    "Credit limit reached.",  // 37
    "Folio balance is greater than used payment.",  // 38
    "Ledger settings do not allow posting",  // 39
    "Address",  // 40
    "City",  // 41
    "Last name",  // 42
    "Zipcode",  // 43
    "Deposit is not allowed on a %s reservation",  // 44
    "Unable to create payment in database",  // 45
    "",  // 46
    "",  // 47
    "A linked guest reservation could not be found.",  // 48
    "",  // 49
    "",  // 50
    "Item not found in reservation departure collection",  // 51
    "",  // 52
    "Subreservations need to be checked out first.",  // 53
    "",  // 54
    "Unable to checkout the reservation.\rPlease remove the remaining table reservations (cancel table reservations if not needed).",  // 55
    "You cannot perform the action because %s is not in balance.",  // 56
    "The folio is closed and contains unprinted transactions. The folio need to be settled.\rDo you wish to print the bill now?",  // 57
    "You can not perform the action because there are still unprinted transactions on the %s.",  // 58
    "Action cancelled because unprinted transactions are discovered.\r(Zero price transactions can by enabling a basic setting be ignored)",  // 59
    "",  // 60
    "",  // 61
    "The Bill can only be cancelled at the same day as printed.",  // 62
    "The Bill containing credit card transactions can not be cancelled.",  // 63
    "Consumption not charged since %s. Proceed with checkout?",  // 64
    "Missing \"Bank Creditor number\" (Hotelsetup/Basic/Name & Address) needed for creation of \"ledger invoice identifikation (FI)\" number!\rPlease contact your administrator within normal working hours.",  // 65
    "Recieved Deposit transaction changes require the reservation to be inhouse or outofhouse",  // 66
    "Attention person is required by EHF",  // 67
    "Customer.Debitor No. (or KID) is required by EHF",  // 68
    "Hotel Bank Account is required by EHF. Flag A and B in SalesChannel/Hotel is used for the purpose.",  // 69
    "Error Global Gift Certificate",  // 70
    "Customer (Address) update not allowed by already written bill.\rCancel bill to update address info.",  // 71
    "Customer (address) update restricted to some fields only, by already written bill.\rUpdated fields: Debitor No, EAN, CountryCode, City and Payment Terms.\rCancel bill to be able to update rest of address info.",  // 72
};

// One column: its field, its field name (a fixed text or the name of a
// dictionary column) and the base text of its caption.
struct TColumnTemplate {
  // Copied unchanged into the column's Field by StartUp. Several rows leave it empty.
  const char* Field;
  // In every row of kColumns exactly one of FixedFieldName and DictionaryName is non-null. StartUp
  // calls DictionaryName only when FixedFieldName is null.
  const char* FixedFieldName;  // when not null
  // Called only at StartUp, so the dictionary is read then and not when kColumns is initialised.
  String (*DictionaryName)();  // otherwise
  // Base text passed to LoadIndexedResString together with the row's index.
  const char* Caption;
};

using F = String (*)();
// A lambda without captures converts to a plain function pointer, so a constant table can hold it.
// The table's initialisation never touches MirvanoDef; only calling the pointer does. For example,
// MIRVANO_DICT(Rooms, Number) yields a function that returns MirvanoDef->Rooms()->Number().
#define MIRVANO_DICT(TABLE, COLUMN) static_cast<F>([]() -> String { return MirvanoDef->TABLE()->COLUMN(); })

// Row order fixes the column index: row i becomes FolioGridColumns[i] and takes caption resource
// index i. The table has 26 rows, which matches FolioGridColumnCount. Inserting a row therefore
// shifts every later column and its caption key.
const TColumnTemplate kColumns[FolioGridColumnCount] = {
    {"C.LastName", "HotelName", nullptr, "Hotel name"},
    {"I.BillNumber", nullptr, MIRVANO_DICT(Invoices, BillNumber), "Bill"},
    {"I.InvoiceNumber", nullptr, MIRVANO_DICT(Invoices, InvoiceNumber), "Invoice"},
    {"", nullptr, MIRVANO_DICT(Folios, FolioNumber), "Folio"},
    {"", nullptr, MIRVANO_DICT(Folios, OpenFolio), "Open"},
    {"", nullptr, MIRVANO_DICT(Folios, ReferenceNumber), "Refer."},
    {"", nullptr, MIRVANO_DICT(Folios, GuestNumber), "Gst"},
    {"RM.Number", nullptr, MIRVANO_DICT(Rooms, Number), "Rm"},
    {"RA.Link", nullptr, MIRVANO_DICT(ReservationAddress, LINK), "Cust."},
    {"RA.FirstName", nullptr, MIRVANO_DICT(ReservationAddress, FIRSTNAME), "First name"},
    {"RA.LastName", nullptr, MIRVANO_DICT(ReservationAddress, LASTNAME), "Last name"},
    {"RA.Address1", nullptr, MIRVANO_DICT(ReservationAddress, ADDRESS1), "Address"},
    {"RA.Zipcode", nullptr, MIRVANO_DICT(ReservationAddress, ZIPCODE), "Zip"},
    {"RA.City", nullptr, MIRVANO_DICT(ReservationAddress, CITY), "City"},
    {"RA.Phone", nullptr, MIRVANO_DICT(ReservationAddress, PHONE), "Phone"},
    {"", nullptr, MIRVANO_DICT(FolioRestResTableChairsXTab, TableNumber), "Table"},
    {"", nullptr, MIRVANO_DICT(FolioRestResTableChairsXTab, ChairNumber), "Chair"},
    {"RR.ArrivalDate", "ArrivalDate", nullptr, "Arrival Date"},
    {"RR.DepartureDate", "DepartureDate", nullptr, "Departure Date"},
    {"I.DateTimeStamp", "DateTimeStamp", nullptr, "Date"},
    {"OH.Number", "OwnerHouseNo", nullptr, "Owner House No"},
    {"CPR.MemberCardNumber", "CprNo", nullptr, "Cpr. No"},
    {"CPR.ExternDebitorNumber", "DebtorNo", nullptr, "Debtor No"},
    {"RA.CompanyForm", "EanNo", nullptr, "EAN No"},
    {"CPR.DebtorAccount", "DebtorAccount", nullptr, "Debtor Acc."},
    {"RR.Status", nullptr, MIRVANO_DICT(Reservations, Status), "Status"},
};

#undef MIRVANO_DICT

// Loads the messages and the column captions in the current language.
void LoadFolioCaptions() {
  // Fills FolioMessages from kMessages index by index.
  LoadCaptionArray("FolioKL.FolioMessages", kMessages, FolioMessages);
  // Only Caption is written here; Field, FieldName and Width are left as they are. A reload
  // through TFolioRAH therefore changes column captions without disturbing the field names set in
  // StartUp.
  for (std::size_t i = 0; i < std::size(kColumns); ++i)
    FolioGridColumns[i].Caption = LoadIndexedResString("FolioKL.FolioGridColumns", i, kColumns[i].Caption);
}

}  // namespace

// A change of language reruns exactly the caption loading of StartUp. The column reset and the
// field names are not repeated.
void TFolioRAH::ReloadCaptions() { LoadFolioCaptions(); }

namespace FolioKL {

void StartUp() {
  // The reset must come before LoadFolioCaptions, because assigning a fresh TColumnProperty would
  // discard captions loaded earlier. On a repeated StartUp it also drops the values left by the
  // previous one. Every column gets Width -1.
  for (TColumnProperty& c : FolioGridColumns) {
    c = TColumnProperty();
    c.Width = -1;
  }
  LoadFolioCaptions();
  // The handler is registered only after the texts are loaded, so the arrays are already filled
  // before any reload can be requested through the shared list.
  TRessourceHandlerList::Shared()->Add(new TFolioRAH);
  // Runs last, after the reset and the caption loading, so the names it writes are not
  // overwritten. Row 0 gives FieldName "HotelName" directly. Row 7 asks the dictionary for the
  // name of Rooms' Number column, which needs the data dictionary to be started already.
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    const TColumnTemplate& t = kColumns[i];
    FolioGridColumns[i].Field = t.Field;
    FolioGridColumns[i].FieldName = t.FixedFieldName != nullptr ? String(t.FixedFieldName) : t.DictionaryName();
  }
}

// Releases the messages and the columns that StartUp filled.
void ShutDown() {
  ClearCaptionArray(FolioMessages);
  ClearColumns(FolioGridColumns);
}

}  // namespace FolioKL

}  // namespace mirvano
