#include "platform/os/Module.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#else
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#endif

#include "platform/os/Machine.h"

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

#else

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
