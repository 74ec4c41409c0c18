// Field definitions and fields of the dataset engine.
//
// A field belongs to one dataset, which owns it and frees it. A data field
// reads and writes one column of the dataset's rows; a calculated field holds
// a value that the dataset's calc-fields event gives the current row; an
// internal-calc field keeps such a value per row; a lookup field shows the
// result column of the row of another dataset whose key columns match the
// field's key fields. Values are kept as the driver layer reads them
// (TDbxValue), so decimals stay exact; `Value` answers them as a Variant.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dataset/FieldTypes.h"
#include "platform/dataset/ProviderFlags.h"
#include "platform/dbx/DbxTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

class TDataSet;

// The platform's dataset error; messages of a named dataset begin with its
// name and ": ".
MIRVANO_DECLARE_EXCEPTION(EDatabaseError, Exception);
[[noreturn]] void DatabaseError(const String& AMessage, const TDataSet* ADataSet = nullptr);

enum TFieldKind : unsigned char { fkData, fkCalculated, fkLookup, fkInternalCalc };

// A column of a dataset as its source describes it.
struct TFieldDef {
  String Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  int Precision = 0;
  int Scale = 0;
  bool Required = false;
};

class TFieldDefs {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const TFieldDef& operator[](int I) const { return FItems.at(static_cast<size_t>(I)); }
  TFieldDef& operator[](int I) { return FItems.at(static_cast<size_t>(I)); }
  TFieldDef& Add(const String& AName, TFieldType AType, int ASize = 0, bool ARequired = false);
  // Position of the definition of that name (case ignored), -1 when none.
  int IndexOf(const String& AName) const;
  const TFieldDef* Find(const String& AName) const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<TFieldDef> FItems;
};

// The names of a ";"-separated list, trimmed, empty names left out.
std::vector<String> SplitFieldNames(const String& ANames);

// A driver value as a Variant: Null, Boolean, integer, float, currency
// (decimals with at most 4 places), text or date-time.
Variant DbxValueToVariant(const TDbxValue& AValue);
// A Variant as the value of a column of type AType (Empty is Null); money
// and decimals go through Currency, never through a double.
TDbxValue VariantToDbxValue(const Variant& AValue, TFieldType AType);
// Orders two values: Null first, numbers by value (decimals exactly), dates
// by time, texts by character (ignoring case when asked).
int CompareDbxValues(const TDbxValue& A, const TDbxValue& B, bool ACaseInsensitive = false);

class TField : public TObject {
 public:
  // A field of no dataset yet; SetDataSet makes the dataset its owner.
  TField(TFieldType AType = ftUnknown, int ASize = 0);
  ~TField() override;
  MIRVANO_CLASS_NAME(TField)

  TDataSet* DataSet() const { return FDataSet; }
  // Moves the field into ADataSet's fields (the dataset owns it from now
  // on); null takes it out, and the caller owns it again.
  void SetDataSet(TDataSet* ADataSet);

  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& AName);
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  void SetSize(int ASize) { FSize = ASize; }
  bool Required() const { return FRequired; }
  void SetRequired(bool AValue) { FRequired = AValue; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue) { FVisible = AValue; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  // Whether the value may be written while the row is edited or inserted:
  // a data or internal-calc field that is not read-only, of a dataset that
  // can be modified. Field classes may answer otherwise.
  virtual bool CanModify() const;
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind AKind) { FFieldKind = AKind; }
  // How a provider writes the field back; in-update and in-where by default.
  TProviderFlags ProviderFlags() const { return FProviderFlags; }
  void SetProviderFlags(TProviderFlags AFlags) { FProviderFlags = AFlags; }
  // Display of numbers: as money, and the digits shown.
  bool CurrencyDisplay() const { return FCurrency; }
  void SetCurrency(bool AValue) { FCurrency = AValue; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int AValue) { FPrecision = AValue; }
  // The position among the dataset's fields; the column of the row values
  // (-1 for calculated and lookup fields).
  int Index() const;
  int FieldNo() const { return FFieldNo; }

  // Lookup fields: this dataset's key fields (";"-separated), the dataset
  // looked in, its key fields and the result field.
  String KeyFields;
  TDataSet* LookupDataSet = nullptr;
  String LookupKeyFields;
  String LookupResultField;

  // The value of the active row: the row being edited, the row whose
  // fields are calculated, or the current row; Null without a row.
  TDbxValue Data() const;
  // The value the row had before its pending change (the current value for
  // a row without one; Null for an inserted row).
  TDbxValue OldData() const;
  // Writes the value of the active row; the dataset must be in edit or
  // insert state (calculated fields: while fields are calculated).
  void SetData(const TDbxValue& AValue);

  Variant Value() const { return DbxValueToVariant(Data()); }
  Variant OldValue() const { return DbxValueToVariant(OldData()); }
  void SetValue(const Variant& AValue) { SetData(VariantToDbxValue(AValue, FDataType)); }
  bool IsNull() const { return Data().IsNull(); }
  void Clear() { SetData(TDbxValue::Null()); }

  String AsString() const { return Data().AsText(); }
  int32_t AsInteger() const;
  int64_t AsLargeInt() const;
  bool AsBoolean() const;
  double AsFloat() const;
  // Money, exact for decimal columns; more decimals are rounded half away
  // from zero; a binary float is rounded to four decimals once.
  int64_t AsCurrencyRaw() const;
  Currency AsCurrency() const { return Currency::FromRaw(AsCurrencyRaw()); }
  // Decimal text, exact for decimal columns.
  String AsBCD() const { return Data().AsDecimalText(); }
  TDateTime AsDateTime() const;
  TSQLTimeStamp AsSQLTimeStamp() const { return DbxDecodeDateTime(AsDateTime()); }
  // The raw content of a blob or bytes field (a text's UTF-8 bytes).
  std::string AsBytes() const;

  void SetAsString(const String& AValue);
  void SetAsInteger(int32_t AValue) { SetAsLargeInt(AValue); }
  void SetAsLargeInt(int64_t AValue);
  void SetAsBoolean(bool AValue) { SetData(TDbxValue::FromBool(AValue)); }
  void SetAsFloat(double AValue);
  void SetAsCurrency(Currency AValue);
  void SetAsBCD(const String& ADecimal) { SetData(TDbxValue::FromDecimal(ADecimal)); }
  void SetAsDateTime(TDateTime AValue);
  void SetAsSQLTimeStamp(const TSQLTimeStamp& AValue) { SetAsDateTime(DbxEncodeDateTime(AValue)); }
  void SetAsBytes(const std::string& ABytes) { SetData(TDbxValue::FromBytes(ABytes)); }

 private:
  friend class TDataSet;
  // Sets every property back to what a new field of its type has (name,
  // type and size stay); the dataset does this to a field it keeps for its
  // next opening. Keep in step with the members below.
  void ResetAsNew();
  TDataSet* FDataSet = nullptr;
  String FFieldName;
  TFieldType FDataType;
  int FSize;
  int FPrecision = 0;
  bool FRequired = false;
  bool FVisible = true;
  bool FReadOnly = false;
  bool FCurrency = false;
  TFieldKind FFieldKind = fkData;
  TProviderFlags FProviderFlags{pfInUpdate, pfInWhere};
  int FFieldNo = -1;
  bool FDefault = false;  // made by the dataset on open, freed on close
};

// A text field of a fixed maximum size.
class TStringField : public TField {
 public:
  explicit TStringField(int ASize = 20, TFieldType AType = ftString) : TField(AType, ASize) {}
  MIRVANO_CLASS_NAME(TStringField)
};

// A blob, memo or graphic field: its value is the content's bytes.
class TBlobField : public TField {
 public:
  explicit TBlobField(TFieldType AType = ftBlob) : TField(AType, 0) {}
  MIRVANO_CLASS_NAME(TBlobField)
};

// A nested-dataset field: it holds no value of its own.
class TDataSetField : public TField {
 public:
  TDataSetField() : TField(ftDataSet, 0) {}
  MIRVANO_CLASS_NAME(TDataSetField)
};

// A new field of the class for a field type (TStringField for texts,
// TBlobField for blobs, memos and graphics, TDataSetField for nested
// datasets, TField otherwise), owned by nobody yet.
std::unique_ptr<TField> CreateFieldOfType(TFieldType AType, int ASize = 0);

}  // namespace mirvano
