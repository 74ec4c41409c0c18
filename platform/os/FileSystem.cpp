/*
 * Wraps the operating system's file calls behind one portable interface. A Win32 branch converts
 * UTF-8 names to UTF-16, and a POSIX branch passes them straight through. Each call answers only
 * true or false (or a handle, or a count) and leaves the reason in the thread's error slot.
 * LastOSError and SysErrorMessage read that slot afterwards, so a caller must ask before another
 * system call overwrites it. Folder masks are matched by the system on Windows and by MatchesMask
 * on POSIX. A process-wide code set by SetSyncFolderFailure makes SyncFolder fail on demand, so
 * callers' error paths can be tested.
 */
#include "platform/os/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mirvano {

namespace {

// The error code SyncFolder fails with in tests; 0: none.
std::atomic<int> gSyncFolderFailure{0};

// Only a to z are raised. Every other byte, including each byte of a multi-byte UTF-8 character,
// is left alone, which is why "Ö" and "ö" never match.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Start of the UTF-8 character at byte `i` ends at the returned byte.
std::size_t NextChar(const std::string& s, std::size_t i) {
  // Steps past the byte at i, then over continuation bytes (10xxxxxx); for "ÖA" from 0 the answer
  // is 2.
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Matches name from byte n against mask from byte m, recursing only at "*". Every other mask
// character consumes exactly one UTF-8 character of the name.
bool MatchFrom(const std::string& name, std::size_t n, const std::string& mask, std::size_t m) {
  while (m < mask.size()) {
    if (mask[m] == '*') {
      // Tries the rest of the mask at every character boundary from n to the end of the name,
      // shortest run first. For "a.b.c" against "*.c", the tries at 0, 1 and 2 fail and the one at
      // 3 matches. An empty name still matches "*", because the try at k = 0 finds the mask used
      // up.
      for (std::size_t k = n;; k = NextChar(name, k)) {
        if (MatchFrom(name, k, mask, m + 1)) return true;
        if (k >= name.size()) return false;
      }
    }
    // Every mask character other than "*" needs a name character left, so a name that has run out
    // fails here.
    if (n >= name.size()) return false;
    // "?" takes one whole character of one or more bytes. In "201411ÖÄ" the two question marks
    // take the two-byte "Ö" and "Ä".
    if (mask[m] == '?') {
      n = NextChar(name, n);
      m = NextChar(mask, m);
      continue;
    }
    const std::size_t nEnd = NextChar(name, n);
    const std::size_t mEnd = NextChar(mask, m);
    // A literal matches only a character of the same byte length whose bytes agree after
    // AsciiUpper.
    if (nEnd - n != mEnd - m) return false;
    for (std::size_t i = 0; i < nEnd - n; ++i)
      if (AsciiUpper(name[n + i]) != AsciiUpper(mask[m + i])) return false;
    n = nEnd;
    m = mEnd;
  }
  // The mask is used up, and the match holds only when the name is too, so leftover name
  // characters make it fail.
  return n == name.size();
}

#ifdef _WIN32
// Converts in two passes, the first only measuring the UTF-16 length. The empty case returns early
// because the call does not accept a zero length.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// The same measure-then-convert pair as Wide, from UTF-16 back to UTF-8.
std::string Narrow(const std::wstring& w) {
  if (w.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// THandle carries the HANDLE's pointer value as a 64-bit integer. FromHandle maps
// INVALID_HANDLE_VALUE to kInvalidHandle, so callers compare against one constant on both systems.
HANDLE ToHandle(THandle h) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h)); }
THandle FromHandle(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? kInvalidHandle : static_cast<THandle>(reinterpret_cast<intptr_t>(h));
}
#endif

// Drops trailing delimiters (keeping at least one character), then cuts at the last delimiter
// left. "/a/b/c/" gives "/a/b", while "/a" and "x" both give "". On Windows "/" counts as a
// delimiter too.
std::string ParentOf(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && (d.back() == '/' || d.back() == PathDelim)) d.pop_back();
  const std::size_t slash = d.find_last_of(PathDelim == '/' ? "/" : "\\/");
  if (slash == std::string::npos) return std::string();
  return d.substr(0, slash);
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  return MatchFrom(name, 0, mask, 0);
}

#ifdef _WIN32

bool DirectoryExists(const std::string& dir) {
  const DWORD a = GetFileAttributesW(Wide(dir).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& name) {
  const DWORD a = GetFileAttributesW(Wide(name).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const std::string& name) { return DeleteFileW(Wide(name).c_str()) != 0; }

// MOVEFILE_REPLACE_EXISTING gives the one-step replace the header promises. MOVEFILE_WRITE_THROUGH
// returns only after the move is flushed, which is what lets SyncFolder skip syncing here.
bool RenameFile(const std::string& oldName, const std::string& newName) {
  return MoveFileExW(Wide(oldName).c_str(), Wide(newName).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool SyncFolder(const std::string& dir) {
  // The test seam is checked first, so a set code fails even an existing folder, with that code
  // left where LastOSError reads it.
  if (const int code = gSyncFolderFailure.load()) {
    SetLastError(static_cast<DWORD>(code));
    return false;
  }
  // The renames are written through (MOVEFILE_WRITE_THROUGH); what is left
  // is to say whether the folder is there.
  const DWORD a = GetFileAttributesW(Wide(dir).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  // An existing file is not a folder, and ERROR_DIRECTORY gives it a reason, as ENOTDIR does on
  // POSIX.
  if ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  return true;
}

// Also true when the folder already exists, so a folder made in between by another caller does not
// fail ForceDirectories.
static bool MakeDir(const std::string& dir) {
  return CreateDirectoryW(Wide(dir).c_str(), nullptr) != 0 || DirectoryExists(dir);
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  std::string pattern = folder;
  // The delimiter is added only when missing and never to an empty folder; then the pattern is the
  // mask alone and the search runs in the current folder. The mask is matched by FindFirstFileW
  // itself, not by MatchesMask.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += PathDelim;
  pattern += mask;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(Wide(pattern).c_str(), &data);
  // No match and an unreadable folder both end here with an empty list.
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Narrow(data.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(h, &data) != 0);
  FindClose(h);
  return names;
}

THandle FileCreate(const std::string& name) {
  // CREATE_ALWAYS truncates an existing file. While it is open, others may read it but not write
  // it.
  return FromHandle(CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

THandle FileOpenRead(const std::string& name) {
  // Readers share both reading and writing, so a file another process is writing can still be
  // read.
  return FromHandle(CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

THandle FileOpenAppend(const std::string& name) {
  HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kInvalidHandle;
  // INVALID_SET_FILE_POINTER is also a valid low half of a large offset, so only a set error code
  // marks failure. The code is saved before CloseHandle can overwrite it. The position is set once
  // here, unlike O_APPEND, which places each write at the end.
  if (SetFilePointer(h, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    const DWORD e = GetLastError();
    CloseHandle(h);
    SetLastError(e);
    return kInvalidHandle;
  }
  return FromHandle(h);
}

bool FileWriteAll(THandle handle, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    // WriteFile takes a DWORD count, so the data goes in pieces of at most 0x40000000 bytes (1
    // GiB), and the loop repeats for what is left.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    if (!WriteFile(ToHandle(handle), p, chunk, &written, nullptr)) return false;
    // A write of zero bytes would repeat forever, so it is reported as a full disk instead.
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    p += written;
    size -= written;
  }
  return true;
}

long FileRead(THandle handle, void* data, std::size_t size) {
  DWORD read = 0;
  if (!ReadFile(ToHandle(handle), data, static_cast<DWORD>(size), &read, nullptr)) return -1;
  return static_cast<long>(read);
}

bool FileSync(THandle handle) { return FlushFileBuffers(ToHandle(handle)) != 0; }

bool FileClose(THandle handle) { return CloseHandle(ToHandle(handle)) != 0; }

int LastOSError() { return static_cast<int>(GetLastError()); }

std::string SysErrorMessage(int code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The system allocated the buffer, and it is freed with LocalFree whether or not any text came
  // back. Trailing CR, LF and spaces are then trimmed.
  std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  // A code with no system text answers "System error " followed by the number.
  if (text.empty()) return "System error " + std::to_string(code);
  return Narrow(text);
}

#else  // POSIX

// stat follows links, so a link to a folder counts. An empty name is refused before the call.
bool DirectoryExists(const std::string& dir) {
  struct stat st;
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& name) {
  struct stat st;
  return !name.empty() && stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& name) { return unlink(name.c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
  // POSIX rename replaces an existing newName in one step, which gives the header's
  // either-old-or-new guarantee.
  return rename(oldName.c_str(), newName.c_str()) == 0;
}

bool SyncFolder(const std::string& dir) {
  if (const int code = gSyncFolderFailure.load()) {
    errno = code;
    return false;
  }
  // O_DIRECTORY makes a file fail with ENOTDIR and a missing folder with ENOENT, the reasons the
  // tests expect.
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  // errno is saved before close, which could overwrite it. When fsync failed, its reason is put
  // back; when only close failed, close's reason stays.
  const int code = errno;
  const bool closed = close(fd) == 0;
  // The first failure is the one reported.
  if (!synced) errno = code;
  return synced && closed;
}

static bool MakeDir(const std::string& dir) {
  // mkdir also fails with EEXIST when a file holds the name, and the DirectoryExists check keeps
  // that a failure. 0777 is narrowed by the process umask.
  return mkdir(dir.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(dir));
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  // An empty folder means the current folder. Each name goes through MatchesMask, so ASCII case is
  // ignored even on case-sensitive file systems.
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (MatchesMask(name, mask)) names.push_back(name);
  }
  closedir(d);
  return names;
}

THandle FileCreate(const std::string& name) {
  // O_CLOEXEC keeps the descriptor out of programs this process starts, and 0666 is narrowed by
  // the umask.
  return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

THandle FileOpenRead(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kInvalidHandle;
  struct stat st;
  // open with O_RDONLY succeeds on a folder, so a folder is rejected here with EISDIR after its
  // descriptor is closed.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return kInvalidHandle;
  }
  return fd;
}

THandle FileOpenAppend(const std::string& name) {
  // O_APPEND puts every write at the current end. Without O_CREAT a missing file fails.
  return open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

bool FileWriteAll(THandle handle, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(static_cast<int>(handle), p, size);
    if (n < 0) {
      // An interrupted write is retried. A partial write advances p, and the loop writes the rest.
      if (errno == EINTR) continue;
      return false;
    }
    // A write of zero bytes would repeat forever, so it is reported as ENOSPC.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

long FileRead(THandle handle, void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle), data, size);
    // Interrupted reads are retried, and any other failure answers read's own -1.
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

bool FileSync(THandle handle) { return fsync(static_cast<int>(handle)) == 0; }

bool FileClose(THandle handle) { return close(static_cast<int>(handle)) == 0; }

int LastOSError() { return errno; }

std::string SysErrorMessage(int code) {
  char buffer[256];
  // This form of strerror_r answers a pointer that may point into buffer or to fixed text. It is
  // copied into the result while buffer still lives.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return text;
}

#endif

// A plain atomic store that SyncFolder loads on every call, on any thread.
void SetSyncFolderFailure(int code) { gSyncFolderFailure.store(code); }

// Creates missing parents from the top down by recursion, ignoring each parent's result, so the
// final MakeDir answers for the whole chain. For "root/file/sub" where root/file is a file, making
// root/file fails (EEXIST, but no folder), then mkdir of "sub" fails with ENOTDIR and the call
// answers false.
bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  if (DirectoryExists(dir)) return true;
  const std::string parent = ParentOf(dir);
  // The recursion stops at an empty parent (as for "/a" or a relative "x") or at one that exists.
  if (!parent.empty() && parent != dir && !DirectoryExists(parent)) {
#ifdef _WIN32
    // "C:" has no parent to create.
    if (!(parent.size() == 2 && parent[1] == ':')) ForceDirectories(parent);
#else
    ForceDirectories(parent);
#endif
  }
  return MakeDir(dir);
}

}  // namespace mirvano
