#include "export/MolnvardeTornsund.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "data/DataComponents.h"
#include "data/PoolableState.h"
#include "export/FinancialExportCompDBX.h"
#include "platform/os/FileSystem.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace mirvano {

static_assert(std::endian::native == std::endian::little,
              "the host's records are little-endian and read in place");

// --- host records -----------------------------------------------------------------

namespace {

template <class T>
T Get(const std::uint8_t* p, std::size_t at) {
  T v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

template <class T>
void Put(std::uint8_t* p, std::size_t at, T v) {
  std::memcpy(p + at, &v, sizeof v);
}

}  // namespace

std::string_view ReadShortString(const std::uint8_t* record, std::size_t offset) {
  // A length byte cannot exceed the 255 characters of the field.
  const std::size_t length = record[offset];
  return std::string_view(reinterpret_cast<const char*>(record + offset + 1), length);
}

void WriteShortString(std::uint8_t* record, std::size_t offset, std::string_view ansi) {
  const std::size_t length = std::min<std::size_t>(ansi.size(), 255);
  record[offset] = static_cast<std::uint8_t>(length);
  std::memcpy(record + offset + 1, ansi.data(), length);
}

Currency ReadMoney(const std::uint8_t* record, std::size_t offset) {
  return Currency::FromRaw(Get<std::int64_t>(record, offset));
}

TDateTime ReadDate(const std::uint8_t* record, std::size_t offset) {
  return Get<double>(record, offset);
}

std::int32_t ReadInt32(const std::uint8_t* record, std::size_t offset) {
  return Get<std::int32_t>(record, offset);
}

std::uint32_t ReadUInt32(const std::uint8_t* record, std::size_t offset) {
  return Get<std::uint32_t>(record, offset);
}

// --- file state in a record -----------------------------------------------------

namespace {

// Layout of the 730 bytes: a mark and the mode say that a file is open; the
// write-error flag beside the mode, with the system's error code after the
// name's length; the handle; the bytes in the buffer; the name (ANSI when it
// converts exactly, otherwise UTF-8, as the code page says); the buffer takes
// the rest.
constexpr std::uint32_t kOpenMark = 0x5346544Du;  // "MTFS"
constexpr std::uint8_t kModeClosed = 0;
constexpr std::uint8_t kModeOutput = 1;
constexpr std::uint16_t kCodePageUtf8 = 65001;
constexpr std::size_t kMarkAt = 0;
constexpr std::size_t kModeAt = 4;
constexpr std::size_t kWriteErrorAt = 5;
constexpr std::size_t kCodePageAt = 6;
constexpr std::size_t kHandleAt = 8;
constexpr std::size_t kUsedAt = 16;
constexpr std::size_t kNameLengthAt = 18;
constexpr std::size_t kErrorCodeAt = 20;
constexpr std::size_t kNameAt = 24;
// Longest name: a 255-character folder, a delimiter and a 66-character file
// name in UTF-8 at up to two bytes a character, with room to spare.
constexpr std::size_t kMaxName = 578;
constexpr std::size_t kMinBuffer = 128;
static_assert(kHandleAt + sizeof(THandle) <= kUsedAt);
static_assert(kErrorCodeAt + sizeof(std::int32_t) <= kNameAt);
static_assert(kNameAt + kMaxName + kMinBuffer <= kFileStateSize,
              "the file state must fit in the record's 730-byte area");

// A daily file that the merge cannot read; the merge leaves it out.
MIRVANO_DECLARE_EXCEPTION(EDailyFileReadError, EExportFileError);

template <class E = EExportFileError>
[[noreturn]] void RaiseFileError(const char* pattern, const String& name, int code) {
  throw E(Format(pattern, {name, SysErrorMessage(code)}));
}

}  // namespace

bool TFileState::IsOpen() const {
  // The lengths are checked too, so that a damaged area is never written
  // beyond its 730 bytes.
  return Get<std::uint32_t>(area_, kMarkAt) == kOpenMark && area_[kModeAt] == kModeOutput &&
         Get<std::uint16_t>(area_, kNameLengthAt) <= kMaxName &&
         Get<std::uint16_t>(area_, kUsedAt) <= BufferCapacity();
}

std::size_t TFileState::BufferCapacity() const {
  return kFileStateSize - kNameAt - Get<std::uint16_t>(area_, kNameLengthAt);
}

String TFileState::FileName() const {
  const std::uint16_t length = std::min<std::uint16_t>(Get<std::uint16_t>(area_, kNameLengthAt), kMaxName);
  const std::string_view stored(reinterpret_cast<const char*>(area_ + kNameAt), length);
  if (Get<std::uint16_t>(area_, kCodePageAt) == kCodePageUtf8) return String(stored);
  return AnsiToUtf8(stored);
}

void TFileState::Rewrite(const String& name) {
  // A file left open in the area (an export given up without its close) is
  // closed first, so that its bytes reach its file and a failed create below
  // leaves the area not open rather than pointing at the earlier file.
  if (IsOpen()) {
    try {
      Close();
    } catch (const Exception&) {
    }
  }
  bool exact = false;
  const std::string ansi = Utf8ToAnsi(name, &exact);
  const std::string& stored = exact ? ansi : name;
  if (stored.size() > kMaxName)
    throw EExportFileError(Format("Cannot create file \"%s\". The file name is too long", {name}));
  const THandle handle = FileCreate(name);
  if (handle == kInvalidHandle) RaiseFileError("Cannot create file \"%s\". %s", name, LastOSError());
  Put<std::uint32_t>(area_, kMarkAt, kOpenMark);
  area_[kModeAt] = kModeOutput;
  area_[kWriteErrorAt] = 0;
  Put<std::int32_t>(area_, kErrorCodeAt, 0);
  Put<std::uint16_t>(area_, kCodePageAt,
                     exact ? static_cast<std::uint16_t>(SystemAnsiCodePage()) : kCodePageUtf8);
  Put<THandle>(area_, kHandleAt, handle);
  Put<std::uint16_t>(area_, kUsedAt, 0);
  Put<std::uint16_t>(area_, kNameLengthAt, static_cast<std::uint16_t>(stored.size()));
  std::memcpy(area_ + kNameAt, stored.data(), stored.size());
}

void TFileState::CheckWritable() const {
  if (!IsOpen()) throw EExportFileError("File not open");
  if (area_[kWriteErrorAt] != 0)
    RaiseFileError("An earlier write to file \"%s\" failed. %s", FileName(),
                   Get<std::int32_t>(area_, kErrorCodeAt));
}

void TFileState::FailWrite(int code) {
  area_[kWriteErrorAt] = 1;
  Put<std::int32_t>(area_, kErrorCodeAt, code);
  RaiseFileError("Cannot write to file \"%s\". %s", FileName(), code);
}

void TFileState::Write(std::string_view bytes) {
  CheckWritable();
  const std::size_t capacity = BufferCapacity();
  std::uint8_t* buffer = area_ + kFileStateSize - capacity;
  std::size_t used = Get<std::uint16_t>(area_, kUsedAt);
  while (!bytes.empty()) {
    const std::size_t n = std::min(capacity - used, bytes.size());
    std::memcpy(buffer + used, bytes.data(), n);
    used += n;
    bytes.remove_prefix(n);
    Put<std::uint16_t>(area_, kUsedAt, static_cast<std::uint16_t>(used));
    if (used == capacity) {
      Flush();
      used = 0;
    }
  }
}

void TFileState::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

void TFileState::Flush() {
  CheckWritable();
  const std::size_t used = Get<std::uint16_t>(area_, kUsedAt);
  if (used == 0) return;
  const std::size_t capacity = BufferCapacity();
  // Bytes the system refused are dropped: the system may have taken part of
  // them, and the error sticks, so nothing is written after the gap.
  Put<std::uint16_t>(area_, kUsedAt, 0);
  if (!FileWriteAll(Get<THandle>(area_, kHandleAt), area_ + kFileStateSize - capacity, used))
    FailWrite(LastOSError());
}

void TFileState::Sync() {
  Flush();
  if (!FileSync(Get<THandle>(area_, kHandleAt))) FailWrite(LastOSError());
}

void TFileState::Close() {
  if (!IsOpen()) throw EExportFileError("File not open");
  const String name = FileName();
  String failure;
  try {
    Flush();
  } catch (const Exception& e) {
    failure = e.Message();
  }
  const bool closed = FileClose(Get<THandle>(area_, kHandleAt));
  const int code = LastOSError();
  area_[kModeAt] = kModeClosed;
  Put<std::uint32_t>(area_, kMarkAt, 0);
  if (!failure.empty()) throw EExportFileError(failure);
  if (!closed) RaiseFileError("Cannot close file \"%s\". %s", name, code);
}

// --- the merge's reader -----------------------------------------------------------

namespace {

// Reads a text file line by line; a line ends at CR, LF or CR LF. Failures
// raise EDailyFileReadError.
class TLineReader {
 public:
  void Open(const String& name) {
    Close();
    handle_ = FileOpenRead(name);
    if (handle_ == kInvalidHandle)
      RaiseFileError<EDailyFileReadError>("Cannot open file \"%s\". %s", name, LastOSError());
    name_ = name;
    begin_ = end_ = 0;
    atEnd_ = false;
  }

  // The next line without its end; false at the end of the file.
  bool ReadLine(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (begin_ == end_ && !Fill()) return any;
      any = true;
      const char* start = buffer_.data() + begin_;
      const char* stop = buffer_.data() + end_;
      const char* hit = std::find_if(start, stop, [](char c) { return c == '\r' || c == '\n'; });
      line.append(start, hit);
      begin_ += static_cast<std::size_t>(hit - start);
      if (hit == stop) continue;
      const char terminator = *hit;
      ++begin_;
      if (terminator == '\r') {
        if (begin_ == end_) Fill();
        if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
      }
      return true;
    }
  }

  void Close() noexcept {
    if (handle_ != kInvalidHandle) FileClose(handle_);
    handle_ = kInvalidHandle;
  }

 private:
  bool Fill() {
    if (atEnd_) return false;
    const long n = FileRead(handle_, buffer_.data(), buffer_.size());
    if (n < 0) RaiseFileError<EDailyFileReadError>("Cannot read file \"%s\". %s", name_, LastOSError());
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    if (n == 0) atEnd_ = true;
    return n > 0;
  }

  THandle handle_ = kInvalidHandle;
  String name_;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
};

// The one reader through which the merge reads the daily files.
TLineReader& MergeReader() {
  static TLineReader reader;
  return reader;
}

}  // namespace

// --- bookkeeping ------------------------------------------------------------------

Currency RoundedLinesTotal;

namespace {

const String kDelim(1, PathDelim);

// The host's date as the file names and the header show it; a value that is
// no date of the years 1 to 9999 is refused rather than turned into a name.
TDateTime CheckedDate(TDateTime date) {
  if (!(date >= -693593.0 && date < 2958466.0))
    throw EConvertError(Format("Invalid business date (%s)", {FloatToStr(date)}));
  return date;
}

String DayText(TDateTime date) { return FormatDateTime("yyyymmdd", CheckedDate(date)); }
String MonthText(TDateTime date) { return FormatDateTime("yyyymm", CheckedDate(date)); }

String FolderOf(const std::uint8_t* record, std::size_t offset) {
  return AnsiToUtf8(ReadShortString(record, offset));
}

// Creates the export folder when it names something.
void PrepareFolder(const String& folder) {
  if (!Trim(folder).empty()) ForceFolder(folder);
}

// A posting line is built in place, without heap work: it runs once per
// posting of the day.
constexpr std::size_t kHeadLength = 50;
constexpr std::size_t kMaxTailLength = 15 + 1 + 2 + 3 + 2;

// Positions 1 to 50: "21", cost centre and the account's first four
// characters right-aligned in 9 (the last 9 when longer), 9 blanks, the text
// cut or filled to 30.
void PostingLineHead(char* out, std::string_view costCentre, std::string_view account,
                     std::string_view text) {
  out[0] = '2';
  out[1] = '1';
  std::memset(out + 2, ' ', 18);
  const std::string_view account4 = account.substr(0, 4);
  const std::size_t take = std::min<std::size_t>(costCentre.size() + account4.size(), 9);
  char* end = out + 11;
  const std::size_t fromAccount = std::min(take, account4.size());
  end -= fromAccount;
  std::memcpy(end, account4.data() + account4.size() - fromAccount, fromAccount);
  const std::size_t fromCostCentre = take - fromAccount;
  end -= fromCostCentre;
  std::memcpy(end, costCentre.data() + costCentre.size() - fromCostCentre, fromCostCentre);
  const std::size_t t = std::min<std::size_t>(text.size(), 30);
  std::memcpy(out + 20, text.data(), t);
  std::memset(out + 20 + t, ' ', 30 - t);
}

// Positions 51 on: the last 15 digits of the amount in hundredths, zero-filled,
// the sign, "HO", characters 5 to 7 of the account and CR LF. Answers the
// length.
std::size_t PostingLineTail(char* out, std::uint64_t hundredths, char sign, std::string_view account) {
  for (int i = 14; i >= 0; --i) {
    out[i] = static_cast<char>('0' + hundredths % 10);
    hundredths /= 10;
  }
  out[15] = sign;
  out[16] = 'H';
  out[17] = 'O';
  std::size_t n = 18;
  if (account.size() > 4) {
    const std::string_view code = account.substr(4, 3);
    std::memcpy(out + n, code.data(), code.size());
    n += code.size();
  }
  out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

std::uint64_t HundredthsOf(long double rounded) {
  return static_cast<std::uint64_t>(RoundToNearest(std::fabs(rounded) * 100.0L));
}

// A money amount from extended precision, brought to the nearest integer.
std::int64_t RawMoney(long double tenThousandths) {
  const long double r = RoundToNearest(tenThousandths);
  if (!(std::fabs(r) < 9223372036854775807.0L)) throw EInvalidOp("Invalid floating point operation");
  return static_cast<std::int64_t>(r);
}

std::uint8_t* Need(std::uint8_t* record) {
  if (record == nullptr) throw Exception("Invalid record address (nil)");
  return record;
}

std::uint8_t* Need(std::uint8_t** reference) {
  if (reference == nullptr) throw Exception("Invalid record reference (nil)");
  return Need(*reference);
}

// Runs a routine's work: a failure is logged with the routine's fixed text
// and answered with 0; nothing leaves the routine.
template <class Work>
std::uint8_t Guarded(const char* fixedText, Work&& work) noexcept {
  try {
    return work() ? 1 : 0;
  } catch (const std::exception& e) {
    LogExportMessage(String(fixedText) + e.what());
  } catch (...) {
    LogExportMessage(String(fixedText) + "Unknown failure");
  }
  return 0;
}

const char kSetBookKeepingVarsText[] = "Error : Cannot set BookKeepingVars for MolnvardeTornsund. - ";
const char kOpenBookKeepingText[] =
    "Error : Cannot create Bookkeeping Export File for MolnvardeTornsund. - ";
const char kHeaderText[] = "Error : Cannot write MolnvardeTornsund Header. - ";
const char kLineText[] = "Error : Cannot write MolnvardeTornsund Line. - ";
const char kFooterText[] = "Error : Cannot write MolnvardeTornsund Footer. - ";
const char kCloseBookKeepingText[] =
    "Error : Cannot close MolnvardeTornsund Bookkeeping Export File. - ";
const char kSetInvoiceVarsText[] = "Error : Cannot set InvoiceVars for MolnvardeTornsund. - ";
const char kOpenInvoiceText[] = "Error : Cannot create Invoice Export File for MolnvardeTornsund. - ";
const char kInvoiceLineText[] = "Error : Cannot write MolnvardeTornsund Invoice Line. - ";
const char kCloseInvoiceText[] = "Error : Cannot close MolnvardeTornsund Invoice Export File. - ";
const char kMergeText[] =
    "Error : Cannot transfer Bookkeeping Export daily files into a monthly file. "
    "MolnvardeTornsund. - ";

void WriteFieldSeparator(std::uint8_t* record) {
  WriteShortString(record, BookKeepingVars::FieldSeparator, kFieldSeparator);
}

}  // namespace

String BookKeepingFileName(const String& folder, TDateTime date) {
  return folder + kDelim + DayText(date) + kDailyFileSuffix;
}

String MonthlyFileName(const String& folder, TDateTime date) {
  return folder + kDelim + MonthText(date) + ".TXT";
}

String DailyFilesMask(TDateTime date) { return MonthText(date) + "??" + kDailyFileSuffix; }

long double RoundedAmount(Currency amount) {
  return DecimalRound(static_cast<long double>(amount.Raw()) / 10000.0L, 2);
}

String MonthlyTempFileName(const String& folder, TDateTime date) {
  return MonthlyFileName(folder, date) + ".tmp";
}

bool MergeDailyBookkeepingFiles(std::uint8_t* record) {
  const String folder = FolderOf(record, BookKeepingVars::ExportFolder);
  const TDateTime date = ReadDate(record, BookKeepingVars::ExportDate);
  TFileState monthly(record + BookKeepingVars::BookKeepingFile);
  TLineReader& reader = MergeReader();
  String temp;
  // Put before the failure's message once the monthly file is known.
  String context;
  bool opened = false;
  try {
    const String mask = DailyFilesMask(date);
    // Searched where the names below are opened: folder, delimiter, name.
    std::vector<String> names = FindFiles(folder + kDelim, mask);
    // Name order is day order, whatever order the folder yields.
    std::sort(names.begin(), names.end());
    if (names.empty())
      throw EExportFileError(Format("No daily file matches \"%s\" in \"%s\"", {mask, folder}));
    const String target = MonthlyFileName(folder, date);
    temp = MonthlyTempFileName(folder, date);
    context = Format("Monthly file \"%s\" not written. ", {target});
    // A temporary file that an unfinished earlier merge left is replaced.
    RemoveFile(temp);
    monthly.Rewrite(temp);
    opened = true;
    bool complete = true;
    std::string line;
    for (const String& name : names) {
      // Only reading is caught here: a failure to write ends the merge.
      try {
        reader.Open(folder + kDelim + name);
        while (reader.ReadLine(line)) monthly.WriteLine(line);
      } catch (const EDailyFileReadError& e) {
        complete = false;
        LogExportMessage("Error : Transfer error in file - \"" + name + "\" - " + e.what());
      }
      reader.Close();
    }
    // The monthly file takes its name only once all of it is on the device,
    // and the merge succeeds only once the new name is too: until its folder
    // is synced, a power cut can bring the earlier monthly file back. The
    // rename is not undone when the folder cannot be synced.
    monthly.Sync();
    opened = false;
    monthly.Close();
    if (!RenameFile(temp, target)) {
      const int code = LastOSError();
      throw EExportFileError(
          Format("Cannot rename file \"%s\" to \"%s\". %s", {temp, target, SysErrorMessage(code)}));
    }
    context = Format("Monthly file \"%s\" written, not synced. ", {target});
    // An empty export folder puts the files in the root of the current drive.
    const String targetFolder = folder.empty() ? kDelim : folder;
    if (!SyncFolder(targetFolder)) {
      const int code = LastOSError();
      throw EExportFileError(
          Format("Cannot sync folder \"%s\". %s", {targetFolder, SysErrorMessage(code)}));
    }
    // A daily file left out makes the month incomplete.
    return complete;
  } catch (const std::exception& e) {
    reader.Close();
    if (opened) {
      try {
        monthly.Close();
      } catch (const std::exception&) {
        // The failure that ended the merge is the one reported.
      }
    }
    if (!temp.empty()) RemoveFile(temp);
    LogExportMessage(kMergeText + context + e.what());
    return false;
  }
}

// --- invoices ---------------------------------------------------------------------

namespace {

const char kInvoiceItemText[] = "Error : Cannot write MolnvardeTornsund Invoice Itemized Line. - ";
const char kFreeQueryText[] = "Error : Cannot free Query. - ";

// "Vistelse på patienthotellet i Tornsund" in the ANSI code page.
const char kStayText[] = "Vistelse p\xE5 patienthotellet i Tornsund";

const char* CodeFor(std::int32_t codeSelector) { return codeSelector == 1 ? "620" : "600"; }

// `ansi` left-aligned in `width` bytes: blank-filled, cut after `width`.
void AppendField(std::string& line, std::string_view ansi, std::size_t width) {
  const std::size_t n = std::min(ansi.size(), width);
  line.append(ansi.data(), n);
  line.append(width - n, ' ');
}

// The last `width` characters of `digits` after `width` zeros.
void AppendZeroFilled(std::string& line, std::string_view digits, std::size_t width) {
  if (digits.size() >= width) {
    line.append(digits.substr(digits.size() - width));
  } else {
    line.append(width - digits.size(), '0');
    line.append(digits);
  }
}

std::string AnsiOf(const String& utf8) { return Utf8ToAnsi(utf8); }
String Utf8Field(const std::uint8_t* record, std::size_t offset) {
  return AnsiToUtf8(ReadShortString(record, offset));
}

std::string CustomerRecord(const std::uint8_t* record) {
  const std::int32_t codeSelector = ReadInt32(record, InvoiceVars::CodeSelector);
  std::string line = "KP";
  AppendField(line, AnsiOf(NormalizeIdNumber(Utf8Field(record, InvoiceVars::IdNumber))), 12);
  AppendField(line,
              std::string(ReadShortString(record, InvoiceVars::CustomerName1)) + " " +
                  std::string(ReadShortString(record, InvoiceVars::CustomerName2)),
              35);
  line.append(35, ' ');
  AppendField(line, ReadShortString(record, InvoiceVars::CustomerAddress), 35);
  AppendField(line,
              AnsiOf(FormatPostalCode(Utf8Field(record, InvoiceVars::CustomerZipCode))) + " " +
                  std::string(ReadShortString(record, InvoiceVars::CustomerCity)),
              25);
  line.append(CodeFor(codeSelector));
  AppendField(line, ReadShortString(record, InvoiceVars::CustomerExtraText), 27);
  AppendField(line, "KundNr. : " + std::string(ReadShortString(record, InvoiceVars::CustomerNo)), 27);
  return line;
}

std::string HeadRecord(const std::uint8_t* record) {
  std::string line = "HP  ";
  AppendZeroFilled(line, IntToStr(ReadInt32(record, InvoiceVars::InvoiceNo)), 8);
  line.append(AnsiOf(NormalizeIdNumber(Utf8Field(record, InvoiceVars::IdNumber))));
  line.append("D00000000");
  const TDateTime invoiceDate = CheckedDate(ReadDate(record, InvoiceVars::InvoiceDate));
  line.append(DayText(invoiceDate));
  line.append(DayText(AddDays(ReadInt32(record, InvoiceVars::PaymentDays), invoiceDate)));
  AppendField(line, "Nota Nummer : " + IntToStr(ReadInt32(record, InvoiceVars::InvoiceBillNo)), 30);
  AppendField(line, "Bokningsnummer : " + IntToStr(ReadInt32(record, InvoiceVars::BookingNumber)), 30);
  line.append(10, ' ');
  return line;
}

std::string TextRecord() {
  std::string line = "RU";
  AppendField(line, kStayText, 50);
  return line;
}

// The host's connection state: null for 0. A value that stands for no state
// is refused rather than taken for 0, so that the items of an invoice are
// never read from another database than the host's.
TXState* HostStateOfRecord(const std::uint8_t* record) {
  const THostState value = ReadUInt32(record, InvoiceVars::HostState);
  if (value == 0) return nullptr;
  auto* state = dynamic_cast<TXState*>(StateOfHostState(value));
  if (state == nullptr) throw Exception(Format("Invalid HostState (%s)", {IntToStr(static_cast<std::int64_t>(value))}));
  return state;
}

std::string ItemRecord(TExtQuery& query, const char* code) {
  std::string line = "RP";
  line.append(code);
  line.append("299991666");
  line.append(16, ' ');
  const TField& text = query.FieldByName("TextOverWrite");
  AppendField(line, text.IsNull() ? std::string() : AnsiOf(text.AsString()), 45);
  const TField& vat = query.FieldByName("VATValue");
  const std::int32_t rate = vat.IsNull() ? 0 : vat.AsInteger();
  const TInvoiceItemAmounts a = InvoiceItemAmounts(rate, query.FieldByName("PriceOverWrite").AsCurrency());
  line.push_back(static_cast<char>('0' + a.VatCode / 10));
  line.push_back(static_cast<char>('0' + a.VatCode % 10));
  line.push_back(a.Sign);
  AppendZeroFilled(line, std::to_string(a.Hundredths), 14);
  line.push_back(a.Sign);
  AppendZeroFilled(line, AnsiOf(query.FieldByName("Pieces").AsString()), 14);
  return line;
}

}  // namespace

String InvoiceFileName(const String& folder, TDateTime date) {
  return folder + kDelim + DayText(date) + kInvoiceFileSuffix;
}

String NormalizeIdNumber(const String& Text) {
  String s = Text;
  const std::size_t slash = s.find('/');
  if (slash != String::npos) s.erase(slash);
  for (const char* c : {"-", "(", ")", " "}) s = RemoveChar(s, c);
  s = Trim(s);
  const int length = Length(s);
  if (length == 11) s = (s[0] == '0' ? "2" : "1") + s;
  if (length == 10) {
    const String year = RightChars(IntToStr(YearOf(Now())), 2);
    s = (LeftChars(s, 2) > year ? "19" : "20") + s;
  } else {
    s = CopyRange(s, 2, Length(s));
  }
  return RightChars(String(12, 'x') + s, 12);
}

String FormatPostalCode(const String& Text) {
  const String s = ReplaceAll(" ", "", Text, false);
  if (s.empty()) return s;
  return LeftChars(s, 3) + " " + CopyRange(s, 4, 5);
}

int VatCodeForRate(std::int32_t rate) {
  switch (rate) {
    case 6:
      return 1;
    case 12:
      return 2;
    case 25:
      return 3;
    default:
      return 0;
  }
}

char AmountSignChar(long double amount) { return amount < 0 ? '-' : '0'; }

TInvoiceItemAmounts InvoiceItemAmounts(std::int32_t rate, Currency price) {
  TInvoiceItemAmounts a;
  const long double share = static_cast<long double>(VatShareOfGross(rate, 4));
  const long double gross = static_cast<long double>(price.Raw());
  a.Vat = RawMoney(gross * (share / 100.0L));
  a.Net = DecimalRound((gross - static_cast<long double>(a.Vat)) / 10000.0L, 2);
  a.Hundredths = HundredthsOf(a.Net);
  a.Sign = AmountSignChar(a.Net);
  a.VatCode = VatCodeForRate(rate);
  return a;
}

const std::vector<String>& InvoiceItemSQL() {
  static const std::vector<String> lines = {
      "SELECT * FROM Transactions WITH ( NOLOCK )", " WHERE ( InvoiceBillNumber = :BillNo",
      " AND ( ShowOnBillFlag = 1 )", " AND ( MovedDeleted = 0 )", " AND ( Payment NOT IN (1, 2)))"};
  return lines;
}

bool WriteInvoiceItemLines(std::uint8_t* record) {
  // A query that cannot be made is the caller's failure.
  TExtQuery* query = new TExtQuery(nullptr, HostStateOfRecord(record));
  try {
    TFileState file(record + InvoiceVars::InvoiceFile);
    const char* code = CodeFor(ReadInt32(record, InvoiceVars::CodeSelector));
    query->SQL().Clear();
    for (const String& line : InvoiceItemSQL()) query->SQL().Add(line);
    query->ParamByName("BillNo").SetAsInteger(ReadInt32(record, InvoiceVars::InvoiceBillNo));
    query->Open();
    query->First();
    while (!query->Eof()) {
      file.WriteLine(ItemRecord(*query, code));
      query->Next();
    }
    // Closing is the part of freeing that can fail; the query counts as
    // freed only once it is deleted.
    query->Close();
    delete query;
    query = nullptr;
    return true;
  } catch (const std::exception& e) {
    LogExportMessage(kInvoiceItemText + String(e.what()));
  } catch (...) {
    LogExportMessage(kInvoiceItemText + String("Unknown failure"));
  }
  if (query != nullptr) {
    TExtQuery* doomed = query;
    query = nullptr;
    try {
      doomed->Close();
    } catch (const std::exception& e) {
      LogExportMessage(kFreeQueryText + String(e.what()));
    } catch (...) {
      LogExportMessage(kFreeQueryText + String("Unknown failure"));
    }
    delete doomed;
  }
  return false;
}

// --- units -------------------------------------------------------------------------

namespace {
void MolnvardeTornsundStartUp() { RoundedLinesTotal = Currency(); }
void MolnvardeTornsundShutDown() { WaitMs(125); }
}  // namespace

const std::vector<TUnitEntry>& ExportUnits() {
  static const std::vector<TUnitEntry> units = {
      {"FinancialExportCompDBX", nullptr, nullptr},
      {"MolnvardeTornsund", &MolnvardeTornsundStartUp, &MolnvardeTornsundShutDown},
  };
  return units;
}

}  // namespace mirvano

// --- the eighteen routines ------------------------------------------------------------

using namespace mirvano;

extern "C" {

std::uint8_t MIRVANO_STDCALL SetBookKeepingVars(std::uint8_t** vars, std::int32_t) {
  return Guarded(kSetBookKeepingVarsText, [&] {
    WriteFieldSeparator(Need(vars));
    RoundedLinesTotal = Currency();
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL OpenBookKeepingFile(std::uint8_t* vars) {
  return Guarded(kOpenBookKeepingText, [&] {
    std::uint8_t* record = Need(vars);
    const String folder = FolderOf(record, BookKeepingVars::ExportFolder);
    PrepareFolder(folder);
    TFileState(record + BookKeepingVars::BookKeepingFile)
        .Rewrite(BookKeepingFileName(folder, ReadDate(record, BookKeepingVars::ExportDate)));
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL WriteBookKeepingHeader(std::uint8_t* vars) {
  return Guarded(kHeaderText, [&] {
    std::uint8_t* record = Need(vars);
    TFileState(record + BookKeepingVars::BookKeepingFile)
        .WriteLine("A" + DayText(ReadDate(record, BookKeepingVars::ExportDate)));
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL WriteBookKeepingLine(std::uint8_t* vars) {
  return Guarded(kLineText, [&] {
    std::uint8_t* record = Need(vars);
    const std::string_view account = ReadShortString(record, BookKeepingVars::PostingAccount);
    const Currency amount = ReadMoney(record, BookKeepingVars::PostingAmount);
    TFileState file(record + BookKeepingVars::BookKeepingFile);
    char line[kHeadLength + kMaxTailLength];
    PostingLineHead(line, ReadShortString(record, BookKeepingVars::PostingCostCentre), account,
                    ReadShortString(record, BookKeepingVars::PostingText));
    file.Write(std::string_view(line, kHeadLength));
    // The posting counts from here on, whether or not the rest of its line
    // can be written.
    const long double rounded = RoundedAmount(amount);
    RoundedLinesTotal = Currency::FromRaw(
        RawMoney(static_cast<long double>(RoundedLinesTotal.Raw()) + rounded * 10000.0L));
    const std::size_t n = PostingLineTail(line, HundredthsOf(rounded), amount.Raw() > 0 ? '+' : '-', account);
    file.Write(std::string_view(line, n));
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL WriteBookKeepingFooter(std::uint8_t** vars) {
  return Guarded(kFooterText, [&] {
    std::uint8_t* record = Need(vars);
    const long double difference =
        static_cast<long double>(ReadMoney(record, BookKeepingVars::ExportTotal).Raw()) -
        static_cast<long double>(RoundedLinesTotal.Raw());
    const std::int64_t d = RawMoney(DecimalRound(difference / 10000.0L, 2) * 10000.0L);
    if (d == 0) return true;
    WriteShortString(record, BookKeepingVars::PostingAccount, kRoundingAccount);
    WriteShortString(record, BookKeepingVars::PostingCostCentre, kRoundingCostCentre);
    const std::string_view account = ReadShortString(record, BookKeepingVars::PostingAccount);
    TFileState file(record + BookKeepingVars::BookKeepingFile);
    char line[kHeadLength + kMaxTailLength];
    PostingLineHead(line, ReadShortString(record, BookKeepingVars::PostingCostCentre), account,
                    kRoundingText);
    file.Write(std::string_view(line, kHeadLength));
    const std::uint64_t hundredths = static_cast<std::uint64_t>(d < 0 ? -d : d) / 100;
    const std::size_t n = PostingLineTail(line, hundredths, d > 0 ? '+' : '-', account);
    file.Write(std::string_view(line, n));
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL CloseBookKeepingFile(std::uint8_t* vars) {
  return Guarded(kCloseBookKeepingText, [&] {
    std::uint8_t* record = Need(vars);
    TFileState(record + BookKeepingVars::BookKeepingFile).Close();
    if (IsLastDayOfMonth(CheckedDate(ReadDate(record, BookKeepingVars::ExportDate))))
      return MergeDailyBookkeepingFiles(record);
    return true;
  });
}

char16_t MIRVANO_STDCALL GetDecSep(char16_t c) { return c == u',' ? u'.' : u','; }

std::uint8_t MIRVANO_STDCALL SetInvoiceVars(std::uint8_t** vars, std::int32_t) {
  return Guarded(kSetInvoiceVarsText, [&] {
    std::uint8_t* record = Need(vars);
    WriteFieldSeparator(record);
    record[InvoiceVars::InvoiceFlag] = 0;
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL OpenInvoiceFile(std::uint8_t* vars) {
  return Guarded(kOpenInvoiceText, [&] {
    std::uint8_t* record = Need(vars);
    const String folder = FolderOf(record, InvoiceVars::ExportFolder);
    PrepareFolder(folder);
    TFileState(record + InvoiceVars::InvoiceFile)
        .Rewrite(InvoiceFileName(folder, ReadDate(record, InvoiceVars::ExportDate)));
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL WriteInvoiceHeader(void*) { return 1; }

std::uint8_t MIRVANO_STDCALL WriteInvoiceLine(std::uint8_t* vars) {
  return Guarded(kInvoiceLineText, [&] {
    std::uint8_t* record = Need(vars);
    if (ReadInt32(record, InvoiceVars::DebtorNumber) == InvoiceVars::ExcludedDebtor) return true;
    TFileState file(record + InvoiceVars::InvoiceFile);
    file.WriteLine("START");
    file.WriteLine(CustomerRecord(record));
    file.WriteLine(HeadRecord(record));
    file.WriteLine(TextRecord());
    if (!WriteInvoiceItemLines(record)) return false;
    file.WriteLine("SLUT");
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL WriteInvoiceFooter(void*) { return 1; }

std::uint8_t MIRVANO_STDCALL CloseInvoiceFile(std::uint8_t* vars) {
  return Guarded(kCloseInvoiceText, [&] {
    TFileState(Need(vars) + InvoiceVars::InvoiceFile).Close();
    return true;
  });
}

std::uint8_t MIRVANO_STDCALL OpenCustomerFile(void*) { return 1; }
std::uint8_t MIRVANO_STDCALL WriteCustomerHeader(void*) { return 1; }
std::uint8_t MIRVANO_STDCALL WriteCustomerLine(void*) { return 1; }
std::uint8_t MIRVANO_STDCALL WriteCustomerFooter(void*) { return 1; }
std::uint8_t MIRVANO_STDCALL CloseCustomerFile(void*) { return 1; }

}  // extern "C"
