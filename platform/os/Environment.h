// Environment variables, their expansion in texts, and the folder for
// temporary files.
//
// Linux meanings, chosen once here:
// - Temporary folder: TMPDIR when it is set and not empty, otherwise "/tmp";
//   always with a trailing "/".
// - Expansion follows the Windows rule for "%NAME%" references; variable names
//   are compared with regard to case (Linux environments are case-sensitive).
// - Persistent variables (the Windows registry's "Environment" keys): for the
//   user, the file "60-mirvano.conf" in the systemd user environment folder
//   ($XDG_CONFIG_HOME/environment.d, by default ~/.config/environment.d); for
//   the machine, /etc/environment. Both hold NAME=VALUE lines.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace mirvano::os {

// The temporary folder with its trailing delimiter; false when it cannot be
// read or needs more than `bufferChars - 1` characters.
bool TempPath(std::size_t bufferChars, std::string& path);

// `text` with its "%NAME%" references replaced by the values of the process
// environment. A reference to an unknown variable stays as it is. False when
// the expanded text needs more than `bufferChars - 1` characters.
bool ExpandEnvironmentReferences(const std::string& text, std::size_t bufferChars, std::string& expanded);

// The process environment.
bool ReadEnvironmentVariable(const std::string& name, std::string& value);
bool SetProcessEnvironmentVariable(const std::string& name, const std::string& value);

// Where variables are kept for new sessions of the user or of the machine.
class IEnvironmentStore {
 public:
  virtual ~IEnvironmentStore() = default;
  // Opens (creating when missing) the store of the user or of the machine and
  // writes NAME=VALUE there. Answers false when the store cannot be opened;
  // a failure of the write itself after opening is not reported (the caller
  // only learns whether the store was open).
  virtual bool Write(const std::string& name, const std::string& value, bool user) = 0;
};

// The store used by the Windows tools. Tests install their own; null restores
// the system's.
IEnvironmentStore& EnvironmentStore();
void SetEnvironmentStore(std::shared_ptr<IEnvironmentStore> store);

// The system's store (registry on Windows, the files named above on Linux).
// `userFile` and `machineFile` replace the Linux file locations when not empty.
std::shared_ptr<IEnvironmentStore> SystemEnvironmentStore(const std::string& userFile = std::string(),
                                                          const std::string& machineFile = std::string());

}  // namespace mirvano::os
