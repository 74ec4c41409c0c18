// Controls without a screen: the state that code around them relies on.
//
// A control keeps its bounds, parent, colour, font, caption, enabled and
// visible state and counts its repaints; a windowed control keeps its
// children and the keyboard focus; a form keeps its activation and its
// canvas. Nothing appears on a screen and nothing waits for the user: tests
// and callers drive the controls by their events (Click, SetFocus, KeyDown,
// Deactivate, ...), and the mouse pointer is a position they set.
//
// Screen coordinates: a control without a parent (a form) has its Left and Top
// on the screen; a child's position is relative to its parent's client area,
// which starts at the parent's top left corner.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/components/Components.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Graphics.h"

namespace mirvano {

class TWinControl;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The edges of its parent a control keeps its distance to.
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

enum TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

// Virtual key codes.
inline constexpr std::uint16_t vkReturn = 0x0D;
inline constexpr std::uint16_t vkEscape = 0x1B;

using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  // Leaves its parent.
  ~TControl() override;
  MIRVANO_CLASS_NAME(TControl)

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  void SetLeft(std::int32_t left) { SetBounds(left, top_, width_, height_); }
  void SetTop(std::int32_t top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(std::int32_t width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(std::int32_t height) { SetBounds(left_, top_, width_, height); }
  // A change of width or height calls Resize.
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
  TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  TPoint ClientToScreen(const TPoint& point) const;
  TPoint ScreenToClient(const TPoint& point) const;
  TAlign Align = alNone;
  TAnchors Anchors = akLeft | akTop;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  // A change calls EnabledChanged.
  void SetEnabled(bool enabled);

  TColor Color() const { return color_; }
  // Also clears ParentColor.
  void SetColor(TColor color);
  bool ParentColor = false;
  // A change of the font calls FontChanged.
  TFont& Font() { return font_; }
  bool ParentFont = true;
  const String& Caption() const { return caption_; }
  void SetCaption(const String& caption) { caption_ = caption; }
  String Hint;
  bool ShowHint = false;
  bool ParentShowHint = true;
  int Cursor = 0;

  // The control's pop-up menu (not owned).
  TPopupMenu* PopupMenu = nullptr;
  TNotifyEvent OnClick;
  TNotifyEvent OnResize;

  // The control is clicked: fires OnClick.
  virtual void Click();
  // Marks the control for painting; Repaint paints it at once. Headless
  // controls only count the requests.
  void Invalidate() { ++invalidations_; }
  void Repaint() { ++repaints_; }
  int InvalidateCount() const { return invalidations_; }
  int RepaintCount() const { return repaints_; }

 protected:
  // After a change of width or height: fires OnResize.
  virtual void Resize();
  virtual void EnabledChanged() {}
  virtual void FontChanged() {}

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clWindow;
  TFont font_;
  String caption_;
  int invalidations_ = 0;
  int repaints_ = 0;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner) : TControl(owner) {}
  // Gives up the focus and frees nothing of its children (their owners do).
  ~TWinControl() override;
  MIRVANO_CLASS_NAME(TWinControl)

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }

  // The window is created once, on the first call (CreateWnd), with the
  // windows of the windowed children; a child that joins a parent whose
  // window exists gets its own at once.
  bool HandleAllocated() const { return handleAllocated_; }
  void HandleNeeded();

  // The control that has the keyboard focus, or null.
  static TWinControl* FocusedControl();
  bool Focused() const { return FocusedControl() == this; }
  // Takes the focus: the control that had it gets its exit (DoExit), then
  // this one its enter (DoEnter).
  void SetFocus();
  // Drops the focus from whatever control has it (the application loses
  // the focus); that control gets its exit.
  static void KillFocus();

  // A key is pressed while the control has the focus: fires OnKeyDown.
  void KeyDown(std::uint16_t key, TShiftState shift);

  int TabOrder = -1;
  bool TabStop = false;
  bool Ctl3D = true;
  bool ParentCtl3D = true;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;

 protected:
  virtual void CreateWnd() {}
  virtual void DoEnter();
  virtual void DoExit();
  virtual void DoKeyDown(std::uint16_t& key, TShiftState shift);

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  bool handleAllocated_ = false;
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TWinControl {
 public:
  explicit TCustomPanel(TComponent* owner);
  MIRVANO_CLASS_NAME(TCustomPanel)
  TBevelCut BevelOuter = bvRaised;
};

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// A device context of a form's whole window (caption and frame included).
using TWindowDC = TCanvasHandle;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  MIRVANO_CLASS_NAME(TCustomForm)

  TFormBorderStyle BorderStyle = bsSizeable;
  TCanvas& Canvas() { return canvas_; }

  // Makes the form visible (creating its window) and activates it.
  void Show();
  // Hides the form; an active form is deactivated first.
  void Close();
  // The form becomes the active one; the form that was active is
  // deactivated first.
  void Activate();
  // The form loses the activation: fires OnDeactivate.
  void Deactivate();
  // The active form, or null.
  static TCustomForm* ActiveForm();
  bool Active() const { return ActiveForm() == this; }
  // Whether the caption bar is drawn as active: set with the activation and
  // by NCActivate, which asks the form to draw it active or inactive.
  bool CaptionActive() const { return captionActive_; }
  void NCActivate(bool active) { captionActive_ = active; }

  // A device context of the whole window; each one is released by ReleaseDC.
  TWindowDC GetWindowDC();
  void ReleaseDC(TWindowDC dc);
  // How many device contexts are out.
  int WindowDCsInUse() const { return static_cast<int>(dcs_.size()); }

  TNotifyEvent OnDeactivate;

 private:
  TCanvas canvas_;
  bool captionActive_ = false;
  std::vector<TWindowDC> dcs_;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
  MIRVANO_CLASS_NAME(TForm)
};

// The form a control sits on (its own, for a form), or null.
TCustomForm* GetParentForm(TControl* control);

// The mouse pointer, in screen coordinates.
TPoint MouseCursorPos();
void SetMouseCursorPos(const TPoint& position);

}  // namespace mirvano
