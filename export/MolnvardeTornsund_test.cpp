/*
 * Tests the Molnvarde Tornsund bookkeeping export by driving its entry points the way the host
 * does. A zero-filled byte record carries the export folder, business date, posting fields and
 * total, and every routine answers 1 or 0. A day runs SetBookKeepingVars, open, header, one line
 * per posting, footer and close, in that order. The tests check the fixed-width posting lines, the
 * running total of rounded amounts, the footer's rounding line, and the merge of a month's daily
 * files into one monthly file on the month's last day, using exact bytes, golden files and the
 * log. Other cases cover nil records, bad dates, unwritable folders, file size limits and folder
 * sync failures, and the file-state area each record holds at BookKeepingVars::BookKeepingFile.
 */
#include "export/MolnvardeTornsund.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "export/ExportTesting_testutil.h"
#include "export/FinancialExportCompDBX.h"
#include "platform/rtl/AnsiCodePage.h"

namespace mirvano {
namespace {

using testing::TExportFolderTest;
using testing::TFileSizeLimit;
using testing::TSyncFolderFailure;

// A daily file is named by its yyyymmdd business date followed by this suffix, for example
// "20141115" + kSuffix inside the export folder.
constexpr char kSuffix[] = " Bookkeeping export from Mirvano to Molnvarde Tornsund.TXT";

// A bookkeeping record as the host fills it.
struct TBookRecord {
  // Zero-filled so that every field the test does not set reads as empty or zero to the routines.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(BookKeepingVars::Size, 0);
  // The routines get this pointer, or its address, and read and write fields at BookKeepingVars
  // offsets relative to it.
  std::uint8_t* vars = bytes.data();

  // Stores a short string as one length byte followed by the ANSI bytes, so the string must fit in
  // one byte of length and in its field's slot.
  void String(std::size_t offset, const std::string& ansi) {
    bytes[offset] = static_cast<std::uint8_t>(ansi.size());
    std::memcpy(bytes.data() + offset + 1, ansi.data(), ansi.size());
  }
  void Folder(const std::string& folder) { String(BookKeepingVars::ExportFolder, folder); }
  // The date is the raw 8 bytes of a TDateTime; the refusal test puts NaN and out-of-range doubles
  // here through the same path.
  void Date(TDateTime date) { std::memcpy(vars + BookKeepingVars::ExportDate, &date, 8); }
  // Raw currency with four decimals: 100000 stands for 10.0000, which the file writes in
  // hundredths as 1000.
  void Total(std::int64_t raw) { std::memcpy(vars + BookKeepingVars::ExportTotal, &raw, 8); }
  void Posting(const std::string& costCentre, const std::string& account, const std::string& text,
               std::int64_t raw) {
    String(BookKeepingVars::PostingCostCentre, costCentre);
    String(BookKeepingVars::PostingAccount, account);
    String(BookKeepingVars::PostingText, text);
    std::memcpy(vars + BookKeepingVars::PostingAmount, &raw, 8);
  }
  // Read back after the footer, because writing a rounding line leaves the rounding line's account
  // and cost centre in the record.
  std::string Account() const { return std::string(ReadShortString(vars, BookKeepingVars::PostingAccount)); }
  std::string CostCentre() const {
    return std::string(ReadShortString(vars, BookKeepingVars::PostingCostCentre));
  }
};

struct TPostingCase {
  const char* costCentre;
  const char* account;
  const char* text;
  std::int64_t amount;
};

class BookKeeping : public TExportFolderTest {
 protected:
  // Runs a whole day through the routines as the host calls them; the close
  // answers `closeAnswer`.
  void ExportDay(TBookRecord& r, TDateTime date, const std::vector<TPostingCase>& postings,
                 std::int64_t total, std::uint8_t closeAnswer = 1) {
    r.Folder(Path("export"));
    r.Date(date);
    // The vars call takes the record pointer's address and also sets the running total back to
    // zero; the footer takes the address too.
    ASSERT_EQ(SetBookKeepingVars(&r.vars, 0), 1);
    ASSERT_EQ(OpenBookKeepingFile(r.vars), 1);
    ASSERT_EQ(WriteBookKeepingHeader(r.vars), 1);
    for (const TPostingCase& p : postings) {
      r.Posting(p.costCentre, p.account, p.text, p.amount);
      ASSERT_EQ(WriteBookKeepingLine(r.vars), 1);
    }
    r.Total(total);
    ASSERT_EQ(WriteBookKeepingFooter(&r.vars), 1);
    ASSERT_EQ(CloseBookKeepingFile(r.vars), closeAnswer);
  }

  // Full path of the daily file for a yyyymmdd string inside the test's export folder.
  std::string DailyFile(const std::string& day) { return Path("export/" + day + kSuffix); }

  // Compares with the golden file; MIRVANO_UPDATE_GOLDEN=1 writes it anew.
  void ExpectGolden(const std::string& actual, const std::string& golden) {
    const std::string path = std::string(MIRVANO_SOURCE_DIR) + "/export/testdata/" + golden;
    // Setting the variable to any value rewrites the golden file before comparing, so the
    // comparison then passes by construction.
    if (std::getenv("MIRVANO_UPDATE_GOLDEN") != nullptr) WriteBytes(path, actual);
    EXPECT_EQ(actual, ReadBytes(path)) << golden;
  }
};

// Builds an expected posting line: "21", nine digits from cost centre and account, nine blanks, 30
// text bytes, 15 amount digits, the sign, "HO" and the rest of the account. With "600" as the rest
// the line has 71 bytes, 73 with CRLF.
std::string Line(const std::string& field9, const std::string& text30, const std::string& amount15,
                 char sign, const std::string& code) {
  return "21" + field9 + std::string(9, ' ') + text30 + amount15 + sign + "HO" + code;
}

// Right-pads s with blanks to n bytes; callers keep s no longer than n.
std::string Pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// Each case writes one line with no header or footer, so the day file holds exactly that line and
// CRLF. The nine-digit field is the last nine bytes of the cost centre followed by the account's
// first four bytes, right-aligned. For example "12" and "85930" give "   128593", and the
// account's remainder "0" ends the line. The amount is the absolute value in hundredths, keeping
// only the last 15 digits. A raw 0 gets '-' while a raw 40, which also prints as zero, gets '+'.
TEST_F(BookKeeping, PostingLinesFieldByField) {
  const std::string text40 = "0123456789012345678901234567890123456789";
  struct Case {
    TPostingCase posting;
    std::string expected;
  } cases[] = {
      {{"12101", "3011600", "Logi enkelrum", 24500000},
       Line("121013011", Pad("Logi enkelrum", 30), "000000000245000", '+', "600")},
      {{"12101", "3011600", "Noll", 0}, Line("121013011", Pad("Noll", 30), "000000000000000", '-', "600")},
      {{"12101", "3011600", "", 40}, Line("121013011", std::string(30, ' '), "000000000000000", '+', "600")},
      {{"12101", "3011600", "x", -123550}, Line("121013011", Pad("x", 30), "000000000001236", '-', "600")},
      {{"12101", "3011600", "x", 123450}, Line("121013011", Pad("x", 30), "000000000001234", '+', "600")},
      {{"12101", "3011600", text40.c_str(), 10000}, Line("121013011", text40.substr(0, 30), "000000000000100", '+', "600")},
      {{"12", "85930", "x", 10000}, Line("   128593", Pad("x", 30), "000000000000100", '+', "0")},
      {{"1234567890", "8593600", "x", 10000}, Line("678908593", Pad("x", 30), "000000000000100", '+', "600")},
      {{"", "85", "x", 10000}, Line("       85", Pad("x", 30), "000000000000100", '+', "")},
      {{"12101", "3011600", "\xD6l", 20050}, Line("121013011", Pad("\xD6l", 30), "000000000000201", '+', "600")},
      // Only the last 15 digits of a huge amount.
      {{"1", "2", "x", 123456789012345678LL}, Line("       12", Pad("x", 30), "234567890123457", '+', "")},
  };
  // Each case opens the same date's file again, so the read below sees only that case's line.
  for (const Case& c : cases) {
    TBookRecord r;
    r.Folder(Path("export"));
    r.Date(EncodeDate(2014, 11, 15));
    ASSERT_EQ(OpenBookKeepingFile(r.vars), 1);
    r.Posting(c.posting.costCentre, c.posting.account, c.posting.text, c.posting.amount);
    ASSERT_EQ(WriteBookKeepingLine(r.vars), 1);
    ASSERT_EQ(CloseBookKeepingFile(r.vars), 1);
    EXPECT_EQ(ReadBytes(DailyFile("20141115")), c.expected + "\r\n") << c.posting.text;
  }
  // The case with the one-byte account remainder is two bytes shorter than the 71-byte lines: 2 +
  // 9 + 9 + 30 + 15 + 1 + 2 + 1 = 69.
  EXPECT_EQ(cases[6].expected.size(), 69u);
  EXPECT_TRUE(LogLines().empty());
}

// RoundedLinesTotal adds each line's amount as rounded to hundredths, not the raw amount. Tracing
// the steps: 40 adds 0, -123550 adds -12.36, 123450 adds 12.34 for -0.02, 20050 adds 2.01 for
// 1.99, and 100050 adds 10.00 for 11.99.
TEST_F(BookKeeping, RunningTotalCountsRoundedAmounts) {
  TBookRecord r;
  r.Folder(Path("export"));
  r.Date(EncodeDate(2014, 11, 15));
  ASSERT_EQ(SetBookKeepingVars(&r.vars, 0), 1);
  ASSERT_EQ(OpenBookKeepingFile(r.vars), 1);
  struct Step {
    std::int64_t amount;
    std::int64_t total;
  } steps[] = {{40, 0}, {-123550, -123600}, {123450, -200}, {20050, 19900}, {100050, 119900}};
  for (const Step& s : steps) {
    r.Posting("1", "2", "x", s.amount);
    ASSERT_EQ(WriteBookKeepingLine(r.vars), 1);
    EXPECT_EQ(RoundedLinesTotal.Raw(), s.total) << s.amount;
  }
  // SetBookKeepingVars in the middle starts the total again.
  ASSERT_EQ(SetBookKeepingVars(&r.vars, 0), 1);
  // The reset clears the total without reopening or truncating the open file.
  EXPECT_EQ(RoundedLinesTotal.Raw(), 0);
  r.Posting("1", "2", "x", 100050);
  ASSERT_EQ(WriteBookKeepingLine(r.vars), 1);
  // The one line since the reset rounds to 10.00, so a total of 100000 needs no rounding line.
  r.Total(100000);
  ASSERT_EQ(WriteBookKeepingFooter(&r.vars), 1);  // equal to the lines since the reset
  ASSERT_EQ(CloseBookKeepingFile(r.vars), 1);
  // Five lines before the reset plus one after it, no header having been written, and no rounding
  // line.
  EXPECT_EQ(Lines(ReadBytes(DailyFile("20141115"))).size(), 6u);
}

// The footer compares the total with the rounded lines and writes at most one line for the
// difference, itself rounded to hundredths, on account 8593600 and cost centre 12101. Two lines of
// 100050 each round to 10.00, so a total of 200100 leaves +0.01. A difference of 49 raw rounds to
// zero and writes nothing, while 51 raw gives 0.01.
TEST_F(BookKeeping, FooterWritesOneRoundingLineForTheDifference) {
  struct Case {
    std::vector<std::int64_t> amounts;
    std::int64_t total;
    std::string rounding;  // empty: no rounding line
  } cases[] = {
      {{100050, 100050}, 200100, Line("121018593", Pad("\xD6resavrundning", 30), "000000000000001", '+', "600")},
      {{100000, 20000}, 119900, Line("121018593", Pad("\xD6resavrundning", 30), "000000000000001", '-', "600")},
      {{100000, 20000}, 120000, ""},
      {{100000}, 100049, ""},  // the difference itself is brought to hundredths first
      {{100000}, 100051, Line("121018593", Pad("\xD6resavrundning", 30), "000000000000001", '+', "600")},
      {{-5000000}, 0, Line("121018593", Pad("\xD6resavrundning", 30), "000000000050000", '+', "600")},
  };
  for (const Case& c : cases) {
    TBookRecord r;
    r.Folder(Path("export"));
    r.Date(EncodeDate(2014, 11, 15));
    ASSERT_EQ(SetBookKeepingVars(&r.vars, 0), 1);
    ASSERT_EQ(OpenBookKeepingFile(r.vars), 1);
    for (std::int64_t a : c.amounts) {
      r.Posting("999", "1234567", "x", a);
      ASSERT_EQ(WriteBookKeepingLine(r.vars), 1);
    }
    // Writing the rounding line must not feed the running total, which is checked to be unchanged
    // after the footer and the close.
    const Currency before = RoundedLinesTotal;
    r.Total(c.total);
    ASSERT_EQ(WriteBookKeepingFooter(&r.vars), 1);
    ASSERT_EQ(CloseBookKeepingFile(r.vars), 1);
    EXPECT_EQ(RoundedLinesTotal, before);
    const auto lines = Lines(ReadBytes(DailyFile("20141115")));
    SCOPED_TRACE(c.total);
    if (c.rounding.empty()) {
      EXPECT_EQ(lines.size(), c.amounts.size());
      // With no rounding line the record keeps the last posting's account and cost centre.
      EXPECT_EQ(r.Account(), "1234567");
      EXPECT_EQ(r.CostCentre(), "999");
    } else {
      ASSERT_EQ(lines.size(), c.amounts.size() + 1);
      EXPECT_EQ(lines.back(), c.rounding);
      EXPECT_EQ(r.Account(), "8593600");
      EXPECT_EQ(r.CostCentre(), "12101");
    }
  }
}

// A full day with a header, accented ANSI text, a text longer than 30 bytes, an empty text, a
// negative amount and one that rounds to zero, compared byte for byte with the stored golden file.
TEST_F(BookKeeping, DayFileGolden) {
  TBookRecord r;
  ExportDay(r, EncodeDate(2014, 11, 15),
            {{"12101", "3011600", "Logi enkelrum", 24500000},
             {"12101", "3012600", "Logi dubbelrum", 18900050},
             {"12102", "3040620", "Frukost, buff\xE9", 2850050},
             {"12102", "3050600", "M\xE5ltider kv\xE4ll med en mycket l\xE5ng text", 3664950},
             {"12", "85930", "", 0},
             {"12101", "1930600", "Kortbetalning", -6000000},
             {"12101", "3011600", "Avrundat", 40}},
            43914900);
  ExpectGolden(ReadBytes(DailyFile("20141115")), "bookkeeping_day.TXT");
  // The 15th is not the last day of November, so the close runs no merge.
  EXPECT_FALSE(FileExists(Path("export/201411.TXT")));  // not the month's last day
  EXPECT_TRUE(LogLines().empty());
}

// On the month's last day the close copies every daily file of that month into yyyymm.TXT in day
// order. It writes through a .tmp file that it renames over the old monthly file.
TEST_F(BookKeeping, MonthEndMergesTheDailyFilesInDayOrder) {
  // Files of other months and other names stay out of the merge.
  ForceDirectories(Path("export"));
  // October's file and the invoice export share the folder but not the month and suffix, so the
  // monthly file must start with the 3rd.
  WriteBytes(DailyFile("20141031"), "A20141031\r\n");
  WriteBytes(Path("export/20141101 Invoice export from Mirvano to Molnvarde Tornsund.TXT"), "START\r\n");
  WriteBytes(Path("export/201411.TXT"), "stale monthly file\r\n");
  // A daily file written elsewhere with bare line ends is copied line by line.
  WriteBytes(DailyFile("20141115"), "A20141115\n21 line one\r21 line two");
  TBookRecord r;
  ExportDay(r, EncodeDate(2014, 11, 29), {{"12101", "3011600", "Dag 29", 10000}}, 10000);
  // The 29th is not November's last day, so the stale monthly file is still there untouched.
  EXPECT_EQ(ReadBytes(Path("export/201411.TXT")), "stale monthly file\r\n");  // no merge on the 29th
  // Day 3's total exceeds its line by 0.01, so its file also gets a rounding line before the merge
  // copies it.
  ExportDay(r, EncodeDate(2014, 11, 3), {{"12101", "3011600", "Dag 3", 20000}}, 20100);
  // What a merge that did not finish left behind is no hindrance.
  WriteBytes(Path("export/201411.TXT.tmp"), "unfinished\r\n");
  ExportDay(r, EncodeDate(2014, 11, 30), {{"12101", "3011600", "Dag 30", 30000}}, 30000);
  const std::string monthly = ReadBytes(Path("export/201411.TXT"));
  ExpectGolden(monthly, "monthly_201411.TXT");
  EXPECT_EQ(Lines(monthly).front(), "A20141103");
  EXPECT_TRUE(FileExists(DailyFile("20141130")));  // daily files stay
  EXPECT_FALSE(FileExists(Path("export/201411.TXT.tmp")));

  // A second merge on the same day writes the monthly file anew, the same.
  ExportDay(r, EncodeDate(2014, 11, 30), {{"12101", "3011600", "Dag 30", 30000}}, 30000);
  // The merge reads every daily file again, so a repeat on the same day gives the same bytes.
  EXPECT_EQ(ReadBytes(Path("export/201411.TXT")), monthly);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(BookKeeping, UnreadableDailyFileIsLoggedTheOthersMergedAndTheCloseFails) {
  // A folder that matches the daily file mask cannot be opened as a file, so the merge logs it and
  // goes on with the real day.
  ForceDirectories(Path("export/20141101" + std::string(kSuffix)));  // a folder matching the mask
  TBookRecord r;
  // A month with a day missing is no success.
  ExportDay(r, EncodeDate(2014, 11, 30), {{"12101", "3011600", "Dag 30", 30000}}, 30000, 0);
  // The merge still renames the monthly file into place with the day files it could read, here
  // only the 30th, yet the close answers 0.
  EXPECT_EQ(ReadBytes(Path("export/201411.TXT")), ReadBytes(DailyFile("20141130")));
  EXPECT_FALSE(FileExists(Path("export/201411.TXT.tmp")));
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  // rfind with position 0 only matches at the start, so this checks that the log line begins with
  // the time stamp and the message.
  EXPECT_EQ(log[0].rfind("- 23:59:07,57\tError \t: Transfer error in file - \"20141101" +
                             std::string(kSuffix) + "\" - Cannot open file",
                         0),
            0u)
      << log[0];
}

TEST_F(BookKeeping, MergeWithoutMatchWritesNoMonthlyFileAndLogsOneLine) {
  TBookRecord r;
  r.Folder(Path("export"));
  r.Date(EncodeDate(2014, 11, 30));
  ForceDirectories(Path("export"));
  // Called directly on an empty folder: with no file matching the month's mask it answers false
  // and creates no monthly file.
  EXPECT_FALSE(MergeDailyBookkeepingFiles(r.vars));
  EXPECT_FALSE(FileExists(Path("export/201411.TXT")));
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Error \t: Cannot transfer Bookkeeping Export daily files into a monthly file. "
                        "MolnvardeTornsund. - No daily file matches \"201411??"),
            std::string::npos)
      << log[0];
}

TEST_F(BookKeeping, FailedOpenLogsOneLineAndAnswersFalse) {
  // A plain file standing where a folder is needed makes the create fail with "Not a directory".
  WriteBytes(Path("plainfile"), "x");
  TBookRecord r;
  r.Folder(Path("plainfile/export"));
  r.Date(EncodeDate(2014, 11, 15));
  EXPECT_EQ(OpenBookKeepingFile(r.vars), 0);
  // The header refuses with its own log line because the failed open left the record's file state
  // closed.
  EXPECT_EQ(WriteBookKeepingHeader(r.vars), 0);  // nothing is open
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("- 23:59:07,57\tError \t: Cannot create Bookkeeping Export File for "
                         "MolnvardeTornsund. - Cannot create file \"",
                         0),
            0u)
      << log[0];
  EXPECT_NE(log[0].find("Not a directory"), std::string::npos) << log[0];
  EXPECT_EQ(log[1], "- 23:59:07,57\tError \t: Cannot write MolnvardeTornsund Header. - File not open");
}

// An open that fails while an earlier day is still open closes the earlier file first. The earlier
// file keeps the header it had buffered, and nothing stays open for the header that follows.
TEST_F(BookKeeping, FailedOpenAfterAnUnclosedDayLeavesNothingOpen) {
  TBookRecord r;
  r.Folder(Path("export"));
  r.Date(EncodeDate(2014, 11, 15));
  ASSERT_EQ(OpenBookKeepingFile(r.vars), 1);
  ASSERT_EQ(WriteBookKeepingHeader(r.vars), 1);  // the host gives up without closing
  WriteBytes(Path("plainfile"), "x");
  r.Folder(Path("plainfile/export"));
  r.Date(EncodeDate(2014, 11, 16));
  EXPECT_EQ(OpenBookKeepingFile(r.vars), 0);
  EXPECT_EQ(WriteBookKeepingHeader(r.vars), 0);
  EXPECT_EQ(ReadBytes(DailyFile("20141115")), "A20141115\r\n");
}

TEST_F(BookKeeping, DateThatIsNoDateIsRefused) {
  // NaN, a value far past any date, and a large negative one are each refused before any file is
  // made, with one log line each.
  for (double date : {std::nan(""), 1e300, -1e7}) {
    TBookRecord r;
    r.Folder(Path("export"));
    r.Date(date);
    EXPECT_EQ(OpenBookKeepingFile(r.vars), 0) << date;
  }
  EXPECT_TRUE(FindFiles(Path("export"), "*").empty());
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find("Cannot create Bookkeeping Export File for MolnvardeTornsund. - Invalid business date"),
            std::string::npos) << log[0];
}

// Both a null record address and a null record pointer are refused, and each of the six calls logs
// one line.
TEST_F(BookKeeping, NilRecordsFailWithOneLogLine) {
  std::uint8_t* nil = nullptr;
  EXPECT_EQ(SetBookKeepingVars(nullptr, 0), 0);
  EXPECT_EQ(SetBookKeepingVars(&nil, 0), 0);
  EXPECT_EQ(OpenBookKeepingFile(nullptr), 0);
  EXPECT_EQ(WriteBookKeepingFooter(&nil), 0);
  EXPECT_EQ(SetInvoiceVars(&nil, 0), 0);
  EXPECT_EQ(CloseInvoiceFile(nullptr), 0);
  EXPECT_EQ(LogLines().size(), 6u);
}

TEST_F(BookKeeping, FailedWriteSticksUntilTheCloseAndEarlierLinesStay) {
  TBookRecord r;
  r.Folder(Path("export"));
  r.Date(EncodeDate(2014, 11, 15));
  ASSERT_EQ(OpenBookKeepingFile(r.vars), 1);
  int written = 0;
  {
    // The size limit lasts only for this block; lines of 73 bytes hit the 2000-byte limit before
    // the 40th, which the assertion below proves.
    TFileSizeLimit limit(2000);
    for (; written < 40; ++written) {
      r.Posting("12101", "3011600", "Rad " + std::to_string(written), 10000);
      if (WriteBookKeepingLine(r.vars) == 0) break;
    }
  }
  ASSERT_LT(written, 40);
  // The disk has room again; the lines lost with the failed write would leave
  // a gap, so the file keeps failing.
  r.Posting("12101", "3011600", "Efter", 10000);
  // Once a write has failed the file state keeps failing, even with room again, so a gap cannot be
  // hidden inside an apparently whole file. Each later call logs the earlier failure instead of
  // trying.
  EXPECT_EQ(WriteBookKeepingLine(r.vars), 0);
  r.Total(0);
  EXPECT_EQ(WriteBookKeepingFooter(&r.vars), 0);
  EXPECT_EQ(CloseBookKeepingFile(r.vars), 0);
  // The failing close still marks the file state as not open.
  EXPECT_FALSE(TFileState(r.vars + BookKeepingVars::BookKeepingFile).IsOpen());
  const std::string name = DailyFile("20141115");
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "- 23:59:07,57\tError \t: Cannot write MolnvardeTornsund Line. - Cannot write to file \"" + name +
                        "\". File too large");
  const std::string earlier = "An earlier write to file \"" + name + "\" failed. File too large";
  EXPECT_EQ(log[1], "- 23:59:07,57\tError \t: Cannot write MolnvardeTornsund Line. - " + earlier);
  EXPECT_EQ(log[2], "- 23:59:07,57\tError \t: Cannot write MolnvardeTornsund Footer. - " + earlier);
  EXPECT_EQ(log[3], "- 23:59:07,57\tError \t: Cannot close MolnvardeTornsund Bookkeeping Export File. - " + earlier);
  // What was written before the failure is there, whole lines first.
  const std::string bytes = ReadBytes(name);
  // The file holds exactly 2000 bytes: 27 whole lines of 73 bytes and the first 29 bytes of the
  // next line.
  EXPECT_EQ(bytes.size(), 2000u);
  EXPECT_EQ(bytes.substr(0, 73), Line("121013011", Pad("Rad 0", 30), "000000000000100", '+', "600") + "\r\n");
  EXPECT_EQ(bytes.find("Efter"), std::string::npos);
  // The area is closed: a new day opens and writes as usual.
  EXPECT_EQ(CloseBookKeepingFile(r.vars), 0);
  r.Date(EncodeDate(2014, 11, 16));
  ASSERT_EQ(OpenBookKeepingFile(r.vars), 1);
  ASSERT_EQ(WriteBookKeepingHeader(r.vars), 1);
  ASSERT_EQ(CloseBookKeepingFile(r.vars), 1);
  EXPECT_EQ(ReadBytes(DailyFile("20141116")), "A20141116\r\n");
}

// A monthly file that cannot be written completely must leave every daily file and any earlier
// monthly file unchanged, with no .tmp file left. The cases fail either during a flush partway
// through the copy or only on the last bytes.
TEST_F(BookKeeping, MonthlyFileThatCannotBeWrittenLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    const char* earlierMonthly;  // null: none
    rlim_t limit;
  } cases[] = {
      {"earlier monthly file, a flush during the copy fails", "earlier monthly file\r\n", 3000},
      {"no monthly file yet, a flush during the copy fails", nullptr, 3000},
      {"earlier monthly file, only the last bytes fail", "earlier monthly file\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh folder and log, so the fixture is torn down and set up again by
    // hand.
    TearDown();
    SetUp();
    ForceDirectories(Path("export"));
    // Days 1 to 5 with 20 posting lines each: 1,471 bytes a day.
    std::map<std::string, std::string> before;
    for (int day = 1; day <= 5; ++day) {
      const std::string date = "2014110" + std::to_string(day);
      std::string bytes = "A" + date + "\r\n";
      for (int i = 0; i < 20; ++i)
        bytes += Line("121013011", Pad("Dag " + std::to_string(day), 30), "000000000000100", '+', "600") + "\r\n";
      WriteBytes(DailyFile(date), bytes);
      before[DailyFile(date)] = bytes;
    }
    if (c.earlierMonthly != nullptr) WriteBytes(Path("export/201411.TXT"), c.earlierMonthly);
    TBookRecord r;
    {
      // Without a limit of its own, the case lets the copy fail 10 bytes
      // before its end: the day's file of 84 bytes makes it 7,439.
      TFileSizeLimit limit(c.limit != 0 ? c.limit : 5 * 1471 + 84 - 10);
      // The limit also covers writing the 84-byte day file, which stays well under it; only the
      // merge fails, so the close answers 0.
      ExportDay(r, EncodeDate(2014, 11, 30), {{"12101", "3011600", "Dag 30", 10000}}, 10000, 0);
    }
    before[DailyFile("20141130")] = "A20141130\r\n" + Line("121013011", Pad("Dag 30", 30), "000000000000100", '+', "600") + "\r\n";
    if (c.earlierMonthly != nullptr) before[Path("export/201411.TXT")] = c.earlierMonthly;
    // Every file is as it was, byte for byte, and nothing else is there.
    std::vector<std::string> names = FindFiles(Path("export"), "*");
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& [path, bytes] : before) {
      expected.push_back(path.substr(Path("export/").size()));
      EXPECT_EQ(ReadBytes(path), bytes) << path;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    const auto log = LogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "- 23:59:07,57\tError \t: Cannot transfer Bookkeeping Export daily files into a monthly file. "
                      "MolnvardeTornsund. - Monthly file \"" + Path("export/201411.TXT") +
                      "\" not written. Cannot write to file \"" + Path("export/201411.TXT.tmp") +
                      "\". File too large");
    // With room again, the next merge writes the whole month.
    ExportDay(r, EncodeDate(2014, 11, 30), {{"12101", "3011600", "Dag 30", 10000}}, 10000);
    // The successful merge copies only the daily files, and the earlier monthly file's bytes do
    // not appear in the result.
    EXPECT_EQ(ReadBytes(Path("export/201411.TXT")).size(), 5u * 1471 + 84);
  }
}

// A failing folder sync comes after the rename, so the new monthly file stays in place, the log
// says so and the close answers 0.
TEST_F(BookKeeping, FolderThatCannotBeSyncedFailsTheMergeAndKeepsTheNewMonthlyFile) {
  ForceDirectories(Path("export"));
  const std::string day3 = "A20141103\r\n" + Line("121013011", Pad("Dag 3", 30), "000000000000200", '+', "600") + "\r\n";
  const std::string day30 = "A20141130\r\n" + Line("121013011", Pad("Dag 30", 30), "000000000000100", '+', "600") + "\r\n";
  WriteBytes(DailyFile("20141103"), day3);
  WriteBytes(Path("export/201411.TXT"), "earlier monthly file\r\n");
  TBookRecord r;
  {
    // The simulated EIO lasts only for this block, and the message expected below is built from
    // the same code.
    TSyncFolderFailure failure(EIO);
    ExportDay(r, EncodeDate(2014, 11, 30), {{"12101", "3011600", "Dag 30", 10000}}, 10000, 0);
  }
  // The rename has happened: the monthly file is the new one, the daily files
  // are as they were and no temporary file is left.
  EXPECT_EQ(ReadBytes(Path("export/201411.TXT")), day3 + day30);
  EXPECT_EQ(ReadBytes(DailyFile("20141103")), day3);
  EXPECT_EQ(ReadBytes(DailyFile("20141130")), day30);
  std::vector<std::string> names = FindFiles(Path("export"), "*");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"201411.TXT", "20141103" + std::string(kSuffix),
                                             "20141130" + std::string(kSuffix)}));
  const auto log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "- 23:59:07,57\tError \t: Cannot transfer Bookkeeping Export daily files into a monthly file. "
                    "MolnvardeTornsund. - Monthly file \"" + Path("export/201411.TXT") +
                    "\" written, not synced. Cannot sync folder \"" + Path("export") + "\". " +
                    SysErrorMessage(EIO));
}

// Each record keeps its own file state in its own bytes, so two days can be written interleaved
// into two folders. Neither record calls SetBookKeepingVars here.
TEST_F(BookKeeping, TwoRecordsWriteTheirOwnFilesAtOnce) {
  TBookRecord a, b;
  a.Folder(Path("a"));
  b.Folder(Path("b"));
  a.Date(EncodeDate(2014, 11, 15));
  b.Date(EncodeDate(2014, 11, 16));
  ASSERT_EQ(OpenBookKeepingFile(a.vars), 1);
  ASSERT_EQ(OpenBookKeepingFile(b.vars), 1);
  ASSERT_EQ(WriteBookKeepingHeader(a.vars), 1);
  ASSERT_EQ(WriteBookKeepingHeader(b.vars), 1);
  for (int i = 0; i < 50; ++i) {
    a.Posting("1", "2", "a" + std::to_string(i), 10000);
    b.Posting("1", "2", "b" + std::to_string(i), 10000);
    ASSERT_EQ(WriteBookKeepingLine(a.vars), 1);
    ASSERT_EQ(WriteBookKeepingLine(b.vars), 1);
  }
  ASSERT_EQ(CloseBookKeepingFile(b.vars), 1);
  ASSERT_EQ(CloseBookKeepingFile(a.vars), 1);
  const auto la = Lines(ReadBytes(Path("a/20141115") + kSuffix));
  const auto lb = Lines(ReadBytes(Path("b/20141116") + kSuffix));
  ASSERT_EQ(la.size(), 51u);
  ASSERT_EQ(lb.size(), 51u);
  EXPECT_EQ(la[0], "A20141115");
  EXPECT_EQ(lb[0], "A20141116");
  // Offset 20 is where the text starts: "21", nine digits and nine blanks.
  EXPECT_EQ(la[50].substr(20, 3), "a49");
  EXPECT_EQ(lb[50].substr(20, 3), "b49");
}

// The file state keeps the file name inside the record's area. The longest short-string folder of
// 255 ANSI bytes, with multibyte characters once converted to UTF-8, must still leave at least 128
// bytes of buffer.
TEST_F(BookKeeping, LongestFolderNameFitsTheFileStateArea) {
  // 255 ANSI characters, some of them two bytes in UTF-8, in folders of 50.
  std::string folder = Dir();
  while (folder.size() < 255) folder += folder.size() % 50 == 0 ? "/" : "\xD6";
  folder.resize(255);
  TBookRecord r;
  r.Folder(std::string(folder));
  r.Date(EncodeDate(2014, 11, 15));
  ASSERT_EQ(OpenBookKeepingFile(r.vars), 1) << (LogLines().empty() ? "" : LogLines()[0]);
  TFileState state(r.vars + BookKeepingVars::BookKeepingFile);
  EXPECT_GE(state.BufferCapacity(), 128u);
  for (int i = 0; i < 20; ++i) {
    r.Posting("1", "2", "x", 10000);
    ASSERT_EQ(WriteBookKeepingLine(r.vars), 1);
  }
  ASSERT_EQ(CloseBookKeepingFile(r.vars), 1);
  // The folder on disk has the UTF-8 name, so the test converts before reading the file back.
  EXPECT_EQ(Lines(ReadBytes(AnsiToUtf8(folder) + "/20141115" + kSuffix)).size(), 20u);
}

TEST(FileState, NamesStayInTheAreaAndBytesAfterItAreUntouched) {
  // The 16 bytes after the area are filled with 0xEE so that any write past kFileStateSize shows
  // up.
  std::vector<std::uint8_t> block(kFileStateSize + 16, 0xEE);
  TFileState state(block.data());
  EXPECT_FALSE(state.IsOpen());
  // Closing or writing a state that was never opened throws rather than answering false.
  EXPECT_THROW(state.Close(), EExportFileError);
  EXPECT_THROW(state.Write("x"), EExportFileError);
  const std::string name = std::string(MIRVANO_BINARY_DIR) + "/testrun/filestate.txt";
  ForceDirectories(std::string(MIRVANO_BINARY_DIR) + "/testrun");
  state.Rewrite(name);
  EXPECT_TRUE(state.IsOpen());
  EXPECT_EQ(state.FileName(), name);
  // A thousand lines overflow the in-area buffer many times, so it is flushed repeatedly while
  // staying within the area.
  for (int i = 0; i < 1000; ++i) state.WriteLine("line " + std::to_string(i));
  state.Close();
  EXPECT_FALSE(state.IsOpen());
  for (size_t i = kFileStateSize; i < block.size(); ++i) ASSERT_EQ(block[i], 0xEE) << i;

  // An area whose lengths were damaged between the calls counts as not open.
  state.Rewrite(name);
  // Saved while the file is open, so restoring it brings back a state whose Close releases the
  // file.
  std::vector<std::uint8_t> saved(block.begin(), block.begin() + kFileStateSize);
  // A buffer count this large cannot fit in the area, so the state counts as not open and writing
  // throws instead of reading past the area.
  block[16] = 0xFF;
  block[17] = 0x7F;  // bytes in the buffer
  EXPECT_FALSE(state.IsOpen());
  EXPECT_THROW(state.Write("x"), EExportFileError);
  // Restored before damaging the next field, so that each check sees only one damaged length.
  std::copy(saved.begin(), saved.end(), block.begin());
  block[18] = 0xFF;
  block[19] = 0x7F;  // length of the name
  EXPECT_FALSE(state.IsOpen());
  // Restored once more so that Close closes the file opened by the second Rewrite.
  std::copy(saved.begin(), saved.end(), block.begin());
  state.Close();
  for (size_t i = kFileStateSize; i < block.size(); ++i) ASSERT_EQ(block[i], 0xEE) << i;
}

}  // namespace
}  // namespace mirvano
