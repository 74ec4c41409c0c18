#include "data/DictionaryTables.h"

#include <gtest/gtest.h>

#include "data/DictionaryTables_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"

namespace mirvano {
namespace {

class DictionaryTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    Tables = std::make_unique<testing::TDictionaryTables>(Folder.File("hotel.db"));
  }

  TDbxResult Run(const std::string& sql, const std::vector<TDbxValue>& params = {}) {
    return Tables->Connection().Prepare(sql)->Execute(params);
  }
  TDbxValue Scalar(const std::string& sql, const std::vector<TDbxValue>& params = {}) {
    const TDbxResult r = Run(sql, params);
    return r.Rows.empty() ? TDbxValue::Null() : r.Rows[0][0];
  }
  // The insert fails on a constraint of the table.
  void ExpectRefused(const std::string& sql) {
    try {
      Run(sql);
      ADD_FAILURE() << "accepted: " << sql;
    } catch (const TDbxError& e) {
      EXPECT_EQ(e.SQLState(), "23000") << sql << " -> " << e.what();
    }
  }

  testing::TTempFolder Folder;
  std::unique_ptr<testing::TDictionaryTables> Tables;
};

// Customer: a required integer key without identity, texts compared without
// regard to case, required columns NOT NULL, lookups left out, and each
// column read back with the type of its field.
TEST_F(DictionaryTablesTest, CustomerAsTheServerHoldsIt) {
  Tables->Create({"Customer"});
  Tables->Seed("Customer", {"CustomerNumber", "LASTNAME", "CustomerTypeNumber", "CREDITMAX"},
               {{1, "Ångström", 1, Currency::FromRaw(123456789)}, {2, "Berg", 7, Variant()}});
  EXPECT_TRUE(Scalar("SELECT @@identity").IsNull());  // no identity column

  EXPECT_EQ(Scalar("SELECT CustomerNumber FROM Customer WHERE LastName = ?", {TDbxValue::FromText("BERG")}).AsInt(), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Customer WHERE LASTNAME IN ('berg', 'alba')").AsInt(), 1);

  const TDbxResult all = Run("SELECT * FROM Customer WHERE CustomerNumber = 1");
  auto column = [&](const std::string& name) -> const TDbxColumn* {
    for (const TDbxColumn& c : all.Columns)
      if (SameDefName(c.Name, name)) return &c;
    return nullptr;
  };
  ASSERT_NE(column("LASTNAME"), nullptr);
  EXPECT_EQ(column("LASTNAME")->DataType, ftString);
  EXPECT_EQ(column("LASTNAME")->Size, 50);
  EXPECT_EQ(column("CustomerNumber")->DataType, ftInteger);
  EXPECT_EQ(column("CustomerTypeNumber")->DataType, ftSmallint);
  EXPECT_EQ(column("LocalHotel")->DataType, ftBoolean);
  EXPECT_EQ(column("IsSmoker")->DataType, ftByte);
  EXPECT_EQ(column("CREDITMAX")->DataType, ftBCD);
  EXPECT_EQ(column("COUNTRIES"), nullptr);  // a lookup, not a column
  EXPECT_EQ(column("WARE1_WARE1REL"), nullptr);
  EXPECT_EQ(Scalar("SELECT CREDITMAX FROM Customer WHERE CustomerNumber = 1").AsDecimalText(), "12345.6789");

  ExpectRefused("INSERT INTO Customer (CustomerNumber, LASTNAME) VALUES (3, 'x')");  // required columns missing
  EXPECT_THROW(Tables->Seed("Customer", {"CustomerNumber"}, {{2}}), TDbxError);  // key taken
  EXPECT_THROW(Tables->Seed("Customer", {"LASTNAME"}, {{"x"}}), TDbxError);      // key missing
}

// Transactions: an ftAutoInc key is the table's identity; @@identity answers
// the key of the last insert.
TEST_F(DictionaryTablesTest, AutoIncKeyIsTheIdentity) {
  Tables->Create({"Transactions", "Customer"});
  const TDateTime stamp = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 0, 0);
  const std::vector<String> columns = {"DateStamp", "TextOverwrite", "VATValue", "PriceOverwrite"};
  auto row = [&](const char* text) {
    return std::vector<Variant>{Variant::FromDateTime(stamp), text, Currency::FromRaw(250000), 99.5};
  };
  Tables->Seed("Transactions", columns, {row("first"), row("second")});
  EXPECT_EQ(Scalar("SELECT @@identity").AsInt(), 2);
  EXPECT_EQ(Scalar("SELECT TextOverwrite FROM Transactions WHERE TransactionNumber = 1").AsText(), "first");
  EXPECT_DOUBLE_EQ(Scalar("SELECT DateStamp FROM Transactions WHERE TransactionNumber = 2").AsDateTime(), stamp);
  // A decimal reads with its four decimals, as the server gives it.
  EXPECT_EQ(Scalar("SELECT VATValue FROM Transactions WHERE TransactionNumber = 2").AsDecimalText(), "25.0000");

  // An insert into a table without identity answers Null, as on the server.
  Tables->Seed("Customer", {"CustomerNumber"}, {{9}});
  EXPECT_TRUE(Scalar("SELECT @@identity").IsNull());
  Tables->Seed("Transactions", columns, {row("third")});
  EXPECT_EQ(Scalar("SELECT @@identity").AsInt(), 3);
  // Deleted identities are not given again.
  Run("DELETE Transactions WHERE TransactionNumber = 3");
  Tables->Seed("Transactions", columns, {row("fourth")});
  EXPECT_EQ(Scalar("SELECT @@identity").AsInt(), 4);
}

// Composite keys: all key columns together are unique. With an identity among
// them, the identity is the row's key and the composite key stays unique.
TEST_F(DictionaryTablesTest, CompositeKeys) {
  Tables->Create({"AccountDaily", "GTB_Table"});
  Tables->Seed("AccountDaily", {"AccountNumber", "Date", "FK_DepartmentNumber", "HotelCustomerNumber"},
               {{1000, "20240229", 1, 5}, {1000, "20240229", 2, 5}, {1000, "20240301", 1, 5}});
  ExpectRefused("INSERT INTO AccountDaily (AccountNumber, Date, FK_DepartmentNumber, HotelCustomerNumber)"
                " VALUES (1000, '20240229', 1, 5)");
  ExpectRefused("INSERT INTO AccountDaily (AccountNumber, FK_DepartmentNumber, HotelCustomerNumber) VALUES (1, 1, 5)");

  const TTableDef& gtb = testing::DictionaryTable("GTB_Table");
  ASSERT_EQ(gtb.GetKeyFieldNames(), "PK_FK_GTB_Plan;PK_GTB_Table");
  Tables->Seed("GTB_Table", {"PK_FK_GTB_Plan"}, {{7}});
  EXPECT_EQ(Scalar("SELECT @@identity").AsInt(), 1);
  ExpectRefused("INSERT INTO GTB_Table (PK_FK_GTB_Plan, PK_GTB_Table) VALUES (8, 1)");
}

// Every table of the dictionary can be made, and so can the tests' additions;
// each table's columns are the dictionary's columns.
TEST_F(DictionaryTablesTest, EveryDictionaryTableAndTheAdditions) {
  const TMirvanoDef dictionary(true);
  Tables->Connection().StartTransaction(TDbxIsolation::ReadCommitted);
  int columns = 0;
  for (const TTableDef* table : dictionary) {
    Tables->Create({table->TableName()});
    for (const TAttribute* a : *table) columns += IsDictionaryColumn(*a) ? 1 : 0;
  }
  Tables->Create({"Country", "CountryCurrencyXTab"});
  Tables->Connection().Commit();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'U'").AsInt(), dictionary.Count() + 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM syscolumns").AsInt(), columns + 3);
  EXPECT_THROW(Tables->Create({"NoSuchTable"}), Exception);
}

}  // namespace
}  // namespace mirvano
