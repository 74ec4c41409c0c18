#!/usr/bin/env python3
"""Writes the column facades T<Table>Access and the base entities TBase<Table>FX
(units entities/<Table>Access and entities/Base<Table>FX) for the tables of
entities.tsv, from the dictionary data.

    gen_entities.py <dictionary.tsv> <dictionary_names.tsv> <entities.tsv>
                    <entity_facades.tsv> <output folder>

The units land in <output folder>/entities. Everything is checked before
anything is written: a listed table that the dictionary does not hold, a
column kind without an access kind, an exception that does not fit the data,
or a facade whose properties differ from entity_facades.tsv fails the build.
"""
import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_dictionary  # noqa: E402  (the dictionary's reader and name rules)

# Access kind: C++ type of the property, and the typed access of the query
# that reads and writes it (GetAs<kind>, SetAs<kind>).
KINDS = {
    'Integer': 'int',
    'String': 'String',
    'Boolean': 'bool',
    'Currency': 'Currency',
    'DateTime': 'TDateTime',
}
# Members of the facade's bases that a property must not hide.
RESERVED = {'ClassName', 'FExtQuery', 'TTableAccess', 'TObject'}


def fail(msg):
    sys.exit('gen_entities: ' + msg)


def read_columns(dict_path):
    """Per table: its columns in the order of their first Add, each with the
    field type of its last column Add and its name property (None without)."""
    tables = {}
    for n, c in gen_dictionary.read_rows(dict_path):
        table, kind, name, ftype = c[0], c[1], c[2], c[3]
        prop = c[10] if len(c) > 10 else ''
        if kind not in ('col', 'cur'):
            continue
        cols = tables.setdefault(table, {})
        key = name.lower()
        if key in cols:
            # A repeated column Add replaces the type; the property stays.
            cols[key]['type'] = ftype
            continue
        cols[key] = dict(name=name, type=ftype,
                         prop=None if prop == '-' else (prop or name))
    return tables


def load_config(path, dictionary, props):
    tables, types, omits, extras = [], {}, {}, {}
    for n, c in gen_dictionary.read_rows(path):
        where = '%s:%d' % (path, n)
        if c[0] == 'table' and len(c) == 2:
            if c[1] not in dictionary:
                fail('%s: table %s is not in the dictionary' % (where, c[1]))
            if c[1] in tables:
                fail('%s: table %s is listed twice' % (where, c[1]))
            tables.append(c[1])
        elif c[0] == 'type' and len(c) == 3:
            if c[2] not in KINDS:
                fail('%s: unknown access kind %r' % (where, c[2]))
            types[c[1]] = c[2]
        elif c[0] == 'omit' and len(c) == 3:
            cols = dictionary.get(c[1], {})
            if c[2].lower() not in cols:
                fail('%s: table %s has no column %s' % (where, c[1], c[2]))
            omits.setdefault(c[1], set()).add(c[2].lower())
        elif c[0] == 'extra' and len(c) == 5:
            table, prop, kind, after = c[1:]
            if kind not in KINDS:
                fail('%s: unknown access kind %r' % (where, kind))
            if prop not in props.get(table, ()):
                fail('%s: %s is not a name property of table %s' % (where, prop, table))
            if prop.lower() in dictionary.get(table, {}):
                fail('%s: %s of table %s is a column, not an exception' % (where, prop, table))
            extras.setdefault(table, []).append((prop, kind, after))
        else:
            fail('%s: bad row' % where)
    return tables, types, omits, extras


def facade_properties(table, columns, types, omits, extras, props):
    """The facade's properties in declaration order: [(property, kind)]."""
    result = []
    for key, col in columns.items():
        if key in omits.get(table, set()):
            continue
        if col['prop'] is None:
            fail('table %s: column %s has no name property and is not listed as omitted'
                 % (table, col['name']))
        if col['type'] not in types:
            fail('table %s: column %s has the field type %s, which has no access kind'
                 % (table, col['name'], col['type']))
        if col['prop'] not in props[table]:
            fail('table %s: %s is not a name property of the dictionary' % (table, col['prop']))
        result.append((col['prop'], types[col['type']]))
    for prop, kind, after in extras.get(table, []):
        names = [p for p, _ in result]
        if after not in names:
            fail('table %s: %s is to follow %s, which is not a property' % (table, prop, after))
        result.insert(names.index(after) + 1, (prop, kind))
    seen = set()
    for p, _ in result:
        for ident in (p, 'Set' + p):
            if ident.lower() in seen:
                fail('table %s: the member %s is declared twice' % (table, ident))
            seen.add(ident.lower())
            if ident in RESERVED or ident in gen_dictionary.CPP_KEYWORDS:
                fail('table %s: %s cannot be a member of a facade' % (table, ident))
    return result


def load_expected(path):
    expected = {}
    for n, c in gen_dictionary.read_rows(path):
        if len(c) != 4 or c[2] not in KINDS:
            fail('%s:%d: bad row' % (path, n))
        facade, count, kind, names = c
        entry = expected.setdefault(facade, {'count': int(count), 'kinds': {}})
        if entry['count'] != int(count) or kind in entry['kinds']:
            fail('%s:%d: facade %s is described twice' % (path, n, facade))
        entry['kinds'][kind] = names.split()
    return expected


def check(facades, expected, path):
    for facade, properties in facades.items():
        want = expected.get(facade)
        if want is None:
            fail('%s lists no properties for %s' % (path, facade))
        got = {}
        for p, kind in properties:
            got.setdefault(kind, []).append(p)
        if len(properties) != want['count'] or got != want['kinds']:
            lines = ['%s: %d properties, %s expects %d' % (facade, len(properties), path, want['count'])]
            for kind in KINDS:
                g, w = got.get(kind, []), want['kinds'].get(kind, [])
                if g != w:
                    lines.append('  %s: generated %s' % (kind, ' '.join(g) or '-'))
                    lines.append('  %s: expected  %s' % (kind, ' '.join(w) or '-'))
            fail('\n'.join(lines))
    for facade in expected:
        if facade not in facades:
            fail('%s describes %s, which is not generated' % (path, facade))


def macro_guards(names):
    used = sorted(set(names) & gen_dictionary.WINDOWS_MACROS)
    push = ['#pragma push_macro("%s")' % g for g in used] + ['#undef %s' % g for g in used]
    pop = ['#pragma pop_macro("%s")' % g for g in reversed(used)]
    return push, pop


HEADER_NOTE = '// Generated by tools/gen_entities.py from tools/dictionary.tsv and tools/entities.tsv: do not edit.'


def write(path, lines):
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


def write_facade(folder, table, ident, properties, extras):
    cls = 'T%sAccess' % table
    extra_names = {p for p, _, _ in extras}
    push, pop = macro_guards([p for p, _ in properties] + ['Set' + p for p, _ in properties])
    h = [HEADER_NOTE,
         '//',
         '// Column facade of the table %s: one typed read and write per column, each' % table,
         '// forwarded to the typed access of the owning query under the column name',
         '// that the dictionary answers at that moment. On an open query it is the',
         '// current row\'s column; on a closed one the criterion or value of the next',
         '// statement. The facade keeps no value and converts nothing.',
         '#pragma once',
         '',
         '#include "data/DataComponents.h"',
         '']
    if push:
        h += push + ['']
    h += ['namespace mirvano {',
          '',
          'class %s : public TTableAccess {' % cls,
          ' public:',
          '  // Owner: the query whose columns the facade reads and writes (not owned).',
          '  explicit %s(TExtQuery* Owner) : TTableAccess(Owner) {}' % cls,
          '  MIRVANO_CLASS_NAME(%s)' % cls,
          '']
    for p, kind in properties:
        t = KINDS[kind]
        arg = 'const String&' if t == 'String' else t
        if p in extra_names:
            h.append('  // A name with no attribute in the table\'s definition: fails on a closed')
            h.append('  // query, and on an open one without such a field.')
        h.append('  %s %s() const;' % (t, p))
        h.append('  void Set%s(%s Value);' % (p, arg))
    h += ['};', '', '}  // namespace mirvano']
    if pop:
        h += [''] + pop
    write(os.path.join(folder, '%sAccess.h' % table), h)

    s = [HEADER_NOTE,
         '#include "entities/%sAccess.h"' % table,
         '',
         '#include "data/MirvanoFX.h"',
         '']
    if push:
        s += push + ['']
    s += ['namespace mirvano {', '']
    for p, kind in properties:
        t = KINDS[kind]
        arg = 'const String&' if t == 'String' else t
        name = 'MirvanoDef->%s()->%s()' % (ident, p)
        s.append('%s %s::%s() const { return FExtQuery->GetAs%s(%s); }' % (t, cls, p, kind, name))
        s.append('void %s::Set%s(%s Value) { FExtQuery->SetAs%s(%s, Value); }' % (cls, p, arg, kind, name))
    s += ['', '}  // namespace mirvano']
    if pop:
        s += [''] + pop
    write(os.path.join(folder, '%sAccess.cpp' % table), s)


def write_base(folder, table, ident):
    cls = 'TBase%sFX' % table
    facade = 'T%sAccess' % table
    h = [HEADER_NOTE,
         '//',
         '// Base entity of the table %s: an extended query bound to its own copy of' % table,
         '// the dictionary\'s definition of %s, with the column facade Properties.' % table,
         '#pragma once',
         '',
         '#include <memory>',
         '',
         '#include "data/DataComponents.h"',
         '#include "entities/%sAccess.h"' % table,
         '',
         'namespace mirvano {',
         '',
         'class %s : public TExtQuery {' % cls,
         ' public:',
         '  // Bound to AState when given, otherwise to the default state; the state',
         '  // is bound before the definition. Copies the dictionary\'s definition of',
         '  // %s into the query and creates Properties. The entity derived from' % table,
         '  // this class takes the same arguments and names itself (NameAfterClass).',
         '  explicit %s(TComponent* AOwner, TXState* AState = nullptr);' % cls,
         '  // Frees Properties first, then the query.',
         '  ~%s() override;' % cls,
         '  MIRVANO_CLASS_NAME(%s)' % cls,
         '',
         '  // The column facade over this query; it lives exactly as long as the entity.',
         '  %s* Properties() const { return FProperties.get(); }' % facade,
         '',
         ' private:',
         '  std::unique_ptr<%s> FProperties;' % facade,
         '};',
         '',
         '}  // namespace mirvano']
    write(os.path.join(folder, 'Base%sFX.h' % table), h)
    s = [HEADER_NOTE,
         '#include "entities/Base%sFX.h"' % table,
         '',
         '#include "data/MirvanoFX.h"',
         '',
         'namespace mirvano {',
         '',
         '%s::%s(TComponent* AOwner, TXState* AState) : TExtQuery(AOwner, AState) {' % (cls, cls),
         '  NameAfterClass();',
         '  SetTableDef(MirvanoDef->%s());' % ident,
         '  FProperties = std::make_unique<%s>(this);' % facade,
         '}',
         '',
         '%s::~%s() { FProperties.reset(); }' % (cls, cls),
         '',
         '}  // namespace mirvano']
    write(os.path.join(folder, 'Base%sFX.cpp' % table), s)


def main(argv):
    if len(argv) != 6:
        fail('usage: gen_entities.py <dictionary.tsv> <dictionary_names.tsv> <entities.tsv> '
             '<entity_facades.tsv> <output folder>')
    dict_path, names_path, config_path, expected_path, out = argv[1:]
    dictionary = read_columns(dict_path)
    declared = gen_dictionary.load(dict_path, names_path)
    props = {t[0]: {p for p, _ in t[3]} for t in declared}
    idents = {t[0]: t[1] for t in declared}
    for t in declared:
        dictionary.setdefault(t[0], {})
    tables, types, omits, extras = load_config(config_path, dictionary, props)
    facades = {}
    for table in tables:
        facades['T%sAccess' % table] = facade_properties(table, dictionary[table], types, omits,
                                                         extras, props)
    check(facades, load_expected(expected_path), expected_path)
    folder = os.path.join(out, 'entities')
    os.makedirs(folder, exist_ok=True)
    for table in tables:
        write_facade(folder, table, idents[table], facades['T%sAccess' % table], extras.get(table, []))
        write_base(folder, table, idents[table])


if __name__ == '__main__':
    main(sys.argv)
