// The SQL Server state end to end on the embedded engine, set up from a
// connection file as the state pool does it.
#include <gtest/gtest.h>

#include "framework/FrameworkUnits_testutil.h"
#include <sqlite3.h>

#include <fstream>

#include "data/DbAdaptDBX.h"
#include "foundation/MirvanoBroadcaster.h"
#include "foundation/SystemTL.h"
#include "platform/dbx/DbxTestFolder_testutil.h"

namespace mirvano {
namespace {

class EmbeddedStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Folder.File("data"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Folder.File("data/hotel.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Terminals (TerminalNo INTEGER PRIMARY KEY, NightAuditRunning INT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=data/hotel.db\n";
    User = TDbUserSys::Create(&Users, Folder.File("UserId.Sys"), ptNormal);
    State = Connect();
  }

  std::unique_ptr<TMSQLConnection> Connect() {
    auto state = std::make_unique<TMSQLConnection>(nullptr);
    state->SetDbUser(User);
    state->SetupConnection("1", User->Params(), false, 2000);
    state->SetConnected(true);
    state->SetExplicitDefaults();
    return state;
  }

  int Scalar(TMSQLConnection& state, const String& sql) {
    TBaseQuery q(nullptr, &state);
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0).AsInteger();
  }

  testing::TTempFolder Folder;
  TDbUserCollection Users;
  TDbUser* User = nullptr;
  std::unique_ptr<TMSQLConnection> State;
};

TEST_F(EmbeddedStateTest, ConnectsWithSessionSettings) {
  EXPECT_TRUE(State->GetConnected());
  EXPECT_EQ(State->GetServerName(), "(embedded)");
  EXPECT_EQ(Scalar(*State, "SELECT @@lock_timeout"), 2000);
  EXPECT_GE(State->GetSPID(), 51);
  EXPECT_GT(State->GetServerDateTime(), 40000);
  EXPECT_EQ(State->GetServiceParam("database", "databasename", "x"), "data/hotel.db");
  EXPECT_EQ(State->GetServiceParam("Database", "Missing", "x"), "x");
}

TEST_F(EmbeddedStateTest, TransactionsSavepointsAndTranCount) {
  EXPECT_EQ(State->TransactionCount(), 0);
  State->BeginTrans();
  EXPECT_EQ(State->TransactionCount(), 1);
  State->Execute("INSERT INTO dbo.Terminals (TerminalNo, NightAuditRunning) VALUES (1, 0)");
  State->NestedTran()->BeginTran();
  State->Execute("INSERT INTO dbo.Terminals (TerminalNo, NightAuditRunning) VALUES (2, 1)");
  State->NestedTran()->Rollback();
  EXPECT_EQ(State->TransactionCount(), 1);
  State->Commit();
  EXPECT_EQ(State->TransactionCount(), 0);
  EXPECT_EQ(Scalar(*State, "SELECT COUNT(*) FROM Terminals WITH (NOLOCK)"), 1);

  // A reader is not blocked by an open writer (it reads the committed rows).
  auto other = Connect();
  State->BeginTrans();
  State->Execute("UPDATE Terminals SET NightAuditRunning = 5");
  EXPECT_EQ(Scalar(*other, "SELECT NightAuditRunning FROM Terminals (NOLOCK)"), 0);
  State->RollBack();
}

TEST_F(EmbeddedStateTest, ReconnectRefusedWithoutObserverAndKeptWithOne) {
  try {
    State->Reconnect();
    ADD_FAILURE();
  } catch (const EBrokenConnectionException& e) {
    EXPECT_EQ(e.Message(), "TMSQLConnection.Reconnect: Reconnect not allowed while NightAudit or Webupdate is running.");
  }
  EXPECT_FALSE(State->GetConnected());
  EXPECT_FALSE(State->IsAlive());

  // An observer in the manner of the terminal observer: allowed while no
  // terminal runs the night audit.
  TUnitsRunning units;
  TMirvanoObserver observer;
  observer.OnUpdate = [](TvxObserver*, int msg, void* data) {
    if (msg != bmStateReconnect) return;
    auto* state = dynamic_cast<TMSQLConnection*>(static_cast<TObject*>(data));
    TBaseQuery q(nullptr, state);
    q.SQL().Add("SELECT COUNT(*) FROM Terminals WITH (NOLOCK) WHERE NightAuditRunning > 0");
    q.Open();
    state->SetReconnectAllowed(q.Fields(0).AsInteger() == 0);
  };
  State->SetConnected(true);
  const int spid = State->GetSPID();
  State->Reconnect();
  EXPECT_TRUE(State->GetConnected());
  EXPECT_EQ(State->GetSPID(), spid);  // kept from before
  EXPECT_TRUE(State->IsAlive());
  // A kept reconnect sends no session settings.
  EXPECT_EQ(Scalar(*State, "SELECT @@lock_timeout"), -1);

  State->Execute("INSERT INTO Terminals (TerminalNo, NightAuditRunning) VALUES (9, 1)");
  EXPECT_THROW(State->Reconnect(), EBrokenConnectionException);
  EXPECT_FALSE(State->GetConnected());
}

}  // namespace
}  // namespace mirvano
