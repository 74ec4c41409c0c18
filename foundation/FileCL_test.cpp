#include "foundation/FileCL.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/ScopedEnv_testutil.h"

namespace mirvano {
namespace {

using testing::TScopedEnv;

TEST(FileCL, SHSpecialFolderGivesTheLinuxMeaningOrNothing) {
  TScopedEnv home("HOME", "/home/guest");
  TScopedEnv config("XDG_CONFIG_HOME", "/cfg");
  TScopedEnv data("XDG_DATA_HOME", nullptr);
  struct TCase {
    std::int32_t Id;
    const char* Path;
  } cases[] = {
      {38, "/opt"},                               // program files
      {42, "/opt"},                               // program files (x86)
      {40, "/home/guest"},                        // profile
      {5, "/home/guest/Documents"},               // documents
      {26, "/cfg"},                               // application data: XDG_CONFIG_HOME
      {28, "/home/guest/.local/share"},           // local application data: default
      {2, "/home/guest/.local/share/applications"},
      {38 | 0x8000, "/opt"},                      // the create flag changes nothing
      {36, ""},                                   // the Windows folder has no counterpart
      {6, ""},                                    // favourites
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

}  // namespace
}  // namespace mirvano
