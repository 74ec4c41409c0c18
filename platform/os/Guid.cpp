/*
 * Fills a TGUID from the system's generator on Windows, or from 16 bytes of /dev/urandom on Linux,
 * and writes it in the braced hexadecimal form.
 */
#include "platform/os/Guid.h"

#include <cstdio>

#ifdef _WIN32
#include <objbase.h>
#else
#include <fstream>
#endif

namespace mirvano::os {

bool CreateGuid(TGUID& guid) {
#ifdef _WIN32
  GUID g;
  if (CoCreateGuid(&g) != S_OK) return false;
  guid.D1 = g.Data1;
  guid.D2 = g.Data2;
  guid.D3 = g.Data3;
  for (int i = 0; i < 8; ++i) guid.D4[i] = g.Data4[i];
  return true;
#else
  unsigned char bytes[16];
  std::ifstream random("/dev/urandom", std::ios::binary);
  if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
  // Only the top four bits of byte 6 and the top two bits of byte 8 are forced; the other 122 bits
  // stay random.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
  // Bytes are packed most significant first, so GuidToString prints them in the order they were
  // read.
  guid.D1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
  guid.D2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.D3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.D4[i] = bytes[8 + i];
  return true;
#endif
}

std::string GuidToString(const TGUID& g) {
  char text[40];
  // The braced form is 38 characters plus the terminating null, which fits in the 40 of text.
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.D1),
                g.D2, g.D3, g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
  return text;
}

}  // namespace mirvano::os
