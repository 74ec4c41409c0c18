// Test helpers of the export tests: a private working folder per test, the
// pinned clock and locale, reading files back as bytes, a file-size limit
// that makes writes fail and a folder sync that fails.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/FileSystem.h"
#include "platform/os/Process.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"

namespace mirvano::testing {

// Makes writes beyond `bytes` fail as a full disk does, until it goes out of
// scope.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedSignal_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = SIG_DFL;
};

// Makes SyncFolder fail with the system error `code`, as a device that
// refuses it does, until it goes out of scope.
class TSyncFolderFailure {
 public:
  explicit TSyncFolderFailure(int code) { SetSyncFolderFailure(code); }
  ~TSyncFolderFailure() { SetSyncFolderFailure(0); }
  TSyncFolderFailure(const TSyncFolderFailure&) = delete;
  TSyncFolderFailure& operator=(const TSyncFolderFailure&) = delete;
};

// Runs the test in a fresh folder of its own under the build folder (the
// daily log goes to its "Logs"), with a pinned clock and locale.
class TExportFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(MIRVANO_BINARY_DIR) + "/testrun/" + info->test_suite_name() + "." +
           info->name();
    std::system(("rm -rf '" + dir_ + "'").c_str());
    ASSERT_TRUE(ForceDirectories(dir_));
    savedDir_ = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir_));
    TFormatSettings fs = InvariantFormatSettings();
    fs.LongTimeFormat = "hh:nn:ss";
    pinned_ = std::make_unique<TPinnedFormatSettings>(fs);
    SetNow(EncodeDateTime(2026, 11, 15, 23, 59, 7, 57));
  }
  void TearDown() override {
    SetClock(nullptr);
    pinned_.reset();
    SetCurrentDir(savedDir_);
  }

  void SetNow(TDateTime now) {
    now_ = now;
    SetClock([this] { return now_; });
  }

  std::string Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The daily log of this test program for the pinned day, as lines.
  std::vector<std::string> LogLines() const {
    return Lines(ReadBytes(dir_ + "/Logs/" + FormatDateTime("yyyymmdd", now_) + ".export_tests.Txt"));
  }


 public:
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  // Splits at CR LF; a last line without one is kept.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
      const size_t end = bytes.find("\r\n", pos);
      if (end == std::string::npos) {
        lines.push_back(bytes.substr(pos));
        break;
      }
      lines.push_back(bytes.substr(pos, end - pos));
      pos = end + 2;
    }
    return lines;
  }

 protected:
  std::string dir_;
  std::string savedDir_;
  TDateTime now_ = 0;
  std::unique_ptr<TPinnedFormatSettings> pinned_;
};

}  // namespace mirvano::testing
