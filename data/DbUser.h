// The connection file "UserId.Sys" and the user list of the state pool.
//
// Every connection state that the data access layer opens itself takes its
// parameters ("HostName", "Database", "User_Name", "Password") from the
// current entry of a TDbUserCollection, filled from the connection file or
// from a parameter list.
//
// Where the connection file is searched, in this order: an explicit path;
// "UserId.Sys" beside the host program; beside this module; in the host
// program's parent folder; in the folder named by MIRVANO_HOME.
//
// The default database password (used when the file has no "PassWord" key)
// is a deployment setting: the environment variable MIRVANO_DB_PASSWORD,
// empty when it is not set. No password is built in.
#pragma once

#include <memory>
#include <vector>

#include "data/PoolTL.h"
#include "platform/registry/IniFiles.h"
#include "platform/rtl/Classes.h"

namespace mirvano {

class TDbUserCollection;

// One set of connection parameters.
class TDbUser : public TCollectionItem {
 public:
  // A new, empty entry appended to Collection and made its current entry.
  explicit TDbUser(TDbUserCollection* Collection);
  ~TDbUser() override;
  MIRVANO_CLASS_NAME(TDbUser)

  // The connection parameters, name=value lines.
  TStringList* Params() const { return FParams.get(); }
  // The reader of the connection file the entry was read from; null for an
  // entry made from a parameter list. Not owned.
  TIniFile* Sections() const { return FSections; }
  // "Database" and "HostName" with every "[" and "]" removed.
  String DatabaseName() const;
  String ServerName() const;

 protected:
  TIniFile* FSections = nullptr;

 private:
  std::unique_ptr<TStringList> FParams;
};

// An entry read from the connection file.
class TDbUserSys : public TDbUser {
 public:
  // Finds the connection file, adds an entry for APoolType to Collection
  // (making it current) and reads it. Answers null when no file was found
  // while Collection already has a current entry (nothing is added then).
  // Fails with a plain Exception "<class>.Create.GetDbUserFilePath: UserID.sys
  // file not found ..." when no file is found and Collection has no current
  // entry, and with EMirvanoException "TDbUserSys.Create: Required UserId.Sys
  // information is missing! ..." when the server or database is empty; a
  // failed entry leaves the list as it was.
  static TDbUserSys* Create(TDbUserCollection* Collection, const String& ADbUserFilePath, TPoolType APoolType);
  ~TDbUserSys() override;
  MIRVANO_CLASS_NAME(TDbUserSys)

  TIniFile* IniUserID() const { return FIniUserID.get(); }

  // The search for the connection file (empty: none found, see Create).
  static String GetDbUserFilePath(TDbUserCollection* Collection, const String& ADbUserFilePath,
                                  TPoolType APoolType, const String& AClassName = "TDbUserSys");

 private:
  TDbUserSys(TDbUserCollection* Collection, const String& APath, TPoolType APoolType);
  std::unique_ptr<TIniFile> FIniUserID;
};

// The user list: entries and the current one.
class TDbUserCollection : public TCollection {
 public:
  TDbUserCollection() = default;
  MIRVANO_CLASS_NAME(TDbUserCollection)

  // Position of the current entry; -1 while there is none.
  int Index() const { return FIndex; }
  void SetIndex(int AIndex) { FIndex = AIndex; }
  // The entry at Index; fails with the list's index error without one.
  TDbUser* CurrentDbUser() const;
  TDbUser* Items(int AIndex) const { return static_cast<TDbUser*>(TCollection::Items(AIndex)); }

  // Makes the first entry whose parameters hold every name of AParams with
  // exactly its value current, or appends a copy of AParams; answers the
  // current position.
  int Sync(const TStrings& AParams);

 private:
  int FIndex = -1;
};

// The places searched for the connection file after an explicit path, in
// order: beside the host program, beside this module, in the host program's
// parent folder, in MIRVANO_HOME (the root folder when it is not set).
std::vector<String> DbUserFileCandidates();

// The configured default database password (see the unit comment).
String DefaultDatabasePassword();

}  // namespace mirvano
