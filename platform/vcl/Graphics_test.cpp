/*
 * Tests that colour constants resolve to RGB through the system colour table and that a canvas
 * records each drawing operation together with the brush, font and handle in effect when it was
 * drawn.
 */
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(Graphics, SystemColoursResolveThroughTheSystemTable) {
  const struct {
    TColor Color;
    TColor Expected;
  } cases[] = {
      {clRed, MakeColor(255, 0, 0)},
      {clNone, clNone},        // not a system colour: unchanged
      {clDefault, clDefault},
      {clWindow, SystemColor(5)},
      {cl3DLight, SystemColor(22)},
      {SystemColorOf(99), 0},  // an index the system does not know
  };
  // Each case covers one path: a plain colour such as clRed maps straight to its RGB, clNone and
  // clDefault pass through unchanged, a system colour equals SystemColor of its table entry, and
  // an index the table lacks gives 0. A failure prints the input colour in hex.
  for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.Color), c.Expected) << std::hex << c.Color;
#ifndef _WIN32
  // Without a display: the standard scheme.
  EXPECT_EQ(ColorToRGB(clWindow), MakeColor(255, 255, 255));
  EXPECT_EQ(ColorToRGB(clWindowText), MakeColor(0, 0, 0));
  EXPECT_EQ(ColorToRGB(clBtnFace), MakeColor(240, 240, 240));
  // Outside Windows the metrics also come from the fixed scheme.
  EXPECT_EQ(SystemMetric(smCaptionHeight), 23);
#endif
}

TEST(Graphics, CanvasRecordsWhatIsDrawnWithItsColours) {
  TCanvas canvas;
  int changes = 0;
  canvas.OnChange = [&](TObject*) { ++changes; };
  canvas.SetHandle(7);
  canvas.Brush().Color = clYellow;
  canvas.FillRect(Rect(1, 2, 3, 4));
  canvas.Font().SetColor(clBlue);
  canvas.Font().SetSize(15);
  canvas.TextOut(5, 6, "text");
  // Only the fill and the text are recorded; setting the handle, brush and font adds no operation.
  ASSERT_EQ(canvas.Operations().size(), 2u);
  const TCanvasOperation& fill = canvas.Operations()[0];
  EXPECT_EQ(fill.Kind, coFillRect);
  EXPECT_EQ(fill.Area, Rect(1, 2, 3, 4));
  EXPECT_EQ(fill.BrushColor, clYellow);
  EXPECT_EQ(fill.Handle, 7u);
  const TCanvasOperation& text = canvas.Operations()[1];
  EXPECT_EQ(text.At, Point(5, 6));
  EXPECT_EQ(text.Text, "text");
  EXPECT_EQ(text.FontColor, clBlue);
  EXPECT_EQ(text.FontSize, 15);
  // Two OnChange calls across the handle, brush and font settings and the two draws match the two
  // recorded operations.
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace mirvano
