/*
 * Converts between UTF-8 and Windows-1252 bytes through a 256-entry table built at compile time:
 * the identity mapping, with the 32 entries for bytes 80 to 9F overlaid. Decoding a byte is a
 * table lookup. Encoding walks the UTF-8 input one sequence at a time and maps each code point
 * back to a byte, searching the 32 overlay entries for code points outside the identity ranges.
 */
#include "platform/rtl/AnsiCodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace mirvano {

namespace {

// Bytes 80 to 9F; every other byte stands for the code point of its own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr std::array<char16_t, 256> BuildTable() {
  std::array<char16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) t[i] = static_cast<char16_t>(i);
  for (unsigned i = 0; i < 32; ++i) t[0x80 + i] = kHigh[i];
  return t;
}

constexpr std::array<char16_t, 256> kTable = BuildTable();

// Decodes one UTF-8 sequence at `pos`; answers false for an invalid byte
// (and then advances by one).
bool DecodeOne(std::string_view s, size_t& pos, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    c = b0;
    ++pos;
    return true;
  }
  int extra = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1; c = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2; c = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3; c = b0 & 0x07; min = 0x10000;
  } else {
    ++pos;
    return false;
  }
  // The last continuation byte sits at pos + extra, so a sequence cut off by the end of the input
  // is rejected here.
  if (pos + extra >= s.size()) {
    ++pos;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, such as C0 80, which decodes to 0, below its minimum of 0x80. Also
  // rejects values past the Unicode range and surrogate halves.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += extra + 1;
  return true;
}

// Writes at most three bytes; callers pass char16_t table entries, which never need a four-byte
// form.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

unsigned SystemAnsiCodePage() { return kWindows1252; }

char16_t AnsiCharToUnicode(unsigned char b) { return kTable[b]; }

bool UnicodeToAnsiChar(char32_t c, unsigned char& b) {
  // Code points below 80 and from A0 to FF have the byte of the same value; the range 80 to 9F,
  // like every other code point, is looked up among the overlay entries.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    b = static_cast<unsigned char>(c);
    return true;
  }
  for (unsigned i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == c) {
      b = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char ch : ansi) AppendUtf8(out, kTable[static_cast<unsigned char>(ch)]);
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8, bool* exact) {
  std::string out;
  out.reserve(utf8.size());
  bool allExact = true;
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    unsigned char b = '?';
    // A bad UTF-8 byte and a code point without a byte both produce one '?', and DecodeOne has
    // already advanced pos by at least one, so the loop always ends.
    if (!DecodeOne(utf8, pos, c) || !UnicodeToAnsiChar(c, b)) {
      b = '?';
      allExact = false;
    }
    out += static_cast<char>(b);
  }
  if (exact != nullptr) *exact = allExact;
  return out;
}

}  // namespace mirvano
