/*
 * Implements a panel that pairs a read-only edit with a drop-down check list, and keeps a
 * comma-separated ticked text (FStrResult) alongside the list's ticks. Ticks arrive through
 * SetChecked, through list clicks (ClickCheck), through the menu's tick-all and untick-all, or
 * through a rebuild. Each path edits FStrResult through AddText or RemoveText; RefreshEdit then
 * shows it (or EmptyValue, or the item-ordered DisplayText), and FireChange raises OnChange.
 * FItems is the master item list: any change to it copies into the list box and clears all ticks.
 * The button opens the borderless FPrivForm below or above the control, losing activation closes
 * it, and the button's Tag keeps the closing press from reopening it.
 */
#include "foundation/CheckCombo.h"

#include "platform/rtl/Text.h"
#include "platform/vcl/Dialogs.h"

namespace mirvano {

namespace {

// The unit's resource texts.
const char* const kSelectAll = "Select &all";
const char* const kDeselectAll = "&Deselect all";
const char* const kNone = "<none>";
const char* const kNoRoom = "There is no room for Selected";

// The longest ticked text is one character shorter than this.
constexpr int kTickedTextLimit = 65535;

// The button's glyph: a small arrow pointing down.
TBitmapResource ButtonGlyph() {
  // One pixel per character, row after row, giving a 7 by 4 bitmap: '#' is black and every other
  // character is button face.
  static const char* const rows[] = {"#######", ".#####.", "..###..", "...#..."};
  TBitmapResource resource{"BTNCHECKPOPUP", 7, 4, {}};
  for (const char* row : rows)
    for (const char* p = row; *p != '\0'; ++p) resource.Pixels.push_back(*p == '#' ? clBlack : clBtnFace);
  return resource;
}

// Whether `text` is one of the comma-separated entries of `list` (exact).
bool HasEntry(const String& list, const String& text) {
  // Wrapping both sides in commas matches whole entries only; "al" is not found in "alpha,beta"
  // because ",al," does not occur in ",alpha,beta,".
  return Pos("," + text + ",", "," + list + ",") > 0;
}

String Quoted(const String& text, const char* quote) {
  // Each comma becomes quote-comma-quote and the whole is wrapped, so "gamma,alpha" with ' gives
  // 'gamma','alpha'; a comma inside an item text is split the same way.
  return quote + StringReplace(text, ",", String(quote) + "," + quote, rfReplaceAll) + quote;
}

}  // namespace

TCheckedComboBox::TCheckedComboBox(TComponent* AOwner)
    : TCustomPanel(AOwner), FCapSelAll(kSelectAll), FCapDeselAll(kDeselectAll), FEmptyValue(kNone) {
  BevelOuter = bvLowered;
  SetCaption("");
  // SetBounds triggers Resize before FEdit and FButton exist, which is why Resize checks them for
  // null.
  SetBounds(Left(), Top(), 145, 21);

  FEdit = new TEdit(this);
  FEdit->SetParent(this);
  FEdit->SetColor(clWhite);
  FEdit->ParentColor = false;
  FEdit->ReadOnly = true;
  FEdit->SetText(FEmptyValue);
  // The edit turns white while focused and forwards the panel's own OnEnter/OnExit with the panel
  // as sender.
  FEdit->OnEnter = [this](TObject*) {
    FEdit->SetColor(clWhite);
    if (OnEnter) OnEnter(this);
  };
  FEdit->OnExit = [this](TObject*) {
    FEdit->SetColor(FNotFocusColor);
    if (OnExit) OnExit(this);
  };

  FButton = new TSpeedButton(this);
  FButton->SetParent(this);
  FButton->Glyph().LoadFromResource(ButtonGlyph());
  FButton->NumGlyphs = 1;
  FButton->Layout = blGlyphRight;
  FButton->SetBounds(FButton->Left(), 3, 15, 16);
  // Every button press goes to DropDown, which also handles the press that has just closed the
  // list.
  FButton->OnClick = [this](TObject*) { DropDown(); };

  FPrivForm = new TForm(this);
  FPrivForm->SetColor(clWindow);
  // Any loss of activation (a click elsewhere, Escape, the button) ends in CloseUp.
  FPrivForm->OnDeactivate = [this](TObject*) { CloseUp(); };

  FListBox = new TCheckListBox(this);
  FListBox->SetParent(FPrivForm);
  FListBox->Flat = true;
  FListBox->Align = alClient;
  FListBox->Columns = FColumns;
  FListBox->OnClickCheck = [this](TObject*) { ClickCheck(); };
  // Only Escape is handled; other keys are left to the list.
  FListBox->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
    if (key == vkEscape) FPrivForm->Close();
  };

  FPopup = new TPopupMenu(this);
  FSelectAll = new TMenuItem(this);
  FSelectAll->Caption = FCapSelAll;
  FSelectAll->OnClick = [this](TObject* sender) { SetCheckedAll(sender); };
  FPopup->Items().Insert(0, FSelectAll);
  FDeSelectAll = new TMenuItem(this);
  FDeSelectAll->Caption = FCapDeselAll;
  FDeSelectAll->OnClick = [this](TObject* sender) { SetUnCheckedAll(sender); };
  FPopup->Items().Insert(1, FDeSelectAll);
  FListBox->PopupMenu = FPopup;

  // Every change of FItems goes to ItemsChanged, which unticks all items and copies the list.
  FItems = std::make_unique<TControlItems>();
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCheckedComboBox::~TCheckedComboBox() {
  delete FEdit;
  delete FSelectAll;
  delete FDeSelectAll;
  delete FPopup;
  delete FButton;
  delete FListBox;
  FItems.reset();
  delete FPrivForm;
}

// --- the ticked text -----------------------------------------------------------

TCheckedComboBox::TAddResult TCheckedComboBox::AddText(const String& text) {
  // The +1 counts a separating comma even when the text is empty. Example: 40000 present plus
  // 25534 plus 1 is 65535, so it is refused; 25533 gives 65534 and is accepted.
  if (Length(text) + Length(FStrResult) + 1 >= kTickedTextLimit) {
    ShowMessage(kNoRoom);
    return arRefused;
  }
  if (FStrResult.empty()) {
    FStrResult = text;
    return arAdded;
  }
  // A duplicate item text is reported as present; callers then leave FStrResult unchanged.
  if (HasEntry(FStrResult, text)) return arPresent;
  FStrResult += "," + text;
  return arAdded;
}

bool TCheckedComboBox::RemoveText(const String& text) {
  // The position is 1-based in ",text," form; 1 means the first entry, anything greater points at
  // the comma before the entry.
  const int at = Pos("," + text + ",", "," + FStrResult + ",");
  if (at == 0) return false;
  // Example: removing "alpha" from "alpha,beta" copies from position 7, leaving "beta"; a single
  // entry leaves an empty text.
  if (at == 1)
    FStrResult = Copy(FStrResult, Length(text) + 2);  // the first entry and the comma after it
  else
    Delete(FStrResult, at - 1, Length(text) + 1);  // the entry and the comma before it
  return true;
}

void TCheckedComboBox::RebuildText() {
  FStrResult.clear();
  for (int i = 0; i < FListBox->Items().Count(); ++i) {
    // Clearing first and walking in item order puts the text in item order. A duplicate text
    // leaves its box ticked; only a refusal unticks it.
    if (FListBox->Checked(i) && AddText(FListBox->Items().Get(i)) == arRefused) FListBox->SetChecked(i, false);
  }
}

// In item order: each item whose text is still among the ticked entries
// takes that entry out. The entries are matched as the ticked text was
// built, at commas, so texts with blanks or quotes stay whole.
String TCheckedComboBox::DisplayText() const {
  String remaining = FStrResult;
  String result;
  // Stops early once every ticked entry has been matched. Example: "gamma,alpha" with items alpha,
  // beta, gamma gives "alpha,gamma".
  for (int i = 0; i < FItems->Count() && !remaining.empty(); ++i) {
    const String text = FItems->Get(i);
    const int at = Pos("," + text + ",", "," + remaining + ",");
    if (at == 0) continue;
    result += (result.empty() ? "" : ",") + text;
    if (at == 1)
      remaining = Copy(remaining, Length(text) + 2);
    else
      Delete(remaining, at - 1, Length(text) + 1);
  }
  return result;
}

void TCheckedComboBox::RefreshEdit() {
  // An empty ticked text always shows EmptyValue, whatever SortDisplay is.
  if (FStrResult.empty())
    FEdit->SetText(FEmptyValue);
  else if (SortDisplay)
    FEdit->SetText(DisplayText());
  else
    FEdit->SetText(FStrResult);
}

void TCheckedComboBox::FireChange() {
  if (OnChange) OnChange(this);
}

String TCheckedComboBox::GetText() const {
  if (FStrResult.empty()) return String();
  switch (QuoteStyle) {
    case qsSingle: return Quoted(FStrResult, "'");
    case qsDouble: return Quoted(FStrResult, "\"");
    // With no quoting, control leaves the switch and the raw ticked text is returned.
    case qsNone: break;
  }
  return FStrResult;
}

// --- ticks -----------------------------------------------------------------------

bool TCheckedComboBox::IsChecked(int Index) const { return FListBox->Checked(Index); }

bool TCheckedComboBox::GetChecked(int Index) const {
  // Only the upper bound is checked; at or beyond the count gives false instead of the list's
  // error.
  if (Index >= FListBox->Items().Count()) return false;
  return FListBox->Checked(Index);
}

void TCheckedComboBox::SetChecked(int Index, bool Checked) {
  if (Index >= FListBox->Items().Count()) return;
  const String text = FListBox->Items().Get(Index);
  bool changed = false;
  if (Checked && !FListBox->Checked(Index)) {
    // A refused or duplicate text leaves changed false, so the box stays unticked and OnChange
    // does not fire.
    changed = AddText(text) == arAdded;
  } else if (!Checked && FListBox->Checked(Index)) {
    changed = RemoveText(text);
  }
  if (!changed) return;
  FListBox->SetChecked(Index, Checked);
  RefreshEdit();
  FireChange();
}

int TCheckedComboBox::CheckedCount() const {
  int count = 0;
  for (int i = 0; i < FListBox->Items().Count(); ++i)
    if (FListBox->Checked(i)) ++count;
  return count;
}

void TCheckedComboBox::SetCheckedAll(TObject*) {
  // The ticks are set first so that RebuildText can read them; a refused text then unticks its
  // item again.
  for (int i = 0; i < FListBox->Items().Count(); ++i) FListBox->SetChecked(i, true);
  RebuildText();
  RefreshEdit();
  FEdit->Repaint();
  FireChange();
}

void TCheckedComboBox::SetUnCheckedAll(TObject*) {
  for (int i = 0; i < FListBox->Items().Count(); ++i) FListBox->SetChecked(i, false);
  // With every tick gone, the text can be emptied directly without a rebuild.
  FStrResult.clear();
  RefreshEdit();
  FireChange();
}

void TCheckedComboBox::UpdateHeaderText() {
  RebuildText();
  RefreshEdit();
  FEdit->Repaint();
  FireChange();
}

void TCheckedComboBox::Clear() {
  FStrResult.clear();
  RefreshEdit();
  // FItems->Clear() reaches ItemsChanged, which clears the list's items as well; OnChange is not
  // fired here.
  FItems->Clear();
  FListBox->Items().Clear();
}

// The user clicked an item's box; the list has already turned its tick over.
void TCheckedComboBox::ClickCheck() {
  const int index = FListBox->ItemIndex;
  if (index >= 0 && index < FListBox->Items().Count()) {
    // With DontAllowUncheck the untick is undone and the text stays as it was.
    if (DontAllowUncheck && !FListBox->Checked(index)) {
      FListBox->SetChecked(index, true);
    } else if (FListBox->Checked(index)) {
      // A text refused for want of room leaves no ticked box without it.
      if (AddText(FListBox->Items().Get(index)) == arRefused) FListBox->SetChecked(index, false);
    } else {
      RemoveText(FListBox->Items().Get(index));
    }
  }
  // Runs even when nothing changed (an undone untick or no valid index), so OnChange fires on
  // every click.
  RefreshEdit();
  FireChange();
}

void TCheckedComboBox::ItemsChanged() {
  // Clearing the list before the copy drops all ticks, so the emptied ticked text matches the
  // boxes.
  FListBox->Items().Clear();
  FStrResult.clear();
  RefreshEdit();
  FListBox->Items().Assign(*FItems);
}

// --- properties ----------------------------------------------------------------

void TCheckedComboBox::SetNotFocusColor(TColor value) {
  FNotFocusColor = value;
  FEdit->SetColor(value);
}

void TCheckedComboBox::SetSorted(bool value) {
  FSorted = value;
  FItems->SetSorted(value);
}

void TCheckedComboBox::SetColumns(int value) {
  FColumns = value;
  FListBox->Columns = value;
}

void TCheckedComboBox::SetDropDownLines(int value) {
  // Values outside 6 to 10 are ignored and the old value stays.
  if (value >= 6 && value <= 10) FDropDownLines = value;
}

void TCheckedComboBox::SetEmptyValue(const String& value) {
  FEmptyValue = value;
  // When the control is hidden, focused or being designed, the edit keeps its old text until the
  // next refresh.
  if (Visible() && !Focused() && (ComponentState() & csDesigning) == 0) {
    RefreshEdit();
    Invalidate();
  }
}

// --- drop-down -------------------------------------------------------------------

void TCheckedComboBox::DropDown() {
  // The press that closed the list does not open it again.
  if (FButton->Tag != 0) {
    // CloseUp set Tag because the mouse was on the button; this press only clears it.
    FButton->Tag = 0;
    return;
  }
  if (OnClick) OnClick(this);
  // Multi-column lists size to rows per column plus one: 30 items in 2 columns give 16, clamped
  // below to 10; 4 in 2 give 3, raised to 6.
  if (FColumns > 1) FDropDownLines = FListBox->Items().Count() / FColumns + 1;
  if (FDropDownLines < 6) FDropDownLines = 6;
  if (FDropDownLines > 10) FDropDownLines = 10;

  const TPoint bottomLeft = ClientToScreen(Point(0, Height()));
  const int width = DropWidthOverride > 0 ? DropWidthOverride : Width();
  int left = bottomLeft.X;
  // Right-aligns the drop-down; with the edit at 127, the button at 15 and the width at 200, left
  // is 15 + 127 + 15 - 200 + 2 = -41.
  if (DropLeft) left = bottomLeft.X + FEdit->Width() + FButton->Width() - width + 2;
  const int height = FListBox->ItemHeight * FDropDownLines + 2;
  int top = bottomLeft.Y;
  FPrivForm->BorderStyle = bsNone;
  // The caption setters only store their strings, so the menu items take them up here on each
  // opening.
  FSelectAll->Caption = FCapSelAll;
  FDeSelectAll->Caption = FCapDeselAll;
  FPrivForm->Font().Assign(Font());
  // If it would end within 20 pixels of the screen bottom, it opens above the control: 48 - 80 -
  // 21 = -53 for a 21-high control.
  if (top + height > SystemMetric(smScreenHeight) - 20) top = bottomLeft.Y - height - Height();
  FPrivForm->SetBounds(left, top, width, height);
  FListBox->SetBounds(0, 0, width, height);

  FPrivForm->Show();
  // The form the control sits on keeps its active caption.
  if (TCustomForm* form = GetParentForm(this)) form->NCActivate(true);
}

// The drop-down lost the activation.
void TCheckedComboBox::CloseUp() {
  const TPoint at = FButton->ScreenToClient(MouseCursorPos());
  // Strict bounds: a point on the button's left or top edge (0) or at its width or height counts
  // as off the button.
  const bool onButton = at.X > 0 && at.X < FButton->Width() && at.Y > 0 && at.Y < FButton->Height();
  FButton->Tag = onButton ? 1 : 0;
  FPrivForm->Close();
  // The sender is the drop-down form, not the panel.
  if (OnCloseUp) OnCloseUp(FPrivForm);
}

// --- layout and state ----------------------------------------------------------

void TCheckedComboBox::Layout() {
  // The edit leaves 3 pixels for the border and the button sits 2 from the right: at width 145 the
  // edit is 127 wide and the button is at 128.
  FEdit->SetBounds(0, 0, Width() - FButton->Width() - 3, Height());
  FButton->SetLeft(Width() - FButton->Width() - 2);
}

void TCheckedComboBox::CreateWnd() {
  TCustomPanel::CreateWnd();
  // Layout runs once the window exists, so the parts reach their final bounds.
  Layout();
}

void TCheckedComboBox::Resize() {
  TCustomPanel::Resize();
  // The parts do not exist yet while the constructor sets the size.
  if (FEdit != nullptr && FButton != nullptr) Layout();
}

void TCheckedComboBox::FontChanged() {
  TCustomPanel::FontChanged();
  Layout();
  Invalidate();
}

void TCheckedComboBox::EnabledChanged() {
  TCustomPanel::EnabledChanged();
  // The edit and the button follow the panel's enabled state.
  FButton->SetEnabled(Enabled());
  FEdit->SetEnabled(Enabled());
}

}  // namespace mirvano
