// The project codes that reservations carry: the entity of table
// ProjectCodes, the shared open list of all projects (the login reads the
// colour of its project there), and the project selection combo box that
// draws each project in its own colour.
//
// A new row of the client dataset takes its key PK_ProjectCode from the
// number series PROJECTCODEIDENTITY (made on first use), period 0 and the
// hotel's system date as from and to date.
#pragma once

#include "entities/BaseProjectCodesFX.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/StdCtrls.h"

namespace mirvano {

// The text of the combo box item without a project.
inline constexpr const char* NoProjectText = "No project";

// The object of one item of the project combo box, owned by the combo box.
class TProjectObject : public TComponent {
 public:
  explicit TProjectObject(TComponent* AOwner) : TComponent(AOwner) {}
  MIRVANO_CLASS_NAME(TProjectObject)

  TColor ProjectColor = 0;
  String ProjectName;
  int ProjectNumberPK = 0;  // the project's PK_ProjectCode
};

class TProjectCodesFX : public TBaseProjectCodesFX {
 public:
  // Bound to AState when given, otherwise to the default state; named after
  // its class.
  explicit TProjectCodesFX(TComponent* AOwner, TXState* AState = nullptr);
  MIRVANO_CLASS_NAME(TProjectCodesFX)

  // Key, name, number and colour of every project code; aDate does not
  // restrict the rows.
  void GetActiveProject(TDateTime aDate);

  // The inherited handling; then, for a new row of the client dataset, the
  // next number of PROJECTCODEIDENTITY as PK_ProjectCode, Period 0 and the
  // hotel's system date as FromDate and ToDate.
  void ClientObserverUpdate(TvxObserver* Sender, int Msg, void* Data) override;

  // All project codes, made on the default state on first call with its
  // client dataset open, and kept until the unit shuts down.
  static TProjectCodesFX* Shared();

  // Empties the combo box (freeing its items' objects), then adds the item
  // "No project" without an object and one item per project code: the text
  // is the project's colour in decimal, the object a TProjectObject owned by
  // the combo box.
  static void SetupProjectCombo(TComboBox& aCombobox);
  // Draws item Index of the project combo box Control (anything else raises
  // EInvalidCast) on its canvas: Rect painted white, then, 1 pixel inside,
  // filled in the item's colour (its text read as a number, white when it is
  // none) with the project's name in the contrasting colour at FontSize,
  // from 5 pixels inside the corner for size 15 and 2 right, 1 down for any
  // other; "No project" for an item without a project. State is not used.
  static void ProjectComboBoxDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State,
                                      int FontSize);
};

namespace ProjectCodesFX {
class TUnitController {
 public:
  // No shared instance.
  static void Initialization();
  // Frees the shared instance.
  static void Finalization();
};
}  // namespace ProjectCodesFX

}  // namespace mirvano
