#!/usr/bin/env python3
"""The generators write C++ literals in printable ASCII that compile to exactly
the texts' bytes, and the sources they write from the committed data hold no
other character."""
import ast
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from cpp_literal import cpp_string  # noqa: E402

PRINTABLE = {ord('\n')} | set(range(0x20, 0x7f))


class CppStringTest(unittest.TestCase):
    def test_literal_holds_the_texts_bytes_in_printable_ascii(self):
        # A three-digit octal escape, a quote and a backslash read the same in a
        # Python bytes literal as in C++, so Python decodes what the compiler sees.
        cases = [
            ('empty', ''),
            ('plain', 'CustomerNumber'),
            ('terminating zero', 'Name\0'),
            ('zero before digits', '\x001\x0012\x00777'),
            ('zero before a letter that is a hex digit', '\0abc'),
            ('quote and backslash', 'say "C:\\temp\\"'),
            ('controls and delete', '\t\r\n\x01\x1f\x7f'),
            ('non-ASCII as UTF-8 bytes', 'Gäst Öresavrundning €'),
            ('question marks', '??=??/'),
        ]
        for what, text in cases:
            with self.subTest(what):
                literal = cpp_string(text)
                self.assertTrue(set(literal.encode('ascii')) <= PRINTABLE, literal)
                self.assertEqual(ast.literal_eval('b' + literal), text.encode('utf-8'), literal)


class GeneratedSourcesTest(unittest.TestCase):
    def test_sources_from_the_committed_data_are_printable_ascii(self):
        data = lambda name: os.path.join(HERE, name)  # noqa: E731
        with tempfile.TemporaryDirectory() as tmp:
            out = lambda name: os.path.join(tmp, name)  # noqa: E731
            runs = [
                ['gen_dictionary.py', data('dictionary.tsv'), data('dictionary_names.tsv'),
                 out('MirvanoFX.h'), out('MirvanoFX.cpp')],
                ['gen_settings.py', data('settings.tsv'), out('HotelSetupSettings.h'),
                 out('HotelSetupCatalogue.cpp')],
                ['gen_entities.py', data('dictionary.tsv'), data('dictionary_names.tsv'),
                 data('entities.tsv'), data('entity_facades.tsv'), tmp],
            ]
            for script, *args in runs:
                proc = subprocess.run([sys.executable, data(script)] + args, capture_output=True, text=True)
                self.assertEqual(proc.returncode, 0, proc.stderr)
            written = []
            for folder, _, files in os.walk(tmp):
                written += [os.path.join(folder, f) for f in files]
            self.assertEqual(len(written), 84)
            for path in written:
                with open(path, 'rb') as f:
                    content = f.read()
                bad = sorted(set(content) - PRINTABLE)
                self.assertEqual(bad, [], '%s holds the bytes %s' % (os.path.relpath(path, tmp), bad))


if __name__ == '__main__':
    unittest.main()
