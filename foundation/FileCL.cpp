/*
 * Implements TFileCL's class-level file, folder and process tools on top of the platform/os calls,
 * and adds checks those calls lack: buffer-length limits, refusing a copy or move onto the source
 * itself, and walk rules for recursive searches. The temporary folder and the host program's file
 * name are cached in optionals under one mutex. Each is filled on its first request and cleared by
 * FileCL::StartUp and ShutDown. The program-starting methods pump the application's messages while
 * they wait, and ExecuteDosCommandAndWait builds an interpreter command and hands it to
 * WinExecAndWait32.
 */
#include "foundation/FileCL.h"

#include <mutex>
#include <optional>
#include <vector>

#include "platform/os/ChildProcess.h"
#include "platform/os/Environment.h"
#include "platform/os/FileOperations.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Machine.h"
#include "platform/os/Module.h"
#include "platform/os/ShellDocuments.h"
#include "platform/os/ShellFolders.h"
#include "platform/rtl/FilePaths.h"
#include "platform/vcl/MessagePump.h"

namespace mirvano {

namespace {

// The fixed buffers, in characters with the terminator.
constexpr std::size_t kShellFolderChars = 301;
// Passed to the os calls as buffer sizes or checked with Fits; 261 leaves room for 260 characters
// plus the terminator.
constexpr std::size_t kTempPathChars = 261;
constexpr std::size_t kHostProgramChars = 1024;
constexpr std::size_t kModuleChars = 261;
constexpr std::size_t kShellOperationChars = 262;  // two terminators
constexpr std::size_t kCommandLineChars = 515;
constexpr std::size_t kInterpreterCommandChars = 512;
constexpr std::size_t kAssociatedProgramChars = 260;
// ExecuteAndWait waits in steps of this many milliseconds and handles messages between the steps.
constexpr unsigned kWaitStepMs = 500;

// A one-character string of the platform's path delimiter, used to join paths and to build the "."
// and ".." search patterns.
const String kDelim(1, PathDelim);

// The unit's two caches.
std::mutex gCacheLock;
// Read and filled only under gCacheLock; a failed lookup is not stored, so the next call asks the
// system again.
std::optional<String> gTempPath;
std::optional<String> gHostProgram;

// Resets both caches under the lock, so the next TempPath or ModuleFileName(0) reads from the
// system afresh.
void ClearCaches() {
  std::lock_guard<std::mutex> guard(gCacheLock);
  gTempPath.reset();
  gHostProgram.reset();
}

// The length is counted in UTF-16 units, so a character outside the basic plane takes two; for
// example, 260 units fit a 261 buffer and 261 units do not.
bool Fits(const String& text, std::size_t bufferChars) { return os::Utf16Length(text) + 1 <= bufferChars; }

// Copying or moving a file onto itself would delete or empty the source.
bool IsItself(const String& source, const String& target) {
  // Both names are expanded first, so a relative and an absolute spelling of one path compare
  // equal.
  const String a = ExpandFileName(source);
  const String b = ExpandFileName(target);
#ifdef _WIN32
  // Windows file names ignore case, so the comparison there is case-insensitive; on Linux names
  // that differ in case are different files.
  if (AnsiSameText(a, b)) return true;
#else
  if (a == b) return true;
#endif
  // Reached only when the texts differ, so os::SameFile decides for two different names of one
  // file.
  return os::SameFile(a, b);
}

// The arguments of ExecuteAndWait, adapted by the document's extension. On
// Windows each is a piece of the program's command line; on Linux each
// reaches the program as one argument, so quotes that only hold blanks
// together on Windows are not needed there.
std::vector<String> AdaptedArguments(const String& ext, const String& argument) {
#ifdef _WIN32
  // ExecuteAndWait upper-cases the extension first, so only upper-case forms are tested;
  // "C:\x.eml" becomes "/eml:C:\x.eml".
  if (ext == ".EML") return {"/eml:" + argument};
  // "a b.msg" becomes the single piece /f "a b.msg", so the blank stays inside the file name.
  if (ext == ".MSG") return {"/f \"" + argument + "\""};
  if (ext == ".XLS") return {"\"" + argument + "\""};
#else
  if (ext == ".EML") return {"/eml:" + argument};
  // Here "/f" and the file are two separate arguments, so no quoting is needed, and .XLS passes
  // unchanged.
  if (ext == ".MSG") return {"/f", argument};
#endif
  return {argument};
}

// The recursive walks descend into folders, never into folder links (a link
// back up would make a loop).
bool IsWalkableFolder(const os::TFolderEntry& entry) { return entry.Folder && !entry.Link; }

}  // namespace

// --- paths and names ----------------------------------------------------------

String TFileCL::SHSpecialFolder(std::int32_t CSIDL) {
  // An empty String is returned on failure rather than whatever path holds.
  String path;
  return os::SpecialFolderPath(CSIDL, kShellFolderChars, path) ? path : String();
}

String TFileCL::TempPath() {
  std::lock_guard<std::mutex> guard(gCacheLock);
  // The check and the fill happen under one lock, so two threads never both fill the cache.
  if (!gTempPath) {
    String path;
    if (!os::TempPath(kTempPathChars, path)) return String();
    gTempPath = path;
  }
  return *gTempPath;
}

// ExtractFilePath keeps the trailing delimiter and ExcludeTrailingPathDelimiter removes it;
// "C:\app\x.exe" gives "C:\app".
String TFileCL::AppPath() { return ExcludeTrailingPathDelimiter(ExtractFilePath(ModuleFileName(0))); }

String TFileCL::ModuleFileName(TModuleHandle AModuleHandle) {
  // Only handle 0 goes through the cache and its 1024-character buffer; other modules are read
  // each time into 261 characters.
  if (AModuleHandle != 0) return os::ModuleFileNameOfHandle(AModuleHandle, kModuleChars);
  std::lock_guard<std::mutex> guard(gCacheLock);
  if (!gHostProgram) {
    const String name = os::ModuleFileNameOfHandle(0, kHostProgramChars);
    if (name.empty()) return String();
    gHostProgram = name;
  }
  return *gHostProgram;
}

String TFileCL::ModuleFilePath(TModuleHandle AModuleHandle) { return ExtractFilePath(ModuleFileName(AModuleHandle)); }

String TFileCL::BuildFullPath(const String& ADefaultPath, const String& ASetupPath, bool Once) {
  String result;
  // Computed before the branches, but used only when the drive-absolute test fails, because that
  // test has priority.
  const std::size_t network = os::NetworkPathStart(ASetupPath);
  if (os::IsDriveAbsolutePath(ASetupPath)) {
    result = IncludeTrailingPathDelimiter(ASetupPath);
  } else if (network != String::npos) {
    result = IncludeTrailingPathDelimiter(ASetupPath.substr(network));
  } else if (ASetupPath.empty()) {
    // Recurses with ADefaultPath as the setup path and Once false; an empty default leaves result
    // empty.
    if (!ADefaultPath.empty()) result = BuildFullPath("", ADefaultPath, false);
  } else if (ASetupPath[0] == PathDelim) {
    // The leading delimiter is dropped because ModuleFilePath already ends with one; for example,
    // "\data" with the program in "C:\app\" gives "C:\app\data\".
    result = IncludeTrailingPathDelimiter(ModuleFilePath(0) + ASetupPath.substr(1));
  } else {
    result = IncludeTrailingPathDelimiter(ModuleFilePath(0) + ASetupPath);
  }
  // Only a non-empty result is created. If it still does not exist, the default is tried once with
  // Once true, which blocks a second fallback and ends the recursion; otherwise the result is "".
  if (!DirectoryExists(result)) {
    if (!result.empty()) ForceDirectories(result);
    if (!DirectoryExists(result)) result = (!Once && !ADefaultPath.empty()) ? BuildFullPath("", ADefaultPath, true) : "";
  }
  return result;
}

String TFileCL::BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const String& APathExtension) {
  const String folder = BuildFullPath(ADefaultPath, ASetupPath, false);
  // Without a base folder or an extension, the base folder is the answer.
  if (folder.empty() || APathExtension.empty()) return folder;
  const String sub = folder + APathExtension;
  if (!DirectoryExists(sub)) ForceDirectories(sub);
  // A sub-folder that cannot be created falls back to the base folder instead of "".
  return DirectoryExists(sub) ? IncludeTrailingPathDelimiter(sub) : folder;
}

String TFileCL::ExtractFilePathStripDots(const String& AFilePath) {
  String result = ExtractFilePath(AFilePath);
#ifdef _WIN32
  // Slashes become backslashes, so the "\.\" and "\..\" searches below see every step.
  for (char& c : result)
    if (c == '/') c = '\\';
#endif
  const String current = kDelim + "." + kDelim;
  // Each search starts again from the beginning, so "\.\.\" collapses fully to one delimiter.
  for (std::size_t pos; (pos = result.find(current)) != String::npos;) result.replace(pos, current.size(), kDelim);
  const String parent = kDelim + ".." + kDelim;
  for (std::size_t pos; (pos = result.find(parent)) != String::npos;) {
    // before is the delimiter that opens the folder name ahead of "..". In "C:\a\b\..\c\", the
    // erase removes "\b\.." and leaves "C:\a\c\".
    const std::size_t before = pos == 0 ? String::npos : result.rfind(PathDelim, pos - 1);
    // A ".." at the start, or with no delimiter before it, has no folder to remove.
    if (before == String::npos) throw ERangeError("Range check error");
    result.erase(before, pos + 3 - before);
  }
  return result;
}

String TFileCL::GetTmpFileName(const String& AExt, const String& APath) {
  const String folder = APath.empty() ? TempPath() : IncludeTrailingPathDelimiter(APath);
  // Each attempt creates a fresh placeholder file and then tries to rename it to the wanted
  // extension.
  for (int attempt = 0; attempt < 100; ++attempt) {
    String placeholder;
    if (!os::CreateTempFile(folder, "uis", placeholder)) throw Exception(SysErrorMessage(LastOSError()));
    const String result = ChangeFileExt(placeholder, AExt);
    // The placeholder itself becomes the result: nothing is left over and
    // the name stays taken.
    if (result == placeholder || os::MoveFileNoReplace(placeholder, result)) return result;
    // Saved before RemoveFile can overwrite the system's last error.
    const int error = LastOSError();
    RemoveFile(placeholder);
    // When the target name already exists, the loop retries with a new placeholder; any other
    // failure raises with the saved error.
    if (!mirvano::FileExists(result) && !DirectoryExists(result)) throw Exception(SysErrorMessage(error));
  }
  // After 100 name collisions, the error raised is whatever the system last reported.
  throw Exception(SysErrorMessage(LastOSError()));
}

String TFileCL::GetFirstFixedDrive() {
  String drive;
  if (!os::FirstFixedDrive(drive)) throw Exception("Fixed Drive not found");
  return drive;
}

// --- files ----------------------------------------------------------------------

bool TFileCL::FileExists(const String& AFileName) {
  if (AFileName.empty()) return false;
  // This is the namespace function, not this method; folders are rejected before the open below,
  // so a folder never counts as a file.
  if (mirvano::FileExists(AFileName)) return true;
  if (DirectoryExists(AFileName)) return false;
  // If a read-only open succeeds, the file counts as existing and the handle is closed at once.
  const THandle handle = FileOpenRead(AFileName);
  if (handle == kInvalidHandle) return false;
  FileClose(handle);
  return true;
}

std::int32_t TFileCL::FileSize(const String& AFileName) {
  const String expanded = ExpandFileName(AFileName);
  const String folder = ExtractFilePath(expanded);
  // The expanded name is split so that a mask in its name part can be matched in its folder; only
  // the first matching entry is measured.
  const std::vector<os::TFolderEntry> entries = os::FindEntries(folder, ExtractFileName(expanded));
  if (entries.empty()) return -1;
  if (entries.front().Folder) return 0;  // the system lists folders with no size
  std::int64_t size = 0;
  if (!os::FileSizeOf(folder + entries.front().Name, size)) return -1;
  // The size is read as 64 bits; a value above INT32_MAX raises instead of wrapping to a negative
  // number.
  if (size > INT32_MAX) throw ERangeError("Range check error");
  return static_cast<std::int32_t>(size);
}

std::int32_t TFileCL::FileAge(const String& AFilename) {
  std::int32_t age = 0;
  return os::FileDosTime(AFilename, age) ? age : -1;
}

bool TFileCL::FileInUse(const String& AFileName) {
  // A missing file is never in use; for an existing one, a failed exclusive open counts as in use.
  if (!FileExists(AFileName)) return false;
  return !os::CanOpenExclusively(AFileName);
}

bool TFileCL::FileCopy(const String& SourceFileName, const String& TargetFileName, bool Overwrite) {
  if (IsItself(SourceFileName, TargetFileName)) return false;
  // The last argument refuses an existing target, hence !Overwrite.
  return os::CopyFileTo(SourceFileName, TargetFileName, !Overwrite);
}

bool TFileCL::CopyFiles(const String& ASource, const String& ADestination, bool Overwrite) {
  const String folder = ExtractFilePath(ASource);
  // For example, ASource "C:\in\*.txt" with ADestination "C:\out\" copies a.txt to "C:\out\a.txt";
  // a destination ending in a file name receives every match under that one name.
  const bool toOneFile = !ExtractFileName(ADestination).empty();
  bool result = true;
  for (const os::TFolderEntry& entry : os::FindEntries(folder, ExtractFileName(ASource))) {
    if (entry.Folder) continue;
    const String source = folder + entry.Name;
    const String target = toOneFile ? ADestination : ADestination + entry.Name;
    // A self-target only marks failure, and the loop goes on with the next file.
    if (IsItself(source, target)) {
      result = false;
      continue;
    }
    if (Overwrite) {
      // Attributes are cleared first, so that a target whose attributes block deletion can still
      // be removed.
      os::ClearFileAttributes(target);
      RemoveFile(target);
    }
    if (!os::CopyFileTo(source, target, !Overwrite)) result = false;
  }
  return result;
}

bool TFileCL::MoveFiles(const String& ASource, const String& ADestination) {
  const String folder = ExtractFilePath(ASource);
  const bool toOneFile = !ExtractFileName(ADestination).empty();
  bool result = true;
  for (const os::TFolderEntry& entry : os::FindEntries(folder, ExtractFileName(ASource))) {
    if (entry.Folder) continue;
    const String source = folder + entry.Name;
    const String target = toOneFile ? ADestination : ADestination + entry.Name;
    // Short-circuit: a self-target is never passed to the move, and any failure only clears result
    // without stopping the loop.
    if (IsItself(source, target) || !os::MoveFileNoReplace(source, target)) result = false;
  }
  return result;
}

bool TFileCL::RenameFiles(const String& From, const String& Dest) {
  const String folder = ExtractFilePath(From);
  // A bare Dest is placed in From's folder: From "C:\d\a.txt" with Dest "b.txt" gives
  // "C:\d\b.txt".
  const String dest = (!folder.empty() && ExtractFilePath(Dest).empty()) ? folder + Dest : Dest;
  // Paths are expanded before the length check, so a relative name is measured as its full path;
  // 260 characters pass Fits(x, 261) and 261 do not.
  const String from = ExpandFileName(From);
  const String to = ExpandFileName(dest);
  // Each path and its two terminators must fit the operation's buffer.
  if (from.empty() || to.empty() || !Fits(from, kShellOperationChars - 1) || !Fits(to, kShellOperationChars - 1))
    return false;
  return os::ShellRename(from, to);
}

bool TFileCL::DeleteFolder(const String& AFolderName, bool AAllowUndo) {
  return os::ShellDelete(AFolderName, AAllowUndo);
}

bool TFileCL::DeleteFileToRecycleBin(const String& AFileName) {
  // The FileExists check keeps this from deleting a folder, which DeleteFolder would accept.
  if (!FileExists(AFileName)) return false;
  return DeleteFolder(AFileName, true);
}

bool TFileCL::DeleteFolderToRecycleBin(const String& AFolderName) { return DeleteFolder(AFolderName, true); }

// --- searching ------------------------------------------------------------------

bool TFileCL::FileSearch(const String& Path, const String& FileName, bool SubFolders, TStrings& AStrings,
                         bool BreakWhenOneFound) {
  bool found = false;
  for (const os::TFolderEntry& entry : os::FindEntries(Path, FileName)) {
    if (entry.Folder) continue;
    AStrings.Add(Path + kDelim + entry.Name);
    found = true;
    if (BreakWhenOneFound) break;
  }
  bool result = found;
  // Sub-folders are skipped only when one hit is wanted and this folder already gave one.
  if (SubFolders && !(BreakWhenOneFound && found)) {
    // A second listing with "*" visits every folder, whatever FileName masks.
    for (const os::TFolderEntry& entry : os::FindEntries(Path, "*")) {
      if (!IsWalkableFolder(entry)) continue;
      const bool inSub = FileSearch(Path + kDelim + entry.Name, FileName, true, AStrings, BreakWhenOneFound);
      result = result || inSub;
      // Stops at the first sub-folder that finds something when only one hit is wanted.
      if (BreakWhenOneFound && result) break;
    }
  }
  return result;
}

bool TFileCL::ScanFolder(const String& root, const String& filemask, TStrings& hitlist, bool ScanSubFolders) {
  const String current = IncludeTrailingPathDelimiter(root);
  for (const os::TFolderEntry& entry : os::FindEntries(current, filemask))
    if (!entry.Folder && FileExists(current + entry.Name)) hitlist.Add(current + entry.Name);
  // Runs once per folder, so a long scan keeps the interface responding.
  ProcessMessages();
  if (ScanSubFolders)
    for (const os::TFolderEntry& entry : os::FindEntries(current, "*"))
      if (IsWalkableFolder(entry)) ScanFolder(current + entry.Name + kDelim, filemask, hitlist, true);
  return false;
}

void TFileCL::ProcessFilesRecursively(const String& APath, const TProcessFileProc& AProcessFileProc) {
  // One listing serves both loops, so all files of a folder are handed over before any of its
  // sub-folders is entered.
  const std::vector<os::TFolderEntry> entries = os::FindEntries(APath, "*");
  for (const os::TFolderEntry& entry : entries)
    if (!entry.Folder) AProcessFileProc(APath + kDelim + entry.Name);
  for (const os::TFolderEntry& entry : entries)
    if (IsWalkableFolder(entry)) ProcessFilesRecursively(APath + kDelim + entry.Name, AProcessFileProc);
}

// --- programs and documents -------------------------------------------------

bool TFileCL::ExecuteAndWait(const String& AFileName, const String& AParameters, std::int32_t nCmdShow, bool Wait) {
  String program;
  String argument;
  if (!AParameters.empty()) {
    program = AFileName;
    argument = AParameters;
  } else {
    // If no program is found, program stays empty, nothing is started and the result is false.
    os::AssociatedProgram(AFileName, kAssociatedProgramChars, program);
    argument = AFileName;
  }
  // Upper-casing lets AdaptedArguments and the checks below compare against upper-case extensions
  // only.
  const String ext = UpperCase(ExtractFileExt(AFileName));
  std::int32_t exitCode = -1;
  if (!program.empty()) {
    os::TStartOptions options;
    options.ShowWindow = nCmdShow;
    options.OwnConsole = true;
    options.Detached = !Wait;  // nobody waits: the system reaps it
    os::TChildProcess child;
    if (os::StartProgram(program, AdaptedArguments(ext, argument), options, child)) {
      if (Wait) {
        std::uint32_t code = 0;
        bool ended = false;
        while (!(ended = child.Wait(kWaitStepMs, code)) && child.Running()) ProcessMessages();
        if (ended) exitCode = static_cast<std::int32_t>(code);
      } else {
        // Without waiting, a successful start alone counts, recorded as exit code 1.
        exitCode = 1;
      }
    }
  }
  if (exitCode == -1) return false;  // nothing ran
  // For these document types, any exit code is accepted once the program was started.
  if (ext == ".EML" || ext == ".MSG" || ext == ".DOCX" || ext == ".RTF") return true;
  // For example, a program that exits with 0 gives false here.
  return exitCode == 1;
}

bool TFileCL::ExecuteWithDOSOutput(const String& CommandLine, String& Output) {
  // Cleared first, so Output is empty when starting raises.
  Output.clear();
  os::TStartOptions options;
  options.ShowWindow = os::kShowHidden;
  options.OwnConsole = false;
  options.CaptureOutput = true;
  os::TChildProcess child;
  if (!os::StartCommandLine(CommandLine, options, child))
    throw Exception("TFileCL.ExecuteWithDOSOutput: Could not execute command line (" + CommandLine + ")!");
  std::string raw;
  char buffer[255];
  long n;
  while ((n = child.ReadOutput(buffer, sizeof buffer)) > 0) raw.append(buffer, static_cast<std::size_t>(n));
  std::uint32_t exitCode = 0;
  // The child is waited for only after its output is drained; its exit code is not used, and the
  // method answers true whenever the start succeeded.
  child.Wait(os::kWaitForever, exitCode);
  // Converted as a whole: a chunk may end inside a multi-byte character.
  Output = os::ProgramOutputToUtf8(raw);
  return true;
}

bool TFileCL::WinExecAndWait32(const String& FileName, std::int32_t Visibility, std::uint32_t& ReturnCode,
                               std::uint32_t /*Timeout*/) {
  // For example, 514 characters plus the terminator fit the 515 buffer and 515 do not; the
  // too-long code is reported through ReturnCode.
  if (!Fits(FileName, kCommandLineChars)) {
    ReturnCode = static_cast<std::uint32_t>(os::TooLongError());
    return false;
  }
  os::TStartOptions options;
  options.ShowWindow = Visibility;
  options.OwnConsole = true;
  os::TChildProcess child;
  if (!os::StartCommandLine(FileName, options, child)) {
    ReturnCode = static_cast<std::uint32_t>(LastOSError());
    return false;
  }
  std::uint32_t exitCode = 0;
  // WaitPumping calls the lambda while waiting, so the application's messages are handled until
  // the child ends.
  if (!child.WaitPumping([] { ProcessMessages(); }, exitCode)) {
    ReturnCode = static_cast<std::uint32_t>(LastOSError());  // its end could not be learnt
    return false;
  }
  ReturnCode = exitCode;
  return true;
}

bool TFileCL::ExecuteDosCommandAndWait(const String& cmdline, bool hidden, std::uint32_t& ExitCode,
                                       std::uint32_t Timeout) {
  // The limit applies to the wrapped command, so cmdline itself must be shorter than 511
  // characters by the wrapper's length.
  const String command = os::InterpreterCommand(cmdline);
  if (!Fits(command, kInterpreterCommandChars)) {
    ExitCode = static_cast<std::uint32_t>(os::TooLongError());
    return false;
  }
  return WinExecAndWait32(command, hidden ? os::kShowHidden : os::kShowNormal, ExitCode, Timeout);
}

bool TFileCL::PrintDocument(const String& ADocFileName, const String& APrinterName) {
  return os::PrintDocumentTo(ADocFileName, APrinterName);
}

bool TFileCL::FolderBrowseFor(const String& ACaption, String& AFolder) {
  return os::BrowseForFolder(ACaption, AFolder);
}

namespace FileCL {

// Both clear the caches, so after a restart of the unit the temporary folder and host program name
// are read afresh.
void StartUp() { ClearCaches(); }
void ShutDown() { ClearCaches(); }

}  // namespace FileCL

}  // namespace mirvano
