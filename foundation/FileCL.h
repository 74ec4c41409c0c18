// File, folder and process tools: shell folders, paths of the host program and
// the temporary folder, path normalisation, searching, copying, moving,
// renaming and deleting, starting programs and printing documents.
//
// All operations are class-level. The calls go through the stand-ins of
// platform/os, which give each one its Linux meaning (FileOperations.h,
// ChildProcess.h, ShellDocuments.h, ShellFolders.h). Texts that do not fit the
// fixed buffers named below are refused, never cut: a cut path names another
// file and a cut command line is another command.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/BaseCL.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace mirvano {

// Called once per file by ProcessFilesRecursively.
using TProcessFileProc = std::function<void(const String& AFile)>;
// A module handle (0: the host program).
using TModuleHandle = std::uintptr_t;

class TFileCL : public TBaseCL {
 public:
  TFileCL() = delete;

  // --- paths and names ---

  // The path of the shell folder CSIDL (not created when missing; the Linux
  // meanings are listed in platform/os/ShellFolders.h); empty when the folder
  // has no path or the path needs more than 300 characters.
  static String SHSpecialFolder(std::int32_t CSIDL);
  // The system's temporary folder with its trailing delimiter, asked once and
  // kept until the unit shuts down.
  static String TempPath();
  // The host program's folder, without a trailing delimiter.
  static String AppPath();
  // The file name of the module; 0 gives the host program's, asked once and
  // kept until the unit shuts down. Empty when it cannot be read or needs more
  // than 1023 characters.
  static String ModuleFileName(TModuleHandle AModuleHandle);
  // The folder part of ModuleFileName, with its trailing delimiter.
  static String ModuleFilePath(TModuleHandle AModuleHandle);
  // The folder that ASetupPath names, with a trailing delimiter, created with
  // its parents when missing:
  // - an absolute path (Windows: letter, colon, delimiter; Linux: "/...") as
  //   it is;
  // - on Windows, a network path from its "\\" on;
  // - otherwise relative to the host program's folder (a leading delimiter
  //   dropped); an empty ASetupPath stands for ADefaultPath (itself taken
  //   with Once false) or gives "" when that is empty too.
  // A folder that cannot be created gives BuildFullPath("", ADefaultPath,
  // true) when Once is false and ADefaultPath is not empty, else "".
  static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, bool Once);
  // The form above with Once false; when that gives a folder and
  // APathExtension is not empty, its sub-folder APathExtension (created when
  // missing) with a trailing delimiter, when it exists afterwards.
  static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const String& APathExtension);
  // A text literal names a sub-folder: it must not turn into the Boolean.
  static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const char* APathExtension) {
    return BuildFullPath(ADefaultPath, ASetupPath, String(APathExtension));
  }
  // The folder part of AFilePath with "." steps removed and ".." steps
  // resolved ("C:\a\.\b\..\c\x.txt" gives "C:\a\c\"). A ".." with no folder
  // before it raises ERangeError.
  static String ExtractFilePathStripDots(const String& AFilePath);
  // A new unique name in APath (the temporary folder when empty) with the
  // prefix "uis" and the extension AExt. The file is created empty under that
  // name, so that the name stays reserved. Failure raises Exception with the
  // system's message.
  static String GetTmpFileName(const String& AExt, const String& APath);
  // The first fixed drive as "x:\" (lower-case letter; on Linux "/"); none
  // raises Exception "Fixed Drive not found".
  static String GetFirstFixedDrive();

  // --- files ---

  // Whether the file exists (also when only opening it read-only shows it);
  // false for "" and for folders.
  static bool FileExists(const String& AFileName);
  // Size of the first entry matching the expanded name (a mask may stand in
  // the name); -1 when none. Beyond 2^31 - 1 bytes: ERangeError.
  static std::int32_t FileSize(const String& AFileName);
  // The last-write time as a packed DOS date-time; -1 when the file does not
  // exist or cannot be opened.
  static std::int32_t FileAge(const String& AFilename);
  // False when the file does not exist; otherwise whether it cannot be opened
  // for reading and writing without sharing.
  static bool FileInUse(const String& AFileName);
  // Copies one file; with Overwrite false an existing target makes it fail.
  // A target that is the source itself is refused.
  static bool FileCopy(const String& SourceFileName, const String& TargetFileName, bool Overwrite);
  // Copies every file (not folder) matching ASource (folder and mask) to
  // ADestination: that name itself when it ends with a file name, else
  // ADestination + the file's name. With Overwrite an existing target is
  // cleared and deleted first. A target that is its source is refused. True
  // when every copy worked (also when nothing matched).
  static bool CopyFiles(const String& ASource, const String& ADestination, bool Overwrite);
  // As CopyFiles, moving instead of copying; an existing target is never
  // replaced.
  static bool MoveFiles(const String& ASource, const String& ADestination);
  // The shell's rename of From to Dest (Dest without a folder stays in From's
  // folder). An existing Dest is not replaced; a full path over 261
  // characters is refused.
  static bool RenameFiles(const String& From, const String& Dest);
  // Deletes the file or folder (with its content) without asking: into the
  // recycle bin (Linux: the user's Trash) when AAllowUndo, else for good.
  static bool DeleteFolder(const String& AFolderName, bool AAllowUndo);
  // False when FileExists is false; otherwise DeleteFolder(AFileName, true).
  static bool DeleteFileToRecycleBin(const String& AFileName);
  static bool DeleteFolderToRecycleBin(const String& AFolderName);

  // --- searching (folder links are never descended into) ---

  // Adds Path + delimiter + name to AStrings for every file matching FileName
  // in Path (hidden and system files too); with BreakWhenOneFound only the
  // first. With SubFolders the sub-folders are searched the same way, until
  // one finds something when BreakWhenOneFound. True when anything was found.
  static bool FileSearch(const String& Path, const String& FileName, bool SubFolders, TStrings& AStrings,
                         bool BreakWhenOneFound);
  // Adds folder + name to hitlist for every file matching filemask in root
  // (and its sub-folders with ScanSubFolders), letting the application handle
  // its pending messages after each folder. Answers false in every case.
  static bool ScanFolder(const String& root, const String& filemask, TStrings& hitlist, bool ScanSubFolders);
  // Calls AProcessFileProc with APath + delimiter + name for every file of
  // APath in the order the system lists them, then descends into each
  // sub-folder in the order found.
  static void ProcessFilesRecursively(const String& APath, const TProcessFileProc& AProcessFileProc);

  // --- programs and documents ---

  // Starts the program AFileName with the argument AParameters, or, when
  // AParameters is empty, the program associated with the document AFileName
  // (Linux: xdg-open) with the document as argument. The document's extension
  // adapts the argument: ".EML" "/eml:" + argument, ".MSG" "/f" and the
  // argument, ".XLS" the argument quoted on Windows. With Wait the program is
  // waited for, the application's messages handled every 500 ms; without
  // Wait it is left to run (and reaped by the system). The exit code is -1
  // when nothing could be started, 1 without Wait. True when something was
  // started and the extension is ".EML", ".MSG", ".DOCX" or ".RTF", otherwise
  // when the exit code is 1.
  static bool ExecuteAndWait(const String& AFileName, const String& AParameters, std::int32_t nCmdShow, bool Wait);
  // Runs the command line with its window hidden and answers what it wrote to
  // its standard output and error, converted from the system's code page.
  // A command line that cannot be started raises Exception
  // "TFileCL.ExecuteWithDOSOutput: Could not execute command line (...)!".
  static bool ExecuteWithDOSOutput(const String& CommandLine, String& Output);
  // Runs the command line (at most 514 characters) in a new process and waits
  // for it, handling the thread's messages meanwhile; a quit message is left
  // to the host. True with its exit code in ReturnCode; false with the
  // system's error code when it cannot be started. Timeout is not used.
  static bool WinExecAndWait32(const String& FileName, std::int32_t Visibility, std::uint32_t& ReturnCode,
                               std::uint32_t Timeout);
  // Runs cmdline through the command interpreter (Windows: COMSPEC + " /C ";
  // Linux: /bin/sh) with WinExecAndWait32, hidden when hidden is true. The
  // composed command holds at most 511 characters.
  static bool ExecuteDosCommandAndWait(const String& cmdline, bool hidden, std::uint32_t& ExitCode,
                                       std::uint32_t Timeout);
  // Prints the document on the printer APrinterName (the default printer when
  // none has that name). True only when the print request was accepted.
  static bool PrintDocument(const String& ADocFileName, const String& APrinterName);
  // The folder-browse dialog titled ACaption with AFolder selected at start;
  // true with AFolder set when a folder with a file-system path was picked.
  static bool FolderBrowseFor(const String& ACaption, String& AFolder);
};

namespace FileCL {
// Start-up and shut-down clear the cached temporary folder and host program
// file name.
void StartUp();
void ShutDown();
}  // namespace FileCL

}  // namespace mirvano
