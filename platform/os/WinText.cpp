/*
 * Converts text between UTF-8 and UTF-16 for wide Windows API calls. Each conversion calls the
 * system twice: first to measure the output, then to fill a buffer of exactly that size.
 */
#include "platform/os/WinText.h"

#ifdef _WIN32
#include <windows.h>

namespace mirvano::os {

std::wstring WidenUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  // With no output buffer, this call only returns the needed number of wide characters.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n);
  return result;
}

std::string NarrowToUtf8(const wchar_t* text, int length) {
  if (text == nullptr) return std::string();
  // A negative length means the text is NUL-terminated. The explicit length keeps the terminator
  // out of the result.
  if (length < 0) length = static_cast<int>(wcslen(text));
  if (length == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), n, nullptr, nullptr);
  return result;
}

}  // namespace mirvano::os
#endif
