/*
 * Holds the field and table definitions that query criteria are built from. A TTableDef is a list
 * of TAttribute entries, each found by an ASCII case-insensitive name through Exist. An attribute
 * carries definition data (type, size, keys, lookup source) together with a criterion: a value, a
 * value list, a null rule and an operator. The Add overloads either create an attribute or, when
 * the name already exists, update only selected parts of it and return its index. Values are set
 * by name through GetItem, which throws for unknown names. TDatabaseDef finds tables by the same
 * name rule, and TEditStringField is an internal-calculated string field that can be made
 * editable.
 */
#include "data/DataClasses.h"

#include "foundation/FileLog.h"

#include "platform/dataset/DataSet.h"
#include "platform/rtl/Format.h"

namespace mirvano {

namespace {

// The table name that AddLookup gives to lookup attributes, which have no table of their own.
const char* const kVirtualTable = "virtuel";

Variant NullValue() { return Variant::Null(); }

// Only 'a' to 'z' are folded, so other letters and non-ASCII bytes must match exactly.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameDefName(const String& a, const String& b) {
  // Different byte lengths never match, so the loop compares positions one to one.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

void RaiseListIndexError(int AIndex) {
  throw EListError(Format("List index out of bounds (%d)", {AIndex}));
}

ILookupFieldSource::~ILookupFieldSource() = default;

String DefCommaText(const TStrings& AValues) {
  const int count = AValues.Count();
  // A single empty item becomes "" (two quote characters), so that it can be told apart from an
  // empty list, which gives an empty text.
  if (count == 1 && AValues.Strings(0).empty()) return "\"\"";
  String result;
  for (int i = 0; i < count; ++i) {
    const String& item = AValues.Strings(i);
    bool quote = false;
    for (char c : item) {
      const unsigned char u = static_cast<unsigned char>(c);
      // Spaces, control characters, commas and quotes force quoting. Bytes above 127 compare as
      // unsigned, so they don't. For example, a b and x"y give "a b","x""y".
      if (u <= ' ' || c == ',' || c == '"') {
        quote = true;
        break;
      }
    }
    if (i > 0) result += ',';
    if (!quote) {
      result += item;
      continue;
    }
    result += '"';
    for (char c : item) {
      // A quote inside the item is doubled.
      if (c == '"') result += '"';
      result += c;
    }
    result += '"';
  }
  return result;
}

// --- TAttribute -------------------------------------------------------------

TAttribute::TAttribute() = default;

TAttribute::~TAttribute() = default;

void TAttribute::Assign(const TAttribute& AAttribute) {
  // Assigning an attribute to itself copies nothing; it only resets the criterion and drops the
  // lookup source.
  if (&AAttribute == this) {
    Clear(false);
    BasicTab = nullptr;
    return;
  }
  Original = AAttribute.Original;
  FieldName = AAttribute.FieldName;
  DataType = AAttribute.DataType;
  FieldSize = AAttribute.FieldSize;
  Required = AAttribute.Required;
  Visible = AAttribute.Visible;
  KeyField = AAttribute.KeyField;
  SortNumber = AAttribute.SortNumber;
  GroupNumber = AAttribute.GroupNumber;
  KeyNames = AAttribute.KeyNames;
  FKeyNames = AAttribute.FKeyNames;
  FTableName = AAttribute.FTableName;
  ResultField = AAttribute.ResultField;
  IsSpecial = AAttribute.IsSpecial;
  IsCurrency = AAttribute.IsCurrency;
  Precision = AAttribute.Precision;
  // The definition is copied, but the criterion starts fresh: no value, no null rule, operator
  // equals, no lookup source. FieldValues and FieldNamePrefix are not taken over.
  FieldValue = NullValue();
  FieldNull = niwNone;
  FieldOperator = {oiwEquals};
  BasicTab = nullptr;
}

void TAttribute::Clear(bool AFullClear) {
  FieldValue = NullValue();
  FieldNull = niwNone;
  FieldOperator = {oiwEquals};
  // Only a full clear also drops the sort position. The value list is emptied by
  // TTableDef::ClearValues, not here.
  if (AFullClear) SortNumber = 0;
}

bool TAttribute::HasCriterion() const {
  if (!VarIsNull(FieldValue)) return true;
  // A non-null value counts as a criterion even when a value list is also present. Otherwise, a
  // non-empty list is needed.
  return FieldValues != nullptr && FieldValues->Count() > 0;
}

// --- TTableDef ----------------------------------------------------------------

int TTableDef::Exist(const String& AFieldName) const {
  // A linear search that returns the first match by SameDefName, or -1.
  for (int i = 0; i < Count(); ++i)
    if (SameDefName(Items(i)->FieldName, AFieldName)) return i;
  return -1;
}

int TTableDef::Add(const String& AFieldName, TFieldType ADataType, int ASize, bool ARequired,
                   bool AVisible, bool AKeyField, int ASortNumber, int AGroupNumber,
                   const String& AKeyNames, const String& AFKeyNames, const String& AFTableName,
                   const String& AResultField) {
  const int existing = Exist(AFieldName);
  // For an existing name, only the type and both key lists are updated. Size, flags, sort, group,
  // table and result field keep their values.
  if (existing >= 0) {
    TAttribute* attr = Items(existing);
    attr->DataType = ADataType;
    attr->KeyNames = AKeyNames;
    attr->FKeyNames = AFKeyNames;
    return existing;
  }
  auto attr = std::make_unique<TAttribute>();
  attr->Original = true;
  attr->FieldName = AFieldName;
  attr->DataType = ADataType;
  attr->FieldSize = ASize;
  attr->Required = ARequired;
  attr->Visible = AVisible;
  attr->KeyField = AKeyField;
  attr->SortNumber = ASortNumber;
  attr->GroupNumber = AGroupNumber;
  attr->KeyNames = AKeyNames;
  attr->FKeyNames = AFKeyNames;
  attr->FTableName = AFTableName;
  attr->ResultField = AResultField;
  attr->FieldValue = NullValue();
  attr->FieldNull = niwNone;
  attr->FieldOperator = {oiwEquals};
  attr->Precision = 0;
  // The attribute is released from the unique_ptr to the list's own Add, which answers the new
  // index.
  return Add(attr.release());
}

int TTableDef::Add(const String& AFieldName, bool AIsCurrency, int APrecision,
                   TFieldType ADataType, int ASize, bool ARequired, bool AVisible, bool AKeyField,
                   int ASortNumber, int AGroupNumber, const String& AKeyNames,
                   const String& AFKeyNames, const String& AFTableName,
                   const String& AResultField) {
  const int position = Add(AFieldName, ADataType, ASize, ARequired, AVisible, AKeyField,
                           ASortNumber, AGroupNumber, AKeyNames, AFKeyNames, AFTableName,
                           AResultField);
  TAttribute* attr = Items(position);
  // These special settings are applied whether the base Add created the attribute or updated an
  // existing one.
  attr->IsSpecial = true;
  attr->IsCurrency = AIsCurrency;
  attr->Precision = APrecision;
  return position;
}

int TTableDef::Add(const String& AFieldName, const Variant& AValue) {
  const int existing = Exist(AFieldName);
  if (existing >= 0) {
    // For an existing name, only the value changes. The flags and Syncronized are left as they
    // were.
    Items(existing)->FieldValue = AValue;
    return existing;
  }
  auto attr = std::make_unique<TAttribute>();
  attr->Original = true;
  attr->FieldName = AFieldName;
  attr->FieldValue = AValue;
  attr->Syncronized = true;
  return Add(attr.release());
}

int TTableDef::Add(const String& AFieldName, const TStrings& AValues) {
  const int existing = Exist(AFieldName);
  if (existing >= 0) {
    TAttribute* attr = Items(existing);
    // The value list is created on first use for an attribute that had none.
    if (attr->FieldValues == nullptr) attr->FieldValues = std::make_unique<TStringList>();
    // Copy first: the given list may be the attribute's own.
    TStringList copy;
    copy.Assign(AValues);
    attr->FieldValues->Assign(copy);
    return existing;
  }
  auto attr = std::make_unique<TAttribute>();
  attr->Original = true;
  attr->FieldName = AFieldName;
  attr->FieldValues = std::make_unique<TStringList>();
  attr->FieldValues->Assign(AValues);
  attr->Syncronized = true;
  return Add(attr.release());
}

int TTableDef::Add(const TAttribute& AAttribute, const String& NewFieldName) {
  const String name = NewFieldName.empty() ? AAttribute.FieldName : NewFieldName;
  const int existing = Exist(name);
  if (existing >= 0) {
    TAttribute* attr = Items(existing);
    // Adding an attribute to its own table under its own name keeps its definition, but IsSpecial
    // is still cleared.
    if (attr != &AAttribute) {
      attr->DataType = AAttribute.DataType;
      attr->KeyNames = AAttribute.KeyNames;
      attr->FKeyNames = AAttribute.FKeyNames;
    }
    attr->IsSpecial = false;
    return existing;
  }
  auto attr = std::make_unique<TAttribute>();
  // Assign resets the criterion, so the copy starts with no value, and it is marked as not
  // original.
  attr->Assign(AAttribute);
  attr->Original = false;
  if (!NewFieldName.empty()) attr->FieldName = NewFieldName;
  return Add(attr.release());
}

TAttribute* TTableDef::AddLookup(const String& AFieldName, TObject* LookupDataSet,
                                 const String& AKeyFieldNames, const String& ALookupKeyFieldNames,
                                 const String& ALookupResultFieldName) {
  TFieldType dataType = ftUnknown;
  int size = 0;
  // A dataset gives the type and size of its result field directly. Any other object must describe
  // the field through ILookupFieldSource, or the call throws.
  if (const auto* dataSet = dynamic_cast<const TDataSet*>(LookupDataSet)) {
    const TField& field = dataSet->FieldByName(ALookupResultFieldName);
    dataType = field.DataType();
    size = field.Size();
  } else {
    const auto* source = dynamic_cast<const ILookupFieldSource*>(LookupDataSet);
    if (source == nullptr)
      throw Exception("TTableDef.AddLookup: the lookup dataset of '" + AFieldName +
                      "' cannot describe its fields");
    source->GetLookupFieldDef(ALookupResultFieldName, dataType, size);
  }
  // Lookups are visible, not required, not keys and unsorted. The lookup key names go to FKeyNames
  // and the result field to ResultField.
  const int position = Add(AFieldName, dataType, size, false, true, false, 0, 0, AKeyFieldNames,
                           ALookupKeyFieldNames, kVirtualTable, ALookupResultFieldName);
  TAttribute* attr = Items(position);
  // Set after Add, so an existing attribute of that name also becomes a lookup on this source.
  attr->BasicTab = LookupDataSet;
  attr->Original = false;
  return attr;
}

int TTableDef::DeleteAttribute(const String& AFieldName) {
  const int position = Exist(AFieldName);
  // Answers the removed index, or -1 when no attribute has that name.
  if (position >= 0) Delete(position);
  return position;
}

String TTableDef::GetKeyFieldNames() const {
  String result;
  for (const TAttribute* attr : *this) {
    if (!attr->KeyField) continue;
    // Key names are joined by ';', for example "Id;Date". Without key fields the text is empty.
    if (!result.empty()) result += ';';
    result += attr->FieldName;
  }
  return result;
}

String TTableDef::GetAssignedFieldValues() const {
  // For example, table Guest with Id=5 and a value list A, B on City gives "Guest params:
  // Id=5;\r\nCity=A,B;\r\n".
  String result = FTableName + " params: ";
  for (const TAttribute* attr : *this) {
    if (!attr->HasCriterion()) continue;
    result += attr->FieldName;
    result += '=';
    // Values of fields whose names IsSecretName accepts are replaced by "***".
    if (IsSecretName(attr->FieldName))
      result += "***";
    else if (!VarIsNull(attr->FieldValue))
      result += VarToStr(attr->FieldValue);
    else
      result += DefCommaText(*attr->FieldValues);
    result += ";\r\n";
  }
  return result;
}

void TTableDef::ClearValues(bool AFullClear) {
  for (TAttribute* attr : *this) {
    attr->Clear(AFullClear);
    // The value lists are emptied but kept, so later Adds reuse them.
    if (attr->FieldValues != nullptr) attr->FieldValues->Clear();
  }
}

void TTableDef::ClearPrefixes() { PrefixAllAttr(String()); }

void TTableDef::PrefixAllAttr(const String& APrefix) {
  for (TAttribute* attr : *this) attr->FieldNamePrefix = APrefix;
}

void TTableDef::Convert(TAttribute& AAttribute, TFieldType AFieldType, int AFieldSize) {
  // Changes only the descriptor's type and size; it does no conversion of the current value.
  AAttribute.DataType = AFieldType;
  AAttribute.FieldSize = AFieldSize;
}

TAttribute* TTableDef::GetItem(const String& AFieldName) const {
  const int position = Exist(AFieldName);
  // Unlike GetTableByName, an unknown name throws here. The message names both the table and the
  // field.
  if (position < 0)
    throw Exception("TTableDef.GetItem: TableDef '" + FTableName +
                    "' does not contain an item named '" + AFieldName + "'!");
  return Items(position);
}

Variant TTableDef::GetValues(const String& AFieldName) const {
  return GetItem(AFieldName)->FieldValue;
}

void TTableDef::SetValues(const String& AFieldName, const Variant& AValue) {
  GetItem(AFieldName)->FieldValue = AValue;
}

// Index access skips the name lookup. The index must be in range for Items.
Variant TTableDef::GetValuesIdx(int AIndex) const { return Items(AIndex)->FieldValue; }

void TTableDef::SetValuesIdx(int AIndex, const Variant& AValue) {
  Items(AIndex)->FieldValue = AValue;
}

TNullInWhere TTableDef::GetNullExt(const String& AFieldName) const {
  return GetItem(AFieldName)->FieldNull;
}

void TTableDef::SetNullExt(const String& AFieldName, TNullInWhere AValue) {
  GetItem(AFieldName)->FieldNull = AValue;
}

TOperatorInWhereSet TTableDef::GetOperatorExt(const String& AFieldName) const {
  return GetItem(AFieldName)->FieldOperator;
}

void TTableDef::SetOperatorExt(const String& AFieldName, TOperatorInWhereSet AValue) {
  GetItem(AFieldName)->FieldOperator = AValue;
}

// --- TDatabaseDef -----------------------------------------------------------

TTableDef* TDatabaseDef::GetTableByName(const String& ATableName) const {
  // Answers nullptr when no table matches, so callers must test the result.
  for (TTableDef* table : *this)
    if (SameDefName(table->TableName(), ATableName)) return table;
  return nullptr;
}

// ---- TEditStringField ----

TEditStringField::TEditStringField(int ASize) : TStringField(ASize) { SetFieldKind(fkInternalCalc); }

// FCanEdit makes the field modifiable even when the base string field would refuse.
bool TEditStringField::CanModify() const { return FCanEdit || TStringField::CanModify(); }

}  // namespace mirvano
