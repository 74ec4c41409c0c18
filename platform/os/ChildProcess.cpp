#include "platform/os/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "platform/os/WinText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/AnsiCodePage.h"
#endif

namespace mirvano::os {

#ifdef _WIN32

namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

bool CreateWithCommandLine(const std::string& commandLine, const TStartOptions& options, std::intptr_t& process, std::intptr_t& thread, std::intptr_t& output) {
  std::wstring buffer = WidenUtf8(commandLine);
  buffer.push_back(L'\0');
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(options.ShowWindow);
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (options.CaptureOutput) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    si.dwFlags |= STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  DWORD flags = NORMAL_PRIORITY_CLASS;
  if (options.OwnConsole) flags |= CREATE_NEW_CONSOLE;
  PROCESS_INFORMATION pi = {};
  const BOOL created = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, options.CaptureOutput ? TRUE : FALSE,
                                      flags, nullptr, nullptr, &si, &pi);
  const DWORD error = GetLastError();
  if (writeEnd != nullptr) CloseHandle(writeEnd);
  if (!created) {
    if (readEnd != nullptr) CloseHandle(readEnd);
    SetLastError(error);
    return false;
  }
  if (options.Detached) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (readEnd != nullptr) CloseHandle(readEnd);
    return true;
  }
  process = reinterpret_cast<std::intptr_t>(pi.hProcess);
  thread = reinterpret_cast<std::intptr_t>(pi.hThread);
  if (readEnd != nullptr) output = reinterpret_cast<std::intptr_t>(readEnd);
  return true;
}

}  // namespace

TChildProcess::~TChildProcess() {
  CloseOutput();
  if (FThread != 0) CloseHandle(AsHandle(FThread));
  if (FProcess != 0) CloseHandle(AsHandle(FProcess));
}

void TChildProcess::CloseOutput() {
  if (FOutput != -1) CloseHandle(AsHandle(FOutput));
  FOutput = -1;
}

long TChildProcess::ReadOutput(void* data, std::size_t size) {
  if (FOutput == -1) return -1;
  DWORD read = 0;
  if (!ReadFile(AsHandle(FOutput), data, static_cast<DWORD>(size), &read, nullptr))
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  return static_cast<long>(read);
}

bool TChildProcess::Wait(unsigned ms, std::uint32_t& exitCode) {
  if (FProcess == 0) return false;
  const DWORD r = WaitForSingleObject(AsHandle(FProcess), ms == kWaitForever ? INFINITE : ms);
  if (r == WAIT_TIMEOUT) return false;
  DWORD code = 0;
  const bool ended = r == WAIT_OBJECT_0 && GetExitCodeProcess(AsHandle(FProcess), &code);
  if (ended) exitCode = code;
  CloseHandle(AsHandle(FThread));
  CloseHandle(AsHandle(FProcess));
  FThread = FProcess = 0;
  return ended;
}

bool TChildProcess::WaitPumping(const std::function<void()>& pump, std::uint32_t& exitCode) {
  if (FProcess == 0) return false;
  bool pumping = true;
  auto pumpAll = [&]() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit is the host's: put it back and stop pumping.
        PostQuitMessage(static_cast<int>(msg.wParam));
        pumping = false;
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (pump) pump();
  };
  pumpAll();
  HANDLE process = AsHandle(FProcess);
  for (;;) {
    const DWORD r = pumping ? MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_ALLINPUT)
                            : WaitForSingleObject(process, INFINITE);
    if (r == WAIT_OBJECT_0) break;
    if (r == WAIT_FAILED) return false;
    if (pumping) pumpAll();
  }
  return Wait(0, exitCode);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const TStartOptions& options, TChildProcess& child) {
  std::string commandLine = "\"" + program + "\"";
  for (const std::string& argument : arguments) commandLine += " " + argument;
  return CreateWithCommandLine(commandLine, options, child.FProcess, child.FThread, child.FOutput);
}

bool StartCommandLine(const std::string& commandLine, const TStartOptions& options, TChildProcess& child) {
  return CreateWithCommandLine(commandLine, options, child.FProcess, child.FThread, child.FOutput);
}

std::string FindProgram(const std::string& name) {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD n = SearchPathW(nullptr, WidenUtf8(name).c_str(), L".exe", MAX_PATH + 1, buffer, nullptr);
  if (n == 0 || n > MAX_PATH) return std::string();
  return NarrowToUtf8(buffer);
}

int TooLongError() { return ERROR_FILENAME_EXCED_RANGE; }

std::string InterpreterCommand(const std::string& commandLine) {
  const char* comspec = std::getenv("COMSPEC");
  return std::string(comspec != nullptr ? comspec : "") + " /C " + commandLine;
}

std::string ProgramOutputToUtf8(const std::string& output) {
  if (output.empty()) return std::string();
  const int n = MultiByteToWideChar(CP_ACP, 0, output.data(), static_cast<int>(output.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, output.data(), static_cast<int>(output.size()), wide.data(), n);
  return NarrowToUtf8(wide.c_str(), n);
}

#else  // POSIX

namespace {

bool IsProgramFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c < 0xE0) ? 2 : (c >= 0xE0 && c < 0xF0) ? 3 : (c >= 0xF0 && c < 0xF5) ? 4 : 0;
    if (len == 0 || i + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

std::uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  return 0;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void ExecChild(const char* path, char* const* argv, int outputFd, int errorFd) {
  if (outputFd >= 0) {
    dup2(outputFd, 1);
    dup2(outputFd, 2);
  }
  execv(path, argv);
  const int error = errno;
  (void)!write(errorFd, &error, sizeof error);
  _exit(127);
}

}  // namespace

TChildProcess::~TChildProcess() {
  CloseOutput();
  if (FProcess > 0) {
    int status = 0;
    while (waitpid(static_cast<pid_t>(FProcess), &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void TChildProcess::CloseOutput() {
  if (FOutput != -1) close(static_cast<int>(FOutput));
  FOutput = -1;
}

long TChildProcess::ReadOutput(void* data, std::size_t size) {
  if (FOutput == -1) return -1;
  for (;;) {
    const ssize_t n = read(static_cast<int>(FOutput), data, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

bool TChildProcess::Wait(unsigned ms, std::uint32_t& exitCode) {
  if (FProcess <= 0) return false;
  const pid_t pid = static_cast<pid_t>(FProcess);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, ms == kWaitForever ? 0 : WNOHANG);
    if (r == pid) {
      exitCode = ExitCodeOf(status);
      FProcess = 0;
      return true;
    }
    if (r < 0 && errno != EINTR) {
      FProcess = 0;  // reaped elsewhere (SIGCHLD ignored by the host)
      return false;
    }
    if (r == 0) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

bool TChildProcess::WaitPumping(const std::function<void()>& pump, std::uint32_t& exitCode) {
  if (FProcess == 0) return false;
  // The thread's queue signals nothing: it is looked at every few
  // milliseconds while the program runs.
  for (;;) {
    if (pump) pump();
    if (Wait(10, exitCode)) return true;
    if (!Running()) return false;
  }
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const TStartOptions& options, TChildProcess& child) {
  const std::string path = FindProgram(program);
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  std::vector<std::string> texts;
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return false;
  int outputPipe[2] = {-1, -1};
  if (options.CaptureOutput && pipe2(outputPipe, O_CLOEXEC) != 0) {
    const int error = errno;
    close(errorPipe[0]);
    close(errorPipe[1]);
    errno = error;
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (!options.Detached) ExecChild(path.c_str(), argv.data(), outputPipe[1], errorPipe[1]);
    // The intermediate process: the program becomes its child and is adopted
    // by init when this one ends at once.
    const pid_t grandchild = fork();
    if (grandchild == 0) ExecChild(path.c_str(), argv.data(), outputPipe[1], errorPipe[1]);
    if (grandchild < 0) {
      const int error = errno;
      (void)!write(errorPipe[1], &error, sizeof error);
    }
    _exit(0);
  }
  const int forkError = errno;
  close(errorPipe[1]);
  if (outputPipe[1] >= 0) close(outputPipe[1]);
  if (pid < 0) {
    close(errorPipe[0]);
    if (outputPipe[0] >= 0) close(outputPipe[0]);
    errno = forkError;
    return false;
  }
  if (options.Detached) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The error pipe closes on a successful exec; otherwise it brings errno.
  int execError = 0;
  ssize_t got;
  while ((got = read(errorPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(errorPipe[0]);
  if (got == static_cast<ssize_t>(sizeof execError)) {
    if (!options.Detached) {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    if (outputPipe[0] >= 0) close(outputPipe[0]);
    errno = execError;
    return false;
  }
  if (!options.Detached) child.FProcess = pid;
  if (outputPipe[0] >= 0) child.FOutput = outputPipe[0];
  return true;
}

bool StartCommandLine(const std::string& commandLine, const TStartOptions& options, TChildProcess& child) {
  return StartProgram("/bin/sh", {"-c", commandLine}, options, child);
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return IsProgramFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
    const std::string candidate = folder + "/" + name;
    if (IsProgramFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::string();
}

int TooLongError() { return E2BIG; }

std::string InterpreterCommand(const std::string& commandLine) { return commandLine; }

std::string ProgramOutputToUtf8(const std::string& output) {
  return IsValidUtf8(output) ? output : AnsiToUtf8(output);
}

#endif

}  // namespace mirvano::os
