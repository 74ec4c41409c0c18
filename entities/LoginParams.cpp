/*
 * Turns the program's command line into a TLoginInfo, writes a command line that reads back to the
 * same values, and keeps the remembered login in the registry. ExtractCommandLineParams loads the
 * remembered login through GetLastLoginInfo, then walks the parameters: FindSwitch picks the
 * switch, SwitchValue cuts out its value and ApplySwitch stores it. The remembered values pass
 * through ApplySwitch too, so they are converted exactly like switch values. GetLastLoginInfo and
 * SaveLoginInfo share the key that LastLoginKey builds from the default state's database name and
 * the terminal.
 */
#include "entities/LoginParams.h"

#include "data/BaseX.h"
#include "entities/PersonelKL.h"
#include "foundation/SystemTL.h"
#include "platform/os/CommandLine.h"
#include "platform/os/UserSecret.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace {

// Each value is the index of its name in LoginParamNames, so FindSwitch's result goes straight to
// TakesValue and ApplySwitch.
enum TLoginParam {
  lpHelp,
  lpUser,
  lpPassword,
  lpDepartment,
  lpHotel,
  lpNopic,
  lpTerminal,
  lpWebUpdate,
  lpRunScheduled,
  lpProject
};

bool IsSwitchSign(char c) { return c == '/' || c == '-'; }

// The effect of switch AParam with AValue on the record.
void ApplySwitch(TLoginInfo& AInfo, int AParam, const String& AValue) {
  // lpHelp falls to default and changes nothing. A department or hotel that is not a number
  // becomes -1, a project 0.
  switch (AParam) {
    case lpUser: AInfo.UserLogin = AnsiUpperCase(AValue); break;
    case lpPassword: AInfo.UserPassword = AValue; break;
    case lpDepartment: AInfo.DepartmentId = StrToIntDef(AValue, -1); break;
    case lpHotel: AInfo.HotelNumber = StrToIntDef(AValue, -1); break;
    case lpNopic: AInfo.NoPicture = true; break;
    case lpTerminal: AInfo.Terminal = AnsiUpperCase(AValue); break;
    case lpWebUpdate: AInfo.Webupdate = true; break;
    // StrToDateTime's conversion error is not caught here, so ExtractCommandLineParams ends with
    // only the fields set so far.
    case lpRunScheduled: AInfo.RunScheduled = Trim(AValue).empty() ? TDateTime(0) : StrToDateTime(AValue); break;
    case lpProject: AInfo.ProjectID = StrToIntDef(AValue, 0); break;
    default: break;
  }
}

bool TakesValue(int AParam) { return AParam != lpHelp && AParam != lpNopic && AParam != lpWebUpdate; }

// The switch that AParameter (beginning with a sign) names, or -1.
int FindSwitch(const String& AParameter) {
  // The sign actually used, "/" or "-", is copied into each prefix, so both forms match. Names are
  // tried in table order and the first fitting prefix wins, so "/Userx:U2" still selects User.
  // Callers pass only parameters that begin with a sign, so upper[0] exists.
  const String upper = UpperCase(AParameter);
  for (int i = 0; i < LoginParamCount; ++i) {
    const String prefix = String(1, upper[0]) + UpperCase(LoginParamNames[i]);
    if (upper.compare(0, prefix.size(), prefix) == 0) return i;
  }
  return -1;
}

// The value of switch AIndex in AParameter: what follows the sign, the name
// and one separator character, without enclosing double quotes.
String SwitchValue(const String& AParameter, int AIndex) {
  // pos skips the sign and the name: for "/User:U1" it is 1 + 4 = 5, the ':'. "/User" stops here
  // with an empty value; "/User:" loses its separator and also yields an empty value, which the
  // caller ignores.
  size_t pos = 1 + String(LoginParamNames[AIndex]).size();
  if (pos >= AParameter.size()) return String();
  DecodeUtf8(AParameter, pos);  // the separator
  String value = AParameter.substr(pos);
  // Quotes come off only when both ends carry one, so a lone quote character stays.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// A switch with its value as BuildParamList writes it.
String BuildSwitch(const char* AName, const String& AValue) {
  // Bytes from 0x80 up pass, so UTF-8 text is kept; the message names the switch, never the value.
  for (unsigned char c : AValue)
    if (c == '"' || c < 0x20 || c == 0x7F)
      throw EMirvanoException("TLoginParams", "BuildParamList",
                              String("The value of the switch ") + AName +
                                  " holds a double quote or a control character");
  // An empty value writes just "/Name:", which ExtractCommandLineParams reads as keeping the
  // remembered value.
  const bool blank = AValue.find(' ') != String::npos;
  return String("/") + AName + ":" + (blank ? "\"" + AValue + "\"" : AValue);
}

}  // namespace

bool TLoginParams::NewLoginParameterFormat() {
  const String first = ParamStr(1);
  // Trim is tested first, so first[0] is never read on an empty parameter.
  return Trim(first).empty() || IsSwitchSign(first[0]);
}

bool TLoginParams::ExtractCommandLineParams(const String& ATerminal, TLoginInfo& LoginInfo) {
  // Cleared before the format test, so a false answer leaves no stale fields.
  LoginInfo = TLoginInfo();
  if (!NewLoginParameterFormat()) return false;
  bool result = true;

  String password, userName;
  int department = -1, hotel = -1;
  GetLastLoginInfo(ATerminal, password, userName, department, hotel);
  ApplySwitch(LoginInfo, lpPassword, password);
  ApplySwitch(LoginInfo, lpUser, userName);
  ApplySwitch(LoginInfo, lpDepartment, IntToStr(department));
  ApplySwitch(LoginInfo, lpHotel, IntToStr(hotel));

  // A parameter without a sign, or naming no switch, is skipped unreported:
  // it may be a mistyped password switch.
  const int count = ParamCount();
  for (int i = 1; i <= count; ++i) {
    const String parameter = ParamStr(i);
    if (parameter.empty() || !IsSwitchSign(parameter[0])) {
      result = false;
      continue;
    }
    // result reflects only the latest parameter: any signed one, even an unknown switch, sets it
    // back to true.
    result = true;
    const int index = FindSwitch(parameter);
    if (index < 0) continue;
    if (!TakesValue(index)) {
      ApplySwitch(LoginInfo, index, String());
      continue;
    }
    const String value = SwitchValue(parameter, index);
    if (!value.empty()) ApplySwitch(LoginInfo, index, value);
  }
  return result;
}

String TLoginParams::BuildParamList(const String& AUser, const String& APassword, int APK_Department,
                                    int AHotelNumber, const String& ATerminal, int AProjectID) {
  String result = BuildSwitch(LoginParamNames[lpUser], AUser) + " " +
                  BuildSwitch(LoginParamNames[lpPassword], APassword) + " /" + LoginParamNames[lpDepartment] +
                  ":" + IntToStr(APK_Department) + " /" + LoginParamNames[lpHotel] + ":" +
                  IntToStr(AHotelNumber) + " /" + LoginParamNames[lpProject] + ":" + IntToStr(AProjectID);
  if (!ATerminal.empty()) result += " " + BuildSwitch(LoginParamNames[lpTerminal], ATerminal);
  return result;
}

String TLoginParams::LastLoginKey(const String& ATerminal) {
  TXState* state = TXState::GetDefaultState();
  const String database = state != nullptr ? state->GetDatabaseName() : String();
  // With no default state the database part is empty, so two backslashes meet before the terminal.
  return String(RegistryKeyPath) + "\\" + database + "\\" + ATerminal;
}

void TLoginParams::GetLastLoginInfo(const String& ATerminal, String& APassword, String& AUserName,
                                    int& APK_Department, int& AHotelNumber) {
  // Opened read-only and never created; each value has its own try, so one bad value affects only
  // itself.
  TRegistry registry(regKeyRead);
  registry.RootKey = RegistryRootKey;
  if (!registry.OpenKey(LastLoginKey(ATerminal), false)) return;
  try {
    AHotelNumber = registry.ReadInteger(LastHotelNumberValue);
  } catch (const Exception&) {
    AHotelNumber = -1;
  }
  try {
    AUserName = registry.ReadString(LastUserNameValue);
  } catch (const Exception&) {
    AUserName.clear();
  }
  try {
    APassword = UnprotectUserSecret(registry.ReadString(LastPasswordValue));
  } catch (const Exception&) {
    APassword.clear();
  }
  try {
    APK_Department = registry.ReadInteger(LastDepartmentValue);
  } catch (const Exception&) {
    APK_Department = -1;
  }
}

void TLoginParams::SaveLoginInfo(const String& ATerminal, const String& APassword, const String& AUserName,
                                 int APK_Department, int AHotelNumber) {
  // The trimmed name is tested, so the master name is refused with surrounding blanks too.
  if (IsMasterUserName(Trim(AUserName))) return;
  TRegistry registry;
  registry.RootKey = RegistryRootKey;
  try {
    // A registry error while opening or creating the key ends the call quietly; the writes below
    // are not guarded.
    if (!registry.OpenKey(LastLoginKey(ATerminal), true)) return;
  } catch (const ERegistryException&) {
    return;
  }
  registry.WriteString(LastPasswordValue, ProtectUserSecret(APassword));
  registry.WriteString(LastUserNameValue, AUserName);
  registry.WriteInteger(LastDepartmentValue, APK_Department);
  registry.WriteInteger(LastHotelNumberValue, AHotelNumber);
}

bool TLoginParams::IsRememberedLogin(TSelectorAreaFunctions AModule, bool AByCard) {
  return AModule != afExecDummy && !AByCard;
}

}  // namespace mirvano
