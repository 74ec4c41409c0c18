// Colours of the user interface: the colours of the booking-plan and
// reservation states, a readable text colour for any background, lighter and
// darker shades, six-digit hexadecimal colour texts, centring a bitmap and
// painting a form's caption bar in a colour of its own.
//
// All operations are class-level. Where an operation resolves a colour, a
// system colour becomes its current red-green-blue value (ColorToRGB).
#pragma once

#include <cstdint>

#include "foundation/BaseCL.h"
#include "foundation/ReservationTL.h"
#include "foundation/SystemTL.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace mirvano {

class TColorCL : public TBaseCL {
 public:
  TColorCL() = delete;

  // Background colour of a booking-plan state.
  static TColor ResCol(TDot Dot);
  // Text colour of a booking-plan state: black on the light backgrounds,
  // white on the others.
  static TColor ResColFG(TDot Dot);
  // The state's name ("dotDeparture", ...); "dotMarking/OOO" for both marking
  // states; "dotUnknown!?" for dotFree, dotOutForService and dotNotSalable.
  static String DotToString(TDot Dot);
  static TColor ReservationStatusToColor(TReservationStatus aStatus);
  // White when the resolved red + green + blue is below 384, else black.
  static TColor GetContrastingColor(TColor Color);
  // Each resolved channel c becomes c - MulDiv(c, Percent, 100). A channel
  // outside 0 to 255 (Percent above 100) raises ERangeError.
  static TColor Darker(TColor Color, std::uint8_t Percent);
  // Each resolved channel c becomes c + MulDiv(255 - c, Percent, 100); a
  // channel above 255 raises ERangeError.
  static TColor Lighter(TColor Color, std::uint8_t Percent);
  // Red, green and blue of the value itself (a system colour is not
  // resolved) as two upper-case hexadecimal digits each: "FF0000".
  static String TColorToHex(TColor Color);
  // Exactly six characters, each a digit or one of the upper-case letters A-F.
  static bool HexToTColorConvertable(const String& sColor);
  // Red from characters 1-2, green from 3-4, blue from 5-6, each read as a
  // hexadecimal number; a group that is not one raises EConvertError.
  static TColor HexToTColor(const String& sColor);
  // Where the bitmap's top left goes to centre it in ARect (integer division
  // towards zero), each coordinate raised to 0 when negative. 32-bit overflow
  // raises EIntOverflow.
  static TPoint CenterBitmap(const TBitmap& ABitmap, const TRect& ARect);
  // Paints the form's caption bar in AColor, up to the room the caption
  // buttons need at the right, and writes the form's caption on it in the
  // contrasting colour, on a device context of the whole window that is
  // released and detached from the form's canvas also when painting fails.
  static void DrawCaptionColor(TCustomForm& AForm, TColor AColor);
};

// The integer multiply-divide of the operating system: a * b / c in 64 bits,
// rounded to the nearest integer, halves away from zero; -1 when c is 0 or the
// result does not fit 32 bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

namespace ColorCL {
// Reads the sizing-frame width and height and the caption height of the
// display, kept until the next start-up. The unit has no shut-down work.
void StartUp();
int FrameX();
int FrameY();
int CaptionHeight();
}  // namespace ColorCL

}  // namespace mirvano
