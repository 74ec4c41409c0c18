// File operations beyond FileSystem.h: folder listings with the kind of each
// entry, copying and moving files, sizes and times, exclusive opening,
// temporary names, drives, and the shell's rename and delete.
//
// Linux meanings, chosen once here:
// - Drives: Linux has no drive letters. A path is absolute on its own when it
//   begins with "/" (Windows: a letter, a colon and a delimiter, "C:\Data");
//   Linux has no network paths of the "\\server\share" kind (shares are
//   mounted into the one tree). The first fixed drive is the root folder "/".
// - Clearing a file's attributes gives its owner the right to write it (the
//   counterpart of removing the read-only attribute).
// - Opening exclusively: Linux has no share modes. A file counts as held by
//   someone else when it cannot be opened for reading and writing or another
//   open file description holds a lock on it (flock).
// - The recycle bin is the user's freedesktop Trash ($XDG_DATA_HOME/Trash,
//   by default ~/.local/share/Trash): the entry moves to Trash/files under a
//   free name, with a Trash/info/<name>.trashinfo file holding its original
//   path and the deletion time.
// - Folder links (symbolic links; on Windows junctions and other reparse
//   points) are reported as such, so that recursive walks can keep out of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvano::os {

struct TFolderEntry {
  std::string Name;
  bool Folder = false;  // a folder, or a link to one
  bool Link = false;    // a symbolic link or reparse point
};

// The entries of `folder` that match `mask` (as FindFiles), with their kind.
std::vector<TFolderEntry> FindEntries(const std::string& folder, const std::string& mask);

// True when both names exist and are one file (the same inode or file id).
bool SameFile(const std::string& a, const std::string& b);

// Copies the content (and on Linux the permission bits) of `source` to
// `target`. With `failIfExists` an existing target makes it fail.
bool CopyFileTo(const std::string& source, const std::string& target, bool failIfExists);
// Moves a file; fails when `target` exists (it is never replaced). Across
// file systems the file is copied and the source deleted.
bool MoveFileNoReplace(const std::string& source, const std::string& target);
// Clears the attributes that keep a file from being changed.
bool ClearFileAttributes(const std::string& name);

// Size in bytes; false when the file cannot be asked.
bool FileSizeOf(const std::string& name, std::int64_t& size);
// The last-write time, in local time, as a packed DOS date-time, read through
// a handle opened without denying others any access. False when the file
// cannot be opened or its time has no DOS form.
bool FileDosTime(const std::string& name, std::int32_t& dosTime);
// Whether the file can be opened for reading and writing with no sharing.
bool CanOpenExclusively(const std::string& name);

// Creates a new empty file named `prefix` + 4 hexadecimal digits + ".tmp" in
// `folder` (which ends with a delimiter) and answers its name. False, with
// the system's error, when no such file can be created.
bool CreateTempFile(const std::string& folder, const std::string& prefix, std::string& name);

// See the Linux meanings above.
bool IsDriveAbsolutePath(const std::string& path);
// Position of the "\\" that begins a network path in `path`; npos when none.
std::size_t NetworkPathStart(const std::string& path);
// The first fixed drive from "a" to "z" as "x:\" (lower case); false when none.
bool FirstFixedDrive(std::string& drive);

// The shell's rename: `from` gets the name `to` (both full paths). Fails when
// `to` exists.
bool ShellRename(const std::string& from, const std::string& to);
// The shell's delete of a file or folder (with its content), without asking
// and without progress display: into the recycle bin when `toRecycleBin`,
// otherwise for good.
bool ShellDelete(const std::string& path, bool toRecycleBin);

}  // namespace mirvano::os
