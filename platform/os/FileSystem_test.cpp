/*
 * Checks the file layer against the real file system under the build folder. It covers mask
 * matching, folder creation and search, renames that replace, raw handle reads and writes, and
 * SyncFolder's answers with and without the failure seam. The tests use POSIX error codes and the
 * shell's rm, so they run as written on Linux.
 */
#include "platform/os/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/os/Process.h"

namespace mirvano {
namespace {

// Each "?" must take exactly one character. One digit too few or too many fails, while the
// two-byte letters Ö and Ä each fill one "?".
TEST(FileSystem, MasksMatchOneCharacterPerQuestionMark) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"20141103 Bookkeeping.TXT", "201411?? Bookkeeping.TXT", true},
      {"20141103 Bookkeeping.txt", "201411?? Bookkeeping.TXT", true},
      {"2014113 Bookkeeping.TXT", "201411?? Bookkeeping.TXT", false},
      {"201411033 Bookkeeping.TXT", "201411?? Bookkeeping.TXT", false},
      {"201411ÖÄ Bookkeeping.TXT", "201411?? Bookkeeping.TXT", true},
      {"201411.TXT", "201411?? Bookkeeping.TXT", false},
      {"anything", "*", true},
      {"", "*", true},
      {"a.b.c", "*.c", true},
      {"a.b.c", "*.b", false},
      {"Ö", "ö", false},  // only ASCII letters ignore case
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

TEST(FileSystem, FoldersFilesAndSearch) {
  const std::string root = std::string(MIRVANO_BINARY_DIR) + "/testrun/FileSystem";
  // Removes any folder left by an earlier run, so the first check sees no folder.
  std::system(("rm -rf '" + root + "'").c_str());
  EXPECT_FALSE(DirectoryExists(root));
  ASSERT_TRUE(ForceDirectories(root + "/a/b/c"));
  EXPECT_TRUE(DirectoryExists(root + "/a/b/c"));
  // A folder that already exists answers true.
  EXPECT_TRUE(ForceDirectories(root + "/a/b/c"));
  for (const char* name : {"x1.TXT", ".x2.TXT", "y.TXT"}) std::ofstream(root + "/a/" + name) << "x";
  // Only ".x2.TXT" fits. "x1.TXT" fails at the second mask character, which needs an "x" where the
  // name has "1", and "y.TXT" is too short. Names that begin with a dot are listed like any other.
  std::vector<std::string> found = FindFiles(root + "/a", "?x?.TXT");
  EXPECT_EQ(found, std::vector<std::string>{".x2.TXT"});
  found = FindFiles(root + "/a", "*");
  // The list is sorted first because FindFiles keeps the folder's own order. The subfolder "b" is
  // listed along with the files.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{".x2.TXT", "b", "x1.TXT", "y.TXT"}));
  EXPECT_TRUE(FindFiles(root + "/missing", "*").empty());
  EXPECT_TRUE(FileExists(root + "/a/y.TXT"));
  EXPECT_FALSE(FileExists(root + "/a/b"));
  EXPECT_TRUE(RenameFile(root + "/a/y.TXT", root + "/a/z.TXT"));
  // A rename replaces a file of the new name.
  std::ofstream(root + "/a/x1.TXT") << "new";
  EXPECT_TRUE(RenameFile(root + "/a/x1.TXT", root + "/a/z.TXT"));
  EXPECT_FALSE(FileExists(root + "/a/x1.TXT"));
  std::ifstream replaced(root + "/a/z.TXT");
  std::string content;
  std::getline(replaced, content);
  EXPECT_EQ(content, "new");
  EXPECT_TRUE(RemoveFile(root + "/a/z.TXT"));
  // The second remove fails, which leaves a code for LastOSError to read.
  EXPECT_FALSE(RemoveFile(root + "/a/z.TXT"));
  EXPECT_FALSE(SysErrorMessage(LastOSError()).empty());
  std::ofstream(root + "/file") << "x";
  // The parent is a file, so no folder can be made under it.
  EXPECT_FALSE(ForceDirectories(root + "/file/sub"));
}

TEST(FileSystem, RawFilesWriteReadAndAppend) {
  const std::string root = std::string(MIRVANO_BINARY_DIR) + "/testrun/FileSystemRaw";
  ForceDirectories(root);
  const std::string name = root + "/raw.bin";
  THandle h = FileCreate(name);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_TRUE(FileWriteAll(h, "abc", 3));
  EXPECT_TRUE(FileClose(h));
  h = FileOpenAppend(name);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_TRUE(FileWriteAll(h, "de", 2));
  FileClose(h);
  h = FileOpenRead(name);
  char buffer[16];
  // The read sees the two appended bytes after the three written first, and the next read at the
  // end answers 0.
  EXPECT_EQ(FileRead(h, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "abcde");
  EXPECT_EQ(FileRead(h, buffer, sizeof buffer), 0);
  FileClose(h);
  EXPECT_EQ(FileOpenRead(root), kInvalidHandle);  // a folder is not a file
  EXPECT_EQ(FileOpenAppend(root + "/missing"), kInvalidHandle);
}

TEST(FileSystem, SyncFolderAnswersWhatTheSystemDoes) {
  const std::string root = std::string(MIRVANO_BINARY_DIR) + "/testrun/FileSystemSync";
  ASSERT_TRUE(ForceDirectories(root));
  std::ofstream(root + "/file") << "x";
  struct Case {
    const char* what;
    std::string dir;
    int failure;  // the seam's code
    bool synced;
    int error;  // LastOSError() when not synced
  } cases[] = {
      {"existing folder", root, 0, true, 0},
      {"missing folder", root + "/missing", 0, false, ENOENT},
      {"a file", root + "/file", 0, false, ENOTDIR},
      {"device refuses", root, EIO, false, EIO},
      {"device takes it again", root, 0, true, 0},
  };
  for (const Case& c : cases) {
    SetSyncFolderFailure(c.failure);
    const bool synced = SyncFolder(c.dir);
    const int error = synced ? 0 : LastOSError();
    // The seam is cleared after each case, so a forced failure cannot reach the next one. The last
    // case shows the system answering again.
    SetSyncFolderFailure(0);
    EXPECT_EQ(synced, c.synced) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(Process, ProgramFileAndCurrentFolder) {
  // The running test program's file name must contain platform_tests.
  EXPECT_NE(HostProgramFileName().find("platform_tests"), std::string::npos);
  const std::string saved = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(MIRVANO_BINARY_DIR));
  EXPECT_EQ(GetCurrentDir(), MIRVANO_BINARY_DIR);
  EXPECT_FALSE(SetCurrentDir(std::string(MIRVANO_BINARY_DIR) + "/no/such/folder"));
  // Puts back the current folder, so later tests see the one they started in.
  SetCurrentDir(saved);
}

}  // namespace
}  // namespace mirvano
