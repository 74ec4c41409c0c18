/*
 * Supplies the numbered parameters, read anew on every call. When tests have installed a list with
 * SetCommandLineParams, that list is placed behind the program name; otherwise the process's own
 * parameters are used. gLock guards only gTestParams, and the process list is read outside it. On
 * Windows the process's line goes through SplitCommandLine; on Linux it is taken from
 * /proc/self/cmdline.
 */
#include "platform/os/CommandLine.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/os/Process.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#endif

namespace mirvano {

namespace {

std::mutex gLock;
// When set, tests supply the parameters after the program name; nullopt selects the process's own.
std::optional<std::vector<std::string>> gTestParams;

// The process's parameters, the program's name first.
std::vector<std::string> ProcessParams() {
#ifdef _WIN32
  const wchar_t* line = GetCommandLineW();
  return SplitCommandLine(line != nullptr ? os::NarrowToUtf8(line) : std::string());
#else
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  std::string current;
  for (char c : all) {
    // Each parameter in /proc/self/cmdline ends in a NUL, so an empty parameter still yields an
    // empty entry.
    if (c == '\0') {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Keeps a last parameter that has no closing NUL.
  if (!current.empty()) out.push_back(current);
  return out;
#endif
}

std::vector<std::string> Params() {
  {
    std::lock_guard<std::mutex> guard(gLock);
    if (gTestParams) {
      std::vector<std::string> out{HostProgramFileName()};
      out.insert(out.end(), gTestParams->begin(), gTestParams->end());
      return out;
    }
  }
  return ProcessParams();
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = CommandLine.size();
  while (true) {
    while (i < n && (CommandLine[i] == ' ' || CommandLine[i] == '\t')) ++i;
    if (i >= n) break;
    std::string param;
    bool quoted = false;
    // Quotes toggle and are dropped, and the parameter is pushed even when empty: a "" b"c gives
    // a, an empty parameter, and bc.
    for (; i < n; ++i) {
      const char c = CommandLine[i];
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted && (c == ' ' || c == '\t')) break;
      param += c;
    }
    out.push_back(param);
  }
  return out;
}

int ParamCount() {
  const size_t n = Params().size();
  // The program name is not counted, and an empty list gives 0 rather than -1.
  return n > 0 ? static_cast<int>(n) - 1 : 0;
}

std::string ParamStr(int Index) {
  const std::vector<std::string> params = Params();
  // Parameter 0 still has a value when no list could be read.
  if (Index == 0 && params.empty()) return HostProgramFileName();
  if (Index < 0 || static_cast<size_t>(Index) >= params.size()) return std::string();
  return params[static_cast<size_t>(Index)];
}

void SetCommandLineParams(std::optional<std::vector<std::string>> Params) {
  std::lock_guard<std::mutex> guard(gLock);
  gTestParams = std::move(Params);
}

}  // namespace mirvano
