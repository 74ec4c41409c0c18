/*
 * Fills the staff grid's columns from a template table at start-up and keeps the installation's
 * master login, read lazily from the first existing connection file and cached under a mutex.
 * MasterLoginSetting is the only reader of that cache; MasterUserName, IsMasterUserName and the
 * two-argument MasterLoginCheck all go through it. Each name and password comparison here goes
 * through SameSecretText. StartUp and ShutDown both drop the cache, so the next use reads the file
 * again. StartUp asks the data dictionary for each column's field name, so the dictionary must
 * already exist.
 */
#include "entities/PersonelKL.h"

#include <iterator>
#include <mutex>
#include <optional>

#include "data/DbUser.h"
#include "data/MirvanoFX.h"
#include "entities/CaptionArrays.h"
#include "platform/os/FileSystem.h"

namespace mirvano {

namespace {

// The section of the connection file that holds both master keys.
const char* const kSection = "Login";

// One column of the staff grid: the dictionary's name of its Personel column,
// the base text of its caption, width and sort order.
struct TColumnTemplate {
  // A TPersonelDef getter; StartUp calls it on the dictionary's Personel definition, so each
  // column's field name comes from the dictionary rather than from this table.
  const String& (TPersonelDef::*FieldName)() const;
  const char* Caption;
  std::int32_t Width;
  TSortOrder SortOrder;
};

// The order here is the grid's column order and also each caption's resource index: for example,
// entry 13 loads "PersonelKL.PersonelGridColumns.13".
const TColumnTemplate kColumns[PersonelGridColumnCount] = {
    {&TPersonelDef::UserIDCode, "User ID", -1, sortNone},
    {&TPersonelDef::FirstName, "First name", 96, sortNone},
    {&TPersonelDef::LastName, "Last name", 128, sortAscending},
    {&TPersonelDef::SocialSecurityNumber, "Social security", -1, sortNone},
    {&TPersonelDef::DateOfBirth, "Date of birth", -1, sortNone},
    {&TPersonelDef::Address1, "Address 1", 128, sortNone},
    {&TPersonelDef::Address2, "Address 2", 128, sortNone},
    {&TPersonelDef::Address3, "Address 3", 128, sortNone},
    {&TPersonelDef::ZipCodeNumber, "Zipcode", -1, sortNone},
    {&TPersonelDef::EmploymentDate, "Employmentdate", -1, sortNone},
    {&TPersonelDef::BankName, "Bank", -1, sortNone},
    {&TPersonelDef::EMailHotel, "Hotel email", 96, sortNone},
    {&TPersonelDef::EMailPrivate, "Private email", 96, sortNone},
    {&TPersonelDef::MobilePhoneNumber, "Cellphone", 64, sortNone},
    {&TPersonelDef::HomepageURL, "Homepage", 128, sortNone},
    {&TPersonelDef::FaxNumberHotel, "Hotel FAX", 96, sortNone},
    {&TPersonelDef::FaxNumberPrivate, "Private FAX", 96, sortNone},
    {&TPersonelDef::PhonePrivate, "Private phone", 96, sortNone},
    {&TPersonelDef::PhoneHotel, "Hotel phone", 96, sortNone},
    {&TPersonelDef::ActivePerson, "Active", 64, sortNone},
    {&TPersonelDef::MarkAsDeleted, "Marked as deleted", 96, sortNone},
    {&TPersonelDef::PasswordExpireAfter, "Password expires", -1, sortNone},
    {&TPersonelDef::WorkDayStart, "Workday start", -1, sortNone},
    {&TPersonelDef::WorkDayEnd, "Workday end", -1, sortNone},
};

// Serialises the lazy read in MasterLoginSetting against the reset in ForgetMasterLogin.
std::mutex gMasterLoginLock;
// An empty optional means the file is not read yet; a present but empty setting means it was read
// and there is no master login.
std::optional<TMasterLoginSetting> gMasterLogin;  // read on first use

// After the reset, the next MasterLoginSetting call searches for and reads the connection file
// again.
void ForgetMasterLogin() {
  std::lock_guard<std::mutex> lock(gMasterLoginLock);
  gMasterLogin.reset();
}

}  // namespace

TColumnProperty PersonelGridColumns[PersonelGridColumnCount];

bool SameSecretText(const String& A, const String& B) {
  const String a = AnsiUpperCase(A);
  const String b = AnsiUpperCase(B);
  // Every byte up to the longer length is looked at, whatever differs first;
  // the shorter text reads as zeros past its end (the lengths differ anyway).
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // Seeding diff with 1 on a length mismatch matters when the longer text ends in zero bytes:
  // "abc\0" against "abc" pads to equal bytes, yet it stays unequal.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
    const unsigned cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
    // Differing bits are collected with OR and never cause an early exit, so the loop always runs
    // n times.
    diff |= ca ^ cb;
  }
  return diff == 0;
}

TMasterLoginSetting ReadMasterLoginSetting(const TIniFile& AConnectionFile) {
  TMasterLoginSetting setting;
  setting.UserName = AConnectionFile.ReadString(kSection, "MasterUserName", "");
  setting.Password = AConnectionFile.ReadString(kSection, "MasterPassword", "");
  // A missing or empty half clears both values, so a name without a password is not returned as
  // UserName.
  if (!setting.Exists()) setting = TMasterLoginSetting();
  return setting;
}

TMasterLoginSetting MasterLoginSetting() {
  std::lock_guard<std::mutex> lock(gMasterLoginLock);
  // Setting the optional before the search marks the read as done even when no file is found, so a
  // missing file is not searched for again on each call.
  if (!gMasterLogin) {
    gMasterLogin.emplace();
    // Candidates are tried in DbUserFileCandidates' order; only the first existing file is read.
    for (const String& candidate : DbUserFileCandidates())
      if (FileExists(candidate)) {
        *gMasterLogin = ReadMasterLoginSetting(TIniFile(candidate));
        break;
      }
  }
  // The setting is returned by value while the lock is held, so callers never see the cache change
  // under them.
  return *gMasterLogin;
}

String MasterUserName() { return MasterLoginSetting().UserName; }

bool IsMasterUserName(const String& AText) {
  const TMasterLoginSetting setting = MasterLoginSetting();
  // Exists is tested first, so with no master login an empty text does not match the empty name.
  return setting.Exists() && SameSecretText(AText, setting.UserName);
}

TMasterLoginState MasterLoginCheck(const TMasterLoginSetting& ASetting, const String& AUserName,
                                   const String& APassword) {
  // A wrong name returns before the password is compared, so the result never tells whether the
  // password alone would have matched.
  if (!ASetting.Exists() || !SameSecretText(AUserName, ASetting.UserName)) return mlsNoMatch;
  return SameSecretText(APassword, ASetting.Password) ? mlsFullMatch : mlsUserNameMatch;
}

TMasterLoginState MasterLoginCheck(const String& AUserName, const String& APassword) {
  return MasterLoginCheck(MasterLoginSetting(), AUserName, APassword);
}

namespace PersonelKL {

void StartUp() {
  ForgetMasterLogin();
  const TPersonelDef* personel = MirvanoDef->Personel();
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    const TColumnTemplate& t = kColumns[i];
    TColumnProperty& c = PersonelGridColumns[i];
    // Resets the whole column first, so no property from an earlier start-up survives.
    c = TColumnProperty();
    c.FieldName = (personel->*t.FieldName)();
    // The template's English text is the fallback when the resource has no text for this index.
    c.Caption = LoadIndexedResString("PersonelKL.PersonelGridColumns", i, t.Caption);
    c.Width = t.Width;
    c.SortOrder = t.SortOrder;
  }
}

void ShutDown() {
  ForgetMasterLogin();
  // After this, the tests find FieldName and Caption empty.
  ClearColumns(PersonelGridColumns);
}

}  // namespace PersonelKL

}  // namespace mirvano
