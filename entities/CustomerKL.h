// Captions of customers: states, search fields, titles, field captions, the
// layout of the customer grid, and the customer header names that the
// settings table takes as defaults. Resource strings are named
// "CustomerKL.<array name>.<index>" for array entries and "CustomerKL.<name>"
// for the header names; they are loaded at start-up and keep their texts
// until shut-down (a change of language does not reload them).
#pragma once

#include "foundation/SystemTL.h"
#include "platform/rtl/ResStrings.h"

namespace mirvano {

extern String CustomerStatusCaptions[6];
extern String CustomerSearchFieldCaptions[12];

inline constexpr const char* CustomerTitles[7] = {"Hr.", "Fru", "Frk.", "Mr.", "Mrs.", "Ms.", "Miss"};
// Last name, comma, first name.
inline constexpr const char* CustomerFullNameFormat[1] = {"L, F"};
inline constexpr const char* CustomerFieldCaptions[16] = {
    "Customer Nr.", "FirstName",    "LastName", "Full name", "Title", "Address 1", "Address 2", "Address 3",
    "Country code", "Country name", "Zipcode",  "City",      "Phone", "Email",     "WebSite",   "[Blank]"};

// The columns of the customer grid; field names and captions are filled at
// start-up.
extern TColumnProperty CustomerGridColumns[39];

namespace CustomerKL {

// The customer header names. The first three are also the captions of the
// grid columns "MemField_Segment", "MemField_POS" and "MemField_GuestType".
extern const TResString rsHeaderSegments;
extern const TResString rsHeaderPOS;
extern const TResString rsHeaderGuestType;
extern const TResString rsHeaderPurposeCodes;
extern const TResString rsHeaderGuest;
extern const TResString rsHeaderContactPerson;
extern const TResString rsHeaderCompany;
extern const TResString rsHeaderAgency;
extern const TResString rsHeaderAgent;
extern const TResString rsHeaderCompanyConcern;
extern const TResString rsHeaderAgencyConcern;
extern const TResString rsHeaderSalesChannel;

// Loads the resource strings into the arrays and the column captions and sets
// the field names of the columns (the dictionary's names: after the data
// dictionary's start-up).
void StartUp();
void ShutDown();  // releases the arrays

}  // namespace CustomerKL

}  // namespace mirvano
