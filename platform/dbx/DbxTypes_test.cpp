#include "platform/dbx/DbxTypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirvano {
namespace {

TEST(DbxDates, CalendarValuesRoundTripToTheMillisecond) {
  struct Case {
    TSQLTimeStamp Stamp;
    double Days;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 1, 12, 0, 0, 0}, 2.5},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // before the epoch the fraction counts away from zero
      {{2000, 2, 29, 0, 0, 0, 0}, 36585.0},
      {{2026, 12, 31, 23, 59, 59, 999}, 46387.0 + 86399999.0 / 86400000.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(DbxEncodeDateTime(c.Stamp), c.Days) << DbxDateTimeToIso(c.Days);
    EXPECT_EQ(DbxDecodeDateTime(c.Days), c.Stamp) << DbxDateTimeToIso(c.Days);
  }
  // Rounding to the millisecond may reach the next day.
  EXPECT_EQ(DbxDateTimeToIso(46387.0 + 86399999.6 / 86400000.0), "2027-01-01 00:00:00.000");
}

TEST(DbxDates, IsoTextParsing) {
  struct Case {
    const char* Text;
    bool Ok;
    const char* Back;
  } cases[] = {
      {"2026-12-16 10:05:00.123", true, "2026-12-16 10:05:00.123"},
      {"2026-12-16T10:05:07.5", true, "2026-12-16 10:05:07.500"},
      {"2026-12-16", true, "2026-12-16 00:00:00.000"},
      {"10:05", true, "1899-12-30 10:05:00.000"},
      {"2026-02-30", false, ""},
      {"2026-12-16 24:00:00", false, ""},
      {"16.12.2026", false, ""},
      {"2026-12-16 10:05:00.", false, ""},
  };
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(DbxTryIsoToDateTime(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(DbxDateTimeToIso(v), c.Back) << c.Text;
    }
  }
}

TEST(DbxDecimals, MoneyTextConvertsExactly) {
  struct Case {
    const char* Text;
    bool Ok;
    int64_t Raw;
  } cases[] = {
      {"0", true, 0},
      {"-0.0001", true, -1},
      {"12.34", true, 123400},
      {"+7", true, 70000},
      {"1.23455", true, 12346},  // further decimals round half away from zero
      {"-1.23455", true, -12346},
      {"922337203685477.5807", true, std::numeric_limits<int64_t>::max()},
      {"-922337203685477.5808", true, std::numeric_limits<int64_t>::min()},
      {"922337203685477.5808", false, 0},
      {"1e5", false, 0},
      {"", false, 0},
      {"1.2.3", false, 0},
  };
  for (const Case& c : cases) {
    int64_t raw = 0;
    EXPECT_EQ(DbxTextToRawCurrency(c.Text, raw), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(raw, c.Raw) << c.Text;
    }
  }
  EXPECT_EQ(DbxRawCurrencyToText(std::numeric_limits<int64_t>::min()), "-922337203685477.5808");
  EXPECT_EQ(DbxRawCurrencyToText(-5), "-0.0005");
  EXPECT_EQ(TDbxValue::FromDecimal("-000.50").AsDecimalText(), "-0.50");
  EXPECT_EQ(TDbxValue::FromDecimal("-0.00").AsDecimalText(), "0.00");
  EXPECT_EQ(TDbxValue::FromDecimal("+12.").AsDecimalText(), "12");
  EXPECT_EQ(TDbxValue::FromDecimal(".5").AsDecimalText(), "0.5");
  EXPECT_EQ(TDbxValue::FromFloat(0.1).AsDecimalText(), "0.1");
  EXPECT_THROW(TDbxValue::FromDecimal("12,5"), TDbxError);
  EXPECT_THROW(TDbxValue::FromText("abc").AsInt(), TDbxError);
}

// Decimals at a fixed scale, as the server writes a MONEY or DECIMAL(p,s)
// value: rounded half away from zero, the carry running into the whole part;
// a double first read to its 15 significant digits.
TEST(DbxDecimals, TextsAtAScaleRoundHalfAwayFromZero) {
  struct Case {
    const char* Text;
    int Scale;
    const char* Expected;
  } cases[] = {
      {"2.5", 4, "2.5000"},        {"10", 4, "10.0000"},         {"1.23455", 4, "1.2346"},
      {"-1.23455", 4, "-1.2346"},  {"9.99995", 4, "10.0000"},    {"-0.00004", 4, "0.0000"},
      {"0.5", 0, "1"},             {"-2.5", 0, "-3"},            {"123.4", 2, "123.40"},
  };
  for (const Case& c : cases) EXPECT_EQ(DbxDecimalTextAtScale(c.Text, c.Scale), c.Expected) << c.Text;

  const struct {
    double Value;
    int Scale;
    const char* Expected;
  } floats[] = {
      {1.2345 * 1.5, 4, "1.8518"},  // 1.85174999... as a double, 1.85175 to 15 digits
      {10.0 / 4, 4, "2.5000"},      {-2.0 / 3, 4, "-0.6667"},       {1e20, 2, "100000000000000000000.00"},
      {1.5e-7, 6, "0.000000"},      {0.1 + 0.2, -1, "0.3"},          {-1234.5, -1, "-1234.5"},
  };
  for (const auto& f : floats) EXPECT_EQ(DbxFloatToDecimalText(f.Value, f.Scale), f.Expected) << f.Value;
}

}  // namespace
}  // namespace mirvano
