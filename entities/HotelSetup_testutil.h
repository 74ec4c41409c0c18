// Tests' settings tables on the embedded engine: the settings tables, System,
// Personel and Customer made from the dictionary, the framework's units
// started on them, and a few reads of what the tables hold.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "data/DictionaryTables_testutil.h"
#include "data/PoolableState.h"
#include "entities/HotelSetupMX.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/EmbeddedEngine.h"

namespace mirvano::testing {

class SettingsTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    {
      TDictionaryTables tables(Folder.File("hotel.db"));
      tables.Create({"HotelSetup", "HotelSetupValue", "HotelSetupValueXTab", "HotelSetupLog",
                     "HotelSetup_DefaultValues", "LogMirvano", "System", "Personel", "Customer"});
      Seed(tables);
    }
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    StartUnits();
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
  }
  void TearDown() override {
    SetLoggedInUserSource(nullptr);
    StopUnits();
  }
  // Rows a test needs before the units start.
  virtual void Seed(TDictionaryTables& /*ATables*/) {}

  static void LogIn(int AUserIDNumber) {
    SetLoggedInUserSource([AUserIDNumber] { return std::optional<int>(AUserIDNumber); });
  }

  // The first column of every row of ASQL on a fresh connection, as text.
  std::vector<String> Column(const String& ASQL) {
    TXState* state = TXState::Get("SettingsTablesTest.Column");
    std::vector<String> values;
    {
      TExtSQLQuery q(nullptr, state);
      q.SQL().Add(ASQL);
      q.Open();
      for (; !q.Eof(); q.Next()) values.push_back(q.Fields(0).AsString());
    }
    TXState::Drop(state, false);
    return values;
  }

  TUnitsStopped Stopped;
  TTempFolder Folder;
};

}  // namespace mirvano::testing
