// The extended query's client dataset and write statements on the scripted
// server: event codes, applying with its failures, temporary and real
// identities, fields made from the attributes, and the exact statement texts.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>

#include "data/DataComponents.h"
#include "data/DbAdaptDBX.h"
#include "data/MirvanoFX.h"
#include "data/PoolableState.h"
#include "data/ScriptedStates_testutil.h"
#include "foundation/SystemTL.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// Builds the Customer definition used by most tests. CustomerNumber is the only column added with
// all three flags set, and the write statements below find rows by it, in their WHERE clauses and
// in the parameters bound to them.
std::unique_ptr<TTableDef> CustomerDef() {
  auto def = std::make_unique<TTableDef>(true);
  def->SetTableName("Customer");
  def->Add("CustomerNumber", ftInteger, 0, true, true, true, 0, 0, "", "", "", "");
  def->Add("Name", ftString, 50, false, true, false, 0, 0, "", "", "", "");
  def->Add("CountryNumber", ftInteger, 0, false, true, false, 0, 0, "", "", "", "");
  return def;
}

// Builds the Address definition: AddressId is auto-increment with size 4, which CreateField turns
// into a plain ftInteger field. INSERT statements leave AddressId out, and new client rows get a
// negative temporary identity until the server gives the real one.
std::unique_ptr<TTableDef> AddressDef() {
  auto def = std::make_unique<TTableDef>(true);
  def->SetTableName("Address");
  def->Add("AddressId", ftAutoInc, 4, true, true, true, 0, 0, "", "", "", "");
  def->Add("Street", ftString, 50, false, true, false, 0, 0, "", "", "", "");
  return def;
}

// Scripted reply for any statement naming dbo.Customer: two rows, (1, Alba, 46) and (2, Berg, 47).
// Tests rely on these values for the record count 2, the CSV "1,2", and the lookups 46 to Sverige
// and 47 to Norge.
TDbxResult CustomerRows() {
  return TScriptedServer::Table({{"CustomerNumber", ftInteger}, {"Name", ftString}, {"CountryNumber", ftInteger}},
                                {{TDbxValue::FromInt(1), TDbxValue::FromText("Alba"), TDbxValue::FromInt(46)},
                                 {TDbxValue::FromInt(2), TDbxValue::FromText("Berg"), TDbxValue::FromInt(47)}});
}

// Scripted reply for dbo.Address: a single row with AddressId 5. Rows added later get temporary
// identities that start at -1, whatever ids are loaded.
TDbxResult AddressRows() {
  return TScriptedServer::Table({{"AddressId", ftAutoInc}, {"Street", ftString}},
                                {{TDbxValue::FromInt(5), TDbxValue::FromText("Main")}});
}

// A statement as the server receives it: parameters as "?".
String Positional(const String& AText) {
  String out;
  // Replaces each ":name" with one "?", so a statement built with named parameters can be compared
  // with the text the server records. For example, "WHERE
  // dbo.Customer.CustomerNumber=:CustomerNumber\r\n" becomes "WHERE
  // dbo.Customer.CustomerNumber=?\r\n".
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] != ':') {
      out += AText[i];
      continue;
    }
    // The loop below skips letters, digits and underscores after the colon, so
    // ":0new_CustomerNumber" also collapses to a single "?". A colon with no name after it still
    // gives a "?".
    out += '?';
    while (i + 1 < AText.size() && (std::isalnum(static_cast<unsigned char>(AText[i + 1])) || AText[i + 1] == '_')) ++i;
  }
  return out;
}

// Builds on the scripted-states fixture, whose Server and Writable state the tests use directly.
// Only tests that need the pooled read-only state call StartPool.
class ClientTest : public testing::TScriptedStatesTest {
 protected:
  // The state pool on the scripted server: the read-only default state and
  // the named states that GetLastSQL takes.
  void StartPool() {
    Units = std::make_unique<TUnitsRunning>();
    // The user file points the pool at the scripted server's host name, so pooled states send
    // their statements to the same Server whose calls the tests inspect.
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=" << Server.HostName()
                                             << "\nDatabaseName=hotel\n";
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
  }
  void TearDown() override {
    // Units is released first, while the base fixture's server and states still exist.
    Units.reset();
    TScriptedStatesTest::TearDown();
  }
  testing::TTempFolder Folder;
  std::unique_ptr<TUnitsRunning> Units;

  std::unique_ptr<TExtQuery> Query(std::unique_ptr<TTableDef> ADef, TXState* AState) {
    // Passing a nullptr state makes the query fall back to the pool's default state. After
    // StartPool that state is read-only, which is what the read-only tests rely on.
    auto q = std::make_unique<TExtQuery>(nullptr, AState);
    q->SetTableDef(ADef.get());
    return q;
  }
  std::vector<TScriptedServer::TCall> Sent(const String& fragment) const {
    std::vector<TScriptedServer::TCall> out;
    // A substring match, kept in sending order. "UPDATE Customer" therefore also matches "UPDATE
    // Customer SET Name=? ...".
    for (const auto& c : Server.Calls())
      if (c.Sql.find(fragment) != String::npos) out.push_back(c);
    return out;
  }
  // The writes and transaction calls sent, in order.
  std::vector<String> Writes() const {
    std::vector<String> out;
    // Keeps calls whose text starts with INSERT, UPDATE or DELETE (rfind at position 0 is a prefix
    // test), plus those starting with '<'. The tests compare the transaction markers BeginText and
    // CommitText as such entries, so element 0 of the result is the begin marker.
    for (const auto& c : Server.Calls())
      if (c.Sql.rfind("INSERT", 0) == 0 || c.Sql.rfind("UPDATE", 0) == 0 || c.Sql.rfind("DELETE", 0) == 0 ||
          c.Sql[0] == '<')
        out.push_back(c.Sql);
    return out;
  }
};

// The client is created lazily, and only once. A plain Open of the query does not create it. The
// provider's name is "Provider" followed by digits, and the client refers to that provider by the
// same name.
TEST_F(ClientTest, ClientIsMadeOnceWithANamedProviderAndBecomesTheCurrentDataset) {
  auto q = Query(CustomerDef(), Writable.get());
  EXPECT_FALSE(q->HasClient());
  Server.On("dbo.Customer", CustomerRows());
  q->Open();
  EXPECT_FALSE(q->HasClient());
  q->Close();
  int created = 0;
  q->AfterClientCreated = [&](TDataSet* ds) {
    ++created;
    EXPECT_EQ(ds, q.get());
  };
  TBasicClient* client = q->Client();
  EXPECT_EQ(q->Client(), client);
  EXPECT_EQ(created, 1);
  ASSERT_NE(q->Provider(), nullptr);
  const String name = q->Provider()->Name();
  // Longer than 8 characters means at least one character follows "Provider". The next check
  // requires every character from index 8 onward to be a digit.
  ASSERT_GT(name.size(), 8u);
  EXPECT_EQ(name.substr(0, 8), "Provider");
  EXPECT_EQ(name.find_first_not_of("0123456789", 8), String::npos) << name;
  EXPECT_EQ(client->ProviderName, name);
  // No auto-increment attribute: no new-row handler.
  EXPECT_FALSE(static_cast<bool>(client->OnNewRecord));

  // Once the client is open, it becomes the query's active dataset. The query's Edit and
  // SetAsString then act on the client's current row, which is why the query reports Modified.
  client->Open();
  EXPECT_EQ(&q->ActiveDataset(), client);
  EXPECT_TRUE(q->ActiveExt());
  q->Edit();
  q->SetAsString("Name", "Cedar");
  EXPECT_EQ(client->FieldByName("Name").AsString(), "Cedar");
  EXPECT_TRUE(q->Modified());
  // Closing clears the index name and tells the query.
  client->SetIndexFieldNames("");
  // An index is set up so the test can check that Close clears IndexName. The same Close also
  // hands the active dataset back to the query.
  client->AddIndex("ByName", "Name");
  client->SetIndexName("ByName");
  client->Close();
  EXPECT_EQ(client->IndexName(), "");
  EXPECT_FALSE(q->ActiveExt());
  EXPECT_EQ(&q->ActiveDataset(), q.get());
}

TEST_F(ClientTest, EventCodesFollowTheDatasetEvents) {
  auto q = Query(AddressDef(), Writable.get());
  Server.On("dbo.Address", AddressRows());
  TBasicClient* client = q->Client();
  std::vector<int> codes;
  int idAtNewRecord = 0;
  bool insertingAtBeforeCancel = false;
  // The observer receives every event code, with Data set to the client itself. It records the
  // AddressId seen at ceNewRecord and whether the client was still in dsInsert at ceBeforeCancel.
  std::unique_ptr<TvxObserver> observer(client->EventSubject()->CreateAttached([&](TvxObserver*, int Msg, void* Data) {
    EXPECT_EQ(Data, client);
    codes.push_back(Msg);
    if (Msg == ceNewRecord) idAtNewRecord = client->FieldByName("AddressId").AsInteger();
    if (Msg == ceBeforeCancel) insertingAtBeforeCancel = client->State() == dsInsert;
  }));
  std::vector<int> queryCodes;
  // The query hears them too (through its own observer).
  client->Open();
  // The query opens for the provider and announces its (automatic) fields.
  EXPECT_EQ(codes, (std::vector<int>{ceBeforeOpen, ceFieldsCreated, ceAfterOpen, ceAfterScroll}));

  codes.clear();
  client->Insert();
  // Insert fires before-insert and before-scroll, then ceNewRecord, which is where the temporary
  // identity is already set. The first temporary identity is -1.
  EXPECT_EQ(codes, (std::vector<int>{ceBeforeInsert, ceBeforeScroll, ceNewRecord, ceAfterInsert, ceAfterScroll}));
  EXPECT_EQ(idAtNewRecord, -1);

  codes.clear();
  client->Cancel();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), ceBeforeCancel);
  EXPECT_TRUE(insertingAtBeforeCancel);
  EXPECT_NE(std::find(codes.begin(), codes.end(), ceAfterCancel), codes.end());

  // Temporary identities count down over the query's life, across reopens.
  client->Append();
  // Worked count: Insert took -1 (cancelled), this Append takes -2 and posts, and the next Append
  // takes -3 (cancelled). After Close and Open the following Append gets -4, so cancelled numbers
  // are not reused and reopening does not reset the counter.
  client->Post();
  client->Append();
  EXPECT_EQ(client->FieldByName("AddressId").AsInteger(), -3);
  client->Cancel();
  client->Close();
  client->Open();
  client->Append();
  EXPECT_EQ(client->FieldByName("AddressId").AsInteger(), -4);
  client->Cancel();

  codes.clear();
  // Recreating the field definitions fires only ceFieldsCreated and leaves the event subject
  // enabled.
  client->CreateFieldDefs(false);
  EXPECT_EQ(codes, (std::vector<int>{ceFieldsCreated}));
  EXPECT_TRUE(client->EventSubject()->Enabled());

  // A failing observer reaches whoever triggered the event.
  std::unique_ptr<TvxObserver> failing(
      client->EventSubject()->CreateAttached([](TvxObserver*, int Msg, void*) {
        if (Msg == ceBeforeEdit) throw Exception("refused");
      }));
  // The exception thrown by the observer at ceBeforeEdit comes out of Edit itself, and the client
  // stays in browse state.
  EXPECT_THROW(client->Edit(), Exception);
  EXPECT_EQ(client->State(), dsBrowse);
}

// Changes are made in the order edit row 1, append row 3, delete row 2. They are sent between one
// begin and one commit, in that same order. Each UPDATE sets only the changed column and finds the
// row by CustomerNumber. Each INSERT lists only the columns that were given values.
TEST_F(ClientTest, ApplyingWritesInsertsUpdatesAndDeletesInOneTransaction) {
  auto q = Query(CustomerDef(), Writable.get());
  Server.On("dbo.Customer", CustomerRows());
  Server.On("UPDATE Customer", TScriptedServer::Affected(1));
  Server.On("INSERT INTO Customer", TScriptedServer::Affected(1));
  Server.On("DELETE FROM Customer", TScriptedServer::Affected(1));
  TBasicClient* client = q->Client();
  client->Open();
  client->Edit();
  client->FieldByName("Name").SetAsString("Aros");
  client->Append();
  client->FieldByName("CustomerNumber").SetAsInteger(3);
  client->FieldByName("Name").SetAsString("Dal");
  client->Post();
  client->Locate("CustomerNumber", Variant(2));
  client->Delete();
  // Clearing the calls drops the opening SELECT, so Writes holds only the apply.
  Server.ClearCalls();
  int count = 0;
  EXPECT_TRUE(client->ExtApplyUpdates(count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Writes(), (std::vector<String>{TScriptedServer::BeginText,
                                           "UPDATE Customer SET Name=? WHERE CustomerNumber=?",
                                           "INSERT INTO Customer (CustomerNumber,Name) VALUES (?,?)",
                                           "DELETE FROM Customer WHERE CustomerNumber=?",
                                           TScriptedServer::CommitText}));
  const auto updates = Sent("UPDATE Customer");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].Params[0].AsText(), "Aros");
  // The second parameter is the row's key, CustomerNumber 1, taken from the edited row.
  EXPECT_EQ(updates[0].Params[1].AsInt(), 1);
  EXPECT_EQ(client->ChangeCount(), 0);
  EXPECT_FALSE(q->Modified());
  // Nothing pending: nothing is sent. MaxErrors is not passed on.
  Server.ClearCalls();
  EXPECT_EQ(client->ApplyUpdates(5), 0);
  EXPECT_TRUE(Server.Calls().empty());
}

// The state is checked before anything is sent, so the posted change stays in the log (ChangeCount
// 1). The message text is compared exactly as the code produces it.
TEST_F(ClientTest, ReadOnlyStateIsRefusedBeforeAnythingIsSent) {
  StartPool();
  auto q = Query(CustomerDef(), nullptr);
  Server.On("dbo.Customer", CustomerRows());
  TBasicClient* client = q->Client();
  client->Open();
  client->Edit();
  client->FieldByName("Name").SetAsString("x");
  client->Post();
  Server.ClearCalls();
  try {
    client->ApplyUpdates(0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TExtQuery(TBasicClient).ApplyUpdates on ReadOnly state not permited!");
  }
  EXPECT_TRUE(Server.Calls().empty());
  EXPECT_EQ(client->ChangeCount(), 1);
}

TEST_F(ClientTest, RefusedRowIsReportedWithItsCriteriaAndStatements) {
  StartPool();
  // The DBCC INPUTBUFFER reply supplies the text that the error message reports after "Last SQL:".
  Server.On("DBCC INPUTBUFFER", TScriptedServer::Table({{"EventType", ftString},
                                                        {"Parameters", ftSmallint},
                                                        {"EventInfo", ftString}},
                                                       {{TDbxValue::FromText("Language Event"), TDbxValue::FromInt(0),
                                                         TDbxValue::FromText("INSERT INTO Customer")}}));
  auto q = Query(CustomerDef(), Writable.get());
  // The criterion CountryNumber=46 shows up in the report as the Customer params and in the
  // query's SELECT text.
  q->SetAsInteger("CountryNumber", 46);
  Server.On("dbo.Customer", CustomerRows());
  Server.Fail("UPDATE Customer", "Violation of PRIMARY KEY constraint 'PK_Customer'.", "23000", 2627);
  TBasicClient* client = q->Client();
  client->Open();
  client->Edit();
  client->FieldByName("CustomerNumber").SetAsInteger(2);
  try {
    client->ApplyUpdates(0);
    FAIL();
  } catch (const Exception& e) {
    const String m = e.Message();
    // The parts of the report are separated by carriage returns. The server's message comes first,
    // prefixed with "TBasicClient.ApplyUpdates: ".
    EXPECT_EQ(m.rfind("TBasicClient.ApplyUpdates: Violation of PRIMARY KEY constraint 'PK_Customer'.\r", 0), 0u) << m;
    EXPECT_NE(m.find("\rCustomer params: "), String::npos) << m;
    EXPECT_NE(m.find("\rLast SQL: INSERT INTO Customer"), String::npos) << m;
    EXPECT_NE(m.find("\rTExtQuery.SQL (may be incorrect SQL): /*TExtQuery.CreateSQL*/ SELECT"), String::npos) << m;
  }
  // The refused change is gone; the row shows its original values.
  EXPECT_EQ(client->ChangeCount(), 0);
  EXPECT_EQ(client->FieldByName("CustomerNumber").AsInteger(), 1);

  client->SetReRaiseReconcileError(false);
  client->Edit();
  client->FieldByName("CustomerNumber").SetAsInteger(2);
  // With re-raising off, ApplyUpdates returns the number of failed rows (1) and ReconciledError
  // keeps the server's text. ExtApplyUpdates reports the same failure by returning false, with
  // count 1.
  EXPECT_EQ(client->ApplyUpdates(0), 1);
  EXPECT_EQ(client->ReconciledError(), "Violation of PRIMARY KEY constraint 'PK_Customer'.");
  int count = 0;
  client->Edit();
  client->FieldByName("CustomerNumber").SetAsInteger(2);
  EXPECT_FALSE(client->ExtApplyUpdates(count));
  EXPECT_EQ(count, 1);
}

TEST_F(ClientTest, LostConnectionKeepsTheChangeAndIsRetriedOnceOutsideATransaction) {
  // Reconnecting needs both switches: ReconnectAllowed on the state and ReconnectEnabled on the
  // query. The first case turns off only the query's switch.
  Writable->SetReconnectAllowed(true);
  auto q = Query(CustomerDef(), Writable.get());
  Server.On("dbo.Customer", CustomerRows());
  Server.On("UPDATE Customer", TScriptedServer::Affected(1));
  TBasicClient* client = q->Client();
  client->Open();
  client->Edit();
  client->FieldByName("Name").SetAsString("Aros");
  client->Post();

  // Without reconnecting, the failure reaches the caller and the change stays.
  q->SetReconnectEnabled(false);
  Server.BreakConnections();
  EXPECT_THROW(client->ApplyUpdates(0), Exception);
  EXPECT_EQ(client->ChangeCount(), 1);
  EXPECT_EQ(client->FieldByName("Name").AsString(), "Aros");

  // With reconnecting, the whole log is applied again on the new connection.
  q->SetReconnectEnabled(true);
  Server.ClearCalls();
  EXPECT_EQ(client->ApplyUpdates(0), 0);
  EXPECT_EQ(client->ChangeCount(), 0);
  const auto updates = Sent("UPDATE Customer");
  ASSERT_EQ(updates.size(), 1u);
  // A connection number above 1 shows that the update went over a connection opened after the
  // break.
  EXPECT_GT(updates[0].Connection, 1);

  // Inside a transaction nothing is retried: the broken command is reported.
  client->Edit();
  client->FieldByName("Name").SetAsString("Berg");
  client->Post();
  // Once the state has started a transaction, the apply is not retried. The broken-connection
  // exception carries the apply's own message, no UPDATE is recorded, and the change remains in
  // the log.
  Writable->StartTransaction();
  Server.BreakConnections();
  Server.ClearCalls();
  try {
    client->ApplyUpdates(0);
    FAIL();
  } catch (const EBrokenConnectionException& e) {
    EXPECT_NE(e.Message().find("Broken connection (Command failed)\rTBasicClient.ApplyUpdates: General network error"),
              String::npos)
        << e.Message();
  }
  EXPECT_TRUE(Sent("UPDATE Customer").empty());
  EXPECT_EQ(client->ChangeCount(), 1);
}

TEST_F(ClientTest, AnOwnerThatIsNotAQueryGetsTheFailedRowsCounted) {
  auto q = Query(CustomerDef(), Writable.get());
  Server.On("dbo.Customer", CustomerRows());
  Server.Fail("UPDATE Customer", "Violation of PRIMARY KEY constraint 'PK_Customer'.", "23000", 2627);
  TComponent owner(nullptr);
  // This client's owner is a plain TComponent, not a query. It borrows the provider of the query's
  // client, and ApplyUpdates returns the failed-row count (1) instead of raising.
  TBasicClient client(&owner);
  client.SetProvider(q->Client()->Provider());
  client.Open();
  client.Edit();
  client.FieldByName("CustomerNumber").SetAsInteger(2);
  EXPECT_EQ(client.ApplyUpdates(0), 1);
  // A failure with nothing counted is raised.
  client.Edit();
  client.FieldByName("CustomerNumber").SetAsInteger(2);
  // Without a provider the apply fails with no row counted, and that failure is raised.
  client.SetProvider(nullptr);
  EXPECT_THROW(client.ApplyUpdates(0), Exception);
}

TEST_F(ClientTest, AppliedNewRowTakesTheIdentityTheServerGave) {
  auto q = Query(AddressDef(), Writable.get());
  Server.On("dbo.Address", AddressRows());
  Server.On("INSERT INTO Address", TScriptedServer::Affected(1));
  Server.On("UPDATE Address", TScriptedServer::Affected(1));
  // The "@@Identity" reply of 77 is the identity the client puts in place of the temporary -1
  // after the INSERT.
  Server.On("@@Identity", TScriptedServer::Scalar("", TDbxValue::FromInt(77)));
  TBasicClient* client = q->Client();
  client->Open();
  client->Append();
  EXPECT_EQ(client->FieldByName("AddressId").AsInteger(), -1);
  client->FieldByName("Street").SetAsString("Side");
  client->Post();
  Server.ClearCalls();
  EXPECT_EQ(client->ApplyUpdates(0), 0);
  // Element 0 is the begin marker, so element 1 is the INSERT. AddressId does not appear in it.
  EXPECT_EQ(Writes()[1], "INSERT INTO Address (Street) VALUES (?)");
  EXPECT_EQ(client->FieldByName("AddressId").AsInteger(), 77);
  EXPECT_EQ(client->ChangeCount(), 0);
  // A later change of the row finds it by its real key.
  client->Edit();
  client->FieldByName("Street").SetAsString("Corner");
  Server.ClearCalls();
  EXPECT_EQ(client->ApplyUpdates(0), 0);
  const auto updates = Sent("UPDATE Address");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].Sql, "UPDATE Address SET Street=? WHERE AddressId=?");
  // The UPDATE finds the row by the real identity 77, which is bound as the last parameter.
  EXPECT_EQ(updates[0].Params.back().AsInt(), 77);
}

TEST_F(ClientTest, RowOperations) {
  auto q = Query(CustomerDef(), Writable.get());
  Server.On("dbo.Customer", CustomerRows());
  TBasicClient* client = q->Client();
  // A closed client yields an empty list.
  EXPECT_EQ(client->GetValuesAsCSV("CustomerNumber"), "");
  client->Open();
  // Listing the values walks the rows and leaves the cursor at the end, which the Eof check shows.
  EXPECT_EQ(client->GetValuesAsCSV("CustomerNumber"), "1,2");
  EXPECT_TRUE(client->Eof());
  EXPECT_TRUE(client->LocateByRecNo(2, "Test"));
  EXPECT_EQ(client->RecNo(), 2);
  // Record number 7 is outside the 2 records. The message names the caller's tag "Test", the
  // dataset class, the record count and the filter state.
  try {
    client->LocateByRecNo(7, "Test");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind("TBasicClient.LocateByRecNo: Test: Unable to find 7 RecId in TExtQuery dataset with 2 "
                                "records.\r(Filtered: 0 Filter= \"\")\r\r",
                                0),
              0u)
        << e.Message();
  }

  // A copy: the same columns and rows; the source stays on its row.
  TBasicClient copy(nullptr);
  client->SetRecNo(2);
  // Assign copies the field definitions and all rows but does not move the source off record 2.
  // Assigning from a component that is not a dataset throws.
  copy.Assign(client);
  EXPECT_EQ(copy.FieldDefs().Count(), 3);
  EXPECT_EQ(copy.RecordCount(), 2);
  EXPECT_EQ(copy.GetValuesAsCSV("Name"), "Alba,Berg");
  EXPECT_EQ(client->RecNo(), 2);
  TComponent other(nullptr);
  EXPECT_THROW(copy.Assign(&other), Exception);

  client->DisableControls();
  // Deleting every row does not re-enable the controls the caller disabled. After that,
  // LocateByRecNo(0) on the empty dataset returns false rather than raising.
  client->DeleteAll();
  EXPECT_TRUE(client->IsEmpty());
  EXPECT_TRUE(client->ControlsDisabled());
  client->EnableControls();
  EXPECT_FALSE(client->ControlsDisabled());
  EXPECT_FALSE(client->LocateByRecNo(0, "Test"));
}

TEST_F(ClientTest, AutoFieldsAreMadeFromTheAttributes) {
  auto def = AddressDef();
  def->Add("Amount", ftFMTBcd, 0, false, true, false, 0, 0, "", "", "", "");
  // Items(2) is Amount, the third column added. Its currency flag and precision 10 are expected on
  // the client's field.
  def->Items(2)->IsSpecial = true;
  def->Items(2)->IsCurrency = true;
  def->Items(2)->Precision = 10;
  auto q = Query(std::move(def), Writable.get());
  // With smParam and smAuto, Open itself creates the client and builds its fields from the
  // attributes.
  q->SetSelectMode({smParam, smAuto});
  Server.On("dbo.Address",
            TScriptedServer::Table({{"AddressId", ftAutoInc}, {"Street", ftString}, {"Amount", ftFMTBcd}}, {}));
  q->Open();
  ASSERT_TRUE(q->HasClient());
  TBasicClient* client = q->Client();
  ASSERT_EQ(client->FieldCount(), 3u);
  EXPECT_EQ(client->Fields(0).FieldName(), "AddressId");
  // The ftAutoInc attribute of size 4 becomes an ftInteger field with size 0. The string keeps its
  // size 50.
  EXPECT_EQ(client->Fields(0).DataType(), ftInteger);
  EXPECT_EQ(client->Fields(0).Size(), 0);
  EXPECT_EQ(client->Fields(1).Size(), 50);
  EXPECT_TRUE(client->Fields(2).CurrencyDisplay());
  EXPECT_EQ(client->Fields(2).Precision(), 10);
  EXPECT_EQ(q->FieldCount(), 3u);

  TClientDataSet ds(nullptr);
  const struct {
    TFieldType Type;
    int Size;
    const char* Message;
  } refused[] = {
      {ftAutoInc, 8, "DataComponents.CreateField: ftAutoInc. Unknown size (8!"},
      {ftCursor, 0, "DataComponents.CreateField: Unknown DataType (22!"},
  };
  for (const auto& c : refused) {
    try {
      // Each call must throw with exactly the listed message. Reaching the next line means no
      // exception was raised.
      CreateField(&ds, "X", c.Type, c.Size, false, true, false);
      ADD_FAILURE() << c.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  // An ftAutoInc of size 2 becomes ftSmallint. The Required and Visible results follow from the
  // flags passed.
  TField* small = CreateField(&ds, "S", ftAutoInc, 2, true, false, false);
  EXPECT_EQ(small->DataType(), ftSmallint);
  EXPECT_TRUE(small->Required());
  EXPECT_TRUE(small->Visible());
  // Names match without regard to case, so "s" returns the existing field "S", and the second
  // call's type and size have no effect.
  EXPECT_EQ(CreateField(&ds, "s", ftString, 10, false, true, false), small);
}

TEST_F(ClientTest, LookupAttributeGivesTheClientALookupField) {
  auto countries = std::make_unique<TTableDef>(true);
  countries->SetTableName("Countries");
  countries->Add("CountryNumber", ftInteger, 0, true, true, true, 0, 0, "", "", "", "");
  countries->Add("CountryName", ftString, 30, false, true, false, 0, 0, "", "", "", "");
  auto lookup = Query(std::move(countries), Writable.get());
  auto def = CustomerDef();
  // The four trailing arguments describe the lookup: key field, lookup key field, lookup table and
  // result field.
  def->Add("CountryText", ftString, 30, false, true, false, 0, 0, "CountryNumber", "CountryNumber", "Countries",
           "CountryName");
  auto q = Query(std::move(def), Writable.get());
  q->TableDef()->Items(3)->BasicTab = lookup.get();
  // The lookup dataset is found by the table name of a BasicTab query, matched case-insensitively.
  // A table with no such attribute gives nullptr.
  EXPECT_EQ(q->GetLookupDataset("COUNTRIES"), lookup.get());
  EXPECT_EQ(q->GetLookupDataset("Customer"), nullptr);
  q->SetSelectMode({smParam, smAuto});
  Server.On("dbo.Countries", TScriptedServer::Table({{"CountryNumber", ftInteger}, {"CountryName", ftString}},
                                                    {{TDbxValue::FromInt(46), TDbxValue::FromText("Sverige")},
                                                     {TDbxValue::FromInt(47), TDbxValue::FromText("Norge")}}));
  Server.On("dbo.Customer", CustomerRows());
  q->Open();
  TBasicClient* client = q->Client();
  ASSERT_EQ(client->FieldCount(), 4u);
  EXPECT_EQ(client->Fields(3).FieldName(), "CountryText");
  EXPECT_EQ(client->Fields(3).FieldKind(), fkLookup);
  // The fourth client field is a lookup field bound to the lookup query's client, while the query
  // gets only the three stored columns.
  EXPECT_EQ(client->Fields(3).LookupDataSet, lookup->Client());
  // The query itself gets the plain columns only.
  EXPECT_EQ(q->FieldCount(), 3u);

  // With smCustom only the lookup fields are made.
  auto custom = Query(CustomerDef(), Writable.get());
  custom->TableDef()->Add("CountryText", ftString, 30, false, true, false, 0, 0, "CountryNumber", "CountryNumber",
                          "Countries", "CountryName");
  custom->TableDef()->Items(3)->BasicTab = lookup.get();
  custom->SetSelectMode({smParam, smAuto, smCustom});
  // With smCustom, CreateCustomFields makes only the lookup field, so the client has exactly one
  // field.
  custom->CreateCustomFields(true);
  ASSERT_EQ(custom->Client()->FieldCount(), 1u);
  EXPECT_EQ(custom->Client()->Fields(0).FieldKind(), fkLookup);
  custom->TableDef()->Items(3)->BasicTab = nullptr;

  lookup->Client()->Open();
  client->Open();
  // Worked lookup: row 1 has CountryNumber 46, which maps to Sverige, and row 2 has 47, which maps
  // to Norge.
  EXPECT_EQ(client->FieldByName("CountryText").AsString(), "Sverige");
  client->Next();
  EXPECT_EQ(client->FieldByName("CountryText").AsString(), "Norge");
}

TEST_F(ClientTest, DetailClientBindsToTheNestedFieldOfItsMaster) {
  auto master = Query(CustomerDef(), Writable.get());
  auto detail = Query(AddressDef(), Writable.get());
  // The detail's component name picks the master's field. "Name" exists on the master, but only as
  // a plain string column.
  detail->SetName("Name");
  Server.On("dbo.Customer", CustomerRows());
  master->Client()->Open();
  TDataSetFieldClient bound(detail.get());
  bound.SetMasterFX(master.get());
  // The master's field of that name is a plain column.
  try {
    bound.Open();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TDataSetFieldClient..SetActive: Master Client doesn't have a TDataSetField.");
  }
  detail->SetName("");
  try {
    bound.Open();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TDataSetFieldClient..SetActive: Client.Query doesn't have a component name.");
  }
  TComponent other(nullptr);
  // The bound client's owner must be a query. Any other owner makes Query() throw.
  TDataSetFieldClient foreign(&other);
  EXPECT_THROW(foreign.Query(), Exception);
}

// ---- write statements --------------------------------------------------------------

TEST_F(ClientTest, WriteStatementsAreBuiltFromTheAttributes) {
  // Each case prepares a fresh query, builds the statement for the query's current mode, and
  // checks the text (lines joined with "\r\n"), the bound values and what the server receives. A
  // value set before Edit or Delete becomes the WHERE criterion.
  const struct {
    const char* Name;
    std::function<void(TExtQuery&)> Prepare;
    std::vector<String> Lines;
    std::vector<std::pair<String, int>> Bound;
  } cases[] = {
      {"insert",
       [](TExtQuery& q) {
         q.Insert();
         q.SetAsInteger("CustomerNumber", 9);
         q.SetAsString("Name", "Dal");
         q.SetAsInteger("CountryNumber", 46);
       },
       {"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.Customer WITH (ROWLOCK) "
        "(CountryNumber,Name,CustomerNumber) VALUES (:CountryNumber,:Name,:CustomerNumber)"},
       {{"CustomerNumber", 9}, {"CountryNumber", 46}}},
      {"delete",
       [](TExtQuery& q) {
         q.SetAsInteger("CustomerNumber", 17);
         q.Delete();
       },
       {"/*TExtQuery.ExecSQLBuild*/ DELETE FROM dbo.Customer WITH (ROWLOCK)",
        "WHERE dbo.Customer.CustomerNumber=:CustomerNumber"},
       {{"CustomerNumber", 17}}},
      {"update",
       [](TExtQuery& q) {
         q.SetAsInteger("CustomerNumber", 1);
         q.Edit();
         q.SetAsInteger("CountryNumber", 46);
         q.SetAsString("Name", "Aros");
       },
       {"/*TExtQuery.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Customer SET Name=:Name", ",CountryNumber=:CountryNumber",
        "WHERE dbo.Customer.CustomerNumber=:CustomerNumber"},
       {{"CustomerNumber", 1}, {"CountryNumber", 46}}},
      // The key itself: the new value gets a parameter of its own.
      {"update of the key",
       [](TExtQuery& q) {
         q.SetAsInteger("CustomerNumber", 1);
         q.Edit();
         q.SetAsInteger("CustomerNumber", 2);
       },
       {"/*TExtQuery.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Customer SET CustomerNumber=:0new_CustomerNumber",
        "WHERE dbo.Customer.CustomerNumber=:CustomerNumber"},
       {{"CustomerNumber", 1}, {"0new_CustomerNumber", 2}}},
  };
  for (const auto& c : cases) {
    auto q = Query(CustomerDef(), Writable.get());
    c.Prepare(*q);
    Server.ClearCalls();
    // Each case's text contains dbo.Customer, so this one reply answers every case with one
    // affected row.
    Server.On("dbo.Customer", TScriptedServer::Affected(1));
    String text;
    for (const String& line : c.Lines) text += line + "\r\n";
    q->ExecSQLBuild(q->ExecSQLMode());
    EXPECT_EQ(q->SQL().Text(), text) << c.Name;
    for (const auto& [param, value] : c.Bound) EXPECT_EQ(q->ParamByName(param).Value().AsInt(), value) << c.Name << param;
    // The base class's ExecSQL runs the text built above as it stands, so it can be compared with
    // what the server receives.
    EXPECT_EQ(q->TBaseQuery::ExecSQL(false), 1) << c.Name;
    ASSERT_EQ(Server.Calls().size(), 1u) << c.Name;
    EXPECT_EQ(Server.Calls()[0].Sql, Positional(text)) << c.Name;
  }
}

TEST_F(ClientTest, ExecSQLRunsOnceAndResetsTheQuery) {
  auto q = Query(CustomerDef(), Writable.get());
  Server.On("DELETE FROM dbo.Customer", TScriptedServer::Affected(1));
  q->SetAsInteger("CustomerNumber", 17);
  q->SetOrderBySQL("ORDER BY Name");
  q->Delete();
  // A successful ExecSQL returns 1 affected row. It then resets the mode, the SQL text, the SELECT
  // and ORDER BY parts and the criteria, leaving CustomerNumber null.
  EXPECT_EQ(q->ExecSQL(false, true), 1);
  EXPECT_EQ(q->ExecSQLMode(), esqlNone);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->SQL().Text(), "");
  EXPECT_EQ(q->SelectSQL().Count(), 0);
  EXPECT_EQ(q->OrderBySQL(), "");
  EXPECT_TRUE(q->GetIsNull("CustomerNumber"));
  ASSERT_EQ(Sent("DELETE").size(), 1u);

  // A failing statement resets too, and its failure reaches the caller.
  Server.Fail("INSERT INTO dbo.Customer", "Cannot insert duplicate key row", "23000", 2601);
  q->Insert();
  q->SetAsInteger("CustomerNumber", 1);
  EXPECT_THROW(q->ExecSQL(false, true), Exception);
  EXPECT_EQ(q->SelectSQL().Count(), 0);
  EXPECT_TRUE(q->GetIsNull("CustomerNumber"));

  // An INSERT without values is refused; nothing runs.
  Server.ClearCalls();
  q->Insert();
  // An insert with no values set is refused before sending, and the mode is still reset to
  // esqlNone.
  EXPECT_THROW(q->ExecSQL(false, true), Exception);
  EXPECT_TRUE(Server.Calls().empty());
  EXPECT_EQ(q->ExecSQLMode(), esqlNone);

  // On the read-only state: refused, not reset.
  StartPool();
  auto r = Query(CustomerDef(), nullptr);
  r->SetAsInteger("CustomerNumber", 17);
  r->Delete();
  try {
    // On the read-only default state the refusal comes before the reset. The built DELETE text
    // stays in SQL, and nothing reaches the server.
    r->ExecSQL(false, true);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TExtQuery.ExecSQL: Do not use ReadOnly connection!");
  }
  EXPECT_NE(r->SQL().Text().find("DELETE FROM dbo.Customer"), String::npos);
  EXPECT_TRUE(Sent("DELETE").empty());
}

TEST_F(ClientTest, OpenClientTakesTheRowOperationsAndGetIdentityAppliesFirst) {
  auto q = Query(CustomerDef(), Writable.get());
  Server.On("dbo.Customer", CustomerRows());
  Server.On("UPDATE Customer", TScriptedServer::Affected(1));
  Server.On("@@Identity", TScriptedServer::Scalar("", TDbxValue::FromInt(12)));
  q->Client()->Open();
  Server.ClearCalls();
  // With the client open, the query's Edit and Post act on the client and are logged there as one
  // change. The query's write mode stays esqlNone.
  q->Edit();
  EXPECT_EQ(q->Client()->State(), dsEdit);
  EXPECT_EQ(q->ExecSQLMode(), esqlNone);
  q->SetAsString("Name", "Aros");
  q->Post();
  EXPECT_EQ(q->Client()->ChangeCount(), 1);
  int identity = 0;
  // GetIdentity first applies the pending change, which leaves the log empty. Only then does it
  // ask the server for the identity, so the UPDATE is sent before the identity query, which is the
  // last statement.
  EXPECT_TRUE(q->GetIdentity(identity));
  EXPECT_EQ(identity, 12);
  EXPECT_EQ(q->Client()->ChangeCount(), 0);
  const auto sent = Server.Statements();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_NE(sent[1].find("UPDATE Customer"), String::npos);
  EXPECT_NE(sent.back().find("/*TBaseQuery.GetIdentity*/ SELECT @@Identity"), String::npos);
}

}  // namespace
}  // namespace mirvano
