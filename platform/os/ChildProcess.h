// Starting other programs, waiting for them and reading their output.
//
// A program is started apart from its arguments: on Linux the arguments reach
// the program as they are (no shell splits or interprets them); on Windows,
// where a program splits its own command line, the command line is the
// program's path in double quotes followed by each argument after one blank.
// Only StartCommandLine runs a whole command line: on Windows as the system's
// process start takes it, on Linux through "/bin/sh -c".
//
// Linux meanings: window states and consoles of their own do not exist there
// and are ignored. The exit code of a program ended by a signal is 128 plus
// the signal's number, as the shell reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mirvano::os {

inline constexpr unsigned kWaitForever = 0xFFFFFFFFu;
inline constexpr int kShowNormal = 1;  // the Windows window states
inline constexpr int kShowHidden = 0;

struct TStartOptions {
  int ShowWindow = kShowNormal;
  bool OwnConsole = true;
  // Standard output and standard error go to a pipe read with ReadOutput;
  // standard input stays this process's own.
  bool CaptureOutput = false;
  // Nobody waits for the program: the system reaps it when it ends (Linux: it
  // is started from a short-lived intermediate process and adopted by init),
  // and on Windows its handles are closed at once.
  bool Detached = false;
};

class TChildProcess {
 public:
  TChildProcess() = default;
  // Closes what is still open; a started child that was not waited for is
  // waited for here (no zombie is left).
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Reads the captured output: the count read, 0 at its end, -1 on failure.
  long ReadOutput(void* data, std::size_t size);
  // Waits up to `ms` milliseconds (kWaitForever: no limit). True when the
  // program has ended: `exitCode` is its exit code and its handles are closed.
  // When the wait itself fails (the program was reaped elsewhere), false and
  // the child no longer counts as running.
  bool Wait(unsigned ms, std::uint32_t& exitCode);
  // Whether a started program has not been waited for yet.
  bool Running() const { return FProcess != 0; }
  // Waits for the end while pumping this thread's messages: `pump` runs at
  // once and whenever input may have arrived. On Windows a quit message ends
  // the pumping: it is put back into the queue for the host and the wait goes
  // on without pumping.
  bool WaitPumping(const std::function<void()>& pump, std::uint32_t& exitCode);

 private:
  friend bool StartProgram(const std::string&, const std::vector<std::string>&, const TStartOptions&, TChildProcess&);
  friend bool StartCommandLine(const std::string&, const TStartOptions&, TChildProcess&);
  void CloseOutput();
  std::intptr_t FProcess = 0;  // pid (Linux) or process HANDLE; 0 when none
  std::intptr_t FThread = 0;   // thread HANDLE (Windows)
  std::intptr_t FOutput = -1;  // read end of the output pipe; -1 when none
};

// Starts `program` with `arguments`. A program name without a folder is
// looked for on PATH. False when it cannot be started; LastOSError() then
// gives the reason.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const TStartOptions& options, TChildProcess& child);
// Starts a whole command line (see above).
bool StartCommandLine(const std::string& commandLine, const TStartOptions& options, TChildProcess& child);

// The full path of the program `name` found on PATH (a name with a folder
// is answered as it is when it exists); empty when there is none.
std::string FindProgram(const std::string& name);

// The command line that runs `commandLine` through the command interpreter
// for StartCommandLine: on Windows COMSPEC + " /C " + commandLine; on Linux
// the command line itself (StartCommandLine already hands it to /bin/sh).
std::string InterpreterCommand(const std::string& commandLine);

// A program's whole output as UTF-8: on Windows converted from the system's
// ANSI code page; on Linux, where programs write UTF-8, taken as it is when
// it is valid UTF-8 and otherwise converted from the system's ANSI code page.
std::string ProgramOutputToUtf8(const std::string& output);

// The error code the start functions report for a command line or path that
// does not fit its buffer.
int TooLongError();

}  // namespace mirvano::os
