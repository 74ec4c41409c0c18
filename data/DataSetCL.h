// Tools for work on any dataset: blobs as text, whether a field exists (in a
// dataset, or in the database with a process-wide cache), a dataset turned
// into lists, text, CSV lines or the items of an image combo box, a list
// reordered by a dataset, a filter switched on, and whether a database object
// exists.
//
// The special leading entries of a list built from a dataset: each kind has
// a value (stored with the entry) and a text.
#pragma once

#include <iterator>
#include <memory>
#include <mutex>

#include "data/SQLTL.h"
#include "foundation/EnumSet.h"
#include "platform/dataset/DataSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/ImageComboItems.h"
#include "platform/vcl/StdCtrls.h"

namespace mirvano {

enum TExtQueryAsStringsType { eqastNone, eqastEmpty, eqastDefault, eqastAll };
using TExtQueryAsStringsTypes = TEnumSet<TExtQueryAsStringsType, 4>;

// -1, -2, -3, -4.
inline constexpr int ExtQueryAsStringsValues[] = {-1, -2, -3, -4};
static_assert(std::size(ExtQueryAsStringsValues) == eqastAll + 1);
// The entry texts in the current language ("<None>" for the first three,
// "<All>"): resource strings, read at unit start-up and emptied at shut-down.
extern String ExtQueryAsStringsTexts[eqastAll + 1];

// The field types whose fields make CSV columns; blobs, memos, FMT BCD,
// fixed characters, GUIDs and the rest are left out.
using TFieldTypeSet = TEnumSet<TFieldType, ftSingle + 1>;
inline constexpr TFieldTypeSet CSVFieldTypes{
    ftString,   ftSmallint, ftInteger,  ftWord,     ftBoolean,   ftFloat,    ftCurrency,
    ftBCD,      ftDate,     ftTime,     ftDateTime, ftBytes,     ftAutoInc,  ftWideString,
    ftLargeint, ftTimeStamp, ftLongWord, ftShortint, ftByte,     ftExtended};

// Lists built here carry integers as the lines' values (TControlItems), never
// as objects.
class TTDataSet {
 public:
  enum TFieldExistsSQLState { fessNotInCache, fessAlive, fessDead };

  // Answers about columns of database tables, kept for the life of the
  // process. Keys are the field name, ";" and the table name in upper case;
  // a line's object is the answer (null: the column does not exist).
  class TFieldExistsSQLCache {
   public:
    TFieldExistsSQLCache();
    ~TFieldExistsSQLCache();
    TFieldExistsSQLCache(const TFieldExistsSQLCache&) = delete;
    TFieldExistsSQLCache& operator=(const TFieldExistsSQLCache&) = delete;

    // Appends the answer (an earlier line of the same key stays first).
    void AddField(const String& AFieldName, const String& ATableName, bool AExists);
    // The answer of the first line of the key (letter case ignored).
    TFieldExistsSQLState Check(const String& AFieldName, const String& ATableName) const;

   private:
    static String Key(const String& AFieldName, const String& ATableName);
    std::unique_ptr<TStringList> FCache;
    // The object of the lines of columns that exist.
    TObject FAlive;
    mutable std::mutex FLock;
  };

  // The process-wide cache; made here when the unit's start-up has not made
  // it (or its shut-down has freed it).
  static TFieldExistsSQLCache& FieldExistsSQLCache();

  // Copies the content of one blob field into another; either being another
  // kind of field raises EInvalidCast "Invalid class typecast". True.
  static bool CopyBlob(TField& AFromField, TField& AToField);
  // Writes the field's value as text (Null: the empty text), two bytes per
  // UTF-16 code unit, low byte first, at the stream's position, then seeks
  // the stream to its start. False, and nothing written, when either is
  // missing.
  static bool LoadFromBlob(TField* AField, TStream* Stream);
  // Sets the field's value to the text of the whole stream, read as UTF-16
  // code units, low byte first (an odd last byte is not read). False when
  // either is missing.
  static bool SaveToBlob(TStream* Stream, TField* AField);

  // Whether a field (CheckIfFieldExists) or a field definition
  // (CheckIfFieldDefExists) of the dataset has the name, case ignored.
  static bool CheckIfFieldExists(const String& AFieldName, const TDataSet& ADataSet);
  static bool CheckIfFieldDefExists(const String& AFieldName, const TDataSet& ADataSet);

  // When the dataset is active and not at its end: a header line of the
  // names of the field definitions whose type is in CSVFieldTypes, then one
  // line per record from the current one to the end with the values of the
  // fields at those positions (Booleans "True"/"False", other texts trimmed,
  // nothing quoted), all joined by ASeparator.
  static void ToCSVFieldStrings(TDataSet& ADataSet, TStrings& AStrings, const String& ASeparator);

  // Clears AItems; adds one item per member of ATypes (entry text as
  // description, entry value as value) and then one per record from the
  // first: the texts of the ";"-separated AResultFieldNames joined by a
  // blank as description, AKeyFieldName's value as value and, with
  // ATagName, that field's integer value as tag.
  static void TocxImageComboItems(TDataSet& ADataSet, const String& AKeyFieldName, const String& AResultFieldNames,
                                  TImageComboBoxItems& AItems, const String& ATagName,
                                  TExtQueryAsStringsTypes ATypes = {});

  // When the dataset is active: the texts of AFieldName of all records
  // from the first, joined without separator; the empty text otherwise.
  static String ToString(TDataSet& ADataset, const String& AFieldName);
  // When the dataset is active: for each record from the first whose
  // FKFieldName (an integer) is found in AHelper's HelperPKFieldName,
  // AHelper's HelperResultFieldName text; joined without separator.
  static String ToStringByHelper(TDataSet& ADataset, TDataSet& AHelper, const String& FKFieldName,
                                 const String& HelperPKFieldName, const String& HelperResultFieldName);

  // A new list filled by ToStrings (cleared first, integer keys, no sort
  // field, no second result field, no special entries).
  static std::unique_ptr<TControlItems> ToStringList(TDataSet& ADataSet, const String& AKeyField,
                                                    const String& AResultField, bool FromFirst);
  // When the dataset is active: (with ClearStrings, after clearing) one
  // line per member of ATypes (entry text, entry value) and one per record
  // (from the first with FromFirst, else from the current one): the text of
  // AResultField, after ASortFieldName's text fitted to 3 characters and
  // ". " when that is given, followed by " " and AResultField2's text when
  // that is given. Its value: none without AKeyField; with ACharKey the ANSI
  // byte of the key text's first character (a record with an empty key text
  // adds no line); otherwise the key's integer value.
  static void ToStrings(TDataSet& ADataSet, const String& AKeyField, const String& AResultField,
                        TControlItems& AStrings, bool FromFirst, bool ClearStrings, bool ACharKey = false,
                        const String& ASortFieldName = String(), const String& AResultField2 = String(),
                        TExtQueryAsStringsTypes ATypes = {});

  // Opens the dataset when closed and moves, for each record from the
  // first, the first line not yet placed whose value is the record's
  // APointerFieldName to the next place from the top: the lines that the
  // dataset names come first in its order, the rest follow in their order.
  static void SortByDataset(TDataSet& ADataSet, TControlItems& AStrings, const String& APointerFieldName);

  // Filtering off, the filter text set, filtering on; with ALocateFirstRow
  // the first record becomes current.
  static void FilterSetAndEnable(TDataSet& ADataSet, const String& AFilter, bool ALocateFirstRow);

  // Whether the database of the default state lists an object of the name
  // and type. Failures reach the caller.
  static bool SQLObjectExists(const String& AObjectName, TSQLObjectType AObjectType);
  // Whether table ATableName of the database of the default state has the
  // column AFieldName; asked once per process for each column (the answer,
  // either way, is kept). Failures reach the caller and are not kept.
  static bool CheckIfFieldExistsSQL(const String& AFieldName, const String& ATableName);
};

// Unit start and stop: the start-up reads the entry texts and then runs the
// controller's Initialization, which makes the process-wide cache; the
// shut-down runs Finalization, which frees the cache, and then empties the
// texts.
namespace DataSetCL {
class TUnitController {
 public:
  static void Initialization();
  static void Finalization();
};
void StartUp();
void ShutDown();
}  // namespace DataSetCL

}  // namespace mirvano
