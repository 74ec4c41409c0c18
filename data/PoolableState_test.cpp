#include "data/PoolableState.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "data/DbAdaptDBX.h"
#include "foundation/FileLog.h"
#include "foundation/MirvanoBroadcaster.h"
#include "foundation/SystemTL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/rtl/DateUtils.h"

namespace mirvano {
namespace {

TDbState* FakeState(int& storage) { return reinterpret_cast<TDbState*>(&storage); }

TEST(HostStateTest, HandlesRoundTripAndDieWithTheirState) {
  int a = 0, b = 0;
  TDbState* first = FakeState(a);
  TDbState* second = FakeState(b);
  EXPECT_EQ(HostStateOf(nullptr), 0u);
  EXPECT_EQ(StateOfHostState(0), nullptr);

  const THostState h1 = HostStateOf(first);
  const THostState h2 = HostStateOf(second);
  EXPECT_NE(h1, 0u);
  EXPECT_NE(h1, h2);
  EXPECT_EQ(HostStateOf(first), h1);  // stable while the state lives
  EXPECT_EQ(StateOfHostState(h1), first);
  EXPECT_EQ(StateOfHostState(h2), second);

  ReleaseHostState(first);
  ReleaseHostState(second);
  ReleaseHostState(second);  // twice is harmless
  if (sizeof(void*) > sizeof(THostState)) {
    // A stale value from the host reaches nothing.
    EXPECT_EQ(StateOfHostState(h1), nullptr);
    EXPECT_EQ(StateOfHostState(h2), nullptr);
    EXPECT_EQ(StateOfHostState(0x7FFFFFFFu), nullptr);
    EXPECT_EQ(HostStateCount(), 0);
    // A state registered again gets a fresh handle.
    EXPECT_NE(HostStateOf(first), h1);
    ReleaseHostState(first);
  }
}

void CreateDatabase(const String& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T (N INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

struct Event {
  int Msg;
  void* Data;
};

// The pool on the embedded engine, with a pinned clock and an observer of
// the broadcaster.
class StatePoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock([this] { return Clock; });
    CreateDatabase(Folder.File("hotel.db"));
    StartUnits();
    // The database has none of the login's tables: the login observer,
    // which records connections there, is left out.
    LoginUnit = std::make_unique<TUnitPaused>("LoginSMX");
  }
  void TearDown() override {
    Observer.reset();
    LoginUnit.reset();
    StopUnits();
    SetClock(nullptr);
  }

  // Reads the connection file (database `db`) into the pool's user list.
  void UseDatabase(const String& db) {
    std::ofstream(Folder.File("UserId.Sys"))
        << "[Database]\nServerName=(embedded)\nDatabaseName=" << db << "\nPassWord=s3cret\n";
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    Observer.reset(GlobalBroadcaster()->CreateAttached(
        [this](TvxObserver*, int msg, void* data) { Events.push_back({msg, data}); }));
  }
  int Count(int msg) const {
    int n = 0;
    for (const Event& e : Events) n += e.Msg == msg ? 1 : 0;
    return n;
  }
  static TDateTime At(int hour, int minute) { return EncodeDateTime(2026, 12, 16, hour, minute, 0, 0); }

  TUnitsStopped Stopped;
  testing::TTempFolder Folder;
  std::unique_ptr<TUnitPaused> LoginUnit;
  TDateTime Clock = At(10, 0);
  std::unique_ptr<TvxObserver> Observer;
  std::vector<Event> Events;
};

TEST_F(StatePoolTest, DefaultStateIsSharedReadOnlyAndNeverAnnounced) {
  UseDatabase("hotel.db");
  TXState* state = TXState::GetDefaultState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(TXState::GetDefaultState(), state);
  EXPECT_EQ(state->GetTitle(), "ReadOnlyState");
  EXPECT_TRUE(state->GetConnected());
  EXPECT_FALSE(state->Writeable());
  EXPECT_EQ(StateCollection()->Count(), 1);
  EXPECT_EQ(Count(bmStateConnected), 0);

  // Dropping it changes nothing, even with a transaction open.
  state->BeginTrans();
  TXState::Drop(state, true);
  EXPECT_TRUE(state->InTransaction());
  state->RollBack();
}

TEST_F(StatePoolTest, NoDefaultStateOnceThePoolHasGone) {
  UseDatabase("hotel.db");
  Observer.reset();
  StopUnits();
  EXPECT_EQ(StateCollection(), nullptr);
  EXPECT_EQ(TXState::GetDefaultState(), nullptr);
  EXPECT_THROW(TXState::Get("A"), EMirvanoException);
}

TEST_F(StatePoolTest, NamedStatesAreReusedUnderTheirNewName) {
  UseDatabase("hotel.db");
  TXState* a = TXState::Get("A", nullptr, true);
  EXPECT_TRUE(a->InTransaction());
  EXPECT_TRUE(a->Writeable());
  ASSERT_EQ(Count(bmStateConnected), 1);
  EXPECT_EQ(Events[0].Data, static_cast<TObject*>(a));
  a->Execute("INSERT INTO T (N) VALUES (1)");
  TXState::Drop(a, true);

  TXState* b = TXState::Get("B");
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->GetTitle(), "B");
  EXPECT_EQ(b->PoolStateItem()->PoolMeta()->InstanceNameOld(), "A");
  EXPECT_EQ(Count(bmStateConnected), 1);  // not announced again

  // While B is held, another name gets a state of its own.
  TXState* c = TXState::Get("C");
  EXPECT_NE(c, b);
  EXPECT_EQ(Count(bmStateConnected), 2);
  TXState::Drop(c, false);
  TXState::Drop(b, false);
}

TEST_F(StatePoolTest, KeptAndReservedStatesStayInUse) {
  UseDatabase("hotel.db");
  TXState* kept = TXState::Get("K", nullptr, true);
  TXState::Drop(kept, true, true);
  EXPECT_FALSE(kept->InTransaction());
  EXPECT_NE(TXState::Get("L"), kept);

  TXState* reserved = TXState::Get("R", nullptr, false, true);
  try {
    TXState::Get("R", nullptr, false, true);
    ADD_FAILURE() << "a reserved state in use was handed out twice";
  } catch (const ERangeError& e) {
    EXPECT_NE(e.Message().find("Reserved item in use"), String::npos) << e.Message();
    EXPECT_EQ(e.Message().find("s3cret"), String::npos) << e.Message();
    EXPECT_NE(e.Message().find("Password=***"), String::npos) << e.Message();
  }
  TXState::Drop(reserved, false);
  EXPECT_EQ(TXState::Get("R", nullptr, false, true), reserved);
}

TEST_F(StatePoolTest, IdleNamedStatesGoAfterThirtyWholeMinutes) {
  UseDatabase("hotel.db");
  TXState* a = TXState::Get("A");
  TXState* b = TXState::Get("B");
  ASSERT_NE(a, b);
  Clock = At(10, 0);
  TXState::Drop(a, false);

  Clock = At(10, 30);  // 30 minutes: kept
  TXState::Drop(b, false);
  EXPECT_EQ(StateCollection()->Count(), 2);

  EXPECT_EQ(TXState::Get("B"), b);  // the most recent match is handed out
  Clock = At(10, 31);  // 31 minutes: the return of B removes A
  TXState::Drop(b, false);
  ASSERT_EQ(StateCollection()->Count(), 1);
  EXPECT_EQ(StateCollection()->Items(0)->PoolMeta()->InstanceName(), "B");
  EXPECT_EQ(static_cast<TStateItem*>(StateCollection()->Items(0))->DBState(), b);

  // A reserved state is never recycled.
  TXState* r = TXState::Get("R", nullptr, false, true);
  TXState::Drop(r, false);
  Clock = At(12, 0);
  TXState::Drop(TXState::Get("X"), false);
  EXPECT_EQ(TXState::Get("R", nullptr, false, true), r);
}

TEST_F(StatePoolTest, ThirtyStatesFillThePool) {
  UseDatabase("hotel.db");
  std::vector<TXState*> held;
  for (int i = 0; i < StatePoolCapacity; ++i) held.push_back(TXState::Get("S" + IntToStr(i)));
  try {
    TXState::Get("One too many");
    ADD_FAILURE() << "the pool took a 31st state";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message().rfind("TPoolableCollection.Get: TStateCollection.Get: Capacity range overflow: "
                                "Capacity = 30.",
                                0),
              0u)
        << e.Message();
  }
  TXState::Drop(held.back(), false);
  EXPECT_EQ(TXState::Get("One too many"), held.back());
  for (TXState* s : held) TXState::Drop(s, false);
}

TEST_F(StatePoolTest, FailedFirstConnectLeavesNoStateBehind) {
  UseDatabase("missing/hotel.db");
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_ANY_THROW(TXState::Get("A")) << attempt;
    EXPECT_EQ(StateCollection()->Count(), 0) << attempt;
    EXPECT_ANY_THROW(TXState::GetDefaultState()) << attempt;
    EXPECT_EQ(StateCollection()->Count(), 0) << attempt;
  }
  EXPECT_EQ(Count(bmStateConnected), 0);
}

TEST_F(StatePoolTest, FailedAnnouncementLeavesNoStateInUse) {
  UseDatabase("hotel.db");
  bool fail = true;
  std::unique_ptr<TvxObserver> failing(GlobalBroadcaster()->CreateAttached([&](TvxObserver*, int msg, void*) {
    if (msg == bmStateConnected && fail) throw Exception("no log-in record");
  }));
  EXPECT_THROW(TXState::Get("R", nullptr, false, true), Exception);
  EXPECT_EQ(StateCollection()->Count(), 0);
  fail = false;
  TXState* reserved = TXState::Get("R", nullptr, false, true);  // not blocked by the failed one
  EXPECT_EQ(StateCollection()->Count(), 1);
  EXPECT_EQ(Count(bmStateConnected), 2);
  TXState::Drop(reserved, false);
}

TEST_F(StatePoolTest, MsdbStatesAreNotAnnounced) {
  CreateDatabase(Folder.File("MsDb"));
  UseDatabase("MsDb");
  TXState* state = TXState::Get("A");
  EXPECT_TRUE(state->GetConnected());
  EXPECT_EQ(Count(bmStateConnected), 0);
  TXState::Drop(state, false);
}

TEST_F(StatePoolTest, SingleUserModeSharesOneWriteableState) {
  UseDatabase("hotel.db");
  StateCollection()->SetSingleUserMode(true);
  TXState* a = TXState::Get("A");
  TXState* b = TXState::Get("B", nullptr, false, true);
  EXPECT_EQ(a, b);
  EXPECT_EQ(TXState::GetDefaultState(), a);
  EXPECT_EQ(a->GetTitle(), "SingleUserMode_hotel.db");
  EXPECT_TRUE(a->Writeable());
  // A descriptor the caller built is served by the same state.
  EXPECT_EQ(StateCollection()->Get(StateCollection()->Reserve("R", "(embedded)", "other.db", "sa", "pw"),
                                   daptDbx, true),
            a);
  EXPECT_EQ(StateCollection()->Count(), 1);
  EXPECT_EQ(Count(bmStateConnected), 0);
}

TEST_F(StatePoolTest, ReturningAStateInATransactionFails) {
  UseDatabase("hotel.db");
  TXState* a = TXState::Get("A", nullptr, true);
  try {
    StateCollection()->Return(a);
    ADD_FAILURE() << "returned a state in a transaction";
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TStateCollection.Return: You cannot drop a state (A) which is in a transaction!");
  }
  EXPECT_TRUE(a->PoolStateItem()->PoolMeta()->InUse());
  TXState::Drop(a, false);
  EXPECT_FALSE(a->PoolStateItem()->PoolMeta()->InUse());
}

int CountRows(TXState* AState) {
  TBaseQuery q(nullptr, AState);
  q.SQL().Add("SELECT COUNT(*) FROM T");
  q.Open();
  return q.Fields(0).AsInteger();
}

// Read-then-write transactions on named states, as a settings write makes
// them, from eight threads while another state holds the write lock for a
// moment: each write waits for the lock, within the states' lock time-out of
// 2,000 ms, and none fails.
TEST_F(StatePoolTest, ReadThenWriteTransactionsWaitForAWriterWithinTheTimeOut) {
  UseDatabase("hotel.db");
  Observer.reset();  // the new states are announced on the threads
  TXState* holder = TXState::Get("Holder", nullptr, true);
  holder->Execute("INSERT INTO T (N) VALUES (-1)");  // the write lock, until the commit
  constexpr int Threads = 8, Each = 10;
  std::atomic<int> failures{0};
  std::mutex firstGate;
  String first;
  std::vector<std::thread> workers;
  for (int t = 0; t < Threads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < Each; ++i) {
        TXState* state = nullptr;
        try {
          state = TXState::Get("Writer" + IntToStr(t), nullptr, true);
          const int seen = CountRows(state);
          state->Execute("INSERT INTO T (N) VALUES (" + IntToStr(seen) + ")");
          TXState::Drop(state, true);
        } catch (const std::exception& e) {
          if (failures++ == 0) {
            const std::lock_guard<std::mutex> gate(firstGate);
            first = e.what();
          }
          if (state != nullptr) TXState::Drop(state, false);
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  TXState::Drop(holder, true);
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(failures.load(), 0) << first;
  EXPECT_EQ(CountRows(TXState::GetDefaultState()), 1 + Threads * Each);
}

// A lock held past a state's time-out fails the waiting write after about
// the time-out with the server's text; its transaction stays open and writes
// once the lock is free. A reserved state here, with a short time-out.
TEST_F(StatePoolTest, WriteWaitingPastTheLockTimeOutFailsAndItsTransactionStaysOpen) {
  UseDatabase("hotel.db");
  TXState* holder = TXState::Get("Holder", nullptr, true);
  holder->Execute("INSERT INTO T (N) VALUES (1)");
  TXState* writer = TXState::Get("Writer", nullptr, true, true);
  writer->SetLockTimeOut(300);
  EXPECT_EQ(CountRows(writer), 0);
  const auto start = std::chrono::steady_clock::now();
  try {
    writer->Execute("INSERT INTO T (N) VALUES (2)");
    ADD_FAILURE() << "the write did not wait for the lock";
  } catch (const TDbxError& e) {
    EXPECT_EQ(e.Message(), "Lock request time out period exceeded.");
    EXPECT_EQ(e.NativeError(), 1222);
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  // About the time-out: at least most of it, far from a multiple of it.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::milliseconds(1500));
  EXPECT_EQ(writer->TransactionCount(), 1);

  TXState::Drop(holder, true);
  writer->Execute("INSERT INTO T (N) VALUES (2)");
  writer->SetLockTimeOut(DefaultLockTimeOut);
  TXState::Drop(writer, true);
  EXPECT_EQ(CountRows(TXState::GetDefaultState()), 2);
}

TEST_F(StatePoolTest, DestroyedPoolIsAnnounced) {
  UseDatabase("hotel.db");
  auto* states = new TStateCollection(TStateCollection::GetItemClass());
  void* address = static_cast<TObject*>(states);
  delete states;
  ASSERT_EQ(Count(bmStatePoolDestroyed), 1);
  EXPECT_EQ(Events.back().Data, address);
}

TEST_F(StatePoolTest, ObserversOfTheDestructionTakeStatesFromTheDyingPool) {
  UseDatabase("hotel.db");
  TStateCollection* dying = StateCollection();
  std::vector<TCollection*> servedBy;
  std::unique_ptr<TvxObserver> cleaner(GlobalBroadcaster()->CreateAttached([&](TvxObserver*, int msg, void*) {
    if (msg != bmStatePoolDestroyed || servedBy.size() >= 3) return;
    TXState* state = TXState::Get("Cleanup", nullptr, true);
    servedBy.push_back(state->PoolStateItem()->Collection());
    TXState::Drop(state, true);
  }));
  Pool()->Free();
  EXPECT_EQ(Count(bmStatePoolDestroyed), 1);
  ASSERT_EQ(servedBy.size(), 1u);
  EXPECT_EQ(servedBy[0], dying);
}

TEST_F(StatePoolTest, FailingObserverOfTheDestructionReachesWhoFreesThePool) {
  UseDatabase("hotel.db");
  TXState::Get("A");
  std::unique_ptr<TvxObserver> failing(GlobalBroadcaster()->CreateAttached([](TvxObserver*, int msg, void*) {
    if (msg == bmStatePoolDestroyed) throw Exception("cleanup failed");
  }));
  EXPECT_THROW(Pool()->Free(), Exception);
  EXPECT_EQ(Count(bmStatePoolDestroyed), 1);
}

TEST_F(StatePoolTest, DescriptorsOfOtherUsers) {
  UseDatabase("hotel.db");
  // A descriptor for another database makes its user entry current; that
  // entry has no database here, and the failure does not show its password.
  try {
    StateCollection()->Get(StateCollection()->Reserve("R", "(embedded)", "other.db", "sa", "pw"), daptDbx, true);
    ADD_FAILURE() << "no failure";
  } catch (const std::exception& e) {
    EXPECT_EQ(String(e.what()).find("=pw"), String::npos) << e.what();
  }
  EXPECT_EQ(StateCollection()->Count(), 0);
  EXPECT_EQ(Count(bmStateConnected), 0);

  // An item whose descriptor names another database than the current entry.
  StateCollection()->DBUserList()->SetIndex(0);
  auto meta = StateCollection()->Reserve("R", "(embedded)", "other.db", "sa", "pw");
  meta->Params().SetValues("DbAccessProvider", "Dbx");
  try {
    new TStateItem(StateCollection(), std::move(meta));
    ADD_FAILURE() << "no failure";
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(),
              "TStateItem.Create: DbUser at current index does not mach metadata (Meta: Host=(embedded); "
              "Db=other.db; DbUser: Index=0; Host=(embedded); Db=hotel.db)");
  }
  EXPECT_EQ(StateCollection()->Count(), 0);

  // The database adapter "Ado" does not exist: no state, no item.
  EXPECT_THROW(StateCollection()->Get("A", false, daptAdo), EMirvanoException);
  EXPECT_EQ(StateCollection()->Count(), 0);
}

}  // namespace
}  // namespace mirvano

namespace mirvano {
namespace {

// A state whose transaction outcome the test decides.
class TScriptedState : public TXState {
 public:
  TScriptedState() : TXState(nullptr) {}
  int Count = 0;  // -1: the connection is gone
  bool CommitFails = false;
  bool RollBackFails = false;
  int RollBacks = 0;

  bool GetConnected() override { return true; }
  void SetConnected(bool) override {}
  String GetConnectString() override { return String(); }
  void SetConnectString(const String&) override {}
  TStrings* GetParams() override { return &FParams; }
  void SetParams(const TStrings*) override {}
  int GetSPID() override { return 51; }
  TSQLConnection* GetSQLConnection() override { return nullptr; }
  TNestedTransaction* GetNestedTran() override { return nullptr; }
  void BeginTrans() override { ++Count; }
  void Cancel() override {}
  void Commit() override {
    if (CommitFails) throw Exception("commit failed");
    Count = 0;
  }
  void RollBack() override {
    ++RollBacks;
    if (RollBackFails) throw Exception("rollback failed");
    Count = 0;
  }
  void SetupConnection(const String&, const TStrings*, bool, int) override {}
  int Execute(const String&) override { return 0; }
  TDateTime GetServerDateTime() override { return 0; }
  bool InTransaction() override { return Count != 0; }
  int TransactionCount() override { return Count; }

 private:
  TStringList FParams;
};

class DropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUnits();
    Item = new TPoolableItem(StateCollection(), TPoolMetaFactory::Range("F", 0, true, 30, 60));
    State.SetPoolStateItem(Item);
  }
  void TearDown() override { StopUnits(); }
  bool InPool() const { return StateCollection()->Count() == 1; }

  TUnitsStopped Stopped;
  TScriptedState State;
  TPoolableItem* Item = nullptr;
};

TEST_F(DropTest, FailedCommitReportsItselfAndGivesTheStateBack) {
  State.Count = 1;
  State.CommitFails = true;
  try {
    TXState::Drop(&State, true);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "commit failed");
  }
  EXPECT_EQ(State.RollBacks, 1);
  ASSERT_TRUE(InPool());
  EXPECT_FALSE(Item->PoolMeta()->InUse());
}

TEST_F(DropTest, StateThatCannotGoBackAfterAFailedCommitLeavesThePool) {
  State.Count = 2;
  State.CommitFails = true;
  State.RollBackFails = true;
  try {
    TXState::Drop(&State, true);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "commit failed");  // not the return's complaint
  }
  EXPECT_FALSE(InPool());
}

TEST_F(DropTest, DeadStateIsNotCommittedNorRolledBackButGoesBack) {
  State.Count = -1;
  try {
    TXState::Drop(&State, true);
    ADD_FAILURE() << "no failure";
  } catch (const EBrokenConnectionException& e) {
    EXPECT_EQ(e.Message(), "TXState.Drop: Broken connection (Commit failed)");
  }
  EXPECT_FALSE(Item->PoolMeta()->InUse());

  Item->PoolMeta()->SetInUse(true, "F");
  TXState::Drop(&State, false);
  EXPECT_EQ(State.RollBacks, 0);
  EXPECT_FALSE(Item->PoolMeta()->InUse());
}

TEST_F(DropTest, OpenTransactionAtGetIsRolledBackFirst) {
  State.Count = 1;
  EXPECT_EQ(TXState::Get("F", &State, true), &State);
  EXPECT_EQ(State.RollBacks, 1);
  EXPECT_EQ(State.Count, 1);
  EXPECT_EQ(TXState::Get("F", &State, false), &State);
  EXPECT_EQ(State.Count, 1);
}

}  // namespace
}  // namespace mirvano

namespace mirvano {
namespace {

// Keeps the parameter lists that the pool and TXState post to it.
class TCapturingSink : public TLogSink {
 public:
  struct Post {
    TLogEntryType Type;
    String Text;
    TParamNameArray Names;
    std::vector<String> Values;
  };
  std::vector<Post> Posts;
  void Post(TLogEntryType EntryType, int, std::unique_ptr<TLogMessage> Message) override {
    auto* list = dynamic_cast<TParameterList*>(Message.get());
    if (list == nullptr) return;
    if (list->Text.rfind("TStateCollection.", 0) != 0 && list->Text.rfind("TXState.", 0) != 0) return;
    std::vector<String> values;
    for (const TVarRec& v : list->ConstArray) values.push_back(v.AsText());
    Posts.push_back({EntryType, list->Text, list->ParamNameArray, values});
  }
};

TEST_F(StatePoolTest, TracesTheFirstInitAndAStrayTransaction) {
  TCapturingSink sink;
  LogSink = &sink;
  UseDatabase("hotel.db");
  StateCollection()->Init(ptNormal, String(), String());  // the list exists now: no second post
  ASSERT_EQ(sink.Posts.size(), 1u);
  EXPECT_EQ(sink.Posts[0].Type, letInfo);
  EXPECT_EQ(sink.Posts[0].Text, "TStateCollection.Init");
  EXPECT_EQ(sink.Posts[0].Names, (TParamNameArray{"ServerName", "DatabaseName"}));
  EXPECT_EQ(sink.Posts[0].Values, (std::vector<String>{"(embedded)", "hotel.db"}));

  TXState* a = TXState::Get("A", nullptr, true);
  TXState::Drop(a, false, true);  // kept in use, transaction closed
  a->BeginTrans();
  TXState::Get("B", a, true);
  ASSERT_EQ(sink.Posts.size(), 2u);
  EXPECT_EQ(sink.Posts[1].Type, letError);
  EXPECT_EQ(sink.Posts[1].Text, "TXState.Get State.InTransaction discovered, should not be possible!");
  EXPECT_EQ(sink.Posts[1].Values, (std::vector<String>{"", "A"}));
  EXPECT_EQ(a->TransactionCount(), 1);
  LogSink = nullptr;
  TXState::Drop(a, false);
}

}  // namespace
}  // namespace mirvano
