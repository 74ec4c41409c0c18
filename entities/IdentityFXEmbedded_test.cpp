// Number series for real on the embedded engine, on tables made from the
// dictionary: creating and finding a series, the series created once while
// two connections ask for it at the same time, and the departments with a
// bill series of their own. (The number procedure itself exists only on the
// server: here drawing the number fails after the series is in place.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "entities/HotelSetupTX.h"
#include "entities/HotelSetup_testutil.h"
#include "entities/IdentityFX.h"
#include "foundation/SystemKL.h"

namespace mirvano {
namespace {

constexpr const char* NoProcedure = "Stored procedures are not supported";

class EmbeddedIdentityTest : public testing::SettingsTablesTest {
 protected:
  void Seed(testing::TDictionaryTables& ATables) override {
    ATables.Create({"IdentityFields"});
    const Variant day = Variant(EncodeDate(2026, 1, 5));
    ATables.Seed("IdentityFields", {"DBTableName", "FkDepartment", "HotelCustomerNumber", "IdentityField", "ChangeDate"},
                 {{"BILLIDENTITY", 3, 100, 40, day},
                  {"BILLIDENTITY", -1, 100, 12, day},
                  {"RESERVATIONIDENTITY", 4, 100, 7, day},
                  {"BILLIDENTITY", 0, 200, 1, day},
                  {"BILLIDENTITY", 5, 200, 9, day}});
  }
  // The series' rows as "hotel/department/current number".
  std::vector<String> Rows(const String& ASeries) {
    return Column("SELECT HotelCustomerNumber || '/' || FkDepartment || '/' || IdentityField FROM IdentityFields "
                  "WHERE DBTableName = '" + ASeries + "'");
  }
  // GetNextAutoCreate's failure message, on this thread.
  static String AutoCreateFailure(TIdentityType AType) {
    try {
      TIdentityFX::GetNextAutoCreate(AType, -1, nullptr);
    } catch (const Exception& e) {
      return e.Message();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no failure";
  }
};

TEST_F(EmbeddedIdentityTest, CreatedSeriesIsFoundWithItsStartNumberForAllDepartments) {
  EXPECT_TRUE(TIdentityFX::IdentityExists(idtBill, 200));
  EXPECT_FALSE(TIdentityFX::IdentityExists(idtBill, 300));
  EXPECT_FALSE(TIdentityFX::IdentityExists(idtInvoice, 100));
  TIdentityFX::CreateIdentity(idtInvoice, 100, 500, nullptr);
  EXPECT_TRUE(TIdentityFX::IdentityExists(idtInvoice, 100));
  EXPECT_EQ(Rows("INVOICEIDENTITY"), std::vector<String>{"100/-1/500"});

  // Drawing fails (no procedure here) after the series is in place.
  EXPECT_NE(AutoCreateFailure(idtProjectCode).find(NoProcedure), String::npos);
  EXPECT_EQ(Rows("PROJECTCODEIDENTITY"), std::vector<String>{"-1/-1/1"});
}

// A second caller that finds no series while the first one's creation is
// not yet committed waits at the locked check, then finds it: one row.
TEST_F(EmbeddedIdentityTest, SecondCreatorWaitsForTheFirstAndFindsItsSeries) {
  TXState* first = TXState::Get("EmbeddedIdentityTest.First", nullptr, true);
  TIdentityFX::CreateIdentity(idtProjectCode, -1, 1, first);
  std::atomic<bool> done{false};
  String failure;
  std::thread second([&] {
    failure = AutoCreateFailure(idtProjectCode);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done.load()) << "the second caller did not wait for the first one's transaction";
  TXState::Drop(first, true);
  second.join();
  EXPECT_NE(failure.find(NoProcedure), String::npos) << failure;
  EXPECT_EQ(Rows("PROJECTCODEIDENTITY"), std::vector<String>{"-1/-1/1"});
}

// The default state of the calling thread, when the test gave it one.
thread_local TXState* tThreadDefaultState = nullptr;

// Two callers, each with a connection of its own (as two programs on one
// database), asking for a missing series at the same moment create it once;
// neither fails for the other (both reach the number procedure).
TEST_F(EmbeddedIdentityTest, SeriesAskedForByTwoConnectionsAtOnceIsCreatedOnce) {
  TXState* processDefault = TXState::GetDefaultState();
  TXState* callers[2] = {TXState::Get("EmbeddedIdentityTest.Caller1"), TXState::Get("EmbeddedIdentityTest.Caller2")};
  SetDefaultStateSource([processDefault] { return tThreadDefaultState ? tThreadDefaultState : processDefault; });
  for (TIdentityType type : {idtProjectCode, idtGiftCertificate, idtCashBoxReportPrint}) {
    std::atomic<int> ready{0};
    String failures[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        tThreadDefaultState = callers[t];
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        failures[t] = AutoCreateFailure(type);
      });
    for (auto& thread : threads) thread.join();
    const String series = IdentityTableNames[static_cast<int>(type)];
    EXPECT_EQ(Rows(series), std::vector<String>{"-1/-1/1"}) << series;
    for (const String& failure : failures) EXPECT_NE(failure.find(NoProcedure), String::npos) << failure;
  }
  PoolableState::StartUp();  // the pool's default state again
  TXState::Drop(callers[0], false);
  TXState::Drop(callers[1], false);
}

TEST_F(EmbeddedIdentityTest, DepartmentsWithBillSeriesOfTheirOwn) {
  // Off by default.
  EXPECT_EQ(TIdentityFX::SeriesCSV(idtBill), "");
  LogIn(3);
  ASSERT_TRUE(THotelSetupTX::SetSettingBool(hsSeparateEconomyByStaffDep, true, 0, "", ""));
  THotelSetupTX::CacheClear();
  EXPECT_EQ(TIdentityFX::SeriesCSV(idtReservation), "3,5");
  // Never on a central of the multi-hotel kind.
  ASSERT_TRUE(THotelSetupTX::SetSettingInt(hsCentralBookingType, static_cast<int>(cotMPMS), 0, "", ""));
  THotelSetupTX::CacheClear();
  EXPECT_EQ(TIdentityFX::SeriesCSV(idtBill), "");
}

}  // namespace
}  // namespace mirvano
