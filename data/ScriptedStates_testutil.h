// Two connection states on a scripted server for the query tests: a writable
// one and the read-only one that serves as the default state while a test
// runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "data/BaseX.h"
#include "data/DbAdaptDBX.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano::testing {

class TScriptedStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Writable = Open(false, "1");
    ReadOnly = Open(true, "ReadOnlyState");
    SetDefaultStateSource([this] {
      ++DefaultRequests;
      return ReadOnly.get();
    });
    Server.ClearCalls();
  }
  void TearDown() override { SetDefaultStateSource(nullptr); }

  std::unique_ptr<TMSQLConnection> Open(bool readOnly, const String& name) {
    auto state = std::make_unique<TMSQLConnection>(nullptr);
    TStringList params;
    params.SetValues("HostName", Server.HostName());
    state->SetupConnection(name, &params, readOnly, 0);
    state->SetConnected(true);
    return state;
  }

  TScriptedServer Server;
  std::unique_ptr<TMSQLConnection> Writable, ReadOnly;
  // How often the default state was asked for.
  int DefaultRequests = 0;
};

}  // namespace mirvano::testing
