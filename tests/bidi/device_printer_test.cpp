// The device session against a real IPP printer (ippeveprinter with our attributes file): the
// full query fills every group, the printer's own changes after a job show up, and the job
// queries list an active and a completed job.
#include <cups/ipp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "host/api/bidi.h"
#include "host/bidi/data_buffer.h"
#include "host/host.h"
#include "tests/support/test_printer.h"

namespace {

using host::bidi::Member;
using testing_support::TestPrinter;

constexpr char kFullQuery[] =
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream&requested-attributes=all";
constexpr char kActiveJobs[] =
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&which-jobs=not-completed&my-jobs=false&limit=50&requested-attributes=date-time-at-creation,"
    "job-copies,job-id,job-id-from-client,job-name,job-originating-user-name,job-state,"
    "job-state-reasons,job-uri,job-message-from-operator";
// Differs from kActiveJobs in which-jobs and in asking for the completion time instead of the
// creation time.
constexpr char kCompletedJobs[] =
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&which-jobs=completed&my-jobs=false&limit=50&requested-attributes=date-time-at-completed,"
    "job-copies,job-id,job-id-from-client,job-name,job-originating-user-name,job-state,"
    "job-state-reasons,job-uri,job-message-from-operator";

class DevicePrinterTest : public ::testing::Test {
 protected:
  // Each test gets a started printer; Start's error text is shown when it fails.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(printer_.Start(error)) << error;
  }

  // The groups of a query's answer; fails the test when the query fails.
  const host::bidi::Groups& Query(const std::string& path, const char* scheme = "http") {
    // A new buffer for each query, so groups from an earlier query cannot show up in this one. The
    // returned reference holds only until the next Query replaces the buffer.
    buffer_ = std::make_unique<host::bidi::DataBuffer>();
    EXPECT_TRUE(session_->Query(std::string(scheme) + "://" + printer_.address() + path, *buffer_))
        << path;
    return buffer_->groups();
  }

  // Returns a copy, or an empty list when the answer had no such group, so tests can use [] on it
  // and compare it freely.
  std::vector<Member> Group(const std::string& name) {
    auto it = buffer_->groups().find(name);
    return it == buffer_->groups().end() ? std::vector<Member>{} : it->second;
  }

  TestPrinter printer_;
  std::unique_ptr<BiDiSession> session_{CreateBiDiSession(1, 0)};
  std::unique_ptr<host::bidi::DataBuffer> buffer_;
};

// The expected values come from the printer's attributes file.
TEST_F(DevicePrinterTest, TheFullQueryFillsEveryGroup) {
  Query(kFullQuery);
  // at(0) throws, failing the test, if GeneralInfo is missing or empty.
  Member general = Group("GeneralInfo").at(0);
  EXPECT_EQ(TestPrinter::kModel, general["printer-make-and-model"]);
  EXPECT_EQ(TestPrinter::kModelOid, general["sys-obj-id"]);
  EXPECT_EQ("http://127.0.0.1:9/support", general["web-link-support"]);
  EXPECT_EQ("idle", general["printer-state"]);

  const Member options = {
      {"installable-fax-out-actual", "installed"},
      {"installable-high-capacity-feeder-actual", "hcf-oversized"},
      {"installable-tri-fold-actual", "not-installed"},
      {"installable-hole-punch-unit-actual", "punch-2-and-4-hole-sheet"},
      {"installable-coil-punch-unit-actual", "sparta-ansi"},
      {"installable-square-fold-trimmer-actual", "installed"},
      {"installable-output-delivery-unit-actual", "pr-finisher-ftm"},
      {"installable-lower-trays-actual", "installed"},
      {"installable-ppi-actual", "installed"},
      {"installable-jba-actual", "user"},
  };
  // All installed options sit in one member.
  EXPECT_EQ(std::vector<Member>{options}, Group("InstallableOptions"));
  EXPECT_EQ((std::vector<Member>{{{"value", "Booklet Trim"}},
                                 {{"value", "Perfect Bind"}},
                                 {{"value", "Saddle Stitch 2"}}}),
            Group("DFAProfiles"));

  struct Tray {
    const char *name, *size, *type, *color, *level, *status;
  };
  const Tray trays[] = {
      {"tray-1", "na-letter", "stationery", "white", "50", "ready"},
      {"tray-2", "iso-a4", "stationery-coated", "blue", "100", "ready"},
      {"tray-3", "tabloid", "cardstock", "white", "0", "empty"},
      {"tray-4", "na-letter", "stationery", "white", "20", "jammed"},
      {"bypass-tray", "iso-a3", "transparency", "no-color", "-1", "ready"},
      {"tray-6", "iso-a4", "stationery", "white", "75", "ready"},
      {"tray-8", "na-letter", "tab-stock", "yellow", "-1", "ready"},
  };
  std::vector<Member> inputTrays = Group("InputTrays");
  // The size is checked first so the loop never reads past the expected table.
  ASSERT_EQ(std::size(trays), inputTrays.size());
  for (std::size_t i = 0; i < inputTrays.size(); ++i) {
    const Tray& t = trays[i];
    EXPECT_EQ((Member{{"tray-name", t.name},
                      {"media-size-name", t.size},
                      {"media-type", t.type},
                      {"media-color", t.color},
                      {"tray-level", t.level},
                      {"tray-status", t.status}}),
              inputTrays[i])
        << "tray " << i;
  }

  // Housings in slot order: Black, then the waste container in slot 1, then Cyan, Magenta and
  // Yellow.
  const std::pair<const char*, const char*> toners[] = {{"Black", "100"},
                                                        {"Waste Toner Container", "30"},
                                                        {"Cyan", "80"},
                                                        {"Magenta", "55"},
                                                        {"Yellow", "-1"}};
  std::vector<Member> housings = Group("ColorantHousing");
  ASSERT_EQ(std::size(toners), housings.size());
  for (std::size_t i = 0; i < housings.size(); ++i) {
    EXPECT_EQ(toners[i].first, housings[i]["colorant"]) << i;
    EXPECT_EQ(toners[i].second, housings[i]["colorant-level"]) << i;
  }
  // This printer reports no alerts before a job has run.
  EXPECT_TRUE(Group("AlertStatus").empty());

  // Without its own certificates the printer refuses https at once.
  const auto start = std::chrono::steady_clock::now();
  // A separate buffer, so the fixture's buffer from the http query is left as it was.
  host::bidi::DataBuffer buffer;
  EXPECT_FALSE(session_->Query("https://" + printer_.address() + kFullQuery, buffer));
  // The refusal must come within two seconds, so a session that waits long on the failed TLS
  // handshake fails the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(DevicePrinterTest, AnAlertAndNewLevelsSetByThePrinterDuringATestAreRead) {
  // Lines the printer applies while it processes a job. The test prints one and waits for
  // completion before querying, so the alert, the new levels and the jam reason are in place when
  // the query runs.
  printer_.SetDeviceLines(
      "ATTR: printer-alert='code=jam;severity=critical;group=mediaPath' "
      "printer-alert-description='Paper jam in tray 2'\n"
      "ATTR: marker-levels=10,20,30,40,-1\n"
      "STATE: +media-jam-error\n");
  std::string error;
  const int job = printer_.PrintJob("levels", error);
  ASSERT_NE(0, job) << error;
  ASSERT_TRUE(printer_.WaitForJobState(job, IPP_JSTATE_COMPLETED, 20));

  Query(kFullQuery);
  std::vector<Member> alerts = Group("AlertStatus");
  // One alert although media-jam-error is set too, because printer-alert is present and wins over
  // the state reasons.
  ASSERT_EQ(1u, alerts.size());
  EXPECT_EQ("critical", alerts[0]["alert-severity-level"]);
  EXPECT_EQ("Paper jam in tray 2", alerts[0]["alert-text-brief"]);
  // The real printer's answer gives a time, so the stamp is not empty here, unlike in the answers
  // built in memory without printer-up-time.
  EXPECT_FALSE(alerts[0]["alert-time-stamp"].empty());
  // marker-levels follows the device's marker order, so 10, 20, 30, 40 and -1 land on Cyan,
  // Magenta, Yellow, Black and the waste container. The housings then list them in slot order.
  const std::pair<const char*, const char*> toners[] = {{"Black", "40"},
                                                        {"Waste Toner Container", "-1"},
                                                        {"Cyan", "10"},
                                                        {"Magenta", "20"},
                                                        {"Yellow", "30"}};
  std::vector<Member> housings = Group("ColorantHousing");
  ASSERT_EQ(std::size(toners), housings.size());
  for (std::size_t i = 0; i < housings.size(); ++i) {
    EXPECT_EQ(toners[i].first, housings[i]["colorant"]) << i;
    EXPECT_EQ(toners[i].second, housings[i]["colorant-level"]) << i;
  }
}

TEST_F(DevicePrinterTest, TheJobQueriesListAnActiveAndACompletedJob) {
  std::string error;
  // This job completes before jobs are held, so it should appear only in the completed list.
  const int done = printer_.PrintJob("/home/tester/quarterly report.ps", error);
  ASSERT_NE(0, done) << error;
  ASSERT_TRUE(printer_.WaitForJobState(done, IPP_JSTATE_COMPLETED, 20));
  // With jobs held, the second job stops at processing and should appear only in the active list.
  printer_.HoldJobs(true);
  const int held = printer_.PrintJob("held", error);
  ASSERT_NE(0, held) << error;
  ASSERT_TRUE(printer_.WaitForJobState(held, IPP_JSTATE_PROCESSING, 20));

  Query(kActiveJobs);
  std::vector<Member> active = Group("JobData");
  ASSERT_EQ(1u, active.size());
  EXPECT_EQ(std::to_string(held), active[0]["job-id"]);
  EXPECT_EQ("held", active[0]["job-name"]);
  EXPECT_EQ("tester", active[0]["job-originating-user-name"]);
  // In IPP's job-state numbering, 5 is processing and 9 completed.
  EXPECT_EQ("5", active[0]["job-state"]);
  // 20 characters is the length of the YYYY-MM-DDThh:mm:ssZ text the mapping produces.
  EXPECT_EQ(20u, active[0]["date-time-at-creation"].size()) << active[0]["date-time-at-creation"];

  Query(kCompletedJobs);
  std::vector<Member> completed = Group("JobData");
  ASSERT_EQ(1u, completed.size());
  EXPECT_EQ(std::to_string(done), completed[0]["job-id"]);
  EXPECT_EQ("/home/tester/quarterly report.ps", completed[0]["job-name"]);
  EXPECT_EQ("9", completed[0]["job-state"]);
  EXPECT_EQ(20u, completed[0]["date-time-at-completed"].size());
  // Releases the held jobs again.
  printer_.HoldJobs(false);
}

// This printer is started with true as Start's second argument and answers https, unlike the
// fixture's printer. Two queries on the same session must both succeed and leave exactly one note
// about the unverified certificate.
TEST(DevicePrinterTlsTest, HttpsWorksWithoutVerifyingTheCertificateAndSaysSoOnce) {
  TestPrinter printer;
  std::string error;
  ASSERT_TRUE(printer.Start(error, true)) << error;
  std::unique_ptr<BiDiSession> session(CreateBiDiSession(1, 0));
  // Discards earlier log lines so only those from these queries are counted.
  host::TakeLogLines();
  for (int round = 0; round < 2; ++round) {
    host::bidi::DataBuffer buffer;
    ASSERT_TRUE(session->Query("https://" + printer.address() + kFullQuery, buffer));
    EXPECT_EQ(TestPrinter::kModel,
              buffer.groups().at("GeneralInfo").at(0).at("printer-make-and-model"));
  }
  std::vector<std::string> notes;
  // Keeps only BiDi lines, so log lines of other categories do not change the count.
  for (const host::LogLine& line : host::TakeLogLines())
    if (line.category == "BiDi") notes.push_back(line.text);
  EXPECT_EQ(std::vector<std::string>{printer.address() +
                                     ": the device's TLS certificate is not verified"},
            notes);
}

}  // namespace
