// Bitmap resources of the host program's executable.
//
// Linux executables carry no resources: every bitmap is missing there.
#pragma once

#include <cstdint>
#include <string>

namespace mirvano::os {

using TBitmapHandle = std::uintptr_t;

// Loads the bitmap resource `name` of the host program's executable; 0 when it
// has none of that name. The caller frees a loaded bitmap with FreeBitmap.
TBitmapHandle LoadProgramBitmap(const std::string& name);
void FreeBitmap(TBitmapHandle bitmap);

}  // namespace mirvano::os
