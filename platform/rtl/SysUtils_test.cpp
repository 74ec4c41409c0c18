/*
 * Tests for the integer parsing and formatting, case mapping, comparison, trimming, quoting,
 * replacement and exception routines of SysUtils.h. Each test feeds fixed inputs to the routines
 * and checks the results and the exceptions raised.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

// In this table a leading blank is accepted but a trailing one ("12 ") is not. Decimal
// "2147483648" is rejected, while hexadecimal "$FFFFFFFF" is accepted and wraps to -1 in 32 bits.
TEST(SysUtilsTest, StrToIntAcceptsWhatTheOriginalAccepts) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},           {"42", true, 42},           {"-42", true, -42},
      {"+7", true, 7},          {"  12", true, 12},         {"$FF", true, 255},
      {"0x1f", true, 31},       {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},                     {"2147483648", false, 0},
      {"$FFFFFFFF", true, -1},  {"12 ", false, 0},          {"", false, 0},
      {"-", false, 0},          {"1.5", false, 0},          {"abc", false, 0},
  };
  // Accepted text must give the same value from TryStrToInt and StrToInt. Rejected text must make
  // StrToIntDef answer the default -99, which no accepted case produces.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
      EXPECT_EQ(StrToIntDef(c.text, -99), -99);
    }
  }
}

// The message quotes the whole input text. ClassName() is generated by MIRVANO_CLASS_NAME, so it
// names the derived kind rather than Exception.
TEST(SysUtilsTest, StrToIntRaisesConvertErrorWithPlatformText) {
  try {
    StrToInt("12x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12x' is not a valid integer value");
    EXPECT_EQ(e.ClassName(), "EConvertError");
  }
  // At the Int64 limits, decimal text one past INT64_MAX raises. Negated "$8000000000000000"
  // reaches INT64_MIN, and sixteen F digits wrap to -1.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToInt64("-$8000000000000000"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
}

TEST(SysUtilsTest, IntToStrAndHex) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // -1 fits in an int, so it shows as 32-bit two's complement (8 digits) even though 2 digits were
  // asked for. -4294967297 does not fit, so it shows in 64 bits: 2^64 - 4294967297 =
  // 0xFFFFFFFEFFFFFFFF.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(INT64_C(-4294967297), 1), "FFFFFFFEFFFFFFFF");
}

TEST(SysUtilsTest, CaseMappingAndComparison) {
  // UpperCase changes only the ASCII bytes and passes the multi-byte letter through. In the same
  // way, SameText on two-byte letters fails where AnsiSameText matches.
  EXPECT_EQ(UpperCase("abc\xC3\xA5"), "ABC\xC3\xA5");  // å stays: ASCII only
  EXPECT_EQ(AnsiUpperCase("r\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s \xC3\xA9\xC3\xBC"),
            "R\xC3\x84KSM\xC3\x96RG\xC3\x85S \xC3\x89\xC3\x9C");
  EXPECT_EQ(AnsiLowerCase("\xC3\x85\xC3\x84\xC3\x96 \xC5\x81\xC5\xBB"), "\xC3\xA5\xC3\xA4\xC3\xB6 \xC5\x82\xC5\xBC");
  EXPECT_EQ(AnsiUpperCase("\xC3\xBF"), "\xC5\xB8");  // ÿ -> Ÿ changes byte length
  EXPECT_TRUE(SameText("Password", "PASSWORD"));
  EXPECT_FALSE(SameText("\xC3\xA5", "\xC3\x85"));
  EXPECT_TRUE(AnsiSameText("\xC3\xA5sa", "\xC3\x85SA"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  // When one text is a prefix of the other, the longer one compares greater.
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
}

TEST(SysUtilsTest, TrimQuoteAndReplace) {
  // Tab, CR and LF are below the blank, so Trim removes them too.
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
  // Dequoting stops at the closing quote and drops everything after it (" x"). The inner doubled
  // quote becomes a single one.
  EXPECT_EQ(AnsiDequotedStr("'O''Brien' x", '\''), "O'Brien");
  struct Case {
    const char* s;
    const char* from;
    const char* to;
    TReplaceFlags flags;
    const char* expected;
  } cases[] = {
      {"a.b.c", ".", ",", rfNone, "a,b.c"},
      {"a.b.c", ".", ",", rfReplaceAll, "a,b,c"},
      {"Abc abc", "ABC", "x", rfReplaceAll | rfIgnoreCase, "x x"},
      {"Abc abc", "ABC", "x", rfReplaceAll, "Abc abc"},
      {"\xC3\x85r \xC3\xA5r", "\xC3\xA5R", "y", rfReplaceAll | rfIgnoreCase, "y y"},
      {"\xC3\xBF-\xC5\xB8", "\xC3\xBF", "y", rfReplaceAll | rfIgnoreCase, "y-y"},
      {"aaa", "a", "aa", rfReplaceAll, "aaaaaa"},
      {"abc", "", "x", rfReplaceAll, "abc"},
  };
  // The "aaa" case shows that inserted text is not searched again, so each original "a" is
  // replaced once. The empty-pattern case shows that the text is left unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected);
  }
}

TEST(SysUtilsTest, ExceptionKindsCarryMessageAndClassName) {
  ERangeError e("Range check error");
  Exception& base = e;
  // ClassName() is virtual, so a base reference still answers the derived name. SetMessage through
  // the base changes the same object's message.
  EXPECT_EQ(base.ClassName(), "ERangeError");
  EXPECT_STREQ(base.what(), "Range check error");
  base.SetMessage("other");
  EXPECT_EQ(e.Message(), "other");
  EXPECT_THROW(AbstractError(), EAbstractError);
  TObject plain;
  EXPECT_EQ(plain.ClassName(), "TObject");
}

}  // namespace
}  // namespace mirvano
