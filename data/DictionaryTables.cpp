#include "data/DictionaryTables.h"

#include <vector>

namespace mirvano {

namespace {

// A name in double quotes, its double quotes doubled.
String Quoted(const String& AName) {
  String out = "\"";
  for (char c : AName) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

String QuotedList(const std::vector<const TAttribute*>& AColumns) {
  String out;
  for (const TAttribute* column : AColumns) {
    if (!out.empty()) out += ", ";
    out += Quoted(column->FieldName);
  }
  return out;
}

}  // namespace

bool IsDictionaryColumn(const TAttribute& AAttribute) {
  return AAttribute.FTableName.empty() && AAttribute.DataType != ftUnknown;
}

String EmbeddedColumnType(const TAttribute& AAttribute) {
  switch (AAttribute.DataType) {
    case ftString:
    case ftWideString:
      return AAttribute.FieldSize > 0 ? "VARCHAR(" + IntToStr(AAttribute.FieldSize) + ") COLLATE NOCASE"
                                      : String("VARCHAR COLLATE NOCASE");
    case ftMemo: return "TEXT COLLATE NOCASE";
    case ftSmallint: return "SMALLINT";
    case ftByte: return "TINYINT";
    case ftInteger:
    case ftWord: return "INT";  // not INTEGER: that would make the column the row's identity
    case ftLargeint: return "BIGINT";
    case ftBoolean: return "BIT";
    case ftFloat: return "FLOAT";
    case ftCurrency: return "MONEY REAL";
    case ftBCD:
    case ftFMTBcd: return "DECIMAL REAL(19,4)";
    case ftTimeStamp:
    case ftDateTime: return "DATETIME";
    case ftDate: return "DATE";
    case ftTime: return "TIME";
    case ftBlob: return "IMAGE";
    case ftAutoInc: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    default:
      throw Exception("Column " + AAttribute.FieldName + " has a field type without a column type on the embedded "
                      "database (" + IntToStr(static_cast<int>(AAttribute.DataType)) + ")");
  }
}

String EmbeddedCreateTableSql(const TTableDef& ATable) {
  std::vector<const TAttribute*> columns, keys;
  const TAttribute* identity = nullptr;
  for (const TAttribute* attribute : ATable) {
    if (!IsDictionaryColumn(*attribute)) continue;
    columns.push_back(attribute);
    if (attribute->KeyField) keys.push_back(attribute);
    if (attribute->DataType == ftAutoInc) {
      if (identity != nullptr)
        throw Exception("Table " + ATable.TableName() + " has two identity columns: " + identity->FieldName + " and " +
                        attribute->FieldName);
      identity = attribute;
    }
  }
  if (columns.empty()) throw Exception("Table " + ATable.TableName() + " has no columns");

  String sql = "CREATE TABLE " + Quoted(ATable.TableName()) + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    const TAttribute& column = *columns[i];
    sql += (i == 0 ? "\n  " : ",\n  ") + Quoted(column.FieldName) + " " + EmbeddedColumnType(column);
    if (&column != identity && (column.Required || column.KeyField)) sql += " NOT NULL";
  }
  if (identity == nullptr && !keys.empty()) {
    sql += ",\n  PRIMARY KEY (" + QuotedList(keys) + ")";
  } else if (identity != nullptr && !(keys.empty() || (keys.size() == 1 && keys[0] == identity))) {
    sql += ",\n  UNIQUE (" + QuotedList(keys) + ")";
  }
  return sql + "\n)";
}

}  // namespace mirvano
