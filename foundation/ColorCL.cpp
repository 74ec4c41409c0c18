/*
 * Looks up fixed colours and names for booking-plan and reservation states by indexing constant
 * tables. It derives text colours and lighter or darker shades from a colour's resolved red, green
 * and blue, and converts colours to and from six-digit hexadecimal text. The shade methods pass
 * each channel through MulDiv and then Channel, so a result outside a byte raises instead of
 * wrapping. CenterBitmap works in 64 bits and narrows each step through Checked. DrawCaptionColor
 * sizes the caption bar from the frame and caption sizes that StartUp caches in this file's
 * globals, so StartUp must run first or the bar is sized from zeros.
 */
#include "foundation/ColorCL.h"

#include <cstdlib>
#include <limits>

#include "platform/rtl/Text.h"

namespace mirvano {

namespace {

// The display's metrics, read at start-up.
int gFrameX = 0;
int gFrameY = 0;
int gCaptionHeight = 0;

constexpr TColor kOrange = MakeColor(255, 192, 64);
constexpr TColor kGreen = MakeColor(0, 128, 0);
constexpr TColor kGrey = MakeColor(132, 130, 132);
constexpr TColor kLightGreen = MakeColor(64, 255, 64);
constexpr TColor kYellow = MakeColor(255, 255, 0);
constexpr TColor kPurple = MakeColor(192, 0, 192);
constexpr TColor kRed = MakeColor(255, 0, 0);
constexpr TColor kNavy = MakeColor(0, 0, 128);
constexpr TColor kBlack = MakeColor(0, 0, 0);
constexpr TColor kWhite = MakeColor(255, 255, 255);

// Indexed by TDot, one entry per state in enum order; several states share a colour, and the test
// pins every entry.
constexpr TColor kDotColors[DotCount] = {
    kBlack,                    // dotFree
    kOrange,                   // dotDeparture
    kGreen,                    // dotTentative
    kGrey,                     // dotWaitinglist
    kLightGreen,               // dotProvisional
    kGrey,                     // dotDayroom
    kYellow,                   // dotConfirmed
    kPurple,                   // dotGuaranteed
    kRed,                      // dotInhouse
    MakeColor(25, 187, 255),   // dotOutOfOrder
    kNavy,                     // dotMarking
    MakeColor(128, 128, 128),  // dotLinkedHall
    kOrange,                   // dotOutOfHouse
    kNavy,                     // dotMarkingOOO
    kNavy,                     // dotOutForService
    MakeColor(185, 122, 87)};  // dotNotSalable

// Indexed by TReservationStatus; there are nine entries, so the status must lie in that range.
constexpr TColor kReservationStatusColors[9] = {
    kYellow,                 // rsConfirmed
    kLightGreen,             // rsProvisional
    kPurple,                 // rsGuaranteed
    kGrey,                   // rsWaitinglist
    kGreen,                  // rsTentative
    kRed,                    // rsInhouse
    kOrange,                 // rsOutOfHouse
    kBlack,                  // rsCancelled
    MakeColor(0, 0, 255)};  // rsNoShow

// One name per TDot position. The free state and the last two states share the placeholder name,
// and both marking states share one name.
const char* const kDotNames[DotCount] = {
    "dotUnknown!?",   "dotDeparture",  "dotTentative",   "dotWaitinglist", "dotProvisional", "dotDayroom",
    "dotConfirmed",   "dotGuaranteed", "dotInhouse",     "dotOutOfOrder",  "dotMarking/OOO", "dotLinkedHall",
    "dotOutOfHouse",  "dotMarking/OOO", "dotUnknown!?", "dotUnknown!?"};

// A computed channel as the platform's byte: outside 0 to 255 is a range error.
int Channel(int value) {
  if (value < 0 || value > 255) throw ERangeError("Range check error");
  return value;
}

// Narrows a 64-bit intermediate to 32 bits, raising EIntOverflow instead of truncating.
std::int32_t Checked(Int64 value) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    throw EIntOverflow("Integer overflow");
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const Int64 product = static_cast<Int64>(a) * b;
  // C++ division truncates towards zero, so the remainder carries the sign of the product, and the
  // next step rounds from it. Example: 255 * 50 / 100 gives 127 remainder 50; twice 50 reaches
  // 100, so the quotient moves one step away from zero to 128. Likewise -255 * 50 / 100 ends at
  // -128.
  Int64 quotient = product / c;
  const Int64 remainder = product % c;
  if (2 * std::llabs(remainder) >= std::llabs(static_cast<Int64>(c)))
    quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  if (quotient < std::numeric_limits<std::int32_t>::min() || quotient > std::numeric_limits<std::int32_t>::max())
    return -1;
  return static_cast<std::int32_t>(quotient);
}

// Dot must be below DotCount, because the table is indexed without a check.
TColor TColorCL::ResCol(TDot Dot) { return kDotColors[Dot]; }

TColor TColorCL::ResColFG(TDot Dot) {
  switch (Dot) {
    case dotFree:
    case dotDeparture:
    case dotProvisional:
    case dotConfirmed:
    case dotOutOfOrder:
    case dotOutOfHouse: return kBlack;
    default: return kWhite;
  }
}

String TColorCL::DotToString(TDot Dot) { return kDotNames[Dot]; }

// aStatus indexes the nine-entry table directly.
TColor TColorCL::ReservationStatusToColor(TReservationStatus aStatus) { return kReservationStatusColors[aStatus]; }

TColor TColorCL::GetContrastingColor(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  // The sum ranges from 0 to 765 and 384 is the split: 127 + 128 + 128 = 383 gives white, while
  // 128 on each channel gives black.
  return RedOf(rgb) + GreenOf(rgb) + BlueOf(rgb) < 384 ? kWhite : kBlack;
}

TColor TColorCL::Darker(TColor Color, std::uint8_t Percent) {
  const TColor rgb = ColorToRGB(Color);
  // Removes Percent per cent of the channel, rounded. A channel of 10 at 25 per cent loses
  // MulDiv(10, 25, 100) = 3 and becomes 7. Above 100 per cent, white becomes 255 - 258 = -3 and
  // Channel raises.
  auto darker = [Percent](int c) { return Channel(c - MulDiv(c, Percent, 100)); };
  return MakeColor(darker(RedOf(rgb)), darker(GreenOf(rgb)), darker(BlueOf(rgb)));
}

TColor TColorCL::Lighter(TColor Color, std::uint8_t Percent) {
  const TColor rgb = ColorToRGB(Color);
  // Moves the channel Percent per cent of the way towards 255: a channel of 10 at 25 per cent
  // gains MulDiv(245, 25, 100) = 61 and becomes 71.
  auto lighter = [Percent](int c) { return Channel(c + MulDiv(255 - c, Percent, 100)); };
  return MakeColor(lighter(RedOf(rgb)), lighter(GreenOf(rgb)), lighter(BlueOf(rgb)));
}

String TColorCL::TColorToHex(TColor Color) {
  return IntToHex(RedOf(Color), 2) + IntToHex(GreenOf(Color), 2) + IntToHex(BlueOf(Color), 2);
}

bool TColorCL::HexToTColorConvertable(const String& sColor) {
  if (Length(sColor) != 6) return false;
  // Reads each byte as unsigned, so characters above 127 compare as large values and fail the
  // test.
  for (unsigned char c : sColor) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

TColor TColorCL::HexToTColor(const String& sColor) {
  // Copy counts from 1, and the "$" prefix makes StrToInt read the group as hexadecimal.
  // Lower-case digits are accepted here, although HexToTColorConvertable rejects them.
  const int red = StrToInt("$" + Copy(sColor, 1, 2));
  const int green = StrToInt("$" + Copy(sColor, 3, 2));
  const int blue = StrToInt("$" + Copy(sColor, 5, 2));
  return MakeColor(red, green, blue);
}

TPoint TColorCL::CenterBitmap(const TBitmap& ABitmap, const TRect& ARect) {
  auto centre = [](std::int32_t low, std::int32_t high, std::int32_t size) {
    // Each step widens to 64 bits before Checked, so a span such as maximum minus minimum raises
    // instead of wrapping. Example: Left 10, Right 31 and width 11 give span 21, middle 20 and
    // start 15. An inverted 5 to 2 gives span -3, then -3 / 2 = -1, middle 4 and start 3.
    const std::int32_t span = Checked(static_cast<Int64>(high) - low);
    const std::int32_t middle = Checked(static_cast<Int64>(low) + span / 2);
    const std::int32_t at = Checked(static_cast<Int64>(middle) - size / 2);
    // Negative starts are clamped to 0, not to the rectangle's own edge.
    return at < 0 ? 0 : at;
  };
  return Point(centre(ARect.Left, ARect.Right, ABitmap.Width()), centre(ARect.Top, ARect.Bottom, ABitmap.Height()));
}

void TColorCL::DrawCaptionColor(TCustomForm& AForm, TColor AColor) {
  // With frame 8 by 6, caption 30 and a form 400 wide: width 394 and height 36, so the bar spans
  // (8, 6) to (362, 35).
  const int width = AForm.Width() - gFrameY;
  const int height = gFrameY + gCaptionHeight;
  TCanvas& canvas = AForm.Canvas();
  const TWindowDC dc = AForm.GetWindowDC();
  // Until the handle is set back to 0, the form's canvas draws on the whole-window context.
  canvas.SetHandle(dc);
  try {
    canvas.Font().SetColor(GetContrastingColor(AColor));
    canvas.Brush().Color = AColor;
    canvas.FillRect(Rect(gFrameX, gFrameY, width - height + gFrameX / 2, height - 1));
    canvas.TextOut(gFrameX + 4, gFrameY + 2, AForm.Caption());
  } catch (...) {
    // Releases and detaches before rethrowing, so a failed paint leaves no context held and no
    // stale handle on the canvas.
    AForm.ReleaseDC(dc);
    canvas.SetHandle(0);
    throw;
  }
  AForm.ReleaseDC(dc);
  canvas.SetHandle(0);
}

namespace ColorCL {

void StartUp() {
  // These values stay cached until the next StartUp. FrameX, FrameY and CaptionHeight return them,
  // and DrawCaptionColor sizes the bar from them.
  gFrameX = SystemMetric(smSizeFrameX);
  gFrameY = SystemMetric(smSizeFrameY);
  gCaptionHeight = SystemMetric(smCaptionHeight);
}

int FrameX() { return gFrameX; }
int FrameY() { return gFrameY; }
int CaptionHeight() { return gCaptionHeight; }

}  // namespace ColorCL

}  // namespace mirvano
