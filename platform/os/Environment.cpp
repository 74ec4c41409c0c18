/*
 * Implements reading and setting the process environment, "%NAME%" expansion and the temporary
 * folder. It also provides the persistent stores: the registry on Windows and NAME=VALUE files on
 * Linux. EnvironmentStore builds the system store on first use under gStoreLock, unless a test has
 * installed one with SetEnvironmentStore. The Linux functions apply the Windows buffer limit
 * through Fits, so a result too long for a Windows buffer of the same size is refused on both
 * systems.
 */
#include "platform/os/Environment.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/os/FileSystem.h"
#include "platform/os/Machine.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace mirvano::os {

namespace {

std::mutex gStoreLock;
std::shared_ptr<IEnvironmentStore> gStore;

#ifndef _WIN32
// The limit counts UTF-16 units plus a terminator, as Windows buffers do: "/tmp/" has 5 units and
// needs bufferChars of at least 6.
bool Fits(const std::string& text, std::size_t bufferChars) { return Utf16Length(text) + 1 <= bufferChars; }

// Opens or creates the folder of `file`; false when it cannot.
bool EnsureFolder(const std::string& file) {
  std::size_t slash = file.find_last_of('/');
  // A name with no folder part, or a file directly under "/", leaves nothing to create.
  if (slash == std::string::npos || slash == 0) return true;
  return ForceDirectories(file.substr(0, slash));
}

// NAME=VALUE lines; the variable's line is replaced or appended.
class TFileEnvironmentStore final : public IEnvironmentStore {
 public:
  TFileEnvironmentStore(std::string userFile, std::string machineFile)
      : FUserFile(std::move(userFile)), FMachineFile(std::move(machineFile)) {}

  bool Write(const std::string& name, const std::string& value, bool user) override {
    // The user file is resolved at each call, so environment changes between writes take effect.
    const std::string file = user ? UserFile() : FMachineFile;
    if (file.empty() || !EnsureFolder(file)) return false;
    // "Open, creating when missing": the store counts as open when the file can
    // be opened for writing.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    ::close(fd);
    std::vector<std::string> lines;
    {
      std::ifstream in(file);
      std::string line;
      while (std::getline(in, line)) lines.push_back(line);
    }
    // The "=" keeps a PATH write from matching a PATHEXT=... line.
    const std::string prefix = name + "=";
    bool replaced = false;
    // Every line with the prefix is replaced, so duplicate lines all take the new value.
    for (std::string& line : lines) {
      if (line.compare(0, prefix.size(), prefix) == 0) {
        line = prefix + value;
        replaced = true;
      }
    }
    if (!replaced) lines.push_back(prefix + value);
    // The whole file is rewritten from the lines read; errors of this write are not reported.
    std::ofstream out(file, std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    return true;
  }

 private:
  std::string UserFile() const {
    // An explicit file wins over the environment.
    if (!FUserFile.empty()) return FUserFile;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && *config != '\0') {
      folder = config;
    } else {
      const char* home = std::getenv("HOME");
      // Without XDG_CONFIG_HOME or HOME there is no user file, and Write answers false.
      if (home == nullptr || *home == '\0') return std::string();
      folder = std::string(home) + "/.config";
    }
    return folder + "/environment.d/60-mirvano.conf";
  }

  std::string FUserFile;
  std::string FMachineFile;
};
#else
class TRegistryEnvironmentStore final : public IEnvironmentStore {
 public:
  bool Write(const std::string& name, const std::string& value, bool user) override {
    HKEY root = user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const wchar_t* path = user ? L"Environment" : L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    HKEY key = nullptr;
    // RegCreateKeyExW opens the key, or creates it when missing.
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return false;
    std::wstring wname = WidenUtf8(name);
    std::wstring wvalue = WidenUtf8(value);
    // The size is in bytes and includes the terminator: "abc" gives (3 + 1) * 2 = 8. The result is
    // not checked, as the interface allows.
    RegSetValueExW(key, wname.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wvalue.c_str()),
                   static_cast<DWORD>((wvalue.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return true;
  }
};
#endif

}  // namespace

std::shared_ptr<IEnvironmentStore> SystemEnvironmentStore(const std::string& userFile, const std::string& machineFile) {
#ifdef _WIN32
  (void)userFile;
  (void)machineFile;
  return std::make_shared<TRegistryEnvironmentStore>();
#else
  // An empty userFile is kept, so UserFile falls back to the XDG or HOME location on each write.
  return std::make_shared<TFileEnvironmentStore>(userFile, machineFile.empty() ? "/etc/environment" : machineFile);
#endif
}

IEnvironmentStore& EnvironmentStore() {
  std::lock_guard<std::mutex> guard(gStoreLock);
  // The store is created lazily, so a test store set before the first call keeps the system store
  // from being built.
  if (!gStore) gStore = SystemEnvironmentStore();
  return *gStore;
}

void SetEnvironmentStore(std::shared_ptr<IEnvironmentStore> store) {
  std::lock_guard<std::mutex> guard(gStoreLock);
  gStore = std::move(store);
}

#ifdef _WIN32

bool TempPath(std::size_t bufferChars, std::string& path) {
  std::wstring buffer(bufferChars, L'\0');
  // GetTempPathW answers the length without the terminator, or the needed size when the buffer is
  // too short, so both 0 and n >= bufferChars mean failure.
  DWORD n = GetTempPathW(static_cast<DWORD>(bufferChars), buffer.data());
  if (n == 0 || n >= bufferChars) return false;
  path = NarrowToUtf8(buffer.c_str(), static_cast<int>(n));
  return true;
}

bool ExpandEnvironmentReferences(const std::string& text, std::size_t bufferChars, std::string& expanded) {
  std::wstring source = WidenUtf8(text);
  std::wstring buffer(bufferChars, L'\0');
  DWORD n = ExpandEnvironmentStringsW(source.c_str(), buffer.data(), static_cast<DWORD>(bufferChars));
  // Here n counts the terminator, so n equal to bufferChars still fits.
  if (n == 0 || n > bufferChars) return false;
  expanded = NarrowToUtf8(buffer.c_str());
  return true;
}

bool ReadEnvironmentVariable(const std::string& name, std::string& value) {
  std::wstring wname = WidenUtf8(name);
  // The first call asks only for the needed size, terminator included.
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return false;
  std::wstring buffer(n, L'\0');
  // The second call answers the length without the terminator, and that length is what gets
  // narrowed.
  n = GetEnvironmentVariableW(wname.c_str(), buffer.data(), n);
  value = NarrowToUtf8(buffer.c_str(), static_cast<int>(n));
  return true;
}

bool SetProcessEnvironmentVariable(const std::string& name, const std::string& value) {
  return SetEnvironmentVariableW(WidenUtf8(name).c_str(), WidenUtf8(value).c_str()) != FALSE;
}

#else

bool TempPath(std::size_t bufferChars, std::string& path) {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string result = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  if (result.back() != '/') result += '/';
  if (!Fits(result, bufferChars)) return false;
  path = result;
  return true;
}

bool ExpandEnvironmentReferences(const std::string& text, std::size_t bufferChars, std::string& expanded) {
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      result += text[i++];
      continue;
    }
    // Each "%" opens a reference that the next "%" closes. With A=1, "%A%B%" gives "1B%", because
    // the last "%" is lone.
    std::size_t close = text.find('%', i + 1);
    if (close == std::string::npos) {  // a lone "%" and the rest are copied
      result.append(text, i, std::string::npos);
      break;
    }
    std::string name = text.substr(i + 1, close - i - 1);
    // "%%" has an empty name, is not looked up, and stays as it is.
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value != nullptr)
      result += value;
    else
      result.append(text, i, close - i + 1);  // unknown: "%NAME%" stays
    i = close + 1;
  }
  // The length is measured after expansion, so a short text can fail once values are inserted.
  if (!Fits(result, bufferChars)) return false;
  expanded = result;
  return true;
}

bool ReadEnvironmentVariable(const std::string& name, std::string& value) {
  const char* found = std::getenv(name.c_str());
  if (found == nullptr) return false;
  value = found;
  return true;
}

bool SetProcessEnvironmentVariable(const std::string& name, const std::string& value) {
  // The overwrite flag 1 replaces an existing value.
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

#endif

}  // namespace mirvano::os
