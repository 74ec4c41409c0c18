#include "data/DbUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "foundation/SystemTL.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/os/ScopedEnv_testutil.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Process.h"

namespace mirvano {
namespace {

using testing::TScopedEnv;
using testing::TTempFolder;

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

const char* const kFullFile =
    "[Database]\n"
    "ServerName=[SRV01]\n"
    "databasename=Hotel\n"
    "IntDatabaseName=HotelInt\n"
    "UserName=hoteluser\n"
    "PassWord=s3cret\n"
    "[online]\n"
    "ServerName=WEB01\n"
    "DatabaseName=Online\n";

TEST(DbUserSys, ReadsTheKeysOfEachPoolType) {
  TTempFolder folder;
  const std::string file = folder.File("UserId.Sys");
  WriteFile(file, kFullFile);
  struct Case {
    TPoolType Type;
    const char* Host;
    const char* Database;
  } cases[] = {
      {ptNormal, "[SRV01]", "Hotel"},
      {ptInterface, "[SRV01]", "HotelInt"},
      {ptMirvanoOnline, "WEB01", "Online"},
  };
  for (const Case& c : cases) {
    TDbUserCollection list;
    TDbUserSys* user = TDbUserSys::Create(&list, file, c.Type);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(list.Index(), 0);
    EXPECT_EQ(list.CurrentDbUser(), user);
    EXPECT_EQ(user->Params()->Values("HostName"), c.Host) << c.Type;
    EXPECT_EQ(user->Params()->Values("Database"), c.Database) << c.Type;
    EXPECT_EQ(user->Params()->Values("User_Name"), "hoteluser");
    EXPECT_EQ(user->Params()->Values("Password"), "s3cret");
    EXPECT_EQ(user->Sections(), user->IniUserID());
  }
  TDbUserCollection list;
  TDbUserSys* user = TDbUserSys::Create(&list, file, ptNormal);
  EXPECT_EQ(user->ServerName(), "SRV01");
  EXPECT_EQ(user->DatabaseName(), "Hotel");
}

TEST(DbUserSys, DefaultsForUserAndPasswordComeFromTheDeployment) {
  TTempFolder folder;
  const std::string file = folder.File("UserId.Sys");
  WriteFile(file, "[DATABASE]\nServerName=srv\nDatabaseName=db\n");
  {
    TScopedEnv password("MIRVANO_DB_PASSWORD", "from-deployment");
    TDbUserCollection list;
    TDbUserSys* user = TDbUserSys::Create(&list, file, ptNormal);
    EXPECT_EQ(user->Params()->Values("User_Name"), "SYSDBA");
    EXPECT_EQ(user->Params()->Values("Password"), "from-deployment");
  }
  TScopedEnv password("MIRVANO_DB_PASSWORD", nullptr);
  TDbUserCollection list;
  TDbUserSys* user = TDbUserSys::Create(&list, file, ptNormal);
  EXPECT_EQ(user->Params()->Values("Password"), "");
}

TEST(DbUserSys, MissingServerOrDatabaseFailsAndLeavesTheListAsItWas) {
  TTempFolder folder;
  const std::string file = folder.File("UserId.Sys");
  WriteFile(file, kFullFile);
  TDbUserCollection list;
  try {
    TDbUserSys::Create(&list, folder.File("absent.sys"), ptNormal);
    ADD_FAILURE();
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TDbUserSys.Create: Required UserId.Sys information is missing!\r(HostName=; Database=)");
  }
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Index(), -1);
  EXPECT_THROW(list.CurrentDbUser(), EListError);

  for (TPoolType type : {ptCustom, ptNoHistory}) EXPECT_THROW(TDbUserSys::Create(&list, file, type), EMirvanoException);
  // With a current entry, a failed one leaves it current.
  ASSERT_NE(TDbUserSys::Create(&list, file, ptNormal), nullptr);
  EXPECT_THROW(TDbUserSys::Create(&list, file, ptCustom), EMirvanoException);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Index(), 0);
}

TEST(DbUserSys, SearchesItsCandidatesInOrder) {
  TTempFolder home;
  {
    TScopedEnv env("MIRVANO_HOME", home.Path().c_str());
    const std::vector<String> candidates = DbUserFileCandidates();
    const std::string exe = HostProgramFileName();
    const std::string exeFolder = exe.substr(0, exe.find_last_of('/') + 1);
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0], exeFolder + "UserId.Sys");
    EXPECT_EQ(candidates[2], exeFolder + "../UserId.Sys");
    EXPECT_EQ(candidates[3], home.Path() + "/UserId.Sys");

    TDbUserCollection list;
    try {
      TDbUserSys::Create(&list, "", ptNormal);
      ADD_FAILURE();
    } catch (const EMirvanoException&) {
      ADD_FAILURE() << "the file-not-found failure is a plain exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                "TDbUserSys.Create.GetDbUserFilePath: UserID.sys file not found in folder, parent folder or "
                "'MIRVANO_HOME' Env var!");
    }
    WriteFile(home.File("UserId.Sys"), kFullFile);
    TDbUserSys* user = TDbUserSys::Create(&list, "", ptNormal);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->IniUserID()->FileName(), home.Path() + "/UserId.Sys");

    // With a current entry and no file, nothing is added.
    std::remove(home.File("UserId.Sys").c_str());
    EXPECT_EQ(TDbUserSys::Create(&list, "", ptNormal), nullptr);
    EXPECT_EQ(list.Count(), 1);
  }
  TScopedEnv unset("MIRVANO_HOME", nullptr);
  EXPECT_EQ(DbUserFileCandidates()[3], "/UserId.Sys");
}

TEST(DbUserCollection, SyncMatchesEveryGivenNameExactly) {
  TDbUserCollection list;
  auto* first = new TDbUser(&list);
  first->Params()->SetText("HostName=a\r\nDatabase=x\r\nUser_Name=u");
  auto* second = new TDbUser(&list);
  second->Params()->SetText("HostName=b\r\nDatabase=x");
  EXPECT_EQ(list.Index(), 1);

  TStringList empty;
  EXPECT_EQ(list.Sync(empty), 0);

  TStringList onlySecond;
  onlySecond.SetText("Database=x\r\nHostName=b");
  EXPECT_EQ(list.Sync(onlySecond), 1);
  EXPECT_EQ(list.Count(), 2);

  TStringList caseDiffers;
  caseDiffers.SetText("HostName=A");
  EXPECT_EQ(list.Sync(caseDiffers), 2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.CurrentDbUser()->Params()->Text(), caseDiffers.Text());
  EXPECT_EQ(list.CurrentDbUser()->Sections(), nullptr);
}

}  // namespace
}  // namespace mirvano
