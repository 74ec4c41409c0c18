/*
 * Tests how Variant keeps Empty, Null and typed values apart, how it renders values as text, how
 * it converts them and the exact messages its conversion errors carry, and how it compares values.
 * The fixture pins the invariant format settings for every test. One test also pins a comma
 * decimal separator for the rest of its body.
 */
#include "platform/rtl/Variants.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

class VariantTest : public ::testing::Test {
 protected:
  // Built from InvariantFormatSettings for each test's whole run, so the expected texts below,
  // such as "1.5" and the date layout, are written against those settings.
  TPinnedFormatSettings pinned_{InvariantFormatSettings()};
};

TEST_F(VariantTest, EmptyNullAndValuesStayApart) {
  Variant empty, null = Variant::Null(), zero(0);
  EXPECT_TRUE(VarIsEmpty(empty));
  EXPECT_FALSE(VarIsNull(empty));
  EXPECT_TRUE(VarIsNull(null));
  EXPECT_FALSE(VarIsEmpty(null));
  EXPECT_FALSE(VarIsClear(zero));
  // A date-time and a plain double of the same value 1.5 keep different type codes.
  EXPECT_EQ(VarType(Variant::FromDateTime(1.5)), varDate);
  EXPECT_EQ(VarType(Variant(1.5)), varDouble);
  EXPECT_EQ(VarToStr(null), "");
  // The default replaces Empty as well as Null.
  EXPECT_EQ(VarToStrDef(empty, "-"), "-");
  EXPECT_TRUE(null == Variant::Null());
  EXPECT_FALSE(null == empty);
  EXPECT_FALSE(null == zero);
  // Empty equals both 0 and the empty text, while Null equals only Null.
  EXPECT_TRUE(empty == zero);
  EXPECT_TRUE(empty == Variant(""));
}

TEST_F(VariantTest, TextRendering) {
  struct Case {
    Variant v;
    const char* text;
  } cases[] = {
      {Variant(42), "42"},
      {Variant(true), "True"},
      {Variant(1.5), "1.5"},
      {Variant(Currency::FromRaw(125000)), "12.5"},
      {Variant::FromDateTime(EncodeDateTime(2024, 3, 5, 13, 5, 0, 0)), "03/05/2024 13:05:00"},
      {Variant(static_cast<unsigned long long>(UINT64_MAX)), "18446744073709551615"},
      {Variant("abc"), "abc"},
  };
  // Each row pairs a value with its expected text; SCOPED_TRACE labels a failure with that text,
  // so the failing row can be told apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VarToStr(c.v), c.text);
  }
  TFormatSettings comma = InvariantFormatSettings();
  comma.DecimalSeparator = u',';
  // Rendering and parsing both follow the comma separator pinned here.
  TPinnedFormatSettings pin(comma);
  EXPECT_EQ(VarToStr(Variant(1.5)), "1,5");
  EXPECT_EQ(Variant("2,5").AsDouble(), 2.5);
}

TEST_F(VariantTest, ConversionsAndTheirErrors) {
  // True reads as -1, and 2.5 going to 2 while 3.5 goes to 4 shows half-to-even rounding.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // halves to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  // Currency keeps a raw count scaled by 10000, so 25000 is 2.5 and rounds to the even 2, as
  // 125000 rendered as 12.5 above.
  EXPECT_EQ(Variant(Currency::FromRaw(25000)).AsInteger(), 2);
  // A leading space is accepted when text is read as an integer.
  EXPECT_EQ(Variant(" 17").AsInteger(), 17);
  EXPECT_EQ(Variant("12.5").AsCurrency().Raw(), 125000);
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant().AsBoolean());
  EXPECT_EQ(Variant().AsInteger(), 0);
  // The target code picks which conversion is tried, and the row gives the exact message expected.
  struct Case {
    Variant v;
    int target;  // 0 integer, 1 double, 2 boolean, 3 string
    const char* message;
  } cases[] = {
      {Variant::Null(), 0, "Could not convert variant of type (Null) into type (Integer)"},
      {Variant::Null(), 3, "Could not convert variant of type (Null) into type (UnicodeString)"},
      {Variant("abc"), 0, "Could not convert variant of type (UnicodeString) into type (Integer)"},
      {Variant("abc"), 1, "Could not convert variant of type (UnicodeString) into type (Double)"},
      {Variant("maybe"), 2, "Could not convert variant of type (UnicodeString) into type (Boolean)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      switch (c.target) {
        case 0: c.v.AsInteger(); break;
        case 1: c.v.AsDouble(); break;
        case 2: c.v.AsBoolean(); break;
        default: c.v.AsString(); break;
      }
      // Reached only if the conversion did not throw; an exception of another type escapes the
      // loop and fails the test.
      ADD_FAILURE();
    } catch (const EVariantTypeCastError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // 5000000000 is past the 32-bit range, so this raises an overflow rather than a cast error.
  EXPECT_THROW(Variant(static_cast<long long>(INT64_C(5000000000))).AsInteger(), EVariantOverflowError);
}

TEST_F(VariantTest, Comparisons) {
  EXPECT_TRUE(Variant(1) == Variant(1.0));
  EXPECT_TRUE(Variant("10") == Variant(10));
  EXPECT_EQ(Variant(2).Compare(Variant("10")), -1);     // number against text: numerically
  EXPECT_EQ(Variant("2").Compare(Variant("10")), 1);    // text against text: as text
  EXPECT_EQ(Variant::Null().Compare(Variant(-5)), -1);  // Null sorts first
  // At the 10000 scale, FromRaw(10001) is 1.0001, one raw step above 1.
  EXPECT_EQ(Variant(Currency(1)).Compare(Variant(Currency::FromRaw(10001))), -1);
  // Text equality is case-sensitive.
  EXPECT_TRUE(Variant("a") != Variant("A"));
}

}  // namespace
}  // namespace mirvano
