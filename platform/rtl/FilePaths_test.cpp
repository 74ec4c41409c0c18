#include "platform/rtl/FilePaths.h"

#include <gtest/gtest.h>

#include "platform/os/Process.h"

namespace mirvano {
namespace {

TEST(FilePaths, PartsOfAPath) {
  struct TCase {
    const char* Name;
    const char* Path;
    const char* File;
    const char* Ext;
    const char* Changed;  // ChangeFileExt(Name, ".new")
  } cases[] = {
      {"/a/b/x.txt", "/a/b/", "x.txt", ".txt", "/a/b/x.new"},
      {"/a/b.d/x", "/a/b.d/", "x", "", "/a/b.d/x.new"},  // a dot in a folder is no extension
      {"/a/x.tar.gz", "/a/", "x.tar.gz", ".gz", "/a/x.tar.new"},
      {"x", "", "x", "", "x.new"},
      {"/a/", "/a/", "", "", "/a/.new"},
      {"", "", "", "", ".new"},
      {"/m\xC3\xA5nad/\xC3\xA5r.txt", "/m\xC3\xA5nad/", "\xC3\xA5r.txt", ".txt", "/m\xC3\xA5nad/\xC3\xA5r.new"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path);
    EXPECT_EQ(ExtractFileName(c.Name), c.File);
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext);
    EXPECT_EQ(ChangeFileExt(c.Name, ".new"), c.Changed);
  }
  EXPECT_EQ(ChangeFileExt("/a/x.txt", ""), "/a/x");
}

TEST(FilePaths, ExpandFileNameResolvesStepsWithoutTheFileSystem) {
  const std::string cwd = GetCurrentDir();
  struct TCase {
    std::string Name;
    std::string Expanded;
  } cases[] = {
      {"/a/./b/../c", "/a/c"},
      {"/a//b/", "/a/b/"},
      {"/..", "/"},
      {"/a/b/../..", "/"},
      {"x/y.txt", cwd + "/x/y.txt"},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(ExpandFileName(c.Name), c.Expanded) << c.Name;
}

TEST(FilePaths, TrailingDelimiters) {
  struct TCase {
    const char* Path;
    const char* Included;
    const char* Excluded;
  } cases[] = {
      {"/a", "/a/", "/a"},
      {"/a/", "/a/", "/a"},
      {"", "/", ""},
      {"/", "/", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IncludeTrailingPathDelimiter(c.Path), c.Included) << c.Path;
    EXPECT_EQ(ExcludeTrailingPathDelimiter(c.Path), c.Excluded) << c.Path;
  }
}

}  // namespace
}  // namespace mirvano
