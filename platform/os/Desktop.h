// Windows of other processes and the process snapshot.
//
// Linux has no window handles: no process owns a window there, so
// FindWindowOfExe answers 0, ProcessEntryOfWindow answers an empty entry
// (process id 0, no file name) and BringToForeground does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace mirvano::os {

using TWindowHandle = std::uintptr_t;

// One entry of the system's process snapshot.
struct TProcessEntry {
  std::uint32_t Size = 0;
  std::uint32_t Usage = 0;
  std::uint32_t ProcessID = 0;
  std::uintptr_t DefaultHeapID = 0;
  std::uint32_t ModuleID = 0;
  std::uint32_t Threads = 0;
  std::uint32_t ParentProcessID = 0;
  std::int32_t PriorityClassBase = 0;
  std::uint32_t Flags = 0;
  std::string ExeFile;  // executable file name, at most 260 characters
};

// The snapshot entry of the process that owns `window`: the snapshot is walked
// from its first entry to the entry of that process; when the walk ends
// without it, the last entry read is answered (its process id then differs).
TProcessEntry ProcessEntryOfWindow(TWindowHandle window);

// Calls `visit` for each top-level window in the system's enumeration order
// until it answers false.
using TWindowVisitor = bool (*)(TWindowHandle window, void* data);
void EnumerateTopLevelWindows(TWindowVisitor visit, void* data);

// Makes `window` the foreground window, also when another process has the
// focus (a topmost 1 x 1 window at the top left corner takes a synthetic
// click first, which gives this process the right to change the foreground).
void BringToForeground(TWindowHandle window);

}  // namespace mirvano::os
