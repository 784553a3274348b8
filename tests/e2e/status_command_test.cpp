// tessaly status end to end: against the test printer readable and as JSON read back by Python,
// and against a silent and a closed port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "tests/support/plugin_fixture.h"
#include "tests/support/test_printer.h"

namespace {

using testing_support::BuildPath;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::TestPrinter;
using testing_support::WriteFile;
using Clock = std::chrono::steady_clock;

std::string Tessaly() { return BuildPath("tessaly"); }

// A port that accepts connections (the kernel completes them) and never answers.
class SilentPort {
 public:
  // Binding port 0 on the loopback address lets the kernel pick a free port, which getsockname
  // then reads back.
  SilentPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // listen without accept: the kernel completes connections up to the backlog of 16, but nothing
    // is ever sent back.
    listen(fd_, 16);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  // Closing the socket frees the port; the failure test relies on this to get a port with no
  // listener.
  ~SilentPort() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class StatusCommandTest : public ::testing::Test {
 protected:
  // Starts the test printer and prints one job, waiting for it to reach state 9, the job-state the
  // JSON test reads back for the completed job.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(printer_.Start(error)) << error;
    // A completed job whose name needs escaping in JSON.
    const int job = printer_.PrintJob("say \"hi\" \\ back\tslash", error);
    ASSERT_NE(0, job) << error;
    ASSERT_TRUE(printer_.WaitForJobState(job, 9, 20));
  }

  TestPrinter printer_;
  TempDir dir_;
};

TEST_F(StatusCommandTest, TheReadableReportShowsTheDeviceAtAGlance) {
  std::string output;
  // 2>&1 merges standard error into `output`, so text on either stream is seen.
  ASSERT_EQ(0, RunCommand(Tessaly() + " status " + printer_.address() + " 2>&1", &output))
      << output;
  // Each line is searched for anywhere in the output, so only these lines and their column spacing
  // are checked; the last ties the completed-jobs list to the name printed in SetUp.
  const std::string expected[] = {
      "Tessaly R4420 at " + printer_.address() + " (http): idle\n",
      "Alerts: none\n",
      "  Black      100%     Black Toner\n",
      "  Yellow     unknown  Yellow Toner\n",
      "  tray-3       tabloid            cardstock                white      0%       empty\n",
      "  bypass-tray  iso-a3             transparency             no-color   unknown  ready\n",
      "  installable-high-capacity-feeder-actual    hcf-oversized\n",
      "Finishing profiles: Booklet Trim, Perfect Bind, Saddle Stitch 2\n",
      "Active jobs: none\n",
      "Completed jobs:\n  1      say \"hi\" \\ back\tslash",
  };
  for (const std::string& line : expected)
    EXPECT_NE(std::string::npos, output.find(line)) << line << "\nin\n" << output;

  // An ipp:// URI asks over http only.
  ASSERT_EQ(0,
            RunCommand(Tessaly() + " status ipp://" + printer_.address() + "/ipp/print", &output))
      << output;
  // find == 0 means the report starts with this header, the path included, and names http as the
  // scheme.
  EXPECT_EQ(0u, output.find("Tessaly R4420 at " + printer_.address() + "/ipp/print (http)"))
      << output;
}

TEST_F(StatusCommandTest, TheJsonReportReadsBackWithTheSameValues) {
  // Bad escaping makes json.load fail before any assert; Yellow's level "-1" is what the readable
  // report shows as unknown, and trays[3] is tray-4.
  WriteFile(dir_.File("check.py"), R"(import json, sys
d = json.load(sys.stdin)
assert d["printer"]["printer-make-and-model"] == "Tessaly R4420", d["printer"]
assert d["scheme"] == "http"
assert [t["colorant"] for t in d["toner"]] == ["Black", "Waste Toner Container", "Cyan", "Magenta", "Yellow"], d["toner"]
assert d["toner"][4]["colorant-level"] == "-1"
assert [t["tray-name"] for t in d["trays"]] == ["tray-1", "tray-2", "tray-3", "tray-4", "bypass-tray", "tray-6", "tray-8"]
assert d["trays"][3]["tray-status"] == "jammed"
assert d["installed_options"]["installable-output-delivery-unit-actual"] == "pr-finisher-ftm"
assert [p["value"] for p in d["finishing_profiles"]] == ["Booklet Trim", "Perfect Bind", "Saddle Stitch 2"]
assert d["alerts"] == []
assert d["active_jobs"] == []
assert [j["job-name"] for j in d["completed_jobs"]] == ['say "hi" \\ back\tslash'], d["completed_jobs"]
assert d["completed_jobs"][0]["job-state"] == "9"
print("ok")
)");
  std::string output;
  // A pipeline's exit status is that of its last command, python3, so 0 together with "ok" means
  // every assert passed.
  EXPECT_EQ(0, RunCommand(Tessaly() + " status --json " + printer_.address() + " | python3 " +
                              dir_.File("check.py"),
                          &output))
      << output;
  EXPECT_EQ("ok\n", output);
}

TEST(StatusCommandFailureTest, ASilentOrClosedDeviceGivesOneLineAndFailsInTime) {
  SilentPort silent;
  // A port that was free a moment ago and has no listener now.
  int closedPort;
  {
    // Leaving the inner scope closes the socket, so the port has no listener.
    SilentPort gone;
    closedPort = gone.port();
  }
  const std::pair<int, std::string> cases[] = {
      {silent.port(), "no answer from 127.0.0.1:" + std::to_string(silent.port()) + " within"},
      {closedPort, "cannot connect to 127.0.0.1:" + std::to_string(closedPort) +
                       ": no device accepts connections there"},
  };
  for (const auto& [port, reason] : cases) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    std::string output;
    const auto start = Clock::now();
    EXPECT_EQ(1, RunCommand(Tessaly() + " status " + address + " --timeout 2 2>&1", &output));
    // The 2-second --timeout plus 1.5 seconds of slack: the silent port must give up instead of
    // hanging, and the closed port must fail within the same bound.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3500)) << address;
    // The line must start with the fixed prefix followed by that port's reason.
    EXPECT_EQ(0u, output.find("tessaly: cannot get the status of " + address + ": " + reason))
        << output;
    EXPECT_EQ(1, std::count(output.begin(), output.end(), '\n')) << output;
  }
}

}  // namespace
