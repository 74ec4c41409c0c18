-- The example database of the night audit: the item rows of the example
-- invoices. The host creates it from this script on its first run.
-- DECIMAL REAL: a decimal column as the embedded engine keeps one (REAL
-- affinity, so a whole value keeps its fraction in arithmetic); COLLATE
-- NOCASE: a text column compared as the server compares texts.
CREATE TABLE Transactions (
  TransactionNumber INTEGER PRIMARY KEY,
  InvoiceBillNumber INT NOT NULL,
  ShowOnBillFlag INT NOT NULL DEFAULT 1,
  MovedDeleted INT NOT NULL DEFAULT 0,
  Payment INT NOT NULL DEFAULT 0,
  TextOverWrite VARCHAR(100) COLLATE NOCASE,
  VATValue DECIMAL REAL(9, 2),
  PriceOverWrite FLOAT,
  Pieces INT
);

-- Bill 5001: three nights with breakfast, a paper, a credit and a line
-- without text and rate; then one row for each condition that keeps a row
-- off the invoice.
INSERT INTO Transactions VALUES (1, 5001, 1, 0, 0, 'Logi enkelrum, patienthotellet', 12, 2240.00, 4);
INSERT INTO Transactions VALUES (2, 5001, 1, 0, 0, 'Frukost', 12, 285.00, 3);
INSERT INTO Transactions VALUES (3, 5001, 1, 0, 0, 'Tidning', 6, 26.50, 1);
INSERT INTO Transactions VALUES (4, 5001, 1, 0, 0, 'Måltider, kväll', 25, 366.50, 1);
INSERT INTO Transactions VALUES (5, 5001, 1, 0, 0, 'Kreditering, för mycket debiterat', 12, -112.00, 1);
INSERT INTO Transactions VALUES (6, 5001, 1, 0, 0, NULL, NULL, 45.00, 1);
INSERT INTO Transactions VALUES (7, 5001, 0, 0, 0, 'Ej på notan', 12, 100.00, 1);
INSERT INTO Transactions VALUES (8, 5001, 1, 1, 0, 'Flyttad till annan nota', 12, 100.00, 1);
INSERT INTO Transactions VALUES (9, 5001, 1, 0, 1, 'Kontant betalning', 0, -500.00, 1);
INSERT INTO Transactions VALUES (10, 5001, 1, 0, 2, 'Kortbetalning', 0, -2000.00, 1);

-- Bill 5002: a company invoice with one room and a conference fee.
INSERT INTO Transactions VALUES (11, 5002, 1, 0, 0, 'Logi dubbelrum', 12, 1890.00, 2);
INSERT INTO Transactions VALUES (12, 5002, 1, 0, 0, 'Konferensavgift', 25, 1250.00, 1);

-- Bill 5003 has no rows of its own on the invoice; bill 5004 belongs to the
-- debtor whose invoices are not exported.
INSERT INTO Transactions VALUES (13, 5003, 0, 0, 0, 'Ej på notan', 12, 50.00, 1);
INSERT INTO Transactions VALUES (14, 5004, 1, 0, 0, 'Logi enkelrum', 12, 560.00, 1);
