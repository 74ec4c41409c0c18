// File, folder and process tools: shell folders, paths of the host program and
// the temporary folder, path normalisation, searching, copying, moving,
// renaming and deleting, starting programs and printing documents.
//
// All operations are class-level. The calls go through the stand-ins of
// platform/os, which give each one its Linux meaning.
#pragma once

#include <cstdint>

#include "foundation/BaseCL.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

class TFileCL : public TBaseCL {
 public:
  TFileCL() = delete;

  // The path of the shell folder CSIDL (not created when missing; the Linux
  // meanings are listed in platform/os/ShellFolders.h); empty when the folder
  // has no path or the path needs more than 300 characters.
  static String SHSpecialFolder(std::int32_t CSIDL);
};

}  // namespace mirvano
