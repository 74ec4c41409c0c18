// Loads the built export library as the host does (by path, routines by name)
// and checks what each routine does to the bytes of the host's records.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "export/ExportTesting_testutil.h"
#include "export/MolnvardeTornsund.h"
#include "platform/vcl/MessagePump.h"

namespace mirvano {
namespace {

using testing::TExportFolderTest;

using TRecordRoutine = std::uint8_t (*)(std::uint8_t*);
using TReferenceRoutine = std::uint8_t (*)(std::uint8_t**);
using TSetRoutine = std::uint8_t (*)(std::uint8_t**, std::int32_t);
using TIgnoredRoutine = std::uint8_t (*)(void*);
using TDecSepRoutine = char16_t (*)(char16_t);

class ExportLibrary : public TExportFolderTest {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen(MIRVANO_EXPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  static void TearDownTestSuite() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
  }

  template <class T>
  T Routine(const char* name) {
    void* p = dlsym(handle_, name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<T>(p);
  }

  // A record of `size` bytes filled with a pattern that no routine writes.
  static std::vector<std::uint8_t> Patterned(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
    return bytes;
  }

  // Every byte outside the given [begin, end) ranges is as before.
  static void ExpectOnlyChanged(const std::vector<std::uint8_t>& before,
                                const std::vector<std::uint8_t>& after,
                                std::vector<std::pair<std::size_t, std::size_t>> allowed) {
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      bool inside = false;
      for (const auto& [b, e] : allowed) inside = inside || (i >= b && i < e);
      if (!inside) {
        ASSERT_EQ(before[i], after[i]) << "byte " << i << " changed";
      }
    }
  }

  static void PutString(std::vector<std::uint8_t>& r, std::size_t offset, const std::string& s) {
    r[offset] = static_cast<std::uint8_t>(s.size());
    std::memcpy(r.data() + offset + 1, s.data(), s.size());
  }
  template <class T>
  static void Put(std::vector<std::uint8_t>& r, std::size_t offset, T v) {
    std::memcpy(r.data() + offset, &v, sizeof v);
  }

  static void* handle_;
};

void* ExportLibrary::handle_ = nullptr;

TEST_F(ExportLibrary, EveryRoutineResolvesByItsPlainName) {
  for (const char* name :
       {"SetBookKeepingVars", "OpenBookKeepingFile", "WriteBookKeepingHeader", "WriteBookKeepingLine",
        "WriteBookKeepingFooter", "CloseBookKeepingFile", "GetDecSep", "SetInvoiceVars",
        "OpenInvoiceFile", "WriteInvoiceHeader", "WriteInvoiceLine", "WriteInvoiceFooter",
        "CloseInvoiceFile", "OpenCustomerFile", "WriteCustomerHeader", "WriteCustomerLine",
        "WriteCustomerFooter", "CloseCustomerFile"})
    EXPECT_NE(dlsym(handle_, name), nullptr) << name;
  // Nothing else of ours is visible.
  EXPECT_EQ(dlsym(handle_, "RoundedLinesTotal"), nullptr);
  EXPECT_EQ(dlsym(handle_, "_ZN7mirvano16RoundedLinesTotalE"), nullptr);
}

TEST_F(ExportLibrary, GetDecSepAndTheRoutinesThatDoNothing) {
  const auto getDecSep = Routine<TDecSepRoutine>("GetDecSep");
  EXPECT_EQ(getDecSep(u','), u'.');
  EXPECT_EQ(getDecSep(u'.'), u',');
  EXPECT_EQ(getDecSep(u'x'), u',');
  EXPECT_EQ(getDecSep(u'\0'), u',');
  std::vector<std::uint8_t> junk = Patterned(64);
  for (const char* name : {"WriteInvoiceHeader", "WriteInvoiceFooter", "OpenCustomerFile",
                           "WriteCustomerHeader", "WriteCustomerLine", "WriteCustomerFooter",
                           "CloseCustomerFile"}) {
    const auto routine = Routine<TIgnoredRoutine>(name);
    EXPECT_EQ(routine(nullptr), 1) << name;
    EXPECT_EQ(routine(reinterpret_cast<void*>(0x1234)), 1) << name;
    EXPECT_EQ(routine(junk.data()), 1) << name;
  }
  EXPECT_EQ(junk, Patterned(64));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ExportLibrary, SetRoutinesFollowTheReferenceAndWriteOnlyTheirBytes) {
  std::vector<std::uint8_t> book = Patterned(BookKeepingVars::Size);
  const std::vector<std::uint8_t> bookBefore = book;
  std::uint8_t* bookVar = book.data();
  EXPECT_EQ(Routine<TSetRoutine>("SetBookKeepingVars")(&bookVar, 0x7EADBEEF), 1);
  EXPECT_EQ(bookVar, book.data());  // the host's variable itself is not written
  EXPECT_EQ(std::vector<std::uint8_t>(book.begin() + 14, book.begin() + 18),
            (std::vector<std::uint8_t>{0x03, 0x22, 0x2C, 0x22}));
  ExpectOnlyChanged(bookBefore, book, {{14, 18}});

  std::vector<std::uint8_t> invoice = Patterned(InvoiceVars::Size);
  invoice[InvoiceVars::InvoiceFlag] = 1;
  const std::vector<std::uint8_t> invoiceBefore = invoice;
  std::uint8_t* invoiceVar = invoice.data();
  EXPECT_EQ(Routine<TSetRoutine>("SetInvoiceVars")(&invoiceVar, -1), 1);
  EXPECT_EQ(invoiceVar, invoice.data());
  EXPECT_EQ(std::vector<std::uint8_t>(invoice.begin() + 14, invoice.begin() + 18),
            (std::vector<std::uint8_t>{0x03, 0x22, 0x2C, 0x22}));
  EXPECT_EQ(invoice[4792], 0);
  ExpectOnlyChanged(invoiceBefore, invoice, {{14, 18}, {4792, 4793}});
}

TEST_F(ExportLibrary, BookkeepingExportTouchesOnlyItsFields) {
  std::vector<std::uint8_t> r = Patterned(BookKeepingVars::Size);
  PutString(r, BookKeepingVars::ExportFolder, Path("export"));
  Put<double>(r, BookKeepingVars::ExportDate, EncodeDate(2014, 11, 15));
  std::uint8_t* var = r.data();
  ASSERT_EQ(Routine<TSetRoutine>("SetBookKeepingVars")(&var, 0), 1);
  ASSERT_EQ(Routine<TRecordRoutine>("OpenBookKeepingFile")(r.data()), 1);
  ASSERT_EQ(Routine<TRecordRoutine>("WriteBookKeepingHeader")(r.data()), 1);
  PutString(r, BookKeepingVars::PostingAccount, "3011600");
  PutString(r, BookKeepingVars::PostingText, "Logi");
  PutString(r, BookKeepingVars::PostingCostCentre, "12101");
  Put<std::int64_t>(r, BookKeepingVars::PostingAmount, 100050);
  const std::vector<std::uint8_t> beforeLine = r;
  ASSERT_EQ(Routine<TRecordRoutine>("WriteBookKeepingLine")(r.data()), 1);
  ExpectOnlyChanged(beforeLine, r, {{BookKeepingVars::BookKeepingFile, BookKeepingVars::Size}});

  // The footer follows the reference and writes the account and cost centre.
  Put<std::int64_t>(r, BookKeepingVars::ExportTotal, 100100);
  const std::vector<std::uint8_t> beforeFooter = r;
  ASSERT_EQ(Routine<TReferenceRoutine>("WriteBookKeepingFooter")(&var), 1);
  EXPECT_EQ(var, r.data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&r[BookKeepingVars::PostingAccount]), 8), "\x07" "8593600");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&r[BookKeepingVars::PostingCostCentre]), 6), "\x05" "12101");
  ExpectOnlyChanged(beforeFooter, r,
                    {{BookKeepingVars::PostingAccount, BookKeepingVars::PostingAccount + 8},
                     {BookKeepingVars::PostingCostCentre, BookKeepingVars::PostingCostCentre + 6},
                     {BookKeepingVars::BookKeepingFile, BookKeepingVars::Size}});
  // The bytes after the shorter strings are the host's and stay.
  EXPECT_EQ(r[BookKeepingVars::PostingAccount + 8], beforeFooter[BookKeepingVars::PostingAccount + 8]);

  const std::vector<std::uint8_t> beforeClose = r;
  ASSERT_EQ(Routine<TRecordRoutine>("CloseBookKeepingFile")(r.data()), 1);
  ExpectOnlyChanged(beforeClose, r, {{BookKeepingVars::BookKeepingFile, BookKeepingVars::Size}});
  EXPECT_EQ(ReadBytes(Path("export/20141115 Bookkeeping export from Mirvano to Molnvarde Tornsund.TXT")),
            "A20141115\r\n"
            "21121013011         Logi                          000000000001000+HO600\r\n"
            "21121018593         \xD6resavrundning                000000000000001+HO600\r\n");
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ExportLibrary, FailureGivesOneLogLineAndZero) {
  std::vector<std::uint8_t> r = Patterned(BookKeepingVars::Size);
  WriteBytes(Path("file"), "x");
  PutString(r, BookKeepingVars::ExportFolder, Path("file"));
  Put<double>(r, BookKeepingVars::ExportDate, EncodeDate(2014, 11, 15));
  const std::vector<std::uint8_t> before = r;
  EXPECT_EQ(Routine<TRecordRoutine>("OpenBookKeepingFile")(r.data()), 0);
  ExpectOnlyChanged(before, r, {{BookKeepingVars::BookKeepingFile, BookKeepingVars::Size}});
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("- 23:59:07,57\tError \t: Cannot create Bookkeeping Export File for MolnvardeTornsund. - ", 0),
            0u)
      << log[0];
}

TEST_F(ExportLibrary, InvoiceFileStateStaysInsideItsArea) {
  std::vector<std::uint8_t> r = Patterned(InvoiceVars::Size);
  PutString(r, InvoiceVars::ExportFolder, Path("inv"));
  Put<double>(r, InvoiceVars::ExportDate, EncodeDate(2014, 11, 15));
  const std::vector<std::uint8_t> before = r;
  ASSERT_EQ(Routine<TRecordRoutine>("OpenInvoiceFile")(r.data()), 1);
  ASSERT_EQ(Routine<TRecordRoutine>("CloseInvoiceFile")(r.data()), 1);
  ExpectOnlyChanged(before, r, {{InvoiceVars::InvoiceFile, InvoiceVars::Size}});
  EXPECT_TRUE(FileExists(Path("inv/20141115 Invoice export from Mirvano to Molnvarde Tornsund.TXT")));
}

// Unloading the library stops the export module's units: its shut-down waits
// 125 ms while it handles the thread's messages.
TEST(ExportLibraryUnload, WaitsWhilePumpingMessages) {
  void* handle = dlopen(MIRVANO_EXPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  bool handled = false;
  QueueThreadMessage([&] { handled = true; });
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(dlclose(handle), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(dlopen(MIRVANO_EXPORT_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_TRUE(handled);
  EXPECT_GE(waited, std::chrono::milliseconds(115));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace mirvano
