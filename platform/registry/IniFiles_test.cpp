#include "platform/registry/IniFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dbx/DbxTestFolder_testutil.h"

namespace mirvano {
namespace {

TEST(IniFile, WindowsRules) {
  testing::TTempFolder folder;
  const std::string file = folder.File("a.ini");
  std::ofstream(file, std::ios::binary) << "[Database]\r\nServerName=first\r\nservername=second\r\n"
                                           "PassWord=p\xe5ss\r\n[Empty]\r\n";
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("DATABASE", "SERVERNAME", "x"), "first");  // the first occurrence counts
  EXPECT_EQ(ini.ReadString("Database", "PassWord", ""), "p\xc3\xa5ss");   // ANSI text read as such
  EXPECT_EQ(ini.ReadString("Database", "Missing", "dflt"), "dflt");
  EXPECT_TRUE(ini.ValueExists("database", "password"));
  EXPECT_FALSE(ini.ValueExists("Online", "ServerName"));

  TIniFile missing(folder.File("none.ini"));
  EXPECT_EQ(missing.ReadString("Database", "ServerName", ""), "");
  EXPECT_EQ(missing.FileName(), folder.File("none.ini"));
}

}  // namespace
}  // namespace mirvano
