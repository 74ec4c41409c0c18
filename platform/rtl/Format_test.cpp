#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

class FormatTest : public ::testing::Test {
 protected:
  TPinnedFormatSettings pinned_{InvariantFormatSettings()};
};

TEST_F(FormatTest, DirectivesBuildTheExpectedText) {
  struct Case {
    const char* pattern;
    std::vector<TVarRec> args;
    String expected;
  } cases[] = {
      {"%d", {42}, "42"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.3d", {-5}, "-005"},
      {"%d", {INT64_C(-9000000000)}, "-9000000000"},
      {"%u", {-1}, "4294967295"},
      {"%x", {255}, "FF"},
      {"%X", {-1}, "FFFFFFFF"},
      {"%x", {INT64_C(-1)}, "FFFFFFFFFFFFFFFF"},
      {"%x", {INT64_C(-2147483648)}, "FFFFFFFF80000000"},
      {"%u", {INT64_C(-5)}, "18446744073709551611"},
      {"%4.4x", {255}, "00FF"},
      {"%.*d", {4, 7}, "0007"},
      {"%*d", {4, 7}, "   7"},
      {"%0:s-%1:s-%0:s", {"a", "b"}, "a-b-a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},
      {"%s", {String("100%d")}, "100%d"},
      {"100%%", {}, "100%"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%3s|", {"\xC3\xA5"}, "  \xC3\xA5|"},
      {"%s", {'c'}, "c"},
      {"%f", {1.5}, "1.50"},
      {"%.3f", {2.0 / 3}, "0.667"},
      {"%.0f", {2.5}, "3"},
      {"%.2f", {-0.001}, "0.00"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%m", {Currency::FromRaw(12345000)}, "\xC2\xA4" "1,234.50"},
      {"%m", {Currency::FromRaw(-12345000)}, "(\xC2\xA4" "1,234.50)"},
      {"%.4f", {Currency::FromRaw(-1)}, "-0.0001"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%g", {0.5}, "0.5"},
      {"%8.2f|", {3.14159}, "    3.14|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Format(c.pattern, c.args), c.expected);
  }
}

TEST_F(FormatTest, MismatchesRaiseConvertErrorWithPlatformTexts) {
  struct Case {
    const char* pattern;
    std::vector<TVarRec> args;
    String message;
  } cases[] = {
      {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
      {"%s", {5}, "Format '%s' invalid or incompatible with argument"},
      {"%f", {5}, "Format '%f' invalid or incompatible with argument"},
      {"%y", {5}, "Format '%y' invalid or incompatible with argument"},
      {"abc%", {}, "Format 'abc%' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
      {"%3:s", {"a"}, "No argument for format '%3:s'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    try {
      Format(c.pattern, c.args);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST_F(FormatTest, SeparatorsComeFromTheSettings) {
  TFormatSettings fs = InvariantFormatSettings();
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'\u00A0';
  fs.CurrencyString = "kr";
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  TPinnedFormatSettings pin(fs);
  EXPECT_EQ(Format("%.2f", {1.5}), "1,50");
  EXPECT_EQ(Format("%n", {1234.5}), "1\xC2\xA0" "234,50");
  EXPECT_EQ(Format("%m", {Currency(-7)}), "-7,00 kr");
  EXPECT_EQ(FloatToStr(0.25), "0,25");
  EXPECT_EQ(StrToFloat("1,5"), 1.5L);
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
}

TEST_F(FormatTest, FloatToStrUsesFifteenDigits) {
  struct Case {
    long double value;
    const char* expected;
  } cases[] = {
      {1.5, "1.5"},          {0.1, "0.1"},          {100, "100"},
      {1e20, "1E20"},        {-0.00001, "-1E-5"},   {0.0001, "0.0001"},
      {1.0 / 3, "0.333333333333333"},               {123456789012345678.0L, "1.23456789012346E17"},
      {0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FloatToStr(c.value), c.expected);
  }
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57");
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 1), "1,234.6");
}

TEST_F(FormatTest, FormatFloatPatterns) {
  struct Case {
    const char* pattern;
    long double value;
    const char* expected;
  } cases[] = {
      {"0.00", 3.14159, "3.14"},
      {"0.00", 2.675, "2.67"},  // the double lies below the half
      {"0.00000000000000000", 0.1, "0.10000000000000000"},  // 15 digits
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -5, "-5.00"},
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"000", 7, "007"},
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.256, "1.26"},
      {"0.0#", 1, "1.0"},
      {"0", 0.4, "0"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"\"Kr\" 0.00", 5, "Kr 5.00"},
      {"", 1.5, "1.5"},
      {"000-000", 123456, "123-456"},
      {"(000) 000", 1234567, "(1234) 567"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", 0, "0"},
      {"#.##", 0, ""},
      {"#,##0.00 'kr'", -1234.5, "-1,234.50 kr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected);
  }
  EXPECT_EQ(FormatCurr("#,##0.00", Currency::FromRaw(123456789)), "12,345.68");
}

TEST_F(FormatTest, CurrencyTextsAreExact) {
  struct Case {
    Int64 raw;
    const char* expected;
  } cases[] = {
      {125000, "12.5"}, {-1, "-0.0001"}, {0, "0"}, {INT64_MAX, "922337203685477.5807"},
      {INT64_MIN, "-922337203685477.5808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(CurrToStr(Currency::FromRaw(c.raw)), c.expected);
  }
  EXPECT_EQ(StrToCurr("12.5").Raw(), 125000);
  EXPECT_THROW(StrToCurr("x"), EConvertError);
}

TEST_F(FormatTest, StrToFloatAcceptsDecimalTextOnly) {
  EXPECT_EQ(StrToFloat(" 2e3 "), 2000.0L);
  EXPECT_EQ(StrToFloat("-1.25"), -1.25L);
  long double v;
  for (const char* bad : {"", "abc", "1.2.3", "1e", "1,5", "--1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TryStrToFloat(bad, v));
  }
  try {
    StrToFloat("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
  }
}

TEST(TVarRecTest, TagsFollowThePlatform) {
  EXPECT_EQ(TVarRec(1).VType(), vtInteger);
  EXPECT_EQ(TVarRec(INT64_C(1)).VType(), vtInt64);
  EXPECT_EQ(TVarRec(true).VType(), vtBoolean);
  EXPECT_EQ(TVarRec('a').VType(), vtChar);
  EXPECT_EQ(TVarRec(1.0).VType(), vtExtended);
  EXPECT_EQ(TVarRec(Currency(1)).VType(), vtCurrency);
  EXPECT_EQ(TVarRec(String("s")).VType(), vtUnicodeString);
  EXPECT_EQ(TVarRec("s").VType(), vtPChar);
  TObject o;
  EXPECT_EQ(TVarRec(&o).VType(), vtObject);
  int x = 0;
  EXPECT_EQ(TVarRec(static_cast<const void*>(&x)).VType(), vtPointer);
}

}  // namespace
}  // namespace mirvano

namespace mirvano {
namespace {

TEST(FormatVariantTest, VariantArgumentsServeTheirDirectives) {
  TPinnedFormatSettings pinned(InvariantFormatSettings());
  EXPECT_EQ(Format("%s|%s|%s", {Variant(5), Variant::Null(), Variant("x")}), "5||x");
  EXPECT_EQ(Format("%d %.1f", {Variant(7), Variant(2.25)}), "7 2.3");
  EXPECT_EQ(Format("%m", {Variant(Currency(3))}), "\xC2\xA4" "3.00");
  EXPECT_THROW(Format("%d", {Variant("7")}), EConvertError);
  TVarRec copy = Variant("kept");
  EXPECT_EQ(copy.VType(), vtVariant);
  EXPECT_EQ(copy.AsVariant().AsString(), "kept");
}

}  // namespace
}  // namespace mirvano
