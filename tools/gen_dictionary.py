#!/usr/bin/env python3
"""Writes the data dictionary unit MirvanoFX (header and source) from
dictionary.tsv and dictionary_names.tsv.

    gen_dictionary.py <dictionary.tsv> <dictionary_names.tsv> <out.h> <out.cpp>

The generated source is table-driven: the Add calls of every table stand in
one static array of rows that a single routine turns into attributes, and the
table classes only add their name accessors on top of that. The generator
checks the data before it writes anything and fails the build on bad rows.
"""
import re
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
from cpp_literal import cpp_string  # noqa: E402

KINDS = {'col': 'dkColumn', 'cur': 'dkCurrency', 'lookup': 'dkLookup', 'rel': 'dkRelation'}
FIELD_TYPES = {'ftUnknown', 'ftString', 'ftSmallint', 'ftInteger', 'ftBoolean', 'ftFloat',
               'ftCurrency', 'ftAutoInc', 'ftBlob', 'ftMemo', 'ftTimeStamp', 'ftFMTBcd', 'ftByte'}
IDENT = re.compile(r'[A-Za-z_][A-Za-z0-9_]*$')
# Names that the Windows headers define as macros; the generated header keeps
# its declarations clear of them.
WINDOWS_MACROS = {'TEXT', 'Yield', 'DELETE', 'ERROR', 'IN', 'OUT', 'OPTIONAL', 'CONST', 'VOID',
                  'ABSOLUTE', 'RELATIVE', 'TRANSPARENT', 'OPAQUE', 'NEAR', 'FAR', 'PASCAL',
                  'BOOL', 'BYTE', 'WORD', 'DWORD', 'TRUE', 'FALSE', 'min', 'max', 'small',
                  'interface', 'GetObject', 'GetMessage', 'SendMessage', 'PostMessage',
                  'GetClassName', 'DrawText', 'LoadString', 'CopyFile', 'DeleteFile', 'MoveFile',
                  'GetUserName', 'GetComputerName', 'FindText', 'ReplaceText', 'CreateFont',
                  'CreateEvent', 'Rectangle', 'Polygon', 'Ellipse', 'ReportEvent', 'GetProp',
                  'SetProp', 'RemoveProp', 'GetForm', 'SetForm', 'AddForm', 'DeleteForm',
                  'GetJob', 'SetJob', 'AddJob', 'GetPrinter', 'SetPrinter', 'AddPrinter',
                  'DeletePrinter', 'MessageBox', 'LoadImage', 'LoadIcon', 'LoadBitmap',
                  'GetCurrentTime', 'GetVersion', 'SetPort', 'AddPort', 'DeletePort'}
# Members of the base classes that a generated accessor must not hide.
RESERVED = {'Add', 'AddLookup', 'Exist', 'DeleteAttribute', 'GetKeyFieldNames',
            'GetAssignedFieldValues', 'ClearValues', 'ClearPrefixes', 'PrefixAllAttr',
            'Convert', 'Item', 'GetItem', 'Values', 'GetValues', 'SetValues', 'ValuesIdx',
            'GetValuesIdx', 'SetValuesIdx', 'NullExt', 'GetNullExt', 'SetNullExt',
            'OperatorExt', 'GetOperatorExt', 'SetOperatorExt', 'TableName', 'SetTableName',
            'Count', 'Items', 'Delete', 'Clear', 'Extract', 'IndexOf', 'OwnsObjects',
            'ClassName', 'DatabaseName', 'SetDatabaseName', 'TableByName', 'GetTableByName',
            'FNames', 'FTableName', 'String', 'TFieldType', 'TAttribute', 'TTableDef',
            'TDatabaseDef', 'TDictionaryTableDef'}
CPP_KEYWORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch
char char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq'''.split())


def fail(msg):
    sys.exit('gen_dictionary: ' + msg)


def read_rows(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\r\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            rows.append((n, cells))
    return rows


def check_ident(name, where):
    if not IDENT.match(name) or name in CPP_KEYWORDS or name in RESERVED:
        fail('%s: %r cannot be an identifier' % (where, name))


def cstr(s):
    if any(c in s for c in '"\\\n\t') or not s.isascii():
        fail('unexpected character in %r' % s)
    return '"%s"' % s


def load(dict_path, names_path):
    tables = []          # [name, ident, rows, props]
    by_name = {}
    for n, c in read_rows(dict_path):
        if len(c) != 12:
            fail('%s:%d: expected 12 columns, found %d' % (dict_path, n, len(c)))
        table, kind, name, ftype, size, flags, keys, fkeys, ftable, result, prop, value = c
        if kind not in KINDS:
            fail('%s:%d: unknown kind %r' % (dict_path, n, kind))
        if ftype not in FIELD_TYPES:
            fail('%s:%d: unknown field type %r' % (dict_path, n, ftype))
        if flags != '-' and (not flags or set(flags) - set('RVK')):
            fail('%s:%d: bad flags %r' % (dict_path, n, flags))
        if (kind in ('col', 'cur')) == bool(ftable):
            fail('%s:%d: a column has no related table, a relation has one' % (dict_path, n))
        if (kind == 'lookup') != bool(result):
            fail('%s:%d: only a lookup has a result field' % (dict_path, n))
        if (kind == 'rel') != (ftype == 'ftUnknown'):
            fail('%s:%d: a plain relation, and only it, is ftUnknown' % (dict_path, n))
        if kind == 'cur' and ftype != 'ftCurrency':
            fail('%s:%d: a currency-form column must be ftCurrency' % (dict_path, n))
        if table not in by_name:
            by_name[table] = [table, table, [], []]
            tables.append(by_name[table])
        elif tables[-1][0] != table:
            fail('%s:%d: rows of table %s are not together' % (dict_path, n, table))
        t = by_name[table]
        t[2].append(dict(kind=kind, name=name, type=ftype, size=int(size),
                         flags='' if flags == '-' else flags,
                         keys=keys, fkeys=fkeys, ftable=ftable, result=result))
        if prop != '-':
            pname = prop or name
            t[3].append((pname, value or name))
    for n, c in read_rows(names_path):
        if c[0] == 'prop' and len(c) == 4:
            if c[1] not in by_name:
                fail('%s:%d: unknown table %s' % (names_path, n, c[1]))
            by_name[c[1]][3].append((c[2], c[3] or c[2]))
        elif c[0] == 'ident' and len(c) == 3:
            if c[1] not in by_name:
                fail('%s:%d: unknown table %s' % (names_path, n, c[1]))
            by_name[c[1]][1] = c[2]
        else:
            fail('%s:%d: bad declaration' % (names_path, n))
    # A property set twice keeps its place and takes the later value.
    for t in tables:
        merged = {}
        order = []
        for pname, value in t[3]:
            if pname not in merged:
                order.append(pname)
            merged[pname] = value
        t[3] = [(p, merged[p]) for p in order]
        check_ident(t[1], 'table ' + t[0])
        for p, _ in t[3]:
            check_ident(p, 'table %s property' % t[0])
    return tables


def macro_guard_names(tables):
    used = set()
    for t in tables:
        used.add(t[1])
        used.update(p for p, _ in t[3])
    return sorted(used & WINDOWS_MACROS)


def write_header(tables, path):
    guards = macro_guard_names(tables)
    o = []
    w = o.append
    w('// Generated by tools/gen_dictionary.py from tools/dictionary.tsv: do not edit.')
    w('//')
    w('// The data dictionary: one table definition class per table of the host')
    w('// database and the database definition TMirvanoDef that holds all of them.')
    w('// MirvanoDef is created by the unit\'s start-up and freed by its shut-down;')
    w('// between the two it does not change.')
    w('//')
    w('// MirvanoDef->Customer() is the definition of the table Customer, and')
    w('// MirvanoDef->Customer()->CustomerNumber() the column name "CustomerNumber".')
    w('#pragma once')
    w('')
    w('#include <vector>')
    w('')
    w('#include "data/DataClasses.h"')
    w('')
    for g in guards:
        w('#pragma push_macro("%s")' % g)
        w('#undef %s' % g)
    w('')
    w('namespace mirvano {')
    w('')
    w('// Base of the generated table classes: builds the attributes of one table')
    w('// of the dictionary and keeps the texts of its name properties.')
    w('class TDictionaryTableDef : public TTableDef {')
    w(' public:')
    w('  // Number of tables, Add calls and name properties in the dictionary data.')
    w('  static int TableCount();')
    w('  static int AddCallCount();')
    w('')
    w(' protected:')
    w('  TDictionaryTableDef(bool AValue, int ATableIndex);')
    w('  std::vector<String> FNames;')
    w('};')
    w('')
    for t in tables:
        cls = 'T%sDef' % t[1]
        w('class %s final : public TDictionaryTableDef {' % cls)
        w(' public:')
        w('  explicit %s(bool AValue) : TDictionaryTableDef(AValue, %d) {}' % (cls, tables.index(t)))
        w('  MIRVANO_CLASS_NAME(%s)' % cls)
        for i, (p, _) in enumerate(t[3]):
            w('  const String& %s() const { return FNames[%d]; }' % (p, i))
        w('};')
    w('')
    w('class TMirvanoDef final : public TDatabaseDef {')
    w(' public:')
    w('  // Creates every table definition (each owning its attributes) in the')
    w('  // order of the dictionary; AValue: the list owns its table definitions.')
    w('  explicit TMirvanoDef(bool AValue);')
    w('  MIRVANO_CLASS_NAME(TMirvanoDef)')
    for t in tables:
        w('  T%sDef* %s() const { return F%s; }' % (t[1], t[1], t[1]))
    w('')
    w(' private:')
    for t in tables:
        w('  T%sDef* F%s = nullptr;' % (t[1], t[1]))
    w('};')
    w('')
    w('// The dictionary; null before the unit\'s start-up and after its shut-down.')
    w('extern TMirvanoDef* MirvanoDef;')
    w('')
    w('namespace MirvanoFX {')
    w('void StartUp();   // creates MirvanoDef')
    w('void ShutDown();  // frees MirvanoDef with every definition and attribute')
    w('}  // namespace MirvanoFX')
    w('')
    w('}  // namespace mirvano')
    w('')
    for g in reversed(guards):
        w('#pragma pop_macro("%s")' % g)
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(o) + '\n')


def fold_def_name(name):
    """The name as the model's matching sees it: ASCII letters A to Z folded."""
    return ''.join(chr(ord(c) + 32) if 'A' <= c <= 'Z' else c for c in name)


class TextPool:
    """Every distinct text of the dictionary once, in one character array;
    the tables refer to a text by its number, so they hold no pointers."""

    def __init__(self):
        self.ids = {'': 0}
        self.texts = ['']

    def id(self, s):
        cstr(s)
        if s not in self.ids:
            self.ids[s] = len(self.texts)
            self.texts.append(s)
        return self.ids[s]


def write_source(tables, path):
    pool = TextPool()
    o = []
    w = o.append
    w('// Generated by tools/gen_dictionary.py from tools/dictionary.tsv: do not edit.')
    w('#include "data/MirvanoFX.h"')
    w('')
    w('#include <cstdint>')
    w('')
    w('namespace mirvano {')
    w('')
    w('TMirvanoDef* MirvanoDef = nullptr;')
    w('')
    w('namespace {')
    w('')
    w('enum TDictKind : unsigned char { dkColumn, dkCurrency, dkLookup, dkRelation };')
    w('// dfRepeat: the table already holds an attribute of that name, so the row')
    w('// goes through the model\'s Add, which merges it into that attribute.')
    w('enum : unsigned char { dfRequired = 1, dfVisible = 2, dfKey = 4, dfRepeat = 8 };')
    w('')
    w('// The tables hold numbers of texts (kTexts) rather than pointers: being free')
    w('// of pointers, they need no relocation when the library is loaded.')
    w('struct TDictRow {')
    w('  TDictKind Kind;')
    w('  unsigned char Flags;')
    w('  TFieldType DataType;')
    w('  int Size;')
    w('  std::uint16_t Name, KeyNames, FKeyNames, FTableName, ResultField;')
    w('};')
    w('')
    w('struct TDictTable {')
    w('  std::uint16_t TableName;')
    w('  int FirstRow, RowCount;')
    w('  int FirstName, NameCount;')
    w('};')
    w('')
    w('struct TDictText {')
    w('  std::uint32_t Offset, Length;')
    w('};')
    w('')
    w('const TDictRow kRows[] = {')
    first_rows = []
    n = 0
    repeats = 0
    for t in tables:
        first_rows.append(n)
        seen = set()
        for r in t[2]:
            flags = [x for c, x in (('R', 'dfRequired'), ('V', 'dfVisible'), ('K', 'dfKey'))
                     if c in r['flags']]
            folded = fold_def_name(r['name'])
            if folded in seen:
                flags.append('dfRepeat')
                repeats += 1
            seen.add(folded)
            w('    {%s, %s, %s, %d, %d, %d, %d, %d, %d},' % (
                KINDS[r['kind']], ' | '.join(flags) or '0', r['type'], r['size'],
                pool.id(r['name']), pool.id(r['keys']), pool.id(r['fkeys']),
                pool.id(r['ftable']), pool.id(r['result'])))
            n += 1
    w('};')
    w('')
    w('const std::uint16_t kNames[] = {')
    first_names = []
    m = 0
    for t in tables:
        first_names.append(m)
        for _, value in t[3]:
            w('    %d,' % pool.id(value))
            m += 1
    w('};')
    w('')
    w('const TDictTable kTables[] = {')
    for i, t in enumerate(tables):
        w('    {%d, %d, %d, %d, %d},' % (pool.id(t[0]), first_rows[i], len(t[2]), first_names[i], len(t[3])))
    w('};')
    w('')
    if len(pool.texts) > 65535:
        fail('too many distinct texts for 16-bit numbers')
    w('// Every text, each followed by its terminating zero.')
    w('const char kText[] =')
    offsets = []
    pos = 0
    for s in pool.texts:
        offsets.append(pos)
        pos += len(s) + 1
        w('    %s' % cpp_string(s + '\0'))
    w('    ;')
    w('')
    w('const TDictText kTexts[] = {')
    for s, off in zip(pool.texts, offsets):
        w('    {%d, %d},' % (off, len(s)))
    w('};')
    w('')
    w('constexpr int kTableCount = %d;' % len(tables))
    w('static_assert(sizeof(kTables) / sizeof(kTables[0]) == kTableCount);')
    w('static_assert(sizeof(kRows) / sizeof(kRows[0]) == %d);' % n)
    w('static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == %d);' % len(pool.texts))
    w('')
    w('void AssignText(String& ATarget, std::uint16_t AText) {')
    w('  const TDictText& text = kTexts[AText];')
    w('  ATarget.assign(kText + text.Offset, text.Length);')
    w('}')
    w('')
    w('String Text(std::uint16_t AText) {')
    w('  const TDictText& text = kTexts[AText];')
    w('  return String(kText + text.Offset, text.Length);')
    w('}')
    w('')
    w('}  // namespace')
    w('')
    w('int TDictionaryTableDef::TableCount() { return kTableCount; }')
    w('int TDictionaryTableDef::AddCallCount() { return static_cast<int>(sizeof(kRows) / sizeof(kRows[0])); }')
    w('')
    w('TDictionaryTableDef::TDictionaryTableDef(bool AValue, int ATableIndex) : TTableDef(AValue) {')
    w('  const TDictTable& table = kTables[ATableIndex];')
    w('  FNames.reserve(static_cast<std::size_t>(table.NameCount));')
    w('  for (int i = table.FirstName; i < table.FirstName + table.NameCount; ++i)')
    w('    AssignText(FNames.emplace_back(), kNames[i]);')
    w('  SetTableName(Text(table.TableName));')
    w('  SetCapacity(table.RowCount);')
    w('  for (int i = table.FirstRow; i < table.FirstRow + table.RowCount; ++i) {')
    w('    const TDictRow& row = kRows[i];')
    w('    const bool required = (row.Flags & dfRequired) != 0;')
    w('    const bool visible = (row.Flags & dfVisible) != 0;')
    w('    const bool key = (row.Flags & dfKey) != 0;')
    w('    if ((row.Flags & dfRepeat) != 0) {')
    w('      // A name seen before: the model\'s Add merges the row into it. A column')
    w('      // names no relation.')
    w('      const bool relation = row.Kind == dkLookup || row.Kind == dkRelation;')
    w('      const String none;')
    w('      const int position =')
    w('          Add(Text(row.Name), row.DataType, row.Size, required, visible, key, 0, 0,')
    w('              relation ? Text(row.KeyNames) : none, relation ? Text(row.FKeyNames) : none,')
    w('              relation ? Text(row.FTableName) : none, relation ? Text(row.ResultField) : none);')
    w('      if (row.Kind == dkCurrency) {')
    w('        TAttribute* attr = Items(position);')
    w('        attr->IsSpecial = true;')
    w('        attr->IsCurrency = true;')
    w('        attr->Precision = 10;')
    w('      }')
    w('      continue;')
    w('    }')
    w('    // A new name: the attribute that Add would append, made in place from')
    w('    // the table\'s texts without the search for the name.')
    w('    TAttribute* attr = new TAttribute();')
    w('    TTableDef::Add(attr);')
    w('    attr->Original = true;')
    w('    AssignText(attr->FieldName, row.Name);')
    w('    attr->DataType = row.DataType;')
    w('    attr->FieldSize = row.Size;')
    w('    attr->Required = required;')
    w('    attr->Visible = visible;')
    w('    attr->KeyField = key;')
    w('    if (row.Kind == dkLookup || row.Kind == dkRelation) {')
    w('      AssignText(attr->KeyNames, row.KeyNames);')
    w('      AssignText(attr->FKeyNames, row.FKeyNames);')
    w('      AssignText(attr->FTableName, row.FTableName);')
    w('      AssignText(attr->ResultField, row.ResultField);')
    w('    }')
    w('    attr->FieldValue = Variant::Null();')
    w('    attr->FieldNull = niwNone;')
    w('    attr->FieldOperator = {oiwEquals};')
    w('    if (row.Kind == dkCurrency) {')
    w('      attr->IsSpecial = true;')
    w('      attr->IsCurrency = true;')
    w('      attr->Precision = 10;')
    w('    } else {')
    w('      attr->Precision = 0;')
    w('    }')
    w('  }')
    w('}')
    w('')
    w('TMirvanoDef::TMirvanoDef(bool AValue) : TDatabaseDef(AValue) {')
    w('  SetCapacity(kTableCount);')
    w('  // Each definition joins the list as soon as it exists, so a failure part')
    w('  // way leaves nothing behind when the list owns its definitions.')
    for t in tables:
        w('  Add(F%s = new T%sDef(true));' % (t[1], t[1]))
    w('}')
    w('')
    w('namespace MirvanoFX {')
    w('void StartUp() {')
    w('  if (MirvanoDef == nullptr) MirvanoDef = new TMirvanoDef(true);')
    w('}')
    w('void ShutDown() {')
    w('  TMirvanoDef* def = MirvanoDef;')
    w('  MirvanoDef = nullptr;')
    w('  delete def;')
    w('}')
    w('}  // namespace MirvanoFX')
    w('')
    w('}  // namespace mirvano')
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(o) + '\n')


def main(argv):
    if len(argv) != 5:
        fail('usage: gen_dictionary.py <dictionary.tsv> <dictionary_names.tsv> <out.h> <out.cpp>')
    tables = load(argv[1], argv[2])
    write_header(tables, argv[3])
    write_source(tables, argv[4])


if __name__ == '__main__':
    main(sys.argv)
