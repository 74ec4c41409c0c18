/*
 * Supplies system colours and metrics from the Windows API on Windows and from fixed values
 * elsewhere, with a metric source that tests can swap atomically. Each real change to a font fires
 * its one OnChange hook. A bitmap keeps its pixels in one flat row-major vector. The canvas draws
 * nothing. Each drawing call becomes a recorded operation that carries the handle, brush colour,
 * font colour and font size in effect, and it is bracketed by OnChanging and OnChange.
 */
#include "platform/vcl/Graphics.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
// windows.h maps this name to its narrow or wide form by a macro.
#undef TextOut
#endif

namespace mirvano {

namespace {

#ifdef _WIN32
TColor SystemsColor(int index) { return static_cast<TColor>(::GetSysColor(index)); }

int SystemsMetric(TSystemMetric metric) {
  switch (metric) {
    case smSizeFrameX: return ::GetSystemMetrics(SM_CXSIZEFRAME);
    case smSizeFrameY: return ::GetSystemMetrics(SM_CYSIZEFRAME);
    case smCaptionHeight: return ::GetSystemMetrics(SM_CYCAPTION);
    case smScreenWidth: return ::GetSystemMetrics(SM_CXSCREEN);
    case smScreenHeight: return ::GetSystemMetrics(SM_CYSCREEN);
  }
  // Reached only for a value outside the enumeration.
  return 0;
}
#else
// The standard colour scheme, by system colour index (25 is unused).
constexpr TColor kStandardScheme[] = {
    MakeColor(200, 200, 200), MakeColor(0, 0, 0),       MakeColor(153, 180, 209), MakeColor(191, 205, 219),
    MakeColor(240, 240, 240), MakeColor(255, 255, 255), MakeColor(100, 100, 100), MakeColor(0, 0, 0),
    MakeColor(0, 0, 0),       MakeColor(0, 0, 0),       MakeColor(180, 180, 180), MakeColor(244, 247, 252),
    MakeColor(171, 171, 171), MakeColor(0, 120, 215),   MakeColor(255, 255, 255), MakeColor(240, 240, 240),
    MakeColor(160, 160, 160), MakeColor(109, 109, 109), MakeColor(0, 0, 0),       MakeColor(0, 0, 0),
    MakeColor(255, 255, 255), MakeColor(105, 105, 105), MakeColor(227, 227, 227), MakeColor(0, 0, 0),
    MakeColor(255, 255, 225), MakeColor(0, 0, 0),       MakeColor(0, 102, 204),   MakeColor(185, 209, 234),
    MakeColor(215, 228, 242), MakeColor(0, 120, 215),   MakeColor(240, 240, 240)};

TColor SystemsColor(int index) {
  constexpr int count = static_cast<int>(sizeof kStandardScheme / sizeof kStandardScheme[0]);
  // An index that is negative or past the table's end gives 0, which is black.
  return index >= 0 && index < count ? kStandardScheme[index] : 0;
}

int SystemsMetric(TSystemMetric metric) {
  switch (metric) {
    case smSizeFrameX:
    case smSizeFrameY: return 4;
    case smCaptionHeight: return 23;
    case smScreenWidth: return 1920;
    case smScreenHeight: return 1080;
  }
  return 0;
}
#endif

// Null selects the built-in source; being atomic, it can be swapped while another thread reads it.
std::atomic<TSystemMetricSource> gMetricSource{nullptr};

}  // namespace

TColor SystemColor(int index) { return SystemsColor(index); }

// Any value with the sign bit set is treated as a system colour, and its low byte picks the index.
// Example: clBtnFace is 0xFF00000F, which is negative, so it gives SystemColor(15); clNone and
// clDefault are positive and pass through.
TColor ColorToRGB(TColor color) { return color < 0 ? SystemColor(color & 0xFF) : color; }

int SystemMetric(TSystemMetric metric) {
  // Loaded once, so the null check and the call use the same pointer.
  const TSystemMetricSource source = gMetricSource.load();
  return source != nullptr ? source(metric) : SystemsMetric(metric);
}

TSystemMetricSource SetSystemMetricSource(TSystemMetricSource source) { return gMetricSource.exchange(source); }

// --- TFont ---------------------------------------------------------------------

void TFont::Changed() {
  if (OnChange) OnChange();
}

void TFont::SetName(const String& name) {
  // Setting an unchanged value fires nothing; the size and colour setters follow the same rule.
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetSize(int size) {
  if (size == size_) return;
  size_ = size;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::Assign(const TFont& other) {
  // An equal font fires nothing; otherwise all three fields are copied before a single Changed, so
  // the handler sees one event with the complete new state.
  if (SameAs(other)) return;
  name_ = other.name_;
  size_ = other.size_;
  color_ = other.color_;
  Changed();
}

bool TFont::SameAs(const TFont& other) const {
  return name_ == other.name_ && size_ == other.size_ && color_ == other.color_;
}

// --- TBitmap -------------------------------------------------------------------

void TBitmap::SetSize(int width, int height) {
  // A size of zero or below clamps to 0, giving an empty bitmap.
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  // Multiplied in size_t so that large sizes do not overflow int. All pixels reset to clWhite, and
  // the name is cleared because the bitmap is now made in code.
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), clWhite);
  resourceName_.clear();
}

TColor TBitmap::Pixel(int x, int y) const {
  // Out-of-range coordinates give clNone. Pixels are row-major, so (2,1) in a bitmap of width 4 is
  // index 6.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void TBitmap::LoadFromResource(const TBitmapResource& resource) {
  SetSize(resource.Width, resource.Height);
  // Copies only as many pixels as both hold: missing resource pixels stay clWhite and extra ones
  // are dropped. The name is set after SetSize has cleared it.
  for (size_t i = 0; i < pixels_.size() && i < resource.Pixels.size(); ++i) pixels_[i] = resource.Pixels[i];
  resourceName_ = resource.Name;
}

// --- TCanvas -------------------------------------------------------------------

TCanvasOperation TCanvas::Begin(TCanvasOperationKind kind) {
  if (OnChanging) OnChanging(this);
  // The state is captured after OnChanging, so a handler that changes the brush or font affects
  // this operation; the pen colour is not recorded.
  TCanvasOperation operation;
  operation.Kind = kind;
  operation.Handle = handle_;
  operation.BrushColor = brush_.Color;
  operation.FontColor = font_.Color();
  operation.FontSize = font_.Size();
  return operation;
}

void TCanvas::Record(TCanvasOperation operation) {
  // Appended before OnChange, so the handler finds the new operation last in Operations().
  operations_.push_back(std::move(operation));
  if (OnChange) OnChange(this);
}

void TCanvas::FillRect(const TRect& area) {
  TCanvasOperation operation = Begin(coFillRect);
  operation.Area = area;
  Record(std::move(operation));
}

void TCanvas::TextOut(std::int32_t x, std::int32_t y, const String& text) {
  TCanvasOperation operation = Begin(coTextOut);
  operation.At = Point(x, y);
  operation.Text = text;
  Record(std::move(operation));
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap) {
  TCanvasOperation operation = Begin(coDraw);
  operation.At = Point(x, y);
  // A bitmap made in code records an empty name.
  operation.BitmapName = bitmap.ResourceName();
  Record(std::move(operation));
}

}  // namespace mirvano
