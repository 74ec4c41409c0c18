// The login command line and the remembered login.
//
// A program can be started already logged in: its command line carries
// switches, a sign ("/" or "-"), a name of LoginParamNames (PersonelKL.h;
// matched without regard to case as a prefix of the rest of the parameter),
// one separator character (":" by convention) and the value, for example
// /User:U1 or -Hotel:3. What the command line leaves out is taken from the
// login last made on this workstation against this database, remembered in
// the current user's registry under
//   HKEY_CURRENT_USER\Software\Mirvano\<database>\<terminal>
// where <database> is the database name of the default connection state
// (asking for it opens the default state when it is not open yet) and
// <terminal> the login singleton's terminal name.
//
// The login singleton (TLoginSMX) keeps the terminal name; its operations of
// the same names forward here with it. Every operation that builds the key
// therefore takes the terminal as its first argument. A "/Terminal:" switch
// changes the key only once the singleton has taken the switch's value over
// (LoginViaParams does, after ExtractCommandLineParams): the remembered
// login that ExtractCommandLineParams reads is the one of the terminal the
// singleton had, and the login made then is remembered under the new one.
//
// The remembered password is protected for the current user: on Windows with
// the system's per-user data protection (a value written in clear by an
// earlier version is still read), elsewhere by the registry's file store,
// which only the user can read (folder 0700, files 0600). Only logins whose
// password the user typed are remembered: see IsRememberedLogin. No password
// is put into a trace, a message or an exception text.
#pragma once

#include "entities/PersonelAccessTL.h"
#include "entities/PersonelTL.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

class TLoginParams {
 public:
  // The remembered login: the key below the root, the root, the values.
  static constexpr const char* RegistryKeyPath = "Software\\Mirvano";
  static constexpr TRegRoot RegistryRootKey = TRegRoot::CurrentUser;
  static constexpr const char* LastUserNameValue = "LastUserName";        // text: the login code
  static constexpr const char* LastPasswordValue = "LastPassword";        // text: the password, protected
  static constexpr const char* LastDepartmentValue = "LastDepartment";    // integer: PK_Department
  static constexpr const char* LastHotelNumberValue = "LastHotelNumber";  // integer: hotel number

  // True when the first command-line parameter is missing or blank after
  // trimming, or begins with "/" or "-".
  static bool NewLoginParameterFormat();

  // Fills LoginInfo from the remembered login of ATerminal and the command
  // line:
  // 1. Clears LoginInfo (numbers 0, texts empty, Booleans False, date 0).
  // 2. Not NewLoginParameterFormat: answers False.
  // 3. Applies the remembered login through the switches' effects: password,
  //    user (upper case), department and hotel (-1 each when not
  //    remembered).
  // 4. Applies each parameter in order, later ones overriding earlier ones.
  //    A parameter without a sign, or whose name matches no switch, is
  //    skipped. The switches by index: 0 Help, 5 Nopic (NoPicture := True),
  //    7 WebUpdate (Webupdate := True) take no value. The others take the rest
  //    of the parameter after the sign, the name and one separator character
  //    ("/Userx:U2" gives ":U2"); a value enclosed in double quotes comes
  //    without them (the form BuildParamList writes); an empty value changes
  //    nothing. 1 User: UserLogin := the value in upper case; 2 Password:
  //    UserPassword := the value; 3 Department, 4 Hotel: DepartmentId,
  //    HotelNumber := the value as an integer, -1 when it is not one;
  //    6 Terminal: Terminal := the value in upper case; 8 RunScheduled: the
  //    value as a date and time in the locale's format, 0 when it is blank
  //    (EConvertError when it is not a date and time); 9 Project: ProjectID
  //    := the value as an integer, 0 when it is not one.
  // Answers whether the last parameter carried a sign (True without
  // parameters). No caller reads the answer.
  static bool ExtractCommandLineParams(const String& ATerminal, TLoginInfo& LoginInfo);

  // The switches "/User:", "/Password:", "/Department:", "/Hotel:" and
  // "/Project:" with their values, then, when ATerminal is not empty,
  // "/Terminal:", joined by single blanks. A value holding a blank is put in
  // double quotes (/Password:"a b"), so that it stays one parameter. A text
  // value holding a double quote or a control character cannot be written so
  // that it stays one value: it fails with EMirvanoException
  // "TLoginParams.BuildParamList: The value of the switch <name> holds a
  // double quote or a control character" (the value is not named).
  static String BuildParamList(const String& AUser, const String& APassword, int APK_Department, int AHotelNumber,
                               const String& ATerminal, int AProjectID);

  // Reads the remembered login of ATerminal. When the key does not exist the
  // arguments stay as they are; otherwise each value missing or unreadable
  // reads as -1 (numbers) or "" (texts).
  static void GetLastLoginInfo(const String& ATerminal, String& APassword, String& AUserName, int& APK_Department,
                               int& AHotelNumber);

  // Remembers a login for ATerminal: the password (protected), the user's
  // login code, the department and the hotel. Nothing is stored for the
  // installation's master user name (in any case, around blanks; see
  // IsMasterUserName) or when the key cannot be opened; a failure to write a
  // value passes on. The caller calls it only for logins that
  // IsRememberedLogin allows.
  static void SaveLoginInfo(const String& ATerminal, const String& APassword, const String& AUserName,
                            int APK_Department, int AHotelNumber);

  // Whether a successful login is remembered: only when the user typed the
  // password. A system login (module afExecDummy, the password taken from the
  // staff table) and a login by card (ByCard) are not.
  static bool IsRememberedLogin(TSelectorAreaFunctions AModule, bool AByCard);

  // The key of the remembered login of ATerminal, below the root.
  static String LastLoginKey(const String& ATerminal);
};

}  // namespace mirvano
