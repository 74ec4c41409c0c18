/*
 * Converts UTF-8 text to code points and UTF-16, and maps 1-based positions counted in UTF-16 code
 * units to byte offsets, so that Copy, Pos, Delete, Insert and CharAt can cut UTF-8 safely. Every
 * walk goes through DecodeUtf8, which never fails: a malformed byte becomes one character equal to
 * its byte value, so each step advances. Copy and Delete turn both ends of a range into byte
 * offsets with ByteOffsetOf and then work on bytes. TSysCharSet keeps inclusive ranges that
 * Contains scans in order.
 */
#include "platform/rtl/Text.h"

#include <algorithm>

namespace mirvano {

namespace {

// Number of UTF-16 code units of the code point (1 or 2).
int Units(char32_t c) { return c >= 0x10000 ? 2 : 1; }

}  // namespace

bool IsAscii(const String& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Worked example: for C3 A5, b0 = 0xC3 selects one extra byte with cp = 0x03. The loop then gives
// (0x03 << 6) | 0x25 = 0xE5.
char32_t DecodeUtf8(const String& s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return b0;
  }
  // The last continuation byte sits at pos + extra, so it must lie before s.size(). A truncated
  // sequence falls back to the lead byte alone.
  if (pos + extra >= s.size()) {
    ++pos;
    return b0;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // This rejects overlong forms (C0 80 decodes to 0, below min 0x80), values past U+10FFFF, and
  // surrogates. Each rejection yields the lead byte and advances by one, so the following bytes
  // are decoded on their own.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return b0;
  }
  pos += extra + 1;
  return cp;
}

void AppendUtf8(String& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

String CharToUtf8(char32_t c) {
  String out;
  AppendUtf8(out, c);
  return out;
}

std::u32string Utf8ToUtf32(const String& s) {
  std::u32string out;
  // Each byte yields at most one code point, so the byte count bounds the result.
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) out += DecodeUtf8(s, pos);
  return out;
}

String Utf32ToUtf8(const std::u32string& s) {
  String out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

std::u16string Utf8ToUtf16(const String& s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    char32_t c = DecodeUtf8(s, pos);
    // Worked example: U+1D11E minus 0x10000 is 0xD11E. Its top ten bits give 0xD834 and its low
    // ten bits give 0xDD1E, the pair the tests expect.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

String Utf16ToUtf8(const std::u16string& s) {
  String out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate counts as a pair only when a low surrogate follows. Otherwise it falls to
    // the U+FFFD branch.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

int Length(const String& s) {
  int n = 0;
  for (size_t pos = 0; pos < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[pos]);
    // ASCII bytes are counted directly, without a DecodeUtf8 call.
    if (b < 0x80) {
      ++pos;
      ++n;
    } else {
      n += Units(DecodeUtf8(s, pos));
    }
  }
  return n;
}

// unit is the position of the character starting at pos. For kMixed and index 5 (second half of
// the four-byte character), unit is 4 at byte 6; decoding moves pos to 10 and unit to 6 > 5, so
// the result is 10.
size_t ByteOffsetOf(const String& s, int index) {
  if (index <= 1) return 0;
  int unit = 1;
  size_t pos = 0;
  while (pos < s.size()) {
    if (unit == index) return pos;
    unit += Units(DecodeUtf8(s, pos));
    if (unit > index) return pos;  // inside a character counting twice
  }
  return s.size();
}

// In the ASCII path, substr itself cuts a count that runs past the end. Otherwise both ends become
// byte offsets. Worked example: kMixed, 2, 2 gives from 1 and end 4, which maps to byte 6, so
// bytes 1..5 are returned.
String Copy(const String& s, int index, int count) {
  if (count <= 0) return String();
  if (index < 1) index = 1;
  if (IsAscii(s)) {
    if (static_cast<size_t>(index) > s.size()) return String();
    return s.substr(index - 1, static_cast<size_t>(count));
  }
  size_t from = ByteOffsetOf(s, index);
  // The end is computed in long long because Copy(s, index) passes 0x7FFFFFFF, and index + count
  // would overflow int.
  long long end = static_cast<long long>(index) + count;
  size_t to = end > 0x7FFFFFFF ? s.size() : ByteOffsetOf(s, static_cast<int>(end));
  if (from >= to) return String();
  return s.substr(from, to - from);
}

String Copy(const String& s, int index) { return Copy(s, index, 0x7FFFFFFF); }

namespace {
// Converts a byte offset back to a count of UTF-16 units; for ASCII text the two are equal.
int UnitsBefore(const String& s, size_t bytePos) {
  if (IsAscii(s)) return static_cast<int>(bytePos);
  int n = 0;
  for (size_t pos = 0; pos < bytePos;) n += Units(DecodeUtf8(s, pos));
  return n;
}
}  // namespace

int Pos(const String& sub, const String& s) { return PosEx(sub, s, 1); }

int PosEx(const String& sub, const String& s, int offset) {
  if (sub.empty() || offset < 1) return 0;
  size_t from = ByteOffsetOf(s, offset);
  if (from >= s.size()) return 0;
  size_t found = s.find(sub, from);
  if (found == String::npos) return 0;
  // find works on bytes, so its offset is turned back into a 1-based character position.
  return UnitsBefore(s, found) + 1;
}

void Delete(String& s, int index, int count) {
  if (index < 1 || count <= 0) return;
  size_t from = ByteOffsetOf(s, index);
  if (from >= s.size()) return;
  long long end = static_cast<long long>(index) + count;
  size_t to = end > 0x7FFFFFFF ? s.size() : ByteOffsetOf(s, static_cast<int>(end));
  // Positions are converted the same way as in Copy, so a range running past the end erases up to
  // the end.
  if (to > from) s.erase(from, to - from);
}

void Insert(const String& sub, String& s, int index) {
  // ByteOffsetOf answers s.size() past the end, which turns the insert into an append.
  size_t at = index < 1 ? 0 : ByteOffsetOf(s, index);
  s.insert(at, sub);
}

char32_t CharAt(const String& s, int index) {
  if (index < 1) return 0;
  int unit = 1;
  for (size_t pos = 0; pos < s.size();) {
    char32_t c = DecodeUtf8(s, pos);
    // A character counting twice answers its high surrogate at its first position and its low
    // surrogate at the next.
    if (unit == index) return c >= 0x10000 ? static_cast<char32_t>(0xD800 + ((c - 0x10000) >> 10)) : c;
    if (c >= 0x10000 && unit + 1 == index) return 0xDC00 + ((c - 0x10000) & 0x3FF);
    unit += Units(c);
  }
  return 0;
}

// The character is encoded once and the bytes repeated; a count of 0 or less gives empty text.
String StringOfChar(char32_t c, int count) {
  String out;
  String one = CharToUtf8(c);
  for (int i = 0; i < count; ++i) out += one;
  return out;
}

String LeftStr(const String& s, int count) { return Copy(s, 1, count); }

String RightStr(const String& s, int count) {
  if (count <= 0) return String();
  int len = Length(s);
  // Length counts UTF-16 units, so the start position is len - count + 1 in the same units that
  // Copy takes.
  if (count >= len) return s;
  return Copy(s, len - count + 1, count);
}

TSysCharSet::TSysCharSet(std::initializer_list<char32_t> chars) {
  for (char32_t c : chars) Add(c);
}

TSysCharSet& TSysCharSet::AddRange(char32_t first, char32_t last) {
  // A reversed range is ignored. Overlapping or duplicate ranges are kept, and Contains still
  // answers correctly because it stops at the first match.
  if (first <= last) ranges_.emplace_back(first, last);
  return *this;
}

TSysCharSet& TSysCharSet::Add(char32_t c) { return AddRange(c, c); }

bool TSysCharSet::Contains(char32_t c) const {
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [c](const auto& r) { return c >= r.first && c <= r.second; });
}

bool CharInSet(char32_t c, const TSysCharSet& set) { return set.Contains(c); }

}  // namespace mirvano
