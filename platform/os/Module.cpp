#include "platform/os/Module.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#else
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#endif

#include "platform/os/Machine.h"
#include "platform/os/Process.h"

namespace mirvano::os {

namespace {
// An address inside this module's code.
void ModuleAnchor() {}
}  // namespace

#ifdef _WIN32

std::string ModuleFileNameOf(const void* address, std::size_t bufferChars) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return std::string();
  std::wstring buffer(bufferChars, L'\0');
  if (GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(bufferChars)) == 0) return std::string();
  return NarrowToUtf8(buffer.c_str());
}

std::string ModuleFileNameOfHandle(std::uintptr_t handle, std::size_t bufferChars) {
  std::wstring buffer(bufferChars + 1, L'\0');
  const DWORD n = GetModuleFileNameW(reinterpret_cast<HMODULE>(handle), buffer.data(), static_cast<DWORD>(bufferChars));
  // A name that filled the buffer was cut by the system.
  if (n == 0 || n >= bufferChars) return std::string();
  return NarrowToUtf8(buffer.c_str());
}

#else

std::string ModuleFileNameOfHandle(std::uintptr_t handle, std::size_t bufferChars) {
  std::string path;
  if (handle == 0) {
    path = HostProgramFileName();
  } else {
    link_map* map = nullptr;
    if (dlinfo(reinterpret_cast<void*>(handle), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return std::string();
    path = map->l_name != nullptr ? map->l_name : "";
    // The program's own entry has no name.
    if (path.empty()) path = HostProgramFileName();
    char resolved[PATH_MAX];
    if (!path.empty() && realpath(path.c_str(), resolved) != nullptr) path = resolved;
  }
  if (path.empty() || Utf16Length(path) + 1 > bufferChars) return std::string();
  return path;
}

std::string ModuleFileNameOf(const void* address, std::size_t bufferChars) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') return std::string();
  std::string path = info.dli_fname;
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) != nullptr) path = resolved;
  // Cut as a Windows buffer of `bufferChars` characters would (terminator
  // included), on a character boundary.
  if (bufferChars == 0) return std::string();
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < path.size()) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::size_t add = len == 4 ? 2 : 1;
    if (units + add > bufferChars - 1) break;
    units += add;
    i += len;
  }
  path.resize(i);
  return path;
}

#endif

std::string FrameworkModuleFileName(std::size_t bufferChars) {
  return ModuleFileNameOf(reinterpret_cast<const void*>(&ModuleAnchor), bufferChars);
}

}  // namespace mirvano::os
