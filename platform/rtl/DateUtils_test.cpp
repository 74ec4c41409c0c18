#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

class DateUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClock([] { return EncodeDateTime(2026, 12, 16, 8, 30, 0, 0); }); }
  void TearDown() override { SetClock(nullptr); }
  TPinnedFormatSettings pinned_{InvariantFormatSettings()};
};

TEST_F(DateUtilsTest, EncodeAndDecodeRoundTrip) {
  struct Case {
    int y, m, d;
    double serial;
    int dow;  // 1 = Sunday
  } cases[] = {
      {1899, 12, 30, 0, 7}, {1900, 1, 1, 2, 2},    {2000, 1, 1, 36526, 7},
      {2024, 2, 29, 45351, 5}, {1800, 1, 1, -36522, 4}, {2026, 12, 16, 46372, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    int y, m, d;
    DecodeDate(c.serial, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    EXPECT_EQ(DayOfWeek(c.serial), c.dow);
  }
  int h, n, s, ms;
  DecodeTime(EncodeTime(13, 45, 10, 123), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 134510123);
  // Before the epoch the fraction is the time, counted forward.
  int y, mo, d;
  DecodeDateTime(-1.25, y, mo, d, h, n, s, ms);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
}

TEST_F(DateUtilsTest, InvalidPartsRaise) {
  try {
    EncodeDate(2023, 2, 29);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to date encode");
  }
  try {
    EncodeTime(24, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to time encode");
  }
}

TEST_F(DateUtilsTest, MonthArithmetic) {
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), -2), EncodeDate(2023, 11, 30));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 12, 15), 1), EncodeDate(2025, 1, 15));
  EXPECT_EQ(StartOfTheMonth(EncodeDateTime(2024, 2, 10, 5, 0, 0, 0)), EncodeDate(2024, 2, 1));
  EXPECT_EQ(EndOfTheMonth(EncodeDate(2024, 2, 10)), EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2000, 2), 29);
}

TEST_F(DateUtilsTest, ClockCanBePinned) {
  EXPECT_EQ(Date(), EncodeDate(2026, 12, 16));
  EXPECT_EQ(FormatDateTime("hh:nn", Now()), "08:30");
  SetClock(nullptr);
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

TEST_F(DateUtilsTest, FormatDateTimeTokens) {
  TDateTime dt = EncodeDateTime(2024, 3, 5, 13, 5, 9, 7);
  struct Case {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 13:05:09.007"},
      {"d/m/yy", "5/3/24"},
      {"dddd, mmmm d", "Tuesday, March 5"},
      {"ddd mmm", "Tue Mar"},
      {"hh:mm", "13:05"},
      {"h:nn am/pm", "1:05 pm"},
      {"h:nn AMPM", "1:05 PM"},
      {"'at' hh \"o'clock\"", "at 13 o'clock"},
      {"ddddd", "03/05/2024"},
      {"c", "03/05/2024 13:05:09"},
      {"t", "13:05"},
      {"yyyymmdd", "20240305"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatDateTime(c.pattern, dt), c.expected);
  }
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "03/05/2024");
  TFormatSettings fs = InvariantFormatSettings();
  fs.DateSeparator = u'.';
  fs.TimeSeparator = u'.';
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", dt, fs), "05.03.2024 13.05");
}

TEST_F(DateUtilsTest, ParsesByTheShortDateOrder) {
  TFormatSettings fs = InvariantFormatSettings();
  fs.ShortDateFormat = "dd.MM.yyyy";
  fs.DateSeparator = u'.';
  TPinnedFormatSettings pin(fs);
  struct Case {
    const char* text;
    bool ok;
    TDateTime expected;
  } cases[] = {
      {"5.3.2024", true, EncodeDate(2024, 3, 5)},
      {" 05.03.2024 ", true, EncodeDate(2024, 3, 5)},
      {"5.3.24", true, EncodeDate(2024, 3, 5)},
      {"5.3.77", true, EncodeDate(1977, 3, 5)},
      {"5.3", true, EncodeDate(2026, 3, 5)},
      {"31.2.2024", false, 0},
      {"2024-03-05", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime dt = -1;
    EXPECT_EQ(TryStrToDate(c.text, dt), c.ok);
    if (c.ok) {
      EXPECT_EQ(dt, c.expected);
    }
  }
  try {
    StrToDate("31.2.2024");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'31.2.2024' is not a valid date");
  }
  EXPECT_EQ(StrToDateTime("05.03.2024 13:45:10"), EncodeDateTime(2024, 3, 5, 13, 45, 10, 0));
  EXPECT_EQ(StrToTime("1:15 PM"), EncodeTime(13, 15, 0, 0));
  EXPECT_THROW(StrToDateTime("05.03.2024 25:00"), EConvertError);
}

}  // namespace
}  // namespace mirvano
