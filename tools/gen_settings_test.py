#!/usr/bin/env python3
"""Checks that gen_settings.py refuses a settings catalogue that breaks one of
its rules, and accepts the committed one.

    gen_settings_test.py <settings.tsv>
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_settings  # noqa: E402

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'settings.tsv')


def read_rows():
    with open(SOURCE, encoding='utf-8') as f:
        lines = f.read().split('\n')
    return [l for l in lines if l and not l.startswith('#')]


def set_cell(rows, name, column, value):
    for i, line in enumerate(rows):
        cells = line.split('\t')
        if cells[0] == name:
            cells[column] = value
            rows[i] = '\t'.join(cells)
            return rows
    raise KeyError(name)


class GenSettingsTest(unittest.TestCase):
    def run_generator(self, rows):
        with tempfile.NamedTemporaryFile('w', suffix='.tsv', delete=False, encoding='utf-8') as f:
            f.write('\n'.join(rows) + '\n')
            path = f.name
        try:
            gen_settings.check(gen_settings.load(path))
        finally:
            os.remove(path)

    def assert_refused(self, rows, fragment):
        with self.assertRaises(SystemExit) as cm:
            self.run_generator(rows)
        self.assertIn(fragment, str(cm.exception))

    def test_committed_catalogue_passes(self):
        self.run_generator(read_rows())

    def test_broken_catalogues_fail(self):
        rows = read_rows()
        cases = [
            ('row count', rows[:-1], 'holds 1423 rows'),
            ('reserved row not first', [rows[1], rows[0]] + rows[2:], 'the first row is the reserved row'),
            ('name twice without regard to case',
             set_cell(list(rows), 'hsHotelName2', 0, 'hshotelname'), 'occurs twice'),
            ('name without hs', set_cell(list(rows), 'hsHotelName2', 0, 'xxHotelName2'), 'begins with "hs"'),
            ('per-hotel count', set_cell(list(rows), 'hsHotelName2', 3, 'yes'), '120 settings are per hotel'),
            ('a third shared key', set_cell(list(rows), 'hsHotelName2', 2, ' hotelname'), 'bad search key'),
            ('a third shared key', set_cell(list(rows), 'hsHotelName2', 2, 'HOTELNAME'), 'share the search key'),
            ('Boolean default', set_cell(list(rows), 'hsYieldEnabled', 5, '2'), 'does not fit the kind'),
            ('integer default', set_cell(list(rows), 'hsSMTPPort', 5, '25a'), 'does not fit the kind'),
            ('a time that fits', set_cell(list(rows), 'hsEMailDeleteMessage', 4, 'skTime'), None),
            ('time default', set_cell(list(rows), 'hsTimeOfArrivalForRes', 5, '25:00'), 'does not fit the kind'),
            ('secret with a default', set_cell(list(rows), 'hsPassword', 5, 'secret'), 'a secret has no default'),
            ('secret count', set_cell(list(rows), 'hsPassword', 8, '-'), '12 settings are marked secret'),
            ('unknown page', set_cell(list(rows), 'hsPassword', 1, 'tpnNowhere'), 'unknown page'),
        ]
        for what, broken, fragment in cases:
            with self.subTest(what):
                if fragment is None:
                    self.run_generator(broken)
                else:
                    self.assert_refused(broken, fragment)


if __name__ == '__main__':
    unittest.main()
