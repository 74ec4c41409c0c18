/*
 * Keeps the project codes for lookups and for an owner-drawn combo box. GetActiveProject builds
 * the select of every project code. A new client row gets its key from the identity series, period
 * 0, and the hotel's system date as both from and to date. Shared creates one instance with its
 * client open the first time it is called. That pointer is cleared by Initialization and freed by
 * Finalization. SetupProjectCombo stores each project's colour as the item text, and
 * ProjectComboBoxDrawItem parses that text back into the fill colour.
 */
#include "entities/ProjectCodesFX.h"

#include <memory>

#include "data/MirvanoFX.h"
#include "entities/HotelSetupTX.h"
#include "entities/IdentityFX.h"
#include "foundation/ColorCL.h"
#include "foundation/ComboBoxCL.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

namespace {
// Set only by Shared and deleted only by Finalization, so a pointer handed out by Shared stays
// valid until the unit shuts down.
TProjectCodesFX* gSharedProjectCodesInstance = nullptr;  // owned by the unit
}  // namespace

TProjectCodesFX::TProjectCodesFX(TComponent* AOwner, TXState* AState) : TBaseProjectCodesFX(AOwner, AState) {
  NameAfterClass();
}

void TProjectCodesFX::GetActiveProject(TDateTime /*aDate*/) {
  TStringListFX& select = SelectSQL();
  select.BeginUpdate();
  // If adding a line throws, the catch still ends the update before rethrowing, so the list is
  // never left locked in update mode.
  try {
    select.Clear();
    select.Add("/*TProjectCodesFX.GetActiveProject)*/");
    select.Add(" SELECT PK_ProjectCode");
    select.Add("   ,Name");
    select.Add("   ,Number");
    select.Add("   ,Color");
    // There is no WHERE clause, so every row of ProjectCodes is returned whatever date is passed.
    select.Add(" FROM ProjectCodes" + GetTableHintSQL());
  } catch (...) {
    select.EndUpdate();
    throw;
  }
  select.EndUpdate();
}

void TProjectCodesFX::ClientObserverUpdate(TvxObserver* Sender, int Msg, void* Data) {
  TBaseProjectCodesFX::ClientObserverUpdate(Sender, Msg, Data);
  // Only new-record messages get defaults; every other message gets just the inherited handling.
  if (Msg != ceNewRecord) return;
  Properties()->SetPK_ProjectCode(TIdentityFX::GetNextAutoCreate(idtProjectCode, -1, nullptr));
  Properties()->SetPeriod(0);
  // The system date is read once, so the from date and the to date of one new row always agree.
  const TDateTime systemDate = THotelSetupTX::SystemDateGet();
  Properties()->SetFromDate(systemDate);
  Properties()->SetToDate(systemDate);
}

TProjectCodesFX* TProjectCodesFX::Shared() {
  if (gSharedProjectCodesInstance == nullptr) {
    // If Open throws, the unique_ptr frees the instance and the global stays null, so the next
    // call tries again.
    auto instance = std::make_unique<TProjectCodesFX>(nullptr);
    instance->Client()->Open();
    gSharedProjectCodesInstance = instance.release();
  }
  return gSharedProjectCodesInstance;
}

void TProjectCodesFX::SetupProjectCombo(TComboBox& aCombobox) {
  TComboBoxCL::ClearComboBox(aCombobox);
  // A stack query that only feeds the combo box; the project objects outlive it because the combo
  // box owns them.
  TProjectCodesFX query(nullptr);
  query.GetActiveProject(Now());
  TBasicClient* client = query.Client();
  client->Open();
  // Index 0 carries no object, which is why the drawing code falls back to this text.
  aCombobox.Items().Add(NoProjectText);
  for (client->First(); !client->Eof(); client->Next()) {
    // The unique_ptr frees the object if AddObject throws; release hands it over to the combo box
    // as owner once it is listed.
    auto project = std::make_unique<TProjectObject>(&aCombobox);
    project->ProjectColor = query.Properties()->Color();
    project->ProjectName = query.Properties()->Name();
    project->ProjectNumberPK = query.Properties()->PK_ProjectCode();
    // The colour goes in as decimal text, so colour 255 becomes the item "255" for the drawing
    // code to parse.
    aCombobox.Items().AddObject(IntToStr(project->ProjectColor), project.get());
    project.release();
  }
}

void TProjectCodesFX::ProjectComboBoxDrawItem(TWinControl* Control, int Index, TRect Rect,
                                              TOwnerDrawState /*State*/, int FontSize) {
  auto* combo = dynamic_cast<TComboBox*>(Control);
  if (combo == nullptr) throw EInvalidCast("Invalid class typecast");
  TCanvas& canvas = combo->Canvas();
  canvas.Brush().Color = clWhite;
  canvas.FillRect(Rect);
  // Shrinking by one pixel on each side leaves a white border; Rect(10,20,110,40) becomes
  // (11,21,109,39).
  Rect.Left += 1;
  Rect.Top += 1;
  Rect.Right -= 1;
  Rect.Bottom -= 1;
  int color = 0;
  // Text that is not a number, such as the no-project item, is filled white.
  if (!TryStrToInt(combo->Items()[Index], color)) color = 0xFFFFFF;
  canvas.Brush().Color = color;
  canvas.FillRect(Rect);
  canvas.Font().SetColor(TColorCL::GetContrastingColor(canvas.Brush().Color));
  canvas.Font().SetSize(FontSize);
  // With Rect.Left 11 and Rect.Top 21, size 15 puts the text at (16,26), while any other size puts
  // it at (13,22).
  const int x = Rect.Left + (FontSize == 15 ? 5 : 2);
  const int y = Rect.Top + (FontSize == 15 ? 5 : 1);
  String text;
  try {
    // Item 0 has no object, so the cast yields null, the throw is caught below, and the no-project
    // text is drawn.
    auto* project = dynamic_cast<TProjectObject*>(combo->Items().ItemObject(Index));
    if (project == nullptr) throw EInvalidCast("Invalid class typecast");
    text = project->ProjectName;
  } catch (const Exception&) {
    text = NoProjectText;
  }
  canvas.TextOut(x, y, text);
}

namespace ProjectCodesFX {

void TUnitController::Initialization() { gSharedProjectCodesInstance = nullptr; }

void TUnitController::Finalization() {
  delete gSharedProjectCodesInstance;
  gSharedProjectCodesInstance = nullptr;
}

}  // namespace ProjectCodesFX

}  // namespace mirvano
