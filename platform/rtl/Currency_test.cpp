#include "platform/rtl/Currency.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(CurrencyTest, ParsesDecimalTextExactly) {
  struct Case {
    const char* text;
    bool ok;
    Int64 raw;
  } cases[] = {
      {"0", true, 0},
      {"12.3456", true, 123456},
      {"-0.0001", true, -1},
      {" +5 ", true, 50000},
      {".5", true, 5000},
      {"922337203685477.5807", true, INT64_MAX},
      {"-922337203685477.5808", true, INT64_MIN},
      {"922337203685477.5808", false, 0},
      {"1.23456", false, 0},
      {"", false, 0},
      {"1e3", false, 0},
      {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Currency v;
    EXPECT_EQ(Currency::TryParse(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v.Raw(), c.raw);
    }
  }
  Currency comma;
  EXPECT_TRUE(Currency::TryParse("1,5", comma, U','));
  EXPECT_EQ(comma.Raw(), 15000);
  try {
    Currency::Parse("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
  }
}

TEST(CurrencyTest, ArithmeticStaysInIntegersAndChecksOverflow) {
  Currency a = Currency::FromRaw(1), b = Currency::FromRaw(2);
  EXPECT_EQ((a + b).Raw(), 3);
  EXPECT_EQ((a - b).Raw(), -1);
  EXPECT_EQ((Currency(3) * 4).Raw(), 120000);
  EXPECT_EQ((Currency::FromRaw(15000) * Currency::FromRaw(15000)).Raw(), 22500);  // 1.5*1.5
  EXPECT_TRUE(a < b);
  EXPECT_THROW(Currency::FromRaw(INT64_MAX) + a, EIntOverflow);
  EXPECT_THROW(-Currency::FromRaw(INT64_MIN), EIntOverflow);
  EXPECT_EQ(Currency::FromLongDouble(12.34567L).Raw(), 123457);
  EXPECT_EQ(Currency::FromRaw(123456).ToLongDouble(), 12.3456L);
  EXPECT_THROW(Currency::FromLongDouble(1e30L), EInvalidOp);
  EXPECT_EQ(CurrToInvariantStr(Currency::FromRaw(-123400)), "-12.3400");
}

}  // namespace
}  // namespace mirvano
