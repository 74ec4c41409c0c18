// The system ANSI code page at the system's edges: the host's 8-bit strings,
// the export files and the daily log.
//
// Inside the system text is UTF-8. The ANSI code page is Windows-1252, held in
// our own 256-entry table: every byte maps to one character, the five bytes
// that Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) to the C1 control
// characters of the same code, as Windows itself maps them.
#pragma once

#include <string>
#include <string_view>

namespace mirvano {

// The code page number of the system ANSI code page.
constexpr unsigned kWindows1252 = 1252;
unsigned SystemAnsiCodePage();

// The character (a UTF-16 code unit) that ANSI byte `b` stands for.
char16_t AnsiCharToUnicode(unsigned char b);
// The ANSI byte for code point `c`; false when the code page has none.
bool UnicodeToAnsiChar(char32_t c, unsigned char& b);

// ANSI bytes to UTF-8.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to ANSI bytes. A character without an ANSI byte, and a byte that is
// not valid UTF-8, becomes "?"; `exact` (when given) tells whether that
// happened nowhere.
std::string Utf8ToAnsi(std::string_view utf8, bool* exact = nullptr);

}  // namespace mirvano
