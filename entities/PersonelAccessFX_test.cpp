// Access rights for real on the embedded engine, against a PersonelAccess
// table made from the dictionary.
#include "entities/PersonelAccessFX.h"

#include <gtest/gtest.h>

#include "entities/EmbeddedEntities_testutil.h"

namespace mirvano {
namespace {

// SeedTables creates and fills PersonelAccess in the embedded database; the instances are made on
// the fixture's State.
class PersonelAccessFXTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    Tables->Create({"PersonelAccess"});
    // User 7: no night-audit module, read-only Marketing guests, no
    // Cashier tables; user 8: no rows.
    Tables->Seed("PersonelAccess", {"UserIdNumber", "AreaNumber", "AreaFunctionNumber", "Access"},
                 {{7, int(ppSelector), int(afExecNightAudit), int(alNoAccess)},
                  {7, int(ppMarketing), 0, int(alReadOnly)},
                  {7, int(ppCashier), 5, int(alNoAccess)},
                  {9, int(ppSelector), int(afExecCashier), int(alNoAccess)}});
  }
};

TEST_F(PersonelAccessFXTest, AnswersTheUsersLevelAndReadWriteWithoutARow) {
  TPersonelAccessFX rights(nullptr, State.get());
  EXPECT_EQ(rights.UserIDNumber(), -1);
  rights.LoadAccessForUser(7);
  EXPECT_EQ(rights.UserIDNumber(), 7);
  EXPECT_EQ(rights.HasAccess(int(afExecNightAudit), ppSelector), alNoAccess);
  EXPECT_EQ(rights.HasAccess(0, ppMarketing), alReadOnly);
  EXPECT_EQ(rights.HasAccess(1, ppMarketing), alReadWrite);  // no row
  // The key includes the user, so user 9's row does not count for user 7.
  EXPECT_EQ(rights.HasAccess(int(afExecCashier), ppSelector), alReadWrite);  // user 9's row
  // A module stands for its program area.
  EXPECT_EQ(rights.HasAccess(5, afExecCashier), alNoAccess);
  // User 7 has no ppNightAudit rows; its night-audit row lies under ppSelector.
  EXPECT_EQ(rights.HasAccess(int(afExecNightAudit), afExecNightAudit), alReadWrite);  // area ppNightAudit

  // A user without rows may do everything.
  rights.LoadAccessForUser(8);
  EXPECT_EQ(rights.HasAccess(int(afExecNightAudit), ppSelector), alReadWrite);
  EXPECT_EQ(rights.HasAccess(0, ppMarketing), alReadWrite);
  // User 8 has no rows: the client is open but empty, so every lookup is null.
  EXPECT_EQ(rights.Client()->RecordCount(), 0);
}

TEST_F(PersonelAccessFXTest, KeepsTheLoadedRowsForTheSameUserAndReplacesThemForAnother) {
  TPersonelAccessFX rights(nullptr, State.get());
  rights.LoadAccessForUser(7);
  // A row added after the load, which a reload for the same user must not pick up.
  Tables->Seed("PersonelAccess", {"UserIdNumber", "AreaNumber", "AreaFunctionNumber", "Access"},
               {{7, int(ppCashier), 4, int(alNoAccess)}});
  // Moved to the last row so that the rewind of the reload shows as Bof.
  rights.Client()->Last();
  rights.LoadAccessForUser(7);
  EXPECT_TRUE(rights.Client()->Bof());
  EXPECT_EQ(rights.HasAccess(4, ppCashier), alReadWrite);  // not read again

  // A different user closes and reopens the client, so user 9's rows are read.
  rights.LoadAccessForUser(9);
  EXPECT_EQ(rights.HasAccess(int(afExecNightAudit), ppSelector), alReadWrite);
  EXPECT_EQ(rights.HasAccess(int(afExecCashier), ppSelector), alNoAccess);
  // Switching back to 7 is again a change of user, so the row added above is now read.
  rights.LoadAccessForUser(7);
  EXPECT_EQ(rights.HasAccess(4, ppCashier), alNoAccess);
}

// The message carries the class name, the method and the -1 of an instance that never loaded.
TEST_F(PersonelAccessFXTest, RefusesAnAnswerBeforeAnyRightsAreLoaded) {
  TPersonelAccessFX rights(nullptr, State.get());
  try {
    rights.HasAccess(0, ppMarketing);
    FAIL() << "no exception";
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(),
              "TPersonelAccessFX.HasAccess: No Access data is loaded for UserIDNumber; -1!\r\nDataset is closed!");
  }
}

// A candidate's rights are checked on a private instance: the shared one,
// which the customer forms read, keeps the logged-in user's rights.
TEST_F(PersonelAccessFXTest, APrivateInstanceLeavesTheSharedOneAlone) {
  // No shared instance exists until the first Shared call below.
  EXPECT_FALSE(TPersonelAccessFX::HasShared());
  TPersonelAccessFX::Shared()->LoadAccessForUser(7);
  TPersonelAccessFX candidate(nullptr, State.get());
  candidate.LoadAccessForUser(8);
  EXPECT_EQ(TPersonelAccessFX::Shared()->UserIDNumber(), 7);
  EXPECT_EQ(TPersonelAccessFX::CheckAccessCustomerForm(ctGuest), alReadOnly);        // function 0
  EXPECT_EQ(TPersonelAccessFX::CheckAccessCustomerForm(ctContactPerson), alReadWrite);  // function 1
  EXPECT_EQ(candidate.HasAccess(0, ppMarketing), alReadWrite);
}

TEST_F(PersonelAccessFXTest, SelectsTheHighestFunctionNumberOfAUsersArea) {
  TPersonelAccessFX rights(nullptr, State.get());
  rights.SelectMaxAreaFunctionNumber(int(ppMarketing), 7);
  // Builds the statement text from the select and where parts set above.
  rights.CreateSQL();
  EXPECT_EQ(rights.SQL().Text(),
            "/*TPersonelAccessFX.SelectMaxAreaFunctionNumber*/SELECT Max(AreaFunctionNumber) AS MaxAreaNumber FROM "
            "PersonelAccess" + rights.GetTableHintSQL() + "\r\nWHERE AreaNumber=0\r\nAND UserIDNumber=7\r\n");
  rights.Open();
  // User 7's only Marketing row is function 0, so the maximum is 0.
  EXPECT_EQ(rights.FieldByName("MaxAreaNumber").AsInteger(), 0);
}

TEST(PersonelAccessFXNames, NamesFunctionsAndMapsModules) {
  // Function 6 of ppSelector is entry 6 of SelectorFunctionNames; ppImport has no name table, so
  // its name is empty.
  EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(6, ppSelector), "Execute NightAudit");
  EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(0, ppImport), "");
  // ppNightAuditStub is no module's area, so it maps to afExecDummy.
  EXPECT_EQ(TPersonelAccessFX::ProgramPartToSelectorArea(ppNightAuditStub), afExecDummy);
  // afExecNewVersion, entry 7 of the module table, has area ppWebUpdate.
  EXPECT_EQ(TPersonelAccessFX::SelectorAreaToProgramPart(afExecNewVersion), ppWebUpdate);
}

}  // namespace
}  // namespace mirvano
