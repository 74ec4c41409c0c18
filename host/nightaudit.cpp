// nightaudit: a stand-in for the hotel system's night audit. It reads the
// business day from a day file (JSON), loads the export library by path,
// resolves its routines by name, fills the bookkeeping record and calls the
// routines in the host's order; then it shows where the files went.
//
//   nightaudit --library PATH [--work-dir DIR] DAYFILE
//
// The day file:
//   { "exportFolder": "export",            folder of the export files
//     "businessDate": "2026-11-30",        ISO date
//     "total": "1234.5600",                the day's total, decimal text
//     "postings": [ { "account": "3010600", "text": "...",
//                     "costCentre": "12101", "amount": "-12.3450" }, ... ] }
// Money is decimal text with at most four decimals; texts must fit 255 bytes
// in the ANSI code page. A bad day file ends the program before the library is
// loaded, with a message naming the field.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <nlohmann/json.hpp>

#include "platform/os/FileSystem.h"
#include "platform/os/Process.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateUtils.h"

namespace {

using Json = nlohmann::json;

// The host's layout of TBookKeepingVars.
constexpr std::size_t kRecordSize = 7138;
constexpr std::size_t kExportFolder = 3855;
constexpr std::size_t kExportDate = 4488;
constexpr std::size_t kExportTotal = 4496;
constexpr std::size_t kPostingAccount = 5052;
constexpr std::size_t kPostingText = 5308;
constexpr std::size_t kPostingCostCentre = 5820;
constexpr std::size_t kPostingAmount = 6336;

struct TPosting {
  std::string Account;     // ANSI
  std::string Text;        // ANSI
  std::string CostCentre;  // ANSI
  std::int64_t Amount = 0; // ten-thousandths
};

struct TDay {
  std::string ExportFolder;  // ANSI
  double BusinessDate = 0;
  int Year = 0, Month = 0, Day = 0;
  std::int64_t Total = 0;
  std::vector<TPosting> Postings;
};

class EDayFile : public std::runtime_error {
 public:
  EDayFile(const std::string& field, const std::string& problem)
      : std::runtime_error("field \"" + field + "\": " + problem) {}
};

const Json& Member(const Json& object, const std::string& key, const std::string& field) {
  const auto it = object.find(key);
  if (it == object.end()) throw EDayFile(field, "missing");
  return *it;
}

std::string Text(const Json& object, const std::string& key, const std::string& field) {
  const Json& v = Member(object, key, field);
  if (!v.is_string()) throw EDayFile(field, "must be a text");
  return v.get<std::string>();
}

// A text of the record: ANSI, at most 255 bytes.
std::string AnsiText(const Json& object, const std::string& key, const std::string& field) {
  const std::string utf8 = Text(object, key, field);
  bool exact = false;
  std::string ansi = mirvano::Utf8ToAnsi(utf8, &exact);
  if (!exact) throw EDayFile(field, "holds characters that the ANSI code page cannot write");
  if (ansi.size() > 255)
    throw EDayFile(field, "is " + std::to_string(ansi.size()) + " bytes in the ANSI code page, more than 255");
  return ansi;
}

// Money: decimal text with at most four decimals, in ten-thousandths.
std::int64_t Money(const Json& object, const std::string& key, const std::string& field) {
  const std::string text = Text(object, key, field);
  static const std::regex kMoney(R"(^(-?)([0-9]+)(?:\.([0-9]{1,4}))?$)");
  std::smatch m;
  if (!std::regex_match(text, m, kMoney))
    throw EDayFile(field, "\"" + text + "\" is not a decimal amount with at most four decimals");
  std::string digits = m[2].str() + (m[3].str() + "0000").substr(0, 4);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  const std::string kMax = "9223372036854775807";
  if (digits.size() > kMax.size() || (digits.size() == kMax.size() && digits > kMax))
    throw EDayFile(field, "\"" + text + "\" is out of range");
  const std::int64_t value = digits.empty() ? 0 : std::stoll(digits);
  return m[1].str() == "-" ? -value : value;
}

TDay ReadDay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the day file");
  Json root;
  try {
    root = Json::parse(in);
  } catch (const Json::exception& e) {
    throw std::runtime_error(std::string("not valid JSON: ") + e.what());
  }
  if (!root.is_object()) throw EDayFile("(day file)", "must be an object");
  TDay day;
  day.ExportFolder = AnsiText(root, "exportFolder", "exportFolder");
  const std::string date = Text(root, "businessDate", "businessDate");
  static const std::regex kDate(R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})$)");
  std::smatch m;
  if (!std::regex_match(date, m, kDate) ||
      !mirvano::TryEncodeDate(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), day.BusinessDate))
    throw EDayFile("businessDate", "\"" + date + "\" is not a date of the form YYYY-MM-DD");
  day.Year = std::stoi(m[1]);
  day.Month = std::stoi(m[2]);
  day.Day = std::stoi(m[3]);
  day.Total = Money(root, "total", "total");
  const Json& postings = Member(root, "postings", "postings");
  if (!postings.is_array()) throw EDayFile("postings", "must be a list");
  for (std::size_t i = 0; i < postings.size(); ++i) {
    const std::string field = "postings[" + std::to_string(i) + "]";
    const Json& p = postings[i];
    if (!p.is_object()) throw EDayFile(field, "must be an object");
    TPosting posting;
    posting.Account = AnsiText(p, "account", field + ".account");
    posting.Text = AnsiText(p, "text", field + ".text");
    posting.CostCentre = AnsiText(p, "costCentre", field + ".costCentre");
    posting.Amount = Money(p, "amount", field + ".amount");
    day.Postings.push_back(std::move(posting));
  }
  return day;
}

// --- the record -----------------------------------------------------------------

void PutString(std::vector<std::uint8_t>& record, std::size_t offset, const std::string& ansi) {
  record[offset] = static_cast<std::uint8_t>(ansi.size());
  std::memcpy(record.data() + offset + 1, ansi.data(), ansi.size());
}

template <class T>
void Put(std::vector<std::uint8_t>& record, std::size_t offset, T value) {
  std::memcpy(record.data() + offset, &value, sizeof value);
}

// --- the library ------------------------------------------------------------------

#ifdef _WIN32
#define HOST_STDCALL __stdcall
#else
#define HOST_STDCALL
#endif
using TRecordRoutine = std::uint8_t(HOST_STDCALL*)(std::uint8_t*);
using TReferenceRoutine = std::uint8_t(HOST_STDCALL*)(std::uint8_t**);
using TSetRoutine = std::uint8_t(HOST_STDCALL*)(std::uint8_t**, std::int32_t);

const char* const kRoutineNames[] = {
    "SetBookKeepingVars", "OpenBookKeepingFile", "WriteBookKeepingHeader", "WriteBookKeepingLine",
    "WriteBookKeepingFooter", "CloseBookKeepingFile", "GetDecSep", "SetInvoiceVars",
    "OpenInvoiceFile", "WriteInvoiceHeader", "WriteInvoiceLine", "WriteInvoiceFooter",
    "CloseInvoiceFile", "OpenCustomerFile", "WriteCustomerHeader", "WriteCustomerLine",
    "WriteCustomerFooter", "CloseCustomerFile"};

// The export library, loaded by its path; its routines resolved by name.
class TLibrary {
 public:
  explicit TLibrary(const std::string& path) {
#ifdef _WIN32
    handle_ = LoadLibraryA(path.c_str());
    if (handle_ == nullptr)
      throw std::runtime_error("cannot load the library " + path + " (error " +
                               std::to_string(GetLastError()) + ")");
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
#endif
    for (const char* name : kRoutineNames)
      if (Symbol(name) == nullptr) throw std::runtime_error(std::string("the library has no routine ") + name);
  }
  ~TLibrary() {
#ifdef _WIN32
    if (handle_ != nullptr) FreeLibrary(handle_);
#else
    if (handle_ != nullptr) dlclose(handle_);
#endif
  }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  template <class T>
  T Routine(const char* name) const {
    return reinterpret_cast<T>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
    return dlsym(handle_, name);
#endif
  }

#ifdef _WIN32
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
};

void Check(std::uint8_t ok, const char* routine) {
  if (ok != 1) throw std::runtime_error(std::string(routine) + " failed (see the daily log under Logs)");
}

void ListFolder(const std::string& folder, const std::string& title) {
  std::vector<std::string> names = mirvano::FindFiles(folder, "*");
  std::sort(names.begin(), names.end());
  std::cout << title << ": " << folder << "\n";
  for (const std::string& name : names) std::cout << "  " << name << "\n";
}

int Usage() {
  std::cerr << "usage: nightaudit --library PATH [--work-dir DIR] DAYFILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string library, workDir, dayFile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--library" && i + 1 < argc) library = argv[++i];
    else if (arg == "--work-dir" && i + 1 < argc) workDir = argv[++i];
    else if (!arg.empty() && arg[0] == '-') return Usage();
    else if (dayFile.empty()) dayFile = arg;
    else return Usage();
  }
  if (dayFile.empty() || library.empty()) return Usage();

  TDay day;
  try {
    day = ReadDay(dayFile);
  } catch (const std::exception& e) {
    std::cerr << "nightaudit: " << dayFile << ": " << e.what() << "\n";
    return 2;
  }

  try {
    // The library is loaded by its path as given, before any change of folder.
    if (library.find_first_of("/\\") == std::string::npos) library = "./" + library;
    TLibrary lib(library);
    if (!workDir.empty()) {
      mirvano::ForceDirectories(workDir);
      if (!mirvano::SetCurrentDir(workDir)) throw std::runtime_error("cannot change to " + workDir);
    }

    std::vector<std::uint8_t> record(kRecordSize, 0);
    std::uint8_t* vars = record.data();
    PutString(record, kExportFolder, day.ExportFolder);
    Put<double>(record, kExportDate, day.BusinessDate);

    Check(lib.Routine<TSetRoutine>("SetBookKeepingVars")(&vars, 0), "SetBookKeepingVars");
    Check(lib.Routine<TRecordRoutine>("OpenBookKeepingFile")(vars), "OpenBookKeepingFile");
    Check(lib.Routine<TRecordRoutine>("WriteBookKeepingHeader")(vars), "WriteBookKeepingHeader");
    const auto writeLine = lib.Routine<TRecordRoutine>("WriteBookKeepingLine");
    for (const TPosting& p : day.Postings) {
      PutString(record, kPostingAccount, p.Account);
      PutString(record, kPostingText, p.Text);
      PutString(record, kPostingCostCentre, p.CostCentre);
      Put<std::int64_t>(record, kPostingAmount, p.Amount);
      Check(writeLine(vars), "WriteBookKeepingLine");
    }
    Put<std::int64_t>(record, kExportTotal, day.Total);
    Check(lib.Routine<TReferenceRoutine>("WriteBookKeepingFooter")(&vars), "WriteBookKeepingFooter");
    Check(lib.Routine<TRecordRoutine>("CloseBookKeepingFile")(vars), "CloseBookKeepingFile");

    const std::string cwd = mirvano::GetCurrentDir();
    const std::string folder = mirvano::AnsiToUtf8(day.ExportFolder);
    const std::string exportDir = !folder.empty() && (folder[0] == '/' || folder[0] == '\\' ||
                                                      (folder.size() > 1 && folder[1] == ':'))
                                      ? folder
                                      : cwd + mirvano::PathDelim + folder;
    std::cout << "night audit of " << dayFile << ": " << day.Postings.size()
              << " postings exported\n";
    ListFolder(exportDir, "export files");
    const std::string logs = cwd + mirvano::PathDelim + "Logs";
    if (mirvano::DirectoryExists(logs)) ListFolder(logs, "daily log");
  } catch (const std::exception& e) {
    std::cerr << "nightaudit: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
