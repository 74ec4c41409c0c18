// The departments entity run for real on the embedded engine, on tables made
// from the dictionary: two hotels (1 and 2) and a department of all hotels.
#include <gtest/gtest.h>

#include <fstream>

#include "data/DictionaryTables_testutil.h"
#include "data/PoolableState.h"
#include "entities/DepartmentFX.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/EmbeddedEngine.h"

namespace mirvano {
namespace {

class EmbeddedDepartmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns before Started is set, so TearDown does not stop units that were never
    // started.
    if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
    testing::TDictionaryTables tables(Folder.File("hotel.db"));
    tables.Create({"Departments", "Customer", "PersonelDepartmentsXtab"});
    // Keys 1..6 in this order. Hotel 1's last row is not its highest number.
    tables.Seed("Departments",
                {"DepartmentNumber", "Name", "HotelNumber", "MarkAsDeleted", "Autocharge", "ForceOnCashierID",
                 "OneClickPosting", "UseQuickLogin", "QuickUserChange", "TransferID", "DefaultPayment",
                 "BillPrintCorrOnlyTypes", "SortNumber"},
                {{"1", "Reception", 1, false, false, true, true, false, true, 77, 0, "1,x,0,6", 9},
                 {"9", "Bar", 1, false, true, false, false, true, false, 12, 501, Variant::Null(), 8},
                 {"3", "Shop", 1, false, true, false, false, false, false, Variant::Null(), 0, "", 7},
                 {"Z", "Spa", 2, false, false, false, false, false, false, 0, 0, "7", 0},
                 {"2", "Old bar", 2, true, true, false, false, false, false, 0, 0, "", 0},
                 {"5", "Lobby", Variant::Null(), false, true, false, false, false, false, 0, 0, "", 0}});
    // Only hotel 1 is the local hotel, and both rows have customer type 7, the type the
    // SelectWithChecked join asks for.
    tables.Seed("Customer", {"CustomerNumber", "LASTNAME", "HotelNumber", "CustomerTypeNumber", "LocalHotel"},
                {{100, "North", 1, 7, true}, {200, "South", 2, 7, false}});
    // User 40 has keys 2 and 4 (numbers 9 and Z), and user 41 has key 1 (number 1).
    tables.Seed("PersonelDepartmentsXtab", {"FK_Department", "UserIDNumber"}, {{2, 40}, {4, 40}, {1, 41}});
    // The connection file sends the default state to the embedded hotel.db in the same folder, and
    // the shared instances read through that state.
    std::ofstream(Folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
    // The units start before the state collection is initialised from the file.
    StartUnits();
    StateCollection()->Init(ptNormal, Folder.File("UserId.Sys"), "");
    // Set last, so a failure above leaves TearDown with nothing to stop.
    Started = true;
  }
  void TearDown() override {
    if (Started) StopUnits();
  }

  static std::vector<String> Column(TDataSet& ADataSet, const String& AField) {
    std::vector<String> values;
    // The walk leaves the cursor at Eof and reads every value as a string.
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) values.push_back(ADataSet.FieldByName(AField).AsString());
    return values;
  }

  TUnitsStopped Stopped;
  testing::TTempFolder Folder;
  bool Started = false;
};

TEST_F(EmbeddedDepartmentTest, SharedInstanceHoldsTheActiveDepartmentsAndAnswersTheFlags) {
  TDepartmentFX* shared = TDepartmentFX::Shared();
  EXPECT_EQ(TDepartmentFX::Shared(), shared);
  // Five of the six seeded rows are active, so "Old bar" (key 5) is left out.
  EXPECT_EQ(shared->Client()->RecordCount(), 5);  // "Old bar" is marked as deleted
  // Flags are read by key: key 1 (Reception) has ForceOnCashierID, OneClickPosting and
  // QuickUserChange set, and key 2 (Bar) has UseQuickLogin.
  EXPECT_TRUE(TDepartmentFX::ForceUponOperator(1));
  EXPECT_TRUE(TDepartmentFX::UseOneClickPosting(1));
  EXPECT_TRUE(TDepartmentFX::UseQuickLogin(2));
  EXPECT_TRUE(TDepartmentFX::QuickUserChange(1));
  EXPECT_FALSE(TDepartmentFX::QuickUserChange(2));
  EXPECT_EQ(TDepartmentFX::TransferWareID(1), 77);
  EXPECT_EQ(TDepartmentFX::TransferWareID(3), 0);  // Null reads as 0
  // A key that no active row has.
  for (int key : {5, 99}) {
    EXPECT_FALSE(TDepartmentFX::ForceUponOperator(key));
    EXPECT_FALSE(TDepartmentFX::UseOneClickPosting(key));
    EXPECT_FALSE(TDepartmentFX::UseQuickLogin(key));
    EXPECT_FALSE(TDepartmentFX::QuickUserChange(key));
    // Key 5 exists only as a deleted row, so it reads like the unknown key 99: every flag is False
    // and the transfer ware is -1, not the 0 a Null gives.
    EXPECT_EQ(TDepartmentFX::TransferWareID(key), -1);
  }
  // With hotel -1 the number alone is matched, so Z gives key 4. "9" belongs to hotel 1 and is not
  // found for hotel 2.
  EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department("Z", -1), 4);
  EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department("9", 1), 2);
  EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department("9", 2), 0);
  EXPECT_EQ(TDepartmentFX::PK_DepartmentToDepartmentNumber(3, -1), "3");
  // Key 3 belongs to hotel 1, so asking for it in hotel 2 gives an empty text.
  EXPECT_EQ(TDepartmentFX::PK_DepartmentToDepartmentNumber(3, 2), "");
  EXPECT_EQ(shared->DepartmentNumberById(4), U'Z');
  // Key 5 is missing from the shared active instance, so the answer is 0.
  EXPECT_EQ(shared->DepartmentNumberById(5), U'\0');

  TDepartmentFX* all = TDepartmentFX::SharedInclDisabled();
  EXPECT_EQ(TDepartmentFX::SharedInclDisabled(), all);
  EXPECT_EQ(all->Client()->RecordCount(), 6);
  // This instance also holds the deleted row, and All concatenates the numbers in key order: 1, 9,
  // 3, Z, 2, 5.
  EXPECT_EQ(all->All(), "193Z25");
}

TEST_F(EmbeddedDepartmentTest, NextValidNumberIsAfterTheHotelsHighestNumber) {
  TDepartmentFX d(nullptr);
  d.Client()->Open();
  ASSERT_TRUE(d.FindPKDepartmentNumber(3));  // hotel 1: 1, 9, 3 (last row 3)
  // The current row has hotel 1, so the argument is ignored. The highest number there is 9, not
  // the row's 3, and the character after 9 is A.
  EXPECT_EQ(d.GetNextValid(0), U'A');
  // The clone is filtered to hotel 1, which matches keys 1 to 3.
  EXPECT_EQ(d.MatchCount("HotelNumber", 1), 3);

  // A new row without hotel takes the hotel given; hotel 7 has none.
  d.Client()->Append();
  // The appended row has no hotel number, so the argument picks the hotel. Hotel 7 has no
  // departments and gives "1", while hotel 1 again gives "A".
  EXPECT_EQ(d.GetNextValid(7), U'1');
  EXPECT_EQ(d.GetNextValid(1), U'A');
  // Cancelling drops the empty appended row before the next locate.
  d.Client()->Cancel();

  // The client also holds the deleted row, so key 5 is found. Its hotel 2 already has Z, the last
  // character of the alphabet.
  ASSERT_TRUE(d.FindPKDepartmentNumber(5));  // hotel 2: Z and 2
  try {
    d.GetNextValid(0);
    FAIL() << "no exception after Z";
  } catch (const Exception& e) {
    // A carriage return joins the two parts of the message.
    EXPECT_EQ(e.Message(), "TDepartmentFX.GetNextValid (Current department = Z)\rRange check error");
  }
}

TEST_F(EmbeddedDepartmentTest, RefreshOrderNumbersEachHotelsDepartmentsInTheClonesOrder) {
  // Hotel 3 is added without departments, so it numbers nothing.
  testing::TDictionaryTables(Folder.File("hotel.db")).Seed("Customer", {"CustomerNumber", "HotelNumber"}, {{300, 3}});
  TDepartmentFX d(nullptr);
  d.Client()->Open();
  TExtSQLQuery hotels(nullptr);
  // Descending customer numbers give the hotels in the order 3, 2, 1.
  hotels.SQL().Add("SELECT HotelNumber FROM Customer ORDER BY CustomerNumber DESC");  // 3, 2, 1
  hotels.Open();
  d.Client()->First();
  d.RefreshOrder(&hotels);
  // RefreshOrder runs the hotels dataset through to its end.
  EXPECT_TRUE(hotels.Eof());
  d.Client()->SetFiltered(false);
  // In key order, hotel 1's three rows read 1, 2, 3 and hotel 2's two rows read 1, 2. Lobby has no
  // hotel and keeps 0.
  EXPECT_EQ(Column(*d.Client(), "SortNumber"), (std::vector<String>{"1", "2", "3", "1", "2", "0"}));
  // The new sort numbers are only pending in the client until the caller applies them.
  EXPECT_TRUE(d.Client()->UpdatesPending());
  // The client's own cursor and filter are untouched by the clone.
  EXPECT_FALSE(d.Client()->Filtered());
}

TEST_F(EmbeddedDepartmentTest, LookupsOnTheEntityAndThePlainQueries) {
  TDepartmentFX d(nullptr);
  int key = 0;
  // The entity is opened for the lookup and closed again; "9" is key 2.
  EXPECT_TRUE(d.GetPK_Department(U'9', key));
  EXPECT_EQ(key, 2);
  EXPECT_FALSE(d.Active());
  EXPECT_FALSE(d.GetPK_Department(U'Q', key));
  // No row has number Q, so the call answers False and leaves the earlier key 2 in place.
  EXPECT_EQ(key, 2);

  TDepartmentFX open(nullptr);
  open.Client()->Open();
  open.Client()->SetRecNo(2);
  // Every row is listed in key order, and the cursor goes back to record 2 afterwards.
  EXPECT_EQ(open.GetDepartmentList(), "193Z25");
  EXPECT_EQ(open.Client()->RecNo(), 2);
  EXPECT_EQ(open.DepartmentNumber(), U'9');
  // The lower-case z still finds the row numbered Z.
  EXPECT_TRUE(open.FindDepartmentNumber(U'z'));
  EXPECT_EQ(open.Properties()->Name(), "Spa");
  EXPECT_TRUE(open.FindByHotel(1, 3));
  // Key 3 is in hotel 1, so the pair with hotel 2 fails.
  EXPECT_FALSE(open.FindByHotel(2, 3));
  EXPECT_EQ(open.GetFieldValue(2, "Name").AsString(), "Bar");
  // Key 42 is absent, so the value is Null.
  EXPECT_TRUE(open.GetFieldValue(42, "Name").IsNull());

  EXPECT_TRUE(TDepartmentFX::IsDepartmentInHotel("9", 1));
  EXPECT_FALSE(TDepartmentFX::IsDepartmentInHotel("9", 2));
  // Number 5 has no hotel number, which places it in every hotel.
  EXPECT_TRUE(TDepartmentFX::IsDepartmentInHotel("5", 2));  // of all hotels
  // Q has no key and leaves an empty third item.
  EXPECT_EQ(TDepartmentFX::PKDepartmentStrList("19Q3"), "1,2,,3");
  // Only 9 in hotel 1 (key 2) and Z in hotel 2 (key 4) are found. Q is found in neither hotel.
  EXPECT_EQ(TDepartmentFX::PKDepartmentStrList("Q9Z", "1,2"), "2,,,,4");

  int payment = 0;
  // A null connection reads on the default state, where key 2 has default payment 501. Key 1
  // stores 0, which counts as none and gives False and -1.
  EXPECT_TRUE(TDepartmentFX::GetDefaultPayment(nullptr, 2, payment));
  EXPECT_EQ(payment, 501);
  EXPECT_FALSE(TDepartmentFX::GetDefaultPayment(nullptr, 1, payment));
  EXPECT_EQ(payment, -1);
}

TEST_F(EmbeddedDepartmentTest, DefaultAutoChargeDepartmentIsTheFirstActiveByNumber) {
  // Hotel 1's active auto-charge rows are 9 and 3, and the lower number, 3, is key 3.
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(1, false), 3);  // "3" before "9"
  // Hotel 2's only auto-charge row is marked as deleted.
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(2, false), -1);  // only a deleted one
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(0, false), -1);
  // Working as usual, hotel 0 also takes Lobby (key 6), the department of all hotels.
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(0, true), 6);  // all hotels' department
  // With any hotel allowed, 3 sorts before 5 (Lobby) and 9.
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(-1, true), 3);
}

TEST_F(EmbeddedDepartmentTest, SelectionsOpenForReal) {
  {
    TDepartmentFX d(nullptr);
    d.SelectWithHotels("-1", true);
    d.Client()->Open();
    // Old bar is deleted, and Lobby has no customer row, so it fails the HotelNumber>0 or
    // LocalHotel condition. The rows are ordered by hotel, then by number.
    EXPECT_EQ(Column(*d.Client(), "DepartmentNumber"), (std::vector<String>{"1", "3", "9", "Z"}));
    EXPECT_EQ(Column(*d.Client(), "HotelName"), (std::vector<String>{"North", "North", "North", "South"}));
  }
  {
    TDepartmentFX d(nullptr);
    // "x" counts as -1, which matches no hotel. The deleted 2 stays because only-active was not
    // asked for.
    d.SelectWithHotels("2,x", false);
    d.Client()->Open();
    EXPECT_EQ(Column(*d.Client(), "DepartmentNumber"), (std::vector<String>{"2", "Z"}));
  }
  {
    TDepartmentFX d(nullptr);
    d.SetHotelNumbers("2, 1");
    d.SelectOnlyActive();
    d.OrderByDepartmentNumber(true);
    d.Client()->Open();
    // Hotels 2 and 1 hold the active numbers 1, 3, 9 and Z. Lobby's Null hotel does not match the
    // list.
    EXPECT_EQ(d.GetDepartmentList(), "139Z");
    d.Client()->Close();
    d.SetHotelNumbers("2");
    d.Client()->Open();  // hotel 2 alone: the earlier restriction is replaced
    EXPECT_EQ(d.GetDepartmentList(), "Z");
    d.Client()->Close();
    d.SetHotelNumbers("1");
    d.Client()->Open();  // not the intersection of hotel 2 and hotel 1
    EXPECT_EQ(d.GetDepartmentList(), "139");
  }
  {
    TDepartmentFX d(nullptr);
    d.SelectWithChecked("1");
    d.Client()->Open();
    // No ORDER BY is added here, and the rows arrive in key order 1, 9, 3.
    EXPECT_EQ(Column(*d.Client(), "DepartmentNumber"), (std::vector<String>{"1", "9", "3"}));
    EXPECT_EQ(d.Client()->FieldByName("Selected").AsBoolean(), false);
  }
  {
    TDepartmentFX d(nullptr);
    d.SelectUserRelated(40);
    d.Client()->Open();
    // User 40's keys 2 and 4 carry the numbers 9 and Z.
    EXPECT_EQ(d.GetDepartmentList(), "9Z");
  }
  {
    TDepartmentFX d(nullptr);
    d.SelectWithUserIdNumber(41);
    d.Open();
    EXPECT_EQ(d.GetDepartmentList(), "1");
  }
  {
    TDepartmentFX d(nullptr);
    d.SelectLoginDepartments();
    d.Open();
    // The login list has every active row, including Lobby without hotel.
    EXPECT_EQ(Column(d, "Name"), (std::vector<String>{"Reception", "Bar", "Shop", "Spa", "Lobby"}));
  }
  {
    TDepartmentFX d(nullptr);
    d.SelectLast();
    d.Open();
    // Z is the highest number by character order, above 9.
    EXPECT_EQ(d.GetDepartmentList(), "Z");
  }
}

TEST_F(EmbeddedDepartmentTest, BillPrintTypesAreTheListedFolioOrdinals) {
  TDepartmentFX d(nullptr);
  d.Client()->Open();
  ASSERT_TRUE(d.FindPKDepartmentNumber(1));  // "1,x,0,6"
  // In "1,x,0,6", the items x and 0 are skipped. Ordinals 1 and 6 give ftSales and ftMain.
  EXPECT_EQ(d.BillPrintCorrOnlyTypeSet(), (TFolioTypeSet{ftSales, ftMain}));
  ASSERT_TRUE(d.FindPKDepartmentNumber(2));  // Null
  EXPECT_TRUE(d.BillPrintCorrOnlyTypeSet().Empty());
  ASSERT_TRUE(d.FindPKDepartmentNumber(4));  // "7"
  // Ordinal 7 is above 6.
  EXPECT_THROW(d.BillPrintCorrOnlyTypeSet(), ERangeError);

  TDepartmentFX login(nullptr);
  login.SelectLoginDepartments();
  login.Open();
  // The login select reads only the key, name and hotel, so the field is missing and the set is
  // empty.
  EXPECT_TRUE(login.BillPrintCorrOnlyTypeSet().Empty());  // no such column
}

}  // namespace
}  // namespace mirvano
