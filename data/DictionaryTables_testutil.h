// Tests' tables on the embedded engine, made from the data dictionary.
//
//   testing::TDictionaryTables tables(Folder.File("hotel.db"));
//   tables.Create({"Customer", "Transactions"});
//   tables.Seed("Customer", {"CustomerNumber", "LASTNAME", "CustomerTypeNumber"},
//               {{1, "Alba", 1}, {2, "Berg", 7}});
//
// Seed fills the required columns that a test leaves out with zeros, so a
// test names only the columns it is about.
//
// A table is looked up in a dictionary of the helper's own (built as the
// framework builds MirvanoDef) and then in the tests'
// additions, data/testdata/dictionary_additions.tsv: tables the dictionary
// lacks, written in the dictionary's own format (tools/dictionary.tsv).
#pragma once

#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/DictionaryTables.h"
#include "data/MirvanoFX.h"
#include "platform/dbx/DbxTypes.h"
#include "platform/dbx/EmbeddedEngine.h"
#include "platform/rtl/Variants.h"

namespace mirvano::testing {

// The table definitions of a file in the dictionary's format: its columns
// (kinds col and cur) by the definition and currency forms of TTableDef::Add;
// lookups and relations are left out, since they make no columns.
inline std::vector<std::unique_ptr<TTableDef>> ReadDictionaryFile(const std::string& APath) {
  static const std::map<std::string, TFieldType> types = {
      {"ftString", ftString},   {"ftSmallint", ftSmallint}, {"ftInteger", ftInteger}, {"ftBoolean", ftBoolean},
      {"ftFloat", ftFloat},     {"ftCurrency", ftCurrency}, {"ftAutoInc", ftAutoInc}, {"ftBlob", ftBlob},
      {"ftMemo", ftMemo},       {"ftTimeStamp", ftTimeStamp}, {"ftFMTBcd", ftFMTBcd}, {"ftByte", ftByte}};
  std::ifstream in(APath);
  if (!in) throw Exception("Cannot read " + APath);
  std::vector<std::unique_ptr<TTableDef>> tables;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    while (cells.size() < 12) cells.emplace_back();
    const std::string& kind = cells[1];
    const auto type = types.find(cells[3]);
    if (cells.size() != 12 || type == types.end() || cells[4].empty())
      throw Exception(APath + ":" + std::to_string(n) + ": not a dictionary row");
    if (kind != "col" && kind != "cur") continue;
    if (tables.empty() || tables.back()->TableName() != cells[0]) {
      tables.push_back(std::make_unique<TTableDef>(true));
      tables.back()->SetTableName(cells[0]);
    }
    const bool required = cells[5].find('R') != std::string::npos;
    const bool visible = cells[5].find('V') != std::string::npos;
    const bool key = cells[5].find('K') != std::string::npos;
    const int size = std::stoi(cells[4]);
    if (kind == "cur")
      tables.back()->Add(cells[2], true, 10, type->second, size, required, visible, key, 0, 0, "", "", "", "");
    else
      tables.back()->Add(cells[2], type->second, size, required, visible, key, 0, 0, "", "", "", "");
  }
  return tables;
}

// The definition of a dictionary table or of a tests' addition; raises
// Exception for a name that neither holds.
inline const TTableDef& DictionaryTable(const String& AName) {
  // A dictionary of the helper's own: the framework's MirvanoDef comes and
  // goes with the units, which tests start and stop at will.
  static const TMirvanoDef dictionary(true);
  if (const TTableDef* table = dictionary.TableByName(AName)) return *table;
  static const std::vector<std::unique_ptr<TTableDef>> additions =
      ReadDictionaryFile(MIRVANO_SOURCE_DIR "/data/testdata/dictionary_additions.tsv");
  for (const auto& table : additions)
    if (SameDefName(table->TableName(), AName)) return *table;
  throw Exception("No dictionary table " + AName);
}

// A test's value as the engine binds it: Empty and Null as Null, numbers,
// money, date-times and texts as themselves.
inline TDbxValue DbxValueOf(const Variant& AValue) {
  switch (AValue.VarType()) {
    case varEmpty:
    case varNull: return TDbxValue::Null();
    case varBoolean: return TDbxValue::FromBool(AValue.AsBoolean());
    case varSingle:
    case varDouble: return TDbxValue::FromFloat(AValue.AsDouble());
    case varCurrency: return TDbxValue::FromDecimal(DbxRawCurrencyToText(AValue.AsCurrency().Raw()));
    case varDate: return TDbxValue::FromDateTime(AValue.AsDateTime());
    case varUString: return TDbxValue::FromText(AValue.AsString());
    default: return TDbxValue::FromInt(AValue.AsInt64());
  }
}

// An embedded database file (created empty when missing) with a connection
// of its own, on which tests make dictionary tables and seed their rows.
class TDictionaryTables {
 public:
  explicit TDictionaryTables(const std::string& ADatabaseFile) {
    std::ofstream(ADatabaseFile, std::ios::app).close();
    TDbxParams params;
    params.SetValue("Database", ADatabaseFile);
    FConnection = ConnectEmbedded(params, TDbxConnectContext{});
  }

  // Creates each named table from its definition.
  void Create(std::initializer_list<String> ATableNames) {
    for (const String& name : ATableNames) FConnection->Prepare(EmbeddedCreateTableSql(DictionaryTable(name)))->Execute({});
  }

  // Inserts one row per entry of ARows, its values in the order of AColumns;
  // every value is a statement parameter. A required column that AColumns
  // leaves out (other than a key) gets its type's zero: 0, the empty text,
  // False, the date 0; key columns other than the identity are the test's to
  // give.
  void Seed(const String& ATable, const std::vector<String>& AColumns, const std::vector<std::vector<Variant>>& ARows) {
    std::vector<String> columns = AColumns;
    std::vector<TDbxValue> zeros;
    for (const TAttribute* a : DictionaryTable(ATable)) {
      if (!IsDictionaryColumn(*a) || !a->Required || a->KeyField || a->DataType == ftAutoInc) continue;
      bool given = false;
      for (const String& name : AColumns) given = given || SameDefName(name, a->FieldName);
      if (given) continue;
      columns.push_back(a->FieldName);
      switch (a->DataType) {
        case ftString:
        case ftWideString:
        case ftMemo: zeros.push_back(TDbxValue::FromText("")); break;
        case ftBlob: zeros.push_back(TDbxValue::FromBytes("")); break;
        case ftBoolean: zeros.push_back(TDbxValue::FromBool(false)); break;
        case ftTimeStamp:
        case ftDateTime:
        case ftDate: zeros.push_back(TDbxValue::FromDateTime(0)); break;
        default: zeros.push_back(TDbxValue::FromInt(0)); break;
      }
    }
    String sql = "INSERT INTO \"" + ATable + "\" (", marks;
    for (size_t i = 0; i < columns.size(); ++i) {
      sql += (i == 0 ? "\"" : ", \"") + columns[i] + "\"";
      marks += i == 0 ? "?" : ", ?";
    }
    const auto statement = FConnection->Prepare(sql + ") VALUES (" + marks + ")");
    for (const auto& row : ARows) {
      if (row.size() != AColumns.size())
        throw Exception("A row for " + ATable + " has " + std::to_string(row.size()) + " values for " +
                        std::to_string(AColumns.size()) + " columns");
      std::vector<TDbxValue> values;
      for (const Variant& value : row) values.push_back(DbxValueOf(value));
      values.insert(values.end(), zeros.begin(), zeros.end());
      statement->Execute(values);
    }
  }

  IDbxConnection& Connection() { return *FConnection; }

 private:
  std::unique_ptr<IDbxConnection> FConnection;
};

}  // namespace mirvano::testing
