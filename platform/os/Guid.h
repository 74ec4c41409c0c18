// Globally unique identifiers.
#pragma once

#include <cstdint>
#include <string>

namespace mirvano::os {

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};
};

// Makes a new identifier (random, version 4, on Linux; the system's on
// Windows). False when the system cannot make one.
bool CreateGuid(TGUID& guid);

// The registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GuidToString(const TGUID& guid);

}  // namespace mirvano::os
