// Operating-system queries and actions: the module's own file, the display's
// colour depth, user, computer and terminal names, environment variables,
// version resources, windows of other processes and a write-access probe.
//
// All operations are class-level and keep no state. The calls go through the
// stand-ins of platform/os, which give each one its Linux meaning; where Linux
// has no counterpart (version resources, windows of other processes) the
// operations answer what they answer for a missing facility on Windows.
#pragma once

#include <cstdint>

#include "foundation/BaseCL.h"
#include "foundation/SystemTL.h"
#include "platform/os/Desktop.h"
#include "platform/os/Resources.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

// windows.h maps this name to its wide form by a macro, which would rename the
// member in files that include both.
#ifdef SetEnvironmentVariable
#undef SetEnvironmentVariable
#endif

namespace mirvano {

using TWindowHandle = os::TWindowHandle;
using TProcessEntry32 = os::TProcessEntry;

// A missing resource of the program file ("Resource <name> not found").
MIRVANO_DECLARE_EXCEPTION(EResNotFound, Exception);

// What LoadImagesFromRessource needs of an image list.
class IImageList {
 public:
  virtual ~IImageList() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // Appends a copy of the bitmap; answers its index.
  virtual int Add(os::TBitmapHandle image) = 0;
};

// The search state of HandleFromExeFileName.
struct THandleFromExeName {
  String ExeFileName;
  TWindowHandle Handle = 0;
};

class TWin32CL : public TBaseCL {
 public:
  TWin32CL() = delete;

  // Full path of the framework's own module (not the host program's), read
  // into a buffer of 260 characters.
  static String GetModuleName();
  // Bits per pixel of the display.
  static std::int32_t GetColorDepth();
  // The user name of the process; empty when it cannot be read.
  static String GetUser();
  // The computer name; empty when it cannot be read.
  static String GetCompName();
  // LoginTerminal when it is not empty; otherwise the client name of a remote
  // session (trimmed, upper case; not when empty or "LOCALHOST"), otherwise the
  // computer name in upper case, otherwise "DEFAULT". Never fails.
  static String GetTerminal(const String& LoginTerminal);
  // The folder for temporary files, with its trailing delimiter; empty when it
  // cannot be read.
  static String TempPath();
  // Str with its %NAME% references expanded; Str unchanged when the expansion
  // fails or does not fit in 255 characters.
  static String ExpandEnvironmentVars(const String& Str);
  // Stores AName = AValue for new sessions of the user (User true) or of the
  // machine, and sets it in this process as well. Answers whether the store
  // could be opened; other processes are not notified.
  static bool SetEnvironmentVariable(const String& AName, const String& AValue, bool User);
  // The version of a file; zero with empty texts when it has no version
  // resource.
  static TVersionNumber GetFileVersion(const String& AFileName);
  // For every name of AStringList, in order: the bitmap resource of that
  // name of the host program's executable, appended to AImageList inside a
  // begin-update/end-update pair. A missing resource raises EResNotFound;
  // the images added before it stay.
  static void LoadImagesFromRessource(IImageList& AImageList, const TStrings& AStringList);
  // The process snapshot entry of the process owning the window; when the walk
  // ends without it, the last entry read.
  static TProcessEntry32 ProcessEntryFromHandle(TWindowHandle AHandle);
  // The first top-level window whose process's executable file name equals
  // AFileName, ignoring case; 0 when none.
  static TWindowHandle HandleFromExeFileName(const String& AFileName);
  // Brings the window to the foreground; always true.
  static bool ForceForegroundWindow(TWindowHandle AHandle);
  // Whether the folder of APath (the part up to its last delimiter) accepts a
  // new file: a probe file is created, written and deleted there.
  static bool HasWriteAccess(const String& APath);
  static bool IsDebuggerAttached();
  // Raises EMirvanoException for the calling thread's pending operating-system
  // error (class AClass, method AProcedure):
  //   "<ADescription>: <error text>\rmethod <AMethod> in <ALib> library."
  // or "<ADescription>: <error text>" when AMethod and ALib are both empty.
  // Does nothing when no error is pending.
  static void RaiseLastOSError(const String& AClass, const String& AProcedure, const String& ADescription,
                               const String& AMethod, const String& ALib);
};

}  // namespace mirvano
