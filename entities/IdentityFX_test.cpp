// Number series on the scripted server: the exact call of the number
// procedure, the batch and listing statements, the creation of a missing
// series in one locked transaction, the shared procedure under two threads,
// and the key of a new project code.
#include "entities/IdentityFX.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "data/PoolableState.h"
#include "entities/ProjectCodesFX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/SystemKL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

constexpr const char* ProcCall = "{call dbo.GetNextNumber}";

// The framework's units with the state pool on a scripted server that knows
// the number procedure; it answers Identity 17.
class IdentityFXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUnits();
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=" << Server.HostName()
                                             << "\nDatabaseName=hotel\n";
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    Server.OnProcedure("GetNextNumber",
                       {{"@RETURN_VALUE", ftInteger, TDbxParamDirection::Result},
                        {"@TableName", ftString, TDbxParamDirection::Input},
                        {"@Increase", ftInteger, TDbxParamDirection::Input},
                        {"@Identity", ftInteger, TDbxParamDirection::InputOutput},
                        {"@HotelCustomerNumber", ftInteger, TDbxParamDirection::Input},
                        {"@AChangeDate", ftString, TDbxParamDirection::Input}},
                       {TDbxValue::FromInt(0), TDbxValue::Null(), TDbxValue::Null(), TDbxValue::FromInt(17)});
  }
  void TearDown() override { StopUnits(); }

  std::vector<TScriptedServer::TCall> CallsWith(const std::string& fragment) {
    std::vector<TScriptedServer::TCall> out;
    for (const auto& c : Server.Calls())
      if (c.Sql.find(fragment) != std::string::npos) out.push_back(c);
    return out;
  }
  // The input values of a procedure call: TableName, Increase,
  // HotelCustomerNumber, AChangeDate.
  static std::vector<String> Inputs(const TScriptedServer::TCall& ACall) {
    return {ACall.Params.at(1).AsText(), IntToStr(ACall.Params.at(2).AsInt()), IntToStr(ACall.Params.at(4).AsInt()),
            ACall.Params.at(5).AsText()};
  }
  static String Today() { return FormatDateTime(DateFormatYYYYMMDD, Date()); }
  static String Lf(String s) {
    for (size_t at; (at = s.find("\r\n")) != String::npos;) s.erase(at, 1);
    return s;
  }

  TUnitsStopped Stopped;
  testing::TTempFolder Folder;
  TScriptedServer Server;
};

TEST_F(IdentityFXTest, NumberComesFromTheProcedureOnTheCallersState) {
  TXState* first = TXState::Get("IdentityFXTest.First");
  TXState* second = TXState::Get("IdentityFXTest.Second");
  Server.ClearCalls();
  EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(first, idtBill, 2, 100), 17);
  // GetNext passes neither the login department nor the date on.
  EXPECT_EQ(TIdentityFX::GetNext(idtProjectCode, 1, -1, 5, EncodeDate(2001, 2, 3), second), 17);
  EXPECT_EQ(TIdentityFX::GetNext(idtCashBoxReportPrint, 1, 7, 5, 0, nullptr), 17);
  const auto calls = CallsWith(ProcCall);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(Inputs(calls[0]), (std::vector<String>{"BILLIDENTITY", "2", "100", Today()}));
  EXPECT_EQ(Inputs(calls[1]), (std::vector<String>{"PROJECTCODEIDENTITY", "1", "-1", Today()}));
  EXPECT_EQ(Inputs(calls[2]), (std::vector<String>{"CASHBOXREPORTPRINTIDENTITY", "1", "7", Today()}));
  // Each call on its own state's connection; null is the default state.
  EXPECT_NE(calls[0].Connection, calls[1].Connection);
  EXPECT_NE(calls[2].Connection, calls[0].Connection);
  EXPECT_NE(calls[2].Connection, calls[1].Connection);
  TXState::Drop(first, false);
  TXState::Drop(second, false);

  // A failing procedure reaches the caller.
  Server.Fail(ProcCall, "Procedure failed");
  EXPECT_THROW(TIdentityFX::NightAuditGetNextNumber(nullptr, idtBill, 1, -1), Exception);
}

// The shared procedure is bound, filled and run by one thread at a time: each
// call goes out with its own series on its own caller's connection.
TEST_F(IdentityFXTest, SharedProcedureServesOneThreadAtATime) {
  TXState* states[2] = {TXState::Get("IdentityFXTest.A"), TXState::Get("IdentityFXTest.B")};
  const TIdentityType series[2] = {idtBill, idtReservation};
  TIdentityFX::NightAuditGetNextNumber(states[0], idtBill, 1, -1);
  TIdentityFX::NightAuditGetNextNumber(states[1], idtReservation, 1, -1);
  const auto warmup = CallsWith(ProcCall);
  ASSERT_EQ(warmup.size(), 2u);
  const int connection[2] = {warmup[0].Connection, warmup[1].Connection};
  Server.ClearCalls();
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < 2) std::this_thread::yield();
      for (int i = 0; i < 5000; ++i) TIdentityFX::NightAuditGetNextNumber(states[t], series[t], 1, t);
    });
  for (auto& thread : threads) thread.join();
  const auto calls = CallsWith(ProcCall);
  ASSERT_EQ(calls.size(), 10000u);
  int perSeries[2] = {0, 0};
  int mismatches = 0;
  for (const auto& call : calls) {
    const int t = call.Params.at(1).AsText() == IdentityTableNames[series[0]] ? 0 : 1;
    ++perSeries[t];
    if (call.Connection != connection[t] || call.Params.at(4).AsInt() != t) ++mismatches;
  }
  EXPECT_EQ(perSeries[0], 5000);
  EXPECT_EQ(perSeries[1], 5000);
  EXPECT_EQ(mismatches, 0);
  TXState::Drop(states[0], false);
  TXState::Drop(states[1], false);
}

TEST_F(IdentityFXTest, MissingSeriesIsCheckedUnderLockAndCreatedInOneTransaction) {
  Server.On("SelectCount*/", TScriptedServer::Scalar("", TDbxValue::FromInt(0)));
  Server.On("GetNextAutoCreate*/", TScriptedServer::Scalar("", TDbxValue::FromInt(0)));
  Server.On("INSERT INTO", TScriptedServer::Affected(1));
  Server.ClearCalls();
  EXPECT_EQ(TIdentityFX::GetNextAutoCreate(idtProjectCode, -1, nullptr), 17);

  std::vector<String> texts;
  int lockConnection = 0;
  for (const auto& c : Server.Calls()) {
    // A new connection's session settings and the pool's transaction checks.
    if (c.Sql.find("SetConnectionDefaults") != std::string::npos || c.Sql.find("@@trancount") != std::string::npos)
      continue;
    if (c.Sql.find("GetNextAutoCreate") != std::string::npos) lockConnection = c.Connection;
    texts.push_back(c.Sql.find("INSERT INTO") != std::string::npos ? "INSERT" : Lf(c.Sql));
  }
  ASSERT_EQ(texts.size(), 6u) << ::testing::PrintToString(texts);
  EXPECT_NE(texts[0].find("SELECT COUNT(*) FROM IdentityFields"), String::npos) << texts[0];
  EXPECT_EQ(texts[1], TScriptedServer::BeginText);
  EXPECT_EQ(texts[2],
            "/*TIdentityFX.GetNextAutoCreate*/SELECT COUNT(*) FROM IdentityFields WITH (UPDLOCK, HOLDLOCK)\n"
            "WHERE dbo.IdentityFields.DBTableName=?\n"
            "AND dbo.IdentityFields.HotelCustomerNumber=?\n");
  EXPECT_EQ(texts[3], "INSERT");
  EXPECT_EQ(texts[4], TScriptedServer::CommitText);
  EXPECT_EQ(texts[5], ProcCall);
  // Check, insert and commit on one connection; the series' values bound.
  for (const auto& c : Server.Calls()) {
    if (c.Sql == TScriptedServer::BeginText || c.Sql == TScriptedServer::CommitText ||
        c.Sql.find("INSERT INTO") != std::string::npos) {
      EXPECT_EQ(c.Connection, lockConnection) << c.Sql;
    }
    if (c.Sql.find("INSERT INTO") != std::string::npos) {
      std::vector<String> values;
      for (const auto& v : c.Params) values.push_back(v.IsNull() ? "null" : v.AsText());
      EXPECT_NE(std::find(values.begin(), values.end(), "PROJECTCODEIDENTITY"), values.end());
      EXPECT_NE(std::find(values.begin(), values.end(), "1"), values.end());
      EXPECT_NE(std::find(values.begin(), values.end(), "-1"), values.end());
    }
    if (c.Sql.find("GetNextAutoCreate") != std::string::npos) {
      ASSERT_EQ(c.Params.size(), 2u);
      EXPECT_EQ(c.Params[0].AsText(), "PROJECTCODEIDENTITY");
      EXPECT_EQ(c.Params[1].AsInt(), -1);
    }
  }
}

TEST_F(IdentityFXTest, SeriesFoundUnderTheLockIsNotCreatedAgain) {
  Server.On("SelectCount*/", TScriptedServer::Scalar("", TDbxValue::FromInt(0)));
  // Another caller created it meanwhile.
  Server.On("GetNextAutoCreate*/", TScriptedServer::Scalar("", TDbxValue::FromInt(1)));
  Server.ClearCalls();
  EXPECT_EQ(TIdentityFX::GetNextAutoCreate(idtBill, 100, nullptr), 17);
  EXPECT_TRUE(CallsWith("INSERT").empty());
  EXPECT_EQ(CallsWith(TScriptedServer::CommitText).size(), 1u);

  // An existing series goes straight to the procedure.
  Server.On("SelectCount*/", TScriptedServer::Scalar("", TDbxValue::FromInt(1)));
  Server.ClearCalls();
  EXPECT_EQ(TIdentityFX::GetNextAutoCreate(idtBill, 100, nullptr), 17);
  EXPECT_TRUE(CallsWith("GetNextAutoCreate").empty());
  EXPECT_TRUE(CallsWith(TScriptedServer::BeginText).empty());
}

TEST_F(IdentityFXTest, FailedInsertRollsBackAndGivesTheStateBack) {
  Server.On("SelectCount*/", TScriptedServer::Scalar("", TDbxValue::FromInt(0)));
  Server.On("GetNextAutoCreate*/", TScriptedServer::Scalar("", TDbxValue::FromInt(0)));
  Server.Fail("INSERT INTO", "Violation of PRIMARY KEY constraint");
  Server.ClearCalls();
  EXPECT_THROW(TIdentityFX::GetNextAutoCreate(idtBill, 100, nullptr), Exception);
  EXPECT_EQ(CallsWith(TScriptedServer::RollbackText).size(), 1u);
  EXPECT_TRUE(CallsWith(TScriptedServer::CommitText).empty());
  EXPECT_TRUE(CallsWith(ProcCall).empty());
}

TEST_F(IdentityFXTest, BatchProcedureFollowsTheQuerysState) {
  TXState* state = TXState::Get("IdentityFXTest.Batch");
  TIdentityFX q(nullptr, state);
  EXPECT_EQ(q.Name(), "IdentityFX");
  ASSERT_NE(q.NextSP(), nullptr);
  EXPECT_EQ(q.NextSP()->Owner(), &q);
  EXPECT_EQ(q.NextSP()->StoredProcName(), "GetNextNumber");
  EXPECT_FALSE(q.NextSP()->Prepared());
  EXPECT_EQ(q.NextSP()->State(), state);
  q.SetState(TXState::GetDefaultState());
  EXPECT_EQ(q.NextSP()->State(), TXState::GetDefaultState());
  TXState::Drop(state, false);
}

TEST_F(IdentityFXTest, NumberBatchTakesThreeFourOrFiveParameters) {
  struct TCase {
    bool SepEcoDep, Domino;
    int Count;
    const char* Arguments;
  };
  const TCase cases[] = {
      {false, false, 3, ", -1, -1\n"},
      {false, true, 4, ", :HotelCustomerNumber, -1\n"},
      {true, false, 5, ", :HotelCustomerNumber\n, :LoginPkDepartment\n"},
      {true, true, 5, ", :HotelCustomerNumber\n, :LoginPkDepartment\n"},
  };
  for (const TCase& c : cases) {
    TIdentityFX q(nullptr);
    q.SelectNext(c.SepEcoDep, c.Domino);
    EXPECT_EQ(q.NextParamCount(), c.Count);
    EXPECT_FALSE(q.GetMetadata);
    EXPECT_EQ(Lf(q.SQL().Text()), String("/*TStringListFX.GetNextNumber*/DECLARE @Identity INT\n"
                                         "EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT\n") +
                                      c.Arguments + ", :AChangeDate\nSELECT @Identity\n")
        << c.Count;
    EXPECT_EQ(q.Params().Count(), static_cast<size_t>(c.Count)) << c.Count;
  }
}

TEST_F(IdentityFXTest, ListingOfTheSeriesWithTheirHotels) {
  TIdentityFX q(nullptr);
  q.SelectIdentity(TIdentityTypeSet{idtBill});
  q.CreateSQL();
  const String columns = "  IdentityFields.IdentityField,\n"
                         "  CASE WHEN IdentityFields.HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS "
                         "LastName,\n"
                         "  Customer.HotelNumber,\n"
                         "  IdentityFields.HotelCustomerNumber\n";
  const String conditions = "  AND Customer.CustomerTypeNumber = 7\n  AND ISNULL(Customer.HotelNumber, 0) >= 0\n";
  EXPECT_EQ(Lf(q.SQL().Text()),
            "/*TIdentityFX.SelectIdentity*/SELECT IdentityInvoice.DBTableName,\n"
            "  IdentityInvoice.IdentityField,\n"
            "  CASE WHEN IdentityInvoice.HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,\n"
            "  Customer.HotelNumber,\n"
            "  IdentityInvoice.HotelCustomerNumber\n"
            "FROM IdentityInvoice  WITH (NOLOCK)\n"
            "INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityInvoice.HotelCustomerNumber\n" +
                conditions +
                "WHERE ((DBTableName = 'BILLIDENTITY') OR (DBTableName = 'INVOICEIDENTITY'))\n"
                "UNION\n"
                "SELECT IdentityFields.DBTableName,\n" +
                columns +
                "FROM IdentityFields  WITH (NOLOCK)\n"
                "INNER JOIN Customer  WITH (NOLOCK) ON Customer.HotelNumber = IdentityFields.HotelCustomerNumber\n" +
                conditions +
                "WHERE ((DBTableName = 'CANCELLATIONIDENTITY') OR (DBTableName = 'RESERVATIONIDENTITY'))\n"
                "UNION\n"
                "SELECT IdentityFields.DBTableName,\n" +
                columns +
                "FROM IdentityFields  WITH (NOLOCK)\n"
                "INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityFields.HotelCustomerNumber\n" +
                conditions +
                "WHERE DBTableName = 'GIFTCERTIFICATEIDENTITY'\n"
                "ORDER BY DBTableName, HotelCustomerNumber\n");
}

TEST_F(IdentityFXTest, NewProjectTakesTheNextProjectNumberAndTheSystemDate) {
  Server.On("SelectCount*/", TScriptedServer::Scalar("", TDbxValue::FromInt(1)));
  Server.On("FROM dbo.System", TScriptedServer::Scalar("SYSTEMDATE", TDbxValue::FromDateTime(EncodeDate(2026, 3, 14)),
                                                       ftDateTime));
  Server.On("TProjectCodesFX.GetActiveProject",
            TScriptedServer::Table({{"PK_ProjectCode", ftSmallint}, {"Name", ftString}, {"Number", ftString},
                                    {"Color", ftInteger}, {"Period", ftInteger}, {"FromDate", ftDateTime},
                                    {"ToDate", ftDateTime}},
                                   {}));
  TXState* state = TXState::Get("IdentityFXTest.Projects");
  TProjectCodesFX q(nullptr, state);
  q.GetActiveProject(Now());
  q.Client()->Open();
  Server.ClearCalls();
  q.Client()->Append();
  EXPECT_EQ(q.Properties()->PK_ProjectCode(), 17);
  EXPECT_EQ(q.Properties()->Period(), 0);
  EXPECT_EQ(q.Properties()->FromDate(), EncodeDate(2026, 3, 14));
  EXPECT_EQ(q.Properties()->ToDate(), EncodeDate(2026, 3, 14));
  const auto calls = CallsWith(ProcCall);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(Inputs(calls[0]), (std::vector<String>{"PROJECTCODEIDENTITY", "1", "-1", Today()}));
  q.Client()->Cancel();
  TXState::Drop(state, false);
}

}  // namespace
}  // namespace mirvano
