// The customer entity for real on the embedded engine, against tables made
// from the dictionary: the lookups by example, the shared hotels and their
// mappings, the IN lists bound as parameters, and the writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "data/PoolableComponent.h"
#include "entities/CustomerFX.h"
#include "entities/EmbeddedEntities_testutil.h"

namespace mirvano {
namespace {

class EmbeddedCustomerTest : public testing::TEmbeddedEntityTest {
 protected:
  void SeedTables() override {
    // Create comes before Seed, since each Seed call fills an existing table. The Customer table
    // is seeded in four column groups, so any column a group leaves out stays unset on those rows.
    Tables->Create({"Customer", "Rooms"});
    // Hotels: 1, 2 and 12; hotel 5 is marked deleted; 150 is the local hotel.
    Tables->Seed("Customer", {"CustomerNumber", "HotelNumber", "FIRSTNAME", "LASTNAME", "ColourSetting", "DIBSHotelID"},
                {{101, 1, "", "Alpha", 11, 901}, {102, 2, "", "Beta", 22, 902}, {112, 12, "Hotel", "Gamma", 33, 912}});
    // Hotel 5 exists only as a row marked deleted, so the hotel mappings must refuse it (see the
    // mapping test).
    Tables->Seed("Customer", {"CustomerNumber", "HotelNumber", "LASTNAME", "MARKASDELETED"}, {{160, 5, "Old", 1}});
    // The local hotel has no HotelNumber, and its names are padded with spaces; GetLocalHotelName
    // is expected to give "HomeInn", the two parts without their spaces.
    Tables->Seed("Customer", {"CustomerNumber", "LocalHotel", "FIRSTNAME", "LASTNAME"}, {{150, true, " Home", "Inn "}});
    // Type 1 rows are looked up as guests, 17 (type 2) is read as ctCompany and 19 (type 8) as
    // ctContactPerson. M1 is shared by 16 and 17, which gives the member card siblings.
    // SalesManNumber 3 is held by 16 and 18.
    Tables->Seed("Customer",
                {"CustomerNumber", "CustomerTypeNumber", "FIRSTNAME", "LASTNAME", "MARKASDELETED", "COMPANYNUMBER",
                 "PHONENUMBER", "MemberCardNumber", "SalesManNumber", "BonusPaymentNumber", "ColourSetting"},
                {{16, 1, "Anna", "Berg", 0, "", "08-1", "M1", 3, 0, 0},
                 {17, 2, "", "Carlsson AB", 0, "556", "08-2", "M1", 4, 5, 0},
                 {18, 1, "Dan", "Ek", 1, "", "", "M2", 3, 0, 255},
                 {19, 8, "", "Ek, Eva", 0, "", "", "", 0, 0, 0}});
    // Rooms 1, 2 and 4 are owner-settled (type 1) and room 3 is not. Rooms 1 to 3 are on hotel 1
    // and room 4 is on hotel 2, which drives the SelectOwnerCustomer expectations.
    Tables->Seed("Rooms", {"Number", "RoomNumber", "HotelNumber", "CustomerNumber", "OwnerSettlementType"},
                {{1, "101", 1, 16, 1}, {2, "102", 1, 17, 1}, {3, "103", 1, 18, 0}, {4, "201", 2, 19, 1}});
  }

  // Each test may read the shared hotels, so they are reset before the base teardown; the next
  // test then reads its own seed afresh.
  void TearDown() override {
    TCustomerFX::ResetSharedHotels();
    TEmbeddedEntityTest::TearDown();
  }

  // The registrations of the component pool under the shared hotels key.
  static int SharedRegistrations() {
    // Only pool items that are TComponentItem and hold a TCustomerFX are counted; any other item
    // fails one of the two casts and is skipped.
    int n = 0;
    TComponentCollection* collection = ComponentCollection();
    for (int i = 0; i < collection->Count(); ++i)
      if (dynamic_cast<TComponentItem*>(collection->Items(i)) != nullptr &&
          dynamic_cast<TCustomerFX*>(static_cast<TComponentItem*>(collection->Items(i))->Component()) != nullptr)
        ++n;
    return n;
  }

};

TEST_F(EmbeddedCustomerTest, LooksCustomersUpByExample) {
  // The database has the optional column: the probe keeps it.
  TCustomerFX probe(nullptr);
  // Exist gives the index of the attribute, so a value of 0 or more means the probe kept the
  // column.
  EXPECT_GE(probe.TableDef()->Exist("GlobalGiftTokenHotelId"), 0);

  EXPECT_TRUE(TCustomerFX::Exists(16));
  EXPECT_FALSE(TCustomerFX::Exists(999));
  // Number 0 has no row, so it is not found; the same holds for the negative number two lines
  // down.
  EXPECT_FALSE(TCustomerFX::Exists(0));
  EXPECT_TRUE(TCustomerFX::IsCustomerMarkedAsDeleted(18));
  EXPECT_FALSE(TCustomerFX::IsCustomerMarkedAsDeleted(16));
  EXPECT_FALSE(TCustomerFX::IsCustomerMarkedAsDeleted(-18));

  String name;
  // The extended form puts "<number>: " before the name. A failed lookup returns False and also
  // empties the output string.
  EXPECT_TRUE(TCustomerFX::GetCustomerFullName(16, name, true));
  EXPECT_EQ(name, "16: Anna Berg");
  EXPECT_TRUE(TCustomerFX::GetCustomerFullName(17, name, false));
  EXPECT_EQ(name, "Carlsson AB");
  EXPECT_FALSE(TCustomerFX::GetCustomerFullName(999, name, true));
  EXPECT_EQ(name, "");
  // Room owner info is "name(number)", and it is empty when there is no such customer.
  EXPECT_EQ(TCustomerFX::GetCustomerRoomOwnerInfo(16), "Anna Berg(16)");
  EXPECT_EQ(TCustomerFX::GetCustomerRoomOwnerInfo(999), "");

  EXPECT_EQ(TCustomerFX::GetChosenType(17), ctCompany);
  EXPECT_EQ(TCustomerFX::GetChosenType(19), ctContactPerson);
  // Row 101 is a hotel, so only a master login may change its status. A missing row (999) is
  // refused even then.
  EXPECT_FALSE(TCustomerFX::AllowChangeOfStatus(101, false));
  EXPECT_TRUE(TCustomerFX::AllowChangeOfStatus(101, true));
  EXPECT_TRUE(TCustomerFX::AllowChangeOfStatus(16, false));
  EXPECT_FALSE(TCustomerFX::AllowChangeOfStatus(999, true));

  // With ccnHotelNumber the number is a hotel number: 12 leads to row 112, whose ColourSetting is
  // 33.
  EXPECT_EQ(TCustomerFX::CustomerColor(18, ccnCustomerNumber), 255);
  EXPECT_EQ(TCustomerFX::CustomerColor(12, ccnHotelNumber), 33);
  EXPECT_EQ(TCustomerFX::CustomerColor(999, ccnCustomerNumber), clActiveCaption);

  // The padded " 556 " still finds company 17. The same number asked as ctGuest gives -1, because
  // 17 is a company.
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromCVRNumber(" 556 ", ctCompany), 17);
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromCVRNumber("556", ctGuest), -1);
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromPhoneNumber("08-1 ", ctGuest), 16);
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromMemberCardNumber("M2", ctGuest), 18);
  EXPECT_EQ(TCustomerFX::GetHotelNameFromHotelNumber(12), "Gamma");
  EXPECT_EQ(TCustomerFX::GetHotelNameFromHotelNumber(77), "");
  EXPECT_EQ(TCustomerFX::GetLocalHotelName(), "HomeInn");
  EXPECT_TRUE(TCustomerFX::HotelNumberExists(12));
  EXPECT_FALSE(TCustomerFX::HotelNumberExists(77));

  // For 16, the card M1 also matches 17 and M2 matches 18, even though 18 is marked deleted. 16
  // itself is left out, and rows are named "first last".
  std::unique_ptr<TStringList> siblings(TCustomerFX::GetMemberCardSiblings(16, "M1", "M2"));
  ASSERT_NE(siblings, nullptr);
  ASSERT_EQ(siblings->Count(), 2);
  EXPECT_EQ((*siblings)[0], "Customer 17, Carlsson AB");
  EXPECT_EQ((*siblings)[1], "Customer 18, Dan Ek");
  // Customer 18 is the only holder of M2, so no sibling remains and the list is null.
  EXPECT_EQ(TCustomerFX::GetMemberCardSiblings(18, "M2", ""), nullptr);
}

// Repeating 17 after the misses shows that the one prepared statement, kept across calls, still
// returns the right row. The 0 for 16 is its stored value, and the 0 for 999 means no row.
TEST_F(EmbeddedCustomerTest, BonusPaymentNumberComesThroughOnePreparedQuery) {
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(17, 1), 5);
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(16, 1), 0);
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(999, 1), 0);
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(17, 1), 5);
}

TEST_F(EmbeddedCustomerTest, SharedHotelsAnswerTheHotelMappings) {
  int number = 0;
  EXPECT_TRUE(TCustomerFX::GetCustomerNumberFromHotelNumber(12, number));
  EXPECT_EQ(number, 112);
  // Hotel 5 is only on a deleted row, so the lookup fails and sets the number to -1.
  EXPECT_FALSE(TCustomerFX::GetCustomerNumberFromHotelNumber(5, number));  // marked deleted
  EXPECT_EQ(number, -1);
  EXPECT_TRUE(TCustomerFX::GetHotelNumberFromCustomerNumber(102, number));
  EXPECT_EQ(number, 2);
  EXPECT_TRUE(TCustomerFX::GetDIBSHotelIDFromHotelNumber(1, number));
  EXPECT_EQ(number, 901);
  // Spaces after the commas are accepted. Customer 16 is no hotel, so it is simply dropped, which
  // leaves an empty result.
  EXPECT_EQ(TCustomerFX::GetHotelNumbersFromCustomerNumbers("101, 112"), "1,12");
  EXPECT_EQ(TCustomerFX::GetHotelNumbersFromCustomerNumbers("16"), "");
  EXPECT_EQ(TCustomerFX::GetCustomerNumbersFromHotelNumbers("2,12"), "102,112");
  EXPECT_EQ(TCustomerFX::GetCustomerNumbersFromHotelNumbers(""), "");
  EXPECT_THROW(TCustomerFX::GetCustomerNumbersFromHotelNumbers("2,x"), EConvertError);

  TComponent owner;
  // The dataset is owned by the stack owner, which frees it at the end of the test.
  TClientDataSet* checked = TCustomerFX::CreateCheckedHotelDataset(&owner, "12");
  std::map<int, int> marks;
  for (checked->First(); !checked->Eof(); checked->Next())
    marks[checked->FieldByName("HotelNumber").AsInteger()] = checked->FieldByName("Checked").AsInteger();
  // The local hotel has no HotelNumber, so it reads as 0. Hotel 5 (deleted) is absent, and only 12
  // is in the list.
  EXPECT_EQ(marks, (std::map<int, int>{{0, 0}, {1, 0}, {2, 0}, {12, 1}}));
  EXPECT_EQ(checked->FieldDefs().Find("Name")->Size, 50);

  TStringList names;
  TCustomerFX::HotelsOnlyAsStrings(&names);
  // The four entries are hotels 1, 2 and 12 plus the local hotel; the hotel number travels in the
  // item's object pointer.
  EXPECT_EQ(names.Count(), 4);
  const int gamma = names.IndexOf("Hotel, Gamma");
  ASSERT_GE(gamma, 0);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(names.Objects(gamma)), 12);
}

// Resetting frees the instance and takes its registration away with it: the
// pool never hands the freed query out again.
TEST_F(EmbeddedCustomerTest, ResetSharedHotelsLeavesNothingInThePool) {
  // The first call reads and registers the instance; the second returns the same pointer without a
  // new registration.
  TCustomerFX* first = TCustomerFX::SharedHotels();
  EXPECT_EQ(TCustomerFX::SharedHotels(), first);
  EXPECT_EQ(SharedRegistrations(), 1);
  TCustomerFX::ResetSharedHotels();
  EXPECT_EQ(SharedRegistrations(), 0);
  // The pool lookup under the shared key finds nothing after the reset.
  EXPECT_EQ(TXE5Fix::Get<TCustomerFX>(ComponentCollection(), "TCustomerFX.SharedHotels", State.get()), nullptr);

  // The next call builds a fresh, open instance and registers it once again.
  TCustomerFX* second = TCustomerFX::SharedHotels();
  EXPECT_TRUE(second->Client()->Active());
  EXPECT_EQ(SharedRegistrations(), 1);
  EXPECT_TRUE(second->LocateHotel(12));
  EXPECT_EQ(second->HotelNumberByCustomerNumber(102), 2);
  // 16 is an ordinary customer, so it has no hotel number.
  EXPECT_EQ(second->HotelNumberByCustomerNumber(16), -1);
}

TEST_F(EmbeddedCustomerTest, NumberListsSelectTheirRows) {
  TCustomerFX owners(nullptr);
  // For hotel 1, rooms 1 and 2 are owner-settled, giving 16 and 17. Room 4 belongs to hotel 2.
  owners.SelectOwnerCustomer("1, 2,4", 1);
  owners.Open();
  EXPECT_EQ(owners.GetAllAsCSV("CustomerNumber"), "16,17");
  // Changing the list replaces the earlier one.
  owners.Close();
  // With -1 the hotel is not restricted. Room 3 is not owner-settled and room 4 is, so only 19
  // remains.
  owners.SelectOwnerCustomer("3,4", -1);
  owners.Open();
  EXPECT_EQ(owners.GetAllAsCSV("CustomerNumber"), "19");

  // "3" counts 16 and 18, deleted rows included. Negated "3, 4" leaves only 19 (salesman 0), since
  // rows with no salesman number do not satisfy NOT IN. An empty list counts all 9 seeded
  // customers.
  EXPECT_EQ(TCustomerFX::CustomersByPersonelCount("3", false), 2);
  EXPECT_EQ(TCustomerFX::CustomersByPersonelCount("3, 4", true), 1);
  EXPECT_EQ(TCustomerFX::CustomersByPersonelCount("", false), 9);

  TCustomerFX hotels(nullptr);
  hotels.SelectWithHotelsChecked("");
  hotels.Open();
  // The local hotel's Null HotelNumber sorts first and reads as empty text, hence the leading
  // comma.
  EXPECT_EQ(hotels.GetAllAsCSV("HotelNumber"), ",1,2,12");
  // GetAllAsCSV leaves the cursor at the end, so it has to go back to the first row before the
  // second read.
  hotels.First();
  EXPECT_EQ(hotels.GetAllAsCSV("Checked"), "0,0,0,0");
}

TEST_F(EmbeddedCustomerTest, OpenHotelAndFullNamesReadTheRow) {
  TCustomerFX q(nullptr);
  // A found hotel leaves the query open on its row.
  q.OpenHotel(12);
  ASSERT_TRUE(q.Active());
  EXPECT_EQ(q.Properties()->CustomerNumber(), 112);
  // A missing hotel closes the query and sets the criteria to CustomerNumber -1 and an empty last
  // name.
  q.OpenHotel(77);
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.Properties()->CustomerNumber(), -1);
  EXPECT_EQ(q.Properties()->LASTNAME(), "");

  struct Case {
    int customer, switchOrder;
    String expected;
  };
  // Guest 16 is "Anna Berg" with switch 0 and "Berg, Anna" with switch 1. Company 17 is its last
  // name only. Contact person 19, whose last name holds "Ek, Eva", comes out reversed by the
  // switch.
  for (const Case& c : {Case{16, 0, "Anna Berg"}, Case{16, 1, "Berg, Anna"}, Case{17, 1, "Carlsson AB"},
                        Case{19, 1, "Eva Ek"}, Case{19, 0, "Ek, Eva"}}) {
    TCustomerFX row(nullptr);
    // The criterion is set through Properties before Open, so the query opens on that customer.
    row.Properties()->SetCustomerNumber(c.customer);
    row.Open();
    EXPECT_EQ(row.GetFullName(c.switchOrder), c.expected) << c.customer;
  }
}

TEST_F(EmbeddedCustomerTest, WritesStatusAndClearsTheHotelMarks) {
  // The status is written on the test's state and read back through a separate query, both ways.
  TCustomerFX::AlterStatus(State.get(), 16, 1);
  EXPECT_TRUE(TCustomerFX::IsCustomerMarkedAsDeleted(16));
  TCustomerFX::AlterStatus(State.get(), 16, 0);
  EXPECT_FALSE(TCustomerFX::IsCustomerMarkedAsDeleted(16));

  // After the hotel marks are cleared, neither hotel 12 nor the local hotel is found. The shared
  // hotels are first read here, after the clearing, so hotel 1 is missing as well.
  TCustomerFX::ResetAllHotels(State.get());
  EXPECT_FALSE(TCustomerFX::HotelNumberExists(12));
  EXPECT_EQ(TCustomerFX::GetLocalHotelName(), "");
  int number = 0;
  EXPECT_FALSE(TCustomerFX::GetCustomerNumberFromHotelNumber(1, number));
}

}  // namespace
}  // namespace mirvano
