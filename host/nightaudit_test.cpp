// The host stand-in: a bad day file ends it with a message naming the field,
// before the library is loaded; a good one runs the whole bookkeeping export.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/FileSystem.h"

namespace {

struct TRun {
  int exitCode;
  std::string out;
  std::string err;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class NightAudit : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(MIRVANO_BINARY_DIR) + "/testrun/NightAudit." +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("rm -rf '" + dir_ + "'").c_str());
    mirvano::ForceDirectories(dir_);
  }

  TRun Run(const std::string& dayJson, const std::string& library) {
    std::ofstream(dir_ + "/day.json", std::ios::binary) << dayJson;
    const std::string command = std::string("'") + MIRVANO_NIGHTAUDIT + "' --library '" + library +
                                "' --work-dir '" + dir_ + "/work' '" + dir_ + "/day.json' >'" +
                                dir_ + "/out' 2>'" + dir_ + "/err'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir_ + "/out"), Read(dir_ + "/err")};
  }

  std::string dir_;
};

const std::string kPosting =
    R"({"account": "3011600", "text": "Logi", "costCentre": "12101", "amount": "100.00"})";

std::string Day(const std::string& folder, const std::string& date, const std::string& total,
                const std::string& postings) {
  return "{" + folder + date + total + postings + "}";
}

TEST_F(NightAudit, BadDayFilesNameTheFieldAndStopBeforeTheLibrary) {
  const std::string folder = R"("exportFolder": "export",)";
  const std::string date = R"("businessDate": "2026-11-30",)";
  const std::string total = R"("total": "100.00",)";
  const std::string postings = R"("postings": [)" + kPosting + "]";
  const std::string longText(256, 'x');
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
  };
  for (const Case& c : cases) {
    // A library path that cannot load: reaching it would show in the message.
    const TRun run = Run(c.json, dir_ + "/no-such-library.so");
    SCOPED_TRACE(c.json.substr(0, 120));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("field " + c.field), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("library"), std::string::npos) << run.err;
  }
  // 255 characters with two-byte UTF-8 characters are 255 ANSI bytes: accepted.
  const std::string fits = R"("exportFolder": ")" + std::string(250, 'x') + "\u00d6\u00d6\u00d6\u00d6\u00d6" + R"(",)";
  const TRun run = Run(Day(fits, date, total, postings), dir_ + "/no-such-library.so");
  EXPECT_NE(run.err.find("cannot load the library"), std::string::npos) << run.err;
  const TRun notJson = Run("{", dir_ + "/no-such-library.so");
  EXPECT_NE(notJson.exitCode, 0);
  EXPECT_NE(notJson.err.find("not valid JSON"), std::string::npos) << notJson.err;
}

TEST_F(NightAudit, ExampleDayMergesTheMonthAndSaysWhereTheFilesWent) {
  const std::string examples = std::string(MIRVANO_SOURCE_DIR) + "/host/examples";
  mirvano::ForceDirectories(dir_ + "/work");
  std::system(("cp -r '" + examples + "/export' '" + dir_ + "/work/'").c_str());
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
  EXPECT_EQ(monthly, day28 + day29 + day30);
  EXPECT_FALSE(mirvano::DirectoryExists(dir_ + "/work/Logs"));  // nothing failed
}

}  // namespace
