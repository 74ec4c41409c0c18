// Character-counting helpers for UTF-8 text.
//
// Positions and lengths count characters as UTF-16 code units: a character
// outside the Basic Multilingual Plane counts as two. Positions are 1-based.
// A byte that does not start a valid UTF-8 sequence counts as one character
// and is kept as it is. Never index or cut the bytes of a text that may hold
// non-ASCII characters: use these helpers.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

// Number of characters (UTF-16 code units).
int Length(const String& s);
// `count` characters from position `index` (1-based). An index below 1 counts
// from 1; a range past the end is cut at the end; a count of 0 or less, or an
// index past the end, gives an empty text.
String Copy(const String& s, int index, int count);
// From `index` to the end.
String Copy(const String& s, int index);
// Position of the first `sub` in `s`, 0 when absent or when `sub` is empty.
int Pos(const String& sub, const String& s);
// As Pos, searching from position `offset` (1-based); 0 when offset < 1 or
// past the end.
int PosEx(const String& sub, const String& s, int offset = 1);
// Removes `count` characters from position `index`; out-of-range positions
// change nothing.
void Delete(String& s, int index, int count);
// Inserts `sub` before position `index` (below 1: at the front, past the end:
// appended).
void Insert(const String& sub, String& s, int index);
// The character at position `index`; for the second half of a character that
// counts twice, the low surrogate. Positions out of range give 0.
char32_t CharAt(const String& s, int index);
String StringOfChar(char32_t c, int count);
String LeftStr(const String& s, int count);
String RightStr(const String& s, int count);
// Byte offset of the character at position `index` (1-based), or s.size()
// past the end. The second half of a character counting twice maps to the
// byte after that character.
size_t ByteOffsetOf(const String& s, int index);

// Appends code point `c` to `out` in UTF-8.
void AppendUtf8(String& out, char32_t c);
String CharToUtf8(char32_t c);
// Decodes the code point starting at byte `pos` and advances `pos`. An invalid
// byte decodes as itself (0x80..0xFF) and advances by one.
char32_t DecodeUtf8(const String& s, size_t& pos);
// Code points of `s` (invalid bytes as in DecodeUtf8).
std::u32string Utf8ToUtf32(const String& s);
String Utf32ToUtf8(const std::u32string& s);
std::u16string Utf8ToUtf16(const String& s);
// Unpaired surrogates become U+FFFD.
String Utf16ToUtf8(const std::u16string& s);
// True when every byte is below 0x80.
bool IsAscii(const String& s);

// A set of characters, as tested by CharInSet.
class TSysCharSet {
 public:
  TSysCharSet() = default;
  TSysCharSet(std::initializer_list<char32_t> chars);
  // Adds every character from `first` to `last` inclusive.
  TSysCharSet& AddRange(char32_t first, char32_t last);
  TSysCharSet& Add(char32_t c);
  bool Contains(char32_t c) const;

 private:
  std::vector<std::pair<char32_t, char32_t>> ranges_;
};

bool CharInSet(char32_t c, const TSysCharSet& set);

}  // namespace mirvano
