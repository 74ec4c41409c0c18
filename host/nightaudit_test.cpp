// The host stand-in: a bad day file ends it with a message naming the field,
// before the library is loaded; a good one runs the whole bookkeeping export.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "platform/os/FileSystem.h"

namespace {

// Result of one program run: the exit code, or -1 when the process did not exit normally, and the
// full text written to standard output and standard error.
struct TRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, which
// checks such as the day-30 emptiness assertion rely on.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class NightAudit : public ::testing::Test {
 protected:
  // Each test gets its own folder under the build tree, named after the test and wiped first, so a
  // hotel.db, Logs folder or export file left by an earlier run cannot change the result.
  void SetUp() override {
    dir_ = std::string(MIRVANO_BINARY_DIR) + "/testrun/NightAudit." +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("rm -rf '" + dir_ + "'").c_str());
    mirvano::ForceDirectories(dir_);
  }

  // Writes the day file, then runs the program through the shell with the library, a work folder
  // inside the test folder, the extra options, and the day file last; environment is prefixed as
  // shell assignments such as MIRVANO_HOME='...', and both output streams go to files that are
  // read back once it ends.
  TRun Run(const std::string& dayJson, const std::string& library, const std::string& options = "",
           const std::string& environment = "") {
    std::ofstream(dir_ + "/day.json", std::ios::binary) << dayJson;
    const std::string command = environment + " '" + MIRVANO_NIGHTAUDIT + "' --library '" + library +
                                "' --work-dir '" + dir_ + "/work' " + options + " '" + dir_ + "/day.json' >'" +
                                dir_ + "/out' 2>'" + dir_ + "/err'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, so the exit code is unpacked only for a normal exit; a
    // process killed by a signal reports -1 and fails any check for 0 or 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir_ + "/out"), Read(dir_ + "/err")};
  }

  std::string dir_;
};

const std::string kPosting =
    R"({"account": "3011600", "text": "Logi", "costCentre": "12101", "amount": "100.00"})";

const std::string kNoInvoices = R"(, "database": "hotel.db", "databaseScript": "hotel.sql", "invoices": [])";

// Joins the pieces verbatim; each piece but the last ends with its own comma, so an empty piece
// drops that field, e.g. Day("", date, total, postings) has no exportFolder.
std::string Day(const std::string& folder, const std::string& date, const std::string& total,
                const std::string& postings, const std::string& rest = kNoInvoices) {
  return "{" + folder + date + total + postings + rest + "}";
}

// A complete invoice; the faulty invoices in the cases are made from it by replacing one field
// with a regex.
const std::string kInvoice =
    R"({"billNo": 1, "invoiceNo": 2, "bookingNumber": 3, "debtorNumber": 4, "paymentDays": 5,
        "invoiceDate": "2026-11-30", "customerName1": "a", "customerName2": "b", "customerAddress": "c",
        "customerZipCode": "12345", "customerCity": "d", "customerExtraText": "e", "customerNo": "f",
        "codeSelector": 1, "idNumber": "g"})";

TEST_F(NightAudit, BadDayFilesNameTheFieldAndStopBeforeTheLibrary) {
  const std::string folder = R"("exportFolder": "export",)";
  const std::string date = R"("businessDate": "2026-11-30",)";
  const std::string total = R"("total": "100.00",)";
  const std::string postings = R"("postings": [)" + kPosting + "]";
  const std::string longText(256, 'x');
  // Each case breaks one field and gives the quoted field path expected after "field " plus a
  // phrase of the problem. Numbers sit on limits: "922337203685477.5808" times 10000 is 2^63, one
  // past the largest signed 64-bit value, and 2147483648 is 2^31, one past the largest 32-bit
  // integer. 2026-11-31 and 2026-02-30 are well-formed but not real days. The case without
  // postings passes the total without its comma so the JSON stays valid.
  struct Case {
    std::string json;
    std::string field;
    std::string problem;
  } cases[] = {
      {Day("", date, total, postings), "\"exportFolder\"", "missing"},
      {Day(R"("exportFolder": 12,)", date, total, postings), "\"exportFolder\"", "must be a text"},
      {Day(R"("exportFolder": ")" + longText + R"(",)", date, total, postings), "\"exportFolder\"",
       "more than 255"},
      {Day(R"("exportFolder": "漢字",)", date, total, postings), "\"exportFolder\"", "ANSI code page"},
      {Day(folder, R"("businessDate": "2026-11-31",)", total, postings), "\"businessDate\"", "not a date"},
      {Day(folder, R"("businessDate": "30.11.2026",)", total, postings), "\"businessDate\"", "not a date"},
      {Day(folder, date, R"("total": 100.5,)", postings), "\"total\"", "must be a text"},
      {Day(folder, date, R"("total": "100.12345",)", postings), "\"total\"", "at most four decimals"},
      {Day(folder, date, R"("total": "1,5",)", postings), "\"total\"", "at most four decimals"},
      {Day(folder, date, R"("total": "922337203685477.5808",)", postings), "\"total\"", "out of range"},
      {Day(folder, date, R"("total": "100.00")", ""), "\"postings\"", "missing"},
      {Day(folder, date, total, R"("postings": {})"), "\"postings\"", "must be a list"},
      {Day(folder, date, total, R"("postings": [1])"), "\"postings[0]\"", "must be an object"},
      {Day(folder, date, total, R"("postings": [)" + kPosting + R"(, {"account": "1", "text": "t", "costCentre": "c"}])"),
       "\"postings[1].amount\"", "missing"},
      {Day(folder, date, total, R"("postings": [{"account": "1", "text": ")" + longText +
                                    R"(", "costCentre": "c", "amount": "1"}])"),
       "\"postings[0].text\"", "more than 255"},
      {Day(folder, date, total, R"("postings": [{"account": "1", "text": "t", "costCentre": "c", "amount": "-"}])"),
       "\"postings[0].amount\"", "at most four decimals"},
      {Day(folder, date, total, postings, R"(, "databaseScript": "x", "invoices": [])"), "\"database\"", "missing"},
      {Day(folder, date, total, postings, R"(, "database": "h.db", "databaseScript": "x", "invoices": 3)"),
       "\"invoices\"", "must be a list"},
      {Day(folder, date, total, postings,
           R"(, "database": "h.db", "databaseScript": "x", "invoices": [)" + kInvoice + ", " +
               std::regex_replace(kInvoice, std::regex(R"("billNo": 1)"), R"("billNo": "1")") + "]"),
       "\"invoices[1].billNo\"", "must be an integer"},
      {Day(folder, date, total, postings,
           R"(, "database": "h.db", "databaseScript": "x", "invoices": [)" +
               std::regex_replace(kInvoice, std::regex(R"("paymentDays": 5)"), R"("paymentDays": 2147483648)") + "]"),
       "\"invoices[0].paymentDays\"", "32-bit range"},
      {Day(folder, date, total, postings,
           R"(, "database": "h.db", "databaseScript": "x", "invoices": [)" +
               std::regex_replace(kInvoice, std::regex("2026-11-30"), "2026-02-30") + "]"),
       "\"invoices[0].invoiceDate\"", "not a date"},
      {Day(folder, date, total, postings,
           R"(, "database": "h.db", "databaseScript": "x", "invoices": [)" +
               std::regex_replace(kInvoice, std::regex(R"(, "idNumber": "g")"), "") + "]"),
       "\"invoices[0].idNumber\"", "missing"},
  };
  for (const Case& c : cases) {
    // A library path that cannot load: reaching it would show in the message.
    const TRun run = Run(c.json, dir_ + "/no-such-library.so");
    // All cases share one test, so the start of the case's JSON is shown with any failed
    // expectation below.
    SCOPED_TRACE(c.json.substr(0, 120));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("field " + c.field), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    // Loading the library would put that word in the message, as the check below shows, so its
    // absence proves validation stopped first.
    EXPECT_EQ(run.err.find("library"), std::string::npos) << run.err;
  }
  // 255 characters with two-byte UTF-8 characters are 255 ANSI bytes: accepted.
  const std::string fits = R"("exportFolder": ")" + std::string(250, 'x') + "\u00d6\u00d6\u00d6\u00d6\u00d6" + R"(",)";
  // 250 plain characters plus five Ö, each two UTF-8 bytes but one ANSI byte, make exactly 255;
  // validation passes and the run fails only at the absent library.
  const TRun run = Run(Day(fits, date, total, postings), dir_ + "/no-such-library.so");
  EXPECT_NE(run.err.find("cannot load the library"), std::string::npos) << run.err;
  // A truncated document fails at parsing, before any field is checked.
  const TRun notJson = Run("{", dir_ + "/no-such-library.so");
  EXPECT_NE(notJson.exitCode, 0);
  EXPECT_NE(notJson.err.find("not valid JSON"), std::string::npos) << notJson.err;
}

// Runs the example day against the real library with the example export folder, which already
// holds the 28th and the 29th, copied into the work folder.
TEST_F(NightAudit, ExampleDayMergesTheMonthAndSaysWhereTheFilesWent) {
  const std::string examples = std::string(MIRVANO_SOURCE_DIR) + "/host/examples";
  mirvano::ForceDirectories(dir_ + "/work");
  std::system(("cp -r '" + examples + "/export' '" + dir_ + "/work/'").c_str());
  std::system(("cp '" + examples + "/hotel.sql' '" + dir_ + "/'").c_str());
  const TRun run = Run(Read(examples + "/day.json"), MIRVANO_EXPORT_LIBRARY);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(dir_ + "/work/export"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("202611.TXT"), std::string::npos) << run.out;
  const std::string monthly = Read(dir_ + "/work/export/202611.TXT");
  const std::string day28 =
      Read(examples + "/export/20261128 Bookkeeping export from Mirvano to Molnvarde Tornsund.TXT");
  const std::string day29 =
      Read(examples + "/export/20261129 Bookkeeping export from Mirvano to Molnvarde Tornsund.TXT");
  const std::string day30 =
      Read(dir_ + "/work/export/20261130 Bookkeeping export from Mirvano to Molnvarde Tornsund.TXT");
  ASSERT_FALSE(day30.empty());
  // The monthly file must be the three day files joined byte for byte in date order, so day files
  // already in the folder are merged in, not replaced.
  EXPECT_EQ(monthly, day28 + day29 + day30);
  // The Logs folder appears only when something failed, as the unreachable-database test shows.
  EXPECT_FALSE(mirvano::DirectoryExists(dir_ + "/work/Logs"));  // nothing failed
}

// Adds paths to the examples and readers for the invoice export and its expected copy; every test
// here runs the real library on the example day.
class NightAuditInvoices : public NightAudit {
 protected:
  // The example day with the database and its script in the test's folder.
  std::string ExampleDay() {
    std::system(("cp '" + Examples() + "/hotel.sql' '" + dir_ + "/'").c_str());
    return Read(Examples() + "/day.json");
  }
  static std::string Examples() { return std::string(MIRVANO_SOURCE_DIR) + "/host/examples"; }
  // Empty when the run wrote no invoice file, so a comparison with the golden file then fails.
  std::string InvoiceFile() const {
    return Read(dir_ + "/work/export/20261130 Invoice export from Mirvano to Molnvarde Tornsund.TXT");
  }
  static std::string Golden() { return Read(Examples() + "/expected/20261130 Invoice export from Mirvano to Molnvarde Tornsund.TXT"); }
};

TEST_F(NightAuditInvoices, ItemsComeFromTheDatabaseOnTheHostsOwnState) {
  const TRun run = Run(ExampleDay(), MIRVANO_EXPORT_LIBRARY);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("4 of 4 invoices exported (items read on the host's connection state)"), std::string::npos)
      << run.out;
  EXPECT_TRUE(mirvano::FileExists(dir_ + "/work/hotel.db"));  // created from the script on the first run
  EXPECT_EQ(InvoiceFile(), Golden());
  // The second run finds the database.
  const TRun again = Run(ExampleDay(), MIRVANO_EXPORT_LIBRARY);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(InvoiceFile(), Golden());
}

// Each row of Terminals as "Name:NightAuditRunning:TerminateOnce", and
// whether PersonnelLogInfo exists, of the database after a run.
std::string TerminalRows(const std::string& database) {
  // sqlite3_close accepts a null handle and also releases one left by a failed open, so closing
  // unconditionally covers both outcomes.
  sqlite3* db = nullptr;
  std::string rows;
  // Read-only without create: a missing database fails to open instead of being made, and rows
  // stays empty.
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // One value per Terminals row, then one count row, each followed by a space, e.g. "W1:0:0
    // PersonnelLogInfo:0 "; errors are ignored, so a missing table fails the statement, leaves
    // rows empty and makes the caller's match fail.
    sqlite3_exec(
        db,
        "SELECT Name || ':' || NightAuditRunning || ':' || TerminateOnce FROM Terminals "
        "UNION ALL SELECT 'PersonnelLogInfo:' || COUNT(*) FROM PersonnelLogInfo",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += std::string(values[0] ? values[0] : "NULL") + " ";
          // Returning 0 lets sqlite3_exec go on to the next row; any other value would abort it.
          return 0;
        },
        &rows, nullptr);
  }
  sqlite3_close(db);
  return rows;
}

TEST_F(NightAuditInvoices, TheWorkstationIsMarkedForTheRunAndClearedAfter) {
  const TRun run = Run(ExampleDay(), MIRVANO_EXPORT_LIBRARY);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("night-audit"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("cannot mark"), std::string::npos) << run.err;
  // The mark made the workstation's row (only marking inserts one); clearing
  // it left the flags off. The tables come from the dictionary with the
  // database.
  const std::string rows = TerminalRows(dir_ + "/work/hotel.db");
  // Exactly one Terminals row with a non-empty name and both flags 0, and PersonnelLogInfo empty;
  // a second row or a flag left set breaks the match.
  EXPECT_TRUE(std::regex_match(rows, std::regex("[^: ]+:0:0 PersonnelLogInfo:0 "))) << rows;
  // A second run marks the same row again.
  ASSERT_EQ(Run(ExampleDay(), MIRVANO_EXPORT_LIBRARY).exitCode, 0);
  // The same text after a second run means the existing row was reused and both flags were cleared
  // again.
  EXPECT_EQ(TerminalRows(dir_ + "/work/hotel.db"), rows);
}

TEST_F(NightAuditInvoices, WithoutHostStateTheConnectionFileGivesTheDefaultState) {
  mirvano::ForceDirectories(dir_ + "/home");
  // The connection file that MIRVANO_HOME points at; read from dir_/home, the path
  // ../work/hotel.db names the work folder's database.
  std::ofstream(dir_ + "/home/UserId.Sys")
      << "[Database]\nServerName=(embedded)\nDatabaseName=../work/hotel.db\n\n"
         "[Login]\nMasterUserName=KORVAMEK\nMasterPassword=MUSTO\n";
  const TRun run = Run(ExampleDay(), MIRVANO_EXPORT_LIBRARY, "--no-host-state", "MIRVANO_HOME='" + dir_ + "/home'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("(items read on the default state)"), std::string::npos) << run.out;
  EXPECT_EQ(InvoiceFile(), Golden());
}

TEST_F(NightAuditInvoices, AnUnreachableDatabaseFailsEachInvoiceAndTheAuditGoesOn) {
  // No connection file anywhere: every invoice but the excluded one fails.
  const TRun run = Run(ExampleDay(), MIRVANO_EXPORT_LIBRARY, "--no-host-state", "MIRVANO_HOME='" + dir_ + "/none'");
  // Exit code 1 while the run still finishes, unlike the 0 of the other runs.
  EXPECT_EQ(run.exitCode, 1);
  for (const char* invoice : {"invoice 20261130 (bill 5001)", "invoice 20261131 (bill 5002)",
                              "invoice 20261132 (bill 5003)"})
    EXPECT_NE(run.err.find(invoice), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("20261133"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("1 of 4 invoices exported"), std::string::npos) << run.out;
  // The failures go to exactly one log file in work/Logs, holding both the failed invoice line and
  // the missing connection file.
  const std::vector<std::string> logs = mirvano::FindFiles(dir_ + "/work/Logs", "*.nightaudit.Txt");
  ASSERT_EQ(logs.size(), 1u);
  const std::string text = Read(dir_ + "/work/Logs/" + logs[0]);
  EXPECT_NE(text.find("Cannot write MolnvardeTornsund Invoice Line. - "), std::string::npos) << text;
  EXPECT_NE(text.find("UserID.sys file not found"), std::string::npos) << text;
  // The invoice file was closed with the head records of each failed invoice.
  EXPECT_EQ(InvoiceFile().find("SLUT"), std::string::npos);
  EXPECT_NE(InvoiceFile().find("START"), std::string::npos);
}

}  // namespace
