/*
 * Checks the Text.h helpers against kMixed, whose characters take 1, 2, 3 and 4 bytes, so byte
 * offsets and UTF-16 positions differ throughout.
 */
#include "platform/rtl/Text.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

// "å" is 2 bytes / 1 character, "€" 3 bytes / 1 character, "𝄞" 4 bytes /
// 2 characters.
const String kMixed = "a\xC3\xA5\xE2\x82\xAC\xF0\x9D\x84\x9Ez";  // a å € 𝄞 z

TEST(TextTest, LengthCountsUtf16Units) {
  EXPECT_EQ(Length(""), 0);
  EXPECT_EQ(Length("abc"), 3);
  // The six units of kMixed are a, å, €, two for 𝄞, and z.
  EXPECT_EQ(Length(kMixed), 6);
  EXPECT_EQ(Length("\xFF"), 1);  // an invalid byte counts as one character
}

// With kMixed, index 4 and count 2 take both halves of 𝄞 and so return its four bytes. Index 3
// with count 100 is cut at the end.
TEST(TextTest, CopyIsClampedLikeThePlatform) {
  struct Case {
    String s;
    int index, count;
    String expected;
  } cases[] = {
      {"abcdef", 2, 3, "bcd"},      {"abcdef", 0, 2, "ab"},       {"abcdef", -5, 2, "ab"},
      {"abcdef", 5, 10, "ef"},      {"abcdef", 7, 1, ""},         {"abcdef", 2, 0, ""},
      {"abcdef", 2, -1, ""},        {kMixed, 2, 2, "\xC3\xA5\xE2\x82\xAC"},
      {kMixed, 4, 2, "\xF0\x9D\x84\x9E"},                         {kMixed, 6, 1, "z"},
      {kMixed, 3, 100, "\xE2\x82\xAC\xF0\x9D\x84\x9Ez"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s + " " + std::to_string(c.index) + "," + std::to_string(c.count));
    EXPECT_EQ(Copy(c.s, c.index, c.count), c.expected);
  }
}

TEST(TextTest, PositionsCountCharacters) {
  EXPECT_EQ(Pos("z", kMixed), 6);
  EXPECT_EQ(Pos("\xE2\x82\xAC", kMixed), 3);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(PosEx("a", "abcabc", 2), 4);
  EXPECT_EQ(PosEx("a", "abcabc", 0), 0);
  EXPECT_EQ(PosEx("a", "abcabc", 7), 0);
  EXPECT_EQ(CharAt(kMixed, 2), U'\u00E5');
  // Positions 4 and 5 are the high and low surrogates of 𝄞. Position 7 lies past the six units, so
  // it gives 0.
  EXPECT_EQ(CharAt(kMixed, 4), char32_t(0xD834));
  EXPECT_EQ(CharAt(kMixed, 5), char32_t(0xDD1E));
  EXPECT_EQ(CharAt(kMixed, 7), char32_t(0));
}

TEST(TextTest, DeleteInsertAndSides) {
  String s = kMixed;
  // This removes å and €; the later Delete at position 10 is past the end and changes nothing.
  Delete(s, 2, 2);
  EXPECT_EQ(s, "a\xF0\x9D\x84\x9Ez");
  Delete(s, 10, 1);
  EXPECT_EQ(Length(s), 4);
  Insert("\xC3\xB6", s, 2);
  EXPECT_EQ(s, "a\xC3\xB6\xF0\x9D\x84\x9Ez");
  Insert("!", s, 100);
  EXPECT_EQ(RightStr(s, 2), "z!");
  EXPECT_EQ(LeftStr(s, 2), "a\xC3\xB6");
  EXPECT_EQ(StringOfChar(U'\u00E5', 3), "\xC3\xA5\xC3\xA5\xC3\xA5");
}

TEST(TextTest, Utf16RoundTripAndCharSets) {
  std::u16string u = Utf8ToUtf16(kMixed);
  // 𝄞 becomes a surrogate pair, so the UTF-16 form has six units.
  EXPECT_EQ(u.size(), 6u);
  EXPECT_EQ(Utf16ToUtf8(u), kMixed);
  // A lone high surrogate becomes the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  TSysCharSet digits;
  digits.AddRange(U'0', U'9').Add(U'\u00E5');
  EXPECT_TRUE(CharInSet(U'5', digits));
  EXPECT_TRUE(CharInSet(U'\u00E5', digits));
  EXPECT_FALSE(CharInSet(U'a', digits));
}

}  // namespace
}  // namespace mirvano
