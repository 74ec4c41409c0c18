#include "platform/rtl/ResStrings.h"

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

namespace mirvano {
namespace {

const TResString kGreeting = {"Test.Greeting", "Hello"};

TEST(ResStrings, LanguageTableReplacesDefaults) {
  EXPECT_EQ(LoadResString(kGreeting), "Hello");
  SetLanguageTable({{"Test.Greeting", "Hej"}});
  EXPECT_EQ(LoadResString(kGreeting), "Hej");
  EXPECT_EQ(LoadResString("Test.Other", "Other"), "Other");
  SetLanguageTable({});
  EXPECT_EQ(LoadResString(kGreeting), "Hello");
}

TEST(ResStrings, ParsesLanguageFiles) {
  const auto table = ParseLanguageText(
      "\xEF\xBB\xBF# comment\r\n"
      "\r\n"
      "A.One=Ett\r\n"
      " A.Two = Två = två \n"
      "A.Three=rad 1\\rrad 2\\n\\tslut\\\\\n"
      "A.Empty=\n"
      "A.One=Ett igen",
      "sv.lang");
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.at("A.One"), "Ett igen");
  EXPECT_EQ(table.at("A.Two"), " Två = två ");
  EXPECT_EQ(table.at("A.Three"), "rad 1\rrad 2\n\tslut\\");
  EXPECT_EQ(table.at("A.Empty"), "");

  struct Case {
    const char* Text;
    const char* Message;
  } bad[] = {
      {"A=1\nno equals sign\n", "Language file sv.lang, line 2: \"=\" missing"},
      {" =text", "Language file sv.lang, line 1: name missing"},
      {"A=x\\q", "Language file sv.lang, line 1: unknown escape \"\\q\""},
      {"A=x\\", "Language file sv.lang, line 1: \"\\\" at the end of the line"},
      // Text that is not UTF-8: a lead byte without its continuation, a
      // stray continuation byte, an overlong form, a surrogate, a UTF-16
      // byte-order mark.
      {"A=1\nB=G\xC3st\n", "Language file sv.lang, line 2: not UTF-8 text (byte C3)"},
      {"A=1\r\n\r\nB=\x80\n", "Language file sv.lang, line 3: not UTF-8 text (byte 80)"},
      {"A=\xC0\xAF", "Language file sv.lang, line 1: not UTF-8 text (byte C0)"},
      {"A=\xED\xA0\x80", "Language file sv.lang, line 1: not UTF-8 text (byte ED)"},
      {"\xFF\xFE" "A\0=\0", "Language file sv.lang, line 1: not UTF-8 text (byte FF)"},
  };
  for (const Case& c : bad) {
    try {
      ParseLanguageText(c.Text, "sv.lang");
      ADD_FAILURE() << c.Text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(ResStrings, LoadLanguageFileKeepsTheTableOnFailure) {
  const String path = testing::TempDir() + "ResStrings_test.lang";
  {
    std::ofstream out(path, std::ios::binary);
    out << "Test.Greeting=Hallo\n";
  }
  LoadLanguageFile(path);
  EXPECT_EQ(LoadResString(kGreeting), "Hallo");
  {
    std::ofstream out(path, std::ios::binary);
    out << "Test.Greeting=Hej\nbroken\n";
  }
  EXPECT_THROW(LoadLanguageFile(path), Exception);
  EXPECT_EQ(LoadResString(kGreeting), "Hallo");
  {
    std::ofstream out(path, std::ios::binary);
    out << "Test.Greeting=Hej\nTest.Other=\xE4\n";  // Latin-1, not UTF-8
  }
  EXPECT_THROW(LoadLanguageFile(path), Exception);
  EXPECT_EQ(LoadResString(kGreeting), "Hallo");
  std::remove(path.c_str());
  // A missing file and a folder fail naming the file.
  for (const String& name : {path, String(testing::TempDir())}) {
    try {
      LoadLanguageFile(name);
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().rfind("Language file " + name + " cannot be read: ", 0), 0u) << e.Message();
    }
    EXPECT_EQ(LoadResString(kGreeting), "Hallo");
  }
  SetLanguageTable({});
}

}  // namespace
}  // namespace mirvano
