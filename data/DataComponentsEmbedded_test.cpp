// The extended query end to end on the embedded engine: a statement set by
// the caller as the invoice export sets it, and statements built from a
// table definition.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "data/DataComponents.h"
#include "data/DbAdaptDBX.h"
#include "platform/dbx/DbxTestFolder_testutil.h"

namespace mirvano {
namespace {

const char* const kSchema = R"(
CREATE TABLE Transactions (
  TransactionNumber INTEGER PRIMARY KEY, InvoiceBillNumber INT, ShowOnBillFlag INT, MovedDeleted INT,
  Payment INT, TextOverWrite VARCHAR(100), VATValue DECIMAL(9,2), PriceOverWrite FLOAT, Pieces INT);
INSERT INTO Transactions VALUES (1, 1001, 1, 0, 0, 'Room 12', 25.00, 1250.5, 2);
INSERT INTO Transactions VALUES (2, 1001, 1, 0, 0, NULL, NULL, -99.75, 1);
INSERT INTO Transactions VALUES (3, 1001, 0, 0, 0, 'hidden', 25, 10, 1);
INSERT INTO Transactions VALUES (4, 1001, 1, 1, 0, 'moved', 25, 10, 1);
INSERT INTO Transactions VALUES (5, 1001, 1, 0, 1, 'cash', 0, 10, 1);
INSERT INTO Transactions VALUES (6, 1002, 1, 0, 0, 'other bill', 12, 10, 1);
CREATE TABLE Customer (CustomerNumber INTEGER PRIMARY KEY, Name VARCHAR(50), CountryNumber INT);
INSERT INTO Customer VALUES (1, 'Alba', 46);
INSERT INTO Customer VALUES (2, 'Berg', 47);
INSERT INTO Customer VALUES (3, 'Aros', 46);
INSERT INTO Customer VALUES (4, 'Dal', NULL);
)";

class EmbeddedExtQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Folder.File("hotel.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    User = TDbUserSys::Create(&Users, Folder.File("UserId.Sys"), ptNormal);
    State = std::make_unique<TMSQLConnection>(nullptr);
    State->SetDbUser(User);
    State->SetupConnection("1", User->Params(), false, 2000);
    State->SetConnected(true);
    State->SetExplicitDefaults();
    SetDefaultStateSource([this] { return State.get(); });
  }
  void TearDown() override { SetDefaultStateSource(nullptr); }

  // The item rows of one bill, read as the invoice export reads them.
  std::vector<String> Items(TXState* AState, int ABillNo) {
    std::vector<String> rows;
    TExtQuery* query = new TExtQuery(nullptr, AState);
    try {
      query->SQL().Clear();
      query->SQL().Add("SELECT * FROM Transactions WITH ( NOLOCK )");
      query->SQL().Add(" WHERE ( InvoiceBillNumber = :BillNo");
      query->SQL().Add(" AND ( ShowOnBillFlag = 1 )");
      query->SQL().Add(" AND ( MovedDeleted = 0 )");
      query->SQL().Add(" AND ( Payment NOT IN (1, 2)))");
      query->ParamByName("BillNo").SetAsInteger(ABillNo);
      query->Open();
      for (query->First(); !query->Eof(); query->Next())
        rows.push_back(query->FieldByName("textoverwrite").AsString() + "|" +
                       IntToStr(query->FieldByName("VATVALUE").AsInteger()) + "|" +
                       CurrToInvariantStr(query->FieldByName("PriceOverWrite").AsCurrency()) + "|" +
                       query->FieldByName("Pieces").AsString());
    } catch (...) {
      delete query;
      throw;
    }
    delete query;
    return rows;
  }

  testing::TTempFolder Folder;
  TDbUserCollection Users;
  TDbUser* User = nullptr;
  std::unique_ptr<TMSQLConnection> State;
};

TEST_F(EmbeddedExtQueryTest, InvoiceItemsOnTheGivenStateAndOnTheDefaultState) {
  const std::vector<String> expected{"Room 12|25|1250.5000|2", "|0|-99.7500|1"};
  EXPECT_EQ(Items(State.get(), 1001), expected);
  EXPECT_TRUE(State->GetConnected());
  EXPECT_EQ(Items(nullptr, 1001), expected);
  EXPECT_EQ(Items(State.get(), 999), std::vector<String>{});
  EXPECT_TRUE(State->IsAlive());
}

TEST_F(EmbeddedExtQueryTest, MissingColumnFailsAndTheStateStaysUsable) {
  TExtQuery query(nullptr, State.get());
  query.SQL().Add("SELECT * FROM Transactions WITH ( NOLOCK ) WHERE InvoiceBillNumber = :BillNo");
  query.ParamByName("BillNo").SetAsInteger(1001);
  query.Open();
  EXPECT_THROW(query.FieldByName("Nope"), Exception);
  query.Close();

  TExtQuery bad(nullptr, State.get());
  bad.SQL().Add("SELECT Nope FROM Transactions");
  EXPECT_THROW(bad.Open(), Exception);
  EXPECT_EQ(Items(State.get(), 1002), std::vector<String>{"other bill|12|10.0000|1"});
}

TEST_F(EmbeddedExtQueryTest, StatementsBuiltFromTheTableDefinitionRun) {
  TTableDef def(true);
  def.SetTableName("Customer");
  def.Add("CustomerNumber", ftInteger, 0, true, true, true, 0, 0, "", "", "", "");
  def.Add("Name", ftString, 50, false, true, false, 0, 0, "", "", "", "");
  def.Add("CountryNumber", ftInteger, 0, false, true, false, 0, 0, "", "", "", "");

  auto names = [](TExtQuery& q) {
    String out;
    for (q.First(); !q.Eof(); q.Next()) out += q.GetAsString("Name") + ";";
    return out;
  };

  TExtQuery q(nullptr, State.get());
  q.SetTableDef(&def);
  q.SetAsString("Name", "A%");
  q.SetOperator("Name", {oiwLIKE});
  q.TableDef()->GetItem("CustomerNumber")->SortNumber = -1;
  q.Open();
  EXPECT_EQ(names(q), "Aros;Alba;");
  EXPECT_EQ(q.GetMaxInt("CustomerNumber"), 3);
  q.Close();

  q.TableDef()->ClearValues(true);
  q.SetAsCSV("CustomerNumber", "2,4");
  q.MarkSqlChanged();
  q.Open();
  EXPECT_EQ(names(q), "Berg;Dal;");
  q.Close();

  q.TableDef()->ClearValues(true);
  q.SetAsNULL("CountryNumber", niwOR);
  q.MarkSqlChanged();
  q.Open();
  EXPECT_EQ(names(q), "Dal;");
  q.Close();

  q.TableDef()->ClearValues(true);
  q.SetAsInteger("CountryNumber", 46);
  EXPECT_EQ(q.Count(), 2);
  q.ClearSQL(true);
  q.SetAsInteger("CountryNumber", 47);
  q.Open();
  EXPECT_EQ(names(q), "Berg;");
  EXPECT_EQ(q.GetAsInteger("CountryNumber"), 47);
}

TEST_F(EmbeddedExtQueryTest, StoredProceduresFailNamingTheConstruct) {
  String message;
  try {
    TExtStoredProc proc(nullptr, "GetNextNumber", State.get(), false);
    proc.ExecProc();
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_NE(message.find("Stored procedures are not supported"), String::npos) << message;
  EXPECT_NE(message.find("dbo.GetNextNumber"), String::npos) << message;
}

}  // namespace
}  // namespace mirvano
