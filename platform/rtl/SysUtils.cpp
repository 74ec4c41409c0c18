#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Text.h"

namespace mirvano {

TObject::~TObject() = default;

String TObject::ClassName() const { return "TObject"; }

Exception::Exception(String message) : message_(std::move(message)) {}

Exception::~Exception() = default;

String Exception::ClassName() const { return "Exception"; }

void AbstractError() { throw EAbstractError("Abstract Error"); }

// --- integers -----------------------------------------------------------------

String IntToStr(Int64 value) {
  char buf[24];
  char* p = buf + sizeof buf;
  UInt64 u = value < 0 ? UInt64(0) - static_cast<UInt64>(value) : static_cast<UInt64>(value);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (value < 0) *--p = '-';
  return String(p, buf + sizeof buf);
}

namespace {

// Parses an integer as the platform's Val does; `limitPos`/`limitNeg` give the
// range of the target type as magnitudes.
bool ParseInteger(const String& text, UInt64 limitPos, UInt64 limitNeg, Int64& out) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  UInt64 magnitude = 0;
  // Hexadecimal text may fill the whole width of the type (two's complement).
  const UInt64 hexLimit = limitPos * 2 + 1;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    if (magnitude > (hexLimit - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  if (base == 16) {
    Int64 v;
    if (limitPos == 0x7FFFFFFFFFFFFFFFULL)
      v = static_cast<Int64>(magnitude);  // two's complement of 64 bits
    else
      v = magnitude > limitPos ? static_cast<Int64>(magnitude) - static_cast<Int64>(hexLimit + 1)
                               : static_cast<Int64>(magnitude);
    out = negative ? static_cast<Int64>(UInt64(0) - static_cast<UInt64>(v)) : v;
    return true;
  }
  if (negative ? magnitude > limitNeg : magnitude > limitPos) return false;
  if (negative)
    out = magnitude == limitNeg && limitNeg == 0x8000000000000000ULL ? INT64_MIN
                                                                      : -static_cast<Int64>(magnitude);
  else
    out = static_cast<Int64>(magnitude);
  return true;
}

[[noreturn]] void RaiseInvalidInteger(const String& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

}  // namespace

bool TryStrToInt(const String& text, int& value) {
  Int64 v;
  if (!ParseInteger(text, 0x7FFFFFFFULL, 0x80000000ULL, v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool TryStrToInt64(const String& text, Int64& value) {
  return ParseInteger(text, 0x7FFFFFFFFFFFFFFFULL, 0x8000000000000000ULL, value);
}

int StrToInt(const String& text) {
  int v;
  if (!TryStrToInt(text, v)) RaiseInvalidInteger(text);
  return v;
}

Int64 StrToInt64(const String& text) {
  Int64 v;
  if (!TryStrToInt64(text, v)) RaiseInvalidInteger(text);
  return v;
}

int StrToIntDef(const String& text, int defaultValue) {
  int v;
  return TryStrToInt(text, v) ? v : defaultValue;
}

Int64 StrToInt64Def(const String& text, Int64 defaultValue) {
  Int64 v;
  return TryStrToInt64(text, v) ? v : defaultValue;
}

String IntToHex(Int64 value, int digits) {
  UInt64 u = static_cast<UInt64>(value);
  if (value < 0 && value >= INT32_MIN) u &= 0xFFFFFFFFULL;
  static const char hex[] = "0123456789ABCDEF";
  String out;
  do {
    out += hex[u & 0xF];
    u >>= 4;
  } while (u != 0);
  while (static_cast<int>(out.size()) < digits) out += '0';
  std::reverse(out.begin(), out.end());
  return out;
}

// --- text -----------------------------------------------------------------------

String TrimLeft(const String& s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

String TrimRight(const String& s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

String Trim(const String& s) { return TrimLeft(TrimRight(s)); }

String UpperCase(const String& s) {
  String out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

String LowerCase(const String& s) {
  String out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

char32_t UnicodeUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137) return c & ~char32_t(1);
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return c & ~char32_t(1);
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

char32_t UnicodeLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137) return c | 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

namespace {
template <typename Map>
String MapChars(const String& s, Map map) {
  if (IsAscii(s)) {
    String out = s;
    for (char& c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return out;
  }
  String out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    size_t start = pos;
    char32_t c = DecodeUtf8(s, pos);
    if (pos - start == 1 && c >= 0x80) {
      out += s[start];  // an invalid byte stays as it is
    } else {
      AppendUtf8(out, map(c));
    }
  }
  return out;
}
}  // namespace

String AnsiUpperCase(const String& s) { return MapChars(s, UnicodeUpper); }
String AnsiLowerCase(const String& s) { return MapChars(s, UnicodeLower); }

int CompareText(const String& a, const String& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(a[i]);
    int cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'a' && ca <= 'z') ca -= 32;
    if (cb >= 'a' && cb <= 'z') cb -= 32;
    if (ca != cb) return ca - cb;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const String& a, const String& b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(const String& a, const String& b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool SameStr(const String& a, const String& b) { return a == b; }

int AnsiCompareText(const String& a, const String& b) {
  std::u32string ua = Utf8ToUtf32(a), ub = Utf8ToUtf32(b);
  size_t n = std::min(ua.size(), ub.size());
  for (size_t i = 0; i < n; ++i) {
    char32_t ca = UnicodeLower(ua[i]), cb = UnicodeLower(ub[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return ua.size() < ub.size() ? -1 : (ua.size() > ub.size() ? 1 : 0);
}

bool AnsiSameText(const String& a, const String& b) {
  if (IsAscii(a) && IsAscii(b)) return SameText(a, b);
  return AnsiCompareText(a, b) == 0;
}

int AnsiCompareStr(const String& a, const String& b) { return CompareStr(a, b); }

String AnsiQuotedStr(const String& s, char quote) {
  String out;
  out.reserve(s.size() + 2);
  out += quote;
  for (char c : s) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

String QuotedStr(const String& s) { return AnsiQuotedStr(s, '\''); }

String AnsiDequotedStr(const String& s, char quote) {
  if (s.empty() || s[0] != quote) return s;
  String out;
  size_t i = 1;
  for (; i < s.size(); ++i) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        out += quote;
        ++i;
      } else {
        return out;
      }
    } else {
      out += s[i];
    }
  }
  return s;  // no closing quote: unchanged
}

String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags) {
  if (oldPattern.empty()) return s;
  const bool all = (flags & rfReplaceAll) != 0;
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  // Upper-casing keeps byte lengths for the letters known here except the
  // few whose pair lies in another UTF-8 length (ÿ/Ÿ); search on the
  // character sequence in that case.
  String hay = s, needle = oldPattern;
  if (ignoreCase) {
    hay = AnsiUpperCase(s);
    needle = AnsiUpperCase(oldPattern);
    if (hay.size() != s.size() || needle.size() != oldPattern.size()) {
      std::u32string us = Utf8ToUtf32(s), uo = Utf8ToUtf32(oldPattern);
      std::u32string hs = us, ho = uo;
      for (auto& c : hs) c = UnicodeUpper(c);
      for (auto& c : ho) c = UnicodeUpper(c);
      std::u32string result;
      std::u32string un = Utf8ToUtf32(newPattern);
      size_t from = 0;
      while (true) {
        size_t at = hs.find(ho, from);
        if (at == std::u32string::npos) break;
        result.append(us, from, at - from);
        result += un;
        from = at + ho.size();
        if (!all) break;
      }
      result.append(us, from, std::u32string::npos);
      return Utf32ToUtf8(result);
    }
  }
  String out;
  size_t from = 0;
  while (true) {
    size_t at = hay.find(needle, from);
    if (at == String::npos) break;
    out.append(s, from, at - from);
    out += newPattern;
    from = at + needle.size();
    if (!all) break;
  }
  out.append(s, from, String::npos);
  return out;
}

}  // namespace mirvano
