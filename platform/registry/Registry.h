// The registry: keys under a root, each holding named text and integer values.
//
// On Windows this is the system registry. Elsewhere the keys live in one text
// file per root under a folder: the environment variable MIRVANO_REGISTRY
// names it, otherwise "$HOME/.config/mirvano/registry". Only the user can
// read them (they may hold a remembered password): the folders the store
// creates are made 0700 and its files 0600, whatever the umask. Tests
// install an in-memory store with SetRegistryStore. Key and value names compare without
// regard to case; key paths use "\" between their parts.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

enum class TRegRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

// Access rights of an opened registry (regKeyRead, regKeyAllAccess); a 32-bit
// module sees the 32-bit view of the machine keys either way.
enum TRegAccess : unsigned { regKeyRead = 0x20019, regKeyWrite = 0x20006, regKeyAllAccess = 0xF003F };

// Where the keys are kept.
class TRegistryStore {
 public:
  virtual ~TRegistryStore() = default;
  virtual bool KeyExists(TRegRoot root, const String& key) = 0;
  virtual void CreateKey(TRegRoot root, const String& key) = 0;
  // Values: text or integer; nullopt when missing.
  struct TValue {
    bool IsInteger = false;
    String Text;
    int Integer = 0;
  };
  virtual std::optional<TValue> Read(TRegRoot root, const String& key, const String& name) = 0;
  virtual void Write(TRegRoot root, const String& key, const String& name, const TValue& value) = 0;
  virtual bool DeleteValue(TRegRoot root, const String& key, const String& name) = 0;
};

// Keys kept in memory (tests).
class TMemoryRegistryStore : public TRegistryStore {
 public:
  bool KeyExists(TRegRoot root, const String& key) override;
  void CreateKey(TRegRoot root, const String& key) override;
  std::optional<TValue> Read(TRegRoot root, const String& key, const String& name) override;
  void Write(TRegRoot root, const String& key, const String& name, const TValue& value) override;
  bool DeleteValue(TRegRoot root, const String& key, const String& name) override;

 protected:
  struct TKey {
    String Path;                                      // as first written
    std::map<String, std::pair<String, TValue>> Values;  // lower-case name -> (name, value)
  };
  using TTree = std::map<String, TKey>;  // lower-case path -> key
  std::map<TRegRoot, TTree> FRoots;
};

// Keys kept in text files, one a root, under a folder.
class TFileRegistryStore : public TMemoryRegistryStore {
 public:
  explicit TFileRegistryStore(String folder);
  const String& Folder() const { return FFolder; }
  bool KeyExists(TRegRoot root, const String& key) override;
  void CreateKey(TRegRoot root, const String& key) override;
  std::optional<TValue> Read(TRegRoot root, const String& key, const String& name) override;
  void Write(TRegRoot root, const String& key, const String& name, const TValue& value) override;
  bool DeleteValue(TRegRoot root, const String& key, const String& name) override;

 private:
  String FileOf(TRegRoot root) const;
  void Load(TRegRoot root);
  void Save(TRegRoot root);
  String FFolder;
};

// The store used by TRegistry; null restores the default (the system
// registry on Windows, the file store elsewhere).
void SetRegistryStore(std::shared_ptr<TRegistryStore> store);
std::shared_ptr<TRegistryStore> RegistryStore();
// The folder of the default file store.
String DefaultRegistryFolder();

// An opened registry, as the platform's registry class is used: choose the
// root, open a key, read or write its values, close it.
class TRegistry : public TObject {
 public:
  explicit TRegistry(unsigned access = regKeyAllAccess);
  ~TRegistry() override;
  MIRVANO_CLASS_NAME(TRegistry)

  TRegRoot RootKey = TRegRoot::CurrentUser;

  bool KeyExists(const String& key);
  // Opens the key (creating it when CanCreate); false when it does not exist.
  bool OpenKey(const String& key, bool canCreate);
  bool OpenKeyReadOnly(const String& key);
  void CloseKey();
  const String& CurrentPath() const { return FCurrent; }

  bool ValueExists(const String& name);
  // Reading a missing value: "" for text; integers fail with ERegistryException.
  String ReadString(const String& name);
  int ReadInteger(const String& name);
  bool ReadBool(const String& name) { return ReadInteger(name) != 0; }
  void WriteString(const String& name, const String& value);
  void WriteInteger(const String& name, int value);
  void WriteBool(const String& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  bool DeleteValue(const String& name);

 private:
  void CheckOpen(const char* method) const;
  unsigned FAccess;
  bool FOpen = false;
  bool FReadOnly = false;
  String FCurrent;
  std::shared_ptr<TRegistryStore> FStore;
};

MIRVANO_DECLARE_EXCEPTION(ERegistryException, Exception);

}  // namespace mirvano
