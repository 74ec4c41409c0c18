// The personnel constants: the layout of the staff grid, the names and
// descriptions of the login command-line switches, the names of the user
// groups, and the master login.
//
// The captions of the staff grid are resource strings
// ("PersonelKL.PersonelGridColumns.<index>"), loaded at start-up; they keep
// their texts until shut-down (a change of language does not reload them).
//
// The master login is the maker's service login: it logs in whether or not
// table Personel has a row for it. It is a setting of the installation, the
// keys "MasterUserName" and "MasterPassword" of section [Login] of the
// connection file UserId.Sys (found as the data access layer finds it, see
// data/DbUser.h). The keys are read on first use and kept until the unit
// shuts down. Without both keys (or with an empty value) there is no master
// login: no name or password matches it. No master name or password is built
// in.
//
// Names and passwords compare with the master login without regard to case
// (both sides in locale-aware upper case) and in constant time. No password
// is put into a message, a trace or an exception.
#pragma once

#include "entities/PersonelTL.h"
#include "foundation/SystemTL.h"
#include "platform/registry/IniFiles.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// The columns of the staff grid; field names (the dictionary's names of the
// Personel columns) and captions are filled at start-up.
inline constexpr int PersonelGridColumnCount = 24;
extern TColumnProperty PersonelGridColumns[PersonelGridColumnCount];

// The login command-line switches, indexed 0 to 9: "Help", "User",
// "Password", "Department", "Hotel", "Nopic", "Terminal", "WebUpdate",
// "RunScheduled", "Project".
inline constexpr int LoginParamCount = 10;
inline constexpr const char* LoginParamNames[LoginParamCount] = {
    "Help", "User", "Password", "Department", "Hotel", "Nopic", "Terminal", "WebUpdate", "RunScheduled", "Project"};
inline constexpr const char* LoginParamDescriptions[LoginParamCount] = {
    "Shows supported parameters",
    "User login name",
    "User login password",
    "User login department",
    "User login hotel",
    "Reduce used graphics",
    "Overrides the actual terminal name",
    "Selector started by webupdate",
    "Client started to run scheduled",
    "Logged in with a project"};

// The user groups' names, indexed by TUserGroup.
inline constexpr const char* UserGroupNames[UserGroupCount] = {"<None>", "Korvamek", "Supervisor", "Poweruser",
                                                               "User"};

// The master login of an installation.
struct TMasterLoginSetting {
  String UserName;
  String Password;
  // Whether the installation has a master login (both values non-empty).
  bool Exists() const { return !UserName.empty() && !Password.empty(); }
};

// The [Login] keys of one connection file; an empty setting when they are
// missing.
TMasterLoginSetting ReadMasterLoginSetting(const TIniFile& AConnectionFile);

// The installation's master login, read once from the connection file; an
// empty setting when no connection file is found.
TMasterLoginSetting MasterLoginSetting();

// The configured master user name; empty when there is no master login.
String MasterUserName();

// Whether AText is the master user name, without regard to case; false when
// there is no master login. Compares in constant time, so it also serves to
// test a password against the master user name.
bool IsMasterUserName(const String& AText);

// mlsFullMatch when AUserName is the master user name and APassword the
// master password, mlsUserNameMatch when only the name matches, mlsNoMatch
// when the name does not match (whatever the password) and always when there
// is no master login. ASetting is the setting to compare with; the second
// form compares with the installation's.
TMasterLoginState MasterLoginCheck(const TMasterLoginSetting& ASetting, const String& AUserName,
                                   const String& APassword);
TMasterLoginState MasterLoginCheck(const String& AUserName, const String& APassword);

// Whether two secrets are equal without regard to case: both in locale-aware
// upper case (AnsiUpperCase), then compared in time that depends on their
// lengths only, not on where they differ.
bool SameSecretText(const String& A, const String& B);

namespace PersonelKL {
// Loads the column captions and sets the columns' field names (after the data
// dictionary's start-up). Both forget the master login, so that the next use
// reads the connection file again; ShutDown also releases the columns' texts.
void StartUp();
void ShutDown();
}  // namespace PersonelKL

}  // namespace mirvano
