// Creating and removing a probe file, to learn whether a folder accepts new
// files for this process.
#pragma once

#include <string>

namespace mirvano::os {

// Creates `fileName` (it must not exist yet), writes one byte into it, closes
// and deletes it. True only when the file was created and written.
bool ProbeFileCreation(const std::string& fileName);

}  // namespace mirvano::os
