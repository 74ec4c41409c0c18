/*
 * Fills the customer caption arrays and the customer grid's 39 column properties from resource
 * strings at start-up, and empties them again at shut-down. A constant table of column templates
 * supplies each column's field, its field name (fixed text or a data dictionary accessor), its
 * caption source, width and sort order. StartUp copies each template into the CustomerGridColumns
 * entry with the same index, so the table and the grid array must keep equal length and order.
 * Field names come from the data dictionary, so StartUp has to run after the dictionary is
 * available and before the arrays are read.
 */
#include "entities/CustomerKL.h"

#include "data/MirvanoFX.h"
#include "entities/CaptionArrays.h"

namespace mirvano {

// Defined here for the header's extern declarations; the entries stay default-constructed until
// StartUp loads them.
String CustomerStatusCaptions[6];
String CustomerSearchFieldCaptions[12];
// Index i holds the column built from kColumns[i], so its size has to match kColumns.
TColumnProperty CustomerGridColumns[39];

namespace CustomerKL {

// Each entry pairs a resource name with the default text used for it; three of these also serve as
// grid column captions through SharedCaption.
const TResString rsHeaderSegments = {"CustomerKL.HeaderSegments", "Segment"};
const TResString rsHeaderPOS = {"CustomerKL.HeaderPOS", "P.O.S."};
const TResString rsHeaderGuestType = {"CustomerKL.HeaderGuestType", "Guest Type"};
const TResString rsHeaderPurposeCodes = {"CustomerKL.HeaderPurposeCodes", "Purpose Code"};
const TResString rsHeaderGuest = {"CustomerKL.HeaderGuest", "Guest"};
const TResString rsHeaderContactPerson = {"CustomerKL.HeaderContactPerson", "Contact Person"};
const TResString rsHeaderCompany = {"CustomerKL.HeaderCompany", "Company"};
const TResString rsHeaderAgency = {"CustomerKL.HeaderAgency", "Agency"};
const TResString rsHeaderAgent = {"CustomerKL.HeaderAgent", "Agent"};
const TResString rsHeaderCompanyConcern = {"CustomerKL.HeaderCompanyConcern", "Company Corp."};
const TResString rsHeaderAgencyConcern = {"CustomerKL.HeaderAgencyConcern", "Agency Corp."};
const TResString rsHeaderSalesChannel = {"CustomerKL.HeaderSalesChannel", "Sales Channel"};

namespace {

// Default texts in caption order: position i here becomes CustomerStatusCaptions[i], and likewise
// for the search fields.
constexpr const char* kStatus[6] = {"None", "Potential", "Pending", "Previous", "Current", "Future"};
constexpr const char* kSearchFields[12] = {"Company",
                                           "Contact person",
                                           "Agency",
                                           "CPR/Card no.",
                                           "Lastname / Company name",
                                           "Firstname",
                                           "Agent",
                                           "Company Corp",
                                           "Phone",
                                           "Customer no",
                                           "IATA no.",
                                           "SE no."};

// One column of the layout: the field name is a fixed text or the name of a
// dictionary column; the caption a resource string of its own
// ("CustomerKL.CustomerGridColumns.<index>") or a shared one.
struct TColumnTemplate {
  // The value copied into TColumnProperty::Field, which is the key of the column in the grid.
  const char* Field;
  const char* FixedFieldName;      // when not null
  String (*DictionaryName)();      // otherwise
  const char* Caption;             // base text of the column's own resource string
  const TResString* SharedCaption;  // when not null
  std::int32_t Width;
  TSortOrder SortOrder;
};

using F = String (*)();
// A captureless lambda converts to a plain function pointer, so the table can be a constant while
// the dictionary accessor runs only when StartUp calls it, not during static initialization.
#define MIRVANO_DICT(TABLE, COLUMN) static_cast<F>([]() -> String { return MirvanoDef->TABLE()->COLUMN(); })

// Each entry has either FixedFieldName or DictionaryName, and either Caption or SharedCaption. For
// example, index 3 gets field name "FullName" and takes its caption from
// "CustomerKL.CustomerGridColumns.3" with "Full Name" as default. It is the only column that sorts
// ascending.
const TColumnTemplate kColumns[39] = {
    {"Mirvano.Customer.MarkAsDeleted", nullptr, MIRVANO_DICT(Customer, MARKASDELETED), "Active", nullptr, 48, sortNone},
    {"Mirvano.Customer.CustomerNumber", nullptr, MIRVANO_DICT(Customer, CustomerNumber), "Cust. no.", nullptr, 48,
     sortNone},
    {"Mirvano.Customer.CustomerTypeNumber", nullptr, MIRVANO_DICT(Customer, CustomerTypeNumber), "Type", nullptr, 36,
     sortNone},
    {"MemField_FullName", "FullName", nullptr, "Full Name", nullptr, 128, sortAscending},
    {"Mirvano.Customer.Title", nullptr, MIRVANO_DICT(Customer, TITLE), "Title", nullptr, 36, sortNone},
    {"Mirvano.Customer.FirstName", nullptr, MIRVANO_DICT(Customer, FIRSTNAME), "First Name", nullptr, 96, sortNone},
    {"Mirvano.Customer.LastName", nullptr, MIRVANO_DICT(Customer, LASTNAME), "Last Name", nullptr, 96, sortNone},
    {"Mirvano.Customer.Address1", nullptr, MIRVANO_DICT(Customer, ADDRESS1), "Address1", nullptr, 96, sortNone},
    {"Mirvano.Customer.Address2", nullptr, MIRVANO_DICT(Customer, ADDRESS2), "Address2", nullptr, 80, sortNone},
    {"Mirvano.Customer.Address3", nullptr, MIRVANO_DICT(Customer, ADDRESS3), "Address3", nullptr, 80, sortNone},
    {"Mirvano.Customer.ZipCodeOverWrite", nullptr, MIRVANO_DICT(Customer, ZipCodeOverwrite), "Zip", nullptr, 48,
     sortNone},
    {"Mirvano.Customer.CityOverWrite", nullptr, MIRVANO_DICT(Customer, CityOverWrite), "City", nullptr, 60, sortNone},
    {"Mirvano.Countries.CountryCode", nullptr, MIRVANO_DICT(Countries, CountryCode), "Country", nullptr, 24, sortNone},
    {"Mirvano.Countries.CountryName", nullptr, MIRVANO_DICT(Countries, CountryName), "Country Name", nullptr, 60,
     sortNone},
    {"Mirvano.Customer.PhoneNumber", nullptr, MIRVANO_DICT(Customer, PHONENUMBER), "Phone", nullptr, 60, sortNone},
    {"Mirvano.Customer.CellPhoneNumber", nullptr, MIRVANO_DICT(Customer, CELLPHONENUMBER), "Mobile", nullptr, 60,
     sortNone},
    {"Mirvano.Customer.EMail", nullptr, MIRVANO_DICT(MailAddresses, MailAddress), "EMail", nullptr, 80, sortNone},
    {"Mirvano.Customer.WWWAddress", nullptr, MIRVANO_DICT(Customer, WWWADDRESS), "Web", nullptr, 80, sortNone},
    {"Mirvano.Customer.CompanyNumber", nullptr, MIRVANO_DICT(Customer, COMPANYNUMBER), "SE no.", nullptr, 92,
     sortNone},
    {"Mirvano.Customer.IATANumber", nullptr, MIRVANO_DICT(Customer, IATANumber), "IATA no.", nullptr, 92, sortNone},
    {"Mirvano.Customer.CompanyForm", nullptr, MIRVANO_DICT(Customer, COMPANYFORM), "EAN no.", nullptr, 92, sortNone},
    {"Mirvano.Customer.ExternDebitorNumber", nullptr, MIRVANO_DICT(Customer, ExternDebitorNumber), "Debitor no.",
     nullptr, 92, sortNone},
    {"Mirvano.Personel.UserIdCode", nullptr, MIRVANO_DICT(Personel, UserIDCode), "Salesman", nullptr, 60, sortNone},
    {"Mirvano.Customer.FlagA", nullptr, MIRVANO_DICT(Customer, FLAGA), "FlagA", nullptr, 36, sortNone},
    {"Mirvano.Customer.FlagB", nullptr, MIRVANO_DICT(Customer, FLAGB), "FlagB", nullptr, 36, sortNone},
    {"Mirvano.Customer.FlagC", nullptr, MIRVANO_DICT(Customer, FLAGC), "FlagC", nullptr, 36, sortNone},
    {"Mirvano.Customer.FlagD", nullptr, MIRVANO_DICT(Customer, FLAGD), "FlagD", nullptr, 36, sortNone},
    {"Mirvano.Customer.MemberCardNumber", nullptr, MIRVANO_DICT(Customer, MemberCardNumber), "Card No.", nullptr, 64,
     sortNone},
    {"Mirvano.Card.CardString", nullptr, MIRVANO_DICT(Card, CardString), "Bonus Card", nullptr, 64, sortNone},
    {"MemField_OwnerRoomNumber", "OwnerRoomNumber", nullptr, "Owner Room", nullptr, 48, sortNone},
    {"MemField_Segment", "Segments1", nullptr, nullptr, &rsHeaderSegments, 48, sortNone},
    {"MemField_POS", "PointOfSale", nullptr, nullptr, &rsHeaderPOS, 48, sortNone},
    {"MemField_Purpose", "Purpose", nullptr, "Purpose", nullptr, 48, sortNone},
    {"MemField_GuestType", "GuestTypes1", nullptr, nullptr, &rsHeaderGuestType, 48, sortNone},
    {"MemField_Note1", "Note1", nullptr, "Note1", nullptr, 48, sortNone},
    {"MemField_Note2", "Note2", nullptr, "Note2", nullptr, 48, sortNone},
    {"MemField_Note3", "Note3", nullptr, "Note3", nullptr, 48, sortNone},
    {"MemField_InetLogin", "InetLogin", nullptr, "InetLogin", nullptr, 80, sortNone},
    {"MemField_InetPassword", "InetPassword", nullptr, "InetPassword", nullptr, 80, sortNone},
};

#undef MIRVANO_DICT

}  // namespace

// Can be called again: each column is reset and rebuilt and the arrays are reloaded.
void StartUp() {
  LoadCaptionArray("CustomerKL.CustomerStatusCaptions", kStatus, CustomerStatusCaptions);
  LoadCaptionArray("CustomerKL.CustomerSearchFieldCaptions", kSearchFields, CustomerSearchFieldCaptions);
  // Iterates over the template table; the loop index doubles as the grid column index and as the
  // index in the column's own resource name.
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    const TColumnTemplate& t = kColumns[i];
    TColumnProperty& c = CustomerGridColumns[i];
    // Clears any value left from an earlier StartUp, so properties the template does not set go
    // back to their defaults.
    c = TColumnProperty();
    c.Field = t.Field;
    // Only templates without a fixed name call the dictionary accessor, which is never null for
    // them in the table.
    c.FieldName = t.FixedFieldName != nullptr ? String(t.FixedFieldName) : t.DictionaryName();
    // A shared caption loads the header resource, so those columns show the same text as the
    // matching header names. Every other column loads its own indexed resource, with the
    // template's Caption as fallback text.
    c.Caption = t.SharedCaption != nullptr ? LoadResString(*t.SharedCaption)
                                           : LoadIndexedResString("CustomerKL.CustomerGridColumns", i, t.Caption);
    c.Width = t.Width;
    c.SortOrder = t.SortOrder;
  }
}

// Releases what StartUp filled; reading the arrays afterwards gives whatever state the clear
// helpers leave.
void ShutDown() {
  ClearCaptionArray(CustomerStatusCaptions);
  ClearCaptionArray(CustomerSearchFieldCaptions);
  ClearColumns(CustomerGridColumns);
}

}  // namespace CustomerKL

}  // namespace mirvano
