// The hotel facts and the central office settings read on the embedded
// engine: the global settings in the single-hotel mode, the hotels' rows and
// per-hotel settings in the multi-hotel mode.
#include "entities/HotelSMX.h"

#include <gtest/gtest.h>

#include "entities/CentralOfficeSMX.h"
#include "entities/CustomerFX.h"
#include "entities/HotelSetup_testutil.h"

namespace mirvano {
namespace {

class HotelFactsTest : public testing::SettingsTablesTest {
 protected:
  void Seed(testing::TDictionaryTables& ATables) override {
    ATables.Create({"Countries", "MailAddresses"});
    ATables.Seed("Countries", {"CountryNumber", "CountryCode", "CountryName"}, {{5, "GB", "Britain"}, {7, "D", "Germany"}});
    ATables.Seed("HotelSetup", {"HotelSetUpNumber", "SEARCHKEY", "KeyValue"},
                 {{1, "HotelName", "Grand"},
                  {2, "EMail", "desk@grand.example"},
                  {3, "CountryCode", "5"},
                  {4, "BookkeepingPerHotel", "1"},
                  {5, "NoOfStars", ""},
                  {6, "JournalNo", "J0"},
                  {7, "CentralBookingType", CentralBookingType()}});
    // Hotel 1 has its own stars and journal number.
    ATables.Seed("HotelSetupValue", {"PK_ValueNumber", "KeyValue"}, {{1, "4"}, {2, "J1"}});
    ATables.Seed("HotelSetupValueXTab", {"HotelSetupNumber", "CustomerNumber", "FK_ValueNumber"}, {{5, 201, 1}, {6, 201, 2}});
    ATables.Seed("Customer",
                 {"CustomerNumber", "HotelNumber", "LASTNAME", "ADDRESS1", "CityOverWrite", "CountryNumber", "LocalHotel"},
                 {{201, 1, "North", "Quay 1", "Northby", 7, true}, {202, 2, "South", "", "", 0, false}});
    ATables.Seed("MailAddresses", {"CustomerNumber", "MailAddressType", "MailAddress"},
                 {{201, static_cast<int>(maDefaultMail), "north@example"}});
  }
  void TearDown() override {
    TCustomerFX::ResetSharedHotels();
    SettingsTablesTest::TearDown();
  }
  virtual String CentralBookingType() { return "0"; }
};

String MessageOf(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no failure)";
}

// One hotel: the global settings answer whatever the hotel number.
TEST_F(HotelFactsTest, OneHotelReadsTheGlobalSettings) {
  EXPECT_EQ(TCentralOfficeSMX::CentralBookingType(), cotNone);
  EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 0);
  EXPECT_EQ(THotelSMX::HotelName(5, false), "Grand");
  EXPECT_EQ(THotelSMX::HotelNames(" / "), "Grand");
  EXPECT_EQ(THotelSMX::EmailAddress(1, false), "desk@grand.example");
  EXPECT_EQ(THotelSMX::JournalNumber(1), "J0");
  EXPECT_EQ(THotelSMX::Address(1), "");
  EXPECT_EQ(THotelSMX::CountryNumber(1), 5);
  EXPECT_EQ(THotelSMX::CountryCode(1), "GB");
  // No currency of its own (-1 by default): the country's.
  EXPECT_EQ(THotelSMX::Currency(), 5);
  int stars = -5;
  // An empty stored global value reads as the default.
  EXPECT_TRUE(THotelSMX::GetNumberOfStars(1, stars));
  EXPECT_EQ(stars, 1);
  EXPECT_EQ(THotelSMX::NumberOfBeds(1), 0);

  EXPECT_TRUE(TCentralOfficeSMX::BookkeepingPerHotel(0));
  EXPECT_TRUE(TCentralOfficeSMX::BookkeepingPerHotel(-1));
  EXPECT_FALSE(TCentralOfficeSMX::ExportOnDomino(0));
  EXPECT_EQ(MessageOf([] { TCentralOfficeSMX::BookkeepingPerHotel(201); }),
            "THotelSetupMX.GetSetting: Setting is called per hotel, but is not marked as a per hotel setting in "
            "HotelSetupKL.Setting.SearchKey: BookkeepingPerHotel");
}

class MultiHotelFactsTest : public HotelFactsTest {
 protected:
  String CentralBookingType() override { return "7"; }
};

TEST_F(MultiHotelFactsTest, EachHotelReadsItsOwnRowAndSettings) {
  EXPECT_EQ(TCentralOfficeSMX::CentralBookingType(), cotMPMS);
  EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 1);
  EXPECT_EQ(THotelSMX::HotelName(2, false), "South");
  EXPECT_EQ(THotelSMX::HotelName(99, false), "");
  EXPECT_EQ(THotelSMX::HotelName(99, true), "North / South");
  EXPECT_EQ(THotelSMX::Address(1), "Quay 1");
  EXPECT_EQ(THotelSMX::City(1), "Northby");
  EXPECT_EQ(THotelSMX::Address(99), "");
  EXPECT_EQ(THotelSMX::CountryNumber(1), 7);
  EXPECT_EQ(THotelSMX::CountryCode(1), "D");
  EXPECT_EQ(THotelSMX::CountryCode(99), "");
  EXPECT_EQ(THotelSMX::JournalNumber(1), "J1");
  EXPECT_EQ(THotelSMX::JournalNumber(2), "J0");
  EXPECT_EQ(THotelSMX::JournalNumber(99), "");

  EXPECT_EQ(THotelSMX::EmailAddress(1, false), "north@example");
  EXPECT_EQ(THotelSMX::EmailAddress(2, false), "");
  EXPECT_EQ(THotelSMX::EmailAddress(2, true), "desk@grand.example");

  // The hotel's own value; else the stored global value, empty here, which
  // reads as no number; without a stored row the default.
  const struct {
    int Hotel;
    bool Read;
    int Stars;
  } cases[] = {{1, true, 4}, {2, false, -5}, {99, false, -5}};
  for (const auto& c : cases) {
    int stars = -5;
    EXPECT_EQ(THotelSMX::GetNumberOfStars(c.Hotel, stars), c.Read) << c.Hotel;
    EXPECT_EQ(stars, c.Stars) << c.Hotel;
  }
  int rooms = -5;
  EXPECT_TRUE(THotelSMX::GetNumberOfConferenceRooms(2, rooms));
  EXPECT_EQ(rooms, 0);
}

// A stored number that is no kind of link is no link at all: no multi-hotel
// mode.
class UnknownLinkFactsTest : public HotelFactsTest {
 protected:
  String CentralBookingType() override { return "12"; }
};

TEST_F(UnknownLinkFactsTest, AnUnknownLinkReadsAsNone) {
  EXPECT_EQ(TCentralOfficeSMX::CentralBookingType(), cotNone);
  EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 0);
  EXPECT_EQ(THotelSMX::HotelName(1, false), "Grand");
}

}  // namespace
}  // namespace mirvano
