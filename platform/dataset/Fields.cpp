#include "platform/dataset/Fields.h"

#include <cmath>
#include <limits>

#include "platform/dataset/DataSet.h"

namespace mirvano {

void DatabaseError(const String& AMessage, const TDataSet* ADataSet) {
  if (ADataSet != nullptr && !ADataSet->Name().empty()) throw EDatabaseError(ADataSet->Name() + ": " + AMessage);
  throw EDatabaseError(AMessage);
}

// ---- TFieldDefs ----

TFieldDef& TFieldDefs::Add(const String& AName, TFieldType AType, int ASize, bool ARequired) {
  TFieldDef def;
  def.Name = AName;
  def.DataType = AType;
  def.Size = ASize;
  def.Required = ARequired;
  FItems.push_back(def);
  return FItems.back();
}

int TFieldDefs::IndexOf(const String& AName) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i].Name, AName)) return static_cast<int>(i);
  return -1;
}

const TFieldDef* TFieldDefs::Find(const String& AName) const {
  const int i = IndexOf(AName);
  return i < 0 ? nullptr : &FItems[static_cast<size_t>(i)];
}

std::vector<String> SplitFieldNames(const String& ANames) {
  std::vector<String> out;
  size_t start = 0;
  for (;;) {
    const size_t end = ANames.find(';', start);
    const String name = Trim(ANames.substr(start, end == String::npos ? String::npos : end - start));
    if (!name.empty()) out.push_back(name);
    if (end == String::npos) break;
    start = end + 1;
  }
  return out;
}

// ---- value conversions ----

Variant DbxValueToVariant(const TDbxValue& AValue) {
  switch (AValue.Kind()) {
    case TDbxKind::Null:
      return Variant::Null();
    case TDbxKind::Boolean:
      return Variant(AValue.AsBool());
    case TDbxKind::Integer: {
      const int64_t v = AValue.AsInt();
      if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
      return Variant(static_cast<long long>(v));
    }
    case TDbxKind::Float:
      return Variant(AValue.AsFloat());
    case TDbxKind::Decimal: {
      const String text = AValue.AsDecimalText();
      const size_t point = text.find('.');
      int64_t raw = 0;
      if ((point == String::npos || text.size() - point - 1 <= 4) && DbxTextToRawCurrency(text, raw))
        return Variant(Currency::FromRaw(raw));
      return Variant(AValue.AsFloat());
    }
    case TDbxKind::Text:
    case TDbxKind::Bytes:
      return Variant(AValue.AsText());
    case TDbxKind::Date:
    case TDbxKind::Time:
    case TDbxKind::DateTime:
      return Variant::FromDateTime(AValue.AsDateTime());
  }
  return Variant::Null();
}

namespace {

bool IsTextType(TFieldType t) {
  switch (t) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftMemo: case ftFmtMemo:
    case ftWideMemo: case ftGuid:
      return true;
    default:
      return false;
  }
}

bool IsIntegerType(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord: case ftShortint:
    case ftByte:
      return true;
    default:
      return false;
  }
}

bool IsBinaryType(TFieldType t) {
  switch (t) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary: case ftParadoxOle:
    case ftDBaseOle: case ftOraBlob: case ftStream:
      return true;
    default:
      return false;
  }
}

TDbxValue CurrencyValue(Currency c) { return TDbxValue::FromDecimal(DbxRawCurrencyToText(c.Raw())); }

// The value by the variant's own type.
TDbxValue UntypedValue(const Variant& v) {
  if (v.VarType() == varBoolean) return TDbxValue::FromBool(v.AsBoolean());
  if (v.IsOrdinal()) return TDbxValue::FromInt(v.AsInt64());
  if (v.VarType() == varCurrency) return CurrencyValue(v.AsCurrency());
  if (v.VarType() == varDate) return TDbxValue::FromDateTime(v.AsDateTime());
  if (v.IsFloat()) return TDbxValue::FromFloat(v.AsDouble());
  return TDbxValue::FromText(v.AsString());
}

enum class TClass { Null, Number, Date, Text };

TClass ClassOf(TDbxKind k) {
  switch (k) {
    case TDbxKind::Null: return TClass::Null;
    case TDbxKind::Boolean: case TDbxKind::Integer: case TDbxKind::Float: case TDbxKind::Decimal: return TClass::Number;
    case TDbxKind::Date: case TDbxKind::Time: case TDbxKind::DateTime: return TClass::Date;
    default: return TClass::Text;
  }
}

// Compares two canonical decimal texts exactly.
int CompareDecimalTexts(const String& a, const String& b) {
  const bool na = !a.empty() && a[0] == '-', nb = !b.empty() && b[0] == '-';
  if (na != nb) return na ? -1 : 1;
  auto split = [](const String& s, bool neg) {
    const String body = neg ? s.substr(1) : s;
    const size_t p = body.find('.');
    String i = p == String::npos ? body : body.substr(0, p);
    String f = p == String::npos ? String() : body.substr(p + 1);
    while (!f.empty() && f.back() == '0') f.pop_back();
    return std::make_pair(i, f);
  };
  auto [ia, fa] = split(a, na);
  auto [ib, fb] = split(b, nb);
  int c = 0;
  if (ia.size() != ib.size())
    c = ia.size() < ib.size() ? -1 : 1;
  else if (ia != ib)
    c = ia < ib ? -1 : 1;
  else if (fa != fb)
    c = fa < fb ? -1 : 1;
  return na ? -c : c;
}

int Sign(long double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

TDbxValue VariantToDbxValue(const Variant& AValue, TFieldType AType) {
  if (AValue.IsNull() || AValue.IsEmpty()) return TDbxValue::Null();
  if (IsTextType(AType)) return TDbxValue::FromText(AValue.AsString());
  if (IsIntegerType(AType)) return TDbxValue::FromInt(AValue.AsInt64());
  if (IsBinaryType(AType)) return TDbxValue::FromBytes(AValue.AsString());
  switch (AType) {
    case ftBoolean:
      return TDbxValue::FromBool(AValue.AsBoolean());
    case ftFloat: case ftSingle: case ftExtended:
      return TDbxValue::FromFloat(AValue.AsDouble());
    case ftCurrency: case ftBCD: case ftFMTBcd:
      if (AValue.IsStr() && DbxIsDecimalText(AValue.AsString())) return TDbxValue::FromDecimal(AValue.AsString());
      if (AValue.IsOrdinal() && AValue.VarType() != varBoolean) return TDbxValue::FromDecimal(IntToStr(AValue.AsInt64()));
      return CurrencyValue(AValue.AsCurrency());
    case ftDate:
      return TDbxValue::FromDate(AValue.AsDateTime());
    case ftTime:
      return TDbxValue::FromTime(AValue.AsDateTime());
    case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
      return TDbxValue::FromDateTime(AValue.AsDateTime());
    default:
      return UntypedValue(AValue);
  }
}

int CompareDbxValues(const TDbxValue& A, const TDbxValue& B, bool ACaseInsensitive) {
  TClass ca = ClassOf(A.Kind()), cb = ClassOf(B.Kind());
  if (ca == TClass::Null || cb == TClass::Null) return (ca == TClass::Null ? 0 : 1) - (cb == TClass::Null ? 0 : 1);
  TDbxValue a = A, b = B;
  // A text against a number or date is read as one when it can be.
  auto coerce = [](TDbxValue& text, TClass to) {
    const String t = Trim(text.AsText());
    double dt = 0;
    if (to == TClass::Number && DbxIsDecimalText(t)) {
      text = TDbxValue::FromDecimal(t);
      return true;
    }
    if (to == TClass::Number) {
      // Decimal text that is not canonical ("007", "1.").
      try {
        text = TDbxValue::FromDecimal(TDbxValue::FromText(t).AsDecimalText());
        return true;
      } catch (const Exception&) {
        return false;
      }
    }
    if (to == TClass::Date && DbxTryIsoToDateTime(t, dt)) {
      text = TDbxValue::FromDateTime(dt);
      return true;
    }
    return false;
  };
  if (ca == TClass::Text && cb != TClass::Text && coerce(a, cb)) ca = cb;
  if (cb == TClass::Text && ca != TClass::Text && coerce(b, ca)) cb = ca;
  if (ca != cb) {
    // Different classes that do not convert compare as texts.
    ca = cb = TClass::Text;
  }
  switch (ca) {
    case TClass::Number:
      if (a.Kind() == TDbxKind::Float || b.Kind() == TDbxKind::Float)
        return Sign(static_cast<long double>(a.AsFloat()) - static_cast<long double>(b.AsFloat()));
      return CompareDecimalTexts(a.Kind() == TDbxKind::Boolean ? (a.AsBool() ? "1" : "0") : a.AsDecimalText(),
                                 b.Kind() == TDbxKind::Boolean ? (b.AsBool() ? "1" : "0") : b.AsDecimalText());
    case TClass::Date:
      return Sign(static_cast<long double>(a.AsDateTime()) - static_cast<long double>(b.AsDateTime()));
    default: {
      const int c = ACaseInsensitive ? AnsiCompareText(a.AsText(), b.AsText()) : CompareStr(a.AsText(), b.AsText());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
  }
}

// ---- TField ----

TField::TField(TFieldType AType, int ASize) : FDataType(AType), FSize(ASize) {}

void TField::ResetAsNew() {
  FPrecision = 0;
  FRequired = false;
  FVisible = true;
  FReadOnly = false;
  FCurrency = false;
  FFieldKind = fkData;
  FProviderFlags = TProviderFlags{pfInUpdate, pfInWhere};
  FFieldNo = -1;
  FDefault = false;
  KeyFields.clear();
  LookupDataSet = nullptr;
  LookupKeyFields.clear();
  LookupResultField.clear();
}

TField::~TField() {
  if (FDataSet != nullptr) FDataSet->DetachField(this);
}

void TField::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == FDataSet) return;
  if (FDataSet != nullptr) FDataSet->DetachField(this);
  if (ADataSet != nullptr) ADataSet->AddField(std::unique_ptr<TField>(this));
}

void TField::SetFieldName(const String& AName) {
  FFieldName = AName;
  if (FDataSet != nullptr) FDataSet->FieldNamesChanged();
}

int TField::Index() const {
  if (FDataSet == nullptr) return -1;
  for (size_t i = 0; i < FDataSet->FieldCount(); ++i)
    if (&FDataSet->Fields(i) == this) return static_cast<int>(i);
  return -1;
}

TDbxValue TField::Data() const { return FDataSet == nullptr ? TDbxValue() : FDataSet->GetFieldData(*this); }

TDbxValue TField::OldData() const { return FDataSet == nullptr ? TDbxValue() : FDataSet->GetOldFieldData(*this); }

void TField::SetData(const TDbxValue& AValue) {
  if (FDataSet == nullptr) DatabaseError("Field '" + FFieldName + "' has no dataset");
  FDataSet->SetFieldData(*this, AValue);
}

int32_t TField::AsInteger() const {
  const int64_t v = AsLargeInt();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw TDbxError("Value " + std::to_string(v) + " of field '" + FieldName() + "' is out of the integer range");
  return static_cast<int32_t>(v);
}

int64_t TField::AsLargeInt() const { return Data().AsInt(); }

bool TField::AsBoolean() const { return Data().AsBool(); }

double TField::AsFloat() const { return Data().AsFloat(); }

TDateTime TField::AsDateTime() const { return Data().AsDateTime(); }

std::string TField::AsBytes() const {
  const TDbxValue v = Data();
  return v.Kind() == TDbxKind::Bytes ? v.RawBytes() : v.AsText();
}

int64_t TField::AsCurrencyRaw() const {
  const TDbxValue v = Data();
  if (v.IsNull()) return 0;
  if (v.Kind() == TDbxKind::Float) {
    // A binary float is brought to four decimals once, here.
    const double scaled = std::round(v.AsFloat() * 10000.0);
    if (!(std::fabs(scaled) < 9.2e18)) throw TDbxError("Value of field '" + FieldName() + "' is out of the currency range");
    return static_cast<int64_t>(scaled);
  }
  const std::string text = v.AsDecimalText();
  int64_t raw = 0;
  if (!DbxTextToRawCurrency(text, raw))
    throw TDbxError("Value '" + text + "' of field '" + FieldName() + "' is out of the currency range");
  return raw;
}

bool TField::CanModify() const {
  return !FReadOnly && (FFieldKind == fkData || FFieldKind == fkInternalCalc) && FDataSet != nullptr &&
         FDataSet->CanModify();
}

void TField::SetAsString(const String& AValue) {
  if ((FDataType == ftCurrency || FDataType == ftBCD || FDataType == ftFMTBcd) && DbxIsDecimalText(AValue))
    SetData(TDbxValue::FromDecimal(AValue));
  else
    SetValue(Variant(AValue));
}

void TField::SetAsLargeInt(int64_t AValue) { SetValue(Variant(static_cast<long long>(AValue))); }
void TField::SetAsFloat(double AValue) { SetValue(Variant(AValue)); }
void TField::SetAsCurrency(Currency AValue) { SetValue(Variant(AValue)); }
void TField::SetAsDateTime(TDateTime AValue) { SetValue(Variant::FromDateTime(AValue)); }

std::unique_ptr<TField> CreateFieldOfType(TFieldType AType, int ASize) {
  if (AType == ftDataSet) return std::make_unique<TDataSetField>();
  switch (AType) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftWideMemo: case ftTypedBinary:
    case ftOraBlob: case ftOraClob:
      return std::make_unique<TBlobField>(AType);
    default:
      break;
  }
  if (IsTextType(AType)) {
    return std::make_unique<TStringField>(ASize, AType);
  }
  return std::make_unique<TField>(AType, ASize);
}

}  // namespace mirvano
