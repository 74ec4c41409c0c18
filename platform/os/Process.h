// The running process: its program file, its current folder, sleeping.
#pragma once

#include <string>

namespace mirvano {

// Full path of the host program's file (the process's executable), UTF-8.
std::string HostProgramFileName();
// The process's current folder, without a trailing delimiter (except a root).
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dir);
// The operating system's id of this process.
int CurrentProcessId();
// Suspends the calling thread for `ms` milliseconds.
void SleepMs(unsigned ms);

}  // namespace mirvano
