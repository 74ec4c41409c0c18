#include "foundation/FileCL.h"

#include "platform/os/ShellFolders.h"

namespace mirvano {

namespace {

constexpr std::size_t kShellFolderChars = 301;

}  // namespace

String TFileCL::SHSpecialFolder(std::int32_t CSIDL) {
  String path;
  return os::SpecialFolderPath(CSIDL, kShellFolderChars, path) ? path : String();
}

}  // namespace mirvano
