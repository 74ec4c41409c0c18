/*
 * Tests how TString reads typed money amounts, dates and times, and how it formats numbers and
 * prices. Each test runs with a fixed clock and pinned format settings, so results built from the
 * current date or the locale do not change between runs. The fixture pins day-first settings with
 * a decimal comma. A case that needs the other convention calls Pin again before its check. Each
 * table loop streams the input into the failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include "foundation/StringCL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"

namespace mirvano {
namespace {

// Decimal comma, day first, "-" between the parts of a date.
TFormatSettings DayFirstSettings() {
  // Starting from the invariant settings means every field not set below keeps its invariant
  // value, including the time separator that a later test overrides.
  TFormatSettings fs = InvariantFormatSettings();
  fs.DecimalSeparator = u',';
  // Because the thousand separator is a dot, the decimal-comma cases read "12.50" as 1250 and
  // "1.234,50" as 1234.5.
  fs.ThousandSeparator = u'.';
  fs.DateSeparator = u'-';
  fs.ShortDateFormat = "dd-MM-yyyy";
  return fs;
}

// Runs each test with pinned settings and the clock at 15 March 2014 10:00;
// the settings that QualifyTime changes are restored afterwards.
class StringCLConvert : public ::testing::Test {
 protected:
  // QualifyDate takes its system date as an argument, but QualifyDateTime and ToDateTime complete
  // from this clock: "15" becomes 15-03-2014.
  void SetUp() override { SetClock([] { return EncodeDateTime(2014, 3, 15, 10, 0, 0, 0); }); }
  // Resets the clock hook set in SetUp once the test ends.
  void TearDown() override { SetClock(nullptr); }
  static void Pin(const TFormatSettings& settings) { PinFormatSettings(settings); }
  // This member is built with each fixture, so every test starts from the day-first, decimal-comma
  // settings until a Pin call replaces them.
  TPinnedFormatSettings pinned_{DayFirstSettings()};
};

// Shows a currency as invariant text with four decimals, so the expected texts do not depend on
// the pinned separators.
String Money(Currency value) { return CurrToInvariantStr(value); }

TEST_F(StringCLConvert, MoneyTextsInBothDecimalConventions) {
  struct Case {
    bool DecimalComma;
    const char* Text;
    const char* Expected;
  };
  // A default of -1 marks text that is not read as money. A separator from the other convention is
  // dropped: without a decimal comma, "1,234.5" gives 1234.5.
  const Case cases[] = {
      {false, "12,50", "1250.0000"},  // the comma is not a separator here: removed
      {false, "12.50", "12.5000"},
      {false, " -3.25 kr ", "-3.2500"},
      {false, "1,234.5", "1234.5000"},
      {true, "12,50", "12.5000"},
      {true, "1.234,50", "1234.5000"},
      {true, "12.50", "1250.0000"},
      {true, "0,00006", "0.0001"},  // more decimals than money holds: rounded
      {true, "abc", "-1.0000"},
      {true, "   ", "-1.0000"},
      {true, "", "-1.0000"},
      {true, "1-2", "-1.0000"},
      {false, "--", "-1.0000"},
  };
  for (const Case& c : cases) {
    // Every case pins its own convention, so the order of the rows does not matter.
    Pin(c.DecimalComma ? DayFirstSettings() : InvariantFormatSettings());
    EXPECT_EQ(Money(TString::ToCurrDef(c.Text, Currency(-1))), c.Expected) << c.Text << " comma " << c.DecimalComma;
  }
  // With no default, text that cannot be read gives zero.
  EXPECT_EQ(Money(TString::ToCurr("abc")), "0.0000");
}

TEST_F(StringCLConvert, QualifyDateCompletesTypedDates) {
  const TDateTime systemDate = EncodeDate(2014, 3, 15);
  struct Case {
    const char* Text;
    const char* Expected;
  };
  // One or two digits give a day in the system month. Four digits give day and month. Six or eight
  // digits give a full date, with the year first or last. Separated parts read day first under
  // these settings. Impossible dates such as day 32 or "3102" (31 February read day first) give an
  // empty string, as do unreadable texts.
  const Case cases[] = {
      {"7", "2014-03-07"},         {" 15 ", "2014-03-15"},      {"32", ""},
      {"0", ""},                   {"0704", "2014-04-07"},      {"3102", ""},
      {"070414", "2014-04-07"},    {"20140407", "2014-04-07"},  {"07042014", "2014-04-07"},
      {"07.04.2014", "2014-04-07"}, {"2014.04.07", "2014-04-07"}, {"7-4-2014", "2014-04-07"},
      {"7-4", "2014-04-07"},       {"30-12-1899", ""},          {"abc", ""},
      {"", ""},                    {"123456789", ""},           {"99999999", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TString::QualifyDate(systemDate, c.Text, "yyyy-mm-dd"), c.Expected) << c.Text;

  // Without a result format the short date format is used.
  EXPECT_EQ(TString::QualifyDate(systemDate, "0704", ""), "07-04-2014");
  // A part that reads as a negative number is out of range.
  EXPECT_THROW(TString::QualifyDate(systemDate, "-5", ""), ERangeError);
}

TEST_F(StringCLConvert, QualifyDateReadsDayFirstWithoutChangingTheSettings) {
  Pin(InvariantFormatSettings());  // month first
  const TDateTime systemDate = EncodeDate(2014, 3, 15);
  // Under month-first settings, "07/04/14" is read as July 4.
  EXPECT_EQ(TString::QualifyDate(systemDate, "07/04/14", "yyyy-mm-dd"), "2014-07-04");  // as the locale reads it
  EXPECT_EQ(TString::QualifyDate(systemDate, "25/12/14", "yyyy-mm-dd"), "2014-12-25");  // day first when not
  EXPECT_EQ(TString::QualifyDate(systemDate, "0704", "yyyy-mm-dd"), "2014-07-04");
  // The short date format is still the invariant month-first one after the day-first readings
  // above.
  EXPECT_EQ(FormatSettings().ShortDateFormat, "MM/dd/yyyy");
}

TEST_F(StringCLConvert, QualifyTimeCompletesTypedTimes) {
  struct Case {
    const char* Text;
    const char* Expected;
  };
  // Hours only, hhmm, and h:mm with a colon, dot or comma all become hh:mm. Seconds, whether
  // written as hhmmss or hh:mm:ss, are dropped. Hour 24, a one-digit minute after a separator,
  // five or seven digits, and a negative text all give an empty string.
  const Case cases[] = {
      {"7", "07:00"},     {"23", "23:00"},      {"24", ""},         {"930", "09:30"},  {"0930", "09:30"},
      {"9:30", "09:30"},  {"9.30", "09:30"},    {"9,30", "09:30"},  {" 09:30 ", "09:30"}, {"2400", ""},
      {"093015", "09:30"}, {"09:30:15", "09:30"}, {"9:3", ""},      {"12345", ""},     {"0930150", ""},
      {"", ""},           {"-1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TString::QualifyTime(c.Text), c.Expected) << c.Text;
}

TEST_F(StringCLConvert, QualifyTimeLeavesHoursAndMinutesAsTheLongTimeFormat) {
  TFormatSettings dotted = DayFirstSettings();
  // With a dot as time separator, QualifyTime returns the dot as well: "7:15" becomes "07.15".
  dotted.TimeSeparator = u'.';
  Pin(dotted);
  EXPECT_EQ(TString::QualifyTime("7:15"), "07.15");
  // After QualifyTime, the long time format holds hours and minutes with the pinned separator.
  // TimeToStr then shows 08:05:30 as 08.05, without seconds.
  EXPECT_EQ(FormatSettings().LongTimeFormat, "hh.nn");
  EXPECT_EQ(TimeToStr(EncodeTime(8, 5, 30, 0)), "08.05");
  EXPECT_EQ(TString::QualifyTime("07.15.30"), "07.15");
  // The short time format keeps the seconds.
  EXPECT_EQ(FormatSettings().ShortTimeFormat, "hh.nn.ss");
}

TEST_F(StringCLConvert, QualifyYear) {
  // Two-digit years are completed to four: 14 and 50 land in the 2000s, 51 and 99 in the 1900s.
  // Four-digit years from 1000 pass through. One, three or five digits, negatives and non-numbers
  // give an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"14", "2014"}, {"50", "2050"}, {"51", "1951"}, {"99", "1999"}, {"1000", "1000"}, {"2014", "2014"},
      {"0", ""},      {"123", ""},    {"10000", ""},  {"-5", ""},     {"x", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TString::QualifyYear(text), expected) << text;
}

TEST_F(StringCLConvert, ToDateTimeAndToTime) {
  struct Case {
    const char* Text;
    TDateTime Expected;
  };
  // ToDateTime completes the date part and an optional time part, and returns 0 when the text
  // cannot be read.
  const Case dates[] = {
      {"07-04-2014 09:30", EncodeDateTime(2014, 4, 7, 9, 30, 0, 0)},
      {"0704 930", EncodeDateTime(2014, 4, 7, 9, 30, 0, 0)},
      {"7", EncodeDate(2014, 3, 7)},
      {"20140407", EncodeDate(2014, 4, 7)},
      {"", 0},
      {"xyz", 0},
      {"32", 0},
      {"-5", 0},  // a part out of range, and not a date as it stands either
      {"-5 09:30", 0},
  };
  for (const Case& c : dates) EXPECT_DOUBLE_EQ(TString::ToDateTime(c.Text), c.Expected) << c.Text;
  // Runs of blanks between and after the parts are collapsed to one blank in the result.
  EXPECT_EQ(TString::QualifyDateTime("0704  930 "), "07-04-2014 09:30");
  EXPECT_EQ(TString::QualifyDateTime("15"), "15-03-2014");

  // ToTime returns -1 for empty or unreadable text and 0 for midnight, so -1 rather than 0 is the
  // failure value.
  const Case times[] = {
      {"930", EncodeTime(9, 30, 0, 0)}, {"23", EncodeTime(23, 0, 0, 0)}, {"0", 0},
      {"", -1.0},                       {"25", -1.0},                    {"abc", -1.0},
  };
  for (const Case& c : times) EXPECT_DOUBLE_EQ(TString::ToTime(c.Text), c.Expected) << c.Text;
}

TEST_F(StringCLConvert, NumbersAndPricesForDisplay) {
  // The number is padded to six digits, followed by the separator and the suffix padded to three.
  // With suffix 0, the flag chooses between four blanks in that place and nothing.
  EXPECT_EQ(TString::FormatCompleteNumber(123, 5, false, U'/'), "000123/005");
  EXPECT_EQ(TString::FormatCompleteNumber(123, 5, true, U'/'), "000123/005");
  EXPECT_EQ(TString::FormatCompleteNumber(123, 0, true, U'/'), "000123    ");
  EXPECT_EQ(TString::FormatCompleteNumber(123, 0, false, U'/'), "000123");
  EXPECT_EQ(TString::FormatReferenceNumber(1234567), "1234567");
  EXPECT_EQ(TString::FormatGuestNumber(42), "042");
  // Padding counts digits after the minus sign and never cuts a longer number.
  EXPECT_EQ(TString::LeadingZeros(3, 7), "007");
  EXPECT_EQ(TString::LeadingZeros(3, -7), "-007");
  EXPECT_EQ(TString::LeadingZeros(2, 1234), "1234");
  // Zero gives an empty string; any other value gives its plain digits.
  EXPECT_EQ(TString::VXIntToStrNoZero(0), "");
  EXPECT_EQ(TString::VXIntToStrNoZero(-3), "-3");

  // A raw value carries four implied decimals: 12345000 / 10000 = 1234.5.
  const Currency price = Currency::FromRaw(12345000);  // 1234.5
  EXPECT_EQ(TString::FormatPrice(2, price), "1.234,50");
  // With 0 decimals, 1234.4 is shown as 1.234 under the pinned dot grouping.
  EXPECT_EQ(TString::FormatPrice(0, Currency::FromRaw(12344000)), "1.234");
  Pin(InvariantFormatSettings());
  EXPECT_EQ(TString::FormatPrice(2, price), "1,234.50");
  EXPECT_EQ(TString::FormatPrice(3, -price), "-1,234.500");
}

TEST_F(StringCLConvert, ExtractCurrencyNumberAndCurrencyCode) {
  struct Case {
    bool DecimalComma;
    const char* Text;
    const char* Amount;
    const char* Code;
  };
  // A no-break space groups digits within the amount. The letters after it join into the code even
  // when blanks split them. Under invariant settings the comma is dropped, so 1 234,50 reads as
  // 123450.
  const Case cases[] = {
      {true, "1\u00A0234,50 DKK", "1234.5000", "DKK"},
      {false, "1\u00A0234,50 DKK", "123450.0000", "DKK"},
      {false, "-12.5 U S D\t", "-12.5000", "USD"},
      {true, "EUR", "0.0000", "EUR"},
      {true, "100", "100.0000", ""},
      {true, "1 234", "1.0000", "234"},  // an ordinary blank ends the amount
  };
  for (const Case& c : cases) {
    Pin(c.DecimalComma ? DayFirstSettings() : InvariantFormatSettings());
    // Both outputs are seeded with values the call must overwrite, so each case shows that both
    // are set.
    Currency amount = Currency(99);
    String code = "old";
    TString::ExtractCurrencyNumberAndCurrencyCode(c.Text, amount, code);
    EXPECT_EQ(Money(amount), c.Amount) << c.Text;
    EXPECT_EQ(code, c.Code) << c.Text;
  }
  Currency amount = Currency(99);
  String code = "old";
  // A text of blanks only leaves both outputs as they were.
  TString::ExtractCurrencyNumberAndCurrencyCode(" \t ", amount, code);
  EXPECT_EQ(Money(amount), "99.0000");
  EXPECT_EQ(code, "old");
}

}  // namespace
}  // namespace mirvano
