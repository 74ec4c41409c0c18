#include "foundation/FileCL.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/os/ScopedEnv_testutil.h"
#include "platform/os/ShellDocuments.h"
#include "platform/rtl/FilePaths.h"
#include "platform/vcl/MessagePump.h"

namespace mirvano {
namespace {

namespace fs = std::filesystem;

using testing::TScopedEnv;
using testing::TTempFolder;

void WriteText(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

std::string ReadText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fake program: writes each argument on a line of `argsFile`, then exits
// with `exitCode`.
void WriteFakeProgram(const std::string& path, const std::string& argsFile, int exitCode) {
  WriteText(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argsFile + "'\nexit " +
                      std::to_string(exitCode) + "\n");
  chmod(path.c_str(), 0755);
}

std::set<std::string> Names(const TStrings& list) {
  std::set<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.insert(list[i]);
  return names;
}

TEST(FileCL, SHSpecialFolderGivesTheLinuxMeaningOrNothing) {
  TScopedEnv home("HOME", "/home/guest");
  TScopedEnv config("XDG_CONFIG_HOME", "/cfg");
  TScopedEnv data("XDG_DATA_HOME", nullptr);
  struct TCase {
    std::int32_t Id;
    const char* Path;
  } cases[] = {
      {38, "/opt"},                      // program files
      {42, "/opt"},                      // program files (x86)
      {40, "/home/guest"},               // profile
      {5, "/home/guest/Documents"},      // documents
      {26, "/cfg"},                      // application data: XDG_CONFIG_HOME
      {28, "/home/guest/.local/share"},  // local application data: default
      {2, "/home/guest/.local/share/applications"},
      {38 | 0x8000, "/opt"},  // the create flag changes nothing
      {36, ""},               // the Windows folder has no counterpart
      {6, ""},                // favourites
      {-1, ""},
      {9999, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(TFileCL::SHSpecialFolder(c.Id), c.Path) << "CSIDL " << c.Id;
}

TEST(FileCL, SHSpecialFolderRefusesAPathLongerThanItsBuffer) {
  TScopedEnv home("HOME", "/" + std::string(299, 'h'));
  EXPECT_EQ(TFileCL::SHSpecialFolder(40), "/" + std::string(299, 'h'));  // 300 characters fit
  TScopedEnv longer("HOME", "/" + std::string(300, 'h'));
  EXPECT_EQ(TFileCL::SHSpecialFolder(40), "");
  EXPECT_EQ(TFileCL::SHSpecialFolder(5), "");
}

TEST(FileCL, HostProgramPathsAndTheTemporaryFolderCache) {
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(TFileCL::ModuleFileName(0), exe);
  EXPECT_EQ(TFileCL::ModuleFilePath(0), fs::path(exe).parent_path().string() + "/");
  EXPECT_EQ(TFileCL::AppPath(), fs::path(exe).parent_path().string());
  void* self = dlopen(nullptr, RTLD_NOW);
  EXPECT_EQ(TFileCL::ModuleFileName(reinterpret_cast<TModuleHandle>(self)), exe);
  dlclose(self);
  EXPECT_EQ(TFileCL::GetFirstFixedDrive(), "/");

  TTempFolder first, second;
  FileCL::ShutDown();
  FileCL::StartUp();
  TScopedEnv tmp("TMPDIR", first.Path());
  EXPECT_EQ(TFileCL::TempPath(), first.Path() + "/");
  TScopedEnv moved("TMPDIR", second.Path());
  EXPECT_EQ(TFileCL::TempPath(), first.Path() + "/");  // asked once
  FileCL::ShutDown();
  FileCL::StartUp();
  EXPECT_EQ(TFileCL::TempPath(), second.Path() + "/");
  FileCL::ShutDown();
}

TEST(FileCL, ExtractFilePathStripDots) {
  struct TCase {
    const char* Path;
    const char* Stripped;
  } cases[] = {
      {"/a/./b/../c/x.txt", "/a/c/"},
      {"/a/b/../../c/x", "/c/"},
      {"/a/././b/x", "/a/b/"},
      {"x.txt", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(TFileCL::ExtractFilePathStripDots(c.Path), c.Stripped) << c.Path;
  EXPECT_THROW(TFileCL::ExtractFilePathStripDots("/../x"), ERangeError);
}

TEST(FileCL, BuildFullPathCreatesTheFolderOrFallsBack) {
  TTempFolder temp;
  const std::string root = temp.Path() + "/";
  WriteText(root + "file", "x");
  // A relative path from the program's folder into the temp folder: its first
  // folder ".." has two characters and is no drive.
  const std::string relative = fs::relative(temp.Path(), TFileCL::AppPath()).string() + "/rel";
  ASSERT_EQ(relative.substr(0, 3), "../");
  struct TCase {
    std::string Default;
    std::string Setup;
    bool Once;
    std::string Result;
  } cases[] = {
      {"", root + "abs", false, root + "abs/"},
      {"", relative, false, TFileCL::ModuleFilePath(0) + relative + "/"},
      {root + "def", root + "file/sub", false, root + "def/"},  // cannot be created: the default
      {root + "def", root + "file/sub", true, ""},
      {root + "def2", "", false, root + "def2/"},
      {"", "", false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Setup);
    const String result = TFileCL::BuildFullPath(c.Default, c.Setup, c.Once);
    EXPECT_EQ(result, c.Result);
    if (!result.empty()) {
      EXPECT_TRUE(fs::is_directory(result));
    }
  }
  // A text literal picks the sub-folder form.
  EXPECT_EQ(TFileCL::BuildFullPath("", root + "abs", "Sub"), root + "abs/Sub/");
  EXPECT_TRUE(fs::is_directory(root + "abs/Sub"));
  EXPECT_EQ(TFileCL::BuildFullPath("", root + "abs", String()), root + "abs/");
}

TEST(FileCL, GetTmpFileNameLeavesOnlyTheReservedName) {
  TTempFolder temp;
  const String first = TFileCL::GetTmpFileName(".csv", temp.Path());
  const String second = TFileCL::GetTmpFileName(".csv", temp.Path() + "/");
  EXPECT_NE(first, second);
  for (const String& name : {first, second}) {
    EXPECT_EQ(ExtractFilePath(name), temp.Path() + "/");
    EXPECT_EQ(ExtractFileName(name).substr(0, 3), "uis");
    EXPECT_EQ(ExtractFileExt(name), ".csv");
    EXPECT_TRUE(fs::is_regular_file(name));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);  // no placeholder
  EXPECT_THROW(TFileCL::GetTmpFileName(".csv", temp.Path() + "/missing"), Exception);
}

TEST(FileCL, FileQueries) {
  TTempFolder temp;
  const std::string file = temp.File("data.txt");
  WriteText(file, "12345");
  EXPECT_TRUE(TFileCL::FileExists(file));
  EXPECT_FALSE(TFileCL::FileExists(temp.Path()));
  EXPECT_FALSE(TFileCL::FileExists(""));
  EXPECT_FALSE(TFileCL::FileExists(temp.File("none")));

  EXPECT_EQ(TFileCL::FileSize(file), 5);
  EXPECT_EQ(TFileCL::FileSize(temp.File("*.txt")), 5);
  EXPECT_EQ(TFileCL::FileSize(temp.File("none")), -1);

  EXPECT_EQ(TFileCL::FileAge(temp.File("none")), -1);
  struct stat st;
  stat(file.c_str(), &st);
  std::tm t = {};
  localtime_r(&st.st_mtime, &t);
  const std::uint32_t age = static_cast<std::uint32_t>(TFileCL::FileAge(file));
  EXPECT_EQ(age >> 25, static_cast<std::uint32_t>(t.tm_year + 1900 - 1980));
  EXPECT_EQ((age >> 16) & 0x1F, static_cast<std::uint32_t>(t.tm_mday));
  EXPECT_EQ((age & 0x1F) * 2, static_cast<std::uint32_t>(t.tm_sec / 2 * 2));

  EXPECT_FALSE(TFileCL::FileInUse(temp.File("none")));
  EXPECT_FALSE(TFileCL::FileInUse(file));
  const int holder = open(file.c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_TRUE(TFileCL::FileInUse(file));
  close(holder);
}

TEST(FileCL, CopyAndMoveRefuseTheSourceAsTargetAndNeverReplaceOnMove) {
  TTempFolder temp;
  const std::string src = temp.Path() + "/src/";
  const std::string out = temp.Path() + "/out/";
  fs::create_directories(src + "folder.txt");  // a folder matching the mask is skipped
  fs::create_directories(out);
  WriteText(src + "a.txt", "A");
  WriteText(src + "b.txt", "B");
  WriteText(src + "c.dat", "C");

  // Onto itself: refused, the source kept (with Overwrite it was deleted first).
  EXPECT_FALSE(TFileCL::FileCopy(src + "a.txt", src + "a.txt", true));
  EXPECT_FALSE(TFileCL::FileCopy(src + "a.txt", src + "../src/a.txt", true));
  EXPECT_FALSE(TFileCL::CopyFiles(src + "*.txt", src, true));
  EXPECT_FALSE(TFileCL::MoveFiles(src + "a.txt", src + "a.txt"));
  EXPECT_EQ(ReadText(src + "a.txt"), "A");
  EXPECT_EQ(ReadText(src + "b.txt"), "B");

  EXPECT_TRUE(TFileCL::CopyFiles(src + "*.txt", out, false));
  EXPECT_EQ(ReadText(out + "a.txt"), "A");
  EXPECT_EQ(ReadText(out + "b.txt"), "B");
  EXPECT_FALSE(fs::exists(out + "c.dat"));
  EXPECT_FALSE(fs::exists(out + "folder.txt"));
  EXPECT_FALSE(TFileCL::FileCopy(src + "c.dat", out + "a.txt", false));  // existing target
  EXPECT_EQ(ReadText(out + "a.txt"), "A");
  fs::permissions(out + "a.txt", fs::perms::owner_read);  // read-only: cleared on overwrite
  EXPECT_TRUE(TFileCL::CopyFiles(src + "c.dat", out + "a.txt", true));
  EXPECT_EQ(ReadText(out + "a.txt"), "C");
  EXPECT_TRUE(TFileCL::CopyFiles(src + "*.none", out, true));  // nothing matched

  // Moves never replace.
  EXPECT_FALSE(TFileCL::MoveFiles(src + "b.txt", out + "a.txt"));
  EXPECT_EQ(ReadText(src + "b.txt"), "B");
  EXPECT_EQ(ReadText(out + "a.txt"), "C");
  fs::remove(out + "b.txt");
  EXPECT_TRUE(TFileCL::MoveFiles(src + "b.txt", out));
  EXPECT_FALSE(fs::exists(src + "b.txt"));
  EXPECT_EQ(ReadText(out + "b.txt"), "B");

  // Rename: a bare name stays in the folder; an existing name is not replaced.
  EXPECT_TRUE(TFileCL::RenameFiles(out + "b.txt", "d.txt"));
  EXPECT_EQ(ReadText(out + "d.txt"), "B");
  EXPECT_FALSE(TFileCL::RenameFiles(out + "d.txt", "a.txt"));
  EXPECT_EQ(ReadText(out + "a.txt"), "C");
  EXPECT_FALSE(TFileCL::RenameFiles(out + "d.txt", std::string(262, 'n')));  // over the buffer
  EXPECT_TRUE(fs::exists(out + "d.txt"));
}

TEST(FileCL, DeleteForGoodOrToTheTrash) {
  TTempFolder temp;
  TScopedEnv data("XDG_DATA_HOME", temp.Path() + "/data");
  const std::string work = temp.Path() + "/work/";
  fs::create_directories(work + "gone/inner");
  WriteText(work + "gone/inner/x", "x");
  EXPECT_TRUE(TFileCL::DeleteFolder(work + "gone", false));
  EXPECT_FALSE(fs::exists(work + "gone"));
  EXPECT_FALSE(TFileCL::DeleteFolder(work + "gone", false));
  EXPECT_FALSE(TFileCL::DeleteFolder("", false));

  const std::string trash = temp.Path() + "/data/Trash/";
  WriteText(work + "r\xC3\xA4kning 1.txt", "first");
  EXPECT_TRUE(TFileCL::DeleteFileToRecycleBin(work + "r\xC3\xA4kning 1.txt"));
  WriteText(work + "r\xC3\xA4kning 1.txt", "second");
  EXPECT_TRUE(TFileCL::DeleteFileToRecycleBin(work + "r\xC3\xA4kning 1.txt"));
  EXPECT_FALSE(fs::exists(work + "r\xC3\xA4kning 1.txt"));
  EXPECT_EQ(ReadText(trash + "files/r\xC3\xA4kning 1.txt"), "first");
  EXPECT_EQ(ReadText(trash + "files/r\xC3\xA4kning 1.txt.2"), "second");
  const std::string info = ReadText(trash + "info/r\xC3\xA4kning 1.txt.trashinfo");
  EXPECT_NE(info.find("[Trash Info]\nPath=" + work + "r%C3%A4kning%201.txt\nDeletionDate="), std::string::npos)
      << info;
  EXPECT_FALSE(TFileCL::DeleteFileToRecycleBin(work + "none.txt"));

  fs::create_directories(work + "folder/sub");
  EXPECT_FALSE(TFileCL::DeleteFileToRecycleBin(work + "folder"));  // not a file
  EXPECT_TRUE(TFileCL::DeleteFolderToRecycleBin(work + "folder"));
  EXPECT_TRUE(fs::is_directory(trash + "files/folder/sub"));
}

TEST(FileCL, RecursiveWalksKeepOutOfFolderLinks) {
  TTempFolder temp;
  const std::string root = temp.Path();
  fs::create_directories(root + "/sub/deeper");
  WriteText(root + "/top.txt", "");
  WriteText(root + "/other.dat", "");
  WriteText(root + "/sub/in.txt", "");
  WriteText(root + "/sub/deeper/deep.TXT", "");
  fs::create_directory_symlink(root, root + "/sub/loop");  // a link back up: a loop

  const std::set<std::string> texts = {root + "/top.txt", root + "/sub/in.txt", root + "/sub/deeper/deep.TXT"};
  TStringList found;
  EXPECT_TRUE(TFileCL::FileSearch(root, "*.txt", true, found, false));
  EXPECT_EQ(Names(found), texts);
  TStringList one;
  EXPECT_TRUE(TFileCL::FileSearch(root + "/sub", "*.txt", true, one, true));
  EXPECT_EQ(one.Count(), 1);
  TStringList none;
  EXPECT_FALSE(TFileCL::FileSearch(root, "*.none", true, none, false));

  TStringList hits;
  int pumped = 0;
  QueueThreadMessage([&] { ++pumped; });
  EXPECT_FALSE(TFileCL::ScanFolder(root, "*.txt", hits, true));
  EXPECT_EQ(Names(hits), texts);
  EXPECT_EQ(pumped, 1);

  std::multiset<std::string> visited;
  TFileCL::ProcessFilesRecursively(root, [&](const String& file) { visited.insert(file); });
  EXPECT_EQ(visited.size(), 4u);  // every file once
  EXPECT_EQ(visited.count(root + "/other.dat"), 1u);
}

// Programs are fake scripts in the temp folder; PATH holds only that folder
// and the system's, so that no desktop program, printer or dialog is reached.
class FileCLPrograms : public ::testing::Test {
 protected:
  FileCLPrograms() : FBin(FTemp.Path() + "/bin dir"), FPath("PATH", FBin + ":/usr/bin:/bin") {
    fs::create_directories(FBin);
  }
  std::string Args() const { return ReadText(FTemp.File("args")); }
  TTempFolder FTemp;
  std::string FBin;
  TScopedEnv FPath;
};

TEST_F(FileCLPrograms, ExecuteAndWaitStartsTheProgramApartFromItsArgument) {
  const std::string program = FBin + "/my prog";  // blanks in the program's path
  WriteFakeProgram(program, FTemp.File("args"), 1);
  EXPECT_TRUE(TFileCL::ExecuteAndWait(program, "a \"b c\" 'd'; rm -rf x", 1, true));
  EXPECT_EQ(Args(), "a \"b c\" 'd'; rm -rf x\n");  // one argument, as given

  WriteFakeProgram(program, FTemp.File("args"), 0);
  EXPECT_FALSE(TFileCL::ExecuteAndWait(program, "x", 1, true));  // only exit code 1 counts
  EXPECT_FALSE(TFileCL::ExecuteAndWait(FBin + "/missing", "x", 1, true));
}

TEST_F(FileCLPrograms, ExecuteAndWaitOpensDocumentsThroughTheirProgram) {
  const std::string doc = FTemp.File("note.DOCX");
  // No opener on PATH: nothing runs, so even a ".DOCX" answers false.
  TScopedEnv bare("PATH", FBin);
  EXPECT_FALSE(TFileCL::ExecuteAndWait(doc, "", 1, true));

  WriteFakeProgram(FBin + "/xdg-open", FTemp.File("args"), 0);
  struct TCase {
    const char* Name;
    bool Result;
    const char* Args;  // {} stands for the document's path
  } cases[] = {
      {"note.DOCX", true, "{}\n"},  // true whatever the exit code
      {"mail.msg", true, "/f\n{}\n"},
      {"mail.eml", true, "/eml:{}\n"},
      {"sheet.xls", false, "{}\n"},
      {"plain.txt", false, "{}\n"},  // exit code 0
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string document = FTemp.File(c.Name);
    EXPECT_EQ(TFileCL::ExecuteAndWait(document, "", 1, true), c.Result);
    std::string expected = c.Args;
    expected.replace(expected.find("{}"), 2, document);
    EXPECT_EQ(Args(), expected);
  }
}

TEST_F(FileCLPrograms, ExecuteAndWaitWithoutWaitLeavesNoChildBehind) {
  WriteFakeProgram(FBin + "/quick", FTemp.File("args"), 0);
  EXPECT_TRUE(TFileCL::ExecuteAndWait(FBin + "/quick", "ran", 1, false));
  EXPECT_FALSE(TFileCL::ExecuteAndWait(FBin + "/missing", "x", 1, false));
  for (int i = 0; i < 400 && Args() != "ran\n"; ++i) usleep(5000);
  EXPECT_EQ(Args(), "ran\n");
  // The program is not this process's child: nothing is left to reap here.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(FileCLPrograms, AHostThatIgnoresChildEndsDoesNotHangTheWait) {
  // With SIGCHLD ignored the system reaps children itself: no exit code.
  struct sigaction ignore = {}, former = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGCHLD, &ignore, &former);
  WriteFakeProgram(FBin + "/prog", FTemp.File("args"), 1);
  const bool executed = TFileCL::ExecuteAndWait(FBin + "/prog", "x", 1, true);
  std::uint32_t code = 0;
  const bool ran = TFileCL::WinExecAndWait32("exit 1", 1, code, 0);
  sigaction(SIGCHLD, &former, nullptr);
  EXPECT_FALSE(executed);
  EXPECT_FALSE(ran);
  EXPECT_EQ(code, static_cast<std::uint32_t>(ECHILD));
}

TEST_F(FileCLPrograms, ExecuteWithDOSOutputConvertsTheWholeOutputOnce) {
  String output;
  // 300 two-byte characters: reads of 255 bytes end inside characters.
  EXPECT_TRUE(TFileCL::ExecuteWithDOSOutput(
      "i=0; while [ $i -lt 300 ]; do printf '\\303\\251'; i=$((i+1)); done; echo; echo err >&2", output));
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(output, expected + "\nerr\n");
  EXPECT_TRUE(TFileCL::ExecuteWithDOSOutput("printf 'pris \\344r'", output));  // not UTF-8: the ANSI code page
  EXPECT_EQ(output, "pris \xC3\xA4r");
}

TEST_F(FileCLPrograms, WinExecAndWait32RunsTheCommandLineAndPumps) {
  std::uint32_t code = 0;
  int pumped = 0;
  QueueThreadMessage([&] { ++pumped; });
  EXPECT_TRUE(TFileCL::WinExecAndWait32("sleep 0.1; exit 3", 1, code, 0));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(pumped, 1);

  // 515 characters do not fit: refused, not cut into another command.
  const std::string marker = FTemp.File("ran");
  std::string tooLong = "touch '" + marker + "' #";
  tooLong += std::string(515 - tooLong.size(), 'x');
  EXPECT_FALSE(TFileCL::WinExecAndWait32(tooLong, 1, code, 0));
  EXPECT_EQ(code, static_cast<std::uint32_t>(E2BIG));
  EXPECT_FALSE(TFileCL::ExecuteDosCommandAndWait(tooLong.substr(0, 512), true, code, 0));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(TFileCL::ExecuteDosCommandAndWait(tooLong.substr(0, 511), true, code, 0));
  EXPECT_TRUE(fs::exists(marker));

  EXPECT_TRUE(TFileCL::ExecuteDosCommandAndWait("exit 4", true, code, 0));
  EXPECT_EQ(code, 4u);
}

TEST_F(FileCLPrograms, PrintDocumentUsesTheNamedOrDefaultPrinter) {
  WriteText(FBin + "/lpstat", "#!/bin/sh\nprintf 'office\\nlab\\n'\n");
  chmod((FBin + "/lpstat").c_str(), 0755);
  const std::string doc = FTemp.File("-invoice.pdf");
  WriteFakeProgram(FBin + "/lp", FTemp.File("args"), 0);
  EXPECT_TRUE(TFileCL::PrintDocument(doc, "lab"));
  EXPECT_EQ(Args(), "-d\nlab\n--\n" + doc + "\n");
  EXPECT_TRUE(TFileCL::PrintDocument(doc, "la"));  // no such printer: the default
  EXPECT_EQ(Args(), "--\n" + doc + "\n");
  WriteFakeProgram(FBin + "/lp", FTemp.File("args"), 1);
  EXPECT_FALSE(TFileCL::PrintDocument(doc, "lab"));  // the request was refused
}

TEST(FileCL, FolderBrowseForAsksThePicker) {
  String folder = "/start";
  EXPECT_FALSE(TFileCL::FolderBrowseFor("Pick", folder));  // no screen: nothing picked
  EXPECT_EQ(folder, "/start");
  std::string caption, start;
  os::SetFolderPicker([&](const std::string& c, std::string& f) {
    caption = c;
    start = f;
    f = "/picked";
    return true;
  });
  EXPECT_TRUE(TFileCL::FolderBrowseFor("Pick", folder));
  os::SetFolderPicker(nullptr);
  EXPECT_EQ(caption, "Pick");
  EXPECT_EQ(start, "/start");
  EXPECT_EQ(folder, "/picked");
}

}  // namespace
}  // namespace mirvano
