// nightaudit: a stand-in for the hotel system's night audit. It reads the
// business day from a day file (JSON), loads the export library by path,
// resolves its routines by name, fills the bookkeeping record and then the
// invoice record and calls the routines in the host's order; then it shows
// where the files went.
//
//   nightaudit --library PATH [--work-dir DIR] [--no-host-state] DAYFILE
//
// The day file:
//   { "exportFolder": "export",            folder of the export files
//     "businessDate": "2026-11-30",        ISO date
//     "total": "1234.5600",                the day's total, decimal text
//     "postings": [ { "account": "3010600", "text": "...",
//                     "costCentre": "12101", "amount": "-12.3450" }, ... ],
//     "database": "hotel.db",              the hotel database (embedded
//                                          engine), under the work folder
//     "databaseScript": "hotel.sql",       creates it when it does not exist,
//                                          beside the day file
//     "invoices": [ { "billNo": 5001, "invoiceNo": 20261130,
//                     "bookingNumber": 88123, "debtorNumber": 4711,
//                     "paymentDays": 30, "invoiceDate": "2026-11-30",
//                     "customerName1": "...", "customerName2": "...",
//                     "customerAddress": "...", "customerZipCode": "...",
//                     "customerCity": "...", "customerExtraText": "...",
//                     "customerNo": "...", "codeSelector": 1,
//                     "idNumber": "..." }, ... ] }
// Money is decimal text with at most four decimals; texts must fit 255 bytes
// in the ANSI code page; numbers are 32-bit integers. A bad day file ends the
// program before the library is loaded, with a message naming the field.
//
// The invoices' item rows come from the database. The host opens its own
// connection state on it and hands it to the library in the record's
// HostState; with --no-host-state the record holds none, and the library
// takes its default state from the connection file UserId.Sys (beside the
// program, in its parent folder or in the folder named by MIRVANO_HOME). An
// invoice that fails is reported and the night audit goes on with the next;
// the program then ends with status 1.
//
// As the night audit does, the host marks its workstation's row of Terminals
// as running the night audit (on its own connection state) before it calls
// the library's routines, and clears the mark when they are done, also after
// a failure. While the mark stands, no connection state of the framework may
// keep a reopened connection. A database made from the script also gets the
// framework's tables of the connection observers (Terminals and
// PersonnelLogInfo), made from the data dictionary.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <cerrno>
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
#include <sqlite3.h>

#include "data/DbAdaptDBX.h"
#include "data/DictionaryTables.h"
#include "data/MirvanoFX.h"
#include "data/PoolableState.h"
#include "entities/TerminalFX.h"
#include "foundation/Win32CL.h"
#include "platform/os/FileOperations.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Process.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FilePaths.h"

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

// The host's layout of TInvoiceVars (ExportFolder and ExportDate as above).
constexpr std::size_t kInvoiceRecordSize = 15678;
constexpr std::size_t kHostState = 4788;
constexpr std::size_t kInvoiceBillNo = 4816;
constexpr std::size_t kInvoiceNo = 4820;
constexpr std::size_t kBookingNumber = 6380;
constexpr std::size_t kDebtorNumber = 6388;
constexpr std::size_t kPaymentDays = 6408;
constexpr std::size_t kInvoiceDate = 6432;
constexpr std::size_t kCustomerName1 = 7464;
constexpr std::size_t kCustomerName2 = 7720;
constexpr std::size_t kCustomerAddress = 7976;
constexpr std::size_t kCustomerZipCode = 8744;
constexpr std::size_t kCustomerCity = 9000;
constexpr std::size_t kCustomerExtraText = 9256;
constexpr std::size_t kCustomerNo = 9768;
constexpr std::size_t kCodeSelector = 12368;
constexpr std::size_t kIdNumber = 12372;

struct TInvoice {
  std::int32_t BillNo = 0, InvoiceNo = 0, BookingNumber = 0, DebtorNumber = 0, PaymentDays = 0,
               CodeSelector = 0;
  double InvoiceDate = 0;
  // ANSI texts at their offsets.
  std::vector<std::pair<std::size_t, std::string>> Texts;
};

struct TDay {
  std::string ExportFolder;  // ANSI
  double BusinessDate = 0;
  int Year = 0, Month = 0, Day = 0;
  std::int64_t Total = 0;
  std::vector<TPosting> Postings;
  std::string Database;        // UTF-8, under the work folder
  std::string DatabaseScript;  // UTF-8, beside the day file
  std::vector<TInvoice> Invoices;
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

std::int32_t Int(const Json& object, const std::string& key, const std::string& field) {
  const Json& v = Member(object, key, field);
  if (!v.is_number_integer()) throw EDayFile(field, "must be an integer");
  const auto n = v.get<std::int64_t>();
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
    throw EDayFile(field, "is out of the 32-bit range");
  return static_cast<std::int32_t>(n);
}

double IsoDate(const Json& object, const std::string& key, const std::string& field, int* ymd = nullptr) {
  const std::string date = Text(object, key, field);
  static const std::regex kDate(R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})$)");
  std::smatch m;
  double value = 0;
  if (!std::regex_match(date, m, kDate) ||
      !mirvano::TryEncodeDate(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), value))
    throw EDayFile(field, "\"" + date + "\" is not a date of the form YYYY-MM-DD");
  if (ymd != nullptr) {
    ymd[0] = std::stoi(m[1]);
    ymd[1] = std::stoi(m[2]);
    ymd[2] = std::stoi(m[3]);
  }
  return value;
}

TInvoice ReadInvoice(const Json& v, const std::string& field) {
  if (!v.is_object()) throw EDayFile(field, "must be an object");
  TInvoice invoice;
  invoice.BillNo = Int(v, "billNo", field + ".billNo");
  invoice.InvoiceNo = Int(v, "invoiceNo", field + ".invoiceNo");
  invoice.BookingNumber = Int(v, "bookingNumber", field + ".bookingNumber");
  invoice.DebtorNumber = Int(v, "debtorNumber", field + ".debtorNumber");
  invoice.PaymentDays = Int(v, "paymentDays", field + ".paymentDays");
  invoice.CodeSelector = Int(v, "codeSelector", field + ".codeSelector");
  invoice.InvoiceDate = IsoDate(v, "invoiceDate", field + ".invoiceDate");
  const std::pair<const char*, std::size_t> texts[] = {
      {"customerName1", kCustomerName1},     {"customerName2", kCustomerName2},
      {"customerAddress", kCustomerAddress}, {"customerZipCode", kCustomerZipCode},
      {"customerCity", kCustomerCity},       {"customerExtraText", kCustomerExtraText},
      {"customerNo", kCustomerNo},           {"idNumber", kIdNumber}};
  for (const auto& [key, offset] : texts)
    invoice.Texts.emplace_back(offset, AnsiText(v, key, field + "." + key));
  return invoice;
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
  int ymd[3] = {};
  day.BusinessDate = IsoDate(root, "businessDate", "businessDate", ymd);
  day.Year = ymd[0];
  day.Month = ymd[1];
  day.Day = ymd[2];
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
  day.Database = Text(root, "database", "database");
  if (day.Database.empty()) throw EDayFile("database", "must not be empty");
  day.DatabaseScript = Text(root, "databaseScript", "databaseScript");
  const Json& invoices = Member(root, "invoices", "invoices");
  if (!invoices.is_array()) throw EDayFile("invoices", "must be a list");
  for (std::size_t i = 0; i < invoices.size(); ++i)
    day.Invoices.push_back(ReadInvoice(invoices[i], "invoices[" + std::to_string(i) + "]"));
  return day;
}

// APath in full: as it stands when absolute, otherwise taken from AFolder.
std::string FullPath(const std::string& APath, const std::string& AFolder) {
  if (mirvano::os::IsDriveAbsolutePath(APath)) return mirvano::ExpandFileName(APath);
  return mirvano::ExpandFileName(mirvano::IncludeTrailingPathDelimiter(AFolder) + APath);
}

// --- the example database ----------------------------------------------------------

// The framework's tables that the example database gets from the dictionary:
// the night-audit mark and the connection rows of logged-in programs.
const char* const kFrameworkTables[] = {"Terminals", "PersonnelLogInfo"};

// Creates the database file from the script, then the framework's tables,
// when it does not exist yet (the framework's units run: the dictionary is
// loaded). The script runs on a file of its own that takes the database's
// name only once everything has run, so a failed first run leaves nothing
// behind.
void CreateDatabase(const std::string& path, const std::string& scriptPath) {
  if (mirvano::FileExists(path)) return;
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) throw std::runtime_error("the database " + path + " does not exist and its script " + scriptPath +
                                    " cannot be read");
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string building = path + ".new";
  std::remove(building.c_str());
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  char* error = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
  for (const char* table : kFrameworkTables) {
    if (rc != SQLITE_OK) break;
    const mirvano::TTableDef* def =
        mirvano::MirvanoDef != nullptr ? mirvano::MirvanoDef->TableByName(table) : nullptr;
    if (def == nullptr) {
      sqlite3_close(db);
      std::remove(building.c_str());
      throw std::runtime_error(std::string("cannot create the database ") + path + ": the dictionary has no table " +
                               table);
    }
    rc = sqlite3_exec(db, mirvano::EmbeddedCreateTableSql(*def).c_str(), nullptr, nullptr, &error);
  }
  const std::string reason = error != nullptr ? error : (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    std::remove(building.c_str());
    throw std::runtime_error("cannot create the database " + path + " from " + scriptPath + ": " + reason);
  }
  if (std::rename(building.c_str(), path.c_str()) != 0)
    throw std::runtime_error("cannot create the database " + path + ": " + std::strerror(errno));
}

// The host's own connection state on the database, for the invoice record.
class THostConnection {
 public:
  explicit THostConnection(const std::string& database) : state_(nullptr) {
    mirvano::TStringList params;
    params.SetValues("HostName", "(embedded)");
    params.SetValues("Database", database);
    state_.SetupConnection("NightAudit", &params, false, mirvano::DefaultLockTimeOut);
    state_.SetConnected(true);
    state_.SetExplicitDefaults();
    handle_ = mirvano::HostStateOf(&state_);
  }
  ~THostConnection() { mirvano::ReleaseHostState(&state_); }
  THostConnection(const THostConnection&) = delete;
  THostConnection& operator=(const THostConnection&) = delete;

  mirvano::THostState Handle() const { return handle_; }
  mirvano::TMSQLConnection* State() { return &state_; }

 private:
  mirvano::TMSQLConnection state_;
  mirvano::THostState handle_ = 0;
};

// The night audit's mark on the workstation's row of Terminals, for the
// lifetime of the object. A mark that cannot be set or cleared is reported
// and the night audit goes on.
class TNightAuditMark {
 public:
  TNightAuditMark(mirvano::TMSQLConnection* AState, std::string ATerminal)
      : state_(AState), terminal_(std::move(ATerminal)) {
    bool marked = false;
    try {
      marked = mirvano::TTerminalFX::SetNightAuditRunning(state_, terminal_, true);
    } catch (const std::exception& e) {
      std::cerr << "nightaudit: " << e.what() << "\n";
    }
    if (!marked) std::cerr << "nightaudit: cannot mark terminal " << terminal_ << " as running the night audit\n";
  }
  ~TNightAuditMark() {
    try {
      mirvano::TTerminalFX::SetNightAuditRunning(state_, terminal_, false);
    } catch (const std::exception& e) {
      std::cerr << "nightaudit: cannot clear the night-audit mark: " << e.what() << "\n";
    }
  }
  TNightAuditMark(const TNightAuditMark&) = delete;
  TNightAuditMark& operator=(const TNightAuditMark&) = delete;

 private:
  mirvano::TMSQLConnection* state_;
  std::string terminal_;
};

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
  std::cerr << "usage: nightaudit --library PATH [--work-dir DIR] [--no-host-state] DAYFILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string library, workDir, dayFile;
  bool hostState = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--library" && i + 1 < argc) library = argv[++i];
    else if (arg == "--no-host-state") hostState = false;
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
    if (mirvano::ExtractFilePath(library).empty()) library = "./" + library;
    TLibrary lib(library);
    // The script is found beside the day file, from the folder the program
    // started in.
    day.DatabaseScript = FullPath(day.DatabaseScript, mirvano::ExtractFilePath(mirvano::ExpandFileName(dayFile)));
    if (!workDir.empty()) {
      mirvano::ForceDirectories(workDir);
      if (!mirvano::SetCurrentDir(workDir)) throw std::runtime_error("cannot change to " + workDir);
    }
    const std::string cwd = mirvano::GetCurrentDir();

    // The database and the host's connection state on it, which carries the
    // night audit's mark while the library's routines run.
    const std::string database = FullPath(day.Database, cwd);
    CreateDatabase(database, day.DatabaseScript);
    THostConnection connection(database);
    auto mark = std::make_unique<TNightAuditMark>(connection.State(), mirvano::TWin32CL::GetTerminal(""));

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

    // Invoices, with their item rows from the database.
    std::vector<std::uint8_t> invoiceRecord(kInvoiceRecordSize, 0);
    std::uint8_t* invoiceVars = invoiceRecord.data();
    PutString(invoiceRecord, kExportFolder, day.ExportFolder);
    Put<double>(invoiceRecord, kExportDate, day.BusinessDate);
    Put<std::uint32_t>(invoiceRecord, kHostState, hostState ? connection.Handle() : 0);
    Check(lib.Routine<TSetRoutine>("SetInvoiceVars")(&invoiceVars, 0), "SetInvoiceVars");
    Check(lib.Routine<TRecordRoutine>("OpenInvoiceFile")(invoiceVars), "OpenInvoiceFile");
    Check(lib.Routine<TRecordRoutine>("WriteInvoiceHeader")(nullptr), "WriteInvoiceHeader");
    const auto writeInvoice = lib.Routine<TRecordRoutine>("WriteInvoiceLine");
    int failedInvoices = 0;
    for (const TInvoice& invoice : day.Invoices) {
      Put<std::int32_t>(invoiceRecord, kInvoiceBillNo, invoice.BillNo);
      Put<std::int32_t>(invoiceRecord, kInvoiceNo, invoice.InvoiceNo);
      Put<std::int32_t>(invoiceRecord, kBookingNumber, invoice.BookingNumber);
      Put<std::int32_t>(invoiceRecord, kDebtorNumber, invoice.DebtorNumber);
      Put<std::int32_t>(invoiceRecord, kPaymentDays, invoice.PaymentDays);
      Put<double>(invoiceRecord, kInvoiceDate, invoice.InvoiceDate);
      Put<std::int32_t>(invoiceRecord, kCodeSelector, invoice.CodeSelector);
      for (const auto& [offset, text] : invoice.Texts) PutString(invoiceRecord, offset, text);
      if (writeInvoice(invoiceVars) != 1) {
        ++failedInvoices;
        std::cerr << "nightaudit: invoice " << invoice.InvoiceNo << " (bill " << invoice.BillNo
                  << "): WriteInvoiceLine failed (see the daily log under Logs); going on\n";
      }
    }
    Check(lib.Routine<TRecordRoutine>("WriteInvoiceFooter")(nullptr), "WriteInvoiceFooter");
    Check(lib.Routine<TRecordRoutine>("CloseInvoiceFile")(invoiceVars), "CloseInvoiceFile");
    mark.reset();

    const std::string exportDir = FullPath(mirvano::AnsiToUtf8(day.ExportFolder), cwd);
    std::cout << "night audit of " << dayFile << ": " << day.Postings.size() << " postings and "
              << day.Invoices.size() - failedInvoices << " of " << day.Invoices.size() << " invoices exported ("
              << (hostState ? "items read on the host's connection state" : "items read on the default state")
              << ")\n";
    ListFolder(exportDir, "export files");
    const std::string logs = cwd + mirvano::PathDelim + "Logs";
    if (mirvano::DirectoryExists(logs)) ListFolder(logs, "daily log");
    if (failedInvoices > 0) return 1;
  } catch (const std::exception& e) {
    std::cerr << "nightaudit: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
