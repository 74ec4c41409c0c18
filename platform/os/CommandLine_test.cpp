/*
 * Checks the splitting rule on sample lines, and checks that ParamCount and ParamStr switch
 * between the process's parameters and a test list.
 */
#include "platform/os/CommandLine.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

TEST(CommandLine, SplitsAtBlanksOutsideQuotesAndDropsTheQuotes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine("  prog.exe\t/User:U1  /Password:\"a b\" \"/Terminal:ws 7\" "),
            (V{"prog.exe", "/User:U1", "/Password:a b", "/Terminal:ws 7"}));
  EXPECT_EQ(SplitCommandLine("a \"\" b\"c"), (V{"a", "", "bc"}));
  EXPECT_EQ(SplitCommandLine(""), V{});
}

TEST(CommandLine, TheProcessParametersOrTheTestsOwn) {
  SetCommandLineParams(std::nullopt);
  // Parameter 0 is expected to name the test executable.
  EXPECT_NE(ParamStr(0).find("platform_tests"), std::string::npos) << ParamStr(0);
  SetCommandLineParams(std::vector<std::string>{"/User:U1", "-Hotel:3"});
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(2), "-Hotel:3");
  EXPECT_EQ(ParamStr(3), "");
  // Restores the process's parameters so that later tests see them.
  SetCommandLineParams(std::nullopt);
}

}  // namespace
}  // namespace mirvano
