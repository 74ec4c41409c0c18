// Project codes for real on the embedded engine: the shared list the login
// reads the project's colour from, and the project combo box filled from the
// table and drawn on the recording canvas.
#include <gtest/gtest.h>

#include <fstream>

#include "data/DictionaryTables_testutil.h"
#include "data/PoolableState.h"
#include "entities/ProjectCodesFX.h"
#include "foundation/ColorCL.h"
#include "foundation/ComboBoxCL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/EmbeddedEngine.h"

namespace mirvano {
namespace {

// Two distinct colours, so the lookup and the fill checks can tell the seeded projects apart.
constexpr TColor Navy = 0x800000;
constexpr TColor Yellow = 0x00FFFF;

class EmbeddedProjectCodesTest : public ::testing::Test {
 protected:
  // Builds the database file with ProjectCodes, optionally seeded with two projects, writes the
  // connection file that points at the embedded engine, and then starts the units and the state
  // collection.
  void Start(bool AWithProjects) {
    testing::TDictionaryTables tables(Folder.File("hotel.db"));
    tables.Create({"ProjectCodes"});
    if (AWithProjects)
      tables.Seed("ProjectCodes", {"PK_ProjectCode", "Name", "Number", "Color", "Period"},
                  {{4, "Winter fair", "P-4", Navy, 0}, {9, "Summer camp", "P-9", Yellow, 0}});
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    StartUnits();
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    // Set last, so TearDown stops the units only when Start got this far.
    Started = true;
  }
  void SetUp() override {
    // Every test needs the real engine, so the suite is skipped where the build lacks it.
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
  }
  void TearDown() override {
    if (Started) StopUnits();
  }

  TUnitsStopped Stopped;
  testing::TTempFolder Folder;
  bool Started = false;
};

// Shared must return the same pointer twice with an open client holding both rows. A lookup of key
// 9 yields Yellow as decimal text, and the unknown key 5 yields null.
TEST_F(EmbeddedProjectCodesTest, SharedListAnswersTheColourOfAProject) {
  Start(true);
  TProjectCodesFX* shared = TProjectCodesFX::Shared();
  EXPECT_EQ(TProjectCodesFX::Shared(), shared);
  ASSERT_TRUE(shared->Client()->Active());
  EXPECT_EQ(shared->Client()->RecordCount(), 2);
  const Variant color = shared->Client()->Lookup("PK_ProjectCode", Variant(9), "Color");
  EXPECT_EQ(VarToStr(color), IntToStr(Yellow));
  EXPECT_TRUE(shared->Client()->Lookup("PK_ProjectCode", Variant(5), "Color").IsNull());
}

TEST_F(EmbeddedProjectCodesTest, ComboListsEveryProjectAfterNoProjectAndDrawsItsColour) {
  Start(true);
  TComboBox combo(nullptr);
  combo.Style = csOwnerDrawFixed;
  // A stale item with an object checks that SetupProjectCombo empties the box before filling it.
  combo.Items().AddObject("stale", new TProjectObject(&combo));
  TProjectCodesFX::SetupProjectCombo(combo);
  // Three items: the no-project entry plus the two seeded projects.
  ASSERT_EQ(combo.Items().Count(), 3);
  EXPECT_EQ(combo.Items()[0], NoProjectText);
  EXPECT_EQ(combo.Items().ItemObject(0), nullptr);
  std::vector<std::pair<String, int>> projects;
  for (int i = 1; i < 3; ++i) {
    auto* project = dynamic_cast<TProjectObject*>(combo.Items().ItemObject(i));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Owner(), &combo);
    // The item text must be the decimal form of the object's colour, because the draw routine
    // reads the colour back from it.
    EXPECT_EQ(combo.Items()[i], IntToStr(project->ProjectColor));
    projects.emplace_back(project->ProjectName, project->ProjectNumberPK);
  }
  EXPECT_EQ(projects, (std::vector<std::pair<String, int>>{{"Winter fair", 4}, {"Summer camp", 9}}));

  // Drawn through the combo box's owner-draw event, as the host wires it.
  int fontSize = 15;
  // fontSize is captured by reference, so changing it further down affects later draws through the
  // same event.
  combo.OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
    TProjectCodesFX::ProjectComboBoxDrawItem(control, index, rect, state, fontSize);
  };
  combo.DrawItem(1, Rect(10, 20, 110, 40), odSelected);
  const auto& ops = combo.Canvas().Operations();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].Kind, coFillRect);
  // The first fill covers the whole rectangle in white, and the second is inset by one pixel on
  // each side.
  EXPECT_EQ(ops[0].Area, Rect(10, 20, 110, 40));
  EXPECT_EQ(ops[0].BrushColor, clWhite);
  EXPECT_EQ(ops[1].Kind, coFillRect);
  EXPECT_EQ(ops[1].Area, Rect(11, 21, 109, 39));
  EXPECT_EQ(ops[1].BrushColor, Navy);
  EXPECT_EQ(ops[2].Kind, coTextOut);
  // The text starts at (16,26), which is the inset corner (11,21) plus 5 in each direction for
  // size 15.
  EXPECT_EQ(ops[2].At, Point(16, 26));
  EXPECT_EQ(ops[2].Text, "Winter fair");
  EXPECT_EQ(ops[2].FontColor, TColorCL::GetContrastingColor(Navy));
  EXPECT_EQ(ops[2].FontSize, 15);

  // Another size: 2 right, 1 down; the item without a project says so.
  combo.Canvas().ClearOperations();
  fontSize = 8;
  // Item 0 at size 8 in (0,0,50,16): the inset corner is (1,1), so the text lands 2 right and 1
  // down at (3,2).
  combo.DrawItem(0, Rect(0, 0, 50, 16), 0);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[1].BrushColor, clWhite);  // "No project" is no number
  EXPECT_EQ(ops[2].At, Point(3, 2));
  EXPECT_EQ(ops[2].Text, NoProjectText);
  EXPECT_EQ(ops[2].FontSize, 8);
  EXPECT_EQ(ops[2].FontColor, TColorCL::GetContrastingColor(clWhite));
  // Guarantees the two font-colour checks above actually distinguish a white fill from a navy one.
  EXPECT_NE(TColorCL::GetContrastingColor(clWhite), TColorCL::GetContrastingColor(Navy));

  TEdit edit(nullptr);
  // A control that is not a combo box must raise instead of drawing.
  EXPECT_THROW(TProjectCodesFX::ProjectComboBoxDrawItem(&edit, 0, Rect(0, 0, 1, 1), 0, 8), EInvalidCast);
  // Frees the project objects through the same helper that SetupProjectCombo uses to empty the
  // box.
  TComboBoxCL::ClearComboBox(combo);
}

// With an empty table, only the no-project entry remains.
TEST_F(EmbeddedProjectCodesTest, ComboWithoutProjectsHoldsNoProjectOnly) {
  Start(false);
  TComboBox combo(nullptr);
  TProjectCodesFX::SetupProjectCombo(combo);
  ASSERT_EQ(combo.Items().Count(), 1);
  EXPECT_EQ(combo.Items()[0], NoProjectText);
}

}  // namespace
}  // namespace mirvano
