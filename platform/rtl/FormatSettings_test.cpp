#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(FormatSettingsTest, InvariantHoldsThePlatformDefaults) {
  TFormatSettings fs = InvariantFormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, u'.');
  EXPECT_EQ(fs.ThousandSeparator, u',');
  EXPECT_EQ(fs.DateSeparator, u'/');
  EXPECT_EQ(fs.ShortDateFormat, "MM/dd/yyyy");
  EXPECT_EQ(fs.LongTimeFormat, "HH:mm:ss");
  EXPECT_EQ(fs.LongMonthNames[11], "December");
  EXPECT_EQ(fs.ShortDayNames[0], "Sun");
  EXPECT_EQ(fs.CurrencyDecimals, 2);
}

TEST(FormatSettingsTest, PinningRestoresTheFormerSettings) {
  char16_t before = FormatSettings().DecimalSeparator;
  {
    TFormatSettings fs = InvariantFormatSettings();
    fs.DecimalSeparator = u',';
    TPinnedFormatSettings pin(fs);
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, before);
}

TEST(FormatSettingsTest, LocaleSettingsAreComplete) {
  // Whatever the environment names, the settings come out usable: one
  // character separators and twelve month names.
  TFormatSettings fs = LocaleFormatSettings();
  EXPECT_NE(fs.DecimalSeparator, 0);
  EXPECT_NE(fs.ThousandSeparator, fs.DecimalSeparator);
  EXPECT_FALSE(fs.ShortDateFormat.empty());
  EXPECT_FALSE(fs.LongTimeFormat.empty());
  for (const String& name : fs.LongMonthNames) EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace mirvano
