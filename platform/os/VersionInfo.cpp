/*
 * Reads the fixed file version and the first translation's "Comments" and "SubVersion Revision"
 * strings from an executable's version resource on Windows. The whole resource is copied into one
 * buffer, which every VerQueryValueW lookup then reads from. Elsewhere the function always answers
 * false with a default-built result.
 */
#include "platform/os/VersionInfo.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/os/WinText.h"
#endif

namespace mirvano::os {

#ifdef _WIN32

namespace {
// Looks up one string of the resource block by path. The result is empty when the lookup fails or
// the value has zero length; otherwise the text is read up to its terminating NUL.
std::string StringValue(const std::vector<unsigned char>& block, const std::wstring& path) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || value == nullptr || length == 0)
    return std::string();
  return NarrowToUtf8(static_cast<const wchar_t*>(value));
}
}  // namespace

bool ReadVersionResource(const std::string& fileName, TVersionResource& resource) {
  // Resets the result first, so a false return leaves every field at its default.
  resource = TVersionResource();
  std::wstring name = WidenUtf8(fileName);
  DWORD handle = 0;
  // A size of 0 means the file has no version resource or could not be read.
  DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(name.c_str(), 0, size, block.data())) return false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root path "\" yields the fixed info. When it is missing, both version words stay 0 but the
  // call still succeeds.
  if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
    resource.FileVersionMS = fixed->dwFileVersionMS;
    resource.FileVersionLS = fixed->dwFileVersionLS;
  }
  struct TTranslation {
    WORD Language;
    WORD CodePage;
  }* translation = nullptr;
  // Only the first language and code page pair is used. The length check guarantees that at least
  // one whole pair is present.
  if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
      translation != nullptr && length >= sizeof(TTranslation)) {
    resource.HasTranslation = true;
    resource.Language = translation->Language;
    resource.CodePage = translation->CodePage;
    wchar_t key[16];
    // The string table key is both words in four hex digits each: Language 0x1 with CodePage 0x2A
    // gives "0001002A".
    swprintf(key, 16, L"%04X%04X", translation->Language, translation->CodePage);
    std::wstring base = std::wstring(L"\\StringFileInfo\\") + key;
    resource.Comments = StringValue(block, base + L"\\Comments");
    resource.SubVersionRevision = StringValue(block, base + L"\\SubVersion Revision");
  }
  return true;
}

#else

bool ReadVersionResource(const std::string&, TVersionResource& resource) {
  resource = TVersionResource();
  return false;
}

#endif

}  // namespace mirvano::os
