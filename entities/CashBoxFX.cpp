/*
 * Builds and runs the statements on table CashBox and the cash-register journal report. Simple
 * builders append WHERE conditions to the query's select; Delete only stamps MarkAsDeleted, which
 * the active and selectable filters then read. The journal select is assembled from two static
 * tables: for each column group, a text chosen by the part's kind; for each part, a list of FROM
 * lines whose kind says whether a line is copied, filled with the period, or emitted only when a
 * caller list is given. A lazily created shared instance, released at unit finalization, answers
 * lookups such as the key of the System cash box.
 */
#include "entities/CashBoxFX.h"

#include <memory>
#include <vector>

#include "data/MirvanoFX.h"
#include "entities/EconomyKL.h"
#include "entities/HotelSetupTX.h"
#include "foundation/DateTimeKL.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {

// Created on the first call of Shared and deleted in the unit's Finalization; null before and
// after.
TCashBoxFX* gSharedCashBoxInstance = nullptr;  // owned by the unit

// ---- the cash-register journal ------------------------------------------------------
//
// The journal is built from the two tables below: the column groups of the
// select list, one text per kind of part, and the FROM lines of each part with
// the places of the period and of the callers' lists.

// The lists a caller may restrict the journal by.
enum TJournalList { jlHotels, jlDepartments, jlUsers, jlWares, jlWareGroups, JournalListCount };

// Tells SelectForJournalReport how to turn a line into SQL; the last three kinds emit nothing when
// the caller's list is empty.
enum TJournalLineKind {
  jkText,      // the line as it stands
  jkPeriod,    // the line with its two %s filled by the period's From and To
  jkIn,        // "  AND <column> IN (...)" when the list is given
  jkSubWhere,  // "      WHERE <column> IN (...)" when the list is given
  jkIfList,    // the line as it stands when the list is given
};

// One entry of a part's FROM lines; List is read only by the jkIn, jkSubWhere and jkIfList kinds.
struct TJournalLine {
  TJournalLineKind Kind;
  const char* Text;  // the line, or the column of a list condition
  TJournalList List;
};

// The helpers that take no list still set List to jlHotels, because the builder reads
// params[line.List] for every line and that index must be in range.
constexpr TJournalLine L(const char* AText) { return {jkText, AText, jlHotels}; }
constexpr TJournalLine Period(const char* AText) { return {jkPeriod, AText, jlHotels}; }
constexpr TJournalLine In(TJournalList AList, const char* AColumn) { return {jkIn, AColumn, AList}; }
constexpr TJournalLine SubWhere(TJournalList AList, const char* AColumn) { return {jkSubWhere, AColumn, AList}; }
constexpr TJournalLine IfList(TJournalList AList, const char* AText) { return {jkIfList, AText, AList}; }

// The kind of select list of each part (the columns of the table below).
inline constexpr int JournalSelectKind[CashBoxEventCount] = {0, 1, 1, 2, 2, 3, 4, 2, 2, 2, 5};

// The column groups of the select list, one row a group, one text per kind of
// part; "\n" separates the lines of a group, "{i}" stands for the part's
// index and "{name}" for its event name. Index 4 and the bill numbers of 7
// and 9 differ from their kind (see JournalSelectText).
inline constexpr const char* JournalSelectGroups[][6] = {
    // LineDate, GroupDate
    {"T.DateStamp AS LineDate, CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate",
     "I.DateTimeStamp AS LineDate, CONVERT(CHAR(8), I.DateTimeStamp, 112) AS GroupDate",
     "AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
     "AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
     "AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
     "AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate"},
    // Pieces
    {", T.Pieces", ", 1 AS Pieces", ", NULL AS Pieces", ", NULL AS Pieces", ", NULL AS Pieces", ", T.Pieces"},
    // PriceOverwrite
    {", CASE WHEN T.Pieces < 0 THEN ABS(T.PriceOverwrite) * -1 ELSE ABS(T.PriceOverwrite) END AS PriceOverwrite",
     ", NULL AS PriceOverwrite", ", NULL AS PriceOverwrite",
     ", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.Old_Value AS VARCHAR)), 0) AS "
     "PriceOverwrite",
     ", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.Old_Value AS VARCHAR)), 0) AS "
     "PriceOverwrite",
     ", NULL AS PriceOverwrite"},
    // TransactionNumber
    {", T.TransactionNumber", ", I.InvoiceNumber", ", NULL AS TransactionNumber", ", NULL AS TransactionNumber",
     ", NULL AS TransactionNumber", ", I.InvoiceNumber"},
    // Tax, TaxPercent, TextOverwrite, Waregroup, CBE
    {", dbo.GetTaxAmount(T.TransactionNumber) AS Tax, T.VatValue AS TaxPercent, T.TextOverwrite\n"
     ", WG.Text AS Waregroup, CASE WHEN I.BillNumber IS NULL THEN {i} ELSE 1 END AS CBE",
     ", NULL AS Tax, NULL AS TaxPercent, '{name}' AS TextOverwrite, NULL AS Waregroup, {i} AS CBE",
     ", NULL AS Tax, NULL AS TaxPercent, '{name}' AS TextOverwrite, NULL AS Waregroup, {i} AS CBE",
     ", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.New_Value AS VARCHAR)), 0) AS Tax, "
     "NULL AS TaxPercent\n"
     ", W.WareName AS TextOverwrite, WG.Text AS Waregroup\n"
     ", {i} AS CBE",
     ", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.New_Value AS VARCHAR)), 0) AS Tax, "
     "NULL AS TaxPercent\n"
     ", RT.Type AS TextOverwrite, PR.ProductName AS Waregroup\n"
     ", {i} AS CBE",
     ", NULL AS Tax, NULL AS TaxPercent, '{name}' AS TextOverwrite, NULL AS Waregroup, {i} AS CBE"},
    // BillNumber, MergeBillNumber, FolioNumber
    {", I.BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, T.FolioNumber) AS FolioNumber",
     ", I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber",
     ", NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber",
     ", W.SortNumber AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, WG.SortNumber) AS FolioNumber",
     ", NULL AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, PP.DateStamp) AS FolioNumber",
     ", I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber"},
    // CashRegisterMarking, ManufactIdFCU
    {", CashBox.CashRegisterMarking, '' AS ManufactIdFCU", ", I.CashRegisterMarking, I.ManufactIdFCU",
     ", CashBox.CashRegisterMarking, '' AS ManufactIdFCU", ", ''  AS CashRegisterMarking, '' AS ManufactIdFCU",
     ", D.Col_Name AS CashRegisterMarking, '' AS ManufactIdFCU", ", I.CashRegisterMarking, I.ManufactIdFCU"},
    // ReferenceNumber, GuestNumber
    {", F.ReferenceNumber, F.GuestNumber", ", F.ReferenceNumber, F.GuestNumber",
     ", NULL AS ReferenceNumber, NULL AS GuestNumber", ", NULL AS ReferenceNumber, NULL AS GuestNumber",
     ", NULL AS ReferenceNumber, NULL AS GuestNumber", ", F.ReferenceNumber, F.GuestNumber"},
    // CustomerNumber, HotelName
    {", C.CustomerNumber, C.LastName AS HotelName", ", C.CustomerNumber, C.LastName AS HotelName",
     ", C.CustomerNumber, C.LastName AS HotelName", ", NULL AS CustomerNumber, NULL AS HotelName",
     ", NULL AS CustomerNumber, NULL AS HotelName", ", C.CustomerNumber, C.LastName AS HotelName"},
    // UserIDCode
    {", P.UserIDCode", ", P.UserIDCode", ", P.UserIDCode", ", P.UserIDCode", ", P.UserIDCode", ", P.UserIDCode"},
};
// Row indices into JournalSelectGroups of the two groups that JournalSelectText replaces for
// particular parts.
inline constexpr int PriceOverwriteGroup = 2;
inline constexpr int BillNumberGroup = 5;

// The FROM lines of the audit-log parts 3 and 4: the last change of the
// cash box's column in the period.
#define MIRVANO_CASHBOX_AUDIT_PART(COLUMN)                                                                     \
  L("FROM Audit_Log_Transactions AT WITH (NOLOCK)"),                                                          \
      L("INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id"), \
      L("  AND AT.Table_Name = 'CashBox'"), L("  AND d.Col_Name = '" COLUMN "'"),                            \
      L("INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox"),                           \
      In(jlHotels, "CashBox.FK_CustomerHotel"),                                                               \
      L("INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel"),               \
      L("INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber"),                       \
      L("WHERE AT.Audit_Log_Transaction_Id IN ("), L("  SELECT MAX(t.Audit_Log_Transaction_Id)")

// The FROM lines of the report prints 7 and 8.
#define MIRVANO_CASHBOX_REPORT_PART(KEY)                                                                        \
  L("FROM Audit_Log_Transactions AT WITH (NOLOCK)"),                                                           \
      L("INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = "                         \
        "AT.Audit_Log_Transaction_Id"),                                                                         \
      L("  AND AT.Table_Name = 'IdentityFields'"), L("  AND d1.Col_Name = 'IdentityField'"),                  \
      Period("  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)"),               \
      L("  AND d1.Key1 = '" KEY "'"), L("INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber"), \
      L("LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox"),                        \
      L("INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel"),                \
      In(jlHotels, "C.CustomerNumber")

// The two FolioBillXTab and the two Folios lines of parts 1 and 2.
#define MIRVANO_CASHBOX_INVOICE_FOLIOS                                                                 \
  L("INNER JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.BillNumber = I.BillNumber"),                   \
      L("  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber"),                                     \
      L("INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FBX.FolioNumber"),                      \
      L("  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber")

// The FROM lines of the eleven parts, by event index.
const std::vector<std::vector<TJournalLine>>& JournalFromLines() {
  // Built once, on the first call, by the initialisation of a function-local static. The outer
  // index is the event index, so the order must follow CashBoxEventNames and JournalSelectKind,
  // with at least CashBoxEventCount parts. Parts 3 and 4 end the macro inside an open "IN ("
  // subquery, which their own lines finish and close with ")". "{cash}" in parts 2 and 10 is
  // replaced by the cash payment types.
  static const std::vector<std::vector<TJournalLine>> parts = {
      // 0: sales lines
      {L("FROM FolioRestResTableChairsXTab FRTCX WITH (NOLOCK)"),
       L("RIGHT JOIN Folios F WITH (NOLOCK) ON FRTCX.FolioNumber = F.FolioNumber"),
       L("LEFT JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.FolioNumber = F.FolioNumber"),
       L("  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber"),
       L("LEFT JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = FBX.BillNumber"),
       L("  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber"),
       L("INNER JOIN Transactions T WITH (NOLOCK) ON F.FolioNumber = T.FolioNumber"),
       L("  AND T.ShowOnBillFlag = 1"),
       Period("  AND T.DateStamp BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)"),
       In(jlDepartments, "T.FK_DepartmentNumber"),
       L("INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = T.HotelCustomerNumber"),
       In(jlHotels, "C.CustomerNumber"),
       L("INNER JOIN Personel P WITH (NOLOCK) ON T.UserIDNumber = P.UserIDNumber"),
       In(jlUsers, "P.UserIDNumber"),
       L("LEFT JOIN Departments D WITH (NOLOCK) ON T.FK_DepartmentNumber = D.PK_Department"),
       L("INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber"),
       In(jlWares, "W.WareNumber"),
       L("INNER JOIN WareGroups WG WITH (NOLOCK) ON WG.WareGroupNumber = W.WareGroupNumber"),
       In(jlWareGroups, "WG.WareGroupNumber"),
       L("LEFT JOIN ConferenceRooms CR WITH (NOLOCK) ON CR.ConferenceRoomNumber = FRTCX.TableNumber"),
       L("LEFT JOIN TransactionsRelation WITH (NOLOCK) ON TransactionsRelation.FK_TransactionNumber = "
         "T.TransactionNumber"),
       L("LEFT JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = TransactionsRelation.FK_CashBox")},
      // 1: invoices without payment
      {L("FROM Invoices I WITH (NOLOCK)"), MIRVANO_CASHBOX_INVOICE_FOLIOS,
       L("INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber"),
       In(jlUsers, "P.UserIDNumber"),
       L("LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber"),
       L("WHERE F.FolioNumber IN (SELECT FolioNumber FROM Transactions WITH (NOLOCK) WHERE "
         "Transactions.ShowOnBillFlag = 1 AND Transactions.Payment = 0)"),
       Period("  AND I.DateTimeStamp BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)"),
       In(jlHotels, "I.HotelCustomerNumber"), In(jlDepartments, "I.FkDepartment"),
       L("AND I.BillNumber NOT IN ("), L("  SELECT DISTINCT Invoices.BillNumber"), L("  FROM Invoices WITH (NOLOCK)"),
       L("  INNER JOIN Transactions WITH (NOLOCK) ON Invoices.BillNumber = Transactions.InvoiceBillNumber"),
       L("    AND Transactions.ShowOnBillFlag = 1"),
       L("  INNER JOIN Ware WITH (NOLOCK) ON Transactions.WareNumber = Ware.WareNumber"),
       L("  WHERE (Transactions.Payment > 0 OR Ware.Type = 4)"),
       Period("  AND Invoices.DateTimeStamp BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)"), L(")")},
      // 2: cash-register payments of invoices
      {L("FROM Invoices I WITH (NOLOCK)"), MIRVANO_CASHBOX_INVOICE_FOLIOS,
       L("INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber"),
       L("  AND T.HotelCustomerNumber = I.HotelCustomerNumber"), L("  AND T.ShowOnBillFlag = 1"),
       L("  AND T.Payment IN ({cash})"), L("INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber"),
       In(jlWares, "W.WareNumber"),
       L("INNER JOIN WareGroups WG WITH (NOLOCK) ON W.WareGroupNumber = WG.WareGroupNumber"),
       L("INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber"), In(jlUsers, "P.UserIDNumber"),
       L("LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber"),
       Period("WHERE T.DateStamp BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)"),
       In(jlHotels, "I.HotelCustomerNumber"), In(jlDepartments, "I.FkDepartment"), L("")},
      // 3: drawer openings
      {MIRVANO_CASHBOX_AUDIT_PART("OpenCount"), L("  FROM Audit_Log_Transactions T WITH (NOLOCK)"),
       L("    INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id"),
       L("      AND t.Table_Name = 'CashBox' AND d.Col_Name = 'OpenCount'"),
       Period("  WHERE t.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)"),
       L("  GROUP BY d.Key1"), L(")")},
      // 4: petty-cash changes
      {MIRVANO_CASHBOX_AUDIT_PART("Amount"), L("  FROM Audit_Log_Transactions t WITH (NOLOCK)"),
       L("  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id"),
       L("  AND t.Table_Name = 'CashBox'"), L("  AND d.Col_Name = 'Amount'"),
       Period("  WHERE t.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)"),
       L("  GROUP BY d.Key1"), L(")")},
      // 5: ware price changes
      {L("FROM Audit_Log_Transactions AT WITH (NOLOCK)"),
       L("  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id"),
       L("    AND AT.Table_Name = 'Ware' AND d.Col_Name = 'Price'"),
       L("  INNER JOIN Ware W WITH (NOLOCK) ON W.WareNumber = d.Key1"), IfList(jlHotels, "    AND W.WareNumber IN ("),
       IfList(jlHotels, "    SELECT W1.WareNumber FROM Ware W1 WITH (NOLOCK)"),
       IfList(jlHotels, "      INNER JOIN WareDepartmentsXtab WDX WITH (NOLOCK) ON W.WareNumber = WDX.WareNumber"),
       IfList(jlHotels,
              "      INNER JOIN Departments DEP WITH (NOLOCK) ON DEP.PK_Department = WDX.FK_Department"),
       IfList(jlHotels, "      INNER JOIN Customer C WITH (NOLOCK) ON C.HotelNumber = DEP.HotelNumber"),
       SubWhere(jlHotels, "C.CustomerNumber"), IfList(jlHotels, " \t )"),
       L("  INNER JOIN Waregroups WG WITH (NOLOCK) ON W.WaregroupNumber = WG.WaregroupNumber"),
       L("  INNER JOIN Personel p  WITH (NOLOCK) ON p.UserIdNumber = AT.FK_UserIdNumber"),
       L("  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox"),
       Period("WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)")},
      // 6: product price changes
      {L("FROM Audit_Log_Transactions AT WITH (NOLOCK)"),
       L("  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id"),
       L("    AND AT.Table_Name = 'ProductPrice' AND D.Col_Name LIKE '%Price%'"),
       L("  INNER JOIN ProductPrice PP WITH (NOLOCK) ON PP.ProductNumber = d.Key1"),
       L("    AND PP.DateStamp = d.Key2 AND PP.RoomTypeNumber = d.Key3"),
       L("  INNER JOIN Products PR WITH (NOLOCK) ON PR.ProductNumber = PP.ProductNumber"),
       IfList(jlHotels, "    AND PR.ProductNumber IN ("),
       IfList(jlHotels, "    SELECT PHX.ProductNumber FROM ProductHotelXtab PHX WITH (NOLOCK)"),
       SubWhere(jlHotels, "PHX.HotelCustomerNumber"), IfList(jlHotels, "\t)"),
       L("  LEFT JOIN RoomTypes RT WITH (NOLOCK) ON RT.RoomTypeNumber = PP.RoomTypeNumber"),
       L("  INNER JOIN Personel P  WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber"),
       L("  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox"),
       Period("WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)")},
      // 7: Z-report prints
      {MIRVANO_CASHBOX_REPORT_PART("CASHBOXREPORTPRINTIDENTITY")},
      // 8: X-report prints
      {MIRVANO_CASHBOX_REPORT_PART("CASHBOXXREPORTPRINTIDENTITY")},
      // 9: Z-report copies, linked to the print they copy
      {L("FROM Audit_Log_Transactions AT WITH (NOLOCK)"),
       L("INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id"),
       L("  AND AT.Table_Name = 'IdentityFields'"), L("  AND d.Col_Name = 'IdentityField'"),
       Period("  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)"),
       L("  AND d.Key1 = 'CASHBOXREPORTPRINTCOPYIDENTITY'"),
       L("INNER JOIN Audit_Log_TransactionAudit_Log_TransactionXTab Xtab WITH (NOLOCK) ON "
         "Xtab.FKAudit_Log_Transaction_Id2 = AT.Audit_Log_Transaction_Id"),
       L("INNER JOIN Audit_Log_Transactions t1 WITH (NOLOCK) ON t1.Audit_Log_Transaction_Id = "
         "xtab.FKAudit_Log_Transaction_Id1"),
       L("INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = t1.Audit_Log_Transaction_Id"),
       L("  AND t1.Table_Name = 'IdentityFields'"), L("  AND d1.Col_Name = 'IdentityField'"),
       L("  AND d1.Key1 = 'CASHBOXREPORTPRINTIDENTITY'"),
       L("INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber"),
       L("LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox"),
       L("INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel"),
       In(jlHotels, "C.CustomerNumber")},
      // 10: receipt copies
      {L("FROM Audit_Log_Transactions AT WITH (NOLOCK)"),
       L("INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id"),
       L("  AND AT.Table_Name = 'Invoices'"), L("  AND d.Col_Name = 'CopyPrinted'"),
       L("INNER JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = d.Key1"),
       L("  AND I.HotelCustomerNumber = d.Key2"), L("  AND I.FkDepartment = d.Key3"),
       In(jlHotels, "I.HotelCustomerNumber"),
       L("INNER JOIN FolioBillXTab WITH (NOLOCK) ON FolioBillXTab.BillNumber = I.BillNumber"),
       L("INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FolioBillXTab.FolioNumber"),
       L("INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = FolioBillXTab.HotelCustomerNumber"),
       L("INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber"), In(jlUsers, "P.UserIdNumber"),
       L("INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber"),
       L("  AND T.HotelCustomerNumber = I.HotelCustomerNumber"), L("  AND T.ShowOnBillFlag = 1"),
       L("  AND T.Payment IN ({cash})"),
       L("LEFT OUTER JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox"),
       Period("WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)")},
  };
  return parts;
}

#undef MIRVANO_CASHBOX_AUDIT_PART
#undef MIRVANO_CASHBOX_REPORT_PART
#undef MIRVANO_CASHBOX_INVOICE_FOLIOS

// AText with every AFrom replaced by ATo.
String ReplaceAll(String AText, const String& AFrom, const String& ATo) {
  // The search resumes after the inserted text, so an ATo that contains AFrom is not replaced
  // again; e.g. "{i} AS CBE" with "{i}" replaced by "3" gives "3 AS CBE".
  for (size_t pos = AText.find(AFrom); pos != String::npos; pos = AText.find(AFrom, pos + ATo.size()))
    AText.replace(pos, AFrom.size(), ATo);
  return AText;
}

// The text of a column group for the part AIndex.
String JournalSelectText(int AGroup, int AIndex) {
  // Part 4 shows the new petty-cash amount as money instead of its kind's NULL; parts 7 and 9 take
  // the bill number from the print identity in d1, which their FROM lines join.
  if (AGroup == PriceOverwriteGroup && AIndex == 4) return ", CAST(d.New_Value AS MONEY) AS PriceOverwrite";
  if (AGroup == BillNumberGroup && (AIndex == 7 || AIndex == 9))
    return ", d1.New_Value AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber";
  // Example: group 4 for part 1 uses kind 1, so "{i}" becomes "1" and "{name}" becomes the event
  // name of part 1, giving a constant CBE of 1 and the name as TextOverwrite.
  String text = JournalSelectGroups[AGroup][JournalSelectKind[AIndex]];
  text = ReplaceAll(text, "{i}", IntToStr(AIndex));
  return ReplaceAll(text, "{name}", CashBoxEventNames[AIndex]);
}

}  // namespace

TCashBoxFX::TCashBoxFX(TComponent* AOwner, TXState* AState) : TBaseCashBoxFX(AOwner, AState) { NameAfterClass(); }

// Deletes softly: the current row stays and gets MarkAsDeleted set to the system date and time,
// which SelectOnlyActive and SelectSelectable then leave out. With no active dataset, or with the
// dataset at Eof, nothing happens.
void TCashBoxFX::Delete() {
  if (!CurrentActive()) return;
  TDataSet& ds = ActiveDataset();
  if (ds.Eof()) return;
  ds.Edit();
  ds.FieldByName(MirvanoDef->CashBox()->MarkAsDeleted()).SetAsDateTime(THotelSetupTX::SystemDateTimeGet());
  // Post writes the edit back; the stamp is stored only with it.
  ds.Post();
}

// ---- select builders ------------------------------------------------------------

void TCashBoxFX::ExcludeSystem() { WhereSQL().Add("AND Name <> 'System'"); }

// ISNULL treats a missing stamp as 0, so only rows never marked by Delete stay.
void TCashBoxFX::SelectOnlyActive() { WhereSQL().Add("AND ISNULL(MarkAsDeleted, 0) = 0"); }

// Combines the System exclusion and the undeleted test with a required CashRegisterMarking.
void TCashBoxFX::SelectSelectable() {
  WhereSQL().Add("AND Name <> 'System' AND NOT CashRegisterMarking IS NULL AND MArkAsDeleted IS NULL");
}

// An empty list adds no condition, so every department passes rather than an empty IN list being
// built; BindIntegers binds each item and its returned text goes inside IN.
void TCashBoxFX::SelectForDepartment(const String& APK_DepartmentCSV) {
  if (APK_DepartmentCSV.empty()) return;
  WhereSQL().Add("AND FK_Department IN (" + BindIntegers(APK_DepartmentCSV) + ")");
}

// Replaces whatever select text was set before with the three columns an edit list needs, plus the
// table hint from GetTableHintSQL.
void TCashBoxFX::SelectForEditList() {
  SelectSQL().Clear();
  SelectSQL().Add("/*" + SelectSQL().ClassName() + ".SelectForEditList*/ SELECT PK_CashBox, Name, Amount FROM Cashbox" +
                  GetTableHintSQL());
}

// The list follows the captions table: each ordinal whose caption is one of the three names is
// added, in ascending order and comma-separated, and the result replaces "{cash}" in the FROM
// lines.
String TCashBoxFX::CashPaymentTypesCSV() {
  // The payment types Cash, CreditCard and Currency (3, 4 and 6).
  String csv;
  // std::size counts the captions table, so a payment type added with one of these captions is
  // taken up without a change here.
  for (int ordinal = 0; ordinal < static_cast<int>(std::size(PaymentTypeCaptions)); ++ordinal) {
    const String caption = PaymentTypeCaptions[ordinal];
    if (caption != "Cash" && caption != "CreditCard" && caption != "Currency") continue;
    if (!csv.empty()) csv += ",";
    csv += IntToStr(ordinal);
  }
  return csv;
}

// Every group is emitted for every part in the same order, so all parts have the same number and
// order of columns, as UNION requires. A group's text is split at "\n" into separate select lines.
void TCashBoxFX::AddJournalSelectList(int AIndex) {
  for (int group = 0; group < static_cast<int>(std::size(JournalSelectGroups)); ++group) {
    const String text = JournalSelectText(group, AIndex);
    size_t start = 0;
    for (;;) {
      const size_t end = text.find('\n', start);
      // The last piece, or a text without "\n", runs to the end of the text.
      SelectSQL().Add(text.substr(start, end == String::npos ? String::npos : end - start));
      if (end == String::npos) break;
      start = end + 1;
    }
  }
}

// Produces one SELECT per event index, joined by UNION, each with the common select list and its
// own FROM lines, then a single ORDER BY over the whole union.
void TCashBoxFX::SelectForJournalReport(TDateTime AFromDate, TDateTime AToDate, const String& AHotelNumberCSV,
                                        const String& ADepartmentCSV, const String& AUserIdNumberCSV,
                                        const String& AWareGroupCSV, const String& AWareCSV) {
  // The lists' parameters first: an item that is not a number raises before
  // the select part changes. Each list is bound once; every part that
  // carries its column names the same parameters.
  const String lists[JournalListCount] = {AHotelNumberCSV, ADepartmentCSV, AUserIdNumberCSV, AWareCSV,
                                          AWareGroupCSV};
  // Indexed by TJournalList, whose order puts wares before ware groups, unlike the arguments. An
  // empty entry means the list was not given and drops every line that depends on it.
  String params[JournalListCount];
  for (int l = 0; l < JournalListCount; ++l)
    if (!lists[l].empty()) params[l] = BindIntegers(lists[l]);

  // The period spans whole days: From starts at midnight and To ends at 23:59:59.997, the last
  // moment before the next day that a SQL Server DATETIME holds without rounding up.
  const String from = QuotedStr(FormatDateTime(DateFormatYYYYMMDD, AFromDate) + " 00:00:00:000");
  const String to = QuotedStr(FormatDateTime(DateFormatYYYYMMDD, AToDate) + " 23:59:59:997");
  // Computed once and used for every "{cash}" in the parts.
  const String cash = CashPaymentTypesCSV();

  // Cleared so the journal replaces any earlier select text rather than adding to it.
  SelectSQL().Clear();
  const auto& parts = JournalFromLines();
  // Parts are emitted in event index order; most parts put their index into the CBE column, so
  // their rows can be told apart after the union.
  for (int index = 0; index < CashBoxEventCount; ++index) {
    // Only the first part carries the tagging comment; each later part is preceded by UNION
    // between blank lines, which also drops rows that are identical across parts.
    if (index == 0) {
      SelectSQL().Add("/*" + ClassName() + ".SelectForJournalReport*/");
    } else {
      SelectSQL().Add("");
      SelectSQL().Add("UNION");
      SelectSQL().Add("");
    }
    // Each part starts with a comment naming its event, then "SELECT " and the lines of the select
    // list.
    SelectSQL().Add("/*" + String(CashBoxEventNames[index]) + "*/SELECT ");
    AddJournalSelectList(index);
    // The FROM lines are taken in table order; each line's kind decides whether and how it
    // appears.
    for (const TJournalLine& line : parts[index]) {
      // For lines that take no list this reads the hotels entry, and the value goes unused.
      const String& list = params[line.List];
      switch (line.Kind) {
        case jkText:
          // Only copied lines are scanned for "{cash}"; period lines are filled by Format alone.
          SelectSQL().Add(ReplaceAll(line.Text, "{cash}", cash));
          break;
        case jkPeriod:
          // The two %s take From and To in that order, both already quoted.
          SelectSQL().Add(Format(line.Text, {from, to}));
          break;
        case jkIn:
          // When the list is absent the line is omitted, so that part is not restricted by it.
          if (!list.empty()) SelectSQL().Add("  AND " + String(line.Text) + " IN (" + list + ")");
          break;
        case jkSubWhere:
          if (!list.empty()) SelectSQL().Add("      WHERE " + String(line.Text) + " IN (" + list + ")");
          break;
        // In parts 5 and 6 every IfList and SubWhere line is keyed to jlHotels, so the subquery's
        // opening, body and closing parenthesis appear or vanish together.
        case jkIfList:
          if (!list.empty()) SelectSQL().Add(line.Text);
          break;
      }
    }
  }
  // Placed after the last part, it orders the whole union and names the aliases of the select
  // list, which every part must give.
  SelectSQL().Add("ORDER BY LineDate, FolioNumber, BillNumber, Waregroup, TextOverwrite, CashRegisterMarking");
  MarkSqlChanged();
}

// ---- class-level operations -----------------------------------------------------

TCashBoxFX* TCashBoxFX::Shared() {
  // The instance is opened before it is stored: if Open raises, the unique_ptr deletes it and the
  // global stays null, so the next call tries again.
  if (gSharedCashBoxInstance == nullptr) {
    auto instance = std::make_unique<TCashBoxFX>(nullptr);
    instance->Client()->Open();
    gSharedCashBoxInstance = instance.release();
  }
  return gSharedCashBoxInstance;
}

int TCashBoxFX::GetSystemId() {
  const auto* c = MirvanoDef->CashBox();
  // Looks up the key of the cash box named System in the shared instance's client data.
  return Shared()->Client()->Lookup(c->Name(), Variant(String("System")), c->PK_CashBox()).AsInteger();
}

bool TCashBoxFX::LogOpenTray(TXState* AState, int ACashBoxId) {
  // One statement raises the count on the server: two tills that open at
  // the same time each count (a read, add and write back would lose one).
  TExtSQLQuery q(nullptr, AState);
  q.SQL().Add("/*" + StaticClassName() + String(".LogOpenTray*/ UPDATE CashBox SET OpenCount = ISNULL(OpenCount, 0) + 1"));
  q.SQL().Add("WHERE PK_CashBox = :pPK_CashBox");
  q.ParamByName("pPK_CashBox").SetAsInteger(ACashBoxId);
  // True only when a row with that key was updated; an unknown ACashBoxId gives false.
  return q.ExecSQL() > 0;
}

String TCashBoxFX::GetCashBoxEventAbb(const String& AValue) {
  int n = -1;
  // Example: "3" gives the abbreviation of event 3; text that is not a number, or a number outside
  // 0 to CashBoxEventCount-1, comes back unchanged.
  if (TryStrToInt(AValue, n) && n >= 0 && n < CashBoxEventCount) return CashBoxEventAbbreviations[n];
  return AValue;
}

// Builds one line "abbreviation - name" per event in index order, joined by the line breaks of
// TStringList::Text.
String TCashBoxFX::GetCashBoxEventListAbbTextCR_FMT() {
  TStringList list;
  for (int i = 0; i < CashBoxEventCount; ++i)
    list.Add(Format("%s - %s", {String(CashBoxEventAbbreviations[i]), String(CashBoxEventNames[i])}));
  return list.Text();
}

// ---- unit ----------------------------------------------------------------------

namespace CashBoxFX {

// Resets the shared instance so that the first Shared call creates it.
void TUnitController::Initialization() { gSharedCashBoxInstance = nullptr; }

// Frees the instance that Shared created; a later Shared call would create a new one.
void TUnitController::Finalization() {
  delete gSharedCashBoxInstance;
  gSharedCashBoxInstance = nullptr;
}

}  // namespace CashBoxFX

}  // namespace mirvano
