/*
 * Tests a wide set of TString text helpers: stripping and keeping characters, HTML and RTF markup
 * removal, escaping and URL encoding, tokens and lists, set-to-CSV conversion, token search, tags,
 * counting, comparison, name formatting, padding and random texts. Most string-in, string-out
 * checks are TTextCase rows run by RunCases. Each row wraps its call in a lambda and labels any
 * failure with the row name. Tests whose outputs come through reference parameters or other types
 * check those directly.
 */
#include "foundation/StringCL.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace mirvano {
namespace {

// One text in, one text out.
struct TTextCase {
  const char* Name;
  // The call is deferred, so it runs only when RunCases reaches the row.
  std::function<String()> Run;
  String Expected;
};

void RunCases(const std::vector<TTextCase>& cases) {
  for (const TTextCase& c : cases) EXPECT_EQ(c.Run(), c.Expected) << c.Name;
}

TEST(StringCL, StrippingAndKeeping) {
  // StripBrackets removes every square bracket wherever it stands. StripInvalidFileChars puts the
  // whole replacement text for each blank or forbidden character. The three-argument
  // StripInvalidChars uses only the first character of its replacement: "xy" puts x for both a and
  // b. TrimTrailingLineFeed removes only a final CR LF pair, not a bare LF. Empty trims the text
  // and gives "(Empty)" when nothing is left.
  RunCases({
      {"brackets", [] { return TString::StripBrackets("[Server]"); }, "Server"},
      {"brackets none", [] { return TString::StripBrackets("Server"); }, "Server"},
      {"brackets inside", [] { return TString::StripBrackets("a]b[c[]"); }, "abc"},
      {"file chars", [] { return TString::StripInvalidFileChars("a b:c?d\"e*f/g\\h|i<j>k", "_"); }, "a_b_c_d_e_f_g_h_i_j_k"},
      {"file chars empty repl", [] { return TString::StripInvalidFileChars("a b.c-d", ""); }, "ab.c-d"},
      {"file chars long repl", [] { return TString::StripInvalidFileChars("a:b", "--"); }, "a--b"},
      {"component chars", [] { return TString::StripInvalidComponentNameChars("Ext.Query-1 a", ""); }, "ExtQuery1a"},
      {"invalid replace first", [] { return TString::StripInvalidChars("12a4b", "0123456789", "xy"); }, "12x4x"},
      {"invalid remove", [] { return TString::StripInvalidChars("12a4b", "0123456789", ""); }, "124"},
      {"invalid non-ascii", [] { return TString::StripInvalidChars("åbå", "å", "?"); }, "å?å"},
      {"leading off", [] { return TString::StripInvalidChars("0012a", "0123456789", false, U'0', "x"); }, "0012x"},
      {"leading zeros", [] { return TString::StripInvalidChars("00a1b2", "0123456789", true, U'0', "xy"); }, "a1xy2"},
      {"leading all", [] { return TString::StripInvalidChars("000", "0123456789", true, U'0', "x"); }, ""},
      {"sql chars", [] { return TString::StripInvalidSQLChars("O'Brien \"x\""); }, "OBrien x"},
      {"qualify", [] { return TString::QualifyString("Åsa-Ölund 12/3, #x+*"); }, "Åsa-Ölund12/3x+*"},
      {"fast keep", [] { return TString::FastKeepChars("a1-b2ö", TSysCharSet{U'1', U'2', U'ö'}); }, "12ö"},
      {"extract numbers", [] { return TString::ExtractNumbers("+46 (0)8-123"); }, "4608123"},
      {"right trim", [] { return TString::RightTrimChars("1,2;,;", ",;"); }, "1,2"},
      {"right trim all", [] { return TString::RightTrimChars(",,", ","); }, ""},
      {"crlf", [] { return TString::TrimTrailingLineFeed("a\r\nb\r\n"); }, "a\r\nb"},
      {"lf only", [] { return TString::TrimTrailingLineFeed("ab\n"); }, "ab\n"},
      {"phone mask", [] { return TString::RemoveCountryCodeFromPhoneMask("+46_000-000"); }, "000-000"},
      {"phone mask none", [] { return TString::RemoveCountryCodeFromPhoneMask("000-000"); }, "000-000"},
      {"empty", [] { return TString::Empty("  \t "); }, "(Empty)"},
      {"empty kept", [] { return TString::Empty(" x y\r\n"); }, "x y"},
  });
}

TEST(StringCL, HtmlAndRtf) {
  // StripHTMLTags drops tags, line breaks and the blanks right before a tag, but keeps a tab. It
  // then decodes entities in one pass, so "&amp;lt;" stays "&lt;". StripRTFTags drops control
  // words with their ending blank or semicolon, including one at the very end. Unescaped braces
  // are kept, and escaped braces and backslashes become the plain characters.
  RunCases({
      {"html lines", [] { return TString::StripHTMLTags("<p>Tom &amp; Jerry  </p>\r\n<b>say &quot;hi&quot;</b>"); },
       "Tom & Jerrysay \"hi\""},
      {"html blank before tag", [] { return TString::StripHTMLTags("a <i>b</i>\tc"); }, "ab\tc"},
      {"html entities order", [] { return TString::StripHTMLTags("&amp;lt; &lt;x&gt; &apos;"); }, "&lt; <x> '"},
      {"html empty", [] { return TString::StripHTMLTags(""); }, ""},
      {"rtf", [] { return TString::StripRTFTags("{\\rtf1;Hello \\b;World\\}\\\\}"); }, "{Hello World}\\}"},
      {"rtf open control", [] { return TString::StripRTFTags("abc\\par"); }, "abc"},
      {"rtf braces", [] { return TString::StripRTFTags("\\{x\\}"); }, "{x}"},
  });
}

TEST(StringCL, EscapingAndEncoding) {
  // EscapeString brackets each of % _ - [ ] and doubles single quotes. ConvertParam turns a blank
  // into + and percent-encodes reserved and control characters up to 255 as one upper-case hex
  // byte, so å gives %E5; characters above 255 stay as they are. UpcaseFirstChar lowers every
  // letter, non-ASCII included, and capitalises only an ASCII letter that starts the text or
  // follows a blank.
  RunCases({
      {"escape", [] { return TString::EscapeString("50% O'Brien"); }, "50[%] O''Brien"},
      {"escape all wildcards", [] { return TString::EscapeString("a_b-c[d]"); }, "a[_]b[-]c[[]d[]]"},
      {"param", [] { return TString::ConvertParam("a b&c"); }, "a+b%26c"},
      {"param kept", [] { return TString::ConvertParam("x=1?a@b_c`"); }, "x=1?a@b_c`"},
      {"param reserved", [] { return TString::ConvertParam("/:;<>[\\]^{~\t"); }, "%2F%3A%3B%3C%3E%5B%5C%5D%5E%7B%7E%09"},
      {"param latin1", [] { return TString::ConvertParam("å"); }, "%E5"},
      {"param above 255", [] { return TString::ConvertParam("€"); }, "€"},
      {"upcase", [] { return TString::UpcaseFirstChar("JOHN o'neil-smith"); }, "John O'neil-smith"},
      {"upcase non-ascii first", [] { return TString::UpcaseFirstChar("ÅSA åberg"); }, "åsa åberg"},
      {"upcase blanks", [] { return TString::UpcaseFirstChar(" a  b"); }, " A  B"},
  });
}

TEST(StringCL, TokensAndLists) {
  // Returns the text before the first separator and removes it, with the separator, from the
  // argument. With no separator left it takes the whole rest; on empty input it returns empty.
  // Multi-byte separators and text are handled by character.
  String s = "a,b,c";
  EXPECT_EQ(TString::ResolveNextToken(s, U','), "a");
  EXPECT_EQ(s, "b,c");
  EXPECT_EQ(TString::ResolveNextToken(s, U','), "b");
  EXPECT_EQ(s, "c");
  EXPECT_EQ(TString::ResolveNextToken(s, U','), "c");
  EXPECT_EQ(s, "");
  EXPECT_EQ(TString::ResolveNextToken(s, U','), "");
  String t = "ä§ö";
  EXPECT_EQ(TString::ResolveNextToken(t, U'§'), "ä");
  EXPECT_EQ(t, "ö");

  // Empty fields are kept at either end and between separators, but an empty text yields no
  // elements at all.
  struct TExplodeCase {
    String Text;
    ShortStringArray Expected;
  } explodes[] = {
      {",a", {"", "a"}}, {"a,,b", {"a", "", "b"}}, {"a,", {"a", ""}}, {"", {}}, {"abc", {"abc"}},
  };
  for (const auto& c : explodes) EXPECT_EQ(TString::Explode(c.Text, U','), c.Expected) << c.Text;

  // The separator goes only between elements, so a trailing empty element leaves a trailing
  // separator.
  EXPECT_EQ(TString::Implode({"a", "b", ""}, U';'), "a;b;");
  EXPECT_EQ(TString::Implode({}, U';'), "");
  EXPECT_EQ(TString::ArrayToCSV(",", "'", "'", std::vector<String>{"A", "B"}), "'A','B'");
  EXPECT_EQ(TString::ArrayToCSV(",", "'", "'", std::vector<String>{}), "");
  // The wildcard is inserted only when the first part is not empty.
  EXPECT_EQ(TString::ConcatWithWildcard("", "b", "%"), "b");
  EXPECT_EQ(TString::ConcatWithWildcard("a", "b", "%"), "a%b");
  // Length is counted in characters, so "åäöx" counts 4.
  EXPECT_EQ(TString::StringArrayElementMaxLength({"ab", "åäöx", ""}), 4);
  EXPECT_EQ(TString::StringArrayElementMaxLength({}), 0);
}

TEST(StringCL, CsvOfPositionsAndSets) {
  struct TCase {
    String Sub, Str;
    int Expected;
  } cases[] = {
      {"B", ",A,B,C,", 3}, {"b", ",A,B,C,", 3}, {"A", "A,B,", 0}, {"D", ",A,B,", 0}, {"ö", ",å,Ö,", 3}, {"X", "", -7},
  };
  for (const TCase& c : cases) EXPECT_EQ(TString::PosCSV(c.Sub, c.Str, -7, ","), c.Expected) << c.Sub << " in " << c.Str;

  // Each member becomes its ordinal, comma-separated in ascending order.
  EXPECT_EQ(TString::ReservationStatusToCSV({rsConfirmed, rsWaitinglist, rsCancelled}), "0,3,7");
  EXPECT_EQ(TString::ReservationStatusToCSV({rsNoShow}), "8");  // beyond the first byte
  EXPECT_EQ(TString::ReservationStatusToCSV({}), "");
  EXPECT_EQ(TString::ReservationTypeToCSV({rtNone, rtSingle}), "0,8");
  // 0x8101 has bits 0, 8 and 15 set, and a set size of 2 reads both bytes.
  const std::uint16_t raw = 0x8101;
  EXPECT_EQ(TString::SetToCSV(TSetTypeInfo{2}, &raw), "0,8,15");
  EXPECT_EQ(TString::SetToCSV(TSetTypeInfo{1}, &raw), "0");  // a one-byte set reads one byte
  // 0x80000002 sets bits 1 and 31, and size 4 reads all four bytes.
  const std::uint32_t wide = 0x80000002u;
  EXPECT_EQ(TString::SetToCSV(TSetTypeInfo{4}, &wide), "1,31");
}

TEST(StringCL, PosToken) {
  const String text = "x=[a] y=(a) z={a}";
  // PosToken looks for "a" only between an opener and a closer, and returns the opener's position:
  // 3 for "[a]", 9 for "(a)", 15 for "{a}". Counts limit how many array elements are tried; a
  // count above the array size uses them all. With count 0 a single value is expected, so an array
  // there finds nothing. A null start is treated as empty.
  const std::vector<Variant> opens{"(", "[", "{"};
  const std::vector<Variant> closes{")", "]", "}"};
  struct TCase {
    const char* Name;
    int StartCount, EndCount;
    TTokenValues Starts, Ends;
    bool Break;
    int Expected;
  } cases[] = {
      {"smallest over all", 3, 3, opens, closes, false, 3},
      {"first found", 3, 3, opens, closes, true, 9},            // "(a)" is tried first
      {"counts limit the arrays", 1, 1, opens, closes, false, 9},
      {"count beyond the array", 9, 9, opens, closes, false, 3},
      {"single values", 0, 0, Variant("{"), Variant("}"), false, 15},
      {"null is empty", 0, 0, Variant::Null(), Variant("]"), false, 4},
      {"absent", 3, 3, opens, Variant(">"), false, 0},
      {"zero count", 0, 3, opens, closes, false, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TString::PosToken("a", text, c.StartCount, c.EndCount, c.Starts, c.Ends, c.Break), c.Expected) << c.Name;
}

TEST(StringCL, VarToStrDef) {
  // Null gives the default, but Unassigned gives an empty string.
  EXPECT_EQ(TString::VarToStrDef(Variant::Null(), "-"), "-");
  EXPECT_EQ(TString::VarToStrDef(Variant::Unassigned(), "-"), "");
  EXPECT_EQ(TString::VarToStrDef(Variant(12), "-"), "12");
  EXPECT_EQ(TString::VarToStrDef(Variant("Berg"), "-"), "Berg");
}

TEST(StringCL, Tags) {
  // The name and the value are trimmed before wrapping.
  EXPECT_EQ(TString::TagAdd(" Name ", " Berg "), "<Name>Berg</Name>");
  struct TCase {
    String Value;
    bool Found;
    String Text;
  } cases[] = {
      {"x<Name>Berg</Name>y", true, "Berg"},
      {"<Name>Berg", true, ""},               // no closing tag
      {"</Name><Name>Berg", true, ""},        // closing tag before the text
      {"<Other>Berg</Other>", false, ""},
      {"<Name></Name>", true, ""},
  };
  for (const TCase& c : cases) {
    String text = "stale";
    EXPECT_EQ(TString::TaggedToString(" Name", c.Value, text), c.Found) << c.Value;
    EXPECT_EQ(text, c.Text) << c.Value;
  }
}

TEST(StringCL, SearchingAndCounting) {
  // Matches are counted without overlap: "aa" twice in "aaaa", once in "aaa". An empty pattern or
  // text gives 0.
  EXPECT_EQ(TString::CountPos("aa", "aaaa"), 2);
  EXPECT_EQ(TString::CountPos("aa", "aaa"), 1);
  EXPECT_EQ(TString::CountPos("", "aaa"), 0);
  EXPECT_EQ(TString::CountPos("a", ""), 0);
  // Returns the position of the last match, 0 when there is none.
  EXPECT_EQ(TString::LastPos("bc", "abcabc"), 5);
  EXPECT_EQ(TString::LastPos("bc", "äbcäbc"), 5);  // characters, not bytes
  EXPECT_EQ(TString::LastPos("x", "abc"), 0);
  EXPECT_EQ(TString::CharacterCount(U'ö', "öböö"), 3);
  // True only when every listed text occurs, ignoring case; an empty list gives true.
  EXPECT_FALSE(TString::TextInString({"AB", "XY"}, "abcd"));
  EXPECT_TRUE(TString::TextInString({"AB"}, "abcd"));
  EXPECT_TRUE(TString::TextInString({}, "abcd"));
  // Compares whole texts and ignores case, so a prefix such as "ye" does not match.
  EXPECT_TRUE(TString::IndexOf("yes", {"No", "YES"}));
  EXPECT_FALSE(TString::IndexOf("ye", {"No", "YES"}));
  // Accepts only ASCII digits and the empty text; a minus sign fails.
  EXPECT_TRUE(TString::IsNumeric("0123"));
  EXPECT_TRUE(TString::IsNumeric(""));
  EXPECT_FALSE(TString::IsNumeric("12a"));
  EXPECT_FALSE(TString::IsNumeric("-1"));
  TSysCharSet digits;
  digits.AddRange(U'0', U'9');
  EXPECT_TRUE(TString::ValidateString("123", digits));
  EXPECT_TRUE(TString::ValidateString("", digits));
  EXPECT_FALSE(TString::ValidateString("12.3", digits));
  TSysCharSet wide{U'€', U'a'};  // characters above 255 are never members
  EXPECT_FALSE(TString::ValidateString("€", wide));
  // The check is case-sensitive: "abcA" passes because "a" and "A" differ.
  EXPECT_TRUE(TString::Unique("abcA"));
  EXPECT_FALSE(TString::Unique("abca"));
  EXPECT_FALSE(TString::Unique("åbå"));
}

TEST(StringCL, CompareStrOptions) {
  struct TCase {
    String Str, AStr;
    TCompareOptionSet Options;
    int Expected;  // sign only when not by character
    String StrAfter;
    bool SignOnly;
  } cases[] = {
      {"abc", "abc", {}, 0, "abc", true},
      {"abc", "ABC", {coCaseInsensitive}, 0, "ABC", true},
      {"abd", "abc", {}, 1, "abd", true},
      {"abc", "abd", {}, -1, "abc", true},
      {"axbyc", "abc", {coByChar}, 2, "axbyc", false},
      {"axbyc", "abc", {coByChar, coRemoveInvalidChars}, 2, "abc", false},
      {"cab", "abc", {coByChar}, 0, "cab", false},  // unequal, but every character occurs
      {"aXb", "ab", {coCaseInsensitive, coByChar, coRemoveInvalidChars}, 1, "AB", false},
      {"", "abc", {coByChar}, -1, "", true},
  };
  for (const TCase& c : cases) {
    String str = c.Str;
    // Without coByChar, only the sign of the result is checked. In these by-character rows the
    // value equals the number of characters of Str not found in AStr: x and y give 2.
    // coRemoveInvalidChars deletes those characters from Str, and coCaseInsensitive upper-cases
    // it.
    int r = TString::CompareStr(str, c.AStr, c.Options);
    if (c.SignOnly) r = (r > 0) - (r < 0);
    EXPECT_EQ(r, c.Expected) << c.Str << " vs " << c.AStr;
    EXPECT_EQ(str, c.StrAfter) << c.Str << " vs " << c.AStr;
  }
}

TEST(StringCL, FormatFullName) {
  struct TCase {
    const char* Format;
    const char* First;
    const char* Last;
    const char* Middle;
    String Expected;
  } cases[] = {
      {"L, F", "Anna", "Berg", "Maria", "Berg, Anna"},
      {"F M L", "Anna", "Berg", "Maria", "Anna Maria Berg"},
      {"F M L", "Anna", "Berg", "", "Anna Berg"},
      {"", "Anna", "Berg", "Maria", "Anna Maria Berg"},
      {"", "Anna", "Berg", "", "Anna Berg"},
      {"", "", "Berg", "Maria", "Berg"},
      {"xyz", "Anna", "Berg", "Maria", "Anna Maria Berg"},  // no F, L or M
      {"l, f", "Anna", "Berg", "", "Berg, Anna"},            // letters in any case
      {"(L) F.", "Anna", "Berg", "", "(Berg) Anna."},        // prefix and suffix
      {"L, F", "", "Berg", "", "Berg"},                      // empty part adds no separator
      {"L, F", "Anna", "", "", ", Anna"},                    // a later letter always brings its separator
      {"name: f l", "Anna", "Berg", "", "NAE: Anna Berg"},   // literals upper case; the M of NAME counts
  };
  // F, L and M, in any case, are replaced by the first, last and middle names. The literal text
  // before a letter is its separator and is dropped when that part is empty. A format without any
  // of these letters, or an empty one, falls back to first, middle, last.
  for (const TCase& c : cases)
    EXPECT_EQ(TString::FormatFullName(c.Format, c.First, c.Last, c.Middle), c.Expected) << "format '" << c.Format << "'";
}

TEST(StringCL, PaddingSmokerAndKeys) {
  // Pads on the left to the width in characters and cuts a longer text to its first characters;
  // width 0 gives empty.
  EXPECT_EQ(TString::LeftPadStr("7", U'0', 3), "007");
  EXPECT_EQ(TString::LeftPadStr("12345", U'0', 3), "123");
  EXPECT_EQ(TString::LeftPadStr("åä", U' ', 3), " åä");
  EXPECT_EQ(TString::LeftPadStr("abc", U' ', 0), "");
  EXPECT_EQ(TString::SmokerToStr(ssNotSmoker), "No");
  EXPECT_EQ(TString::SmokerToStr(ssSmoker), "Yes");
  EXPECT_EQ(TString::SmokerToStr(ssUnknown), "Unknown");
  // Matching ignores case, and any other word maps to ssUnknown.
  EXPECT_EQ(TString::StrToSmoker("yES"), ssSmoker);
  EXPECT_EQ(TString::StrToSmoker("NO"), ssNotSmoker);
  EXPECT_EQ(TString::StrToSmoker("nej"), ssUnknown);
  // Digits, the comma and code 8 are kept; any other key, dot and minus included, is set to 0.
  for (char32_t key : {U'0', U'9', U',', char32_t(8)}) {
    char32_t k = key;
    TString::NumKeyCommaOnly(k);
    EXPECT_EQ(k, key);
  }
  for (char32_t key : {U'a', U'.', U'-', U' '}) {
    char32_t k = key;
    TString::NumKeyCommaOnly(k);
    EXPECT_EQ(k, char32_t(0));
  }
}

TEST(StringCL, IdentifiersAndRandomTexts) {
  // The identifier is 16 upper-case hex characters, different on each call.
  const String id = TString::GetGlobalUniqueIdentifier();
  ASSERT_EQ(id.size(), 16u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), String::npos);
  EXPECT_NE(id, TString::GetGlobalUniqueIdentifier());

  // A zero or negative length gives an empty string.
  EXPECT_EQ(TString::RandomString(0), "");
  EXPECT_EQ(TString::RandomString(-3), "");
  // Every RandomString character must come from this 62-character alphabet.
  const String alphabet = RandomStringAlphabet;
  EXPECT_EQ(alphabet.size(), 62u);
  std::set<String> seen;
  std::set<char> used;
  for (int i = 0; i < 200; ++i) {
    const String r = TString::RandomString(8);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r.find_first_not_of(alphabet), String::npos) << r;
    seen.insert(r);
    used.insert(r.begin(), r.end());
  }
  // Calls in quick succession do not repeat (one generator, seeded once).
  EXPECT_EQ(seen.size(), 200u);
  // More than 50 of the 62 characters appear across the 1600 draws, so the draws spread over the
  // alphabet.
  EXPECT_GT(used.size(), 50u);

  std::set<char> digits;
  for (int i = 0; i < 100; ++i) {
    const String n = TString::RandomNumbers(10);
    ASSERT_EQ(n.size(), 10u);
    digits.insert(n.begin(), n.end());
  }
  EXPECT_EQ(digits, (std::set<char>{'0', '1', '2', '3', '4', '5', '6', '7', '8'}));  // never 9
  // A length of zero gives an empty string.
  EXPECT_EQ(TString::RandomNumbers(0), "");
}

}  // namespace
}  // namespace mirvano
