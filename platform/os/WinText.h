// UTF-8 <-> UTF-16 conversion for the Windows calls of this folder.
//
// Windows-only helper: the system's text is UTF-8 inside, the wide Windows API
// takes UTF-16. Nothing outside platform/os includes it.
#pragma once

#ifdef _WIN32
#include <string>

namespace mirvano::os {

std::wstring WidenUtf8(const std::string& text);
std::string NarrowToUtf8(const wchar_t* text, int length = -1);

}  // namespace mirvano::os
#endif
