// The export library as the benchmarks load it: by path, routines by name, as
// the host does.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "platform/os/FileSystem.h"

namespace mirvano::bench {

using TRecordRoutine = std::uint8_t (*)(std::uint8_t*);
using TReferenceRoutine = std::uint8_t (*)(std::uint8_t**);
using TSetRoutine = std::uint8_t (*)(std::uint8_t**, std::int32_t);

struct TLibrary {
  void* handle = dlopen(MIRVANO_EXPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  template <class T>
  T Routine(const char* name) const {
    return reinterpret_cast<T>(dlsym(handle, name));
  }
};

inline const TLibrary& Library() {
  static TLibrary library;
  return library;
}

// The folder the benchmarks write their files into.
inline std::string Folder() {
  const std::string folder = std::string(MIRVANO_BINARY_DIR) + "/benchrun";
  ForceDirectories(folder);
  return folder;
}

}  // namespace mirvano::bench
