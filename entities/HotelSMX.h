// The facts of the hotel the system runs for: name, address, contact data,
// statistics figures and currency. In the multi-hotel mode (cotMPMS) a
// hotel's facts come from its row among the customers' shared hotels and its
// own settings, found by hotel number; otherwise from the global settings,
// whatever the number. Nothing is cached here.
//
// A hotel number that no hotel has gives empty texts, 0 and false; failures
// of the settings and of the queries pass through unchanged.
#pragma once

#include "platform/components/Components.h"

namespace mirvano {

class THotelSMX : public TComponent {
 public:
  explicit THotelSMX(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  MIRVANO_CLASS_NAME(THotelSMX)

  // LASTNAME of the hotel (global: hsHotelName). With ARelaxed an empty name
  // becomes the names of all hotels joined by " / ".
  static String HotelName(int AHotelNumber, bool ARelaxed);
  // LASTNAME of every hotel in the hotels' order, ADelimiter between them
  // (global: hsHotelName).
  static String HotelNames(const String& ADelimiter);
  static String Address(int AHotelNumber);      // ADDRESS1 / hsAddress
  static String ZipCode(int AHotelNumber);      // ZipCodeOverwrite / hsZipCode
  static String City(int AHotelNumber);         // CityOverWrite / hsCityName
  static String PhoneNumber(int AHotelNumber);  // PHONENUMBER / hsTelephone
  static String CVRNumber(int AHotelNumber);    // COMPANYNUMBER / hsSENo
  // The hotel's default mail address (global: hsEMail); with ARelaxed an
  // empty address becomes the global hsEMail.
  static String EmailAddress(int AHotelNumber, bool ARelaxed);
  // hsJournalNo of the hotel's customer number (global: of 0); empty for an
  // unknown hotel.
  static String JournalNumber(int AHotelNumber);
  // CountryNumber of the hotel (global: hsCountryCode, a country number).
  static int CountryNumber(int AHotelNumber);
  // The CountryCode of CountryNumber(AHotelNumber) among the countries by
  // code; empty when none.
  static String CountryCode(int AHotelNumber);
  // hsHotelCurrency; at -1 (no currency of its own) hsCountryCode.
  static int Currency();

  // The statistics figures: the global value, or in the multi-hotel mode the
  // hotel's own value with the settings' fall-backs. True when the text reads
  // as an integer, which is then ANumber; false for an unknown hotel.
  static bool GetNumberOfBeds(int AHotelNumber, int& ANumberOfBeds);
  static bool GetNumberOfConferenceRooms(int AHotelNumber, int& ANumberOfConferenceRooms);
  static bool GetNumberOfConferenceSquareMeters(int AHotelNumber, int& ANumberOfConferenceSquareMeters);
  static bool GetNumberOfConferenceParticipants(int AHotelNumber, int& ANumberOfConferenceParticipants);
  static bool GetNumberOfStars(int AHotelNumber, int& ANumberOfStars);
  // GetNumberOfBeds; 0 when it answers false.
  static int NumberOfBeds(int AHotelNumber);
};

}  // namespace mirvano
