// Colour tools: the state tables, the computed colours, hexadecimal texts,
// centring and the painted caption bar.
#include "foundation/ColorCL.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirvano {
namespace {

constexpr TColor kWhite = MakeColor(255, 255, 255);
constexpr TColor kBlack = MakeColor(0, 0, 0);

// Walks every booking-plan state and checks its background, text colour and name together, so a
// reordered table shows up as a named failure.
TEST(ColorCL, BookingPlanStates) {
  const struct {
    TDot Dot;
    TColor Background;
    TColor Text;
    const char* Name;
  } cases[] = {
      {dotFree, kBlack, kBlack, "dotUnknown!?"},
      {dotDeparture, MakeColor(255, 192, 64), kBlack, "dotDeparture"},
      {dotTentative, MakeColor(0, 128, 0), kWhite, "dotTentative"},
      {dotWaitinglist, MakeColor(132, 130, 132), kWhite, "dotWaitinglist"},
      {dotProvisional, MakeColor(64, 255, 64), kBlack, "dotProvisional"},
      {dotDayroom, MakeColor(132, 130, 132), kWhite, "dotDayroom"},
      {dotConfirmed, MakeColor(255, 255, 0), kBlack, "dotConfirmed"},
      {dotGuaranteed, MakeColor(192, 0, 192), kWhite, "dotGuaranteed"},
      {dotInhouse, MakeColor(255, 0, 0), kWhite, "dotInhouse"},
      {dotOutOfOrder, MakeColor(25, 187, 255), kBlack, "dotOutOfOrder"},
      {dotMarking, MakeColor(0, 0, 128), kWhite, "dotMarking/OOO"},
      {dotLinkedHall, MakeColor(128, 128, 128), kWhite, "dotLinkedHall"},
      {dotOutOfHouse, MakeColor(255, 192, 64), kBlack, "dotOutOfHouse"},
      {dotMarkingOOO, MakeColor(0, 0, 128), kWhite, "dotMarking/OOO"},
      {dotOutForService, MakeColor(0, 0, 128), kWhite, "dotUnknown!?"},
      {dotNotSalable, MakeColor(185, 122, 87), kWhite, "dotUnknown!?"},
  };
  // Keeps the case list the same length as the tables, so a new state cannot go untested.
  static_assert(std::size(cases) == DotCount);
  for (const auto& c : cases) {
    EXPECT_EQ(TColorCL::ResCol(c.Dot), c.Background) << c.Name << " " << c.Dot;
    EXPECT_EQ(TColorCL::ResColFG(c.Dot), c.Text) << c.Name << " " << c.Dot;
    EXPECT_EQ(TColorCL::DotToString(c.Dot), c.Name) << c.Dot;
  }
  // MakeColor packs red into the lowest byte: 255, 192, 64 reads as 0x40C0FF.
  EXPECT_EQ(TColorCL::ResCol(dotDeparture), 0x40C0FF);  // red lowest
}

TEST(ColorCL, ReservationStates) {
  const struct {
    TReservationStatus Status;
    TColor Color;
  } cases[] = {
      {rsConfirmed, MakeColor(255, 255, 0)}, {rsProvisional, MakeColor(64, 255, 64)},
      {rsGuaranteed, MakeColor(192, 0, 192)}, {rsWaitinglist, MakeColor(132, 130, 132)},
      {rsTentative, MakeColor(0, 128, 0)},   {rsInhouse, MakeColor(255, 0, 0)},
      {rsOutOfHouse, MakeColor(255, 192, 64)}, {rsCancelled, kBlack},
      {rsNoShow, MakeColor(0, 0, 255)},
  };
  for (const auto& c : cases) EXPECT_EQ(TColorCL::ReservationStatusToColor(c.Status), c.Color) << c.Status;
}

// The contrast cases sit on either side of the 384 split; system colours are resolved before their
// channels are summed.
TEST(ColorCL, ContrastingDarkerAndLighterColours) {
  const struct {
    TColor Color;
    TColor Contrasting;
  } contrasts[] = {
      {MakeColor(255, 0, 0), kWhite},      // sum 255
      {MakeColor(255, 255, 0), kBlack},    // sum 510
      {MakeColor(128, 128, 128), kBlack},  // sum 384
      {MakeColor(127, 128, 128), kWhite},  // sum 383
      {clWindow, kBlack},                  // resolved to the window colour
      {clWindowText, kWhite},
  };
  for (const auto& c : contrasts)
    EXPECT_EQ(TColorCL::GetContrastingColor(c.Color), c.Contrasting) << std::hex << c.Color;

  // At 0 per cent the colour comes back unchanged, and at 100 per cent it reaches black or white.
  // With 25 per cent, 10, 20, 30 gives 7, 15, 22 darker and 71, 79, 86 lighter after MulDiv
  // rounding.
  const struct {
    TColor Color;
    int Percent;
    TColor Darker;
    TColor Lighter;
  } shades[] = {
      {kWhite, 50, MakeColor(127, 127, 127), kWhite},  // 255 - MulDiv(255, 50, 100) = 255 - 128
      {kBlack, 50, kBlack, MakeColor(128, 128, 128)},
      {MakeColor(200, 100, 1), 0, MakeColor(200, 100, 1), MakeColor(200, 100, 1)},
      {MakeColor(200, 100, 1), 100, kBlack, kWhite},
      {MakeColor(10, 20, 30), 25, MakeColor(7, 15, 22), MakeColor(71, 79, 86)},
      {clWindow, 0, ColorToRGB(clWindow), ColorToRGB(clWindow)},  // resolved, not the system value
  };
  for (const auto& c : shades) {
    EXPECT_EQ(TColorCL::Darker(c.Color, c.Percent), c.Darker) << std::hex << c.Color << " " << std::dec << c.Percent;
    EXPECT_EQ(TColorCL::Lighter(c.Color, c.Percent), c.Lighter) << std::hex << c.Color << " " << std::dec << c.Percent;
  }
  // Above 100 per cent a channel leaves 0 to 255.
  EXPECT_THROW(TColorCL::Darker(kWhite, 101), ERangeError);
  // 0 + MulDiv(255, 101, 100) = 258, which is past 255.
  EXPECT_THROW(TColorCL::Lighter(kBlack, 101), ERangeError);
  // The blue channel of yellow is 0, and 0 + MulDiv(255, 255, 100) = 650.
  EXPECT_THROW(TColorCL::Lighter(MakeColor(255, 255, 0), 255), ERangeError);
}

// 1 / 3 leaves remainder 1, under half of 3, so the result is 0. 2 / 3 leaves 2, at least half of
// 3, so the result is 1. A zero divisor and a quotient past the 32-bit range both give -1.
TEST(ColorCL, MulDivRoundsHalvesAwayFromZero) {
  const struct {
    int A, B, C, Expected;
  } cases[] = {{255, 50, 100, 128}, {-255, 50, 100, -128}, {255, -50, 100, -128}, {1, 1, 3, 0},
               {2, 1, 3, 1},        {5, 1, 0, -1},         {std::numeric_limits<int>::max(), 2, 1, -1}};
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}

TEST(ColorCL, HexadecimalTexts) {
  EXPECT_EQ(TColorCL::TColorToHex(MakeColor(255, 0, 0)), "FF0000");
  EXPECT_EQ(TColorCL::TColorToHex(MakeColor(10, 27, 44)), "0A1B2C");
  EXPECT_EQ(TColorCL::TColorToHex(clWindow), "050000");  // the value itself, not resolved
  EXPECT_EQ(TColorCL::HexToTColor("FF0000"), MakeColor(255, 0, 0));
  EXPECT_EQ(TColorCL::HexToTColor("0A1B2C"), MakeColor(10, 27, 44));
  // HexToTColor accepts lower case even though HexToTColorConvertable rejects it, as the table
  // below shows.
  EXPECT_EQ(TColorCL::HexToTColor("0a1b2c"), MakeColor(10, 27, 44));

  const struct {
    const char* Text;
    bool Convertable;
  } cases[] = {{"FF0000", true}, {"0A1B2C", true},   {"ff0000", false}, {"FF000", false}, {"FF00000", false},
               {"", false},      {"GG0000", false},  {"FF 000", false}, {"ÄÄÄ", false}};
  for (const auto& c : cases) EXPECT_EQ(TColorCL::HexToTColorConvertable(c.Text), c.Convertable) << c.Text;

  // Groups that are not hexadecimal, and texts too short to fill a group, raise EConvertError.
  for (const char* bad : {"FFZZ00", "FF", "", "12345G"})
    EXPECT_THROW(TColorCL::HexToTColor(bad), EConvertError) << bad;
}

TEST(ColorCL, CenterBitmap) {
  const struct {
    int Width, Height;
    TRect Area;
    TPoint Expected;
  } cases[] = {
      {10, 10, Rect(0, 0, 100, 50), Point(45, 20)},
      {11, 9, Rect(10, 20, 31, 41), Point(15, 26)},   // 10 + 21 div 2 - 11 div 2, 20 + 10 - 4
      {200, 10, Rect(0, 0, 100, 50), Point(0, 20)},   // wider than the rectangle
      {4, 4, Rect(-30, -30, -10, -10), Point(0, 0)},  // negative results are raised to 0
      {2, 2, Rect(5, 5, 2, 2), Point(3, 3)},          // 5 + (-3 div 2 = -1) - 1, towards zero
  };
  for (const auto& c : cases) {
    // A fresh bitmap for each case, so only its size affects the result.
    TBitmap bitmap;
    bitmap.SetSize(c.Width, c.Height);
    const TPoint at = TColorCL::CenterBitmap(bitmap, c.Area);
    EXPECT_EQ(at, c.Expected) << c.Width << "x" << c.Height << " in " << c.Area.Left << "," << c.Area.Top << ","
                              << c.Area.Right << "," << c.Area.Bottom << ": " << at.X << "," << at.Y;
  }
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  const int low = std::numeric_limits<std::int32_t>::min();
  const int high = std::numeric_limits<std::int32_t>::max();
  // The span from the 32-bit minimum to the maximum does not fit 32 bits, so Checked raises.
  EXPECT_THROW(TColorCL::CenterBitmap(bitmap, Rect(low, 0, high, 0)), EIntOverflow);
}

// Fixed metrics from which the caption test derives its rectangle: frame 8 by 6 and caption 30.
// Other metrics get a value that no assertion uses.
int TestMetric(TSystemMetric metric) {
  switch (metric) {
    case smSizeFrameX: return 8;
    case smSizeFrameY: return 6;
    case smCaptionHeight: return 30;
    default: return 1000;
  }
}

// Reads the test metrics at start-up; the system's again afterwards.
class ColorCLCaption : public ::testing::Test {
 protected:
  // Switches the source before StartUp, so the cached globals hold the test metrics; the former
  // source is kept for TearDown.
  void SetUp() override {
    former_ = SetSystemMetricSource(TestMetric);
    ColorCL::StartUp();
  }
  void TearDown() override {
    // Restores the source and reads the metrics again, so later tests see the system's metrics and
    // not these.
    SetSystemMetricSource(former_);
    ColorCL::StartUp();
  }
  TSystemMetricSource former_ = nullptr;
};

TEST_F(ColorCLCaption, StartUpReadsTheMetricsOnce) {
  EXPECT_EQ(ColorCL::FrameX(), 8);
  EXPECT_EQ(ColorCL::FrameY(), 6);
  EXPECT_EQ(ColorCL::CaptionHeight(), 30);
  SetSystemMetricSource(nullptr);  // a later change of the display is not seen
  EXPECT_EQ(ColorCL::CaptionHeight(), 30);
  // Only a new StartUp picks up the current source's values.
  ColorCL::StartUp();
  EXPECT_EQ(ColorCL::FrameX(), SystemMetric(smSizeFrameX));
  EXPECT_EQ(ColorCL::CaptionHeight(), SystemMetric(smCaptionHeight));
}

TEST_F(ColorCLCaption, PaintsTheCaptionBarOnTheWholeWindow) {
  TForm form(nullptr);
  form.SetWidth(400);
  form.SetCaption("Night audit");
  TCanvasHandle during = 0;
  // Records the canvas handle when drawing starts, to show that drawing used the window's context
  // and not a handle of 0.
  form.Canvas().OnChanging = [&](TObject*) { during = form.Canvas().Handle(); };
  TColorCL::DrawCaptionColor(form, MakeColor(255, 255, 0));

  const auto& drawn = form.Canvas().Operations();
  // Exactly one fill and one text output; any extra drawing fails here.
  ASSERT_EQ(drawn.size(), 2u);
  // W = 400 - 6 = 394, H = 6 + 30 = 36: from (8, 6) to (394 - 36 + 4, 35).
  EXPECT_EQ(drawn[0].Kind, coFillRect);
  EXPECT_EQ(drawn[0].Area, Rect(8, 6, 362, 35));
  EXPECT_EQ(drawn[0].BrushColor, MakeColor(255, 255, 0));
  EXPECT_EQ(drawn[1].Kind, coTextOut);
  // The text sits 4 to the right of and 2 below the frame origin (8, 6).
  EXPECT_EQ(drawn[1].At, Point(12, 8));
  EXPECT_EQ(drawn[1].Text, "Night audit");
  EXPECT_EQ(drawn[1].FontColor, kBlack);  // contrasting to yellow
  EXPECT_NE(drawn[0].Handle, 0u);
  EXPECT_EQ(during, drawn[0].Handle);
  // The device context is released and detached.
  EXPECT_EQ(form.Canvas().Handle(), 0u);
  EXPECT_EQ(form.WindowDCsInUse(), 0);

  // Navy is dark, so the caption text turns white.
  TColorCL::DrawCaptionColor(form, clNavy);
  EXPECT_EQ(form.Canvas().Operations().back().FontColor, kWhite);
}

TEST_F(ColorCLCaption, ReleasesTheWindowWhenPaintingFails) {
  TForm form(nullptr);
  form.SetWidth(300);
  // Making the first drawing call throw exercises the cleanup path of DrawCaptionColor.
  form.Canvas().OnChanging = [](TObject*) { throw EInvalidOp("Canvas does not allow drawing"); };
  EXPECT_THROW(TColorCL::DrawCaptionColor(form, clRed), EInvalidOp);
  EXPECT_EQ(form.Canvas().Handle(), 0u);
  EXPECT_EQ(form.WindowDCsInUse(), 0);
  // The fill raised before anything was recorded.
  EXPECT_TRUE(form.Canvas().Operations().empty());
}

}  // namespace
}  // namespace mirvano
