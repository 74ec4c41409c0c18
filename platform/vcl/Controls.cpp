/*
 * Gives headless controls their behaviour: a tree of controls kept in each windowed parent's child
 * list, coordinates mapped by walking up the parents, and a process-wide focus, active form and
 * mouse position held in file-scope variables. SetFocus and KillFocus move the focus before the
 * previous control gets its exit. Activate deactivates the old form before taking over.
 * Destructors clear these globals and detach children, so neither the globals nor a parent's list
 * keeps a destroyed control. Window handles are only flags, created top-down on first need. Device
 * contexts are numbers from a shared counter, listed per form.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>

namespace mirvano {

namespace {
// The focus, the active form and the mouse pointer of the process; the
// controls run on one thread, as the platform's do.
TWinControl* gFocused = nullptr;
TCustomForm* gActiveForm = nullptr;
TPoint gMouse;
// GetWindowDC pre-increments this, so the first context is 1 and 0 stays free for "none".
TWindowDC gLastDC = 0;
}  // namespace

// --- TControl ------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // The font is a member, so this handler cannot outlive the control it calls.
  font_.OnChange = [this] { FontChanged(); };
}

// A parent destroyed earlier has already nulled parent_, which makes this call a no-op.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_ == nullptr) return;
  parent_->controls_.push_back(this);
  if (parent_->HandleAllocated()) {
    if (auto* windowed = dynamic_cast<TWinControl*>(this)) windowed->HandleNeeded();
  }
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  // Checked before the fields are overwritten: a pure move fires no Resize, and Resize runs only
  // after all four fields hold the new bounds.
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (resized) Resize();
}

TPoint TControl::ClientToScreen(const TPoint& point) const {
  // Example: a child at (10,20) in a form at (100,50) maps client point (5,5) to (15,25), then to
  // (115,75).
  const TPoint inParent = Point(left_ + point.X, top_ + point.Y);
  return parent_ != nullptr ? parent_->ClientToScreen(inParent) : inParent;
}

TPoint TControl::ScreenToClient(const TPoint& point) const {
  const TPoint origin = ClientToScreen(Point(0, 0));
  return Point(point.X - origin.X, point.Y - origin.Y);
}

void TControl::SetVisible(bool visible) { visible_ = visible; }

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  // Any explicit colour stops the control from following its parent's colour.
  ParentColor = false;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// --- TWinControl ---------------------------------------------------------------

TWinControl::~TWinControl() {
  if (gFocused == this) gFocused = nullptr;
  // Children are detached, not freed; once parent_ is null, their own destructors return early
  // from SetParent and never touch this vector.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
}

void TWinControl::HandleNeeded() {
  if (handleAllocated_) return;
  // The flag is set before CreateWnd and before the children are visited, so a reentrant call
  // returns at once.
  handleAllocated_ = true;
  CreateWnd();
  // Iterates over a copy, so a CreateWnd that re-parents children cannot invalidate the loop.
  for (TControl* child : std::vector<TControl*>(controls_)) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->HandleNeeded();
  }
}

TWinControl* TWinControl::FocusedControl() { return gFocused; }

void TWinControl::SetFocus() {
  if (gFocused == this) return;
  TWinControl* previous = gFocused;
  // The focus moves before DoExit, so an OnExit handler already sees the new control as focused.
  gFocused = this;
  if (previous != nullptr) previous->DoExit();
  DoEnter();
}

void TWinControl::KillFocus() {
  TWinControl* previous = gFocused;
  gFocused = nullptr;
  if (previous != nullptr) previous->DoExit();
}

// A change an OnKeyDown handler makes to Key reaches only this by-value copy, never the caller.
void TWinControl::KeyDown(std::uint16_t key, TShiftState shift) { DoKeyDown(key, shift); }

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::DoKeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

// --- TCustomPanel --------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

// --- TCustomForm ---------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  SetColor(clBtnFace);
}

TCustomForm::~TCustomForm() {
  if (gActiveForm == this) gActiveForm = nullptr;
}

void TCustomForm::Show() {
  SetVisible(true);
  // The window, and those of its windowed children, exist before the form is activated.
  HandleNeeded();
  Activate();
}

void TCustomForm::Close() {
  if (Active()) Deactivate();
  SetVisible(false);
}

void TCustomForm::Activate() {
  if (gActiveForm == this) return;
  // The old form's Deactivate still finds itself active, so it clears the global and fires its
  // OnDeactivate before this form takes over.
  if (gActiveForm != nullptr) gActiveForm->Deactivate();
  gActiveForm = this;
  captionActive_ = true;
}

void TCustomForm::Deactivate() {
  // On an inactive form this still fires OnDeactivate, but leaves another form's activation alone.
  if (gActiveForm == this) gActiveForm = nullptr;
  captionActive_ = false;
  if (OnDeactivate) OnDeactivate(this);
}

TCustomForm* TCustomForm::ActiveForm() { return gActiveForm; }

TWindowDC TCustomForm::GetWindowDC() {
  HandleNeeded();
  // The counter is shared, so numbers stay unique across all forms.
  dcs_.push_back(++gLastDC);
  return dcs_.back();
}

void TCustomForm::ReleaseDC(TWindowDC dc) {
  const auto it = std::find(dcs_.begin(), dcs_.end(), dc);
  // An unknown or already released context is ignored; only one entry is removed per call.
  if (it != dcs_.end()) dcs_.erase(it);
}

TCustomForm* GetParentForm(TControl* control) {
  while (control != nullptr) {
    if (auto* form = dynamic_cast<TCustomForm*>(control)) return form;
    control = control->Parent();
  }
  return nullptr;
}

TPoint MouseCursorPos() { return gMouse; }

void SetMouseCursorPos(const TPoint& position) { gMouse = position; }

}  // namespace mirvano
