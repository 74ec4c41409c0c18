// The cash boxes (cash drawers) of the hotels: the entity of table CashBox.
//
// A cash box is never removed: Delete marks it with the hotel's system date
// and time in MarkAsDeleted. The cash box named "System" stands for the
// system itself. Every opening of a drawer counts one in OpenCount; the
// database's audit log records the change, and the cash-register journal
// reads it back as the event "Cash Drawer Opening".
//
// The journal (SelectForJournalReport) is one statement of eleven SELECTs
// joined by UNION, one per cash-box event; the event's index is the value of
// its column CBE. Lists of numbers given as comma-separated text are bound as
// integer parameters of their IN lists: an item that does not read as an
// integer raises EConvertError while the statement is built, so nothing is
// sent.
#pragma once

#include "entities/BaseCashBoxFX.h"
#include "platform/rtl/DateUtils.h"

namespace mirvano {

// The cash-box events: the index is the journal's CBE value.
inline constexpr int CashBoxEventCount = 11;
inline constexpr const char* CashBoxEventAbbreviations[CashBoxEventCount] = {
    "CIS", "CRS", "CRS", "CDO", "PCC", "PCW", "PCP", "ZRP", "XRP", "ZRC", "CRC"};
inline constexpr const char* CashBoxEventNames[CashBoxEventCount] = {
    "Cash Incomplete Sales", "Cash Receipt Sales", "Cash Receipt Sales", "Cash Drawer Opening",
    "Petty Cash Change",     "Price Changed Ware", "Price Changed Product", "Z-Report Print",
    "X-Report Print",        "Z-Report Copy",      "Cash Receipt Copy"};

class TCashBoxFX : public TBaseCashBoxFX {
 public:
  explicit TCashBoxFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TCashBoxFX)

  // Soft delete: when the current dataset (the client when open, else the
  // query) is open and not at its end, sets MarkAsDeleted of the current row
  // to the hotel's system date and time and posts. The row stays; the caller
  // applies the client's updates. Otherwise nothing changes.
  void Delete() override;

  // ---- select builders (none opens the query) ----

  // Adds "AND Name <> 'System'".
  void ExcludeSystem();
  // Adds "AND ISNULL(MarkAsDeleted, 0) = 0".
  void SelectOnlyActive();
  // The cash boxes in use that carry a cash-register marking, System aside.
  void SelectSelectable();
  // Restricts FK_Department to the department keys of the comma-separated
  // list; an empty list adds nothing.
  void SelectForDepartment(const String& APK_DepartmentCSV);
  // Key, name and amount of the cash boxes; criteria set through Properties
  // (PK_CashBox, ...) form the WHERE clause.
  void SelectForEditList();
  // The cash-register journal of the period (whole days from AFromDate to
  // AToDate) as the select part; each non-empty list restricts the parts that
  // carry its column.
  void SelectForJournalReport(TDateTime AFromDate, TDateTime AToDate, const String& AHotelNumberCSV,
                              const String& ADepartmentCSV, const String& AUserIdNumberCSV,
                              const String& AWareGroupCSV, const String& AWareCSV);

  // ---- class-level operations ----

  // Every cash box, deleted ones too, on the default state: made and opened
  // on first call, read once, and freed at the unit's shut-down. One per
  // process.
  static TCashBoxFX* Shared();
  // The key of the cash box named "System" in the shared list; without one
  // the Null value's conversion raises EVariantTypeCastError.
  static int GetSystemId();
  // Counts one drawer opening of the cash box on AState (a writable state)
  // with a single statement that raises OpenCount on the server, so that
  // tills opening at the same time each count. False when no such cash box.
  static bool LogOpenTray(TXState* AState, int ACashBoxId);
  // The event's abbreviation when AValue reads as an integer 0 to 10;
  // otherwise AValue unchanged.
  static String GetCashBoxEventAbb(const String& AValue);
  // The 11 lines "<abbreviation> - <name>", each ended by CR LF.
  static String GetCashBoxEventListAbbTextCR_FMT();

 private:
  // The payment types paid in a cash register, as "3,4,6".
  static String CashPaymentTypesCSV();
  // Adds to the select part the 20 columns of the journal part AIndex.
  void AddJournalSelectList(int AIndex);
};

namespace CashBoxFX {
class TUnitController {
 public:
  // The shared cash-box list starts empty.
  static void Initialization();
  // Frees the shared cash-box list.
  static void Finalization();
};
}  // namespace CashBoxFX

}  // namespace mirvano
