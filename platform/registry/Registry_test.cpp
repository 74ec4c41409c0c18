/*
 * Runs the registry test once per store: the Memory case installs an in-memory store and the File
 * case installs one backed by a file in a temporary folder. TearDown clears the store again so
 * that no later test sees it. The test writes a key through one TRegistry, then reads it back
 * through a second, read-only one.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include "platform/dbx/DbxTestFolder_testutil.h"

namespace mirvano {
namespace {

class RegistryTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam())
      SetRegistryStore(std::make_shared<TFileRegistryStore>(Folder.File("reg")));
    else
      SetRegistryStore(std::make_shared<TMemoryRegistryStore>());
  }
  void TearDown() override { SetRegistryStore(nullptr); }
  testing::TTempFolder Folder;
};

TEST_P(RegistryTest, KeysAndValuesIgnoreCaseAndSurviveReopening) {
  {
    TRegistry reg;
    reg.RootKey = TRegRoot::CurrentUser;
    // Without the create flag, a key that does not exist yet is not opened.
    EXPECT_FALSE(reg.OpenKey("Software\\Mirvano", false));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Mirvano\\", true));
    reg.WriteString("LastUser", "Åke\nline=2");
    reg.WriteInteger("LastHotel", -3);
    reg.CloseKey();
  }
  TRegistry reg(regKeyRead);
  reg.RootKey = TRegRoot::CurrentUser;
  EXPECT_TRUE(reg.KeyExists("SOFTWARE"));
  ASSERT_TRUE(reg.OpenKey("software\\mirvano", false));
  EXPECT_EQ(reg.ReadString("lastuser"), "Åke\nline=2");
  EXPECT_EQ(reg.ReadInteger("LASTHOTEL"), -3);
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);  // opened for reading
  reg.RootKey = TRegRoot::LocalMachine;
  EXPECT_FALSE(reg.KeyExists("Software\\Mirvano"));
}

INSTANTIATE_TEST_SUITE_P(Stores, RegistryTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

}  // namespace
}  // namespace mirvano
