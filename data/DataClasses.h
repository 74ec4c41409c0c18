// The table-definition model: attributes (columns, relations and lookups of
// one table, each with the criterion a query puts on it), table definitions
// and database definitions.
//
// The data dictionary (unit MirvanoFX) builds one table definition per table
// of the host database. Every query works on a private copy of its table's
// definition and fills the criterion part of that copy; the dictionary's own
// definitions are never changed after load.
//
// Names are compared with the ASCII letters A to Z folded; every other
// character compares exactly.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/dataset/FieldTypes.h"
#include "platform/dataset/Fields.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace mirvano {

// How a Null criterion of an attribute enters the WHERE clause.
enum TNullInWhere : unsigned char { niwNone, niwOR, niwNAND, niwAND, niwNOR };

// The comparison of an attribute in the WHERE clause.
enum TOperatorInWhere : unsigned char {
  oiwEquals, oiwNotEquals, oiwGreaterThan, oiwLessThan, oiwLIKE, oiwIN, oiwNotIN
};

// A set of TOperatorInWhere in one byte: bit n stands for the value with
// ordinal n, so {oiwEquals} is the byte 1 and the empty set the byte 0.
class TOperatorInWhereSet {
 public:
  constexpr TOperatorInWhereSet() = default;
  constexpr TOperatorInWhereSet(std::initializer_list<TOperatorInWhere> ops) {
    for (TOperatorInWhere op : ops) FBits |= Bit(op);
  }
  static constexpr TOperatorInWhereSet FromByte(std::uint8_t bits) {
    TOperatorInWhereSet s;
    s.FBits = bits & 0x7F;
    return s;
  }
  constexpr std::uint8_t ToByte() const { return FBits; }
  constexpr bool Contains(TOperatorInWhere op) const { return (FBits & Bit(op)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(TOperatorInWhere op) { FBits |= Bit(op); }
  constexpr void Exclude(TOperatorInWhere op) { FBits &= static_cast<std::uint8_t>(~Bit(op)); }
  constexpr TOperatorInWhereSet operator+(TOperatorInWhereSet other) const {
    return FromByte(FBits | other.FBits);
  }
  constexpr TOperatorInWhereSet operator-(TOperatorInWhereSet other) const {
    return FromByte(FBits & static_cast<std::uint8_t>(~other.FBits));
  }
  constexpr bool operator==(const TOperatorInWhereSet&) const = default;

 private:
  static constexpr std::uint8_t Bit(TOperatorInWhere op) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(op));
  }
  std::uint8_t FBits = 0;
};

// Name matching of the model: the ASCII letters A to Z compare without regard
// to case, every other character exactly.
bool SameDefName(const String& a, const String& b);

// A list of objects that it may own: an owning list frees an item when the
// item is deleted and all items when the list is cleared or destroyed.
// Positions count from 0; a position outside 0..Count-1 raises EListError
// "List index out of bounds (<index>)".
template <class T>
class TObjectListOf : public TObject {
 public:
  explicit TObjectListOf(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
  ~TObjectListOf() override { Clear(); }
  TObjectListOf(const TObjectListOf&) = delete;
  TObjectListOf& operator=(const TObjectListOf&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  T* Items(int AIndex) const {
    CheckIndex(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)];
  }
  T* operator[](int AIndex) const { return Items(AIndex); }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }

  // Appends `AItem` (which an owning list now owns); result its position.
  int Add(T* AItem) {
    FItems.push_back(AItem);
    return Count() - 1;
  }
  // Removes the item at the position, freeing it when the list owns it.
  void Delete(int AIndex) {
    CheckIndex(AIndex);
    T* item = FItems[static_cast<std::size_t>(AIndex)];
    FItems.erase(FItems.begin() + AIndex);
    if (FOwnsObjects) delete item;
  }
  // Removes the item without freeing it; null when it is not in the list.
  T* Extract(T* AItem) {
    int i = IndexOf(AItem);
    if (i < 0) return nullptr;
    FItems.erase(FItems.begin() + i);
    return AItem;
  }
  int IndexOf(const T* AItem) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == AItem) return static_cast<int>(i);
    return -1;
  }
  // Removes every item, freeing them when the list owns them.
  void Clear() {
    std::vector<T*> items;
    items.swap(FItems);
    if (FOwnsObjects)
      for (T* item : items) delete item;
  }
  // Makes room for `ACapacity` items without changing the list (a list about
  // to receive a known number of items grows once).
  void SetCapacity(int ACapacity) {
    if (ACapacity > 0) FItems.reserve(static_cast<std::size_t>(ACapacity));
  }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool AValue) { FOwnsObjects = AValue; }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 protected:
  void CheckIndex(int AIndex) const;

 private:
  std::vector<T*> FItems;
  bool FOwnsObjects;
};

[[noreturn]] void RaiseListIndexError(int AIndex);

template <class T>
void TObjectListOf<T>::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
}

// What AddLookup reads of a lookup dataset: the data type and size of one of
// its fields. A dataset (TDataSet) serves as it is; another object that
// serves lookups implements this. A name the dataset does not have raises
// the dataset's field-not-found error.
class ILookupFieldSource {
 public:
  virtual ~ILookupFieldSource();
  virtual void GetLookupFieldDef(const String& AFieldName, TFieldType& ADataType,
                                 int& ASize) const = 0;
};

// One column, relation or lookup of a table definition, with the criterion
// that a query puts on it. All fields are public.
class TAttribute : public TObject {
 public:
  // Every field zero, empty or unassigned; FieldOperator the empty set,
  // FieldNull niwNone; then IsSpecial and IsCurrency False, Precision -1.
  TAttribute();
  ~TAttribute() override;
  TAttribute(const TAttribute&) = delete;
  TAttribute& operator=(const TAttribute&) = delete;
  MIRVANO_CLASS_NAME(TAttribute)

  // Copies the definition part of `AAttribute` (Original, names, type, size,
  // flags, sort and group numbers, relation names, IsSpecial, IsCurrency,
  // Precision) and resets the criterion part: FieldValue Null, FieldNull
  // niwNone, FieldOperator {oiwEquals}, BasicTab none. FieldValues,
  // FieldNamePrefix and Syncronized stay as they are.
  void Assign(const TAttribute& AAttribute);
  // Resets the criterion: FieldValue Null, FieldNull niwNone, FieldOperator
  // {oiwEquals}; with AFullClear also SortNumber 0. GroupNumber,
  // FieldNamePrefix and FieldValues stay.
  void Clear(bool AFullClear);

  // True when the attribute holds a criterion: a FieldValue that is not Null
  // (an unassigned one counts), or a FieldValues list with an item.
  bool HasCriterion() const;

  bool Original = false;           // describes the definition's own table
  String FieldName;                // column, relation or lookup name
  TFieldType DataType = ftUnknown; // ftUnknown for a plain relation
  int FieldSize = 0;
  bool Required = false;
  bool Visible = false;
  bool KeyField = false;
  int SortNumber = 0;              // place in ORDER BY by absolute value; < 0 descending
  int GroupNumber = 0;             // place in GROUP BY
  Variant FieldValue;              // the single criterion value; Null means none
  std::unique_ptr<TStringList> FieldValues;  // IN / NOT IN values; owned
  TNullInWhere FieldNull = niwNone;
  TOperatorInWhereSet FieldOperator;
  String FieldNamePrefix;          // alias written before the column
  String KeyNames;                 // joining columns of this table, ";"-separated
  String FKeyNames;                // matching columns of the related table
  String FTableName;               // related table; "virtuel" for a run-time lookup
  String ResultField;              // a lookup's display column
  TObject* BasicTab = nullptr;     // dataset serving a relation or lookup; not owned
  bool IsSpecial = false;          // apply IsCurrency and Precision to the field
  bool IsCurrency = false;
  int Precision = -1;              // < 0: the field's own precision
  bool Syncronized = false;
};

// The definition of one table: its name and its attributes in the order they
// were added. Created owning its attributes.
class TTableDef : public TObjectListOf<TAttribute> {
 public:
  explicit TTableDef(bool AOwnsObjects) : TObjectListOf<TAttribute>(AOwnsObjects) {}
  MIRVANO_CLASS_NAME(TTableDef)

  const String& TableName() const { return FTableName; }
  void SetTableName(const String& AValue) { FTableName = AValue; }

  // The list's own Add: appends an attribute made elsewhere.
  using TObjectListOf<TAttribute>::Add;

  // Definition form. An existing attribute of that name only gets the given
  // DataType, KeyNames and FKeyNames; otherwise a new attribute (Original
  // True, FieldValue Null, FieldOperator {oiwEquals}, Precision 0) is
  // appended. Result: the attribute's position.
  int Add(const String& AFieldName, TFieldType ADataType, int ASize, bool ARequired, bool AVisible,
          bool AKeyField, int ASortNumber, int AGroupNumber, const String& AKeyNames,
          const String& AFKeyNames, const String& AFTableName, const String& AResultField);
  // Currency form: the definition form, then IsSpecial True, IsCurrency and
  // Precision from the arguments on the attribute (new or existing).
  int Add(const String& AFieldName, bool AIsCurrency, int APrecision, TFieldType ADataType,
          int ASize, bool ARequired, bool AVisible, bool AKeyField, int ASortNumber,
          int AGroupNumber, const String& AKeyNames, const String& AFKeyNames,
          const String& AFTableName, const String& AResultField);
  // Value form. An existing attribute only gets the value (its Syncronized
  // flag stays); a new one is Original and Syncronized.
  int Add(const String& AFieldName, const Variant& AValue);
  // Value-list form: the list is copied, not kept. An existing attribute gets
  // a list when it has none and the list's contents are replaced.
  int Add(const String& AFieldName, const TStrings& AValues);
  // Copy form, under `NewFieldName` or (empty) the attribute's own name. An
  // existing attribute of that name gets the given attribute's DataType,
  // KeyNames and FKeyNames and IsSpecial False; otherwise a copy made by
  // Assign with Original False is appended.
  int Add(const TAttribute& AAttribute, const String& NewFieldName);
  // Adds (or merges into) a lookup on `LookupDataSet` showing its field
  // `ALookupResultFieldName`, whose type and size the attribute takes; the
  // attribute's FTableName is "virtuel", BasicTab the dataset and Original
  // False. A result field the dataset does not have raises the dataset's
  // error before anything is added.
  TAttribute* AddLookup(const String& AFieldName, TObject* LookupDataSet,
                        const String& AKeyFieldNames, const String& ALookupKeyFieldNames,
                        const String& ALookupResultFieldName);

  // Position of the first attribute of that name; -1 when there is none.
  int Exist(const String& AFieldName) const;
  // Removes and frees the first attribute of that name; result its former
  // position, -1 when there is none.
  int DeleteAttribute(const String& AFieldName);
  // FieldName of every key attribute in list order, joined with ";".
  String GetKeyFieldNames() const;
  // TableName + " params: " + one line "<name>=<value>;" CR LF for every
  // attribute with a criterion (see TAttribute::HasCriterion); a value list
  // shows as comma text. The value of a secret (IsSecretName: a password,
  // a card's data) shows as "***".
  String GetAssignedFieldValues() const;
  // Clear(AFullClear) on every attribute and empties (keeps) their value lists.
  void ClearValues(bool AFullClear);
  void ClearPrefixes();
  void PrefixAllAttr(const String& APrefix);
  // Sets the attribute's DataType and FieldSize.
  void Convert(TAttribute& AAttribute, TFieldType AFieldType, int AFieldSize);

  // The attribute of that name. A name the definition does not hold raises
  // Exception "TTableDef.GetItem: TableDef '<table>' does not contain an item
  // named '<name>'!"; so do the accessors below, which change nothing then.
  TAttribute* Item(const String& AFieldName) const { return GetItem(AFieldName); }
  TAttribute* GetItem(const String& AFieldName) const;
  Variant Values(const String& AFieldName) const { return GetValues(AFieldName); }
  Variant ValuesIdx(int AIndex) const { return GetValuesIdx(AIndex); }
  TNullInWhere NullExt(const String& AFieldName) const { return GetNullExt(AFieldName); }
  TOperatorInWhereSet OperatorExt(const String& AFieldName) const {
    return GetOperatorExt(AFieldName);
  }
  Variant GetValues(const String& AFieldName) const;
  void SetValues(const String& AFieldName, const Variant& AValue);
  // By position; outside 0..Count-1 raises EListError.
  Variant GetValuesIdx(int AIndex) const;
  void SetValuesIdx(int AIndex, const Variant& AValue);
  TNullInWhere GetNullExt(const String& AFieldName) const;
  void SetNullExt(const String& AFieldName, TNullInWhere AValue);
  TOperatorInWhereSet GetOperatorExt(const String& AFieldName) const;
  void SetOperatorExt(const String& AFieldName, TOperatorInWhereSet AValue);

 private:
  String FTableName;
};

// A list of table definitions found by name.
class TDatabaseDef : public TObjectListOf<TTableDef> {
 public:
  explicit TDatabaseDef(bool AOwnsObjects) : TObjectListOf<TTableDef>(AOwnsObjects) {}
  MIRVANO_CLASS_NAME(TDatabaseDef)

  const String& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const String& AValue) { FDatabaseName = AValue; }

  // The first definition whose TableName matches; null when none does.
  TTableDef* TableByName(const String& ATableName) const { return GetTableByName(ATableName); }
  TTableDef* GetTableByName(const String& ATableName) const;

 private:
  String FDatabaseName;
};

// The comma text of a value list: items joined with ","; an item holding a
// blank, a control character, a comma or a double quote stands in double
// quotes with its double quotes doubled; a list whose only item is empty
// gives "".
String DefCommaText(const TStrings& AValues);

// A text field of client datasets that holds a value per row (internal
// calculated) and can be written while CanEdit is True, also where the
// dataset would not let such a field be changed.
class TEditStringField : public TStringField {
 public:
  // Internal-calculated, CanEdit True. The dataset that takes the field
  // (TDataSet::AddField) owns it.
  explicit TEditStringField(int ASize = 20);
  MIRVANO_CLASS_NAME(TEditStringField)

  bool CanEdit() const { return FCanEdit; }
  void SetCanEdit(bool AValue) { FCanEdit = AValue; }
  // True while CanEdit is True; otherwise the field's own answer.
  bool CanModify() const override;

 private:
  bool FCanEdit = true;
};

}  // namespace mirvano
