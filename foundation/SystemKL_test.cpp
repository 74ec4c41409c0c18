// The constant and type units: their tables and their start-ups.
#include "foundation/SystemKL.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/DateTimeKL.h"
#include "foundation/StringCL.h"
#include "foundation/WareTL.h"
#include "platform/os/Machine.h"
#include "platform/rtl/FormatSettings.h"

namespace mirvano {
namespace {

TEST(DateTimeKL, FormatsComeFromTheSettingsAtStartUp) {
  TFormatSettings settings = InvariantFormatSettings();
  settings.DateSeparator = u'-';
  settings.ShortDateFormat = "yyyy-MM-dd";
  settings.LongTimeFormat = "HH:mm:ss";
  settings.ShortTimeFormat = "HH:mm";
  {
    // Pins the settings only for this block, so DateTimeKL::StartUp reads the dash separator and
    // these formats while the pin lasts.
    TPinnedFormatSettings pinned(settings);
    DateTimeKL::StartUp();
  }
  EXPECT_EQ(DateFormatShort, "yyyy-MM-dd");
  // Derived from the settings' separator rather than from ShortDateFormat: the separator "-" gives
  // "dd-mm" here.
  EXPECT_EQ(DateFormatDayMonth, "dd-mm");
  EXPECT_EQ(DateFormatDayMonthYear, "dd-mm-yy");
  EXPECT_EQ(DateTimeFormatLong, "yyyy-MM-dd HH:mm:ss");
  EXPECT_EQ(TimeFormatShort, "HH:mm");
  EXPECT_EQ(DateTimeFormatShort, "yyyy-MM-dd HH:mm");
  EXPECT_EQ(LocaleNumber, 1030);
  EXPECT_EQ(MonthNames[0], "January");
  EXPECT_EQ(MonthNames[11], "December");
  EXPECT_STREQ(DateFormatYYYYMMDD, "yyyymmdd");

  // A later change of the settings does not reach the formats.
  settings.DateSeparator = u'.';
  // Pinning new settings after start-up changes nothing, because the formats were copied into the
  // globals when StartUp ran.
  TPinnedFormatSettings pinned(settings);
  EXPECT_EQ(DateFormatDayMonth, "dd-mm");

  DateTimeKL::ShutDown();
  EXPECT_EQ(MonthNames[0], "");
  EXPECT_EQ(DateFormatShort, "");
  // This pin is still in force, so the restart picks up the dot separator and "dd-mm-yy" becomes
  // "dd.mm.yy".
  DateTimeKL::StartUp();  // with the dot separator now
  EXPECT_EQ(DateFormatDayMonthYear, "dd.mm.yy");
}

int Depth8() { return 8; }
int Depth16() { return 16; }
int Depth4() { return 4; }

TEST(SystemKL, LightBackgroundFollowsColourDepth) {
  struct TCase {
    os::TColorDepthSource Source;
    std::int32_t Expected;
  } cases[] = {{Depth4, cl3DLight}, {Depth8, cl3DLight}, {Depth16, LightBackgroundRGB}};
  for (const TCase& c : cases) {
    // The former source is restored before the check, so a failing expectation cannot leave later
    // tests on a fake depth.
    os::TColorDepthSource former = os::SetColorDepthSource(c.Source);
    SystemKL::StartUp();
    os::SetColorDepthSource(former);
    EXPECT_EQ(LightBackgroundColor, c.Expected) << "depth " << c.Source();
  }
  EXPECT_EQ(LightBackgroundRGB, 0xF7C3BD);  // red 189, green 195, blue 247
  SystemKL::StartUp();                      // the system's display: 32 bits
  EXPECT_EQ(LightBackgroundColor, LightBackgroundRGB);
}

// Start-up fills the String captions; the constexpr tables are readable without it. Each entry
// checked is the one at its enumerator's position.
TEST(SystemKL, CaptionsAndTableNames) {
  SystemKL::StartUp();
  EXPECT_STREQ(IdentityTableNames[idtProjectCode], "PROJECTCODEIDENTITY");
  EXPECT_STREQ(IdentityTableNames[idtCreditCard], "Interface.CreditCard.SeqNo");
  EXPECT_STREQ(IdentityTableNames[idtBill], "BILLIDENTITY");
  EXPECT_STREQ(IdentityTableNames[idtCashBoxReportPrint], "CASHBOXREPORTPRINTIDENTITY");
  EXPECT_STREQ(IdentityTableNames[idtCashBoxXReportPrint], "CASHBOXXREPORTPRINTIDENTITY");
  EXPECT_STREQ(ProgramPartCaptions[ppNightAuditStub], "MirvanoNALoader");
  EXPECT_STREQ(InstallFileExtensions[ipfaService], ".exe");
  EXPECT_EQ(NoYesCaptions[1], "Yes");
  EXPECT_EQ(DocumentKindShortCaptions[4], "Tr");
  EXPECT_EQ(PaymentKindCaptions[3], "Folio");
  // After shut-down the captions read as empty strings until the next StartUp.
  SystemKL::ShutDown();
  EXPECT_EQ(NoYesCaptions[1], "");
}

TEST(WareTL, PrefixTableAndReceiptTokens) {
  EXPECT_STREQ(CreditCardPrefixTable[0].Prefix, "2014");
  EXPECT_STREQ(CreditCardPrefixTable[9].Name, "Diners Club (DK)");
  EXPECT_STREQ(CreditCardPrefixTable[16].Prefix, "4");
  EXPECT_STREQ(CreditCardPrefixTable[29].Prefix, "6709");
  // Joins the tokens with a space and wraps each one in square brackets.
  EXPECT_EQ(TString::ArrayToCSV(" ", "[", "]", CreditCardTextTokens),
            "[CardTypeText] [CardNo] [ExpireDate] [ResearchNo] [AuthStatus] [AuthCode] [AccountCreditText]");
  // The value is set before WareTL::StartUp to show that StartUp resets the shared sub-ware-group
  // record, here from 42 back to 0.
  SubWareGroup().WareNumber = 42;
  WareTL::StartUp();
  EXPECT_EQ(SubWareGroup().WareNumber, 0);
}

}  // namespace
}  // namespace mirvano
