// A fixture for entity tests on the embedded engine: tables made from the
// dictionary and seeded by the test (in SeedTables), then the framework's
// units and one writable connection state, which also serves as the default
// state.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "data/DbAdaptDBX.h"
#include "data/DictionaryTables_testutil.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/EmbeddedEngine.h"

namespace mirvano::testing {

class TEmbeddedEntityTest : public ::testing::Test {
 protected:
  // Creates and seeds the test's tables through Tables.
  virtual void SeedTables() = 0;

  void SetUp() override {
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    Tables = std::make_unique<TDictionaryTables>(Folder.File("hotel.db"));
    SeedTables();
    // The units start after the tables are made: the table helper keeps the
    // dictionary it first reads from.
    Units = std::make_unique<TUnitsRunning>();
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    User = TDbUserSys::Create(&Users, Folder.File("UserId.Sys"), ptNormal);
    State = std::make_unique<TMSQLConnection>(nullptr);
    State->SetDbUser(User);
    State->SetupConnection("1", User->Params(), false, 2000);
    State->SetConnected(true);
    State->SetExplicitDefaults();
    SetDefaultStateSource([this] { return State.get(); });
  }
  void TearDown() override {
    SetDefaultStateSource(nullptr);
    Units.reset();
    State.reset();
  }

  TTempFolder Folder;
  std::unique_ptr<TDictionaryTables> Tables;
  std::unique_ptr<TUnitsRunning> Units;
  TDbUserCollection Users;
  TDbUser* User = nullptr;
  std::unique_ptr<TMSQLConnection> State;
};

}  // namespace mirvano::testing
