/*
 * Implements the class-level system calls of TWin32CL by handing each to the os layer. A failed
 * query becomes an empty string, the unchanged input or zero, as each method chooses. The window
 * search passes a local state record to a window enumerator through a void pointer, and the
 * visitor ends the walk at the first match. Image loading frees each bitmap whether Add succeeds
 * or throws.
 */
#include "foundation/Win32CL.h"

#include "platform/os/Environment.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Guid.h"
#include "platform/os/Machine.h"
#include "platform/os/Module.h"
#include "platform/os/VersionInfo.h"
#include "platform/os/WriteProbe.h"
#include "platform/rtl/FilePaths.h"
#include "platform/rtl/Format.h"

namespace mirvano {

namespace {

// Returning false stops the enumeration, so the first matching window wins and later ones are
// never read.
bool HandleFromExeNameVisit(os::TWindowHandle window, void* data) {
  auto* state = static_cast<THandleFromExeName*>(data);
  TProcessEntry32 entry = TWin32CL::ProcessEntryFromHandle(window);
  if (SameText(entry.ExeFile, state->ExeFileName)) {
    state->Handle = window;
    return false;  // found: stop the enumeration
  }
  return true;
}

}  // namespace

String TWin32CL::GetModuleName() { return os::FrameworkModuleFileName(260); }

std::int32_t TWin32CL::GetColorDepth() { return os::DisplayColorDepth(); }

String TWin32CL::GetUser() {
  String name;
  return os::UserName(255, name) ? name : String();
}

String TWin32CL::GetCompName() {
  String name;
  return os::ComputerName(256, name) ? name : String();
}

String TWin32CL::GetTerminal(const String& LoginTerminal) {
  if (!LoginTerminal.empty()) return LoginTerminal;
  String result = "DEFAULT";
  bool found = false;
  std::uint32_t session = 0;
  // Only a session id above 1 is treated as a remote session; session 0 or 1, or a failed read,
  // goes straight to the computer name.
  if (os::CurrentSessionId(session) && session > 1) {
    String client;
    if (os::RemoteClientName(client)) {
      result = AnsiUpperCase(Trim(client));
      // A blank client name or LOCALHOST counts as no client and falls through to the computer
      // name.
      found = !result.empty() && result != "LOCALHOST";
    }
  }
  if (!found) {
    String computer;
    // The 16-character buffer leaves room for 15 characters. A longer name makes ComputerName
    // fail, and DEFAULT is answered.
    result = os::ComputerName(16, computer) ? AnsiUpperCase(Trim(computer)) : String("DEFAULT");
  }
  return result;
}

String TWin32CL::TempPath() {
  String path;
  return os::TempPath(261, path) ? path : String();
}

String TWin32CL::ExpandEnvironmentVars(const String& Str) {
  String expanded;
  return os::ExpandEnvironmentReferences(Str, 256, expanded) ? expanded : Str;
}

bool TWin32CL::SetEnvironmentVariable(const String& AName, const String& AValue, bool User) {
  // The store is written first; when it cannot be opened, the process environment is left
  // untouched.
  if (!os::EnvironmentStore().Write(AName, AValue, User)) return false;
  os::SetProcessEnvironmentVariable(AName, AValue);
  return true;
}

TVersionNumber TWin32CL::GetFileVersion(const String& AFileName) {
  TVersionNumber result;
  os::TVersionResource resource;
  if (!os::ReadVersionResource(AFileName, resource)) return result;
  // FileVersionMS holds V1 in its high 16 bits and V2 in its low ones; for example 0x00030002
  // gives V1 = 3 and V2 = 2. FileVersionLS gives V3 and V4 the same way.
  result.V1 = static_cast<std::uint16_t>(resource.FileVersionMS >> 16);
  result.V2 = static_cast<std::uint16_t>(resource.FileVersionMS & 0xFFFF);
  result.V3 = static_cast<std::uint16_t>(resource.FileVersionLS >> 16);
  result.V4 = static_cast<std::uint16_t>(resource.FileVersionLS & 0xFFFF);
  result.Comments = resource.Comments;
  result.SubVersionRevision = resource.SubVersionRevision;
  return result;
}

void TWin32CL::LoadImagesFromRessource(IImageList& AImageList, const TStrings& AStringList) {
  for (int i = 0; i < AStringList.Count(); ++i) {
    const String name = AStringList.Get(i);
    const os::TBitmapHandle bitmap = os::LoadProgramBitmap(name);
    // A missing bitmap raises before BeginUpdate, so no update pair is left open.
    if (bitmap == 0) throw EResNotFound(Format("Resource %s not found", {name}));
    AImageList.BeginUpdate();
    try {
      AImageList.Add(bitmap);
    } catch (...) {
      AImageList.EndUpdate();
      os::FreeBitmap(bitmap);
      // The bitmap is freed on both paths, since the list keeps its own copy.
      throw;
    }
    AImageList.EndUpdate();
    os::FreeBitmap(bitmap);
  }
}

TProcessEntry32 TWin32CL::ProcessEntryFromHandle(TWindowHandle AHandle) { return os::ProcessEntryOfWindow(AHandle); }

TWindowHandle TWin32CL::HandleFromExeFileName(const String& AFileName) {
  THandleFromExeName state;
  state.ExeFileName = AFileName;
  os::EnumerateTopLevelWindows(HandleFromExeNameVisit, &state);
  return state.Handle;
}

bool TWin32CL::ForceForegroundWindow(TWindowHandle AHandle) {
  os::BringToForeground(AHandle);
  return true;
}

bool TWin32CL::HasWriteAccess(const String& APath) {
  try {
    os::TGUID guid;
    if (!os::CreateGuid(guid)) return false;
    // The folder part, up to and including its last delimiter; a bare file
    // name stands in the current folder.
    String folder = ExtractFilePath(APath);
    // An empty folder stays empty, so the probe name is relative and the file is created in the
    // current folder.
    if (!folder.empty() && folder.back() != PathDelim && folder.back() != '/') folder += PathDelim;
    return os::ProbeFileCreation(folder + std::to_string(guid.D1) + ".tmp");
  } catch (...) {
    return false;
  }
}

bool TWin32CL::IsDebuggerAttached() { return os::DebuggerAttached(); }

void TWin32CL::RaiseLastOSError(const String& AClass, const String& AProcedure, const String& ADescription,
                                const String& AMethod, const String& ALib) {
  const int code = LastOSError();
  if (code == 0) return;
  const String error = SysErrorMessage(code);
  if (AMethod.empty() && ALib.empty())
    throw EMirvanoException::CreateFmt(AClass, AProcedure, "%s: %s", {ADescription, error});
  throw EMirvanoException::CreateFmt(AClass, AProcedure, "%s: %s\rmethod %s in %s library.",
                                     {ADescription, error, AMethod, ALib});
}

}  // namespace mirvano
