/*
 * Answers questions about the hotel either from the global settings or, in the multi-hotel mode,
 * from one row of the customers' shared hotels and from settings keyed by that row's
 * CustomerNumber. Every public method checks the mode again on each call, so nothing here depends
 * on an earlier call. LocatedHotel and HotelNames both move the cursor of the one shared hotels
 * client, so each caller reads its fields right after positioning it. An unknown hotel number
 * yields an empty text, 0 or false instead of a failure.
 */
#include "entities/HotelSMX.h"

#include "entities/CentralOfficeSMX.h"
#include "entities/CountryFX.h"
#include "entities/CustomerFX.h"
#include "entities/HotelSetupTX.h"
#include "entities/MailAddressesFX.h"
#include "foundation/StringCL.h"

namespace mirvano {

namespace {

// Only cotMPMS counts as the multi-hotel mode; every other central booking type reads the global
// settings.
bool MultiHotel() { return TCentralOfficeSMX::CentralBookingType() == cotMPMS; }

// The shared hotels positioned on hotel AHotelNumber; null when no hotel has
// that number.
TBasicClient* LocatedHotel(int AHotelNumber) {
  // The client returned is the shared one. A later LocateHotel or HotelNames call changes the row
  // it shows.
  TCustomerFX* hotels = TCustomerFX::SharedHotels();
  if (!hotels->LocateHotel(AHotelNumber)) return nullptr;
  return hotels->Client();
}

// AField of the located hotel in the multi-hotel mode, else the global
// setting.
String HotelText(int AHotelNumber, const char* AField, TSetting AGlobal) {
  if (!MultiHotel()) return THotelSetupTX::Setting(AGlobal, 0, {});
  TBasicClient* hotel = LocatedHotel(AHotelNumber);
  return hotel == nullptr ? String() : hotel->FieldByName(AField).AsString();
}

// In the single-hotel mode the result is always true. In the multi-hotel mode an unknown hotel
// leaves the text empty, TryStrToInt fails and the answer is false. AValue is written only on
// success, through the local value, so the caller's number survives a failure. A stored "4" gives
// true and 4.
bool StatisticsFigure(int AHotelNumber, TSetting ASetting, int& AValue) {
  if (!MultiHotel()) {
    AValue = THotelSetupTX::SettingInt(ASetting, 0);
    return true;
  }
  String text;
  if (TBasicClient* hotel = LocatedHotel(AHotelNumber))
    text = THotelSetupTX::Setting(ASetting, hotel->FieldByName("CustomerNumber").AsInteger(), {});
  int value = 0;
  if (!TryStrToInt(text, value)) return false;
  AValue = value;
  return true;
}

}  // namespace

String THotelSMX::HotelName(int AHotelNumber, bool ARelaxed) {
  String name = HotelText(AHotelNumber, "LASTNAME", hsHotelName);
  // In the single-hotel mode this fallback returns the global name again, so an empty global name
  // stays empty.
  if (ARelaxed && name.empty()) name = HotelNames(" / ");
  return name;
}

String THotelSMX::HotelNames(const String& ADelimiter) {
  if (!MultiHotel()) return THotelSetupTX::Setting(hsHotelName, 0, {});
  TBasicClient* hotels = TCustomerFX::SharedHotels()->Client();
  String names;
  // Starts from First and puts the delimiter only between names: "North" and "South" give "North /
  // South". The shared cursor is left at Eof.
  for (hotels->First(); !hotels->Eof(); hotels->Next()) {
    if (!names.empty()) names += ADelimiter;
    names += hotels->FieldByName("LASTNAME").AsString();
  }
  return names;
}

String THotelSMX::Address(int AHotelNumber) { return HotelText(AHotelNumber, "ADDRESS1", hsAddress); }
String THotelSMX::ZipCode(int AHotelNumber) { return HotelText(AHotelNumber, "ZipCodeOverwrite", hsZipCode); }
String THotelSMX::City(int AHotelNumber) { return HotelText(AHotelNumber, "CityOverWrite", hsCityName); }
String THotelSMX::PhoneNumber(int AHotelNumber) { return HotelText(AHotelNumber, "PHONENUMBER", hsTelephone); }
String THotelSMX::CVRNumber(int AHotelNumber) { return HotelText(AHotelNumber, "COMPANYNUMBER", hsSENo); }

String THotelSMX::EmailAddress(int AHotelNumber, bool ARelaxed) {
  if (!MultiHotel()) return THotelSetupTX::Setting(hsEMail, 0, {});
  String address;
  if (TBasicClient* hotel = LocatedHotel(AHotelNumber))
    address = TMailAddressesFX::GetMailAddress(hotel->FieldByName("CustomerNumber").AsInteger(), maDefaultMail);
  // An unknown hotel counts as an empty address. Without ARelaxed that empty text is returned;
  // with ARelaxed the global hsEMail is used instead.
  if (!address.empty() || !ARelaxed) return address;
  return THotelSetupTX::Setting(hsEMail, 0, {});
}

String THotelSMX::JournalNumber(int AHotelNumber) {
  if (!MultiHotel()) return THotelSetupTX::Setting(hsJournalNo, 0, {});
  TBasicClient* hotel = LocatedHotel(AHotelNumber);
  // An unknown hotel gives an empty text rather than the global journal number.
  if (hotel == nullptr) return String();
  return THotelSetupTX::Setting(hsJournalNo, hotel->FieldByName("CustomerNumber").AsInteger(), {});
}

int THotelSMX::CountryNumber(int AHotelNumber) {
  if (!MultiHotel()) return THotelSetupTX::SettingInt(hsCountryCode, 0);
  TBasicClient* hotel = LocatedHotel(AHotelNumber);
  return hotel == nullptr ? 0 : hotel->FieldByName("CountryNumber").AsInteger();
}

String THotelSMX::CountryCode(int AHotelNumber) {
  const int number = CountryNumber(AHotelNumber);
  // Hotel numbers that are unknown in the multi-hotel mode arrive here as country number 0 and are
  // looked up like any other number. VarToStrDef turns a lookup that finds no value into an empty
  // text.
  const Variant code = TCountryFX::SharedByCode()->Client()->Lookup("CountryNumber", Variant(number), "CountryCode");
  return TString::VarToStrDef(code, "");
}

int THotelSMX::Currency() {
  const int currency = THotelSetupTX::SettingInt(hsHotelCurrency, 0);
  // The currency is never read per hotel. For example, hsHotelCurrency -1 with hsCountryCode 5
  // gives 5.
  if (currency == -1) return THotelSetupTX::SettingInt(hsCountryCode, 0);
  return currency;
}

bool THotelSMX::GetNumberOfBeds(int AHotelNumber, int& ANumberOfBeds) {
  return StatisticsFigure(AHotelNumber, hsNoOfBeds, ANumberOfBeds);
}
bool THotelSMX::GetNumberOfConferenceRooms(int AHotelNumber, int& ANumberOfConferenceRooms) {
  return StatisticsFigure(AHotelNumber, hsNoOfConferenceRooms, ANumberOfConferenceRooms);
}
bool THotelSMX::GetNumberOfConferenceSquareMeters(int AHotelNumber, int& ANumberOfConferenceSquareMeters) {
  return StatisticsFigure(AHotelNumber, hsNoOfConferenceSquareMeters, ANumberOfConferenceSquareMeters);
}
bool THotelSMX::GetNumberOfConferenceParticipants(int AHotelNumber, int& ANumberOfConferenceParticipants) {
  return StatisticsFigure(AHotelNumber, hsNoOfConferenceParticipants, ANumberOfConferenceParticipants);
}
bool THotelSMX::GetNumberOfStars(int AHotelNumber, int& ANumberOfStars) {
  return StatisticsFigure(AHotelNumber, hsNoOfStars, ANumberOfStars);
}

int THotelSMX::NumberOfBeds(int AHotelNumber) {
  int beds = 0;
  // Starts at 0 and also returns 0 on failure, so a caller cannot tell "no figure" from a real 0.
  return GetNumberOfBeds(AHotelNumber, beds) ? beds : 0;
}

}  // namespace mirvano
