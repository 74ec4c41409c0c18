// Files and folders of the operating system.
//
// Names are UTF-8 (converted to UTF-16 for the wide API on Windows). Every
// operation answers its outcome; LastOSError() and SysErrorMessage() give the
// operating system's reason for a failure.
//
// Linux meaning of the Windows rules, chosen once here:
// - A path that begins with the delimiter is on "the current drive": on Linux
//   that is the root folder.
// - Folder searches match names without regard to the case of ASCII letters,
//   as the Windows file systems do, and "?" stands for exactly one character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/FilePaths.h"  // PathDelim

namespace mirvano {

// True when `dir` names an existing folder (a link to a folder counts).
bool DirectoryExists(const std::string& dir);
// Creates `dir` with every missing parent; true when the folder exists after.
bool ForceDirectories(const std::string& dir);
// True when `name` exists and is not a folder.
bool FileExists(const std::string& name);
bool RemoveFile(const std::string& name);
// Gives `oldName` the name `newName`, replacing a file of that name in one
// step: a reader of `newName` finds either the old file or the new one.
bool RenameFile(const std::string& oldName, const std::string& newName);
// Has the system write the entries of folder `dir` (a file created, renamed or
// removed in it) through to its device; false, with the system's reason in
// LastOSError(), when it cannot (a missing folder, the device refusing). On
// Windows RenameFile writes its rename through already, so an existing folder
// answers true.
bool SyncFolder(const std::string& dir);
// Test seam: while `code` is not 0, SyncFolder fails with that system error
// code, as when the device refuses it; 0 gives the system's back.
void SetSyncFolderFailure(int code);

// True when `name` matches `mask`: "?" any one character, "*" any run of
// characters; ASCII letters match without regard to case.
bool MatchesMask(const std::string& name, const std::string& mask);
// The names (not paths) of the entries of `folder` that match `mask`, entries
// of every kind and attribute included ("." and ".." excepted), in the order
// in which the folder yields them. A folder that cannot be read yields none.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& mask);

// Raw files. A handle is a file descriptor (Linux) or a HANDLE (Windows).
using THandle = std::int64_t;
inline constexpr THandle kInvalidHandle = -1;

// Creates `name` for writing, replacing an existing file.
THandle FileCreate(const std::string& name);
THandle FileOpenRead(const std::string& name);
// Opens an existing file for writing at its end.
THandle FileOpenAppend(const std::string& name);
// Writes all `size` bytes; false when the system refuses any of them.
bool FileWriteAll(THandle handle, const void* data, std::size_t size);
// Reads up to `size` bytes; the count read, 0 at the end, -1 on failure.
long FileRead(THandle handle, void* data, std::size_t size);
// Has the system write the file's bytes through to its device.
bool FileSync(THandle handle);
bool FileClose(THandle handle);

// The operating system's code of the last failure on this thread.
int LastOSError();
// The operating system's text for an error code.
std::string SysErrorMessage(int code);

}  // namespace mirvano
