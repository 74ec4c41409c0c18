/*
 * Tests whether a file can be created and written at a path by creating it exclusively, writing
 * one byte, closing it and deleting it.
 */
#include "platform/os/WriteProbe.h"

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
  // CREATE_NEW fails when the file already exists, so an existing file is never overwritten or
  // deleted.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const char byte = 0;
  DWORD written = 0;
  bool ok = WriteFile(file, &byte, 1, &written, nullptr) && written == 1;
  // The handle is closed even when the write failed, and a failed close also makes the probe fail.
  ok = CloseHandle(file) && ok;
  DeleteFileW(name.c_str());
  return ok;
}

#else

bool ProbeFileCreation(const std::string& fileName) {
  // O_EXCL gives the same guarantee here: the probe only ever removes a file it created itself.
  int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char byte = 0;
  bool ok = ::write(fd, &byte, 1) == 1;
  ok = (::close(fd) == 0) && ok;
  ::unlink(fileName.c_str());
  return ok;
}

#endif

}  // namespace mirvano::os
