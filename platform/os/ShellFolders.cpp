#include "platform/os/ShellFolders.h"

#include <cstdlib>

#include "platform/os/Machine.h"

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>

#include "platform/os/WinText.h"
#endif

namespace mirvano::os {

#ifdef _WIN32

bool SpecialFolderPath(int csidl, std::size_t bufferChars, std::string& path) {
  wchar_t buffer[MAX_PATH + 1] = {};
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return false;
  std::string found = NarrowToUtf8(buffer);
  if (found.empty() || Utf16Length(found) + 1 > bufferChars) return false;
  path = found;
  return true;
}

#else

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// HOME + "/" + sub; empty without HOME.
std::string InHome(const char* sub) {
  const std::string home = Env("HOME");
  if (home.empty()) return std::string();
  return *sub == '\0' ? home : home + "/" + sub;
}

// An XDG base folder: the variable when set to an absolute path, otherwise
// its default under HOME.
std::string XdgBase(const char* variable, const char* fallback) {
  const std::string value = Env(variable);
  if (!value.empty() && value[0] == '/') return value;
  return InHome(fallback);
}

std::string WithSub(const std::string& base, const char* sub) { return base.empty() ? base : base + "/" + sub; }

std::string LinuxFolder(int id) {
  switch (id) {
    case 0:
    case 16: return InHome("Desktop");
    case 2: return WithSub(XdgBase("XDG_DATA_HOME", ".local/share"), "applications");
    case 5: return InHome("Documents");
    case 7: return WithSub(XdgBase("XDG_CONFIG_HOME", ".config"), "autostart");
    case 13: return InHome("Music");
    case 14: return InHome("Videos");
    case 20: return WithSub(XdgBase("XDG_DATA_HOME", ".local/share"), "fonts");
    case 21: return InHome("Templates");
    case 23: return "/usr/share/applications";
    case 24: return "/etc/xdg/autostart";
    case 26: return XdgBase("XDG_CONFIG_HOME", ".config");
    case 28: return XdgBase("XDG_DATA_HOME", ".local/share");
    case 32: return XdgBase("XDG_CACHE_HOME", ".cache");
    case 35: return "/var/lib";
    case 37: return "/usr/bin";
    case 38:
    case 42: return "/opt";
    case 39: return InHome("Pictures");
    case 40: return InHome("");
    case 46: return "/srv";
    default: return std::string();
  }
}

}  // namespace

bool SpecialFolderPath(int csidl, std::size_t bufferChars, std::string& path) {
  const std::string found = LinuxFolder(csidl & 0xFF);
  if (found.empty() || Utf16Length(found) + 1 > bufferChars) return false;
  path = found;
  return true;
}

#endif

}  // namespace mirvano::os
