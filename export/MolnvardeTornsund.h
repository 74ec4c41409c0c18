// The export to the economy system: the host's records, the eighteen routines
// that the host calls, the bookkeeping file with its rounding line and the
// month-end merge, and the invoice file.
//
// The host's records are byte blocks that the host lays out and owns. The
// module reads and writes them only at the offsets below, through the
// accessors of this header; every other byte belongs to the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/UnitList.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

// Calling convention and visibility of the exported routines: standard call on
// 32-bit Windows (the .def file strips the decoration), default visibility on
// Linux where the rest of the library is hidden.
#ifdef _WIN32
#define MIRVANO_STDCALL __stdcall
#define MIRVANO_EXPORTED
#else
#define MIRVANO_STDCALL
#define MIRVANO_EXPORTED __attribute__((visibility("default")))
#endif

namespace mirvano {

// --- host records -----------------------------------------------------------------

// Offsets in the bookkeeping record TBookKeepingVars.
namespace BookKeepingVars {
inline constexpr std::size_t FieldSeparator = 14;
inline constexpr std::size_t ExportFolder = 3855;
inline constexpr std::size_t ExportDate = 4488;
inline constexpr std::size_t ExportTotal = 4496;
inline constexpr std::size_t PostingAccount = 5052;
inline constexpr std::size_t PostingText = 5308;
inline constexpr std::size_t PostingCostCentre = 5820;
inline constexpr std::size_t PostingAmount = 6336;
inline constexpr std::size_t BookKeepingFile = 6408;
inline constexpr std::size_t Size = 7138;  // end of the file state area
}  // namespace BookKeepingVars

// Offsets in the invoice record TInvoiceVars.
namespace InvoiceVars {
inline constexpr std::size_t FieldSeparator = 14;
inline constexpr std::size_t ExportFolder = 3855;
inline constexpr std::size_t ExportDate = 4488;
inline constexpr std::size_t HostState = 4788;
inline constexpr std::size_t InvoiceFlag = 4792;
inline constexpr std::size_t InvoiceBillNo = 4816;
inline constexpr std::size_t InvoiceNo = 4820;
inline constexpr std::size_t BookingNumber = 6380;
inline constexpr std::size_t DebtorNumber = 6388;
inline constexpr std::size_t PaymentDays = 6408;
inline constexpr std::size_t InvoiceDate = 6432;
inline constexpr std::size_t CustomerName1 = 7464;
inline constexpr std::size_t CustomerName2 = 7720;
inline constexpr std::size_t CustomerAddress = 7976;
inline constexpr std::size_t CustomerZipCode = 8744;
inline constexpr std::size_t CustomerCity = 9000;
inline constexpr std::size_t CustomerExtraText = 9256;
inline constexpr std::size_t CustomerNo = 9768;
inline constexpr std::size_t CodeSelector = 12368;
inline constexpr std::size_t IdNumber = 12372;
inline constexpr std::size_t InvoiceFile = 14948;
inline constexpr std::size_t Size = 15678;  // end of the file state area
// A debtor whose invoices are not exported.
inline constexpr std::int32_t ExcludedDebtor = 1665600;
}  // namespace InvoiceVars

// The bytes of the length-prefixed 8-bit string at `offset`: the length byte
// (0 to 255) and that many characters, never more than the field holds.
std::string_view ReadShortString(const std::uint8_t* record, std::size_t offset);
// Writes `ansi` (at most 255 bytes) as a length-prefixed string at `offset`;
// the bytes after it are left as they are.
void WriteShortString(std::uint8_t* record, std::size_t offset, std::string_view ansi);
Currency ReadMoney(const std::uint8_t* record, std::size_t offset);
TDateTime ReadDate(const std::uint8_t* record, std::size_t offset);
std::int32_t ReadInt32(const std::uint8_t* record, std::size_t offset);
std::uint32_t ReadUInt32(const std::uint8_t* record, std::size_t offset);

// The field separator that both set routines write: quote, comma, quote.
inline constexpr char kFieldSeparator[] = "\",\"";

// --- file state in a record -----------------------------------------------------

inline constexpr std::size_t kFileStateSize = 730;

// A failure of a file in a record's file state area or of the merge's reader.
MIRVANO_DECLARE_EXCEPTION(EExportFileError, Exception);

// A text file whose whole state (handle, buffer, name, code page, write
// error) lives in the 730 bytes of a record's file state area, so that each
// record can have a file open of its own. The object is only a view: it may
// be made anew on every call. Written text is taken as it is (ANSI bytes);
// lines end with CR LF.
//
// A write error sticks, as a stream's error state does: once the system has
// refused bytes of the file, every later write, flush and close of it raises,
// so that a file with a gap is never reported as written.
class TFileState {
 public:
  explicit TFileState(std::uint8_t* area) : area_(area) {}

  bool IsOpen() const;
  // Creates `name` (UTF-8), replacing a file of that name, and opens it for
  // writing, without a write error. The area is taken over whatever it held
  // before.
  void Rewrite(const String& name);
  void Write(std::string_view bytes);
  void WriteLine(std::string_view bytes);
  // Hands the buffered bytes to the system.
  void Flush();
  // Flushes and has the system write the file through to its device.
  void Sync();
  // Flushes and closes; raises when no file is open, when an earlier write
  // failed or when either step fails (the file is closed all the same).
  void Close();
  // The name of the open file, UTF-8.
  String FileName() const;
  // Bytes of the buffer for the current name.
  std::size_t BufferCapacity() const;

 private:
  // Raises when no file is open or an earlier write failed.
  void CheckWritable() const;
  // Keeps the write error `code` in the area and raises it.
  [[noreturn]] void FailWrite(int code);

  std::uint8_t* area_;
};

// --- bookkeeping ------------------------------------------------------------------

// Sum of the bookkeeping lines written since the last SetBookKeepingVars, each
// amount first brought to whole hundredths. One for the whole library.
extern Currency RoundedLinesTotal;

inline constexpr char kDailyFileSuffix[] = " Bookkeeping export from Mirvano to Molnvarde Tornsund.TXT";
// "Öresavrundning" in the ANSI code page.
inline constexpr char kRoundingText[] = "\xD6resavrundning";
inline constexpr char kRoundingAccount[] = "8593600";
inline constexpr char kRoundingCostCentre[] = "12101";

// File names for the export folder `folder` (UTF-8) and the business date.
String BookKeepingFileName(const String& folder, TDateTime date);
String MonthlyFileName(const String& folder, TDateTime date);
// The folder search mask of the month's daily files.
String DailyFilesMask(TDateTime date);

// The amount brought to two decimals, as a quotient in extended precision.
long double RoundedAmount(Currency amount);
// The name under which the merge writes the monthly file before it renames
// it: in the same folder, matching neither the daily files' mask nor the
// monthly file's name.
String MonthlyTempFileName(const String& folder, TDateTime date);
// Merges the month's daily files of the record's export folder and date into
// the monthly file, in name order. The monthly file is written under its
// temporary name and replaces an earlier monthly file only when all of it is
// written; a failure to write it removes the temporary file, leaves an
// earlier monthly file as it was, logs one line and answers false. After the
// rename the folder is synced; a folder that cannot be synced logs one line
// and answers false, the monthly file keeping its new content. A daily
// file that cannot be read is logged and left out; the monthly file is
// written from the others and the answer is false. Answers true when every
// daily file was copied. The daily files are never changed.
bool MergeDailyBookkeepingFiles(std::uint8_t* record);

// --- invoices ---------------------------------------------------------------------

inline constexpr char kInvoiceFileSuffix[] = " Invoice export from Mirvano to Molnvarde Tornsund.TXT";

// The invoice file's name for the export folder `folder` (UTF-8) and the
// business date.
String InvoiceFileName(const String& folder, TDateTime date);

// The personal or organisation number brought to 12 characters: the part
// before a first "/", without "-", "(", ")" and blanks, trimmed; a 10-digit
// number gets the century ("19" when its first two digits are greater, as
// text, than the last two digits of the current year, otherwise "20"); the
// result is filled on the left with "x" to 12 or cut to its last 12.
// Numbers of other lengths: an 11-character one first gets "2" (when it
// begins with "0") or "1" in front; every length but 10 then loses its first
// character before the filling.
String NormalizeIdNumber(const String& Text);
// The postal code without blanks as "NNN NN": its first three characters, a
// blank and its characters 4 and 5 as far as they exist; empty stays empty.
String FormatPostalCode(const String& Text);
// The VAT code of a rate in percent: 6 gives 1, 12 gives 2, 25 gives 3,
// any other rate 0.
int VatCodeForRate(std::int32_t rate);
// "0" for an amount of zero or more, "-" for a negative one.
char AmountSignChar(long double amount);

// The amounts of one item row.
struct TInvoiceItemAmounts {
  std::int64_t Vat = 0;         // ten-thousandths
  long double Net = 0;          // brought to two decimals
  std::uint64_t Hundredths = 0; // |Net| in whole hundredths
  char Sign = '0';
  int VatCode = 0;
};
// The VAT part of the gross price at the rate, the net amount and the codes
// of the item record.
TInvoiceItemAmounts InvoiceItemAmounts(std::int32_t rate, Currency price);

// The five lines of the item statement; the parameter is "BillNo".
const std::vector<String>& InvoiceItemSQL();

// Runs the item query of the invoice in the record (on its HostState, or on
// the default state when that is 0) and writes one item record per row into
// the record's invoice file. A failure after the query was made is logged
// with the itemized-line text and answered with false; a failure to make
// the query raises.
bool WriteInvoiceItemLines(std::uint8_t* record);

// --- units -------------------------------------------------------------------------

// The export module's own units in start order.
const std::vector<TUnitEntry>& ExportUnits();

}  // namespace mirvano

// --- the eighteen routines ------------------------------------------------------------

extern "C" {

// Arguments: a record (its address), a reference to a record (the address of a
// host variable that holds its address) or ignored. Results: 1 success, 0
// failure; every failure is logged in the daily log.
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL SetBookKeepingVars(std::uint8_t** vars, std::int32_t ignored);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL OpenBookKeepingFile(std::uint8_t* vars);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteBookKeepingHeader(std::uint8_t* vars);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteBookKeepingLine(std::uint8_t* vars);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteBookKeepingFooter(std::uint8_t** vars);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL CloseBookKeepingFile(std::uint8_t* vars);
// "." for ",", "," for any other character.
MIRVANO_EXPORTED char16_t MIRVANO_STDCALL GetDecSep(char16_t c);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL SetInvoiceVars(std::uint8_t** vars, std::int32_t ignored);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL OpenInvoiceFile(std::uint8_t* vars);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteInvoiceHeader(void* ignored);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteInvoiceLine(std::uint8_t* vars);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteInvoiceFooter(void* ignored);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL CloseInvoiceFile(std::uint8_t* vars);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL OpenCustomerFile(void* ignored);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteCustomerHeader(void* ignored);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteCustomerLine(void* ignored);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL WriteCustomerFooter(void* ignored);
MIRVANO_EXPORTED std::uint8_t MIRVANO_STDCALL CloseCustomerFile(void* ignored);

}  // extern "C"
