#include "data/DbUser.h"

#include <cstdlib>

#include "foundation/FileLog.h"
#include "foundation/StringCL.h"
#include "foundation/SystemTL.h"
#include "foundation/Win32CL.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Process.h"
#include "platform/rtl/FilePaths.h"

namespace mirvano {

namespace {

const char* const kFileName = "UserId.Sys";

}  // namespace

String DefaultDatabasePassword() {
  const char* value = std::getenv("MIRVANO_DB_PASSWORD");
  return value != nullptr ? String(value) : String();
}

std::vector<String> DbUserFileCandidates() {
  const String exeFolder = ExtractFilePath(HostProgramFileName());
  const char* home = std::getenv("MIRVANO_HOME");
  return {
      exeFolder + kFileName,
      ExtractFilePath(TWin32CL::GetModuleName()) + kFileName,
      exeFolder + ".." + PathDelim + kFileName,
      String(home != nullptr ? home : "") + PathDelim + kFileName,
  };
}

// ---- TDbUser ----

TDbUser::TDbUser(TDbUserCollection* Collection)
    : TCollectionItem(Collection), FParams(std::make_unique<TStringList>()) {
  if (Collection != nullptr) Collection->SetIndex(Index());
}

TDbUser::~TDbUser() = default;

String TDbUser::DatabaseName() const { return TString::StripBrackets(FParams->Values("Database")); }

String TDbUser::ServerName() const { return TString::StripBrackets(FParams->Values("HostName")); }

// ---- TDbUserSys ----

String TDbUserSys::GetDbUserFilePath(TDbUserCollection* Collection, const String& ADbUserFilePath, TPoolType APoolType,
                                     const String& AClassName) {
  String found = ADbUserFilePath;
  if (found.empty())
    for (const String& candidate : DbUserFileCandidates())
      if (FileExists(candidate)) {
        found = candidate;
        break;
      }
  if (!found.empty()) {
    if (LogSink != nullptr)
      LogParams(LogSink, letInfo, AClassName + ".Create.GetDbUserFilePath", "DbUserFileName;PoolType",
                {found, static_cast<int>(APoolType)}, ppsBasic2);
    return found;
  }
  if (Collection == nullptr || Collection->Index() < 0)
    throw Exception(AClassName +
                    ".Create.GetDbUserFilePath: UserID.sys file not found in folder, parent folder or 'MIRVANO_HOME' Env var!");
  return String();
}

TDbUserSys* TDbUserSys::Create(TDbUserCollection* Collection, const String& ADbUserFilePath, TPoolType APoolType) {
  const String path = GetDbUserFilePath(Collection, ADbUserFilePath, APoolType);
  if (path.empty()) return nullptr;
  const int previous = Collection != nullptr ? Collection->Index() : -1;
  try {
    return new TDbUserSys(Collection, path, APoolType);
  } catch (...) {
    // The failed entry has left the list again.
    if (Collection != nullptr) Collection->SetIndex(previous < Collection->Count() ? previous : -1);
    throw;
  }
}

TDbUserSys::TDbUserSys(TDbUserCollection* Collection, const String& APath, TPoolType APoolType)
    : TDbUser(Collection), FIniUserID(std::make_unique<TIniFile>(APath)) {
  FSections = FIniUserID.get();
  String host, database;
  switch (APoolType) {
    case ptNormal:
      host = FIniUserID->ReadString("Database", "ServerName", "");
      database = FIniUserID->ReadString("Database", "DatabaseName", "");
      break;
    case ptInterface:
      host = FIniUserID->ReadString("Database", "ServerName", "");
      database = FIniUserID->ReadString("Database", "IntDatabaseName", "");
      break;
    case ptMirvanoOnline:
      host = FIniUserID->ReadString("Online", "ServerName", "");
      database = FIniUserID->ReadString("Online", "DatabaseName", "");
      break;
    case ptCustom:
    case ptNoHistory: break;
  }
  Params()->SetValues("HostName", host);
  Params()->SetValues("Database", database);
  if (host.empty() || database.empty())
    throw EMirvanoException::CreateFmt(ClassName(), "Create", "Required %s information is missing!\r(%s=%s; %s=%s)",
                                       {kFileName, "HostName", host, "Database", database});
  Params()->SetValues("User_Name", FIniUserID->ReadString("Database", "UserName", "SYSDBA"));
  Params()->SetValues("Password", FIniUserID->ValueExists("Database", "PassWord")
                                      ? FIniUserID->ReadString("Database", "PassWord", "")
                                      : DefaultDatabasePassword());
  if (Collection != nullptr) Collection->SetIndex(Index());
}

TDbUserSys::~TDbUserSys() {
  FSections = nullptr;
  FIniUserID.reset();
}

// ---- TDbUserCollection ----

TDbUser* TDbUserCollection::CurrentDbUser() const { return Items(FIndex); }

int TDbUserCollection::Sync(const TStrings& AParams) {
  for (int i = 0; i < Count(); ++i) {
    const TStrings* params = Items(i)->Params();
    bool matches = true;
    for (int p = 0; p < AParams.Count() && matches; ++p) {
      const String name = AParams.Names(p);
      const int at = params->IndexOfName(name);
      matches = at >= 0 && params->ValueFromIndex(at) == AParams.ValueFromIndex(p);
    }
    if (matches) {
      FIndex = i;
      return FIndex;
    }
  }
  auto* entry = new TDbUser(this);
  entry->Params()->Assign(AParams);
  return FIndex;
}

}  // namespace mirvano
