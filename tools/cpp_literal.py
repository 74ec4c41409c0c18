"""C++ string literals for the generators.

The generated sources hold printable ASCII only: every other byte of a text
(its UTF-8 bytes, a terminating zero, a control character) is written as a
three-digit octal escape, which no following character can extend, and the
quote and the backslash are escaped. The compiled literal holds exactly the
text's UTF-8 bytes.
"""


def cpp_string(text):
    """The C++ string literal (with its quotes) whose bytes are the UTF-8
    bytes of text."""
    out = []
    for byte in text.encode('utf-8'):
        c = chr(byte)
        if c in '"\\':
            out.append('\\' + c)
        elif ' ' <= c <= '~':
            out.append(c)
        else:
            out.append('\\%03o' % byte)
    return '"%s"' % ''.join(out)
