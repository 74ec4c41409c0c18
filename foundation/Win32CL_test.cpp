/*
 * Exercises TWin32CL on Linux: terminal names from CLIENTNAME and SSH_CONNECTION, the write probe,
 * environment expansion and storage, the temp folder, the module and host names, the facilities
 * without a Linux counterpart, image loading and the OS-error exception. Variables are set or
 * unset through TScopedEnv objects scoped to one case or block, and file work happens in a
 * TTempFolder.
 */
#include "foundation/Win32CL.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "foundation/SystemTL.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/os/Environment.h"
#include "platform/os/ScopedEnv_testutil.h"
#include "platform/rtl/Classes.h"

namespace mirvano {
namespace {

namespace fs = std::filesystem;

using testing::TScopedEnv;
using testing::TTempFolder;

// The console answer of GetTerminal: the short host name in upper case when
// it fits the 15 characters of a computer name, otherwise "DEFAULT".
std::string ConsoleTerminal() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string name(host);
  // Only the part before the first dot is kept; with no dot, find gives npos and substr keeps the
  // whole name.
  name = name.substr(0, name.find('.'));
  if (name.size() > 15) return "DEFAULT";
  return AnsiUpperCase(name);
}

TEST(Win32CL, GetTerminalFollowsLoginSessionAndComputerName) {
  struct TCase {
    const char* Login;
    std::optional<std::string> ClientName;
    std::optional<std::string> SshConnection;
    std::string Expected;
  };
  const std::string console = ConsoleTerminal();
  // A given login wins over any client name. SSH_CONNECTION without CLIENTNAME still gives the
  // console name, so the ssh variable alone names no terminal.
  const TCase cases[] = {
      {"front desk 2", std::nullopt, std::nullopt, "front desk 2"},  // given: unchanged, still lower case
      {"pc9", std::string("remote1"), std::nullopt, "pc9"},
      {"", std::nullopt, std::nullopt, console},                     // console session
      {"", std::string("  reception-3 "), std::nullopt, "RECEPTION-3"},  // remote: trimmed, upper case
      {"", std::string("LocalHost"), std::nullopt, console},         // loop-back client counts as none
      {"", std::string("   "), std::nullopt, console},               // empty name counts as none
      {"", std::nullopt, std::string("10.0.0.5 5000 10.0.0.1 22"), console},  // ssh without a client name
      {"", std::string("bärnsten"), std::string("10.0.0.5 5000 10.0.0.1 22"), "BÄRNSTEN"},
  };
  for (const TCase& c : cases) {
    // A std::nullopt case value leaves the variable unset while GetTerminal runs.
    TScopedEnv client("CLIENTNAME", c.ClientName);
    TScopedEnv ssh("SSH_CONNECTION", c.SshConnection);
    EXPECT_EQ(TWin32CL::GetTerminal(c.Login), c.Expected)
        << "login '" << c.Login << "' client '" << c.ClientName.value_or("<unset>") << "'";
  }
}

TEST(Win32CL, HasWriteAccessProbesTheFolderAndLeavesNothing) {
  TTempFolder temp;
  EXPECT_TRUE(TWin32CL::HasWriteAccess(temp.Path() + "/export.txt"));
  EXPECT_TRUE(TWin32CL::HasWriteAccess(temp.Path() + "/"));
  // After two successful probes the folder must still be empty, so each probe file has been
  // removed.
  EXPECT_TRUE(fs::is_empty(temp.Path())) << "the probe file must be deleted";
  // A folder that does not exist and one under /proc, where no file can be created, both answer
  // false.
  EXPECT_FALSE(TWin32CL::HasWriteAccess(temp.Path() + "/missing/export.txt"));
  EXPECT_FALSE(TWin32CL::HasWriteAccess("/proc/self/export.txt"));
  // A file name without a folder is probed in the current folder.
  const fs::path before = fs::current_path();
  fs::current_path(temp.Path());
  EXPECT_TRUE(TWin32CL::HasWriteAccess("export.txt"));
  fs::current_path(before);
  if (geteuid() != 0) {  // the superuser may write into any folder
    // Removing the owner's write bit makes file creation in the folder fail for a user other than
    // root.
    fs::permissions(temp.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(TWin32CL::HasWriteAccess(temp.Path() + "/export.txt"));
  }
}

TEST(Win32CL, ExpandEnvironmentVarsKeepsUnknownReferencesAndLongResults) {
  TScopedEnv a("MIRVANO_TEST_A", std::string("alpha"));
  TScopedEnv missing("MIRVANO_TEST_MISSING", std::nullopt);
  // 250 characters: the expansion fits the 255-character limit on its own but not with six more
  // appended.
  TScopedEnv big("MIRVANO_TEST_BIG", std::string(250, 'x'));
  struct TCase {
    const char* Text;
    std::string Expected;
  } cases[] = {
      {"%MIRVANO_TEST_A%\\logs", "alpha\\logs"},
      {"a%MIRVANO_TEST_A%b%MIRVANO_TEST_A%", "aalphabalpha"},
      {"%MIRVANO_TEST_MISSING%\\x", "%MIRVANO_TEST_MISSING%\\x"},
      {"100% sure", "100% sure"},
      {"", ""},
      {"%MIRVANO_TEST_BIG%", std::string(250, 'x')},                // 250 characters fit
      {"%MIRVANO_TEST_BIG%123456", "%MIRVANO_TEST_BIG%123456"},     // 256 do not: unchanged
  };
  for (const TCase& c : cases) EXPECT_EQ(TWin32CL::ExpandEnvironmentVars(c.Text), c.Expected) << c.Text;
}

TEST(Win32CL, TempPathHasTrailingDelimiter) {
  {
    TScopedEnv tmp("TMPDIR", std::string("/var/tmp/mirvano"));
    EXPECT_EQ(TWin32CL::TempPath(), "/var/tmp/mirvano/");
  }
  {
    TScopedEnv tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(TWin32CL::TempPath(), "/tmp/");
  }
  {
    // A 301-character path overflows the 261-character buffer, so TempPath answers an empty
    // string.
    TScopedEnv tmp("TMPDIR", "/" + std::string(300, 'd'));  // does not fit the buffer
    EXPECT_EQ(TWin32CL::TempPath(), "");
  }
}

TEST(Win32CL, SetEnvironmentVariableWritesStoreAndProcess) {
  TTempFolder temp;
  const std::string userFile = temp.Path() + "/user/environment.d/60-mirvano.conf";
  const std::string machineFile = temp.Path() + "/environment";
  // Points the store at two files inside the temp folder, so the test writes no other environment
  // files.
  os::SetEnvironmentStore(os::SystemEnvironmentStore(userFile, machineFile));
  TScopedEnv guard("MIRVANO_TEST_SET", std::nullopt);

  EXPECT_TRUE(TWin32CL::SetEnvironmentVariable("MIRVANO_TEST_SET", "one", true));
  EXPECT_TRUE(TWin32CL::SetEnvironmentVariable("MIRVANO_TEST_SET", "two", true));
  EXPECT_TRUE(TWin32CL::SetEnvironmentVariable("OTHER", "x", true));
  EXPECT_TRUE(TWin32CL::SetEnvironmentVariable("MIRVANO_TEST_SET", "three", false));
  EXPECT_STREQ(std::getenv("MIRVANO_TEST_SET"), "three");

  auto read = [](const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A second write of the same name replaces its line instead of appending, and other names follow
  // in the order of their first write; the machine file holds only the machine-wide value.
  EXPECT_EQ(read(userFile), "MIRVANO_TEST_SET=two\nOTHER=x\n");
  EXPECT_EQ(read(machineFile), "MIRVANO_TEST_SET=three\n");

  // A store that cannot be opened: false, and the process keeps its value.
  os::SetEnvironmentStore(os::SystemEnvironmentStore("/proc/self/no/such", "/proc/self/no/such"));
  EXPECT_FALSE(TWin32CL::SetEnvironmentVariable("MIRVANO_TEST_SET", "four", true));
  EXPECT_STREQ(std::getenv("MIRVANO_TEST_SET"), "three");
  os::SetEnvironmentStore(nullptr);
}

TEST(Win32CL, ModuleNameIsTheFrameworkLibrary) {
  const std::string name = TWin32CL::GetModuleName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.front(), '/');
  EXPECT_EQ(fs::path(name).filename().string(), "libmirvano.so");
  EXPECT_TRUE(fs::exists(name));
}

TEST(Win32CL, NamesOfUserAndComputer) {
  EXPECT_FALSE(TWin32CL::GetUser().empty());
  const std::string computer = TWin32CL::GetCompName();
  EXPECT_FALSE(computer.empty());
  EXPECT_EQ(computer.find('.'), std::string::npos);
}

TEST(Win32CL, MissingFacilitiesAnswerTheirEmptyResults) {
  const TVersionNumber version = TWin32CL::GetFileVersion(TWin32CL::GetModuleName());
  // The library carries no version resource here, so every part is zero and both texts are empty.
  EXPECT_EQ(version.V1 + version.V2 + version.V3 + version.V4, 0);
  EXPECT_EQ(version.Comments, "");
  EXPECT_EQ(version.SubVersionRevision, "");
  EXPECT_EQ(TWin32CL::HandleFromExeFileName("nightaudit"), 0u);
  EXPECT_EQ(TWin32CL::ProcessEntryFromHandle(1234).ProcessID, 0u);
  EXPECT_TRUE(TWin32CL::ForceForegroundWindow(1234));
  EXPECT_FALSE(TWin32CL::IsDebuggerAttached());
}

class TRecordingImageList : public IImageList {
 public:
  void BeginUpdate() override { ++Begins; }
  void EndUpdate() override { ++Ends; }
  // Add answers the count before raising it, as the index of the appended image.
  int Add(os::TBitmapHandle) override { return Added++; }
  int Begins = 0, Ends = 0, Added = 0;
};

TEST(Win32CL, LoadImagesFromRessourceRaisesForMissingBitmaps) {
  TRecordingImageList images;
  TStringList names;
  TWin32CL::LoadImagesFromRessource(images, names);  // nothing to load
  names.Add("BOOKING_PLAN");
  names.Add("FOLIO");
  try {
    TWin32CL::LoadImagesFromRessource(images, names);
    ADD_FAILURE() << "no exception";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource BOOKING_PLAN not found");
  }
  // BOOKING_PLAN comes first and is already missing, so nothing is added and FOLIO is never tried.
  EXPECT_EQ(images.Added, 0);
  // Equal counts show that no BeginUpdate is left without its EndUpdate.
  EXPECT_EQ(images.Begins, images.Ends);
}

TEST(Win32CL, RaiseLastOSErrorReportsPendingError) {
  // LastOSError reads errno here; with zero, nothing is raised.
  errno = 0;
  EXPECT_NO_THROW(TWin32CL::RaiseLastOSError("TFoo", "Bar", "Loading", "Open", "x.dll"));
  errno = EACCES;
  try {
    TWin32CL::RaiseLastOSError("TFoo", "Bar", "Loading", "Open", "x.dll");
    ADD_FAILURE() << "no exception";
  } catch (const EMirvanoException& e) {
    // When a method and a library are given, they follow a carriage return.
    EXPECT_EQ(e.Message(), "TFoo.Bar: Loading: Permission denied\rmethod Open in x.dll library.");
  }
  errno = ENOENT;
  try {
    TWin32CL::RaiseLastOSError("TFoo", "Bar", "Loading", "", "");
    ADD_FAILURE() << "no exception";
  } catch (const EMirvanoException& e) {
    EXPECT_EQ(e.Message(), "TFoo.Bar: Loading: No such file or directory");
  }
}

}  // namespace
}  // namespace mirvano
