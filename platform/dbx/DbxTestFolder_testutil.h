// A temporary folder for test files, removed with its content.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace mirvano::testing {

class TTempFolder {
 public:
  TTempFolder() {
    std::random_device rd;
    FPath = std::filesystem::temp_directory_path() / ("mirvano-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(FPath);
  }
  ~TTempFolder() {
    // A test may have taken the write right away from the folder.
    std::error_code ec;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(FPath, ec);
  }
  std::string Path() const { return FPath.string(); }
  std::string File(const std::string& name) const { return (FPath / name).string(); }

 private:
  std::filesystem::path FPath;
};

}  // namespace mirvano::testing
