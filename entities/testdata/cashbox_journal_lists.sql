/*TCashBoxFX.SelectForJournalReport*/
/*Cash Incomplete Sales*/SELECT 
T.DateStamp AS LineDate, CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate
, T.Pieces
, CASE WHEN T.Pieces < 0 THEN ABS(T.PriceOverwrite) * -1 ELSE ABS(T.PriceOverwrite) END AS PriceOverwrite
, T.TransactionNumber
, dbo.GetTaxAmount(T.TransactionNumber) AS Tax, T.VatValue AS TaxPercent, T.TextOverwrite
, WG.Text AS Waregroup, CASE WHEN I.BillNumber IS NULL THEN 0 ELSE 1 END AS CBE
, I.BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, T.FolioNumber) AS FolioNumber
, CashBox.CashRegisterMarking, '' AS ManufactIdFCU
, F.ReferenceNumber, F.GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM FolioRestResTableChairsXTab FRTCX WITH (NOLOCK)
RIGHT JOIN Folios F WITH (NOLOCK) ON FRTCX.FolioNumber = F.FolioNumber
LEFT JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.FolioNumber = F.FolioNumber
  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber
LEFT JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = FBX.BillNumber
  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber
INNER JOIN Transactions T WITH (NOLOCK) ON F.FolioNumber = T.FolioNumber
  AND T.ShowOnBillFlag = 1
  AND T.DateStamp BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
  AND T.FK_DepartmentNumber IN (?)
INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = T.HotelCustomerNumber
  AND C.CustomerNumber IN (?,?)
INNER JOIN Personel P WITH (NOLOCK) ON T.UserIDNumber = P.UserIDNumber
  AND P.UserIDNumber IN (?)
LEFT JOIN Departments D WITH (NOLOCK) ON T.FK_DepartmentNumber = D.PK_Department
INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber
  AND W.WareNumber IN (?,?)
INNER JOIN WareGroups WG WITH (NOLOCK) ON WG.WareGroupNumber = W.WareGroupNumber
  AND WG.WareGroupNumber IN (?)
LEFT JOIN ConferenceRooms CR WITH (NOLOCK) ON CR.ConferenceRoomNumber = FRTCX.TableNumber
LEFT JOIN TransactionsRelation WITH (NOLOCK) ON TransactionsRelation.FK_TransactionNumber = T.TransactionNumber
LEFT JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = TransactionsRelation.FK_CashBox

UNION

/*Cash Receipt Sales*/SELECT 
I.DateTimeStamp AS LineDate, CONVERT(CHAR(8), I.DateTimeStamp, 112) AS GroupDate
, 1 AS Pieces
, NULL AS PriceOverwrite
, I.InvoiceNumber
, NULL AS Tax, NULL AS TaxPercent, 'Cash Receipt Sales' AS TextOverwrite, NULL AS Waregroup, 1 AS CBE
, I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber
, I.CashRegisterMarking, I.ManufactIdFCU
, F.ReferenceNumber, F.GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM Invoices I WITH (NOLOCK)
INNER JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.BillNumber = I.BillNumber
  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber
INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FBX.FolioNumber
  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber
INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber
  AND P.UserIDNumber IN (?)
LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber
WHERE F.FolioNumber IN (SELECT FolioNumber FROM Transactions WITH (NOLOCK) WHERE Transactions.ShowOnBillFlag = 1 AND Transactions.Payment = 0)
  AND I.DateTimeStamp BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
  AND I.HotelCustomerNumber IN (?,?)
  AND I.FkDepartment IN (?)
AND I.BillNumber NOT IN (
  SELECT DISTINCT Invoices.BillNumber
  FROM Invoices WITH (NOLOCK)
  INNER JOIN Transactions WITH (NOLOCK) ON Invoices.BillNumber = Transactions.InvoiceBillNumber
    AND Transactions.ShowOnBillFlag = 1
  INNER JOIN Ware WITH (NOLOCK) ON Transactions.WareNumber = Ware.WareNumber
  WHERE (Transactions.Payment > 0 OR Ware.Type = 4)
  AND Invoices.DateTimeStamp BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
)

UNION

/*Cash Receipt Sales*/SELECT 
I.DateTimeStamp AS LineDate, CONVERT(CHAR(8), I.DateTimeStamp, 112) AS GroupDate
, 1 AS Pieces
, NULL AS PriceOverwrite
, I.InvoiceNumber
, NULL AS Tax, NULL AS TaxPercent, 'Cash Receipt Sales' AS TextOverwrite, NULL AS Waregroup, 2 AS CBE
, I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber
, I.CashRegisterMarking, I.ManufactIdFCU
, F.ReferenceNumber, F.GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM Invoices I WITH (NOLOCK)
INNER JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.BillNumber = I.BillNumber
  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber
INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FBX.FolioNumber
  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber
INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber
  AND T.HotelCustomerNumber = I.HotelCustomerNumber
  AND T.ShowOnBillFlag = 1
  AND T.Payment IN (3,4,6)
INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber
  AND W.WareNumber IN (?,?)
INNER JOIN WareGroups WG WITH (NOLOCK) ON W.WareGroupNumber = WG.WareGroupNumber
INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber
  AND P.UserIDNumber IN (?)
LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber
WHERE T.DateStamp BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
  AND I.HotelCustomerNumber IN (?,?)
  AND I.FkDepartment IN (?)


UNION

/*Cash Drawer Opening*/SELECT 
AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate
, NULL AS Pieces
, NULL AS PriceOverwrite
, NULL AS TransactionNumber
, NULL AS Tax, NULL AS TaxPercent, 'Cash Drawer Opening' AS TextOverwrite, NULL AS Waregroup, 3 AS CBE
, NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber
, CashBox.CashRegisterMarking, '' AS ManufactIdFCU
, NULL AS ReferenceNumber, NULL AS GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM Audit_Log_Transactions AT WITH (NOLOCK)
INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id
  AND AT.Table_Name = 'CashBox'
  AND d.Col_Name = 'OpenCount'
INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox
  AND CashBox.FK_CustomerHotel IN (?,?)
INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel
INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber
WHERE AT.Audit_Log_Transaction_Id IN (
  SELECT MAX(t.Audit_Log_Transaction_Id)
  FROM Audit_Log_Transactions T WITH (NOLOCK)
    INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id
      AND t.Table_Name = 'CashBox' AND d.Col_Name = 'OpenCount'
  WHERE t.Modified_Date BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
  GROUP BY d.Key1
)

UNION

/*Petty Cash Change*/SELECT 
AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate
, NULL AS Pieces
, CAST(d.New_Value AS MONEY) AS PriceOverwrite
, NULL AS TransactionNumber
, NULL AS Tax, NULL AS TaxPercent, 'Petty Cash Change' AS TextOverwrite, NULL AS Waregroup, 4 AS CBE
, NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber
, CashBox.CashRegisterMarking, '' AS ManufactIdFCU
, NULL AS ReferenceNumber, NULL AS GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM Audit_Log_Transactions AT WITH (NOLOCK)
INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id
  AND AT.Table_Name = 'CashBox'
  AND d.Col_Name = 'Amount'
INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox
  AND CashBox.FK_CustomerHotel IN (?,?)
INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel
INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber
WHERE AT.Audit_Log_Transaction_Id IN (
  SELECT MAX(t.Audit_Log_Transaction_Id)
  FROM Audit_Log_Transactions t WITH (NOLOCK)
  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id
  AND t.Table_Name = 'CashBox'
  AND d.Col_Name = 'Amount'
  WHERE t.Modified_Date BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
  GROUP BY d.Key1
)

UNION

/*Price Changed Ware*/SELECT 
AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate
, NULL AS Pieces
, ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.Old_Value AS VARCHAR)), 0) AS PriceOverwrite
, NULL AS TransactionNumber
, ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.New_Value AS VARCHAR)), 0) AS Tax, NULL AS TaxPercent
, W.WareName AS TextOverwrite, WG.Text AS Waregroup
, 5 AS CBE
, W.SortNumber AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, WG.SortNumber) AS FolioNumber
, ''  AS CashRegisterMarking, '' AS ManufactIdFCU
, NULL AS ReferenceNumber, NULL AS GuestNumber
, NULL AS CustomerNumber, NULL AS HotelName
, P.UserIDCode
FROM Audit_Log_Transactions AT WITH (NOLOCK)
  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id
    AND AT.Table_Name = 'Ware' AND d.Col_Name = 'Price'
  INNER JOIN Ware W WITH (NOLOCK) ON W.WareNumber = d.Key1
    AND W.WareNumber IN (
    SELECT W1.WareNumber FROM Ware W1 WITH (NOLOCK)
      INNER JOIN WareDepartmentsXtab WDX WITH (NOLOCK) ON W.WareNumber = WDX.WareNumber
      INNER JOIN Departments DEP WITH (NOLOCK) ON DEP.PK_Department = WDX.FK_Department
      INNER JOIN Customer C WITH (NOLOCK) ON C.HotelNumber = DEP.HotelNumber
      WHERE C.CustomerNumber IN (?,?)
 	 )
  INNER JOIN Waregroups WG WITH (NOLOCK) ON W.WaregroupNumber = WG.WaregroupNumber
  INNER JOIN Personel p  WITH (NOLOCK) ON p.UserIdNumber = AT.FK_UserIdNumber
  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox
WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')

UNION

/*Price Changed Product*/SELECT 
AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate
, NULL AS Pieces
, ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.Old_Value AS VARCHAR)), 0) AS PriceOverwrite
, NULL AS TransactionNumber
, ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.New_Value AS VARCHAR)), 0) AS Tax, NULL AS TaxPercent
, RT.Type AS TextOverwrite, PR.ProductName AS Waregroup
, 6 AS CBE
, NULL AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, PP.DateStamp) AS FolioNumber
, D.Col_Name AS CashRegisterMarking, '' AS ManufactIdFCU
, NULL AS ReferenceNumber, NULL AS GuestNumber
, NULL AS CustomerNumber, NULL AS HotelName
, P.UserIDCode
FROM Audit_Log_Transactions AT WITH (NOLOCK)
  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id
    AND AT.Table_Name = 'ProductPrice' AND D.Col_Name LIKE '%Price%'
  INNER JOIN ProductPrice PP WITH (NOLOCK) ON PP.ProductNumber = d.Key1
    AND PP.DateStamp = d.Key2 AND PP.RoomTypeNumber = d.Key3
  INNER JOIN Products PR WITH (NOLOCK) ON PR.ProductNumber = PP.ProductNumber
    AND PR.ProductNumber IN (
    SELECT PHX.ProductNumber FROM ProductHotelXtab PHX WITH (NOLOCK)
      WHERE PHX.HotelCustomerNumber IN (?,?)
	)
  LEFT JOIN RoomTypes RT WITH (NOLOCK) ON RT.RoomTypeNumber = PP.RoomTypeNumber
  INNER JOIN Personel P  WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber
  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox
WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')

UNION

/*Z-Report Print*/SELECT 
AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate
, NULL AS Pieces
, NULL AS PriceOverwrite
, NULL AS TransactionNumber
, NULL AS Tax, NULL AS TaxPercent, 'Z-Report Print' AS TextOverwrite, NULL AS Waregroup, 7 AS CBE
, d1.New_Value AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber
, CashBox.CashRegisterMarking, '' AS ManufactIdFCU
, NULL AS ReferenceNumber, NULL AS GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM Audit_Log_Transactions AT WITH (NOLOCK)
INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id
  AND AT.Table_Name = 'IdentityFields'
  AND d1.Col_Name = 'IdentityField'
  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
  AND d1.Key1 = 'CASHBOXREPORTPRINTIDENTITY'
INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber
LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox
INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel
  AND C.CustomerNumber IN (?,?)

UNION

/*X-Report Print*/SELECT 
AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate
, NULL AS Pieces
, NULL AS PriceOverwrite
, NULL AS TransactionNumber
, NULL AS Tax, NULL AS TaxPercent, 'X-Report Print' AS TextOverwrite, NULL AS Waregroup, 8 AS CBE
, NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber
, CashBox.CashRegisterMarking, '' AS ManufactIdFCU
, NULL AS ReferenceNumber, NULL AS GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM Audit_Log_Transactions AT WITH (NOLOCK)
INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id
  AND AT.Table_Name = 'IdentityFields'
  AND d1.Col_Name = 'IdentityField'
  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
  AND d1.Key1 = 'CASHBOXXREPORTPRINTIDENTITY'
INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber
LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox
INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel
  AND C.CustomerNumber IN (?,?)

UNION

/*Z-Report Copy*/SELECT 
AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate
, NULL AS Pieces
, NULL AS PriceOverwrite
, NULL AS TransactionNumber
, NULL AS Tax, NULL AS TaxPercent, 'Z-Report Copy' AS TextOverwrite, NULL AS Waregroup, 9 AS CBE
, d1.New_Value AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber
, CashBox.CashRegisterMarking, '' AS ManufactIdFCU
, NULL AS ReferenceNumber, NULL AS GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM Audit_Log_Transactions AT WITH (NOLOCK)
INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id
  AND AT.Table_Name = 'IdentityFields'
  AND d.Col_Name = 'IdentityField'
  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
  AND d.Key1 = 'CASHBOXREPORTPRINTCOPYIDENTITY'
INNER JOIN Audit_Log_TransactionAudit_Log_TransactionXTab Xtab WITH (NOLOCK) ON Xtab.FKAudit_Log_Transaction_Id2 = AT.Audit_Log_Transaction_Id
INNER JOIN Audit_Log_Transactions t1 WITH (NOLOCK) ON t1.Audit_Log_Transaction_Id = xtab.FKAudit_Log_Transaction_Id1
INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = t1.Audit_Log_Transaction_Id
  AND t1.Table_Name = 'IdentityFields'
  AND d1.Col_Name = 'IdentityField'
  AND d1.Key1 = 'CASHBOXREPORTPRINTIDENTITY'
INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber
LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox
INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel
  AND C.CustomerNumber IN (?,?)

UNION

/*Cash Receipt Copy*/SELECT 
AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate
, T.Pieces
, NULL AS PriceOverwrite
, I.InvoiceNumber
, NULL AS Tax, NULL AS TaxPercent, 'Cash Receipt Copy' AS TextOverwrite, NULL AS Waregroup, 10 AS CBE
, I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber
, I.CashRegisterMarking, I.ManufactIdFCU
, F.ReferenceNumber, F.GuestNumber
, C.CustomerNumber, C.LastName AS HotelName
, P.UserIDCode
FROM Audit_Log_Transactions AT WITH (NOLOCK)
INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id
  AND AT.Table_Name = 'Invoices'
  AND d.Col_Name = 'CopyPrinted'
INNER JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = d.Key1
  AND I.HotelCustomerNumber = d.Key2
  AND I.FkDepartment = d.Key3
  AND I.HotelCustomerNumber IN (?,?)
INNER JOIN FolioBillXTab WITH (NOLOCK) ON FolioBillXTab.BillNumber = I.BillNumber
INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FolioBillXTab.FolioNumber
INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = FolioBillXTab.HotelCustomerNumber
INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber
  AND P.UserIdNumber IN (?)
INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber
  AND T.HotelCustomerNumber = I.HotelCustomerNumber
  AND T.ShowOnBillFlag = 1
  AND T.Payment IN (3,4,6)
LEFT OUTER JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox
WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, '20260301 00:00:00:000') AND CONVERT(DATETIME, '20260305 23:59:59:997')
ORDER BY LineDate, FolioNumber, BillNumber, Waregroup, TextOverwrite, CashRegisterMarking
