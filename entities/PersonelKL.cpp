#include "entities/PersonelKL.h"

#include <mutex>
#include <optional>

#include "data/DbUser.h"
#include "platform/os/FileSystem.h"

namespace mirvano {

namespace {

const char* const kSection = "Login";

std::mutex gMasterLoginLock;
std::optional<TMasterLoginSetting> gMasterLogin;  // read on first use

}  // namespace

bool SameSecretText(const String& A, const String& B) {
  const String a = AnsiUpperCase(A);
  const String b = AnsiUpperCase(B);
  // Every byte up to the longer length is looked at, whatever differs first;
  // the shorter text reads as zeros past its end (the lengths differ anyway).
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
    const unsigned cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
    diff |= ca ^ cb;
  }
  return diff == 0;
}

TMasterLoginSetting ReadMasterLoginSetting(const TIniFile& AConnectionFile) {
  TMasterLoginSetting setting;
  setting.UserName = AConnectionFile.ReadString(kSection, "MasterUserName", "");
  setting.Password = AConnectionFile.ReadString(kSection, "MasterPassword", "");
  if (!setting.Exists()) setting = TMasterLoginSetting();
  return setting;
}

TMasterLoginSetting MasterLoginSetting() {
  std::lock_guard<std::mutex> lock(gMasterLoginLock);
  if (!gMasterLogin) {
    gMasterLogin.emplace();
    for (const String& candidate : DbUserFileCandidates())
      if (FileExists(candidate)) {
        *gMasterLogin = ReadMasterLoginSetting(TIniFile(candidate));
        break;
      }
  }
  return *gMasterLogin;
}

String MasterUserName() { return MasterLoginSetting().UserName; }

bool IsMasterUserName(const String& AText) {
  const TMasterLoginSetting setting = MasterLoginSetting();
  return setting.Exists() && SameSecretText(AText, setting.UserName);
}

TMasterLoginState MasterLoginCheck(const TMasterLoginSetting& ASetting, const String& AUserName,
                                   const String& APassword) {
  if (!ASetting.Exists() || !SameSecretText(AUserName, ASetting.UserName)) return mlsNoMatch;
  return SameSecretText(APassword, ASetting.Password) ? mlsFullMatch : mlsUserNameMatch;
}

TMasterLoginState MasterLoginCheck(const String& AUserName, const String& APassword) {
  return MasterLoginCheck(MasterLoginSetting(), AUserName, APassword);
}

namespace PersonelKL {

void StartUp() {
  std::lock_guard<std::mutex> lock(gMasterLoginLock);
  gMasterLogin.reset();
}

void ShutDown() { StartUp(); }

}  // namespace PersonelKL

}  // namespace mirvano
