#!/usr/bin/env python3
"""The entity generator refuses data that breaks the facades: each case edits
one committed data file in a copy and expects the generator to fail with the
reason, writing nothing."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
INPUTS = ['dictionary.tsv', 'dictionary_names.tsv', 'entities.tsv', 'entity_facades.tsv']


class GenEntitiesRefusesBrokenData(unittest.TestCase):
    def run_generator(self, edit_file=None, edit=None):
        with tempfile.TemporaryDirectory() as tmp:
            for name in INPUTS:
                shutil.copy(os.path.join(HERE, name), tmp)
            if edit_file:
                path = os.path.join(tmp, edit_file)
                with open(path, encoding='utf-8') as f:
                    text = f.read()
                edited = edit(text)
                self.assertNotEqual(edited, text, 'the edit changed nothing')
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(edited)
            out = os.path.join(tmp, 'out')
            proc = subprocess.run([sys.executable, os.path.join(HERE, 'gen_entities.py')] +
                                  [os.path.join(tmp, n) for n in INPUTS] + [out],
                                  capture_output=True, text=True)
            written = sorted(os.listdir(os.path.join(out, 'entities'))) if os.path.isdir(out) else []
            return proc.returncode, proc.stderr, written

    def test_committed_data_generates_every_unit(self):
        code, err, written = self.run_generator()
        self.assertEqual(code, 0, err)
        self.assertEqual(len(written), 80)
        self.assertIn('BaseCustomerFX.h', written)
        self.assertIn('HotelSetup_DefaultValuesAccess.cpp', written)

    def test_broken_data_fails(self):
        cases = [
            ('a listed table missing from the dictionary', 'entities.tsv',
             lambda t: t.replace('table\tCard\n', 'table\tCards\n'),
             'table Cards is not in the dictionary'),
            ('a property the check file does not expect', 'entity_facades.tsv',
             lambda t: t.replace(' MarkAsDeleted PasswordExpireAfter', ' PasswordExpireAfter'),
             'TPersonelAccess: 40 properties, '),
            ('a column typed as another kind', 'dictionary.tsv',
             lambda t: t.replace('Card\tcol\tLogNumber\tftInteger', 'Card\tcol\tLogNumber\tftString'),
             'TCardAccess: 3 properties'),
            ('a column kind without an access kind', 'dictionary.tsv',
             lambda t: t.replace('CashBox\tcol\tAmount\tftFMTBcd', 'CashBox\tcol\tAmount\tftFloat'),
             'column Amount has the field type ftFloat'),
            ('a column without a name property that is not omitted', 'entities.tsv',
             lambda t: t.replace('omit\tCustomer\tzzzPayTvDiscount\n', ''),
             'column zzzPayTvDiscount has no name property'),
            ('an exception that is a column', 'entities.tsv',
             lambda t: t.replace('extra\tCustomer\tCustomerGroupID', 'extra\tCustomer\tCustomerNumber'),
             'CustomerNumber of table Customer is a column'),
            ('a facade the check file does not describe', 'entities.tsv',
             lambda t: t + 'table\tSystem\n',
             'lists no properties for TSystemAccess'),
        ]
        for what, name, edit, message in cases:
            with self.subTest(what):
                code, err, written = self.run_generator(name, edit)
                self.assertNotEqual(code, 0)
                self.assertIn(message, err)
                self.assertEqual(written, [])


if __name__ == '__main__':
    unittest.main()
