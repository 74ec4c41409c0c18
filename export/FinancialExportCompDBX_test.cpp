/*
 * Tests for the export helpers: rounding under every floating-point rounding mode, text cuts and
 * replacements that count characters rather than bytes, folder creation, date and VAT arithmetic,
 * the message-pump wait, and the daily log's line format, file name, append and purge rules. The
 * fixture tests build every path with Path, write with WriteBytes and read back with ReadBytes or
 * LogLines. The DailyLogFile tests expect a clock pinned at 23:59:07,57 on the day their file
 * names show.
 */
#include "export/FinancialExportCompDBX.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstdlib>

#include "export/ExportTesting_testutil.h"
#include "platform/vcl/MessagePump.h"

namespace mirvano {
namespace {

using testing::TExportFolderTest;

// --- decimal rounding ---------------------------------------------------------

TEST(DecimalRound, AmountsInTenThousandthsGoToTheSideOfTheirBinaryQuotient) {
  // Each value is the binary quotient of an amount in ten-thousandths, so a written half such as
  // 12.345 lands just under or over it and rounds that way, to 12.34 or 12.36. Exact halves such
  // as 0.125, -2.5 and 3.5 go to the even neighbour.
  struct Case {
    long double value;
    int digits;
    long double expected;
  } cases[] = {
      {123450 / 10000.0L, 2, 12.34L}, {123550 / 10000.0L, 2, 12.36L}, {750 / 10000.0L, 2, 0.08L},
      {2950 / 10000.0L, 2, 0.29L},    {20050 / 10000.0L, 2, 2.01L},   {100050 / 10000.0L, 2, 10.00L},
      {-123550 / 10000.0L, 2, -12.36L}, {0.125L, 2, 0.12L},           {-2.5L, 0, -2.0L},
      {3.5L, 0, 4.0L},                {40 / 10000.0L, 2, 0.0L},       {10.71428571L, 4, 10.7143L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<double>(c.value) << " to " << c.digits);
    // Compared as double within 1e-12, which still tells 12.34 from 12.35.
    EXPECT_NEAR(static_cast<double>(DecimalRound(c.value, c.digits)),
                static_cast<double>(c.expected), 1e-12);
  }
}

TEST(DecimalRound, RoundsToNearestWhateverTheCallersModeAndRestoresIt) {
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    // The assert makes sure the directed mode really took effect before the call is judged.
    ASSERT_EQ(std::fesetround(mode), 0);
    const long double r = DecimalRound(123550 / 10000.0L, 2);
    const long double half = RoundToNearest(2.5L);
    EXPECT_EQ(std::fegetround(), mode);
    // Reset before the checks so that they, and the next pass, run under the default mode.
    std::fesetround(FE_TONEAREST);
    EXPECT_NEAR(static_cast<double>(r), 12.36, 1e-12) << mode;
    // A tie goes to the even 2.0 even under FE_UPWARD, so RoundToNearest cannot depend on the
    // caller's mode.
    EXPECT_EQ(half, 2.0L) << mode;
  }
}

// --- text tools -----------------------------------------------------------------

TEST(TextTools, CutAndCopyCountCharacters) {
  // A count past the end gives the whole text, and a zero or negative count gives an empty one.
  EXPECT_EQ(RightChars("abc", 5), "abc");
  EXPECT_EQ(RightChars("abcdef", 2), "ef");
  EXPECT_EQ(RightChars("abc", 0), "");
  EXPECT_EQ(LeftChars("abc", 0), "");
  EXPECT_EQ(LeftChars("abc", -1), "");
  EXPECT_EQ(LeftChars("åäö xyz", 3), "åäö");
  // CopyRange takes 1-based inclusive character positions: a start below 1 counts as 1, an end
  // past the text is cut, and an end before the start gives empty.
  EXPECT_EQ(CopyRange("abcdef", 2, 99), "bcdef");
  EXPECT_EQ(CopyRange("abcdef", 4, 3), "");
  EXPECT_EQ(CopyRange("abcdef", -3, 2), "ab");
  EXPECT_EQ(CopyRange("åäöü", 2, 3), "äö");
  EXPECT_EQ(FillChars(' ', 15), std::string(15, ' '));
  // FillChars never answers more than 255 characters.
  EXPECT_EQ(FillChars('0', 300).size(), 255u);
  EXPECT_EQ(FillChars('0', 0), "");
  EXPECT_EQ(FillChars('0', -4), "");
}

TEST(TextTools, RemoveCharAndReplaceAll) {
  EXPECT_EQ(RemoveChar("500101-1234", "-"), "5001011234");
  EXPECT_EQ(RemoveChar("a–b–c", "–"), "abc");
  // The pattern is removed only as a whole string, not as a set of characters.
  EXPECT_EQ(RemoveChar("a-b", "ab"), "a-b");
  EXPECT_EQ(RemoveChar("a-b", ""), "a-b");
  EXPECT_EQ(ReplaceAll(" ", "", "123 45", false), "12345");
  // With the flag true, matching ignores case, so both "AB" and "ab" become "x".
  EXPECT_EQ(ReplaceAll("ab", "x", "xABxab", true), "xxxx");
  EXPECT_EQ(ReplaceAll("ab", "x", "xABxab", false), "xABxx");
  EXPECT_EQ(ReplaceAll("aa", "a", "aaaa", false), "aa");  // the replacement is not searched again
  EXPECT_EQ(ReplaceAll("", "x", "abc", true), "abc");
  // Case folding also covers multi-byte letters.
  EXPECT_EQ(ReplaceAll("Ö", "o", "xöXÖ", true), "xoXo");
  EXPECT_EQ(ReplaceAll("b", "B", "Åbå", true), "ÅBå");  // unmatched parts keep their case
}

TEST(TextTools, EscapeControlCharsKeepsTabAndWideCharacters) {
  // Each control byte except tab becomes its decimal value in brackets, padded to two digits.
  EXPECT_EQ(EscapeControlChars("a\r\nb"), "a[13][10]b");
  EXPECT_EQ(EscapeControlChars(std::string("x\0y", 3)), "x[00]y");
  EXPECT_EQ(EscapeControlChars("a\tb\x1f"), "a\tb[31]");
  // Multi-byte UTF-8 characters have no byte below 32 and stay untouched.
  EXPECT_EQ(EscapeControlChars("9–10 ö"), "9–10 ö");
}

TEST(TextTools, ExeBaseNameIsTheFileNameUpToItsFirstDot) {
  const std::string d(1, PathDelim);
  // Dots in folder names do not count; only the file name is cut at its first dot.
  EXPECT_EQ(ExeBaseName(d + "A.B" + d + "X.Y.exe"), "X");
  EXPECT_EQ(ExeBaseName(d + "Suite" + d + "Closing.exe"), "Closing");
  EXPECT_EQ(ExeBaseName("Closing"), "Closing");
  // A path ending in a delimiter has an empty file name.
  EXPECT_EQ(ExeBaseName(d + "Suite" + d), "");
}

// An empty subclass gives this group of fixture tests its own name.
class FolderTools : public TExportFolderTest {};

TEST_F(FolderTools, ForceFolderMakesParentsAndALinkToAFolderCounts) {
  ForceFolder(Path("a/b/c"));
  EXPECT_TRUE(FolderExists(Path("a/b/c")));
  WriteBytes(Path("a/file"), "x");
  // A file in the way makes ForceFolder fail silently, and nothing is created beneath it.
  ForceFolder(Path("a/file/d"));  // the outcome is not reported
  EXPECT_FALSE(FolderExists(Path("a/file")));
  EXPECT_FALSE(FolderExists(Path("a/file/d")));
  // Needs a POSIX shell with ln; a link to a folder counts as a folder, a link to a file does not.
  ASSERT_EQ(std::system(("ln -s '" + Path("a/b") + "' '" + Path("link") + "' && ln -s '" +
                         Path("a/file") + "' '" + Path("filelink") + "'").c_str()), 0);
  EXPECT_TRUE(FolderExists(Path("link")));
  EXPECT_FALSE(FolderExists(Path("filelink")));
  EXPECT_FALSE(FolderExists(Path("missing")));
}

// --- date and number tools -------------------------------------------------------

TEST(DateTools, IsLastDayOfMonth) {
  // A time of day does not stop the day from being the last of its month.
  EXPECT_TRUE(IsLastDayOfMonth(EncodeDateTime(2015, 2, 28, 23, 0, 0, 0)));
  EXPECT_TRUE(IsLastDayOfMonth(EncodeDate(2016, 2, 29)));
  EXPECT_FALSE(IsLastDayOfMonth(EncodeDate(2016, 2, 28)));
  EXPECT_TRUE(IsLastDayOfMonth(EncodeDate(2014, 11, 30)));
  EXPECT_FALSE(IsLastDayOfMonth(EncodeDate(2014, 11, 29)));
  EXPECT_TRUE(IsLastDayOfMonth(EncodeDate(2026, 12, 31)));
}

TEST(NumberTools, VatShareOfGross) {
  // The results match rate / (100 + rate) × 100 rounded to the given digits: 12 gives 10.714285…,
  // which is 10.7143 at four digits or 11 at none.
  EXPECT_DOUBLE_EQ(VatShareOfGross(25, 4), 20.0);
  EXPECT_DOUBLE_EQ(VatShareOfGross(12, 4), 10.7143);
  EXPECT_DOUBLE_EQ(VatShareOfGross(6, 4), 5.6604);
  EXPECT_DOUBLE_EQ(VatShareOfGross(0, 4), 0.0);
  EXPECT_DOUBLE_EQ(VatShareOfGross(12, 0), 11.0);
  // A rate of -100 makes the divisor zero and raises Exception.
  EXPECT_THROW(VatShareOfGross(-100, 4), Exception);
}

TEST(NumberTools, NullToZeroAndVariantText) {
  EXPECT_EQ(NullToZero(Variant::Null()), 0);
  EXPECT_EQ(NullToZero(Variant(42)), 42);
  EXPECT_EQ(NullToZero(Variant(-7LL)), -7);
  // Null gives empty text, and numbers give their decimal text.
  EXPECT_EQ(VariantText(Variant::Null()), "");
  EXPECT_EQ(VariantText(Variant(String("Frukost"))), "Frukost");
  EXPECT_EQ(VariantText(Variant(12)), "12");
}

class DateToolsLog : public TExportFolderTest {};

TEST_F(DateToolsLog, AddDaysAddsWholeDaysAndLogsAFailure) {
  EXPECT_DOUBLE_EQ(AddDays(30, EncodeDate(2014, 11, 15)), EncodeDate(2014, 12, 15));
  EXPECT_DOUBLE_EQ(AddDays(-1, EncodeDate(2016, 3, 1)), EncodeDate(2016, 2, 29));
  EXPECT_TRUE(LogLines().empty());
  // A NaN date does not propagate: AddDays answers -1 and writes exactly one log line.
  EXPECT_EQ(AddDays(1, std::nan("")), -1.0);
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  // The tab before the colon comes from the same first-colon split that SplitLogMessage applies.
  EXPECT_NE(lines[0].find("Error in AddDate \t: Invalid floating point operation"), std::string::npos)
      << lines[0];
}

// --- WaitMs ---------------------------------------------------------------------------

// Counts the passes of WaitMs: a message that posts itself again is handled
// once a pass.
int CountPasses(int ms) {
  // The queued tick refers to these locals by reference, so they must outlive every queued copy.
  int passes = 0;
  bool counting = true;
  std::function<void()> tick = [&] {
    if (!counting) return;
    ++passes;
    QueueThreadMessage(tick);
  };
  QueueThreadMessage(tick);
  WaitMs(ms);
  // Cleared first so that the drained tick returns without queuing itself again.
  counting = false;
  // Draining before returning leaves no message behind that points into this frame.
  ProcessMessages();  // drain the pending tick
  return passes;
}

TEST(WaitMs, PassesAreTheMillisecondsOverTen) {
  // A clock that stands still never ends the wait early: every pass runs.
  SetClock([] { return EncodeDateTime(2026, 11, 30, 12, 0, 0, 0); });
  // A clock that stands still gives one pass per ten milliseconds, rounded down: 125 gives 12, and
  // 5, 0 or a negative wait gives none.
  EXPECT_EQ(CountPasses(125), 12);
  EXPECT_EQ(CountPasses(5), 0);
  EXPECT_EQ(CountPasses(0), 0);
  EXPECT_EQ(CountPasses(-20), 0);
  SetClock(nullptr);
  // With the real clock the wait may end early, so only the bounds 1 to 12 are checked.
  const int passes = CountPasses(125);
  EXPECT_GE(passes, 1);
  EXPECT_LE(passes, 12);
}

// --- daily log ------------------------------------------------------------------------

TEST(DailyLog, SplitsAtTheFirstColonAndEscapesControlCharacters) {
  struct Case {
    const char* msg;
    const char* expected;
  } cases[] = {
      {"no colon here", "no colon here"},
      {"Error : first: second", "Error \t: first: second"},
      {":leading", "\t:leading"},
      {"line\r\nbreak", "line[13][10]break"},
      {"a\tb: c\r\n", "a\tb\t: c[13][10]"},
      {"", ""},
  };
  // Only the first colon gets a tab before it, and control bytes other than tab are escaped as in
  // EscapeControlChars.
  for (const Case& c : cases) EXPECT_EQ(SplitLogMessage(c.msg), c.expected) << c.msg;
}

TEST(DailyLog, FolderForEmptyAndUndelimitedNames) {
  const std::string d(1, PathDelim);
  // An empty name gives a Logs folder at the root, a name without a delimiter gives one in the
  // current folder, and a name with a delimiter is kept as it is.
  EXPECT_EQ(DailyLogFolder(""), d + "Logs");
  EXPECT_EQ(DailyLogFolder("Anything"), GetCurrentDir() + d + "Logs");
  EXPECT_EQ(DailyLogFolder("x" + d + "y"), "x" + d + "y");
}

class DailyLogFile : public TExportFolderTest {};

TEST_F(DailyLogFile, LineFormatAndFileName) {
  const TDateTime moment = EncodeDateTime(2026, 11, 15, 23, 59, 7, 57);
  // Milliseconds follow the comma without zero-filling: 57 gives ",57", 7 gives ",7" and 957 gives
  // ",957".
  EXPECT_EQ(DailyLogLine(moment, "Error : Cannot write. - disk full"),
            "- 23:59:07,57\tError \t: Cannot write. - disk full");
  EXPECT_EQ(DailyLogLine(EncodeDateTime(2026, 1, 2, 3, 4, 5, 957), "x"), "- 03:04:05,957\tx");
  EXPECT_EQ(DailyLogLine(EncodeDateTime(2026, 1, 2, 3, 4, 5, 7), "x"), "- 03:04:05,7\tx");
  EXPECT_EQ(DailyLogFileName("L", "Closing", moment), "L" + std::string(1, PathDelim) + "20261115.Closing.Txt");
}

TEST_F(DailyLogFile, FirstLineCreatesTheFileTheNextIsAppendedInAnsi) {
  LogExportMessage("Error : first");
  LogExportMessage("Fel : Ö\r\n");
  // The file name uses the pinned day and the test executable's base name.
  const std::string bytes = ReadBytes(Path("Logs/20261115.export_tests.Txt"));
  EXPECT_EQ(bytes,
            "- 23:59:07,57\tError \t: first\r\n"
            "- 23:59:07,57\tFel \t: \xD6[13][10]\r\n");
  // A new day begins a new file.
  SetNow(EncodeDateTime(2026, 11, 16, 0, 0, 1, 0));
  AppendDailyLogLine(Path("Logs"), "export_tests", "next day", kKeptLogDays);
  EXPECT_EQ(ReadBytes(Path("Logs/20261116.export_tests.Txt")), "- 00:00:01,0\tnext day\r\n");
}

TEST_F(DailyLogFile, MissingFolderIsCreatedWithItsParents) {
  AppendDailyLogLine(Path("deep/er/Logs"), "Closing", "hello", kKeptLogDays);
  EXPECT_EQ(ReadBytes(Path("deep/er/Logs/20261115.Closing.Txt")), "- 23:59:07,57\thello\r\n");
}

// Creates the twelve log names of the day `back` days before the pinned day.
void CreateDayLogs(const std::string& folder, const std::string& name, TDateTime now, int back) {
  for (const char* e : {"", ".RS232", ".Service", ".TCP", ".Debug", ".WakeUp"}) {
    // Six suffixes, each with and without ".Txt", give the twelve names.
    const std::string base = folder + "/" + FormatDateTime("yyyymmdd", now - back) + "." + name + e;
    TExportFolderTest::WriteBytes(base, "x");
    TExportFolderTest::WriteBytes(base + ".Txt", "x");
  }
}

int CountFiles(const std::string& folder) { return static_cast<int>(FindFiles(folder, "*").size()); }

TEST_F(DailyLogFile, PurgeDeletesTheTwelveNamesOfTheOldDaysOnly) {
  const TDateTime now = Now();
  ForceDirectories(Path("Logs"));
  for (int back : {0, 360, 361, 500, 720, 721}) CreateDayLogs(Path("Logs"), "Closing", now, back);
  CreateDayLogs(Path("Logs"), "Other", now, 500);
  // Seven day sets of twelve files each: six for "Closing" and one for "Other".
  ASSERT_EQ(CountFiles(Path("Logs")), 7 * 12);

  // A keep of 0 deletes nothing, and neither does 720: the purge reaches back no further than day
  // 720, so day 721 survives every call.
  EXPECT_TRUE(PurgeOldDailyLogs(Path("Logs"), "Closing", 0));
  EXPECT_TRUE(PurgeOldDailyLogs(Path("Logs"), "Closing", 720));
  EXPECT_EQ(CountFiles(Path("Logs")), 7 * 12);

  EXPECT_TRUE(PurgeOldDailyLogs(Path("Logs"), "Closing", 719));  // day 720 only
  EXPECT_EQ(CountFiles(Path("Logs")), 6 * 12);
  EXPECT_FALSE(FileExists(Path("Logs/" + FormatDateTime("yyyymmdd", now - 720) + ".Closing.WakeUp.Txt")));

  EXPECT_TRUE(PurgeOldDailyLogs(Path("Logs"), "Closing", 360));  // days 361 to 720
  EXPECT_EQ(CountFiles(Path("Logs")), 4 * 12);
  for (int kept : {0, 360, 721})
    EXPECT_TRUE(FileExists(Path("Logs/" + FormatDateTime("yyyymmdd", now - kept) + ".Closing.Txt")));
  // Logs of another name are never touched.
  EXPECT_TRUE(FileExists(Path("Logs/" + FormatDateTime("yyyymmdd", now - 500) + ".Other.Txt")));
}

TEST_F(DailyLogFile, DayFileThatCannotBeOpenedPurgesAndLosesTheLine) {
  const TDateTime now = Now();
  ForceDirectories(Path("Logs"));
  CreateDayLogs(Path("Logs"), "Closing", now, 400);
  // A folder in the place of the day's file: neither opening nor creating works.
  ForceDirectories(Path("Logs/20261115.Closing.Txt"));
  AppendDailyLogLine(Path("Logs"), "Closing", "lost", kKeptLogDays);
  // Only the blocking folder is left, because the purge still removed day 400's twelve files while
  // the line was lost.
  EXPECT_EQ(CountFiles(Path("Logs")), 1);
  EXPECT_TRUE(DirectoryExists(Path("Logs/20261115.Closing.Txt")));
}

TEST_F(DailyLogFile, LineThatCannotBeWrittenIsLostWithoutTouchingOtherLogs) {
  const TDateTime now = Now();
  ForceDirectories(Path("Logs"));
  CreateDayLogs(Path("Logs"), "Closing", now, 400);
  const std::string earlier = "- 23:00:00,0\tearlier line\r\n";
  WriteBytes(Path("Logs/20261115.Closing.Txt"), earlier);
  {
    // The day's file opens, but no byte more fits: a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // The limit equals the earlier bytes, so the first appended byte fails while opening the file
    // still works.
    limit.rlim_cur = earlier.size();
    setrlimit(RLIMIT_FSIZE, &limit);
    AppendDailyLogLine(Path("Logs"), "Closing", "lost", kKeptLogDays);
    // Restored at once so that later file writes in the process are not limited.
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  // Neither the day's earlier lines nor the old logs are given up for it.
  EXPECT_EQ(ReadBytes(Path("Logs/20261115.Closing.Txt")), earlier);
  // Unlike the open failure above, a failed write purges nothing: the twelve old files plus the
  // day's file remain.
  EXPECT_EQ(CountFiles(Path("Logs")), 12 + 1);
}

}  // namespace
}  // namespace mirvano
