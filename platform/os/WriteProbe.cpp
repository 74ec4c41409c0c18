#include "platform/os/WriteProbe.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace mirvano::os {

#ifdef _WIN32

bool ProbeFileCreation(const std::string& fileName) {
  std::wstring name = WidenUtf8(fileName);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const char byte = 0;
  DWORD written = 0;
  bool ok = WriteFile(file, &byte, 1, &written, nullptr) && written == 1;
  ok = CloseHandle(file) && ok;
  DeleteFileW(name.c_str());
  return ok;
}

int LastOSErrorCode() { return static_cast<int>(GetLastError()); }

std::string OSErrorMessage(int code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string text = n != 0 ? NarrowToUtf8(buffer, static_cast<int>(n)) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

#else

bool ProbeFileCreation(const std::string& fileName) {
  int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char byte = 0;
  bool ok = ::write(fd, &byte, 1) == 1;
  ok = (::close(fd) == 0) && ok;
  ::unlink(fileName.c_str());
  return ok;
}

int LastOSErrorCode() { return errno; }

std::string OSErrorMessage(int code) {
  char buffer[256] = {};
  // GNU strerror_r answers the text (which need not be in the buffer).
  return strerror_r(code, buffer, sizeof buffer);
}

#endif

}  // namespace mirvano::os
