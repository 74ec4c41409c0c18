// Version resources of executable files.
//
// Linux executables carry no version resource: ReadVersionResource answers
// false for every file there.
#pragma once

#include <cstdint>
#include <string>

namespace mirvano::os {

struct TVersionResource {
  std::uint32_t FileVersionMS = 0;  // major << 16 | minor
  std::uint32_t FileVersionLS = 0;  // release << 16 | build
  bool HasTranslation = false;
  std::uint16_t Language = 0;  // first pair of the translation table
  std::uint16_t CodePage = 0;
  std::string Comments;            // "Comments" of that translation; empty when missing
  std::string SubVersionRevision;  // "SubVersion Revision"; empty when missing
};

// False when the file has no version resource.
bool ReadVersionResource(const std::string& fileName, TVersionResource& resource);

}  // namespace mirvano::os
