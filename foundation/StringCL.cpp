/*
 * Implements the TString string helpers: stripping, filtering and escaping characters, splitting
 * and joining lists, tagged and CSV values, searching and comparing, and building names and random
 * texts. Most helpers decode the UTF-8 String into UTF-32 code points, test each one with a small
 * predicate and append the survivors back as UTF-8, so multi-byte characters are handled whole.
 * Some work directly on bytes, such as ReplaceAll, IsNumeric, ResolveNextToken and CountPos. The
 * random helpers share one generator, seeded on its first use and guarded by a mutex.
 */
#include "foundation/StringCL.h"

#include <mutex>
#include <random>

#include "platform/os/Guid.h"

namespace mirvano {

namespace {

using U32 = std::u32string;

bool InCodes(char32_t c, std::initializer_list<char32_t> codes) {
  for (char32_t code : codes)
    if (c == code) return true;
  return false;
}

// Characters in this fixed set are the ones StripInvalidFileChars replaces; the component-name set
// adds two more.
bool IsFileNameChar(char32_t c) { return InCodes(c, {32, 34, 42, 47, 58, 60, 62, 63, 92, 124}); }
bool IsComponentNameChar(char32_t c) { return IsFileNameChar(c) || c == 45 || c == 46; }
// QualifyString keeps only the listed ranges and code points and drops everything else.
bool IsQualifiedChar(char32_t c) {
  return c == 42 || c == 43 || c == 45 || (c >= 47 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) ||
         InCodes(c, {197, 198, 214, 216, 229, 230, 246, 248});
}
bool IsLikeWildcard(char32_t c) { return InCodes(c, {37, 45, 91, 93, 95}); }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// A TSysCharSet covers only code points up to 255, so larger ones are rejected before Contains is
// reached.
bool InCharSet(char32_t c, const TSysCharSet& set) { return c <= 255 && set.Contains(c); }

bool Occurs(char32_t c, const U32& text) { return text.find(c) != U32::npos; }

template <typename Pred>
String Keep(const String& text, Pred keep) {
  String result;
  for (char32_t c : Utf8ToUtf32(text))
    if (keep(c)) AppendUtf8(result, c);
  return result;
}

template <typename Pred>
String ReplaceWhere(const String& text, Pred replace, const String& replacement) {
  String result;
  for (char32_t c : Utf8ToUtf32(text)) {
    if (replace(c))
      result += replacement;
    else
      AppendUtf8(result, c);
  }
  return result;
}

// Replaces every occurrence of `from` (bytes) by `to`.
void ReplaceAll(String& text, const String& from, const String& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again and the loop ends.
  std::size_t at = 0;
  while ((at = text.find(from, at)) != String::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// Character position (1-based) of byte offset `offset`.
int CharPosition(const String& text, std::size_t offset) { return Length(text.substr(0, offset)) + 1; }

// The one generator of the random texts, seeded once per process.
class TRandomSource {
 public:
  // Needs a range of at least 1 and returns a value from 0 to range-1. Seeding happens inside the
  // lock, so concurrent first calls seed only once.
  int Next(int range) {
    std::lock_guard<std::mutex> guard(FLock);
    if (!FSeeded) {
      std::random_device device;
      std::seed_seq seed{device(), device(), device(), device()};
      FEngine.seed(seed);
      FSeeded = true;
    }
    return std::uniform_int_distribution<int>(0, range - 1)(FEngine);
  }

 private:
  std::mutex FLock;
  std::mt19937 FEngine;
  bool FSeeded = false;
};

// A function-local static is constructed exactly once, on the first call, even when threads race
// to make it.
TRandomSource& RandomSource() {
  static TRandomSource source;
  return source;
}

}  // namespace

// --- stripping, keeping and replacing characters ---

String TString::StripBrackets(const String& AString) {
  return Keep(AString, [](char32_t c) { return c != U'[' && c != U']'; });
}

String TString::StripInvalidFileChars(const String& Value, const String& AReplaceChar) {
  return ReplaceWhere(Value, IsFileNameChar, AReplaceChar);
}

String TString::StripInvalidComponentNameChars(const String& Value, const String& AReplaceChar) {
  return ReplaceWhere(Value, IsComponentNameChar, AReplaceChar);
}

// Only the first character of AReplaceChar is used, and an empty one deletes invalid characters.
// For example, ("a-b", "ab", "_x") gives "a_b".
String TString::StripInvalidChars(const String& AString, const String& AValidChars, const String& AReplaceChar) {
  const U32 valid = Utf8ToUtf32(AValidChars);
  const U32 replace = Utf8ToUtf32(AReplaceChar);
  String replacement;
  if (!replace.empty()) AppendUtf8(replacement, replace[0]);
  return ReplaceWhere(AString, [&](char32_t c) { return !Occurs(c, valid); }, replacement);
}

// Drops the leading run of ALeadingChar, copies the next character unchecked, then checks the rest
// and appends the whole AReplaceChar for each invalid one. For example, ("00x1y", "0123456789",
// true, '0', "#") gives "x1#".
String TString::StripInvalidChars(const String& AString, const String& AValidChars, bool AOnlyLeading,
                                  char32_t ALeadingChar, const String& AReplaceChar) {
  if (!AOnlyLeading) return StripInvalidChars(AString, AValidChars, AReplaceChar);
  const U32 text = Utf8ToUtf32(AString);
  const U32 valid = Utf8ToUtf32(AValidChars);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ALeadingChar) ++i;
  String result;
  if (i < text.size()) AppendUtf8(result, text[i++]);  // the first other character, unchecked
  for (; i < text.size(); ++i) {
    if (Occurs(text[i], valid))
      AppendUtf8(result, text[i]);
    else
      result += AReplaceChar;
  }
  return result;
}

String TString::StripInvalidSQLChars(const String& Value) {
  return Keep(Value, [](char32_t c) { return c != U'"' && c != U'\''; });
}

// Removes line breaks and everything from '<' to '>', drops a tab or space that is followed by
// whitespace or '<', and then decodes five entities.
String TString::StripHTMLTags(const String& AHTML) {
  const U32 html = Utf8ToUtf32(AHTML);
  String result;
  bool inTag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char32_t c = html[i];
    if (c == U'\r' || c == U'\n') continue;
    if (c == U'<') {
      inTag = true;
      continue;
    }
    if (c == U'>') {
      inTag = false;
      continue;
    }
    if (inTag) continue;
    if ((c == U'\t' || c == U' ') && i + 1 < html.size() && InCodes(html[i + 1], {U'\t', U'\n', U'\r', U' ', U'<'}))
      continue;
    AppendUtf8(result, c);
  }
  ReplaceAll(result, "&quot;", "\"");
  ReplaceAll(result, "&apos;", "'");
  ReplaceAll(result, "&gt;", ">");
  ReplaceAll(result, "&lt;", "<");
  // "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" rather than "<".
  ReplaceAll(result, "&amp;", "&");
  return result;
}

// A backslash before a backslash or a brace emits that character. Any other backslash starts a
// control word, which is skipped through the next ';' or to the end of the text. Braces outside
// escapes are kept.
String TString::StripRTFTags(const String& ARTF) {
  const U32 rtf = Utf8ToUtf32(ARTF);
  String result;
  std::size_t i = 0;
  while (i < rtf.size()) {
    const char32_t c = rtf[i];
    if (c != U'\\') {
      AppendUtf8(result, c);
      ++i;
    } else if (i + 1 < rtf.size() && InCodes(rtf[i + 1], {U'\\', U'{', U'}'})) {
      AppendUtf8(result, rtf[i + 1]);
      i += 2;
    } else {
      std::size_t end = rtf.find(U';', i + 1);
      i = end == U32::npos ? rtf.size() : end + 1;
    }
  }
  return result;
}

String TString::QualifyString(const String& AStr) { return Keep(AStr, IsQualifiedChar); }

String TString::FastKeepChars(const String& AText, const TSysCharSet& AChars) {
  return Keep(AText, [&](char32_t c) { return InCharSet(c, AChars); });
}

String TString::ExtractNumbers(const String& AStr) { return Keep(AStr, IsDigit); }

String TString::RightTrimChars(const String& S, const String& Chars) {
  U32 text = Utf8ToUtf32(S);
  const U32 chars = Utf8ToUtf32(Chars);
  while (!text.empty() && Occurs(text.back(), chars)) text.pop_back();
  return Utf32ToUtf8(text);
}

// Removes only one trailing CR LF pair; a lone LF is left in place.
String TString::TrimTrailingLineFeed(const String& AString) {
  if (AString.size() >= 2 && AString.compare(AString.size() - 2, 2, "\r\n") == 0)
    return AString.substr(0, AString.size() - 2);
  return AString;
}

// Returns the text after the first '_', or the whole mask when it has none.
String TString::RemoveCountryCodeFromPhoneMask(const String& APhoneMask) {
  std::size_t at = APhoneMask.find('_');
  return at == String::npos ? APhoneMask : APhoneMask.substr(at + 1);
}

// Doubles single quotes and wraps each character of the IsLikeWildcard set in brackets. For
// example, "O'Brien" becomes "O''Brien".
String TString::EscapeString(const String& AStr) {
  String result;
  for (char32_t c : Utf8ToUtf32(AStr)) {
    if (c == U'\'') {
      result += "''";
    } else if (IsLikeWildcard(c)) {
      result += '[';
      AppendUtf8(result, c);
      result += ']';
    } else {
      AppendUtf8(result, c);
    }
  }
  return result;
}

// A space becomes '+'. Code points in the listed ranges, all of them at most 255, become '%' plus
// two uppercase hex digits: 47 gives "%2F". Every other character is copied as UTF-8.
String TString::ConvertParam(const String& AParam) {
  static const char* const hex = "0123456789ABCDEF";
  String result;
  for (char32_t c : Utf8ToUtf32(AParam)) {
    const bool encode = c <= 31 || (c >= 33 && c <= 47) || (c >= 58 && c <= 60) || c == 62 || (c >= 91 && c <= 94) ||
                        (c >= 123 && c <= 255);
    if (c == U' ') {
      result += '+';
    } else if (encode) {
      result += '%';
      result += hex[(c >> 4) & 0xF];
      result += hex[c & 0xF];
    } else {
      AppendUtf8(result, c);
    }
  }
  return result;
}

// Lowercases the whole string, then uppercases ASCII letters at the start or after a space: "hELLO
// wORLD" gives "Hello World". Letters after any other separator stay lowercase.
String TString::UpcaseFirstChar(const String& AString) {
  U32 text = Utf8ToUtf32(AnsiLowerCase(AString));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((i == 0 || text[i - 1] == U' ') && text[i] >= U'a' && text[i] <= U'z') text[i] = text[i] - U'a' + U'A';
  }
  return Utf32ToUtf8(text);
}

String TString::Empty(const String& AStr) {
  String trimmed = Trim(AStr);
  // A text that is blank after trimming becomes "(Empty)".
  return trimmed.empty() ? String("(Empty)") : trimmed;
}

void TString::NumKeyCommaOnly(char32_t& Key) {
  // Any key other than 8, a comma or a digit is cleared to 0.
  if (!(Key == 8 || Key == U',' || IsDigit(Key))) Key = 0;
}

// --- lists, tokens, tags and CSV ---

String TString::ResolveNextToken(String& S, char32_t Token) {
  // Returns the text before the first Token and removes it, with the token, from S. With no token,
  // the whole of S is returned and S is left empty.
  const std::size_t at = S.find(CharToUtf8(Token));
  String head;
  if (at == String::npos) {
    head.swap(S);
  } else {
    head = S.substr(0, at);
    S.erase(0, at + CharToUtf8(Token).size());
  }
  return head;
}

// Empty input gives no parts. Separators that are adjacent or at the end give empty parts: "a,,b,"
// gives "a", "", "b", "".
ShortStringArray TString::Explode(const String& AStr, char32_t ASeparator) {
  ShortStringArray parts;
  if (AStr.empty()) return parts;
  const String separator = CharToUtf8(ASeparator);
  std::size_t start = 0;
  for (;;) {
    std::size_t at = AStr.find(separator, start);
    if (at == String::npos) {
      parts.push_back(AStr.substr(start));
      break;
    }
    parts.push_back(AStr.substr(start, at - start));
    start = at + separator.size();
  }
  return parts;
}

String TString::Implode(const std::vector<String>& AList, char32_t ASeparator) {
  String result;
  for (std::size_t i = 0; i < AList.size(); ++i) {
    if (i > 0) AppendUtf8(result, ASeparator);
    result += AList[i];
  }
  return result;
}

String TString::ArrayToCSV(const String& ASeparatorStr, const String& ABeginStr, const String& AEndStr,
                           const std::vector<String>& AArray) {
  String result;
  for (std::size_t i = 0; i < AArray.size(); ++i) {
    if (i > 0) result += ASeparatorStr;
    // Each element is wrapped in ABeginStr and AEndStr, with ASeparatorStr placed only between
    // elements.
    result += ABeginStr + AArray[i] + AEndStr;
  }
  return result;
}

// Searches case-insensitively for SubStr with Sep on both sides and returns Pos's answer. An empty
// Str gives EmptyValue.
int TString::PosCSV(const String& SubStr, const String& Str, int EmptyValue, const String& Sep) {
  if (Str.empty()) return EmptyValue;
  return Pos(AnsiUpperCase(Sep + SubStr + Sep), AnsiUpperCase(Str));
}

String TString::ReservationStatusToCSV(const TReservationStatusSet& AStatusSet) { return SetToCSV(AStatusSet); }

String TString::ReservationTypeToCSV(const TReservationTypeSet& ATypeSet) { return SetToCSV(ATypeSet); }

String TString::SetToCSV(const TSetTypeInfo& Info, const void* SetParam) {
  // Reads 1, 2 or 4 bytes little-endian; a Size of 3 reads 4. Each set bit adds its ordinal, so
  // bits 0 and 2 give "0,2".
  const int size = Info.Size <= 1 ? 1 : Info.Size <= 2 ? 2 : 4;
  const auto* bytes = static_cast<const unsigned char*>(SetParam);
  std::uint32_t bits = 0;
  for (int i = 0; i < size; ++i) bits |= std::uint32_t(bytes[i]) << (8 * i);
  String result;
  for (int ordinal = 0; ordinal < size * 8; ++ordinal) {
    if (((bits >> ordinal) & 1u) == 0) continue;
    if (!result.empty()) result += ',';
    result += IntToStr(ordinal);
  }
  return result;
}

namespace {
// A non-array value gives its first element only; an array gives at most `count` elements.
std::vector<String> TokenTexts(const TTokenValues& values, int count) {
  std::vector<String> texts;
  if (!values.IsArray()) {
    texts.push_back(VarToStr(values.Values().front()));
    return texts;
  }
  const int available = static_cast<int>(values.Values().size());
  for (int i = 0; i < count && i < available; ++i) texts.push_back(VarToStr(values.Values()[i]));
  return texts;
}
}  // namespace

// Tries every start and end pair around SubStr. With BreakAfterFirstMatch the first pair found in
// loop order wins; otherwise the smallest position wins. No match gives 0.
int TString::PosToken(const String& SubStr, const String& Str, int StartCount, int EndCount,
                      const TTokenValues& StartValues, const TTokenValues& EndValues, bool BreakAfterFirstMatch) {
  const std::vector<String> starts = TokenTexts(StartValues, StartCount);
  const std::vector<String> ends = TokenTexts(EndValues, EndCount);
  int best = 0;
  for (const String& start : starts) {
    for (const String& end : ends) {
      const int at = Pos(start + SubStr + end, Str);
      if (at == 0) continue;
      if (BreakAfterFirstMatch) return at;
      if (best == 0 || at < best) best = at;
    }
  }
  return best;
}

String TString::TagAdd(const String& ATag, const String& AString) {
  const String tag = Trim(ATag);
  return "<" + tag + ">" + Trim(AString) + "</" + tag + ">";
}

// Returns true whenever the opening tag exists. AString stays empty when the closing tag is
// missing or comes before the content.
bool TString::TaggedToString(const String& ATag, const String& ATaggedValue, String& AString) {
  const String tag = Trim(ATag);
  const String open = "<" + tag + ">";
  const std::size_t at = ATaggedValue.find(open);
  AString.clear();
  if (at == String::npos) return false;
  const std::size_t start = at + open.size();
  const std::size_t close = ATaggedValue.find("</" + tag + ">");
  if (close != String::npos && close >= start) AString = ATaggedValue.substr(start, close - start);
  return true;
}

int TString::StringArrayElementMaxLength(const std::vector<String>& AStringArray) {
  int longest = 0;
  // An empty array gives 0.
  for (const String& element : AStringArray) longest = std::max(longest, Length(element));
  return longest;
}

String TString::ConcatWithWildcard(const String& Target, const String& Source, const String& Wildcard) {
  return Target.empty() ? Source : Target + Wildcard + Source;
}

// --- searching, counting and comparing ---

int TString::CharacterCount(char32_t ACharValue, const String& AString) {
  int count = 0;
  for (char32_t c : Utf8ToUtf32(AString))
    if (c == ACharValue) ++count;
  return count;
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". An empty SubStr or S gives 0.
int TString::CountPos(const String& SubStr, const String& S) {
  if (SubStr.empty() || S.empty()) return 0;
  int count = 0;
  for (std::size_t at = S.find(SubStr); at != String::npos; at = S.find(SubStr, at + SubStr.size())) ++count;
  return count;
}

// Returns the 1-based character position of the last match, converted from its byte offset, or 0
// when there is none.
int TString::LastPos(const String& SubStr, const String& S) {
  if (SubStr.empty()) return 0;
  const std::size_t at = S.rfind(SubStr);
  return at == String::npos ? 0 : CharPosition(S, at);
}

// Every text must appear in AString, compared case-insensitively; an empty list gives true.
bool TString::TextInString(const std::vector<String>& Texts, const String& AString) {
  const String text = UpperCase(AString);
  for (const String& t : Texts)
    if (Pos(UpperCase(t), text) == 0) return false;
  return true;
}

bool TString::IndexOf(const String& Value, const std::vector<String>& Array) {
  for (const String& element : Array)
    if (SameText(element, Value)) return true;
  return false;
}

// Checks bytes, so any non-ASCII character fails. An empty string counts as numeric.
bool TString::IsNumeric(const String& AStr) {
  for (char c : AStr)
    if (c < '0' || c > '9') return false;
  return true;
}

bool TString::ValidateString(const String& AStr, const TSysCharSet& AValidChars) {
  for (char32_t c : Utf8ToUtf32(AStr))
    if (!InCharSet(c, AValidChars)) return false;
  return true;
}

bool TString::Unique(const String& AString) {
  // Compares UTF-16 units, so a character outside the Basic Multilingual Plane is checked by its
  // two surrogates.
  const std::u16string text = Utf8ToUtf16(AString);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text.find(text[i], i + 1) != std::u16string::npos) return false;
  return true;
}

// With coCaseInsensitive, Str itself is left uppercased. With coByChar, an unequal result is
// replaced by the number of Str's characters missing from AStr, when both are non-empty: "abx"
// against "ab" gives 1, and coRemoveInvalidChars writes "ab" back to Str.
int TString::CompareStr(String& Str, const String& AStr, const TCompareOptionSet& CompareOptionSet) {
  String other = AStr;
  if (CompareOptionSet.Contains(coCaseInsensitive)) {
    Str = AnsiUpperCase(Str);
    other = AnsiUpperCase(AStr);
  }
  int result = AnsiCompareStr(Str, other);
  if (result != 0 && CompareOptionSet.Contains(coByChar) && !Str.empty() && !AStr.empty()) {
    const U32 text = Utf8ToUtf32(Str);
    const U32 against = Utf8ToUtf32(other);
    U32 kept;
    result = 0;
    for (char32_t c : text) {
      if (Occurs(c, against))
        kept += c;
      else
        ++result;
    }
    if (CompareOptionSet.Contains(coRemoveInvalidChars)) Str = Utf32ToUtf8(kept);
  }
  return result;
}

// --- names, identifiers and others ---

String TString::FormatFullName(const String& AFormat, const String& AFirstName, const String& ALastName,
                               const String& AMiddleName) {
  // Every F, L or M in the uppercased format counts, up to the first three. The text before,
  // between and after them is kept in uppercase, and an empty part drops its own value and the
  // separator before it.
  const String format = AnsiUpperCase(AFormat);
  std::vector<std::size_t> noted;  // byte offsets of the first three F, L, M
  for (std::size_t i = 0; i < format.size() && noted.size() < 3; ++i)
    if (format[i] == 'F' || format[i] == 'L' || format[i] == 'M') noted.push_back(i);
  String result;
  if (noted.empty()) {
    // With no placeholders, the middle name is used only when all three parts are present.
    if (!AFirstName.empty() && !AMiddleName.empty() && !ALastName.empty())
      result = AFirstName + " " + AMiddleName + " " + ALastName;
    else if (!AFirstName.empty())
      result = AFirstName + " " + ALastName;
    else
      result = ALastName;
    return Trim(result);
  }
  auto part = [&](char letter) -> const String& {
    return letter == 'F' ? AFirstName : letter == 'L' ? ALastName : AMiddleName;
  };
  result = format.substr(0, noted.front());
  for (std::size_t k = 0; k < noted.size(); ++k) {
    // For example, the format "L, F M" with Doe, John and no middle name gives "Doe, John".
    const String& value = part(format[noted[k]]);
    if (value.empty()) continue;
    if (k > 0) result += format.substr(noted[k - 1] + 1, noted[k] - noted[k - 1] - 1);
    result += value;
  }
  result += format.substr(noted.back() + 1);
  return Trim(result);
}

String TString::LeftPadStr(const String& AStr, char32_t AChar, int ALength) {
  const int length = Length(AStr);
  // A longer string is cut to its first ALength characters: ("abcdef", '0', 5) gives "abcde", and
  // ("abc", '0', 5) gives "00abc".
  if (length >= ALength) return Copy(AStr, 1, ALength);
  return StringOfChar(AChar, ALength - length) + AStr;
}

String TString::VarToStrDef(const Variant& AVariant, const String& ADefaultValue) {
  return AVariant.IsNull() ? ADefaultValue : VarToStr(AVariant);
}

String TString::SmokerToStr(TSmokerStatus ASmoker) {
  switch (ASmoker) {
    case ssNotSmoker:
      return "No";
    case ssSmoker:
      return "Yes";
    case ssUnknown:
      break;
  }
  return "Unknown";
}

TSmokerStatus TString::StrToSmoker(const String& AString) {
  if (SameText(AString, "No")) return ssNotSmoker;
  if (SameText(AString, "Yes")) return ssSmoker;
  return ssUnknown;
}

String TString::GetGlobalUniqueIdentifier() {
  os::TGUID guid;
  // Gives an empty string when the GUID cannot be created. Otherwise it keeps the first 16
  // characters of the GUID text, with braces and hyphens removed.
  if (!os::CreateGuid(guid)) return String();
  String digits;
  for (char c : os::GuidToString(guid))
    if (c != '{' && c != '}' && c != '-') digits += c;
  return digits.substr(0, 16);
}

String TString::RandomNumbers(int ALength) {
  String result;
  // Each digit is drawn separately from the shared source; an ALength of 0 or less gives an empty
  // string.
  for (int i = 0; i < ALength; ++i) result += static_cast<char>('0' + RandomSource().Next(9));
  return result;
}

String TString::RandomString(int ALength) {
  String result;
  const int size = static_cast<int>(std::char_traits<char>::length(RandomStringAlphabet));
  // RandomStringAlphabet must be non-empty, because Next needs a range of at least 1.
  for (int i = 0; i < ALength; ++i) result += RandomStringAlphabet[RandomSource().Next(size)];
  return result;
}

}  // namespace mirvano
