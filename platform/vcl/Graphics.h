// Colours, geometry, fonts, bitmaps and a canvas without a screen.
//
// A colour is a 32-bit value whose low three bytes are red, green and blue
// (red lowest), or a system colour: the high byte set and the low byte the
// index of the system's colour (COLOR_WINDOW, ...). ColorToRGB resolves a
// system colour through the system's current colours: on Windows the real
// ones, elsewhere a fixed table of the standard colour scheme.
//
// The canvas draws nowhere: it keeps its brush, pen and font and records every
// drawing operation, with the colours in effect, for the code and tests that
// look at what was drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

// windows.h maps this name to its narrow or wide form by a macro, which would
// rename the member in files that include both.
#ifdef TextOut
#undef TextOut
#endif

namespace mirvano {

using TColor = std::int32_t;

// Composes a colour of red, green and blue (each 0 to 255).
constexpr TColor MakeColor(int red, int green, int blue) {
  return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(TColor color) { return color & 0xFF; }
constexpr int GreenOf(TColor color) { return (color >> 8) & 0xFF; }
constexpr int BlueOf(TColor color) { return (color >> 16) & 0xFF; }

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: the high byte set, the low byte the system's colour index.
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor SystemColorOf(int index) { return clSystemColor | index; }
inline constexpr TColor clScrollBar = SystemColorOf(0);
inline constexpr TColor clBackground = SystemColorOf(1);
inline constexpr TColor clActiveCaption = SystemColorOf(2);
inline constexpr TColor clInactiveCaption = SystemColorOf(3);
inline constexpr TColor clMenu = SystemColorOf(4);
inline constexpr TColor clWindow = SystemColorOf(5);
inline constexpr TColor clWindowFrame = SystemColorOf(6);
inline constexpr TColor clMenuText = SystemColorOf(7);
inline constexpr TColor clWindowText = SystemColorOf(8);
inline constexpr TColor clCaptionText = SystemColorOf(9);
inline constexpr TColor clActiveBorder = SystemColorOf(10);
inline constexpr TColor clInactiveBorder = SystemColorOf(11);
inline constexpr TColor clAppWorkSpace = SystemColorOf(12);
inline constexpr TColor clHighlight = SystemColorOf(13);
inline constexpr TColor clHighlightText = SystemColorOf(14);
inline constexpr TColor clBtnFace = SystemColorOf(15);
inline constexpr TColor clBtnShadow = SystemColorOf(16);
inline constexpr TColor clGrayText = SystemColorOf(17);
inline constexpr TColor clBtnText = SystemColorOf(18);
inline constexpr TColor clInactiveCaptionText = SystemColorOf(19);
inline constexpr TColor clBtnHighlight = SystemColorOf(20);
inline constexpr TColor cl3DDkShadow = SystemColorOf(21);
inline constexpr TColor cl3DLight = SystemColorOf(22);
inline constexpr TColor clInfoText = SystemColorOf(23);
inline constexpr TColor clInfoBk = SystemColorOf(24);
inline constexpr TColor clHotLight = SystemColorOf(26);
inline constexpr TColor clGradientActiveCaption = SystemColorOf(27);
inline constexpr TColor clGradientInactiveCaption = SystemColorOf(28);
inline constexpr TColor clMenuHighlight = SystemColorOf(29);
inline constexpr TColor clMenuBar = SystemColorOf(30);

// The red-green-blue value of the system's colour `index`; 0 for an index the
// system does not know.
TColor SystemColor(int index);
// A system colour resolved to its red-green-blue value; any other value
// (clNone and clDefault included) unchanged.
TColor ColorToRGB(TColor color);

// The display's metrics that the controls use.
enum TSystemMetric {
  smSizeFrameX,     // width of a window's sizing frame
  smSizeFrameY,     // height of a window's sizing frame
  smCaptionHeight,  // height of a caption bar
  smScreenWidth,
  smScreenHeight
};
// On Windows the system's current value; elsewhere, without a display, the
// values of a standard screen at 96 dots per inch: frames 4, caption 23,
// screen 1920 x 1080.
int SystemMetric(TSystemMetric metric);
// Tests may replace the source of the metrics; null restores the system's.
using TSystemMetricSource = int (*)(TSystemMetric metric);
TSystemMetricSource SetSystemMetricSource(TSystemMetricSource source);

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t Width() const { return Right - Left; }
  std::int32_t Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

constexpr TPoint Point(std::int32_t x, std::int32_t y) { return TPoint{x, y}; }
constexpr TRect Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return TRect{left, top, right, bottom};
}

class TFont : public TObject {
 public:
  MIRVANO_CLASS_NAME(TFont)
  const String& Name() const { return name_; }
  void SetName(const String& name);
  int Size() const { return size_; }
  void SetSize(int size);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // Copies name, size and colour (the handler stays).
  void Assign(const TFont& other);
  bool SameAs(const TFont& other) const;
  // Called after every change.
  std::function<void()> OnChange;

 private:
  void Changed();
  String name_ = "Tahoma";
  int size_ = 8;
  TColor color_ = clWindowText;
};

struct TBrush {
  TColor Color = clWhite;
};

struct TPen {
  TColor Color = clBlack;
};

// A bitmap resource compiled into the module: its pixels row by row.
struct TBitmapResource {
  const char* Name;
  int Width;
  int Height;
  std::vector<TColor> Pixels;
};

class TBitmap : public TObject {
 public:
  MIRVANO_CLASS_NAME(TBitmap)
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A blank bitmap of that size (clWhite pixels).
  void SetSize(int width, int height);
  TColor Pixel(int x, int y) const;
  void LoadFromResource(const TBitmapResource& resource);
  // The name of the resource last loaded; empty for a bitmap made in code.
  const String& ResourceName() const { return resourceName_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> pixels_;
  String resourceName_;
};

// A handle of a device context; 0 is none.
using TCanvasHandle = std::uintptr_t;

enum TCanvasOperationKind { coFillRect, coTextOut, coDraw };

// One drawing operation with the state of the canvas when it was drawn.
struct TCanvasOperation {
  TCanvasOperationKind Kind = coFillRect;
  TCanvasHandle Handle = 0;
  TRect Area;           // coFillRect
  TPoint At;            // coTextOut, coDraw
  String Text;          // coTextOut
  String BitmapName;    // coDraw: the bitmap's resource name
  TColor BrushColor = clWhite;
  TColor FontColor = clBlack;
  int FontSize = 0;
};

class TCanvas : public TObject {
 public:
  MIRVANO_CLASS_NAME(TCanvas)
  TBrush& Brush() { return brush_; }
  TPen& Pen() { return pen_; }
  TFont& Font() { return font_; }
  // The device context the canvas draws on; 0 when none is attached.
  TCanvasHandle Handle() const { return handle_; }
  void SetHandle(TCanvasHandle handle) { handle_ = handle; }

  void FillRect(const TRect& area);
  void TextOut(std::int32_t x, std::int32_t y, const String& text);
  void Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap);

  // Everything drawn so far, first first.
  const std::vector<TCanvasOperation>& Operations() const { return operations_; }
  void ClearOperations() { operations_.clear(); }

  // Called before and after each drawing operation; a failure in OnChanging
  // leaves the operation undrawn.
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

 private:
  TCanvasOperation Begin(TCanvasOperationKind kind);
  void Record(TCanvasOperation operation);
  TBrush brush_;
  TPen pen_;
  TFont font_;
  TCanvasHandle handle_ = 0;
  std::vector<TCanvasOperation> operations_;
};

}  // namespace mirvano
