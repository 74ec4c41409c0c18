// The server's SQL vocabulary as constant tables: the type codes of the
// object list (column xtype of sysobjects), the execution states of an agent
// job, the SQL type names with the field and value types they map to, and the
// kinds of constraint.
#pragma once

#include <iterator>

namespace mirvano {

enum TSQLObjectType {
  sotCHECKConstraint,
  sotDEFAULTConstraint,
  sotFOREIGNKEYConstraint,
  sotLog,
  sotStoredProcedure,
  sotPRIMARYKEYConstraint,
  sotReplicationFilterStoredProcedure,
  sotSystemTable,
  sotTrigger,
  sotUserTable,
  sotUNIQUEConstraint,
  sotView,
  sotExtendedStoredProcedure,
};

// The code of each object type in the server's object list.
inline constexpr const char* SQLObjectTypeCodes[] = {"C", "D", "F", "L", "P", "PK", "RF",
                                                     "S", "TR", "U", "UQ", "V", "X"};
static_assert(std::size(SQLObjectTypeCodes) == sotExtendedStoredProcedure + 1);

// The texts of an agent job's execution states 0 to 7.
inline constexpr const char* SQLJobStatusTexts[] = {
    "Only for search params", "Executing", "Waiting for thread", "Between retries",
    "Idle",                   "Suspended", "Not used",           "Performing completion actions"};
static_assert(std::size(SQLJobStatusTexts) == 8);

// The SQL types 0 to 23: the type's name, the name of the field type it maps
// to and the name of the value type it is read as ("?...?" where none fits).
inline constexpr int SQLTypeCount = 24;
inline constexpr const char* SQLTypeNames[] = {
    /*  0 */ "Binary", "Bit", "Char", "DateTime", "Decimal", "Float",
    /*  6 */ "Image", "Int", "Money", "Nchar", "NText", "Numeric",
    /* 12 */ "NVarchar", "Real", "SmallDateTime", "SmallInt", "SmallMoney", "Text",
    /* 18 */ "TimeStamp", "TinyInt", "uniqueidentifier", "VarBinary", "Varchar", "None",
};
inline constexpr const char* SQLTypeFieldTypeNames[] = {
    /*  0 */ "sdtBinary", "ftBoolean", "ftString", "ftTimeStamp", "ftFloat", "ftFloat",
    /*  6 */ "ftBlob", "ftInteger", "ftFMTBcd", "sdtNchar", "sdtNtext", "sdtNumeric",
    /* 12 */ "ftString", "ftFloat", "ftTimeStamp", "ftByte", "?smallmoney?", "ftMemo",
    /* 18 */ "sdtTimeStamp", "ftSmallInt", "ftAutoInc", "sdtvarBinary", "ftString", "ftUnknown",
};
inline constexpr const char* SQLTypeValueTypeNames[] = {
    /*  0 */ "?Binary?", "Boolean", "string", "DateTime", "Real", "Real",
    /*  6 */ "TBlobField", "Integer", "Currency", "?Nchar?", "?Ntext?", "?Numeric?",
    /* 12 */ "string", "Real", "DateTime", "Integer", "Currency", "string",
    /* 18 */ "?TimeStamp?", "Integer", "Integer", "?varBinary?", "string", "?Unknown?",
};
static_assert(std::size(SQLTypeNames) == SQLTypeCount);
static_assert(std::size(SQLTypeFieldTypeNames) == SQLTypeCount);
static_assert(std::size(SQLTypeValueTypeNames) == SQLTypeCount);

// The kinds of constraint.
inline constexpr const char* SQLConstraintKindTexts[] = {"Primary Key", "Foreign Key", "Default", "Relationships"};
static_assert(std::size(SQLConstraintKindTexts) == 4);

}  // namespace mirvano
