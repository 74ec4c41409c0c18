#include "platform/os/UserSecret.h"

#include "platform/rtl/SysUtils.h"

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#endif

namespace mirvano {

namespace {

[[maybe_unused]] constexpr const char* kPrefix = "dpapi:";

#ifdef _WIN32
std::string ToHex(const BYTE* data, DWORD size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (DWORD i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

bool FromHex(const std::string& text, std::string& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      const char c = text[k];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
      else return false;
    }
    out += static_cast<char>(v);
  }
  return true;
}
#endif

}  // namespace

std::string ProtectUserSecret(const std::string& Secret) {
#ifdef _WIN32
  DATA_BLOB in{static_cast<DWORD>(Secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(Secret.data()))};
  DATA_BLOB out{0, nullptr};
  if (!CryptProtectData(&in, L"Mirvano", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    throw Exception("The secret cannot be protected for the current user");
  std::string text = kPrefix + ToHex(out.pbData, out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return text;
#else
  return Secret;
#endif
}

std::string UnprotectUserSecret(const std::string& Stored) {
#ifdef _WIN32
  const std::string prefix = kPrefix;
  if (Stored.compare(0, prefix.size(), prefix) != 0) return Stored;
  std::string blob;
  if (!FromHex(Stored.substr(prefix.size()), blob)) throw Exception("The stored secret cannot be read");
  DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
  DATA_BLOB out{0, nullptr};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    throw Exception("The stored secret cannot be read");
  std::string secret(reinterpret_cast<const char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return secret;
#else
  return Stored;
#endif
}

}  // namespace mirvano
