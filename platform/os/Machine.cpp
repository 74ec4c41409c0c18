/*
 * Answers questions about the machine, the user and the session. The Windows branch uses system
 * calls, and the Linux branch uses the host name, the password database, environment variables and
 * /proc. On Linux a name query fails when the name plus a terminating null would not fit in
 * bufferChars UTF-16 units. DisplayColorDepth asks a replaceable source first, one set through
 * SetColorDepthSource, and the system otherwise.
 */
#include "platform/os/Machine.h"

#include <cstdlib>
#include <fstream>

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace mirvano::os {

// Counts one unit per lead byte, or two for a lead byte of 0xF0 or more. "aé" followed by a
// four-byte emoji gives 1 + 1 + 2 = 4.
std::size_t Utf16Length(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    n += (c >= 0xF0) ? 2 : 1;          // four-byte sequences are surrogate pairs
  }
  return n;
}

namespace {

#ifndef _WIN32
// The +1 leaves room for the terminating null, so a 5-unit name needs a buffer of 6.
bool FitsBuffer(const std::string& text, std::size_t bufferChars) {
  return Utf16Length(text) + 1 <= bufferChars;
}

int SystemColorDepth() { return 32; }
#else
int SystemColorDepth() {
  HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  // Without a display context the depth answers 0.
  if (dc == nullptr) return 0;
  int bits = GetDeviceCaps(dc, BITSPIXEL);
  DeleteDC(dc);
  return bits;
}
#endif

// A plain global, not atomic, read once per DisplayColorDepth call.
TColorDepthSource gColorDepthSource = nullptr;

}  // namespace

#ifdef _WIN32

bool ComputerName(std::size_t bufferChars, std::string& name) {
  std::wstring buffer(bufferChars, L'\0');
  DWORD size = static_cast<DWORD>(bufferChars);
  // A zero size fails before the system is asked. size passes the buffer's length in and receives
  // the copied length back.
  if (bufferChars == 0 || !GetComputerNameW(buffer.data(), &size)) return false;
  name = NarrowToUtf8(buffer.c_str(), static_cast<int>(size));
  return true;
}

bool UserName(std::size_t bufferChars, std::string& name) {
  std::wstring buffer(bufferChars, L'\0');
  DWORD size = static_cast<DWORD>(bufferChars);
  if (bufferChars == 0 || !GetUserNameW(buffer.data(), &size)) return false;
  name = NarrowToUtf8(buffer.c_str());
  return true;
}

bool CurrentSessionId(std::uint32_t& id) {
  DWORD session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) return false;
  id = session;
  return true;
}

bool RemoteClientName(std::string& name) {
  // Loaded at run time: the library is missing on some editions.
  HMODULE lib = LoadLibraryW(L"wtsapi32.dll");
  if (lib == nullptr) return false;
  using TQuery = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
  using TFree = void(WINAPI*)(PVOID);
  // Either export may be missing. A missing query leaves found false, and the library is released
  // on every path.
  auto query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(GetProcAddress(lib, "WTSQuerySessionInformationW")));
  auto freeMemory = reinterpret_cast<TFree>(reinterpret_cast<void*>(GetProcAddress(lib, "WTSFreeMemory")));
  bool found = false;
  LPWSTR buffer = nullptr;
  DWORD bytes = 0;
  if (query != nullptr) {
    const HANDLE currentServer = nullptr;
    const DWORD currentSession = static_cast<DWORD>(-1);
    const int clientNameClass = 10;
    if (query(currentServer, currentSession, clientNameClass, &buffer, &bytes) && buffer != nullptr) {
      name = NarrowToUtf8(buffer);
      found = true;
    }
  }
  // The buffer is freed whenever the query allocated one, whether or not a name was taken from it.
  if (freeMemory != nullptr && buffer != nullptr) freeMemory(buffer);
  FreeLibrary(lib);
  return found;
}

bool DebuggerAttached() { return IsDebuggerPresent() != FALSE; }

#else

bool ComputerName(std::size_t bufferChars, std::string& name) {
  char host[256] = {};
  // One byte less than the zeroed buffer is offered, so the name always ends in a null, even when
  // it is cut short.
  if (gethostname(host, sizeof host - 1) != 0) return false;
  std::string shortName(host);
  std::size_t dot = shortName.find('.');
  // Keeps only the part before the first dot, so "host.lan" becomes "host".
  if (dot != std::string::npos) shortName.erase(dot);
  if (!FitsBuffer(shortName, bufferChars)) return false;
  name = shortName;
  return true;
}

bool UserName(std::size_t bufferChars, std::string& name) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it sets no limit, and 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return false;
  std::string user(found->pw_name);
  // An empty user name fails, as an unknown user does.
  if (user.empty() || !FitsBuffer(user, bufferChars)) return false;
  name = user;
  return true;
}

bool CurrentSessionId(std::uint32_t& id) {
  // Either variable marks a remote session (2); otherwise the answer is 1. The call never fails.
  const bool remote = std::getenv("CLIENTNAME") != nullptr || std::getenv("SSH_CONNECTION") != nullptr;
  id = remote ? 2 : 1;
  return true;
}

bool RemoteClientName(std::string& name) {
  const char* client = std::getenv("CLIENTNAME");
  if (client == nullptr) return false;
  name = client;
  return true;
}

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // "TracerPid:" is 10 characters long, and atol reads the number after it, skipping spaces; any
    // tracer other than 0 counts. A missing line or a missing /proc file answers false.
    if (line.rfind("TracerPid:", 0) == 0) return std::atol(line.c_str() + 10) != 0;
  }
  return false;
}

#endif

int DisplayColorDepth() {
  TColorDepthSource source = gColorDepthSource;
  // The source is copied once, so a single read decides the answer.
  return source != nullptr ? source() : SystemColorDepth();
}

TColorDepthSource SetColorDepthSource(TColorDepthSource source) {
  // Returns the former source so a caller, such as a test, can restore it.
  TColorDepthSource former = gColorDepthSource;
  gColorDepthSource = source;
  return former;
}

}  // namespace mirvano::os
