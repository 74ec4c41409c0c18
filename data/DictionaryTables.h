// Tables of the data dictionary on the embedded engine: the CREATE TABLE
// statement that makes a dictionary table there as the server holds it.
//
// A table's columns are the attributes of its definition that name no related
// table (lookups and relations are not columns). Each column gets the engine's
// type for its field type and size:
//
//   ftString n, ftWideString n   VARCHAR(n) COLLATE NOCASE
//   ftMemo                       TEXT COLLATE NOCASE
//   ftSmallint / ftByte          SMALLINT / TINYINT
//   ftInteger, ftWord            INT
//   ftLargeint                   BIGINT
//   ftBoolean                    BIT
//   ftFloat                      FLOAT
//   ftCurrency                   MONEY REAL          (read back with four decimals)
//   ftBCD, ftFMTBcd              DECIMAL REAL(19,4)  (read back with four decimals)
//   ftTimeStamp, ftDateTime      DATETIME
//   ftDate / ftTime              DATE / TIME
//   ftBlob                       IMAGE
//   ftAutoInc                    INTEGER PRIMARY KEY AUTOINCREMENT
//
// The word REAL in the money and decimal types gives the columns SQLite's REAL
// affinity: a whole amount keeps its fraction (bound as "10.0000" it stays
// 10.0, not the integer 10), so arithmetic on it divides as the server's does;
// the engine reads the declared MONEY or DECIMAL(19,4) from the same text.
// Texts compare without regard to case, as under the server's default
// collation (the engine folds the letters A to Z). Required and key columns
// are NOT NULL; the key columns, in definition order, form the PRIMARY KEY.
// An ftAutoInc column is the table's identity: its values come from the
// engine when an insert leaves them out, and @@identity answers the last one.
// The engine keeps an identity only as the row's own key, so an ftAutoInc
// column is always the primary key; a dictionary key that is not that column
// alone becomes a UNIQUE constraint over its columns.
#pragma once

#include "data/DataClasses.h"

namespace mirvano {

// Whether the attribute is a column of the definition's own table.
bool IsDictionaryColumn(const TAttribute& AAttribute);

// The embedded engine's type of one column (see above), with COLLATE NOCASE
// for texts; raises Exception for a field type that has no column type.
String EmbeddedColumnType(const TAttribute& AAttribute);

// The CREATE TABLE statement for the table definition. Names stand in double
// quotes. Raises Exception for a definition without columns, for a field type
// without a column type and for a table with more than one ftAutoInc column.
String EmbeddedCreateTableSql(const TTableDef& ATable);

}  // namespace mirvano
