/*
 * Checks that TIniFile follows the Windows profile rules on every platform: names match regardless
 * of case, the first occurrence of a key wins, missing files and keys fall back to defaults, and
 * value text is read as the Windows routines read it.
 */
#include "platform/registry/IniFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dbx/DbxTestFolder_testutil.h"

namespace mirvano {
namespace {

TEST(IniFile, WindowsRules) {
  testing::TTempFolder folder;
  const std::string file = folder.File("a.ini");
  // The second ServerName differs only in case, so it is a duplicate that must be ignored. The
  // byte 0xE5 alone is not valid UTF-8, so the PassWord value is taken as ANSI text. [Empty] is a
  // section with no keys.
  std::ofstream(file, std::ios::binary) << "[Database]\r\nServerName=first\r\nservername=second\r\n"
                                           "PassWord=p\xe5ss\r\n[Empty]\r\n";
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("DATABASE", "SERVERNAME", "x"), "first");  // the first occurrence counts
  // The expected value is the UTF-8 form that the ANSI conversion gives for that byte.
  EXPECT_EQ(ini.ReadString("Database", "PassWord", ""), "p\xc3\xa5ss");   // ANSI text read as such
  EXPECT_EQ(ini.ReadString("Database", "Missing", "dflt"), "dflt");
  EXPECT_TRUE(ini.ValueExists("database", "password"));
  // A section that is not in the file gives false, not an error.
  EXPECT_FALSE(ini.ValueExists("Online", "ServerName"));

  // A file that does not exist reads as empty but keeps the name it was given.
  TIniFile missing(folder.File("none.ini"));
  EXPECT_EQ(missing.ReadString("Database", "ServerName", ""), "");
  EXPECT_EQ(missing.FileName(), folder.File("none.ini"));
}

// Lines that other INI dialects read differently from the Windows profile
// routines: indented keys, semicolons and quotes inside values.
TEST(IniFile, ValuesReadAsWindowsReadsThem) {
  testing::TTempFolder folder;
  const std::string file = folder.File("b.ini");
  // Covers indented keys, blanks around "=", a semicolon after a blank inside a value, a comment
  // line, matched and unmatched quotes, and quotes inside a value.
  std::ofstream(file, std::ios::binary) << "[Database]\r\n"
                                           "ServerName=srv\r\n"
                                           "  DatabaseName = Hotel\r\n"
                                           "\tUserName=sa\r\n"
                                           "PassWord=a ;b;c\r\n"
                                           "; a comment line\r\n"
                                           "Quoted=\"two words\"\r\n"
                                           "Single='x'\r\n"
                                           "Half=\"open\r\n"
                                           "Inner=a\"b\"c\r\n";
  TIniFile ini(file);
  const struct {
    const char* Key;
    const char* Expected;
  } cases[] = {
      {"ServerName", "srv"}, {"DatabaseName", "Hotel"},    {"UserName", "sa"}, {"PassWord", "a ;b;c"},
      {"Quoted", "two words"}, {"Single", "x"}, {"Half", "\"open"}, {"Inner", "a\"b\"c"},
  };
  // The indented keys are found, blanks around "=" are trimmed, the semicolons stay in the value,
  // and a matching pair of enclosing quotes is dropped while a lone quote or inner quotes are
  // kept.
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString("Database", c.Key, "?"), c.Expected) << c.Key;
  // A line starting with ";" is a comment, never a key.
  EXPECT_FALSE(ini.ValueExists("Database", "; a comment line"));
}

}  // namespace
}  // namespace mirvano
