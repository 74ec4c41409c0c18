#include "platform/os/ShellDocuments.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/os/ChildProcess.h"
#include "platform/os/Machine.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/os/WinText.h"
#endif

namespace mirvano::os {

namespace {

std::mutex gPickerLock;
TFolderPicker gPicker;

}  // namespace

#ifdef _WIN32

namespace {

std::wstring ProfileString(const wchar_t* section, const wchar_t* key) {
  wchar_t buffer[1024] = {};
  GetProfileStringW(section, key, L"", buffer, 1024);
  return buffer;
}

std::vector<std::wstring> SplitAtCommas(const std::wstring& text) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(L',', start);
    parts.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    if (comma == std::wstring::npos) return parts;
    start = comma + 1;
  }
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    SendMessageW(window, BFFM_ENABLEOK, 0, TRUE);
  } else if (message == BFFM_SELCHANGED) {
    SendMessageW(window, BFFM_ENABLEOK, 0, TRUE);
  }
  return 0;
}

bool SystemFolderDialog(const std::string& caption, std::string& folder) {
  const std::wstring title = WidenUtf8(caption);
  const std::wstring start = WidenUtf8(folder);
  LPITEMIDLIST root = nullptr;
  SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &root);
  BROWSEINFOW info = {};
  info.hwndOwner = GetActiveWindow();
  info.pidlRoot = root;
  info.lpszTitle = title.c_str();
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  LPITEMIDLIST picked = SHBrowseForFolderW(&info);
  bool found = false;
  if (picked != nullptr) {
    wchar_t path[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListW(picked, path)) {
      folder = NarrowToUtf8(path);
      found = true;
    }
    CoTaskMemFree(picked);
  }
  if (root != nullptr) CoTaskMemFree(root);
  return found;
}

}  // namespace

bool AssociatedProgram(const std::string& document, std::size_t bufferChars, std::string& program) {
  const std::size_t slash = document.find_last_of("\\/:");
  const std::wstring folder = WidenUtf8(slash == std::string::npos ? std::string() : document.substr(0, slash + 1));
  const std::wstring name = WidenUtf8(slash == std::string::npos ? document : document.substr(slash + 1));
  wchar_t buffer[MAX_PATH + 1] = {};
  if (reinterpret_cast<INT_PTR>(FindExecutableW(name.c_str(), folder.empty() ? nullptr : folder.c_str(), buffer)) <= 32)
    return false;
  const std::string found = NarrowToUtf8(buffer);
  if (found.empty() || Utf16Length(found) + 1 > bufferChars) return false;
  program = found;
  return true;
}

bool PrintDocumentTo(const std::string& document, const std::string& printer) {
  // "driver,port" of a named printer; "name,driver,port" of the default one.
  std::wstring device = WidenUtf8(printer);
  std::vector<std::wstring> parts = SplitAtCommas(ProfileString(L"Devices", device.c_str()));
  if (printer.empty() || parts.size() < 2) {
    parts = SplitAtCommas(ProfileString(L"windows", L"device"));
    if (parts.size() < 3) return false;
    device = parts[0];
    parts.erase(parts.begin());
  }
  const std::wstring parameters = L"\"" + device + L"\" \"" + parts[0] + L"\" \"" + parts[1] + L"\"";
  const HINSTANCE result = ShellExecuteW(GetActiveWindow(), L"printto", WidenUtf8(document).c_str(),
                                         parameters.c_str(), nullptr, SW_HIDE);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

#else

namespace {

bool SystemFolderDialog(const std::string&, std::string&) { return false; }

// Runs `program` with `arguments` and waits; its output is read when
// `output` is given. False when it could not be started.
bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments, std::string* output,
                std::uint32_t& exitCode) {
  TStartOptions options;
  options.ShowWindow = kShowHidden;
  options.CaptureOutput = output != nullptr;
  TChildProcess child;
  if (!StartProgram(program, arguments, options, child)) return false;
  if (output != nullptr) {
    char buffer[4096];
    long n;
    while ((n = child.ReadOutput(buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<std::size_t>(n));
  }
  return child.Wait(kWaitForever, exitCode);
}

bool PrinterExists(const std::string& printer) {
  if (printer.empty()) return false;
  std::string listing;
  std::uint32_t exitCode = 0;
  if (!RunAndWait("lpstat", {"-e"}, &listing, exitCode) || exitCode != 0) return false;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    if (listing.compare(start, end - start, printer) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool AssociatedProgram(const std::string&, std::size_t bufferChars, std::string& program) {
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty() || Utf16Length(opener) + 1 > bufferChars) return false;
  program = opener;
  return true;
}

bool PrintDocumentTo(const std::string& document, const std::string& printer) {
  std::vector<std::string> arguments;
  if (PrinterExists(printer)) arguments = {"-d", printer};
  arguments.push_back("--");
  arguments.push_back(document);
  std::uint32_t exitCode = 0;
  std::string spoolerAnswer;  // "request id is ...": not ours to show
  return RunAndWait("lp", arguments, &spoolerAnswer, exitCode) && exitCode == 0;
}

#endif

bool BrowseForFolder(const std::string& caption, std::string& folder) {
  TFolderPicker picker;
  {
    std::lock_guard<std::mutex> guard(gPickerLock);
    picker = gPicker;
  }
  return picker ? picker(caption, folder) : SystemFolderDialog(caption, folder);
}

TFolderPicker SetFolderPicker(TFolderPicker picker) {
  std::lock_guard<std::mutex> guard(gPickerLock);
  std::swap(gPicker, picker);
  return picker;
}

}  // namespace mirvano::os
