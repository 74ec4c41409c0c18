/*
 * Implements the registry stores and TRegistry. The memory store keeps, for each root, a map from
 * the lower-cased normalised key path to the key's path as first written and its values. The file
 * store derives from it: it reloads a root's whole file before every call and rewrites it through
 * a temporary file after each change. On Windows a third store passes every call to the system
 * registry. TRegistry keeps the store it got when it was created, plus an open key path and a
 * read-only flag that each value method checks.
 */
#include "platform/registry/Registry.h"

#include "platform/os/FileSystem.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace mirvano {

namespace {

// Lowers ASCII letters only; other bytes, including UTF-8 sequences, are left as they are.
String Lower(String s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "\Software\\Mirvano\" -> "Software\Mirvano"
String NormalKey(const String& key) {
  // Turns "/" into "\" and drops leading and repeated separators, so "a//b/" becomes "a\b".
  String out;
  for (char c : key) {
    if (c == '/') c = '\\';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// The name is used as the file name of a root in the file store.
const char* RootName(TRegRoot root) {
  switch (root) {
    case TRegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case TRegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case TRegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case TRegRoot::Users: return "HKEY_USERS";
  }
  // Reached only for a value outside the enumerators; it falls back to the current user's name.
  return "HKEY_CURRENT_USER";
}

// The escaped text holds no line breaks, so each name or value fits on one line of the file.
String Escape(const String& s) {
  String out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Any character after a backslash is taken literally except "n" and "r". A trailing lone backslash
// is kept as it is.
String Unescape(const String& s) {
  String out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Creates every folder along the path, one prefix at a time, ignoring failures for prefixes that
// already exist. A prefix of one character, such as a leading "/", is skipped.
void MakeFolders(const String& path) {
  String partial;
  for (size_t i = 0; i < path.size(); ++i) {
    partial += path[i];
    if ((path[i] == '/' || path[i] == '\\' || i + 1 == path.size()) && partial.size() > 1) {
#ifdef _WIN32
      _mkdir(partial.c_str());
#else
      // The mode is forced only on folders created by this call; folders that already existed keep
      // their mode.
      if (mkdir(partial.c_str(), 0700) == 0) chmod(partial.c_str(), 0700);  // whatever the umask
#endif
    }
  }
}

// Guards gStore, which SetRegistryStore and RegistryStore may touch from different threads.
std::mutex gStoreLock;
std::shared_ptr<TRegistryStore> gStore;

}  // namespace

// ---- memory store ----

bool TMemoryRegistryStore::KeyExists(TRegRoot root, const String& key) {
  // Indexing FRoots adds an empty tree for a root that has none yet, so every later lookup sees a
  // tree.
  const TTree& tree = FRoots[root];
  return tree.count(Lower(NormalKey(key))) != 0;
}

void TMemoryRegistryStore::CreateKey(TRegRoot root, const String& key) {
  // Every parent key exists with its child.
  const String path = NormalKey(key);
  // Each prefix of the path becomes a key: "A\B\C" creates "a", "a\b" and "a\b\c". The path
  // spelling of an existing key is kept.
  TTree& tree = FRoots[root];
  size_t pos = 0;
  while (true) {
    const size_t next = path.find('\\', pos);
    const String part = path.substr(0, next);
    auto& k = tree[Lower(part)];
    if (k.Path.empty()) k.Path = part;
    if (next == String::npos) break;
    pos = next + 1;
  }
}

// Both the key path and the value name are matched regardless of case.
std::optional<TRegistryStore::TValue> TMemoryRegistryStore::Read(TRegRoot root, const String& key, const String& name) {
  const TTree& tree = FRoots[root];
  auto k = tree.find(Lower(NormalKey(key)));
  if (k == tree.end()) return std::nullopt;
  auto v = k->second.Values.find(Lower(name));
  if (v == k->second.Values.end()) return std::nullopt;
  return v->second.second;
}

// The qualified calls stay in the memory store even when this object is a file store. A virtual
// call here would reload the file, discarding the pending change, and then save it.
void TMemoryRegistryStore::Write(TRegRoot root, const String& key, const String& name, const TValue& value) {
  TMemoryRegistryStore::CreateKey(root, key);
  auto& values = FRoots[root][Lower(NormalKey(key))].Values;
  auto it = values.find(Lower(name));
  // A new value keeps the name's spelling from its first write; rewriting only replaces the value.
  if (it == values.end())
    values[Lower(name)] = {name, value};
  else
    it->second.second = value;
}

// True only when the key existed and held the value.
bool TMemoryRegistryStore::DeleteValue(TRegRoot root, const String& key, const String& name) {
  TTree& tree = FRoots[root];
  auto k = tree.find(Lower(NormalKey(key)));
  return k != tree.end() && k->second.Values.erase(Lower(name)) > 0;
}

// ---- file store ----
// File format, one file a root: "[key\path]" lines, then "s:name=text" or
// "i:name=number" lines; "\" escapes backslash, CR and LF in names and texts.

TFileRegistryStore::TFileRegistryStore(String folder) : FFolder(std::move(folder)) {}

// Adds "/" unless the folder already ends in a separator, so "/r" gives
// "/r/HKEY_CURRENT_USER.reg".
String TFileRegistryStore::FileOf(TRegRoot root) const {
  String f = FFolder;
  if (!f.empty() && f.back() != '/' && f.back() != '\\') f += '/';
  return f + RootName(root) + ".reg";
}

void TFileRegistryStore::Load(TRegRoot root) {
  // The root's tree is always rebuilt from the file, so changes made through other store objects
  // or processes are seen.
  TTree& tree = FRoots[root];
  tree.clear();
  const String file = FileOf(root);
  // A root without a file is empty; asking the file system is much cheaper
  // than opening a stream on a file that is not there.
  if (!FileExists(file)) return;
  std::ifstream in(file, std::ios::binary);
  String line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A "[...]" line starts a key. Value lines before the first key, or without an "=" after the
    // name, are skipped.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = Unescape(line.substr(1, line.size() - 2));
      TMemoryRegistryStore::CreateKey(root, current);
    } else if (line.size() > 2 && line[1] == ':' && !current.empty()) {
      size_t eq = String::npos;
      // The search skips each escaped character, so in "s:a\=b=c" the name is "a=b" and the text
      // is "c".
      for (size_t i = 2; i < line.size(); ++i) {
        if (line[i] == '\\') {
          ++i;
          continue;
        }
        if (line[i] == '=') {
          eq = i;
          break;
        }
      }
      if (eq == String::npos) continue;
      TValue v;
      // Any type letter other than "i" makes the value text.
      v.IsInteger = line[0] == 'i';
      const String text = Unescape(line.substr(eq + 1));
      if (v.IsInteger)
        v.Integer = std::atoi(text.c_str());
      else
        v.Text = text;
      TMemoryRegistryStore::Write(root, current, Unescape(line.substr(2, eq - 2)), v);
    }
  }
}

// Writes every key, even one without values, so empty keys survive a reload. Keys and values come
// out in the order of their lower-case names.
void TFileRegistryStore::Save(TRegRoot root) {
  MakeFolders(FFolder);
  std::ostringstream out;
  for (const auto& [lower, key] : FRoots[root]) {
    out << '[' << Escape(key.Path) << "]\n";
    for (const auto& [lname, entry] : key.Values) {
      String name = Escape(entry.first);
      String escapedName;
      for (char c : name) {
        // An "=" in a name gets a backslash, so that Load finds the separator after the name.
        if (c == '=') escapedName += '\\';
        escapedName += c;
      }
      if (entry.second.IsInteger)
        out << "i:" << escapedName << '=' << entry.second.Integer << '\n';
      else
        out << "s:" << escapedName << '=' << Escape(entry.second.Text) << '\n';
    }
  }
  const String file = FileOf(root), temp = file + ".tmp";
#ifdef _WIN32
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f.flush()) throw ERegistryException("Failed to write the registry file " + file);
  }
#else
  // Only the user reads and writes the file (it may hold a remembered
  // password), whatever the umask; a leftover temporary file is made so too.
  {
    // The mode given to open applies only to a newly created file and is narrowed by the umask,
    // hence the fchmod that follows. O_TRUNC reuses a temporary file left behind by an earlier
    // failure.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw ERegistryException("Failed to write the registry file " + file);
    const String text = out.str();
    bool ok = ::fchmod(fd, 0600) == 0;
    for (size_t done = 0; ok && done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      // A write interrupted by a signal is retried; a write that returns 0 ends the loop as a
      // failure.
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) throw ERegistryException("Failed to write the registry file " + file);
  }
#endif
  // The old file is removed before the rename, because the rename may not replace an existing file
  // on every platform.
  std::remove(file.c_str());
  if (std::rename(temp.c_str(), file.c_str()) != 0) throw ERegistryException("Failed to write the registry file " + file);
}

// Every store call below loads the root's file first. Changes are saved only when something
// changed: always after CreateKey and Write, and after DeleteValue only when a value was removed.
bool TFileRegistryStore::KeyExists(TRegRoot root, const String& key) {
  Load(root);
  return TMemoryRegistryStore::KeyExists(root, key);
}
void TFileRegistryStore::CreateKey(TRegRoot root, const String& key) {
  Load(root);
  TMemoryRegistryStore::CreateKey(root, key);
  Save(root);
}
std::optional<TRegistryStore::TValue> TFileRegistryStore::Read(TRegRoot root, const String& key, const String& name) {
  Load(root);
  return TMemoryRegistryStore::Read(root, key, name);
}
void TFileRegistryStore::Write(TRegRoot root, const String& key, const String& name, const TValue& value) {
  Load(root);
  TMemoryRegistryStore::Write(root, key, name, value);
  Save(root);
}
bool TFileRegistryStore::DeleteValue(TRegRoot root, const String& key, const String& name) {
  Load(root);
  const bool deleted = TMemoryRegistryStore::DeleteValue(root, key, name);
  if (deleted) Save(root);
  return deleted;
}

#ifdef _WIN32
namespace {
HKEY RootHandle(TRegRoot root) {
  switch (root) {
    case TRegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case TRegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case TRegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case TRegRoot::Users: return HKEY_USERS;
  }
  return HKEY_CURRENT_USER;
}

// The system registry.
class TWindowsRegistryStore : public TRegistryStore {
 public:
  bool KeyExists(TRegRoot root, const String& key) override {
    HKEY h;
    // The key counts as existing when it can be opened for reading.
    if (RegOpenKeyExA(RootHandle(root), NormalKey(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }
  void CreateKey(TRegRoot root, const String& key) override {
    HKEY h;
    if (RegCreateKeyExA(RootHandle(root), NormalKey(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
      throw ERegistryException("Failed to create key " + key);
    RegCloseKey(h);
  }
  std::optional<TValue> Read(TRegRoot root, const String& key, const String& name) override {
    HKEY h;
    if (RegOpenKeyExA(RootHandle(root), NormalKey(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<TValue> out;
    // The first query only asks for the data size; the second fills a buffer of that size.
    if (RegQueryValueExA(h, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      String data(size, '\0');
      if (RegQueryValueExA(h, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
          ERROR_SUCCESS) {
        TValue v;
        // A DWORD becomes an integer. Any other type is read as text up to its first NUL.
        if (type == REG_DWORD && size >= 4) {
          v.IsInteger = true;
          std::memcpy(&v.Integer, data.data(), 4);
        } else {
          v.Text = String(data.c_str());
        }
        out = v;
      }
    }
    RegCloseKey(h);
    return out;
  }
  void Write(TRegRoot root, const String& key, const String& name, const TValue& value) override {
    HKEY h;
    if (RegCreateKeyExA(RootHandle(root), NormalKey(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
      throw ERegistryException("Failed to set data for '" + name + "'");
    LONG rc;
    if (value.IsInteger) {
      DWORD d = static_cast<DWORD>(value.Integer);
      rc = RegSetValueExA(h, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
    } else {
      // The size includes the terminating NUL that REG_SZ data carries.
      rc = RegSetValueExA(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.Text.c_str()),
                          static_cast<DWORD>(value.Text.size() + 1));
    }
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS) throw ERegistryException("Failed to set data for '" + name + "'");
  }
  bool DeleteValue(TRegRoot root, const String& key, const String& name) override {
    HKEY h;
    if (RegOpenKeyExA(RootHandle(root), NormalKey(key).c_str(), 0, KEY_WRITE, &h) != ERROR_SUCCESS) return false;
    const bool ok = RegDeleteValueA(h, name.c_str()) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
  }
};
}  // namespace
#endif

String DefaultRegistryFolder() {
  // An empty MIRVANO_REGISTRY counts as unset. Without HOME, the path is relative to the working
  // folder.
  if (const char* dir = std::getenv("MIRVANO_REGISTRY"); dir != nullptr && *dir != '\0') return dir;
  const char* home = std::getenv("HOME");
  return String(home != nullptr ? home : ".") + "/.config/mirvano/registry";
}

void SetRegistryStore(std::shared_ptr<TRegistryStore> store) {
  std::lock_guard<std::mutex> guard(gStoreLock);
  gStore = std::move(store);
}

// When no store is installed, each call builds a new default store. A TRegistry keeps its store
// for its whole life, so installing a store later does not affect registries that already exist.
std::shared_ptr<TRegistryStore> RegistryStore() {
  std::lock_guard<std::mutex> guard(gStoreLock);
  if (gStore) return gStore;
#ifdef _WIN32
  return std::make_shared<TWindowsRegistryStore>();
#else
  return std::make_shared<TFileRegistryStore>(DefaultRegistryFolder());
#endif
}

// ---- TRegistry ----

TRegistry::TRegistry(unsigned access) : FAccess(access), FStore(RegistryStore()) {}

TRegistry::~TRegistry() = default;

bool TRegistry::KeyExists(const String& key) { return FStore->KeyExists(RootKey, key); }

bool TRegistry::OpenKey(const String& key, bool canCreate) {
  // Any open key is closed first, so a failed open leaves no key open.
  CloseKey();
  if (!FStore->KeyExists(RootKey, key)) {
    if (!canCreate) return false;
    FStore->CreateKey(RootKey, key);
  }
  FCurrent = NormalKey(key);
  FOpen = true;
  // Only exactly regKeyRead makes the key read-only; regKeyWrite and regKeyAllAccess both allow
  // writing.
  FReadOnly = FAccess == regKeyRead;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
  CloseKey();
  if (!FStore->KeyExists(RootKey, key)) return false;
  FCurrent = NormalKey(key);
  FOpen = true;
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FReadOnly = false;
  FCurrent.clear();
}

void TRegistry::CheckOpen(const char* method) const {
  if (!FOpen) throw ERegistryException(String("TRegistry.") + method + ": no key is open");
}

bool TRegistry::ValueExists(const String& name) {
  CheckOpen("ValueExists");
  return FStore->Read(RootKey, FCurrent, name).has_value();
}

String TRegistry::ReadString(const String& name) {
  CheckOpen("ReadString");
  const auto v = FStore->Read(RootKey, FCurrent, name);
  // A missing text value reads as "", but an integer value stored under the name is an error.
  if (!v) return "";
  if (v->IsInteger) throw ERegistryException("Invalid data type for '" + name + "'");
  return v->Text;
}

int TRegistry::ReadInteger(const String& name) {
  CheckOpen("ReadInteger");
  const auto v = FStore->Read(RootKey, FCurrent, name);
  // A missing value fails just as a text value does.
  if (!v || !v->IsInteger) throw ERegistryException("Invalid data type for '" + name + "'");
  return v->Integer;
}

void TRegistry::WriteString(const String& name, const String& value) {
  CheckOpen("WriteString");
  // A read-only key rejects writes with the same message the Windows store uses.
  if (FReadOnly) throw ERegistryException("Failed to set data for '" + name + "'");
  TRegistryStore::TValue v;
  v.Text = value;
  FStore->Write(RootKey, FCurrent, name, v);
}

void TRegistry::WriteInteger(const String& name, int value) {
  CheckOpen("WriteInteger");
  if (FReadOnly) throw ERegistryException("Failed to set data for '" + name + "'");
  TRegistryStore::TValue v;
  v.IsInteger = true;
  v.Integer = value;
  FStore->Write(RootKey, FCurrent, name, v);
}

bool TRegistry::DeleteValue(const String& name) {
  CheckOpen("DeleteValue");
  // On a read-only key, deleting a value reports false instead of throwing.
  if (FReadOnly) return false;
  return FStore->DeleteValue(RootKey, FCurrent, name);
}

}  // namespace mirvano
