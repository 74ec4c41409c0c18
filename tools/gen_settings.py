#!/usr/bin/env python3
"""Writes the settings enumeration and the compiled settings catalogue from
settings.tsv.

    gen_settings.py <settings.tsv> <out.h> <out.cpp>

The header declares TSetting (one value per row, in row order, stored in 16
bits); the source holds the catalogue rows, the value names and a name index
sorted without regard to case, for the two name lookups of HotelSetupTL. The
generator checks the data before it writes anything and fails the build when
the file breaks one of the catalogue's rules.
"""
import re
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
from cpp_literal import cpp_string  # noqa: E402

ROW_COUNT = 1424
PER_HOTEL_COUNT = 119
SECRET_COUNT = 13
RESERVED = ('hsDUMMYdoNOTuse', 'DUMMY! USED FOR SETTINGS WHICH ARE NOT ADDED HERE YET!')
NAME_EXCEPTION = 'haRealDeleteTransactionUserID'
# The only settings that share a search key: each pair reads and writes one row.
SHARED_KEYS = {
    frozenset(('haRealDeleteTransactionUserID', 'hsRealDeleteTransactionUserID')),
    frozenset(('hsAllowCommaInDebtorExport', 'hsAllowCommaInDebtorExportTextfields')),
}
PAGES = ['tpnArrangement', 'tpnAutomization', 'tpnBill', 'tpnBonusPoints', 'tpnBooking', 'tpnCashier',
         'tpnCentralOffice', 'tpnCheckIn', 'tpnCleaning', 'tpnCommissions', 'tpnCustomerFile',
         'tpnDatabaseClean', 'tpnDistributor', 'tpnDomino', 'tpnEconomy', 'tpnEvents', 'tpnEmail',
         'tpnFileLocation', 'tpnHalls', 'tpnHallScheduler', 'tpnHeaderNames', 'tpnInterface', 'tpnLetters',
         'tpnMaintenence', 'tpnMisc', 'tpnNameAddress', 'tpnNameList', 'tpnNightAudit', 'tpnOnline',
         'tpnOrderBookAndBudget', 'tpnOwner', 'tpnPictures', 'tpnPackets', 'tpnProducts', 'tpnRates',
         'tpnReport', 'tpnResStatus', 'tpnRoomAssign', 'tpnRoomBooking', 'tpnSMS', 'tpnStatistic', 'tpnStock',
         'tpnTableBooking', 'tpnTerminal', 'tpnToDoRules', 'tpnTodoSetup', 'tpnYield', 'tpnNotShown']
KINDS = ['skUnknown', 'skString', 'skBoolean', 'skInteger', 'skTime', 'skColor', 'skFloat', 'skDateTime',
         'skDateTimeYYYYMMDD']
ORIGINS = {'given', 'given-kind', 'rule'}
RES_UNITS = {'CustomerKL', 'HotelSetupKL'}
IDENT = re.compile(r'[A-Za-z_][A-Za-z0-9_]*$')
# Names that the Windows headers define as macros.
WINDOWS_MACROS = {'TEXT', 'Yield', 'DELETE', 'ERROR', 'IN', 'OUT', 'OPTIONAL', 'CONST', 'VOID', 'min', 'max',
                  'small', 'interface', 'PASCAL', 'NEAR', 'FAR'}


def fail(msg):
    sys.exit('gen_settings: ' + msg)


def fits(kind, text):
    """Whether a default text can be read as a value of its kind."""
    if text == '':
        return True
    if kind == 'skUnknown':
        return False
    if kind == 'skString':
        return True
    if kind == 'skBoolean':
        return text in ('0', '1')
    if kind in ('skInteger', 'skColor'):
        return re.fullmatch(r'-?[0-9]+', text) is not None and -2**31 <= int(text) < 2**31
    if kind == 'skFloat':
        return re.fullmatch(r'-?[0-9]+(\.[0-9]+)?', text) is not None
    if kind == 'skTime':
        m = re.fullmatch(r'([0-9]{1,2}):([0-9]{2})(:([0-9]{2}))?', text)
        return m is not None and int(m.group(1)) < 24 and int(m.group(2)) < 60 and int(m.group(4) or 0) < 60
    if kind == 'skDateTime':
        return re.fullmatch(r'[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}(:[0-9]{2})?)?', text) is not None
    if kind == 'skDateTimeYYYYMMDD':
        return re.fullmatch(r'[0-9]{8}', text) is not None
    return False


def fold(key):
    # The start-up check's comparison: surrounding blanks and control
    # characters removed, letters without regard to case.
    return key.strip(''.join(chr(c) for c in range(33))).lower()


def load(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\r\n')
            if not line or line.startswith('#'):
                continue
            c = line.split('\t')
            if len(c) != 9:
                fail('%s:%d: expected 9 columns, found %d' % (path, n, len(c)))
            name, page, key, ph, kind, default, source, origin, secret = c
            where = '%s:%d (%s)' % (path, n, name)
            if not IDENT.match(name) or name in WINDOWS_MACROS:
                fail('%s: the name cannot be an identifier' % where)
            if not name.startswith('hs') and name != NAME_EXCEPTION:
                fail('%s: every name begins with "hs"' % where)
            if page not in PAGES:
                fail('%s: unknown page %r' % (where, page))
            if kind not in KINDS:
                fail('%s: unknown kind %r' % (where, kind))
            if ph not in ('yes', 'no'):
                fail('%s: per hotel is yes or no, not %r' % (where, ph))
            if origin not in ORIGINS:
                fail('%s: unknown origin %r' % (where, origin))
            if secret not in ('secret', '-'):
                fail('%s: secret is "secret" or "-", not %r' % (where, secret))
            if not key or key != key.strip() or any(ord(ch) < 32 or ch in '"\\' for ch in key):
                fail('%s: bad search key %r' % (where, key))
            if any(ord(ch) < 32 or ch in '"\\' for ch in default) or not default.isascii():
                fail('%s: unexpected character in the default %r' % (where, default))
            res_unit = None
            if source.startswith('res:'):
                res_unit = source[4:]
                if res_unit not in RES_UNITS:
                    fail('%s: unknown resource unit %r' % (where, res_unit))
                if kind != 'skString':
                    fail('%s: a resource-string default belongs to a string setting' % where)
            elif source == 'built':
                if default:
                    fail('%s: a default built at start-up has no text in the file' % where)
            elif source != 'text':
                fail('%s: unknown source %r' % (where, source))
            if not fits(kind, default):
                fail('%s: the default %r does not fit the kind %s' % (where, default, kind))
            if secret == 'secret' and (default or source != 'text'):
                fail('%s: a secret has no default' % where)
            rows.append(dict(name=name, page=page, key=None if key == '-' else key, ph=ph == 'yes',
                             kind=kind, default=default, res_unit=res_unit, built=source == 'built',
                             secret=secret == 'secret'))
    return rows


def check(rows):
    if len(rows) != ROW_COUNT:
        fail('the catalogue holds %d rows, not %d' % (len(rows), ROW_COUNT))
    first = rows[0]
    if (first['name'], first['key']) != RESERVED or first['kind'] != 'skUnknown' or first['default'] \
            or first['ph'] or first['secret']:
        fail('the first row is the reserved row %s with its own key, kind skUnknown and no default'
             % RESERVED[0])
    seen = {}
    for r in rows:
        low = r['name'].lower()
        if low in seen:
            fail('the name %s occurs twice (also as %s)' % (r['name'], seen[low]))
        seen[low] = r['name']
    ph = sum(1 for r in rows if r['ph'])
    if ph != PER_HOTEL_COUNT:
        fail('%d settings are per hotel, not %d' % (ph, PER_HOTEL_COUNT))
    secrets = sum(1 for r in rows if r['secret'])
    if secrets != SECRET_COUNT:
        fail('%d settings are marked secret, not %d' % (secrets, SECRET_COUNT))
    by_key = {}
    for r in rows:
        by_key.setdefault(fold(r['key'] or r['name'][2:]), []).append(r['name'])
    for key, names in by_key.items():
        if len(names) > 1 and (len(names) != 2 or frozenset(names) not in SHARED_KEYS):
            fail('the settings %s share the search key %r' % (', '.join(names), key))
    shared = {frozenset(n) for n in by_key.values() if len(n) == 2}
    if shared != SHARED_KEYS:
        fail('the two known pairs of settings no longer share their keys')


def write_header(rows, path):
    o = []
    w = o.append
    w('// Generated by tools/gen_settings.py from tools/settings.tsv: do not edit.')
    w('//')
    w('// The settings enumeration: one value per row of the settings catalogue, in')
    w('// the catalogue\'s order, ordinals from 0. Included by HotelSetupTL.h.')
    w('#pragma once')
    w('')
    w('#include <cstdint>')
    w('')
    w('namespace mirvano {')
    w('')
    w('enum TSetting : std::uint16_t {')
    for r in rows:
        w('  %s,' % r['name'])
    w('};')
    w('')
    w('inline constexpr int SettingCount = %d;' % len(rows))
    w('inline constexpr TSetting SettingLast = %s;' % rows[-1]['name'])
    w('')
    w('}  // namespace mirvano')
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(o) + '\n')


def write_source(rows, path):
    o = []
    w = o.append
    w('// Generated by tools/gen_settings.py from tools/settings.tsv: do not edit.')
    w('#include <algorithm>')
    w('')
    w('#include "entities/CustomerKL.h"')
    w('#include "entities/HotelSetupKL.h"')
    w('#include "entities/HotelSetupTL.h"')
    w('')
    w('namespace mirvano {')
    w('')
    w('namespace {')
    w('')
    w('const TSettingCatalogueRow kRows[SettingCount] = {')
    for r in rows:
        src = 'sdsBuilt' if r['built'] else 'sdsResource' if r['res_unit'] else 'sdsText'
        w('    {%s, %s, %s, %s, %s, %s, %s},  // %s' % (
            r['page'], r['kind'], 'true' if r['ph'] else 'false', 'true' if r['secret'] else 'false', src,
            cpp_string(r['key']) if r['key'] else 'nullptr', cpp_string(r['default']), r['name']))
    w('};')
    w('')
    w('const char* const kNames[SettingCount] = {')
    for r in rows:
        w('    %s,' % cpp_string(r['name']))
    w('};')
    w('')
    order = sorted(range(len(rows)), key=lambda i: rows[i]['name'].lower())
    w('// Ordinals sorted by their names in lower case.')
    w('const std::uint16_t kByName[SettingCount] = {')
    for i in range(0, len(order), 16):
        w('    ' + ', '.join(str(x) for x in order[i:i + 16]) + ',')
    w('};')
    w('')
    res = [r for r in rows if r['res_unit']]
    w('const TSettingResourceDefault kResourceDefaults[%d] = {' % len(res))
    for r in res:
        w('    {%s, &%s::rs%s},' % (r['name'], r['res_unit'], r['name'][2:]))
    w('};')
    w('')
    w('int CompareFolded(const char* a, const String& b) {')
    w('  std::size_t i = 0;')
    w('  for (; a[i] != 0 && i < b.size(); ++i) {')
    w('    const unsigned char x = static_cast<unsigned char>(a[i] >= \'A\' && a[i] <= \'Z\' ? a[i] + 32 : a[i]);')
    w('    const unsigned char y = static_cast<unsigned char>(b[i] >= \'A\' && b[i] <= \'Z\' ? b[i] + 32 : b[i]);')
    w('    if (x != y) return x < y ? -1 : 1;')
    w('  }')
    w('  if (a[i] == 0) return i == b.size() ? 0 : -1;')
    w('  return 1;')
    w('}')
    w('')
    w('}  // namespace')
    w('')
    w('const TSettingCatalogueRow& SettingCatalogue(TSetting ASetting) { return kRows[ASetting]; }')
    w('')
    w('String SettingName(TSetting ASetting) {')
    w('  const int n = static_cast<int>(ASetting);')
    w('  if (n < 0 || n >= SettingCount) return std::to_string(n);')
    w('  return kNames[n];')
    w('}')
    w('')
    w('std::optional<TSetting> SettingByName(const String& AName) {')
    w('  const std::uint16_t* end = kByName + SettingCount;')
    w('  const std::uint16_t* it = std::lower_bound(kByName, end, AName, [](std::uint16_t n, const String& name) {')
    w('    return CompareFolded(kNames[n], name) < 0;')
    w('  });')
    w('  if (it == end || CompareFolded(kNames[*it], AName) != 0) return std::nullopt;')
    w('  return static_cast<TSetting>(*it);')
    w('}')
    w('')
    w('std::span<const TSettingResourceDefault> SettingResourceDefaults() { return kResourceDefaults; }')
    w('')
    w('}  // namespace mirvano')
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(o) + '\n')


def main(argv):
    if len(argv) != 4:
        fail('usage: gen_settings.py <settings.tsv> <out.h> <out.cpp>')
    rows = load(argv[1])
    check(rows)
    write_header(rows, argv[2])
    write_source(rows, argv[3])


if __name__ == '__main__':
    main(sys.argv)
