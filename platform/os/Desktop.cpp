/*
 * Wraps the Windows process snapshot and the top-level window calls; on other systems each
 * function answers an empty entry or does nothing. Window handles travel as integers and are cast
 * back to HWND at each call.
 */
#include "platform/os/Desktop.h"

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

#include "platform/os/WinText.h"
#endif

namespace mirvano::os {

#ifdef _WIN32

namespace {
TProcessEntry FromSnapshot(const PROCESSENTRY32W& e) {
  TProcessEntry r;
  r.Size = e.dwSize;
  r.Usage = e.cntUsage;
  r.ProcessID = e.th32ProcessID;
  r.DefaultHeapID = static_cast<std::uintptr_t>(e.th32DefaultHeapID);
  r.ModuleID = e.th32ModuleID;
  r.Threads = e.cntThreads;
  r.ParentProcessID = e.th32ParentProcessID;
  r.PriorityClassBase = e.pcPriClassBase;
  r.Flags = e.dwFlags;
  r.ExeFile = NarrowToUtf8(e.szExeFile);
  return r;
}

// Bundles the visitor and its data so that one LPARAM carries both through EnumWindows.
struct TEnumState {
  TWindowVisitor Visit;
  void* Data;
};

BOOL CALLBACK EnumProc(HWND window, LPARAM param) {
  auto* state = reinterpret_cast<TEnumState*>(param);
  // Returning FALSE stops EnumWindows, so a false from the visitor ends the walk.
  return state->Visit(reinterpret_cast<TWindowHandle>(window), state->Data) ? TRUE : FALSE;
}
}  // namespace

TProcessEntry ProcessEntryOfWindow(TWindowHandle window) {
  DWORD pid = 0;
  // pid stays 0 when no owner is reported for the window.
  GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &pid);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // A failed snapshot answers an entry with every field 0, Size included.
  if (snapshot == INVALID_HANDLE_VALUE) return TProcessEntry();
  if (Process32FirstW(snapshot, &entry)) {
    while (entry.th32ProcessID != pid && Process32NextW(snapshot, &entry)) {
    }
  }
  // The handle is closed before the conversion, because entry is a local copy that no longer needs
  // the snapshot.
  CloseHandle(snapshot);
  return FromSnapshot(entry);
}

void EnumerateTopLevelWindows(TWindowVisitor visit, void* data) {
  TEnumState state{visit, data};
  EnumWindows(EnumProc, reinterpret_cast<LPARAM>(&state));
}

void BringToForeground(TWindowHandle window) {
  // A topmost 1 x 1 helper at the screen's top left, where the clicks' absolute coordinates (0, 0)
  // land.
  HWND helper = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  INPUT clicks[2] = {};
  for (INPUT& click : clicks) {
    click.type = INPUT_MOUSE;
    click.mi.dx = 0;
    click.mi.dy = 0;
  }
  clicks[0].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  SendInput(2, clicks, sizeof(INPUT));
  SetForegroundWindow(reinterpret_cast<HWND>(window));
  // The helper is destroyed only after SetForegroundWindow; the clicks are sent even when it could
  // not be created.
  if (helper != nullptr) DestroyWindow(helper);
}

#else

TProcessEntry ProcessEntryOfWindow(TWindowHandle) { return TProcessEntry(); }

void EnumerateTopLevelWindows(TWindowVisitor, void*) {}

void BringToForeground(TWindowHandle) {}

#endif

}  // namespace mirvano::os
