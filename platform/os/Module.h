// The file of a loaded module.
//
// On Windows the framework is linked into the export library, so the module of
// the framework's code is the library the host loaded. On Linux the framework
// is its own shared library (libmirvano.so), installed beside the export
// library; the answer is then the framework library's path, which names the
// same folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirvano::os {

// Full path of the module (shared library or program) that holds `address`,
// read into a buffer of `bufferChars` characters (a longer path is cut, as the
// Windows call cuts it). Empty when it cannot be found.
std::string ModuleFileNameOf(const void* address, std::size_t bufferChars);

// Full path of the module loaded under `handle` (Windows: a module handle;
// Linux: a handle answered by dlopen); 0 names the host program. Unlike the
// Windows call it is never cut: empty when it cannot be read or needs more
// than `bufferChars - 1` characters.
std::string ModuleFileNameOfHandle(std::uintptr_t handle, std::size_t bufferChars);

// The module that holds the framework's own code.
std::string FrameworkModuleFileName(std::size_t bufferChars);

}  // namespace mirvano::os
