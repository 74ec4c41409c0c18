/*
 * Provides file and folder operations with one signature on both systems. The Windows side calls
 * the file and shell APIs, and the POSIX side rebuilds each behaviour from system calls and
 * std::filesystem. Functions answer false on failure and then leave their output parameters
 * untouched. Deleting to the recycle bin becomes, on POSIX, a move into the user's Trash folder
 * together with a .trashinfo record. Drive questions are answered for the single root "/".
 */
#include "platform/os/FileOperations.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/os/FileSystem.h"
#include "platform/os/Process.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "platform/os/WinText.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mirvano::os {

#ifdef _WIN32

namespace {

HANDLE OpenForQuery(const std::string& name, DWORD access) {
  // Access 0 is enough to read a file's identity. Backup semantics lets folders open too, and full
  // sharing avoids conflicts with handles already open.
  return CreateFileW(WidenUtf8(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// One shell file operation on double-terminated copies of the paths.
bool ShellFileOperation(UINT operation, const std::string& from, const std::string& to, FILEOP_FLAGS flags) {
  std::wstring fromBuffer = WidenUtf8(from);
  // SHFileOperationW reads a list of NUL-terminated names that ends in an extra NUL; the appended
  // pair, plus the string's own terminator, closes the one-name list.
  fromBuffer.append(2, L'\0');
  std::wstring toBuffer = WidenUtf8(to);
  toBuffer.append(2, L'\0');
  SHFILEOPSTRUCTW op = {};
  op.hwnd = GetActiveWindow();
  op.wFunc = operation;
  op.pFrom = fromBuffer.c_str();
  // An empty target passes null, as a delete requires.
  op.pTo = to.empty() ? nullptr : toBuffer.c_str();
  op.fFlags = flags;
  // An operation with any part aborted counts as failure, even when the call answers 0.
  return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
}

}  // namespace

std::vector<TFolderEntry> FindEntries(const std::string& folder, const std::string& mask) {
  std::vector<TFolderEntry> entries;
  std::string pattern = folder;
  // A missing delimiter is added: "C:\Data" with "*.txt" gives C:\Data\*.txt.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += mask;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(WidenUtf8(pattern).c_str(), &data);
  // No match and an unreadable folder both give an empty list.
  if (h == INVALID_HANDLE_VALUE) return entries;
  do {
    TFolderEntry entry;
    entry.Name = NarrowToUtf8(data.cFileName);
    entry.Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.Link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // The folder's own "." and ".." entries are dropped.
    if (entry.Name != "." && entry.Name != "..") entries.push_back(entry);
  } while (FindNextFileW(h, &data) != 0);
  FindClose(h);
  return entries;
}

bool SameFile(const std::string& a, const std::string& b) {
  HANDLE ha = OpenForQuery(a, 0);
  // b is opened only when a opens, and both handles are closed on every path.
  if (ha == INVALID_HANDLE_VALUE) return false;
  HANDLE hb = OpenForQuery(b, 0);
  bool same = false;
  if (hb != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    // The volume serial plus the file index identify a file, so two hard links to one file compare
    // equal.
    same = GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
    CloseHandle(hb);
  }
  CloseHandle(ha);
  return same;
}

bool CopyFileTo(const std::string& source, const std::string& target, bool failIfExists) {
  return CopyFileW(WidenUtf8(source).c_str(), WidenUtf8(target).c_str(), failIfExists ? TRUE : FALSE) != 0;
}

bool MoveFileNoReplace(const std::string& source, const std::string& target) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail;
  // MOVEFILE_COPY_ALLOWED lets the move cross volumes.
  return MoveFileExW(WidenUtf8(source).c_str(), WidenUtf8(target).c_str(), MOVEFILE_COPY_ALLOWED) != 0;
}

bool ClearFileAttributes(const std::string& name) {
  return SetFileAttributesW(WidenUtf8(name).c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

bool FileSizeOf(const std::string& name, std::int64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidenUtf8(name).c_str(), GetFileExInfoStandard, &data)) return false;
  // Example: high 1 and low 16 give 4294967312.
  size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool FileDosTime(const std::string& name, std::int32_t& dosTime) {
  HANDLE h = OpenForQuery(name, GENERIC_READ);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME written, local;
  WORD date = 0, time = 0;
  // The last-write time is turned into local time before the DOS packing.
  const bool ok = GetFileTime(h, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
                  FileTimeToDosDateTime(&local, &date, &time);
  CloseHandle(h);
  // The DOS date goes in the high 16 bits and the time in the low 16.
  if (ok) dosTime = static_cast<std::int32_t>((static_cast<std::uint32_t>(date) << 16) | time);
  return ok;
}

bool CanOpenExclusively(const std::string& name) {
  // Share mode 0 makes the open fail while any other handle to the file is open.
  HANDLE h = CreateFileW(WidenUtf8(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool CreateTempFile(const std::string& folder, const std::string& prefix, std::string& name) {
  wchar_t buffer[MAX_PATH + 1] = {};
  // Unique value 0 makes the system choose the number and create the file.
  if (GetTempFileNameW(WidenUtf8(folder).c_str(), WidenUtf8(prefix).c_str(), 0, buffer) == 0) return false;
  name = NarrowToUtf8(buffer);
  return true;
}

bool IsDriveAbsolutePath(const std::string& path) {
  if (path.size() < 3) return false;
  const char c = path[0];
  // Needs a letter, a colon and a delimiter: "C:\x" qualifies and "C:x" does not.
  return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// Answers the position of the first doubled backslash anywhere in the path, or npos when there is
// none.
std::size_t NetworkPathStart(const std::string& path) { return path.find("\\\\"); }

bool FirstFixedDrive(std::string& drive) {
  // Letters are tried in order, so the answer is the fixed drive with the lowest letter, such as
  // "c:\".
  for (char c = 'a'; c <= 'z'; ++c) {
    const std::string root = std::string(1, c) + ":\\";
    if (GetDriveTypeW(WidenUtf8(root).c_str()) == DRIVE_FIXED) {
      drive = root;
      return true;
    }
  }
  return false;
}

bool ShellRename(const std::string& from, const std::string& to) {
  if (GetFileAttributesW(WidenUtf8(to).c_str()) != INVALID_FILE_ATTRIBUTES) {
    // An existing target is refused up front, with a code the caller can read through
    // GetLastError.
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  return ShellFileOperation(FO_RENAME, from, to, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR);
}

bool ShellDelete(const std::string& path, bool toRecycleBin) {
  // No error box either: a library run by the host's night audit never waits
  // for a click.
  FILEOP_FLAGS flags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  // FOF_ALLOWUNDO is what sends the deleted items to the Recycle Bin.
  if (toRecycleBin) flags |= FOF_ALLOWUNDO;
  return ShellFileOperation(FO_DELETE, path, std::string(), flags);
}

#else  // POSIX

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

std::string Hex4(unsigned value) {
  std::string text(4, '0');
  // Digits are filled from the right, 4 bits each: 0x1A3 gives "01A3", and bits above the fourth
  // digit are dropped.
  for (int i = 3; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kHexDigits[value & 15];
  return text;
}

// An empty name is refused before stat is called.
bool StatOf(const std::string& name, struct stat& st) { return !name.empty() && stat(name.c_str(), &st) == 0; }

bool CopyContent(int in, int out) {
  char buffer[65536];
  for (;;) {
    // A negative count is a read error, and 0 is the end of the file.
    const long n = FileRead(in, buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!FileWriteAll(out, buffer, static_cast<std::size_t>(n))) return false;
  }
}

// The Trash of the user; empty without HOME or XDG_DATA_HOME.
std::string TrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only when it is an absolute path.
  if (data != nullptr && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::string();
  return std::string(home) + "/.local/share/Trash";
}

// The path as a URL path: bytes other than unreserved characters and "/"
// percent-encoded.
std::string UrlPath(const std::string& path) {
  std::string out;
  for (const char ch : path) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '/') {
      out += ch;
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
  }
  return out;
}

std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  char text[32];
  // Local time without a zone, in the form YYYY-MM-DDThh:mm:ss.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Moves a file or folder, also across file systems (copy, then delete).
bool MoveAnyPath(const std::string& source, const std::string& target) {
  if (rename(source.c_str(), target.c_str()) == 0) return true;
  // Only a move across file systems (EXDEV) gets the copy fallback.
  if (errno != EXDEV) return false;
  std::error_code ec;
  std::filesystem::copy(source, target,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, ec);
  // remove_all answers -1 on error. Either failure is reported through errno, as EIO when ec
  // carries no value.
  if (ec || std::filesystem::remove_all(source, ec) == static_cast<std::uintmax_t>(-1) || ec) {
    errno = ec ? ec.value() : EIO;
    return false;
  }
  return true;
}

bool MoveToTrash(const std::string& path) {
  struct stat st;
  // lstat is used so that a dangling link can still be trashed.
  if (lstat(path.c_str(), &st) != 0) return false;
  const std::string trash = TrashFolder();
  if (trash.empty()) {
    errno = ENOENT;
    return false;
  }
  // A new Trash is the user's alone.
  if (!DirectoryExists(trash) && (!ForceDirectories(trash.substr(0, trash.rfind('/'))) ||
                                  (mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST)))
    return false;
  // files/ holds the trashed items and info/ holds their records.
  if (!ForceDirectories(trash + "/files") || !ForceDirectories(trash + "/info")) return false;
  // A relative path is joined to the current folder, and trailing slashes are then stripped so the
  // base name is the last component: "dir/" gives "dir".
  std::string absolute = path[0] == '/' ? path : GetCurrentDir() + "/" + path;
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  const std::string base = absolute.substr(absolute.rfind('/') + 1);
  // The info file is created first: it reserves the name in files/.
  for (int n = 1; n < 10000; ++n) {
    // The candidates are base, base.2, base.3 and so on, up to base.9999.
    const std::string name = n == 1 ? base : base + "." + std::to_string(n);
    const std::string info = trash + "/info/" + name + ".trashinfo";
    // O_EXCL makes creation fail when the record already exists, which is how a name is claimed.
    const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const std::string content =
        "[Trash Info]\nPath=" + UrlPath(absolute) + "\nDeletionDate=" + LocalTimestamp() + "\n";
    const bool written = FileWriteAll(fd, content.data(), content.size());
    close(fd);
    const std::string target = trash + "/files/" + name;
    struct stat existing;
    // The item moves only when its record was written and files/ has no entry with that name.
    if (written && lstat(target.c_str(), &existing) != 0 && MoveAnyPath(absolute, target)) return true;
    // errno is kept across unlink so that the move's own cause is reported.
    const int error = errno;
    unlink(info.c_str());
    if (written && lstat(target.c_str(), &existing) == 0) continue;  // name taken in files/: next one
    errno = error;
    return false;
  }
  // All 9999 names were taken.
  errno = EEXIST;
  return false;
}

}  // namespace

std::vector<TFolderEntry> FindEntries(const std::string& folder, const std::string& mask) {
  std::vector<TFolderEntry> entries;
  // An empty folder means the current one.
  const std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return entries;
  // Entries come in readdir order and are not sorted.
  while (dirent* e = readdir(d)) {
    TFolderEntry entry;
    entry.Name = e->d_name;
    if (entry.Name == "." || entry.Name == ".." || !MatchesMask(entry.Name, mask)) continue;
    const std::string path = dir + (dir.back() == '/' ? "" : "/") + entry.Name;
    struct stat st;
    // Link comes from lstat and Folder from stat, so a link to a folder has both set, and a
    // dangling link is not a Folder.
    entry.Link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    entry.Folder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back(entry);
  }
  closedir(d);
  return entries;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // stat follows links, so a link and its target compare equal.
  return StatOf(a, sa) && StatOf(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CopyFileTo(const std::string& source, const std::string& target, bool failIfExists) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // The same file is refused, because opening the target with O_TRUNC would empty the source
  // before it is read.
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode) || SameFile(source, target)) {
    if (errno == 0 || S_ISDIR(st.st_mode)) errno = EINVAL;
    close(in);
    return false;
  }
  // failIfExists turns an existing target into an error through O_EXCL; otherwise the target is
  // truncated.
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC),
                       st.st_mode & 0777);
  if (out < 0) {
    const int error = errno;
    close(in);
    errno = error;
    return false;
  }
  // fchmod applies the source's permission bits again, because the umask narrows the creation mode
  // and an existing target keeps its own mode.
  const bool ok = CopyContent(in, out) && fchmod(out, st.st_mode & 0777) == 0;
  // errno is captured before the closes can change it.
  const int error = errno;
  close(in);
  const bool closed = close(out) == 0;
  if (!ok || !closed) {
    unlink(target.c_str());
    errno = ok ? EIO : error;
    return false;
  }
  return true;
}

bool MoveFileNoReplace(const std::string& source, const std::string& target) {
  // RENAME_NOREPLACE makes the rename fail with EEXIST when the target exists.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without the no-replace flag: a new link cannot replace.
    if (link(source.c_str(), target.c_str()) != 0) return false;
    // The source name is removed only after the new link exists.
    return unlink(source.c_str()) == 0;
  }
  if (errno != EXDEV) return false;
  // Across file systems, the file is copied without replacing and the source is then removed.
  if (!CopyFileTo(source, target, true)) return false;
  if (unlink(source.c_str()) == 0) return true;
  const int error = errno;
  // When the source cannot be removed, the copy is removed so that only one name remains.
  unlink(target.c_str());
  errno = error;
  return false;
}

bool ClearFileAttributes(const std::string& name) {
  struct stat st;
  // Adds the owner's write bit and keeps the other bits: 0444 becomes 0644.
  return StatOf(name, st) && chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool FileSizeOf(const std::string& name, std::int64_t& size) {
  struct stat st;
  if (!StatOf(name, st)) return false;
  size = static_cast<std::int64_t>(st.st_size);
  return true;
}

bool FileDosTime(const std::string& name, std::int32_t& dosTime) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool asked = fstat(fd, &st) == 0;
  close(fd);
  if (!asked) return false;
  std::tm t = {};
  if (localtime_r(&st.st_mtime, &t) == nullptr) return false;
  const int year = t.tm_year + 1900;
  // Seven bits of years counted from 1980 hold 1980 to 2107; other years cannot be packed.
  if (year < 1980 || year > 2107) return false;
  // Seconds are stored halved: 13:45:30 packs its time part as (13 << 11) | (45 << 5) | 15 =
  // 28079.
  const std::uint32_t packed = (static_cast<std::uint32_t>(year - 1980) << 25) |
                               (static_cast<std::uint32_t>(t.tm_mon + 1) << 21) |
                               (static_cast<std::uint32_t>(t.tm_mday) << 16) |
                               (static_cast<std::uint32_t>(t.tm_hour) << 11) |
                               (static_cast<std::uint32_t>(t.tm_min) << 5) | static_cast<std::uint32_t>(t.tm_sec / 2);
  dosTime = static_cast<std::int32_t>(packed);
  return true;
}

bool CanOpenExclusively(const std::string& name) {
  const int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // flock is advisory and fails only when another holder has a flock lock on the file; the
  // read-write open already requires write permission.
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);  // closing releases the lock
  return locked;
}

bool CreateTempFile(const std::string& folder, const std::string& prefix, std::string& name) {
  std::random_device device;
  // A random start spreads callers apart, and the loop then tries each of the 65535 nonzero values
  // once, wrapping past 0xFFFF.
  const unsigned start = device() & 0xFFFF;
  for (unsigned i = 0; i < 0x10000; ++i) {
    const unsigned unique = (start + i) & 0xFFFF;
    if (unique == 0) continue;
    // folder is joined as given, so it must end in a delimiter: "/tmp/" with prefix "ab" and value
    // 0x1A3 gives /tmp/ab01A3.tmp.
    const std::string candidate = folder + prefix + Hex4(unique) + ".tmp";
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      name = candidate;
      return true;
    }
    // Any error other than an existing name stops the search.
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool IsDriveAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::size_t NetworkPathStart(const std::string&) { return std::string::npos; }

bool FirstFixedDrive(std::string& drive) {
  // POSIX has a single root, and it always counts.
  drive = "/";
  return true;
}

bool ShellRename(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag.
  struct stat st;
  // lstat is used so that a dangling link at the target also counts as existing.
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

bool ShellDelete(const std::string& path, bool toRecycleBin) {
  // The recycle bin is the user's Trash.
  if (toRecycleBin) return MoveToTrash(path);
  struct stat st;
  // lstat is used so that a dangling link can be deleted.
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);  // links are removed, never followed
  // errno is set only on failure.
  if (ec) errno = ec.value();
  return !ec;
}

#endif

}  // namespace mirvano::os
