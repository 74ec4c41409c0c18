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
  EXPECT_EQ(TDbxValue::FromFloat(0.1).AsDecimalText(), "0.1");
  EXPECT_THROW(TDbxValue::FromDecimal("12,5"), TDbxError);
  EXPECT_THROW(TDbxValue::FromText("abc").AsInt(), TDbxError);
}

}  // namespace
}  // namespace mirvano
