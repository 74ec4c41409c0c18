#include "platform/rtl/FilePaths.h"

#include <vector>

#include "platform/os/Process.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#endif

namespace mirvano {

namespace {

#ifdef _WIN32
constexpr const char* kDelimiters = "\\/:";
#else
constexpr const char* kDelimiters = "/";
#endif

// Position just after the last delimiter (0 when none).
std::size_t NameStart(const std::string& fileName) {
  const std::size_t pos = fileName.find_last_of(kDelimiters);
  return pos == std::string::npos ? 0 : pos + 1;
}

// Position of the extension's "." inside the name part; npos when none.
std::size_t ExtStart(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot < NameStart(fileName)) return std::string::npos;
  return dot;
}

}  // namespace

std::string ExtractFilePath(const std::string& fileName) { return fileName.substr(0, NameStart(fileName)); }

std::string ExtractFileName(const std::string& fileName) { return fileName.substr(NameStart(fileName)); }

std::string ExtractFileExt(const std::string& fileName) {
  const std::size_t dot = ExtStart(fileName);
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  const std::size_t dot = ExtStart(fileName);
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + extension;
}

#ifdef _WIN32

std::string ExpandFileName(const std::string& fileName) {
  if (fileName.empty()) return std::string();
  const std::wstring wide = os::WidenUtf8(fileName);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::string();
  std::vector<wchar_t> buffer(needed + 1);
  const DWORD got = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (got == 0 || got >= buffer.size()) return std::string();
  return os::NarrowToUtf8(buffer.data(), static_cast<int>(got));
}

#else

std::string ExpandFileName(const std::string& fileName) {
  if (fileName.empty()) return std::string();
  const std::string full = fileName[0] == '/' ? fileName : GetCurrentDir() + "/" + fileName;
  std::vector<std::string> steps;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string step = full.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& step : steps) result += "/" + step;
  if (result.empty()) return "/";
  if (fileName.back() == '/') result += "/";
  return result;
}

#endif

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path.substr(0, path.size() - 1);
  return path;
}

}  // namespace mirvano
