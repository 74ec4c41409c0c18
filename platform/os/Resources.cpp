#include "platform/os/Resources.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#endif

namespace mirvano::os {

#ifdef _WIN32

TBitmapHandle LoadProgramBitmap(const std::string& name) {
  std::wstring wide = WidenUtf8(name);
  HANDLE bitmap = LoadImageW(GetModuleHandleW(nullptr), wide.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  return reinterpret_cast<TBitmapHandle>(bitmap);
}

void FreeBitmap(TBitmapHandle bitmap) {
  if (bitmap != 0) DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
}

#else

TBitmapHandle LoadProgramBitmap(const std::string&) { return 0; }

void FreeBitmap(TBitmapHandle) {}

#endif

}  // namespace mirvano::os
